#pragma once
// The updaters' hand-over file "UpdateXMLPath.xml" in the application folder's "Updater":
// the content and program update addresses, and the indicator that tells an updater to
// run hidden ("auto") or to show its window ("manual").
#include <QString>

#include <filesystem>
#include <string>

inline constexpr const char* kFOLUpdateXmlName = "UpdateXMLPath.xml";

// The content updater's address: every "folianto" replaced by "Folianto2.0".
QString FOLContentUpdateUrl(const QString& address);
// The program updater's address: the address's last two path components give way to
// "Software_Folianto_Mac" followed by its last component. An address given with its
// scheme keeps it; one without gets "http://".
QString FOLSoftwareUpdateUrl(const QString& address);

// Writes the file afresh into the folder (replacing an older one only once the new one is
// whole). False, with error, when it cannot be written.
bool FOLWriteUpdateXml(const std::filesystem::path& folder, const QString& address, std::string* error = nullptr);

// Sets the root's Indicator (appended as its last child when missing). False when the
// file cannot be read, has no root element or cannot be written back.
bool FOLSetUpdateIndicator(const std::filesystem::path& file, const char* indicator, std::string* error = nullptr);
