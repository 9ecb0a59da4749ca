// The album designer imports pages of the bundled demo album into a new album through the
// template panel's Import button: the pages arrive after the album's own, with their
// objects, their pictures in the album's used-file list and previews the image layer
// reads; the demo album itself is left as it was.
#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCanvasData.h"
#include "CCategoryInfo.h"
#include "CDlgOpenAlbum.h"
#include "CPaintPhoto.h"
#include "CxImage.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawWindowController.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "support/AppTestSupport.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

// The demo album's own files (album file, pages, pictures) with a digest of their bytes;
// the thumbnail caches that looking at it makes are left out.
std::map<QString, QByteArray> digests(const QString& demoFolder)
{
    std::map<QString, QByteArray> found;
    for (const QString& folder : {demoFolder, demoFolder + QStringLiteral("/Demo"), demoFolder + QStringLiteral("/Pictures")})
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (entry.fileName().startsWith(QStringLiteral("_thumbs")))
                continue;
            QFile file(entry.filePath());
            if (file.open(QIODevice::ReadOnly))
                found[entry.filePath()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
    return found;
}

// Runs `then` once no modal window is up any more.
void whenNoModalWindow(QObject* context, std::function<void()> then)
{
    QTimer::singleShot(0, context, [context, then] {
        if (QApplication::activeModalWidget())
            whenNoModalWindow(context, then);
        else
            then();
    });
}

std::unique_ptr<FOLDocument> readPage(const QString& path)
{
    auto page = std::make_unique<FOLDocument>();
    page->setCanvasData(std::make_unique<CCanvasData>());
    if (!FOLUnarchiver().unarchivePage(path.toUtf8().constData(), page.get()))
        return nullptr;
    return page;
}

// What a page holds, object by object: its kind and, for photos, the picture it shows.
struct ObjectSummary {
    PaintObjectKind kind;
    QString picture;
    bool operator==(const ObjectSummary& other) const { return kind == other.kind && picture == other.picture; }
};

std::vector<ObjectSummary> summary(const FOLDocument& page)
{
    std::vector<ObjectSummary> objects;
    for (const auto& object : page.getObjects()) {
        QString picture;
        if (object->objectKind() == PaintObjectKind::Photo)
            picture = QString::fromStdString(static_cast<const CPaintPhoto&>(*object).getPhotoFileName());
        objects.push_back({object->objectKind(), picture});
    }
    return objects;
}

// Imports pages of the demo album into the new album in front through the template panel,
// and checks what arrived and that the demo album's files are as they were (`before`).
void importDemoPages(AppTestSupport::FoliantoSession& session, FOLController& controller,
                     const std::map<QString, QByteArray>& before)
{
    const QString demoFolder = session.appPath(QStringLiteral("Demo Album"));
    const QString demoPages = demoFolder + QStringLiteral("/Demo");
    CAlbumManager* album = controller.albumData();
    ASSERT_TRUE(album && controller.getActiveDoc()) << session.alerts().join('\n').toStdString();
    const int pagesBefore = album->getNoOfAlbumPages();
    ASSERT_GE(pagesBefore, 2);
    // The size of the album's pages after its cover: a spread.
    const auto spread = readPage(album->getAbsolutePathOfPage(1));
    ASSERT_TRUE(spread);
    const QSize pageSize(spread->getCanvasData()->getWidth(), spread->getCanvasData()->getHeight());

    // The demo album's folder as a category of the projects library, chosen when the
    // window opens.
    CCategoryInfoGrp* projects = controller.appInfo().getCategoryGrp(CAppInfo::kProjects);
    ASSERT_NE(projects, nullptr);
    projects->insertCatInfo(QStringLiteral("Demo Album"), demoFolder, QStringLiteral("*.xlb"), false, false);
    const std::shared_ptr<CCategoryInfo> demoCategory = projects->getCatInfoFromName(QStringLiteral("Demo Album"));
    ASSERT_TRUE(demoCategory);
    int drawer = 0;
    while (drawer < projects->count() && projects->getCatInfoFromIdx(drawer) != demoCategory)
        ++drawer;
    controller.appInfo().setPrefrenceInfo(QStringLiteral("Last Album Drawer"), drawer);
    controller.appInfo().setPrefrenceInfo(QStringLiteral("Last Album Name"), QStringLiteral("Demo"));

    // Import through the template panel: the first and third demo pages with their
    // photos, then the second without.
    CDlgOpenAlbum* dialog = CDlgOpenAlbum::sharedDlgOpenAlbum();
    FOLTemplateController* panel = FOLTemplateController::sharedTemplateController();
    const auto import = [&](std::vector<int> thumbnails, bool withPhotos) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            shown = dialog->isVisible();
            if (!shown)
                return;
            EXPECT_TRUE(dialog->m_btnWithPhoto->isVisible());
            ASSERT_EQ(dialog->m_AlbumList.indexOf(QStringLiteral("Demo")), dialog->m_AlbumListTable->currentRow());
            ASSERT_EQ(dialog->m_ctrl->getTotalCount(), 3);
            dialog->m_btnWithPhoto->setChecked(withPhotos);
            dialog->m_ctrl->deSelectAll();
            for (int t : thumbnails)
                dialog->m_ctrl->selectItem(t, t, false);
            dialog->onDlgopenlbmBtnOk();
            if (dialog->isVisible())
                dialog->onDlgopenlbmBtnCancel();
        });
        panel->onImportPgClk();
        EXPECT_TRUE(shown) << "the Import button runs the page import";
    };
    import({0, 2}, true);
    ASSERT_EQ(album->getNoOfAlbumPages(), pagesBefore + 2) << session.alerts().join('\n').toStdString();
    import({1}, false);
    ASSERT_EQ(album->getNoOfAlbumPages(), pagesBefore + 3) << session.alerts().join('\n').toStdString();

    // The album file lists every page, each name once, the imported ones last.
    FOLUnarchiver reader;
    const auto stored = reader.unarchiveAlbumForLists(album->get_LBM_FilePath());
    ASSERT_TRUE(stored) << reader.lastError();
    ASSERT_EQ(stored->getNoOfAlbumPages(), pagesBefore + 3);
    QSet<QString> names;
    for (int i = 0; i < stored->getNoOfAlbumPages(); ++i)
        names << stored->getPageNameFromLst(i);
    EXPECT_EQ(names.size(), pagesBefore + 3);
    EXPECT_EQ(FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getTotalCount(),
              pagesBefore + 3);

    struct Imported {
        int albumIndex;
        const char* sourcePage;
        bool withPhotos;
    };
    const Imported imported[] = {{pagesBefore, "Page001", true},
                                 {pagesBefore + 1, "Page003", true},
                                 {pagesBefore + 2, "Page002", false}};
    for (const Imported& i : imported) {
        SCOPED_TRACE(i.sourcePage);
        const QString path = album->getAbsolutePathOfPage(i.albumIndex);
        EXPECT_TRUE(path.startsWith(album->getPageFolder() + QLatin1Char('/')));
        // The preview trailer the thumbnails come from.
        CxImage preview(path.toLocal8Bit().constData(), CXIMAGE_FORMAT_UNKNOWN, true, false);
        EXPECT_TRUE(preview.IsValid());
        const auto page = readPage(path);
        const auto source = readPage(demoPages + QLatin1Char('/') + QLatin1String(i.sourcePage) + QStringLiteral(".xpg"));
        ASSERT_TRUE(page && source);
        EXPECT_EQ(QSize(page->getCanvasData()->getWidth(), page->getCanvasData()->getHeight()), pageSize)
            << "the page takes the album's size";
        const auto got = summary(*page), want = summary(*source);
        ASSERT_EQ(got.size(), want.size());
        for (size_t o = 0; o < got.size(); ++o) {
            EXPECT_EQ(got[o].kind, want[o].kind) << o;
            const auto* photo = dynamic_cast<const CPaintPhoto*>(source->getObjects()[o].get());
            if (i.withPhotos || !photo || photo->m_nPaintImg != 0) {
                EXPECT_EQ(got[o].picture, want[o].picture) << o;
            } else {
                // Without photos a photo becomes a placeholder.
                EXPECT_FALSE(got[o].picture.contains(QStringLiteral("Pictures/photo"))) << o;
                EXPECT_TRUE(got[o].picture.endsWith(QStringLiteral("/H.jpg")) ||
                            got[o].picture.endsWith(QStringLiteral("/V.jpg")))
                    << got[o].picture.toStdString();
            }
        }
    }
    // The pictures of the pages imported with their photos (where the demo album's pages
    // name them) are the album's now.
    for (const char* used : {"Pictures/photo1.jpg", "Pictures/photo2.jpg", "Pictures/photo3.jpg",
                             "Pictures/clipart2.png", "Oval mask.png", "Gold frame.png"})
        EXPECT_TRUE(album->isFileUsedInAlbum(demoFolder + QLatin1Char('/') + QLatin1String(used))) << used;

    EXPECT_EQ(digests(demoFolder), before) << "the demo album is left as it was";
    EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join('\n').toStdString();
}

TEST(PageImportSession, PagesOfTheDemoAlbumArriveWithTheirObjectsAndFiles)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLTemplateController::install(windows);
                                                 FOLInstallAlbumSetup(windows);
                                             },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const QString demoFolder = session.appPath(QStringLiteral("Demo Album"));

    const auto before = digests(demoFolder);
    ASSERT_FALSE(before.empty());

    // The start offers a new album: the lab's first product as the wizard proposes it, the
    // album the pages go into. The rest runs once the wizard has closed.
    const bool ran = session.run(QString(), [&](FOLController& controller) {
        auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
        ASSERT_TRUE(wizard) << "no new-album wizard at the start";
        wizard->otlNext->click();
        whenNoModalWindow(&controller, [&] {
            importDemoPages(session, controller, before);
            session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
        });
    });
    EXPECT_TRUE(ran);
}

} // namespace
