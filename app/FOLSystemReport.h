#pragma once
#include <QString>
#include <QStringList>

#include <filesystem>

// The system report "SystemReport.sys" and the crash report archive the system report
// button makes. Both run on the main thread; neither includes a window.

// Runs the tool (argument list, no shell) in the user's home folder and answers its
// standard output and standard error together, decoded as text. ok tells whether the
// tool started and ended with status 0.
QString FOLRunCommand(const QString& tool, const QStringList& arguments, bool* ok = nullptr);

// What the report says of the program after the machine's profile.
struct FOLSystemReportInfo {
    QString applicationName;     // the program's file name
    QString applicationVersion;
    std::u16string labName;      // the lab configuration's name field; cut at its first zero
    QString language;            // the user's first language
};

// The machine's profile: the kernel (uname), the system (/etc/os-release), the processor
// and the memory (/proc).
QString FOLSystemProfile();

// The report's text: the profile, then the labelled program values, no final line end.
QString FOLSystemReportText(const QString& profile, const FOLSystemReportInfo& info);

// Writes "SystemReport.sys" into the folder; false with error when it cannot be written.
bool FOLGenerateSystemReport(const std::filesystem::path& folder, const FOLSystemReportInfo& info,
                             QString& error);

// The crash report: "Crash Report/CrashReport_<ddMMyyyy_HHmmss>.zip" in the application
// folder, holding one folder of that name with "SystemReport.sys" and a copy of
// "Order/Order.log" (when there is one), zipped by the system's zip through its argument
// list. The archive is written under a temporary name and renamed when zip succeeded; the
// work folder is removed. Answers the archive's path, or an empty path with error saying
// what failed.
std::filesystem::path FOLGenerateCrashReport(const std::filesystem::path& applicationFolder,
                                             const FOLSystemReportInfo& info, QString& error,
                                             const QString& zipTool = QStringLiteral("/usr/bin/zip"));
