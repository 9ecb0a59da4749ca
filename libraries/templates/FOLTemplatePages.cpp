#include "FOLTemplatePages.h"

#include "CAlbumManager.h"
#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CPageAction.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLPageRelayout.h"
#include "FOLXmlUnarchiver.h"
#include "GridLine.h"
#include "PaintPropertyId.h"

#include <QFileInfo>

#include <cmath>

namespace FOLTemplatePages {

namespace {

CPaintPhoto* photoOf(CPaintObj* object)
{
    if (!object || object->objectKind() != PaintObjectKind::Photo)
        return nullptr;
    auto* photo = static_cast<CPaintPhoto*>(object);
    return photo->m_nPaintImg == 0 ? photo : nullptr;
}

bool isPlaceholder(const CPaintObj& object)
{
    if (object.objectKind() != PaintObjectKind::Photo)
        return false;
    const auto& photo = static_cast<const CPaintPhoto&>(object);
    return QString::fromStdString(photo.getPhotoFileName()).compare(QLatin1String("XXX"), Qt::CaseInsensitive) == 0;
}

void report(const CPaintObj* oldObj, const CPaintObj* newObj)
{
    if (CApplicationContext* context = CApplicationContext::shared())
        context->updateFilListFromUndoManager(oldObj, newObj, newObj == nullptr);
}

void reportTexture(const CCanvasData* added, const CCanvasData* removed)
{
    CApplicationContext* context = CApplicationContext::shared();
    if (!context)
        return;
    const std::string add = added ? added->getTextureFillFileName() : std::string();
    const std::string remove = removed ? removed->getTextureFillFileName() : std::string();
    if (add != remove)
        context->updateFilListFromUndoManager(add, remove);
}

// The page before and after a new layout, as one step of the page's history: the object
// lists, the canvas data and the position of the last template.
class CReplaceLayoutAction : public CPageAction {
public:
    CReplaceLayoutAction(FOLDocumentView* view, FOLDocument& page)
        : CPageAction(view, 33021)
        , m_page(page)
        , m_beforeObjects(page.getObjects())
        , m_beforeCanvas(page.getCanvasData()->clone1())
        , m_beforePosition(page.m_iOldTemplatePos)
    {
    }
    void Do() override
    {
        CPageAction::Do();
        m_afterObjects = m_page.getObjects();
        m_afterCanvas = m_page.getCanvasData()->clone1();
        m_afterPosition = m_page.m_iOldTemplatePos;
        Finish();
    }
    void Undo() override
    {
        CPageAction::Undo();
        swapTo(m_beforeObjects, *m_beforeCanvas, m_beforePosition, m_afterObjects, *m_afterCanvas);
    }
    void Redo() override
    {
        CPageAction::Redo();
        swapTo(m_afterObjects, *m_afterCanvas, m_afterPosition, m_beforeObjects, *m_beforeCanvas);
    }

private:
    void swapTo(const FOLObjectList& objects, const CCanvasData& canvas, int position, const FOLObjectList& leaving,
                const CCanvasData& leavingCanvas)
    {
        if (pageView())
            pageView()->select(nullptr, false);
        for (const auto& object : leaving)
            if (std::find(objects.begin(), objects.end(), object) == objects.end())
                report(object.get(), nullptr);
        for (const auto& object : objects)
            if (std::find(leaving.begin(), leaving.end(), object) == leaving.end())
                report(nullptr, object.get());
        reportTexture(&canvas, &leavingCanvas);
        m_page.setObjects(objects);
        m_page.getCanvasData()->retrieveData(canvas);
        m_page.getCanvasData()->setShapeModifiedFlag(true);
        m_page.m_iOldTemplatePos = position;
        redraw();
    }

