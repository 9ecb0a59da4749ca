#include <QImage>
#include <QRect>

#include "../../output/tests/support/OutputFixtures.h"
#include "../../FOLArchiving/tests/AlbumFixture.h"  // FullDisk

#include "CAlbumManagerFiles.h"
#include "CCanvasData.h"
#include "CFillPattern.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CxImage.h"
#include "FOLDocument.h"
#include "FOLFilesList.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "FOLXmlUnarchiver.h"
#include "PageTestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

class DocumentSave : public OutputTest {
protected:
    // A 300 x 200 page at 100 DPI, white, with a photo whose top-left quarter is red.
    std::unique_ptr<FOLDocument> page()
    {
        QImage image(120, 80, QImage::Format_RGB888);
        image.fill(QColor(30, 60, 200));
        QPainter(&image).fillRect(0, 0, 60, 40, Qt::red);
        auto doc = std::make_unique<FOLDocument>();
        doc->setCanvasData(OutputTest::page(300, 200, 100, Qt::white));
        doc->Add(photo(FOLMakeRect(-150, -100, 150, 100), picture(image, "photo.png")), false);
        doc->setModifiedFlag(true);
        return doc;
    }

    static QByteArray contents(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One undoable edit, as the canvas records it.
    static void edit(FOLDocument& doc) { AddObjectAction::record(doc, std::make_shared<CPaintLine>(FOLMakeRect(0, 0, 20, 20))); }
    static long undoSize(const FOLDocument& doc) { return gUndoManager->GetStackSize(&doc, CUndoManager::UNDO); }
    static long redoSize(const FOLDocument& doc) { return gUndoManager->GetStackSize(&doc, CUndoManager::REDO); }

    // Puts the page at index of a three-page album "Trip" whose entries are not new.
    static void enter(FOLDocument& doc, CAlbumManager& album, int index)
    {
        for (int i = 0; i < 3; ++i)
            album.addActiveDoc(nullptr, i);
        album.setActiveAlbumPage(&doc, index);
        album.setNoOfPages(3);
        doc.setAlbum(&album);
    }

    // The 100 rows of 300 bytes of the thumbnail stored in the page file's preview block.
    static QByteArray storedThumbnailRows(const QByteArray& file)
    {
        if (file.size() < 19)
            return {};
        uint64_t offset = 0;
        std::memcpy(&offset, file.constData() + file.size() - 19, 8);
        return offset + 40 + 30000 <= uint64_t(file.size()) ? file.mid(qsizetype(offset) + 40, 30000) : QByteArray();
    }

    static QByteArray rowsOf(const BitmapImageRep& bitmap)
    {
        QByteArray rows;
        for (int y = 0; y < bitmap.pixelsHigh(); ++y)
            rows.append(reinterpret_cast<const char*>(bitmap.bitmapData()) + size_t(y) * size_t(bitmap.bytesPerRow()),
                        bitmap.pixelsWide() * 3);
        return rows;
    }

    // The pages are undo targets, as in the application.
    UndoManagerScope m_undo;

};

TEST_F(DocumentSave, WritesTheXmlAndOneTrailerThenMarksThePageClean)
{
    auto doc = page();
    const std::string file = path("Page001.xpg");
    std::string error;
    ASSERT_TRUE(doc->saveDocument(file, error)) << error;
    EXPECT_FALSE(doc->isDocumentEdited());
    EXPECT_EQ(doc->fileURL().toStdString(), file);
    EXPECT_FALSE(doc->m_blIsFirst);

    // One block, found by the trailer reader: an upright thumbnail with the red corner.
    const QByteArray bytes = contents(file);
    EXPECT_EQ(bytes.count("TAL_PRJ_13"), 1);
    CxImage thumb(file.c_str(), CXIMAGE_FORMAT_UNKNOWN, true, false);
    ASSERT_TRUE(thumb.IsValid()) << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 100u);
    EXPECT_EQ(thumb.GetHeight(), 100u);
    std::unique_ptr<BitmapImageRep> rep = FOLMacCMBitmap::createBitmapImageRepFromCxImage(thumb);
    const QImage shown = FOLImageFromBitmap(*rep);
    const int top = 100 / 2 - 100 * 200 / 300 / 2;  // the page fitted and centred
    EXPECT_GT(qRed(shown.pixel(8, top + 6)), 180);
    EXPECT_LT(qBlue(shown.pixel(8, top + 6)), 100);
    EXPECT_GT(qBlue(shown.pixel(8, top + 30)), 150);
    // The XML before it reads back as the page.
    FOLDocument back;
    ASSERT_TRUE(FOLUnarchiver().unarchivePage(file.c_str(), &back, &error)) << error;
    EXPECT_EQ(back.getObjects().size(), 1u);
    // And the preview picture lies beside it.
    EXPECT_FALSE(QImage(QString::fromStdString(path("Page001.jpg"))).isNull());

