#pragma once
#include "FOLDiscOutput.h"

#include <QString>
#include <QStringList>

#include <optional>

// How one run of the disc tool ended.
struct FOLDiscRun {
    bool started = false;
    int exitCode = -1;
    QString output;  // its standard output and error, as one text
    bool ok() const { return started && exitCode == 0; }
    // One line for the user and the log: the tool's last complaint, or its status.
    QString failureText() const;
};

// Disc images and disc writers through xorriso, started with an argument list and waited
// for. The tool is one setting: a path, or a name looked up in PATH.
class FOLDiscTool {
public:
    explicit FOLDiscTool(QString program = QStringLiteral("xorriso"));

    QString programPath() const;
    const QString& program() const { return m_program; }

    // An ISO 9660 image with Rock Ridge and Joliet names of the folder's content.
    FOLDiscRun makeImage(const QString& isoPath, const QString& folder) const;

    // The drives of the machine; none when there are none (or the tool is missing).
    std::vector<FOLDiscDevice> devices() const;
    // What the drive can write. A plain file ("stdio:") writes anything.
    FOLDiscDriveCaps capabilities(const QString& device) const;
    // The medium in the drive; not present when the tool cannot tell.
    FOLDiscMedium medium(const QString& device) const;
    std::vector<unsigned> speeds(const QString& device) const;
    std::optional<std::uint64_t> freeBlocks(const QString& device) const;

    // A quick erase of the medium.
    FOLDiscRun blank(const QString& device) const;
    FOLDiscRun eject(const QString& device) const;
    // Burns the folder onto the disc under its own name at the disc's root, at the speed in
    // kB/s (0: the fastest the drive offers).
    FOLDiscRun burn(const QString& device, const QString& folder, unsigned speedKBps = 0) const;
    // The tool's arguments of the two, for a run that shows its progress (FOLDiscJob).
    static QStringList blankArguments(const QString& device);
    static QStringList burnArguments(const QString& device, const QString& folder, unsigned speedKBps = 0);

    FOLDiscRun run(const QStringList& arguments) const;

private:
    QString m_program;
};

// The check of a chosen writer and its medium before a burn, in the order the dialog
// shows its alerts.
struct FOLDeviceCheck {
    enum class Verdict {
        Ready,         // blank medium the drive can write
        CantWrite,     // the drive writes nothing
        NoMedium,
        CantWriteDVD,  // a DVD in a drive that cannot write DVDs (ejected)
        CantWriteCD,   // a CD in a drive that cannot write CDs (ejected)
        NotEmpty,      // written and not erasable (ejected)
        AskErase,      // written but erasable: the user decides
    };
    Verdict verdict = Verdict::CantWrite;
    FOLDiscMedium medium;
    std::vector<unsigned> speeds;  // the medium's write speeds, kB/s (Ready, AskErase)
    QStringList speedLabels;       // "10x" … for a CD or DVD medium, in the speeds' order
    bool ejects() const
    {
        return verdict == Verdict::CantWriteDVD || verdict == Verdict::CantWriteCD || verdict == Verdict::NotEmpty;
    }
};
FOLDeviceCheck FOLCheckDevice(const FOLDiscTool& tool, const QString& device);

// Whether the order folder fits on the medium in the drive at burn time.
enum class FOLSpaceCheck { Fits, NoSpace, NoMedium };
FOLSpaceCheck FOLCheckSpace(const FOLDiscTool& tool, const QString& device, const QString& orderFolder);