    FOLDocument& m_page;
    FOLObjectList m_beforeObjects;
    std::unique_ptr<CCanvasData> m_beforeCanvas;
    int m_beforePosition;
    FOLObjectList m_afterObjects;
    std::unique_ptr<CCanvasData> m_afterCanvas;
    int m_afterPosition = -2;
};

// Puts the read template on the page: its objects (placeholders dropped, all locked) and
// background, at the page's own size, re-laid for the page or one page of a spread.
void applyTemplate(FOLDocument& page, FOLPageModel& read, const QString& path, int position)
{
    CCanvasData& canvas = *page.getCanvasData();
    const int pageWidth = canvas.getWidth();
    const int pageHeight = canvas.getHeight();
    CDisplaySidesList sides = page.displaySides();
    CDisplayRectList rects = page.displayRects();

    const CCanvasData& tplCanvas = *read.getCanvasData();
    const FOLSize templateSize{float(tplCanvas.getWidth()), float(tplCanvas.getHeight())};
    const int templateDPI = tplCanvas.getDPI();
    // The template brings its background; the page keeps its own settings (size, resolution,
    // unit, margins), however the template was made, and its background the page's place.
    const std::shared_ptr<const CPageSettings> own = canvas.getPageSettings();
    canvas.retrieveData(tplCanvas);
    canvas.setPageSettings(*own);
    canvas.setCanvasSize(FOLSize{float(pageWidth), float(pageHeight)});
    page.displaySides() = std::move(sides);
    page.displayRects() = std::move(rects);

    FOLObjectList objects;
    for (const auto& object : read.getObjects()) {
        if (isPlaceholder(*object))
            continue;
        object->m_bLock = true;
        objects.push_back(object);
    }
    page.setObjects(std::move(objects));
    page.readWriteImageDataInDocFile1(path, false);

    FOLSize target{float(pageWidth), float(pageHeight)};
    if (position != PAGE_POSITION_BOTH)
        target.width /= 2;
    // A template made at another resolution has its texts' point sizes put right even on a
    // page of its own pixel size.
    const bool otherResolution = templateDPI > 0 && templateDPI != canvas.getDPI();
    if (!(templateSize == target) || position != PAGE_POSITION_BOTH || otherResolution) {
        // Laid out for the position decided here, which for a spread's template may differ
        // from the one the template panel shows.
        const CApplicationContext* context = CApplicationContext::shared();
        FOLRelayoutOptions options;
        options.pagePosition = position;
        options.oldDPI = templateDPI;
        options.keepPagePosition = context && (context->isPageSizeExport() || context->isImportingPages());
        std::string relayoutError;
        if (!FOLRearrangeObjects(page.getObjects(), canvas, templateSize, target, options, &relayoutError))
            std::fprintf(stderr, "%s\n", relayoutError.c_str());
    }
    page.m_iOldTemplatePos = position;
    canvas.setShapeModifiedFlag(true);
    page.setModifiedFlag(true);
}

// The page's canvas made ready for a template over the whole page: one background.
std::unique_ptr<CCanvasData> wholePageCanvas(const CCanvasData& canvas)
{
    std::unique_ptr<CCanvasData> prepared = canvas.clone1();
    prepared->releaseRightRect();
    prepared->setIsRightPos(false);
    prepared->getShapeObj()->setBlHalf(false);
    return prepared;
}

// The right page of a spread keeps the background it had before the left page took a
// template.
void restoreRightBackground(CCanvasData& canvas, const CCanvasData& old)
{
    CPaintShape* right = canvas.getShapeObjRight();
    if (!right)
        return;
    const CPaintShape* former = old.getShapeObjRight() ? old.getShapeObjRight() : old.getShapeObj();
    if (former)
        right->copyFillPatternDataFrom(*former);
    right->m_bValueChanged = true;
}

} // namespace

int pageSideOf(const CPaintObj& object)
{
    const FOLRect& r = object.getPosition();
    const float centre = r.origin.x + r.size.width * 0.5f;
    return centre < 0 ? -1 : (centre > 0 ? 1 : 0);
}

Plan planReplacement(const FOLDocument& page, int position)
{
    Plan plan;
    if (position == PAGE_POSITION_BOTH) {
        plan.taken = page.getObjects();
        plan.ask = !plan.taken.empty();
        return plan;
    }
    if (page.m_iOldTemplatePos == PAGE_POSITION_BOTH) {
        // The last template covered the whole page: it all goes, without a question.
        plan.taken = page.getObjects();
        return plan;
    }
    plan.whole = false;
    for (const auto& object : page.getObjects())
        if (pageSideOf(*object) == position)
            plan.taken.push_back(object);
    plan.ask = !plan.taken.empty();
    return plan;
}

std::unique_ptr<FOLPageModel> readTemplate(const QString& path, const CCanvasData& startCanvas, std::string* error)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (error)
            *error = path.toStdString() + ": the template cannot be read";
        return nullptr;
    }
    auto read = std::make_unique<FOLPageModel>();
    read->setCanvasData(startCanvas.clone1());
    if (!FOLUnarchiver().unarchivePage(path.toUtf8().constData(), read.get(), error))
        return nullptr;
    const CCanvasData& canvas = *read->getCanvasData();
    if (canvas.getWidth() <= 0 || canvas.getHeight() <= 0) {
        if (error)
            *error = path.toStdString() + ": the template has no page size";
        return nullptr;
    }
    return read;
}

int carryPhotos(const FOLObjectList& former, FOLDocument& page)
{
    std::vector<CPaintPhoto*> photos;
    for (const auto& object : former)
        if (CPaintPhoto* photo = photoOf(object.get()))
            photos.push_back(photo);
    size_t next = 0;
    int carried = 0;
    for (const auto& object : page.getObjects()) {
        if (next >= photos.size())
            break;
        CPaintPhoto* place = photoOf(object.get());
        if (!place)
            continue;
        // A picture that cannot be read leaves the template's in its place; the next
        // photo goes to the next place.
        if (FOLReplacePhotoPicture(*place, photos[next++]->getPhotoFileName()))
            ++carried;
        if (FOLDocumentView* view = page.drawView())
            view->InvalObj(place);
    }
    return carried;
}

