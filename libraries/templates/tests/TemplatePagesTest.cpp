// Pages laid out from templates: what a replacement takes, the photos it carries, the
// background of the page that stays, and the undo step, on pages and templates made here.
#include "FOLTemplatePages.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "ExportController.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "FOLApplicationFolder.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"
#include "GridLine.h"
#include "PageTestDoubles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using FOLTemplatePages::Outcome;

// The rectangle is 20 x 20 and centred on centreX, and on 0 vertically, in coordinates whose
// origin is the middle of the page. photo(-50, ...) covers x from -60 to -40 and so lies wholly on
// the left page. The kind goes into m_nPaintImg: 0 is a photo, and 1 is what the tests use for
// clip-art.
std::shared_ptr<CPaintPhoto> photo(float centreX, const std::string& file, int kind = 0)
{
    auto p = std::make_shared<CPaintPhoto>(FOLMakeRect(centreX - 10, -10, 20, 20));
    p->setPhotoFileName(file);
    p->m_nPaintImg = kind;
    return p;
}

std::unique_ptr<CCanvasData> canvasOf(int width, int height, const QColor& fill)
{
    // The rectangle is centred on the origin and must agree with the width and height set below:
    // 200 x 100 gives x from -100 to 100 and y from -50 to 50.
    auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-width / 2.0f, -height / 2.0f, float(width), float(height)));
    canvas->setWidth(width);
    canvas->setHeight(height);
    // Fill type 0 with a colour as its argument is what the tests read back through
    // getShapeSolidColor.
    canvas->setPatternTypeForFill(0);
    canvas->setPatternArgumentForFill(fill);
    return canvas;
}

// Gives a dash for an object that is not a photo, so a comparison with a picture's path fails
// plainly. The kind is checked before the cast, which has no check of its own.
std::string fileOf(const CPaintObj& object)
{
    return object.objectKind() == PaintObjectKind::Photo ? static_cast<const CPaintPhoto&>(object).getPhotoFileName()
                                                         : std::string("-");
}

// Every test starts with an empty 200 x 100 page with a red background, placed in an album, with a
// view and a temporary folder of its own. Templates from makeTemplate are blue, so the colour of a
// background tells whether it came from the page or from the template. Objects are added with
// false as the second argument and leave no undo step, which lets the tests count the steps of the
// call under test.
class TemplatePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        // The application context is shared through a static pointer, so it is set before the page
        // and the album are put to use, and cleared again in TearDown.
        CApplicationContext::setShared(&m_context);
        m_album.addActiveDoc(m_page.get(), 0);
        m_page->setAlbum(&m_album);
        m_page->setCanvasData(canvasOf(200, 100, Qt::red));
        m_page->setDrawView(&m_view);
        // Real picture files for the photos to name. A picture that cannot be saved is a fatal
        // failure in SetUp, so the test body is not run without its files.
        for (const char* name : {"p0", "p1", "p2", "p3", "clip", "tpl"}) {
            QImage image(8, 8, QImage::Format_RGB888);
            image.fill(Qt::green);
            ASSERT_TRUE(image.save(picture(name)));
        }
    }
    void TearDown() override
    {
        // The page goes first, while the shared context is still set, so whatever its destruction
        // asks of the context still finds one.
        m_page.reset();
        CApplicationContext::setShared(nullptr);
    }

    QString picture(const char* name) const { return m_dir.filePath(QStringLiteral("%1.png").arg(name)); }
    std::string pic(const char* name) const { return picture(name).toStdString(); }

    // A template of width x height with a blue background, a shape at the back and the
    // objects given.
    QString makeTemplate(const char* name, int width, int height, const FOLObjectList& objects)
    {
        FOLPageModel model;
        model.setCanvasData(canvasOf(width, height, Qt::blue));
        // Added first, so it lies at the back, and a template given n objects holds n + 1.
        model.Add(std::make_shared<CPaintShape>(FOLMakeRect(-5, -5, 10, 10), false), false);
        for (const auto& object : objects)
            model.Add(object, false);
        // The name decides the file, so a second template of the same name in one test writes to
        // the same path.
        const QString path = m_dir.filePath(QStringLiteral("%1.xtp").arg(name));
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(FOLArchiver().archivePage(path.toStdString(), &model, &error)) << error;
        return path;
    }
    // A template whose photo places show "tpl", left to right.
    QString templateWithPlaces(int places, int width = 200)
    {
        FOLObjectList objects;
        // The centres lie 40 apart from -60: three places stand at -60, -20 and 20, within the 200
        // wide template.
        for (int i = 0; i < places; ++i)
            objects.push_back(photo(-60.0f + 40.0f * i, pic("tpl")));
        return makeTemplate("places", width, 100, objects);
    }
    // Lists the files in the order of the page's object list, back to front, and passes over
    // shapes. The result can therefore be compared directly with the template's places from left
    // to right.
    std::vector<std::string> photoFiles() const
    {
        std::vector<std::string> files;
        for (const auto& object : m_page->getObjects())
            if (object->objectKind() == PaintObjectKind::Photo)
                files.push_back(fileOf(*object));
        return files;
    }
    // The comma expression gives true once Undo has run, so the result says only whether there was
    // a step to take back. With an empty history Undo is not called at all. redo works the same
    // way.
    bool undo() { return gUndoManager->CanUndo(m_page.get(), 1) && (gUndoManager->Undo(m_page.get(), 1), true); }
    bool redo() { return gUndoManager->CanRedo(m_page.get(), 1) && (gUndoManager->Redo(m_page.get(), 1), true); }

    // The order of these members matters. The context's initializer reads m_dir.path(), and the
    // view's takes m_page.get(), so the folder must stand before the context and the page before
    // the view. They are destroyed in the reverse order, so the folder goes last.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = m_dir.path().toStdString()}};
    UndoManagerScope m_undo;
    CAlbumManager m_album;
    std::unique_ptr<FOLDocument> m_page = std::make_unique<FOLDocument>();
    FakeDocumentView m_view{m_page.get()};
};

} // namespace

