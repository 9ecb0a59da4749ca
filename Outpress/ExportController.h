#pragma once
#include "CHeadlessApplicationContext.h"

#include <filesystem>
#include <string>

// The two jobs of the window-less renderer: one page file in, one image file out.
class ExportController {
public:
    // The lab's page image: the page composed at the export resolution of the settings
    // file and written as a protected QVZ file recording that resolution.
    static bool ExportPage(const std::string& pagePath, const std::string& exportPath, std::string& error);
    // The slideshow frame: the page fitted into 1024 × 768 and written as a JPEG file.
    static bool CreateJPGForSlideShow(const std::string& pagePath, const std::string& exportPath, std::string& error);
};

// The export resolution of "Settings/Default_Settings.xml": the leading decimal integer of
// the text of defaultsettings/ExportDPI. A missing file, element or text, or a text that
// does not begin with a number, gives 300. A file that cannot be parsed gives 0 and error.
int ExportDPIFromSettings(const std::filesystem::path& settingsFile, std::string& error);
// The text rule alone: the leading decimal integer, or 0 for a text without a leading
// positive number that fits.
int ExportDPIFromText(const std::string& text);

// What a command line asks for; false when it is not a run (fewer than three arguments).
struct OutpressRun {
    std::string pagePath;
    std::string outputPath;
    bool exportJob = false;  // exactly "Export"; any other job text is the slideshow
};
bool OutpressParseArguments(int argc, const char* const argv[], OutpressRun& run);

// The renderer's application: a page is drawn exactly as its file describes it. Every
// file a page names is taken as stored: nothing is searched for, asked for or put in the
// place of a missing file, so a missing photo fails the page by its own name.
class COutpressApplicationContext : public CHeadlessApplicationContext {
public:
    using CHeadlessApplicationContext::CHeadlessApplicationContext;
    std::string browseImageFile(const std::string& path, int flag, FOLSize size, const std::string& tempFileName,
                                bool isProjectLoading) override
    {
        return path;
    }
};