namespace {

// The steps a replacement and a plain load share, once the template was read: the page
// changes as one undo step when it has a canvas on screen.
template <class Change>
void changeLayout(FOLDocument& page, FOLPageModel& read, Change change)
{
    FOLDocumentView* view = page.drawView();
    CReplaceLayoutAction* action = nullptr;
    if (view) {
        view->select(nullptr, false);
        action = new CReplaceLayoutAction(view, page);
        view->setLastAction(action);
    }
    CCanvasData& canvas = *page.getCanvasData();
    const std::unique_ptr<CCanvasData> old = canvas.clone1();
    change(read, *old);
    if (action)
        action->Do();  // the page's history owns it now
    if (view)
        view->onUpdate(0, nullptr);
}

// Every object of the page and its background texture enter (true) or leave the album's
// used-file list.
void reportPage(const FOLDocument& page, bool entering)
{
    for (const auto& object : page.getObjects())
        entering ? report(nullptr, object.get()) : report(object.get(), nullptr);
    entering ? reportTexture(page.getCanvasData(), nullptr) : reportTexture(nullptr, page.getCanvasData());
}

} // namespace

int placement(const CCanvasData& templateCanvas, const CCanvasData& pageCanvas, int position)
{
    if (position == PAGE_POSITION_BOTH)
        return position;
    // A template shaped like the whole page (a spread's template on a spread) is never
    // squeezed onto one of its pages: it is nearer the page's proportions than half of
    // them when its width to height is at least the page's divided by the square root of 2.
    const double tpl = double(templateCanvas.getWidth()) / templateCanvas.getHeight();
    const double whole = double(pageCanvas.getWidth()) / pageCanvas.getHeight();
    return tpl * std::sqrt(2.0) >= whole ? PAGE_POSITION_BOTH : position;
}

Outcome replaceLayout(FOLDocument& page, const QString& templatePath, int position,
                      const std::function<bool()>& confirm, int* albumFlag, std::string* error)
{
    if (!page.getCanvasData() || page.getCanvasData()->getWidth() <= 0 || page.getCanvasData()->getHeight() <= 0)
        return Outcome::Failed;
    // Read onto the whole page first, to learn the template's shape; a one-page template on
    // a spread is read again into a canvas already split, so that the half that keeps its
    // page keeps a background of its own.
    std::unique_ptr<CCanvasData> prepared = wholePageCanvas(*page.getCanvasData());
    std::unique_ptr<FOLPageModel> read = readTemplate(templatePath, *prepared, error);
    if (!read)
        return Outcome::Failed;
    position = placement(*read->getCanvasData(), *page.getCanvasData(), position);
    if (position != PAGE_POSITION_BOTH) {
        prepared = page.getCanvasData()->clone1();
        prepared->initializeRightRectForPage(position);
        read = readTemplate(templatePath, *prepared, error);
        if (!read)
            return Outcome::Failed;
    }

    const Plan plan = planReplacement(page, position);
    if (plan.ask && confirm && !confirm())
        return Outcome::Declined;
    if (albumFlag)
        *albumFlag = plan.ask ? 1 : 0;

    changeLayout(page, *read, [&](FOLPageModel& model, const CCanvasData& old) {
        FOLObjectList staying;
        for (const auto& object : page.getObjects())
            if (std::find(plan.taken.begin(), plan.taken.end(), object) == plan.taken.end())
                staying.push_back(object);
        for (const auto& object : plan.taken)
            report(object.get(), nullptr);
        reportTexture(nullptr, page.getCanvasData());

        applyTemplate(page, model, templatePath, position);
        if (position == PAGE_POSITION_LEFT)
            restoreRightBackground(*page.getCanvasData(), old);
        carryPhotos(plan.taken, page);
        reportPage(page, true);
        for (const auto& object : staying)
            page.Add(object, false);
    });
    return Outcome::Replaced;
}

bool loadIntoPage(FOLDocument& page, const QString& templatePath, std::string* error)
{
    if (!page.getCanvasData())
        return false;
    std::unique_ptr<FOLPageModel> read = readTemplate(templatePath, *wholePageCanvas(*page.getCanvasData()), error);
    if (!read)
        return false;
    changeLayout(page, *read, [&](FOLPageModel& model, const CCanvasData&) {
        reportPage(page, false);
        applyTemplate(page, model, templatePath, PAGE_POSITION_BOTH);
        reportPage(page, true);
    });
    return true;
}

int copyGuideLines(const CActiveAlbumPage& from, CActiveAlbumPage& to)
{
    const int count = from.getPageGridLinesCount();
    for (int i = 0; i < count; ++i) {
        auto copy = std::make_shared<GridLine>();
        copy->initWithGridline(*from.getGridLineObject(i));
        to.addActivePageGridLine(std::move(copy));
    }
    return count;
}

bool saveTemplate(FOLDocument& page, const QString& path, std::string* error)
{
    std::string why;
    if (!page.saveTemplateCopy(path.toStdString(), why)) {
        if (error)
            *error = why;
        return false;
    }
    page.setModifiedFlag(true);
    return true;
}

} // namespace FOLTemplatePages
