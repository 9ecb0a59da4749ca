#include "CPaintPhoto.h"
#include "FOLDocument.h"
#include "PaintPropertyId.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

struct Logged {
    std::vector<std::string> pageLog;
    std::vector<std::string> exportLog;
};

FOLPageCheck checkInto(Logged& logged, int dialogMode, bool waterMark, bool exportOn)
{
    FOLPageCheck check;
    check.exportDialogMode = dialogMode;
    check.reportFolder = "/reports";
    check.waterMarkOn = waterMark;
    check.exportOn = exportOn;
    check.pageLog = [&logged](const std::string& file, const std::string& record, const char* mode) {
        logged.pageLog.push_back(file + "|" + record + "|" + mode);
    };
    check.exportLog = [&logged](const std::string& line) { logged.exportLog.push_back(line); };
    return check;
}

TEST(PageFileCheck, ReportsEveryMissingFileAndNumbersThePhotosPresent)
{
    QTemporaryDir dir;
    const std::string present = dir.path().toStdString() + "/beach.jpg";
    std::ofstream(present) << "x";
    const std::string gone = dir.path().toStdString() + "/gone.jpg";
    // A missing mask or frame is named by its own file, not by the photo it goes with.
    const std::string goneMask = dir.path().toStdString() + "/oval.png";
    const std::string goneFrame = dir.path().toStdString() + "/gold.png";

    FOLDocument page;
    auto photo = [&](const std::string& file, int kind) {
        auto p = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
        p->setPhotoFileName(file);
        p->m_nPaintImg = kind;
        page.Add(p, false);
        return p;
    };
    photo(present, 0);
    photo(gone, 0);
    photo(gone, 1)->setProperty(PROP_FRAME_FILE, present);
    photo(present, 0)->setProperty(PROP_ALPHA_MASK_FILE, goneMask);
    photo(present, 0)->setProperty(PROP_FRAME_FILE, goneFrame);
    // Taken on the main thread; the check runs on a worker, as the export's does.
    const FOLPageFiles files = FOLTakePageFiles(page);

    Logged logged;
    FOLPageCheck check = checkInto(logged, 1, true, true);
    bool valid = true;
    std::thread([&] { valid = FOLIsValidDoc(files, "Page002", check); }).join();
    EXPECT_FALSE(valid);
    EXPECT_EQ(logged.exportLog, (std::vector<std::string>{"Photo     :- " + gone, "Brushes     :- " + gone,
                                                          "Alphashapes     :- " + goneMask, "Frame     :- " + goneFrame}));
    EXPECT_EQ(check.missingFile, goneFrame + " (Frame)");
    EXPECT_EQ(logged.pageLog, (std::vector<std::string>{"/reports/Page002.inf|Page002|w", "/reports/Page002.inf|1 : beach|a",
                                                        "/reports/Page002.inf|2 : beach|a", "/reports/Page002.inf|3 : beach|a"}));

    // Without an export running nothing is logged, and the result is the same.
    Logged quiet;
    FOLPageCheck noExport = checkInto(quiet, 0, true, false);
    EXPECT_FALSE(FOLIsValidDoc(files, "Page002", noExport));
    EXPECT_TRUE(quiet.exportLog.empty());
    EXPECT_TRUE(quiet.pageLog.empty());

    // Photos without mask or frame are never missing one; a page whose files are present is valid.
    FOLDocument fine;
    auto p = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
    p->setPhotoFileName(present);
    fine.Add(p, false);
    Logged none;
    FOLPageCheck plain = checkInto(none, 1, false, true);
    EXPECT_TRUE(FOLIsValidDoc(FOLTakePageFiles(fine), "Page001", plain));
    EXPECT_EQ(none.pageLog, std::vector<std::string>{"/reports/Page001.inf|Page001|w"}) << "no numbering without watermark";
    EXPECT_TRUE(none.exportLog.empty());
}

} // namespace
