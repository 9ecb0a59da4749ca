#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What xorriso answers about disc writers, read from its text output. Every reader takes
// any text (the tool's output is outside input) and answers what it could read.

// One drive of "-devices": "0  -dev '/dev/sr0' rwrw-- :  'VENDOR' 'PRODUCT'".
struct FOLDiscDevice {
    QString address;      // what -outdev takes: "/dev/sr0"
    QString displayName;  // "VENDOR PRODUCT"
    QString permissions;  // "rwrw--"
};
std::vector<FOLDiscDevice> FOLParseDiscDevices(const QString& output);

// What a drive can write, from "-list_profiles out": the media profiles it supports.
struct FOLDiscDriveCaps {
    bool canWriteCD = false;   // CD-R or CD-RW
    bool canWriteDVD = false;  // a recordable or rewritable DVD
    bool canWriteOther = false;  // BD-R, BD-RE, or a plain file ("stdio")
    bool canWrite() const { return canWriteCD || canWriteDVD || canWriteOther; }
};
FOLDiscDriveCaps FOLParseDiscProfiles(const QString& output);

// The medium in a drive, from "-toc".
struct FOLDiscMedium {
    bool present = false;
    QString type;       // "CD-RW", "DVD+R", "stdio file" …
    QString mediaClass; // "CD", "DVD", "BD", or "" for anything else
    bool blank = false;
    bool erasable = false;  // rewritable: CD-RW, DVD-RW, DVD+RW, DVD-RAM, BD-RE, an overwriteable file
};
FOLDiscMedium FOLParseDiscToc(const QString& output);

// The write speeds of the medium in kB/s (1000 bytes a second), from "-list_speeds", in
// the tool's order, each once.
std::vector<unsigned> FOLParseDiscSpeeds(const QString& output);

// The free space of the medium in blocks of 2048 bytes, from "-tell_media_space"; none
// when the tool did not say.
std::optional<std::uint64_t> FOLParseDiscMediaSpace(const QString& output);

// How far an erase or a burn has come, in percent, from one of the tool's progress lines
// ("xorriso : UPDATE : Writing:  96832s   49.4%   fifo 100%  buf  99%",
// "xorriso : UPDATE : Blanking  ( 12.5% done in 4 seconds )"); none for any other line.
std::optional<double> FOLParseDiscProgress(const QString& line);

// A speed entry of the speed menu: the speed over the medium's 1x speed (CD 176.4 kB/s,
// DVD 1385 kB/s), rounded, and "x": 1764 on a CD gives "10x".
QString FOLDiscSpeedLabel(unsigned kBps, bool dvd);

// Size in bytes of a file, or of a folder as the sum of everything in it, ".DS_Store"
// entries left out; 0 for a missing path or an empty folder. Links are not followed.
double FOLSizeOnDisk(const QString& path);

// The order fits on the medium: its size in 2048-byte blocks is below the free blocks.
bool FOLOrderFitsOnMedium(double bytes, std::uint64_t freeBlocks);
