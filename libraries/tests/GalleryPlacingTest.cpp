// Library files put on a page of the demo album by Add and by a double click, each
// placement its own undo step, and undo back to the page as it was.
#include "CCommonInterface.h"
#include "CPaintText.h"
#include "FOLGalleryPlacing.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"
#include "support/PageState.h"

using namespace FOLGalleryPlacing;

namespace {

// Each test lays out its own page with the helpers below. The results are read in two ways:
// files() for what the pictures show, and undoSteps() with PageState for what the undo history
// holds.
class GalleryPlacing : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        // The number in the name is also the index in m_files, and tests pass it as the thumbnail
        // index too, so 5 stands for p5.png throughout.
        for (int i = 0; i < 10; ++i)
            m_files.push_back(writePicture(m_dir.path(), QStringLiteral("p%1.png").arg(i), 40 + i, 30));
        m_placeholder = QString::fromStdString(g_CommonInterface().Get_H_Dummy_Path());
    }
    // Item pairs a thumbnail's index with its file: items({5, 6}) gives 5 with p5.png and 6 with
    // p6.png. The list that add returns can thus be compared with the same numbers.
    std::vector<Item> items(std::initializer_list<int> indexes) const
    {
        std::vector<Item> list;
        for (int i : indexes)
            list.push_back({i, m_files[i]});
        return list;
    }
    // The page holds only these pictures (kind 0 photo, 1 clip-art), in drawing order.
    std::vector<CPaintPhoto*> onlyPictures(const std::vector<std::pair<QString, int>>& pictures)
    {
        // The selection is dropped first, while its objects still exist; clearing the page lets go
        // of them.
        view().select(nullptr, false);
        page()->getObjects().clear();
        std::vector<CPaintPhoto*> made;
        // Pictures are 120 wide and start 150 apart, so the first spans -300 to -180, the second
        // -150 to -30, and none overlap.
        float x = -300;
        for (const auto& [file, kind] : pictures) {
            made.push_back(addPhotoObject(*page(), FOLRect{{x, -100}, {120, 90}}, file, kind));
            x += 150;
        }
        return made;
    }
    // The page keeps the text; the pointer is for use only until the next onlyPictures call
    // empties the page.
    CPaintText* addText()
    {
        auto text = std::make_shared<CPaintText>(FOLRect{{0, 200}, {100, 30}});
        page()->Add(text, false);
        return text.get();
    }
    void selectInOrder(std::initializer_list<CPaintObj*> objects)
    {
        // Emptying the selection and then adding one object at a time makes the argument order the
        // selection order, on which several placing rules depend.
        view().select(nullptr, false);
        for (CPaintObj* o : objects)
            view().select(o, true);
    }
    // Goes through the page in drawing order and skips texts and shapes, so a page holding only a
    // text gives an empty list.
    std::vector<std::string> files() const
    {
        std::vector<std::string> f;
        for (const auto& o : objects())
            if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()))
                f.push_back(p->getPhotoFileName());
        return f;
    }
    // Counts the steps by undoing them, which leaves the page at the start of its history. Check
    // the placed files before calling this and the restored PageState after it.
    int undoSteps()
    {
        int n = 0;
        while (view().canUndoStep()) {
            view().onEditUndo();
            ++n;
        }
        return n;
    }
    std::string file(int i) const { return m_files[i].toStdString(); }

    std::vector<QString> m_files;
    QString m_placeholder;
};