    // A clean page is not written again.
    const auto stamp = QFileInfo(QString::fromStdString(file)).lastModified();
    QFile::remove(QString::fromStdString(file));
    EXPECT_TRUE(doc->customSave(QString::fromStdString(file), error));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    (void)stamp;
}

TEST_F(DocumentSave, AFailedSaveLeavesThePreviousFileAndThePageDirty)
{
    RecordingView view;
    auto doc = page();
    doc->setDrawView(&view);
    const std::string file = path("Page001.xpg");
    std::string error;
    ASSERT_TRUE(doc->saveDocument(file, error)) << error;
    const QByteArray before = contents(file);
    edit(*doc);
    edit(*doc);
    ASSERT_TRUE(doc->isDocumentEdited());
    CAction* pending = view.lastAction;

    // The disk fills up while the page is written: the previous page stays whole, and the
    // page keeps its edits and their history.
    {
        FullDisk full(2000);
        EXPECT_FALSE(doc->saveDocument(file, error));
    }
    EXPECT_EQ(contents(file), before);
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(undoSize(*doc), 2);

    // A page that cannot be written: its folder is a file.
    const std::string impossible = path("photo.png") + "/Page001.xpg";
    EXPECT_FALSE(doc->saveDocument(impossible, error));
    EXPECT_NE(error.find("Page001.xpg"), std::string::npos) << error;
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(doc->fileURL().toStdString(), file);
    EXPECT_EQ(undoSize(*doc), 2);
    EXPECT_EQ(view.lastAction, pending);

    // Still undoable, back to exactly the page on disk.
    gUndoManager->Undo(doc.get(), 1);
    EXPECT_TRUE(doc->isDocumentEdited());
    gUndoManager->Undo(doc.get(), 1);
    EXPECT_FALSE(doc->isDocumentEdited());
    gUndoManager->Redo(doc.get(), 2);
    EXPECT_TRUE(doc->isDocumentEdited());

    // Crop mode refuses and touches nothing, its own steps included.
    doc->setEditMode(FOLDocument::kEditModeCrop);
    edit(*doc);
    EXPECT_FALSE(doc->saveDocument(file, error));
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(undoSize(*doc), 1);
    EXPECT_EQ(contents(file), before);
    doc->setEditMode(FOLDocument::kEditModeNormal);

    // No temporary file is left beside the page.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".saving").size(), 0);
}

TEST_F(DocumentSave, ASuccessfulSaveEndsTheHistoryAndMarksThePageClean)
{
    RecordingView view;
    auto doc = page();
    doc->setDrawView(&view);
    edit(*doc);
    edit(*doc);
    gUndoManager->Undo(doc.get(), 1);
    std::string error;
    ASSERT_TRUE(doc->saveDocument(path("Page001.xpg"), error)) << error;
    EXPECT_EQ(view.lastAction, nullptr);  // the view holds nothing the save destroyed
    EXPECT_EQ(undoSize(*doc), 0);
    EXPECT_EQ(redoSize(*doc), 0);
    EXPECT_FALSE(gUndoManager->CanUndo(doc.get(), 1));
    EXPECT_FALSE(doc->isDocumentEdited());

    // The saved page is the clean state: an edit makes it dirty, undoing it clean again.
    edit(*doc);
    EXPECT_TRUE(doc->isDocumentEdited());
    gUndoManager->Undo(doc.get(), 1);
    EXPECT_FALSE(doc->isDocumentEdited());
}