// Checks the plan alone, with no template file and no change to a page: whether the whole page
// goes, whether the user must be asked, and how many objects are taken off.
TEST_F(TemplatePages, WhatAReplacementTakes)
{
    // Left page (centre below 0), right page (above 0), and the spine (exactly 0).
    const auto left = photo(-50, "l"), right = photo(50, "r"), spine = photo(0, "s");
    // The side comes from the centre of the object's rectangle, so only an object centred exactly
    // on 0 belongs to neither page.
    EXPECT_EQ(FOLTemplatePages::pageSideOf(*left), -1);
    EXPECT_EQ(FOLTemplatePages::pageSideOf(*right), 1);
    EXPECT_EQ(FOLTemplatePages::pageSideOf(*spine), 0);

    struct Case {
        const char* name;
        std::vector<std::shared_ptr<CPaintPhoto>> objects;
        // Where the last template went: 0 for both pages, -1 for the left, 1 for the right, and -2
        // while the page has had none.
        int lastTemplate;  // m_iOldTemplatePos
        int position;
        // ask is expected when objects would be lost, except after a whole-page template: with 0
        // as the last position, asking for the left page takes both photos without a question.
        bool whole, ask;
        size_t taken;
    } cases[] = {
        {"both, page with objects", {left, right}, -2, 0, true, true, 2},
        {"both, empty page", {}, -2, 0, true, false, 0},
        {"left after a whole-page template", {left, right}, 0, -1, true, false, 2},
        {"left, first template", {left, right, spine}, -2, -1, false, true, 1},
        {"right after a left template", {left, right, spine}, -1, 1, false, true, 1},
        {"left with nothing on it", {right, spine}, -2, -1, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, because the same photo objects are used in several of them.
        FOLDocument page;
        for (const auto& o : c.objects)
            page.Add(o, false);
        page.m_iOldTemplatePos = c.lastTemplate;
        // With left, right and spine on the page, no former template and position -1, only the
        // left photo is taken, so taken is 1 and whole is false. With only right and spine there,
        // nothing is taken and nothing is asked.
        const FOLTemplatePages::Plan plan = FOLTemplatePages::planReplacement(page, c.position);
        EXPECT_EQ(plan.whole, c.whole);
        EXPECT_EQ(plan.ask, c.ask);
        EXPECT_EQ(plan.taken.size(), c.taken);
    }
}

// The former photos go into the template's places one by one. Photos beyond the last place are
// dropped, and places beyond the last photo keep the template's own picture.
TEST_F(TemplatePages, PhotosAreCarriedIntoTheTemplatesPlacesInDrawingOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> former;  // file, image kind
        int places;
        std::vector<const char*> expected;  // the places' files afterwards
    } cases[] = {
        {"four photos into three places", {{"p0", 0}, {"p1", 0}, {"p2", 0}, {"p3", 0}}, 3, {"p0", "p1", "p2"}},
        {"two photos into three places", {{"p0", 0}, {"p1", 0}}, 3, {"p0", "p1", "tpl"}},
        {"clip-art is not carried", {{"clip", 1}, {"p0", 0}}, 2, {"p0", "tpl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its template's objects on the page. They are photos too and would
        // be carried along.
        m_page->setObjects({});
        // The centres run -80, -50, -20 and 10, so the order of adding is also the order from left
        // to right.
        for (size_t i = 0; i < c.former.size(); ++i)
            m_page->Add(photo(-80.0f + 30.0f * i, pic(c.former[i].first), c.former[i].second), false);
        // Starts at a value the call is not expected to give, so the 1 checked below must have
        // been written by it.
        int flag = -1;
        std::string error;
        ASSERT_EQ(FOLTemplatePages::replaceLayout(*m_page, templateWithPlaces(c.places), 0, [] { return true; },
                                                  &flag, &error),
                  Outcome::Replaced)
            << error;
        EXPECT_EQ(flag, 1);
        std::vector<std::string> expected;
        for (const char* name : c.expected)
            expected.push_back(pic(name));
        EXPECT_EQ(photoFiles(), expected);
        // Three places give four objects, so p3, which found no place, is not left lying on the
        // page.
        EXPECT_EQ(m_page->getObjects().size(), size_t(c.places + 1));  // the template's shape too
    }
}

// Follows one replacement forward, back and forward again. The objects, the background and the
// remembered template position must travel together in a single step.
TEST_F(TemplatePages, ReplacingIsOneUndoStepAndTheTemplateArrivesLockedWithoutPlaceholders)
{
    const auto a = photo(-50, pic("p0"));
    const auto b = std::make_shared<CPaintShape>(FOLMakeRect(20, 0, 10, 10), false);
    m_page->Add(a, false);
    m_page->Add(b, false);
    // The list holds pointers, so the comparison after undo asks for the very same objects and not
    // for equal copies.
    const FOLObjectList before = m_page->getObjects();
    // The photo whose file is named xXx is only a placeholder. The archive holds three objects and
    // two of them reach the page.
    const QString path = makeTemplate("xxx", 200, 100, {photo(-40, "xXx"), photo(40, pic("tpl"))});

    ASSERT_EQ(FOLTemplatePages::replaceLayout(*m_page, path, 0, [] { return true; }), Outcome::Replaced);
    ASSERT_EQ(m_page->getObjects().size(), 2u);  // shape and the one real place
    for (const auto& object : m_page->getObjects())
        EXPECT_TRUE(object->m_bLock);
    // The former photo went into the real place, although the placeholder comes before it in the
    // template.
    EXPECT_EQ(photoFiles(), std::vector<std::string>{pic("p0")});
    EXPECT_EQ(m_page->getCanvasData()->getShapeObj()->getShapeSolidColor(), QColor(Qt::blue));
    EXPECT_EQ(m_page->m_iOldTemplatePos, 0);
    EXPECT_TRUE(m_page->isModified());
    const FOLObjectList after = m_page->getObjects();

    ASSERT_TRUE(undo());
    EXPECT_EQ(m_page->getObjects(), before);
    EXPECT_EQ(m_page->getCanvasData()->getShapeObj()->getShapeSolidColor(), QColor(Qt::red));
    // Back to -2, the value of a page that has had no template. Without this the next
    // planReplacement would take the page for one already laid out and would not ask.
    EXPECT_EQ(m_page->m_iOldTemplatePos, -2);
    EXPECT_FALSE(undo()) << "one step only";
    ASSERT_TRUE(redo());
    // Redo brings back the objects the first replacement made, not new ones read from the file.
    EXPECT_EQ(m_page->getObjects(), after);
    EXPECT_EQ(m_page->getCanvasData()->getShapeObj()->getShapeSolidColor(), QColor(Qt::blue));
}

// Replaces one half of a spread and checks that everything centred on the other half or on the
// fold stays, with the background on that half.
TEST_F(TemplatePages, ALeftPageReplacementKeepsTheRightPageAndTheSpine)
{
    // The position held by the context is set to the same side that is passed to replaceLayout
    // below.
    m_context.setTemplatePagePosition(-1);
    const auto left = photo(-50, pic("p0"));
    const auto right = photo(50, pic("p1"));
    // Covers x from -5 to 5, so its centre is exactly 0 and it belongs to neither page.
    const auto spine = std::make_shared<CPaintShape>(FOLMakeRect(-5, 20, 10, 10), false);
    m_page->Add(left, false);
    m_page->Add(right, false);
    m_page->Add(spine, false);
    // A one-page template for the left half of the 200 x 100 spread.
    const QString path = makeTemplate("half", 100, 100, {photo(0, pic("tpl"))});

    // The lambda counts its calls and agrees each time, so the count shows that the question is
    // put once and not once per object.
    int asked = 0, flag = -1;
    ASSERT_EQ(FOLTemplatePages::replaceLayout(*m_page, path, -1, [&] { return ++asked, true; }, &flag),
              Outcome::Replaced);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(flag, 1);
    const FOLObjectList& objects = m_page->getObjects();
    // Two from the template, its shape and its photo place, and the two objects that stay.
    ASSERT_EQ(objects.size(), 4u);
    // The template (shape, place with the left photo), then the other page's objects on top.
    EXPECT_EQ(fileOf(*objects[1]), pic("p0"));
    // The place is centred on 0 in the 100 wide template. The left half runs from -100 to 0, so it
    // has to land around -50.
    EXPECT_LT(FOLTemplatePages::pageSideOf(*objects[1]), 0) << "placed on the left page";
    // The kept objects are the same instances as before, now lying above the template's, and they
    // are not locked as the template's own are.
    EXPECT_EQ(objects[2], right);
    EXPECT_EQ(objects[3], spine);
    EXPECT_FALSE(right->m_bLock);
    // The left half takes the template's background, the right keeps its own.
    const CCanvasData& canvas = *m_page->getCanvasData();
    // Once only one half is replaced, the canvas has two background shapes: getShapeObj serves the
    // left half and getShapeObjRight the right.
    EXPECT_EQ(canvas.getShapeObj()->getShapeSolidColor(), QColor(Qt::blue));
    ASSERT_NE(canvas.getShapeObjRight(), nullptr);
    EXPECT_EQ(canvas.getShapeObjRight()->getShapeSolidColor(), QColor(Qt::red));
    EXPECT_EQ(m_page->m_iOldTemplatePos, -1);
    EXPECT_EQ(canvas.getWidth(), 200) << "the page keeps its size";
}

// Three attempts that must change nothing: a file that is not there, a file that breaks off, and a
// question answered with no. The page is compared once, after all of them.
TEST_F(TemplatePages, ATemplateThatCannotBeReadOrADeclinedQuestionLeavesThePage)
{
    m_page->Add(photo(-50, pic("p0")), false);
    const FOLObjectList before = m_page->getObjects();
    QFile damaged(m_dir.filePath(QStringLiteral("damaged.xtp")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // XML that ends inside a tag, so the file opens but cannot be parsed.
    damaged.write("<Page><Document");
    damaged.close();

    for (const QString& path : {m_dir.filePath(QStringLiteral("missing.xtp")), damaged.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        std::string error;
        // The question would be answered with yes, so Failed can only come from reading the
        // template.
        EXPECT_EQ(FOLTemplatePages::replaceLayout(*m_page, path, 0, [] { return true; }, nullptr, &error),
                  Outcome::Failed);
        // The message has to name the file, so that the user can tell which template is at fault.
        EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
        EXPECT_FALSE(FOLTemplatePages::loadIntoPage(*m_page, path, &error));
    }
    // The template is readable and the page has a photo to lose, so the question is put, and the
    // answer no ends the call.
    EXPECT_EQ(FOLTemplatePages::replaceLayout(*m_page, templateWithPlaces(1), 0, [] { return false; }),
              Outcome::Declined);
    EXPECT_EQ(m_page->getObjects(), before);
    EXPECT_EQ(m_page->getCanvasData()->getShapeObj()->getShapeSolidColor(), QColor(Qt::red));
    EXPECT_FALSE(undo()) << "nothing was recorded";
}

// The context keeps the reports of used files as pairs of an old and a new object. The test counts
// them after the replacement and again after its undo.
TEST_F(TemplatePages, UsedFilesFollowTheReplacementAndItsUndo)
{
    const auto clip = photo(50, pic("clip"), 1);
    const auto former = photo(-50, pic("p0"));
    m_page->Add(former, false);
    m_page->Add(clip, false);
    // Drops whatever was reported while the page was being filled.
    m_context.clearUsedFileReports();
    ASSERT_EQ(FOLTemplatePages::replaceLayout(*m_page, templateWithPlaces(1), 0, [] { return true; }),
              Outcome::Replaced);
    int removedFormer = 0, removedClip = 0, added = 0;
    for (const auto& r : m_context.usedFileReports()) {
        // Each condition adds 0 or 1, so a removal reported twice would give 2 and fail just as a
        // missing one would.
        removedFormer += r.oldObj == former.get() && r.blDelete;
        removedClip += r.oldObj == clip.get() && r.blDelete;
        added += r.newObj && !r.oldObj;
    }
    EXPECT_EQ(removedFormer, 1);
    // The clip-art is not carried into a place, yet its removal is reported like the photo's.
    EXPECT_EQ(removedClip, 1);
    EXPECT_EQ(added, 2);  // the template's shape and its place, which shows p0 now

    m_context.clearUsedFileReports();
    ASSERT_TRUE(undo());
    int back = 0;
    // Undo must report both former objects as new again, the clip-art included.
    for (const auto& r : m_context.usedFileReports())
        back += r.newObj == former.get() || r.newObj == clip.get();
    EXPECT_EQ(back, 2);
}

TEST_F(TemplatePages, LoadingIntoThePageTakesTheWholePage)
{
    m_page->Add(photo(50, pic("p0")), false);
    // Splits the background in two first. The check that follows makes sure there is a right half,
    // so that its absence after loading means something.
    m_page->getCanvasData()->initializeRightRectForPage(-1);
    ASSERT_NE(m_page->getCanvasData()->getShapeObjRight(), nullptr);
    ASSERT_TRUE(FOLTemplatePages::loadIntoPage(*m_page, templateWithPlaces(2)));
    // Unlike replaceLayout, loading leaves both places with the template's picture and p0 is gone
    // from the page.
    EXPECT_EQ(photoFiles(), (std::vector<std::string>{pic("tpl"), pic("tpl")})) << "nothing is carried";
    EXPECT_EQ(m_page->getCanvasData()->getShapeObjRight(), nullptr);
    ASSERT_TRUE(undo());
    EXPECT_EQ(photoFiles(), std::vector<std::string>{pic("p0")});
}

// The copy must be a line of its own: the same point at first, but a different object, so moving
// the line on one page leaves the other page alone.
TEST_F(TemplatePages, GuideLinesAreCopiedNotShared)
{
    CActiveAlbumPage from, to;
    auto line = std::make_shared<GridLine>();
    line->setGirddLine_Start_Point({3, 4});
    line->setGirddLine_Direction(1);
    from.addActivePageGridLine(line);
    EXPECT_EQ(FOLTemplatePages::copyGuideLines(from, to), 1);
    ASSERT_EQ(to.getPageGridLinesCount(), 1);
    EXPECT_NE(to.getGridLineObject(0), line);
    EXPECT_EQ(to.getGridLineObject(0)->getGirddLine_Start_Point(), (FOLPoint{3, 4}));
    // The source line moves to 9, 9 while the copy has to stay at 3, 4.
    line->setGirddLine_Start_Point({9, 9});
    EXPECT_EQ(to.getGridLineObject(0)->getGirddLine_Start_Point(), (FOLPoint{3, 4}));
}

// Saving a page as a template must not count as saving the page: it stays modified, gets no file
// of its own and keeps its history.
TEST_F(TemplatePages, SavingAsATemplateLeavesThePageAsItWas)
{
    m_page->Add(photo(-50, pic("p0")), false);
    // Recorded as an action, unlike the photo above, so the page has one step to undo. The undo
    // and redo that follow show that the step works before the save.
    AddObjectAction::record(*m_page, std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 5, 5), false));
    ASSERT_TRUE(undo());
    ASSERT_TRUE(redo());
    const QString path = m_dir.filePath(QStringLiteral("fav.xtp"));
    // A file already stands at the path, so the save has to replace it and not merely create it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    std::string error;
    ASSERT_TRUE(FOLTemplatePages::saveTemplate(*m_page, path, &error)) << error;
    EXPECT_TRUE(m_page->isModified());
    EXPECT_TRUE(m_page->fileURL().isEmpty()) << "the page's own file is not the favourite";
    EXPECT_TRUE(undo()) << "the page's history stays";

    FOLPageModel back;
    // The reader fills an existing canvas, so the model is given an empty one first.
    back.setCanvasData(std::make_unique<CCanvasData>());
    ASSERT_TRUE(FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &back, &error)) << error;
    // The shape is in the file although it has since been undone on the page, because the template
    // was written before the undo.
    EXPECT_EQ(back.getObjects().size(), 2u);
    // No temporary file of the save may stay behind in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.saving-*")}), QStringList());

    // A folder that cannot be written: reported, nothing changed.
    EXPECT_FALSE(FOLTemplatePages::saveTemplate(*m_page, m_dir.filePath(QStringLiteral("no/such/x.xtp")), &error));
    EXPECT_FALSE(error.empty());
}

// A template made for another product (800 x 600 px at 100 DPI) on a 300 x 210 mm spread at
// 300 DPI: the page keeps its size, resolution, unit and place, and the template's objects
// are laid out over the whole page, whether it is replaced or loaded; saved and read again
// it stays so, and the slideshow and the export render it at the spread's proportions.
TEST_F(TemplatePages, ATemplateOfAnotherSizeTakesThePagesSizeResolutionAndUnit)
{
    // The renderer draws with fonts: a GUI application, its runtime folder in the test's own.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The XDG rules ask for a runtime folder that its owner alone can use.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    }
    // QGuiApplication keeps a reference to argc, so the variable is declared first and outlives
    // it.
    int argc = 0;
    // Only one application object may exist in a process, so one is made here only if the test
    // runner has none.
    const auto gui = QCoreApplication::instance() ? nullptr : std::make_unique<QGuiApplication>(argc, nullptr);
    // Built by hand and not with makeTemplate, so it has its own resolution and unit and no extra
    // shape: the page must end with exactly one object.
    FOLPageModel model;
    model.setCanvasData(canvasOf(800, 600, Qt::blue));
    model.getCanvasData()->setDPI(100);
    model.getCanvasData()->setCanvasUnit(0);
    auto place = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 400, 300));  // the lower right quarter
    place->setPhotoFileName(pic("tpl"));
    model.Add(place, false);
    const QString path = m_dir.filePath(QStringLiteral("other.xtp"));
    std::string error;
    ASSERT_TRUE(FOLArchiver().archivePage(path.toStdString(), &model, &error)) << error;

    // 300 / 25.4 x 300 is about 3543, and 210 / 25.4 x 300 about 2480.
    const int width = 3543, height = 2480;  // 300 x 210 mm at 300 DPI
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "loaded");
        // The second round starts again from a red, empty spread. The unit 2 and the 300 DPI
        // differ from the template's 0 and 100, so values taken over from the template would show.
        m_page->setCanvasData(canvasOf(width, height, Qt::red));
        m_page->getCanvasData()->setDPI(300);
        m_page->getCanvasData()->setCanvasUnit(2);
        m_page->setObjects({});
        if (replace)
            ASSERT_EQ(FOLTemplatePages::replaceLayout(*m_page, path, 0, [] { return true; }, nullptr, &error), Outcome::Replaced)
                << error;
        else
            ASSERT_TRUE(FOLTemplatePages::loadIntoPage(*m_page, path, &error)) << error;

        // Run on the page in memory and on the one read back from disk, so a value lost in saving
        // is caught as well.
        const auto check = [&](const FOLPageModel& page) {
            const CCanvasData& canvas = *page.getCanvasData();
            EXPECT_EQ(canvas.getWidth(), width);
            EXPECT_EQ(canvas.getHeight(), height);
            EXPECT_EQ(canvas.getDPI(), 300);
            EXPECT_EQ(canvas.getUnits(), 2);
            EXPECT_EQ(canvas.getCanvasRect(), FOLMakeRect(-width / 2.0f, -height / 2.0f, width, height));
            EXPECT_EQ(canvas.getShapeObj()->getShapeSolidColor(), QColor(Qt::blue)) << "the template's background";
            ASSERT_EQ(page.getObjects().size(), 1u);
            const FOLRect r = page.getObjects().back()->getPosition();
            EXPECT_NEAR(r.origin.x, 0, 1);
            EXPECT_NEAR(r.origin.y, 0, 1);
            // Each axis is scaled by itself. 400 of the template's 800 become 1771.5 of 3543, and
            // 300 of its 600 become 1240 of 2480, within one pixel.
            EXPECT_NEAR(r.size.width, width / 2.0f, 1);
            EXPECT_NEAR(r.size.height, height / 2.0f, 1);
        };
        check(*m_page);
        const QString saved = m_dir.filePath(QStringLiteral("saved.xpg"));
        ASSERT_TRUE(FOLArchiver().archivePage(saved.toStdString(), m_page.get(), &error)) << error;
        FOLPageModel reread;
        reread.setCanvasData(std::make_unique<CCanvasData>());
        ASSERT_TRUE(FOLUnarchiver().unarchivePage(saved.toUtf8().constData(), &reread, &error)) << error;
        check(reread);

        // The slideshow frame and the exported page have the spread's proportions, not the
        // template's 4:3.
        const std::string frame = m_dir.filePath(QStringLiteral("frame.jpg")).toStdString();
        ASSERT_TRUE(ExportController::CreateJPGForSlideShow(saved.toStdString(), frame, error)) << error;
        const QImage shown(QString::fromStdString(frame));
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), QSize(1024, 768));  // the frame; the page fitted in it, centred
        int pageRows = 0;  // the rows of the blue background, left of the photo
        // Counts down the column at x = 256 of the 1024 wide frame. The photo starts at the middle
        // of the page, so this column shows bare background. The colour limits leave room for JPEG
        // losses.
        for (int y = 0; y < shown.height(); ++y) {
            const QColor c = shown.pixelColor(shown.width() / 4, y);
            pageRows += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
        // 1024 x 2480 / 3543 is about 717 rows. A page drawn with the template's 4:3 would fill
        // all 768.
        EXPECT_NEAR(pageRows, 1024.0 * height / width, 3);
        const std::string exported = m_dir.filePath(QStringLiteral("page.qvz")).toStdString();
        ASSERT_TRUE(ExportController::ExportPage(saved.toStdString(), exported, error)) << error;
        // The exported page is read with the password the context supplies, and it must have the
        // spread's full pixel size, not that of the slideshow frame.
        const auto bitmap = FOLMacCMBitmap::fromFile(exported, m_context.GetLMCPassword().c_str(), false);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(FOLImageFromBitmap(*bitmap).size(), QSize(width, height));
    }
}