TEST_F(GalleryPlacing, AddPutsPhotosAndClipArtWhereTheSelectionSays)
{
    struct Case {
        const char* what;
        int kind;
        std::vector<std::pair<int, int>> page;  // (placeholder 1 or picture 0, image kind)
        // Indexes into the case's page list, hence into what onlyPictures returned.
        std::vector<int> selected;              // page objects selected, in order
        std::vector<int> thumbs;
        // The thumbnail indexes add must report as placed.
        std::vector<int> used;
        std::vector<int> files;                 // the page's files afterwards: -1 placeholder, -2 the first picture
        int steps;
    };
    // In the pairing case, frames 1 and 0 are selected in that order with thumbnails 4 and 7:
    // frame 1 takes 4, frame 0 takes 7, and drawing order then reads 7, 4. Where thumbnails
    // outnumber frames, 4 goes to the selected frame, 7 to the placeholder and 8 becomes a new
    // object, hence three steps.
    const Case cases[] = {
        {"empty page: new objects in selection order", kPhotos, {}, {}, {5, 2, 9}, {5, 2, 9}, {5, 2, 9}, 3},
        {"placeholders in drawing order, then new", kPhotos, {{1, 0}, {1, 0}}, {}, {4, 7, 8}, {4, 7, 8}, {4, 7, 8}, 3},
        {"a selected frame with a picture is replaced", kPhotos, {{0, 0}}, {0}, {3}, {3}, {3}, 1},
        {"one thumbnail into every selected frame", kPhotos, {{0, 0}, {1, 0}}, {0, 1}, {6}, {6}, {6, 6}, 2},
        {"several thumbnails pair with the frames in selection order", kPhotos, {{0, 0}, {1, 0}}, {1, 0}, {4, 7},
         {4, 7}, {7, 4}, 2},
        {"more thumbnails than frames: the rest go to placeholders, then new", kPhotos, {{0, 0}, {1, 0}}, {0},
         {4, 7, 8}, {4, 7, 8}, {4, 7, 8}, 3},
        {"clip-art passes a selected photo by", kClipArt, {{0, 0}}, {0}, {2}, {2}, {-2, 2}, 1},
        {"clip-art fills clip-art placeholders only", kClipArt, {{1, 0}, {1, 1}}, {}, {2}, {2}, {-1, 2}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<QString, int>> pictures;
        for (const auto& [holder, kind] : c.page)
            pictures.push_back({holder ? m_placeholder : m_files[0], kind});
        std::vector<CPaintPhoto*> made = onlyPictures(pictures);
        // The history is emptied so that the later count holds only the steps of add. The
        // reference state is taken after this, since undoing may change the page.
        while (view().canUndoStep())
            view().onEditUndo();
        const PageState before = PageState::of(*page());
        view().select(nullptr, false);
        for (int s : c.selected)
            view().select(made[s], true);
        std::vector<Item> list;
        for (int t : c.thumbs)
            list.push_back({t, m_files[t]});
        EXPECT_EQ(add(view(), c.kind, list, 0), c.used) << c.what;
        std::vector<std::string> expected;
        for (int f : c.files)
            expected.push_back(f == -1 ? m_placeholder.toStdString() : f == -2 ? file(0) : file(f));
        // Compared before undoSteps(), which takes the placed files off the page again.
        EXPECT_EQ(files(), expected) << c.what;
        EXPECT_EQ(undoSteps(), c.steps) << c.what;
        EXPECT_TRUE(PageState::of(*page()) == before) << c.what;
    }
}

TEST_F(GalleryPlacing, AddWithOnlyATextSelectedFillsPlaceholders)
{
    onlyPictures({{m_placeholder, 0}});
    CPaintText* text = addText();
    selectInOrder({text});
    // The text can hold no picture, so it does not count as a chosen frame: item 1 fills the
    // placeholder and item 2 becomes a new photo.
    EXPECT_EQ(add(view(), kPhotos, items({1, 2}), 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(files(), (std::vector<std::string>{file(1), file(2)}));
}

TEST_F(GalleryPlacing, MasksAndBordersGoOnEverythingButTextsAndClipArt)
{
    for (int kind : {kMasks, kBorders}) {
        const PaintPropertyId property = kind == kMasks ? PROP_ALPHA_MASK_FILE : PROP_FRAME_FILE;
        std::vector<CPaintPhoto*> pictures = onlyPictures({{m_files[0], 0}, {m_files[0], 1}});
        auto shape = std::make_shared<CPaintShape>(FOLRect{{0, 0}, {50, 50}}, false);
        page()->Add(shape, false);
        CPaintText* text = addText();
        while (view().canUndoStep())
            view().onEditUndo();
        const PageState before = PageState::of(*page());
        selectInOrder({pictures[0], pictures[1], shape.get(), text});
        // Two thumbnails are offered but one mask or border is applied: the first goes on all
        // objects that take it, and the second is not reported as used.
        EXPECT_EQ(add(view(), kind, items({5, 6}), 0), std::vector<int>{5});
        EXPECT_EQ(pictures[0]->getStringPropertyValue(property), file(5));
        EXPECT_EQ(shape->getStringPropertyValue(property), file(5));
        EXPECT_EQ(pictures[1]->getStringPropertyValue(property), "");
        EXPECT_EQ(text->getStringPropertyValue(property), "");
        // Removing it again is one step per selected object.
        EXPECT_EQ(removeBorderOrMask(view(), kind == kBorders), 4);
        EXPECT_EQ(pictures[0]->getStringPropertyValue(property), "");
        // Two steps from add, for the photo and the shape, and four from the removal, which also
        // counts the clip-art and the text.
        EXPECT_EQ(undoSteps(), 6);
        EXPECT_TRUE(PageState::of(*page()) == before);
    }
}

TEST_F(GalleryPlacing, ABackgroundIsOneUndoStepThatBringsTheMarksBack)
{
    std::vector<CPaintPhoto*> pictures = onlyPictures({{m_files[0], 0}, {m_files[0], 0}});
    pictures[1]->m_bSetAsBG = true;
    const PageState before = PageState::of(*page());
    // As with masks, only the first of several thumbnails is used.
    EXPECT_EQ(add(view(), kBackgrounds, items({3, 4}), 0), std::vector<int>{3});
    CCanvasData* canvas = page()->getCanvasData();
    EXPECT_EQ(canvas->getFillType(), 2);
    EXPECT_EQ(canvas->getTextureFillFileName(), file(3));
    EXPECT_FALSE(pictures[1]->m_bSetAsBG);
    EXPECT_TRUE(removeBackground(view(), 0));
    EXPECT_EQ(canvas->getFillType(), 0);
    EXPECT_FALSE(removeBackground(view(), 0));  // no texture left: nothing recorded
    // One step for add and one for the first removal; the second removal found no texture and
    // added none.
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_TRUE(PageState::of(*page()) == before);
    EXPECT_TRUE(pictures[1]->m_bSetAsBG);
    // With both steps undone, one redo replays add alone, so the texture is back and the mark is
    // gone again.
    view().onEditRedo();
    EXPECT_FALSE(pictures[1]->m_bSetAsBG);
    EXPECT_EQ(canvas->getTextureFillFileName(), file(3));
}

TEST_F(GalleryPlacing, DoubleClickPlacesByLibraryAndSelection)
{
    // Nothing selected: the first placeholder in drawing order, else a new object.
    onlyPictures({{m_files[0], 0}, {m_placeholder, 0}, {m_placeholder, 0}});
    EXPECT_EQ(doubleClick(view(), kPhotos, m_files[1], 0), Placed::Done);
    // The file went into the first of the two placeholders; the second is untouched.
    EXPECT_EQ(files(), (std::vector<std::string>{file(0), file(1), m_placeholder.toStdString()}));

    // A photo selected before a text: the photo takes the file and a new photo comes too;
    // the text selected first and the photo last: only the photo changes.
    std::vector<CPaintPhoto*> pictures = onlyPictures({{m_files[0], 0}});
    CPaintText* text = addText();
    selectInOrder({pictures[0], text});
    doubleClick(view(), kPhotos, m_files[2], 0);
    EXPECT_EQ(files(), (std::vector<std::string>{file(2), file(2)}));
    // The page is built anew, so the pointers from the round before are replaced as well.
    pictures = onlyPictures({{m_files[0], 0}});
    text = addText();
    selectInOrder({text, pictures[0]});
    doubleClick(view(), kPhotos, m_files[3], 0);
    EXPECT_EQ(files(), std::vector<std::string>{file(3)});

    // A clip-art alone cannot take a photo, a text alone no mask.
    pictures = onlyPictures({{m_files[0], 1}});
    selectInOrder({pictures[0]});
    EXPECT_EQ(doubleClick(view(), kPhotos, m_files[4], 0), Placed::NotTaken);
    // The clip-art is still selected after the refusal, and the same file is taken once it comes
    // from the clip-art library.
    EXPECT_EQ(doubleClick(view(), kClipArt, m_files[4], 0), Placed::Done);
    EXPECT_EQ(files(), std::vector<std::string>{file(4)});
    onlyPictures({});
    selectInOrder({addText()});
    EXPECT_EQ(doubleClick(view(), kMasks, m_files[4], 0), Placed::NotTaken);
    // Only the text is left: the refused mask did not turn into a new object.
    EXPECT_TRUE(objects().size() == 1u);
}

} // namespace