TEST_F(DocumentSave, ThePageStripGetsTheStoredThumbnailOnlyOnceThePageIsOnDisk)
{
    CAlbumManager album;
    auto doc = page();
    enter(*doc, album, 1);
    std::string error;

    // A page that could not be saved shows nothing new: here everything is written but the
    // page cannot take the place of what is there (a folder).
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Busy.xpg"));
    EXPECT_FALSE(doc->saveDocument(path("Busy.xpg"), error));
    EXPECT_TRUE(m_context->updatedCatalogs().empty());
    EXPECT_TRUE(m_context->storyBoardRefreshes().empty());

    const std::string file = path("Page002.xpg");
    ASSERT_TRUE(doc->saveDocument(file, error)) << error;
    std::vector<catalogdata_type> records = m_context->updatedCatalogs();
    ASSERT_EQ(records.size(), 1u);
    const catalogdata_type& record = records[0];
    EXPECT_EQ(record.list, CPageThumbList::AlbumPages);
    EXPECT_EQ(record.nPageIndex, 1);
    ASSERT_TRUE(record.pFileList);
    EXPECT_EQ(record.pFileList->szPath, file);  // the page, not the file it was written to first
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(record.pFileList->dwModTime, uint32_t(info.st_mtim.tv_sec));

    // The strip's thumbnail is the stored one, byte for byte, blue first: the photo's red
    // corner and its blue rest appear with red and blue exchanged, never as drawn.
    ASSERT_TRUE(record.pThmBmp);
    const QByteArray stored = storedThumbnailRows(contents(file));
    ASSERT_EQ(stored.size(), 30000);
    const QByteArray handed = rowsOf(*record.pThmBmp);
    EXPECT_EQ(handed, stored);
    const auto pixels = [&handed](uint8_t b0, uint8_t b1, uint8_t b2) {
        int n = 0;
        for (qsizetype i = 0; i + 2 < handed.size(); i += 3)
            n += uint8_t(handed[i]) == b0 && uint8_t(handed[i + 1]) == b1 && uint8_t(handed[i + 2]) == b2;
        return n;
    };
    EXPECT_GT(pixels(0, 0, 255), 50);  // red
    EXPECT_GT(pixels(200, 60, 30), 50);  // the photo's blue (30, 60, 200)
    EXPECT_EQ(pixels(255, 0, 0), 0);
    EXPECT_EQ(pixels(30, 60, 200), 0);

    // The page strip shows the page again from its cache.
    const auto refreshes = m_context->storyBoardRefreshes();
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].path, file);
    EXPECT_EQ(refreshes[0].index, 1);
    EXPECT_FALSE(refreshes[0].bMakeNewThumb);

    // Nothing was swapped in place: saving again stores and hands over the same picture.
    doc->setModifiedFlag(true);
    ASSERT_TRUE(doc->saveDocument(file, error)) << error;
    records = m_context->updatedCatalogs();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(storedThumbnailRows(contents(file)), stored);
    EXPECT_EQ(rowsOf(*records[1].pThmBmp), stored);
}

TEST_F(DocumentSave, ASaveMadeElsewhereRefreshesTheStripCellOfThisPage)
{
    CAlbumManager album;
    auto doc = page();
    enter(*doc, album, 2);
    const QString file = QString::fromStdString(path("Page003.xpg"));

    // Unsaved changes are not on disk: the album's second save path must not take the page
    // for saved and mark it clean.
    EXPECT_FALSE(saveAlbumPage2(*album.getActiveAlbumPage(2), album));
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_TRUE(m_context->storyBoardRefreshes().empty());

    // Never saved here: the strip has no cell of its own for it yet.
    doc->setModifiedFlag(false);
    EXPECT_TRUE(doc->onSaveDocument(file, true));
    EXPECT_TRUE(m_context->storyBoardRefreshes().empty());

    std::string error;
    doc->setModifiedFlag(true);
    ASSERT_TRUE(doc->saveDocument(file.toStdString(), error)) << error;
    doc->m_blTemplateFlag = true;
    EXPECT_TRUE(doc->onSaveDocument(file, true));
    EXPECT_FALSE(doc->m_blTemplateFlag);
    auto refreshes = m_context->storyBoardRefreshes();
    ASSERT_EQ(refreshes.size(), 2u);
    EXPECT_EQ(refreshes[1].path, file.toStdString());
    EXPECT_EQ(refreshes[1].index, 2);
    EXPECT_TRUE(refreshes[1].bMakeNewThumb);  // made anew from the file written elsewhere

    // Template mode has no page strip; a page whose entry is new gets its cell later.
    m_context->setTemplateMode(true);
    EXPECT_TRUE(doc->onSaveDocument(file, true));
    m_context->setTemplateMode(false);
    album.setActivePg(2, true);
    doc->setModifiedFlag(true);
    ASSERT_TRUE(doc->saveDocument(file.toStdString(), error)) << error;
    EXPECT_EQ(m_context->storyBoardRefreshes().size(), 2u);
}

} // namespace
