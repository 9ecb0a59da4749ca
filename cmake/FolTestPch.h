// What nearly every test program reads, parsed once per test folder. Qt's headers only where
// the folder's tests can see Qt.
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
