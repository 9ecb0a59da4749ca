/*
 * Turns one page file into one image file, either an export at the resolution the settings ask for
 * or a JPEG slideshow frame, and reads the command line and that resolution. Both jobs start with
 * the same loading helper, which succeeds only with canvas data of at least 1 × 1, so they
 * dereference the canvas without a check of their own. Each step signals failure by its return
 * value and passes on the caller's error string; the first failure ends the job.
 */
#include "ExportController.h"

#include "CCanvasData.h"
#include "CExportManager.h"
#include "FOLApplicationFolder.h"
#include "FOLFileIcon.h"
#include "FOLMacCMBitmap.h"
#include "FOLPageModel.h"
#include "FOLQImageBridge.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <QtGlobal>

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kDefaultExportDPI = 300;
constexpr int kSlideShowWidth = 1024, kSlideShowHeight = 768;

// The page as the reader leaves it: an unreadable or malformed file is an error naming
// it, never an empty page composed in its place.
bool loadPage(const std::string& pagePath, FOLPageModel& document, std::string& error)
{
    document.setCanvasData(std::make_unique<CCanvasData>());
    if (!FOLUnarchiver().unarchivePage(pagePath.c_str(), &document, &error)) {
        // A reason given by the unarchiver is kept; this general one only fills an empty string.
        if (error.empty())
            error = "The page \"" + pagePath + "\" could not be read.";
        return false;
    }
    FOLSize size;
    if (document.getCanvasData())
        document.getCanvasData()->getCanvasSize(size, -1);
    // Negated so that a NaN size is refused too: every comparison with NaN is false, and a plain
    // "less than 1" test would let it through.
    if (!(size.width >= 1 && size.height >= 1)) {
        error = "The page \"" + pagePath + "\" has no page size.";
        return false;
    }
    return true;
}

} // namespace

int ExportDPIFromText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return 0;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    // Parsing stops at the first non-digit: "  +150dpi" gives 150, while "dpi 150" has already
    // returned 0 above.
    const long value = std::strtol(text.c_str() + start, nullptr, 10);
    // With a 64-bit long, 99999999999 parses without ERANGE and only the INT_MAX test stops it
    // from being cut by the cast.
    if (errno == ERANGE || value <= 0 || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

int ExportDPIFromSettings(const std::filesystem::path& settingsFile, std::string& error)
{
    std::error_code ec;
    // The overload with an error code does not throw; a path whose state cannot be queried also
    // counts as absent and gives the default.
    if (!std::filesystem::exists(settingsFile, ec))
        return kDefaultExportDPI;
    TiXmlDocument settings;
    if (!FOLLoadXmlFile(settings, settingsFile, false, &error))
        return 0;
    const TiXmlElement* defaults = nullptr;
    // Accepts defaultsettings as a top-level element or as a direct child of one, such as
    // settings; deeper nesting is not found. The first match ends the loop.
    for (const TiXmlElement* e = settings.FirstChildElement(); e && !defaults; e = e->NextSiblingElement())
        defaults = e->ValueStr() == "defaultsettings" ? e : e->FirstChildElement("defaultsettings");
    const TiXmlElement* dpi = defaults ? defaults->FirstChildElement("ExportDPI") : nullptr;
    const char* text = dpi ? dpi->GetText() : nullptr;
    // A text without a leading number counts as missing: a page is never written at 0 DPI.
    const int value = text ? ExportDPIFromText(text) : 0;
    return value > 0 ? value : kDefaultExportDPI;
}

bool ExportController::ExportPage(const std::string& pagePath, const std::string& exportPath, std::string& error)
{
    FOLPageModel document;
    if (!loadPage(pagePath, document, error))
        return false;
    const int exportDPI =
        ExportDPIFromSettings(FOLApplicationFolder() / "Settings" / "Default_Settings.xml", error);
    // Only a settings file that could not be loaded arrives here as 0; missing or unusable values
    // have already become 300.
    if (exportDPI <= 0)
        return false;
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = exportDPI;
    // The written page shows its picture in file managers; the export never depends on it,
    // so a missing icon is a remark for the log, not a failure on the error stream.
    job.written = [](const FOLMacCMBitmap& picture, const std::string& path) {
        if (!FOLSetFileIconFromPicture(FOLImageViewOfBitmap(picture), path, true))
            qWarning("Outpress: no file icon could be kept for \"%s\"", path.c_str());
    };
    return manager.exportPage(CExportManager::pageObjectsOf(document), *document.getCanvasData(), exportPath,
                              "image/qvz", false, false, false, false, job, error);
}

bool ExportController::CreateJPGForSlideShow(const std::string& pagePath, const std::string& exportPath,
                                             std::string& error)
{
    FOLPageModel document;
    if (!loadPage(pagePath, document, error))
        return false;
    CExportManager manager;
    std::unique_ptr<FOLMacCMBitmap> frame = manager.createThumbnailImage(
        FOLSize{kSlideShowWidth, kSlideShowHeight}, CExportManager::pageObjectsOf(document),
        *document.getCanvasData(), true, true);
    if (!frame) {
        error = "The slideshow frame of \"" + pagePath + "\" could not be made.";
        return false;
    }
    if (!frame->saveImageToFile(exportPath, "image/jpeg", 75, false)) {
        error = "The slideshow frame could not be written to \"" + exportPath + "\"" +
                (frame->lastError().empty() ? std::string(".") : ": " + frame->lastError());
        return false;
    }
    return true;
}

bool OutpressParseArguments(int argc, const char* const argv[], OutpressRun& run)
{
    // The program name counts in argc, so three arguments make 4. On false, run is left as it was;
    // arguments after the job are ignored.
    if (argc < 4)
        return false;
    run.pagePath = argv[1];
    run.outputPath = argv[2];
    run.exportJob = std::string(argv[3]) == "Export";
    return true;
}
