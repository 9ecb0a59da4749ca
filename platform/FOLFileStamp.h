#pragma once
#include <ctime>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

// What identifies one version of a file on disk: a rewrite, a replacement by rename or a
// change of size gives another stamp. Readers that cache a file compare stamps to know
// whether to read it again.
struct FOLFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    // None when the file cannot be found.
    static std::optional<FOLFileStamp> of(const std::filesystem::path& file)
    {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0)
            return std::nullopt;
        return FOLFileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }

    bool operator==(const FOLFileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};
