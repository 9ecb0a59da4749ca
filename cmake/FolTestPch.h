// What nearly every test program reads, parsed once for the tree. Qt's headers only in the
// header of the folders whose tests read Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<QtCore/QString>)
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#endif
#if __has_include(<QtGui/QImage>)
#include <QtGui/QImage>
#include <QtGui/QPainter>
#endif
