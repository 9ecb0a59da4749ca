#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// Writes small zip files (stored entries) for the tests, including hostile ones.
struct ZipEntry {
    QByteArray name;
    QByteArray data;
    unsigned unixMode = 0100644;  // 0120777 makes a link whose target is `data`
};

QByteArray MakeZip(const std::vector<ZipEntry>& entries);
bool WriteFile(const QString& path, const QByteArray& bytes);
