/*
 * Runs updateUsedFiles against one album through a chain of adds, edits and deletes, and compares
 * the album's file list and its list of unique photos after each step. The steps share the
 * fixture's album, so each expected list builds on the step before and the order of the table
 * matters. The paths go in with lower-case letters and are expected back in upper case.
 */
#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLApplicationFolder.h"
#include "FOLUsedFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

class UsedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        CApplicationContext::setShared(&m_context);
    }
    // The shared pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    static std::unique_ptr<CPaintPhoto> photo(const std::string& file, bool framed)
    {
        auto object = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
        object->setPhotoFileName(file);
        if (framed) {
            object->setProperty(PROP_FRAME_FILE, std::string("/frames/oak.png"));
            object->setProperty(PROP_ALPHA_MASK_FILE, std::string("/masks/heart.png"));
        }
        return object;
    }

    // Declared before m_context, which takes its profile folder from it: members are built in this
    // order and destroyed in reverse, so the folder outlasts the context.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = m_dir.path().toStdString()}};
    CAlbumManager m_album;
};

} // namespace

TEST_F(UsedFiles, ObjectsBringAndTakeTheirFiles)
{
    const auto framed = photo("/photos/beach.jpg", true);
    const auto other = photo("/photos/dune.jpg", false);
    auto shape = std::make_unique<CPaintShape>(FOLMakeRect(0, 0, 10, 10), false);
    shape->setProperty(PROP_FRAME_FILE, std::string("/frames/pine.png"));
    CPaintLine line(FOLMakeRect(0, 0, 10, 10));

    // Without oldObj a step is an add, without newObj and with blDelete a delete; with both it is
    // an edit, where the old object's files leave and the new one's enter. Frames and masks count
    // in files but not in unique.
    const struct Step {
        const char* what;
        const CPaintObj* oldObj;
        const CPaintObj* newObj;
        bool blDelete;
        QStringList files;  // the list afterwards
        QStringList unique;
    } steps[] = {
        {"a framed photo is added", nullptr, framed.get(), false,
         {"/PHOTOS/BEACH.JPG", "/FRAMES/OAK.PNG", "/MASKS/HEART.PNG"}, {"/PHOTOS/BEACH.JPG"}},
        {"deleting it takes three entries", framed.get(), nullptr, true, {}, {}},
        {"undoing the delete brings them back", nullptr, framed.get(), false,
         {"/PHOTOS/BEACH.JPG", "/FRAMES/OAK.PNG", "/MASKS/HEART.PNG"}, {"/PHOTOS/BEACH.JPG"}},
        {"an edit replaces the picture and drops the frame", framed.get(), other.get(), false,
         {"/PHOTOS/DUNE.JPG"}, {"/PHOTOS/DUNE.JPG"}},
        {"a shape brings its frame", nullptr, shape.get(), false, {"/PHOTOS/DUNE.JPG", "/FRAMES/PINE.PNG"},
         {"/PHOTOS/DUNE.JPG"}},
        {"a line brings nothing", nullptr, &line, false, {"/PHOTOS/DUNE.JPG", "/FRAMES/PINE.PNG"},
         {"/PHOTOS/DUNE.JPG"}},
        {"a delete without object changes nothing", nullptr, nullptr, true,
         {"/PHOTOS/DUNE.JPG", "/FRAMES/PINE.PNG"}, {"/PHOTOS/DUNE.JPG"}},
        {"the shape leaves", shape.get(), nullptr, true, {"/PHOTOS/DUNE.JPG"}, {"/PHOTOS/DUNE.JPG"}},
    };
    for (const Step& step : steps) {
        updateUsedFiles(m_album, step.oldObj, step.newObj, step.blDelete);
        EXPECT_EQ(m_album.getFileList(), step.files) << step.what;
        EXPECT_EQ(m_album.getUniquePhotoList(), step.unique) << step.what;
    }

    // A background texture enters and leaves by path; empty paths stand for none.
    updateUsedFiles(m_album, "/textures/linen.jpg", "");
    EXPECT_TRUE(m_album.isFileUsedInAlbum("/textures/linen.jpg"));
    // In this overload the first path enters and the second leaves, the other way round from the
    // old and new objects above.
    updateUsedFiles(m_album, "", "/textures/linen.jpg");
    EXPECT_FALSE(m_album.isFileUsedInAlbum("/textures/linen.jpg"));
    EXPECT_EQ(m_album.getFileList(), QStringList({"/PHOTOS/DUNE.JPG"}));
}
