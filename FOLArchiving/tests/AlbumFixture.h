#pragma once
// Albums for the album file and album folder tests: a headless application whose image
// search can be told what it finds, and a three-page album in a folder of its own.
#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLStringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

class AlbumTestContext : public CHeadlessApplicationContext {
public:
    using CHeadlessApplicationContext::CHeadlessApplicationContext;

    // Answers a missing path from found (empty: the user cancelled); records each search.
    std::string browseImageFile(const std::string& path, int flag, FOLSize size, const std::string& tempFileName,
                                bool isProjectLoading) override
    {
        if (QFile::exists(QString::fromStdString(path)))
            return path;
        searches.push_back({path, flag});
        const auto it = found.find(path);
        return it == found.end() ? std::string() : it->second;
    }

    std::map<std::string, std::string> found;
    std::vector<std::pair<std::string, int>> searches;
};

class AlbumFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        CApplicationContext::setShared(&m_context);
    }
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    QString folder() const { return m_dir.path(); }

    // An album "Trip" of three pages in the test folder, with its page folder.
    void makeAlbum(CAlbumManager& album, int pages = 3)
    {
        album.setProjPath(folder());
        album.setProjName(QStringLiteral("Trip"));
        for (int i = 0; i < pages; ++i)
            album.addActiveDoc(nullptr, i);
        QDir(folder()).mkpath(QStringLiteral("Trip"));
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    AlbumTestContext m_context{{.applicationFolder = FOL_TEST_APP_DIR, .profileFolder = m_dir.path().toStdString()}};
};

// While it lives, no file of this process can grow past a few hundred bytes: writes
// fail as on a full disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 200)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