// Templates of one page and of a spread on spreads of two square pages, of two 150 x 210
// pages and on one square page, asked for both pages, the left or the right page (as the
// template panel's position says, a drop on one half included): a template shaped like
// the whole page covers both pages whatever was asked, a one-page template goes where
// asked and, asked for both, spans the spread. Every object of the template arrives, each
// where its place in the template puts it, and stays there once the page is saved and read
// again.
TEST_F(TemplatePages, TemplatesOfOnePageAndOfASpreadLieWhereExpectedOnASpread)
{
    // The values are those used for template positions, so an expected area can be compared
    // directly with m_iOldTemplatePos.
    enum Area { Left = -1, Whole = 0, Right = 1 };
    struct Case {
        const char* what;
        int pageWidth, pageHeight, templateWidth, templateHeight, asked;
        Area expected;
    };
    // The proportions explain the areas. A 200 x 100 template matches the 400 x 200 spread and
    // takes it whole. A 4:3 template is nearer to one square page there, but on the 600 x 420
    // spread it is nearer to the whole (1.43) than to one page (0.71).
    const Case cases[] = {
        {"square template, both, square pages", 400, 200, 100, 100, 0, Whole},
        {"square template, left, square pages", 400, 200, 100, 100, -1, Left},
        {"square template, right, square pages", 400, 200, 100, 100, 1, Right},
        {"spread template, both, square pages", 400, 200, 200, 100, 0, Whole},
        {"spread template, left, square pages", 400, 200, 200, 100, -1, Whole},
        {"spread template, right, square pages", 400, 200, 200, 100, 1, Whole},
        {"4:3 template, right, square pages", 400, 200, 800, 600, 1, Right},
        {"4:3 template, both, square pages", 400, 200, 800, 600, 0, Whole},
        {"4:3 template, right, 300 x 210 spread", 600, 420, 800, 600, 1, Whole},
        {"square template, right, one square page", 300, 300, 100, 100, 1, Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float w = float(c.templateWidth), h = float(c.templateHeight);
        // The left half of the template, a photo in its lower right quarter, and the shape
        // makeTemplate puts in its middle.
        const FOLRect places[] = {FOLMakeRect(-w / 2, -h / 2, w / 2, h), FOLMakeRect(w / 8, h / 8, w / 4, h / 4),
                                  FOLMakeRect(-5, -5, 10, 10)};
        FOLObjectList objects;
        for (int i = 0; i < 2; ++i) {
            auto p = std::make_shared<CPaintPhoto>(places[i]);
            p->setPhotoFileName(pic("tpl"));
            objects.push_back(p);
        }
        const QString path = makeTemplate("shaped", c.templateWidth, c.templateHeight, objects);

        const float W = float(c.pageWidth), H = float(c.pageHeight);
        m_page->setCanvasData(canvasOf(c.pageWidth, c.pageHeight, Qt::red));
        m_page->setObjects({});
        // Each case starts as a page without a former template. A 0 left by the case before would
        // turn a request for one side into a replacement of the whole page.
        m_page->m_iOldTemplatePos = -2;
        m_context.setTemplatePagePosition(c.asked);  // the panel shows what was asked
        std::string error;
        ASSERT_EQ(FOLTemplatePages::replaceLayout(*m_page, path, c.asked, [] { return true; }, nullptr, &error),
                  Outcome::Replaced)
            << error;
        m_context.setTemplatePagePosition(0);
        // The page remembers where the template went, which for a spread template differs from the
        // side asked for.
        EXPECT_EQ(m_page->m_iOldTemplatePos, int(c.expected));

        // The part of the page the template must fill: the whole spread, or the half that starts
        // at -W / 2 or at 0.
        const FOLRect area = c.expected == Whole ? FOLMakeRect(-W / 2, -H / 2, W, H)
                                                 : FOLMakeRect(c.expected == Left ? -W / 2 : 0, -H / 2, W / 2, H);
        const auto expectPlaces = [&](const FOLPageModel& page) {
            // Back to front: the shape first (makeTemplate adds it first), then the photos.
            ASSERT_EQ(page.getObjects().size(), 3u) << "no object is lost";
            const FOLRect want[] = {places[2], places[0], places[1]};
            for (size_t i = 0; i < 3; ++i) {
                const FOLRect r = page.getObjects()[i]->getPosition();
                const FOLRect f = want[i];
                SCOPED_TRACE(i);
                // A position in the template becomes a fraction of its size, then a point in the
                // area. For the square template on the right page the area starts at 0 and is 200
                // wide. The photo at 12.5 of 100 lands at 200 x (0.5 + 0.125) = 125, and its width
                // of 25 becomes 50.
                EXPECT_NEAR(r.origin.x, area.origin.x + area.size.width * (0.5f + f.origin.x / w), 1);
                EXPECT_NEAR(r.origin.y, area.origin.y + area.size.height * (0.5f + f.origin.y / h), 1);
                EXPECT_NEAR(r.size.width, area.size.width * f.size.width / w, 1);
                EXPECT_NEAR(r.size.height, area.size.height * f.size.height / h, 1);
            }
        };
        expectPlaces(*m_page);
        const QString saved = m_dir.filePath(QStringLiteral("spread.xpg"));
        ASSERT_TRUE(FOLArchiver().archivePage(saved.toStdString(), m_page.get(), &error)) << error;
        FOLPageModel reread;
        reread.setCanvasData(std::make_unique<CCanvasData>());
        ASSERT_TRUE(FOLUnarchiver().unarchivePage(saved.toUtf8().constData(), &reread, &error)) << error;
        expectPlaces(reread);
        // A template on one page gives that page its background; the other keeps its own.
        for (const FOLPageModel* page : {static_cast<const FOLPageModel*>(m_page.get()), static_cast<const FOLPageModel*>(&reread)}) {
            const CCanvasData& canvas = *page->getCanvasData();
            // The right half has a background shape of its own only when the template took one
            // page.
            ASSERT_EQ(canvas.getShapeObjRight() != nullptr, c.expected != Whole);
            const QColor left = canvas.getShapeObj()->getShapeSolidColor();
            // getShapeObj is the background of the whole spread or of its left half, so it stays
            // red only when the template went to the right page.
            EXPECT_EQ(left, c.expected == Right ? QColor(Qt::red) : QColor(Qt::blue));
            if (c.expected != Whole)
                EXPECT_EQ(canvas.getShapeObjRight()->getShapeSolidColor(),
                          c.expected == Right ? QColor(Qt::blue) : QColor(Qt::red));
        }
        EXPECT_EQ(reread.getCanvasData()->getWidth(), c.pageWidth);
        EXPECT_EQ(reread.getCanvasData()->getHeight(), c.pageHeight);
    }
}
