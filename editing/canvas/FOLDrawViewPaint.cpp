// The page drawing of the canvas: desk, page, objects, markers, guides and caption.
#include "FOLDrawView.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "COutLineData.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CRotateTracker.h"
#include "FOLCanvasDrawing.h"
#include "FOLController.h"
#include "FOLRuler.h"
#include "FOLSafeAreaDrawing.h"
#include "FOLUnits.h"
#include "FOLWindowRoles.h"

#include <QDebug>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace {
FOLController* appController() { return FOLController::sharedController(); }

bool gridShown()
{
    FOLController* c = appController();
    return c && c->appInfo().blGridShow;
}

// The painter works in page units, so the width is divided by the zoom to stay constant on screen:
// width 1 at zoom 2 is 0.5 page units, one screen pixel. The zoom must not be zero.
QPen screenPen(const QColor& colour, float zoom, double width = 1.0)
{
    QPen pen(colour);
    pen.setWidthF(width / zoom);
    return pen;
}

// The comparisons are strict, so rectangles that only share an edge do not intersect. Both sizes
// must be positive or zero for the test to hold, which is why paintReach normalizes its rectangle
// first.
bool intersects(const FOLRect& a, const FOLRect& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// Everything an object and its selection frame can paint, with room for handles, line
// ends and antialiasing: an object whose reach misses the area being repainted is left
// out, as the clip would drop all it paints.
FOLRect paintReach(const CPaintObj& object, float zoom)
{
    FOLRect r = Normalized(object.getObjPaintRect());
    // The 24 are screen pixels for the frame and its handles, so they take more page units as the
    // zoom shrinks: 48 at zoom 0.5. A zoom of zero or less counts as 1.
    float grow = 24 / (zoom > 0 ? zoom : 1.0f);
    if (const auto* line = dynamic_cast<const CPaintLine*>(&object))
        grow += float(line->lineSize() + 4);
    // The outline sizes add up, and a negative one counts as nothing. At zoom 2 with outlines of
    // 3, 0 and 5 the growth is 12 + 8 = 20 on each side, so the width gains 40.
    for (const PaintPropertyId id : {PROP_INNER_OUTLINE_SIZE, PROP_CENTER_OUTLINE_SIZE, PROP_OUTER_OUTLINE_SIZE})
        grow += float(std::max(0, object.getIntPropertyValue(id)));
    r.origin.x -= grow;
    r.origin.y -= grow;
    r.size.width += 2 * grow;
    r.size.height += 2 * grow;
    return r;
}
} // namespace

namespace {
QColor deskColour()
{
    return QColor::fromRgbF(0.549f, 0.549f, 0.549f, 1.0f);
}

// Maps an area of the widget back to page units, the units in which paintReach and the dirty tests
// work.
FOLRect pageRectOf(const QTransform& pageTransform, const QRect& viewRect)
{
    const QRectF r = pageTransform.inverted().mapRect(QRectF(viewRect));
    return FOLMakeRect(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}
} // namespace

// A repaint fills the desk, sets the page transform and draws the page's layers within the event's
// area. While objects are dragged, dragBackdrop supplies a stored picture of all that lies below
// the first selected object, and the object loop starts above it.
void FOLDrawView::paintEvent(QPaintEvent* event)
{
    // Cleared before anything is drawn, so that an area added to them during the drawing is not
    // lost at the end of this paint.
    m_pendingUpdate = QRect();
    m_pendingArea = 0;
    QPainter painter(this);
    if (!folDocument()) {
        painter.fillRect(event->rect(), deskColour());
        return;
    }
    // Set after the return for a missing document, which would otherwise leave the flag on.
    m_painting = true;
    // The index may be 0, when the lowest object is itself selected: the backdrop then holds just
    // the desk and the page. The tests below therefore ask whether there is a value, not whether
    // it is nonzero.
    const std::optional<size_t> first = m_objectsDragged ? dragBackdrop() : std::nullopt;
    // The image is in widget coordinates, so it must be drawn before the page transform is set.
    if (first)
        painter.drawImage(QPointF(0, 0), m_dragBackdrop.image);
    else
        painter.fillRect(event->rect(), deskColour());
    painter.setTransform(pageTransform());
    drawPageFrom(painter, pageRectOf(pageTransform(), event->rect()), first);
    m_painting = false;
}

// Returns the index of the first object still to be drawn live, or nothing when the whole page
// must be drawn. The stored picture is reused from one drag step to the next, and endObjectDrag
// throws it away.
std::optional<size_t> FOLDrawView::dragBackdrop()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() != FOLDocument::kEditModeNormal || m_selection.empty())
        return std::nullopt;
    const auto& objects = document->getObjects();
    // Counts the unselected objects at the bottom of the list. With A, B, C, D and C selected the
    // count is 2: A and B go into the image, while C and D are drawn live, since D lies over the
    // moving C.
    size_t below = 0;
    while (below < objects.size() && !isSelected(objects[below].get()))
        ++below;
    if (below == objects.size())
        return std::nullopt;
    DragBackdrop& b = m_dragBackdrop;
    const qreal ratio = devicePixelRatioF();
    // Everything that shapes the picture must be unchanged: document, transform, widget size,
    // pixel ratio and the number of objects below the selection.
    bool same = !b.image.isNull() && b.document == document && b.transform == pageTransform() && b.size == size() &&
                b.pixelRatio == ratio && b.objects.size() == below;
    // The stored pointers are only compared with the present list, never followed, so an object
    // deleted meanwhile does no harm here. An object marked as changed makes the image be drawn
    // again.
    for (size_t i = 0; same && i < below; ++i)
        same = b.objects[i] == objects[i].get() && !objects[i]->m_bValueChanged;
    if (same)
        return below;
    // Emptied before the new image is made: if that fails, the null image makes the next call try
    // again, and this paint draws the whole page without a backdrop.
    b = {};
    b.image = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (b.image.isNull())
        return std::nullopt;
    // The image has device pixels, 1600 x 1200 for an 800 x 600 widget at ratio 2. With the ratio
    // set before the painter opens, the same page transform serves here as on the widget.
    b.image.setDevicePixelRatio(ratio);
    b.document = document;
    b.transform = pageTransform();
    b.size = size();
    b.pixelRatio = ratio;
    QPainter painter(&b.image);
    painter.fillRect(rect(), deskColour());
    painter.setTransform(pageTransform());
    if (CCanvasData* canvas = document->getCanvasData()) {
        painter.save();
        canvas->PaintCanvas(painter, document->m_nMapMode);
        painter.restore();
    }
    // The whole widget, not the area being repainted now: later drag steps reuse the image for
    // other areas.
    const FOLRect all = pageRectOf(pageTransform(), rect());
    for (size_t i = 0; i < below; ++i) {
        CPaintObj& object = *objects[i];
        if (intersects(paintReach(object, m_zoomScale), all))
            drawObject(painter, object);
        // Recorded even when the object lies out of view and was not drawn, because the reuse test
        // expects one entry for each object below the selection.
        b.objects.push_back(&object);
    }
    return below;
}

// Draws all the objects, without a backdrop. The painter must already carry the page transform,
// and filling the desk is left to the caller.
void FOLDrawView::drawPage(QPainter& painter, const FOLRect& dirty)
{
    drawPageFrom(painter, dirty, std::nullopt);
}

// The order of the calls is the stacking order: each layer covers those before it. A value in
// first means that the page background and the objects below that index are already on the
// painter.
void FOLDrawView::drawPageFrom(QPainter& painter, const FOLRect& dirty, std::optional<size_t> first)
{
    FOLDocument* document = folDocument();
    if (!document)
        return;
    CCanvasData* canvas = document->getCanvasData();
    const bool crop = document->getEditMode() == FOLDocument::kEditModeCrop;
    // With a backdrop the page background is in the image; painting it again would cover the
    // objects stored there.
    if (canvas && !first) {
        // Crop mode shows only the outline of the page, without its background.
        if (crop) {
            painter.setPen(screenPen(Qt::black, m_zoomScale));
            painter.setBrush(Qt::NoBrush);
            const FOLRect r = canvas->getCanvasRect();
            painter.drawRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
        } else {
            painter.save();
            canvas->PaintCanvas(painter, document->m_nMapMode);
            painter.restore();
        }
    }
    drawObjects(painter, dirty, first.value_or(0));
    drawPageBorder(painter);
    drawPhotoMarkers(painter);
    // One side other than zero is enough, so a selection frame pulled out flat still shows as a
    // line. A press of the mouse empties the frame.
    if (mc_NetSelection.size.width != 0 || mc_NetSelection.size.height != 0) {
        painter.setPen(screenPen(Qt::darkGray, m_zoomScale));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(mc_NetSelection.origin.x, mc_NetSelection.origin.y, mc_NetSelection.size.width,
                                mc_NetSelection.size.height));
    }
    // Asked for at each paint until the queued step clears the flag; afterPaint ignores the
    // repeats.
    if (m_bFirstInstance)
        afterPaint();
    drawPosition(painter);
    if (!crop)
        drawGuideLines(painter);
    drawProductZones(painter);
    drawCenterGridLines(painter);
    drawCaption(painter, dirty);
}

// Draws in two passes, the objects from back to front and then the frames of the selected ones, so
// that a selected object covered by another still shows its frame.
void FOLDrawView::drawObjects(QPainter& painter, const FOLRect& dirty, size_t first)
{
    FOLDocument* document = folDocument();
    FOLController* c = appController();
    // Without canvas data the frames are drawn for 72 dpi.
    const int dpi = document->getCanvasData() ? document->getCanvasData()->getDPI() : 72;
    const int showTracker = c && c->m_blShowTracker ? 1 : 0;
    const auto& objects = document->getObjects();
    // In crop mode the user chooses from the whole picture: only it and its frame are shown.
    const bool crop = document->getEditMode() == FOLDocument::kEditModeCrop;
    for (size_t i = first; i < objects.size(); ++i) {
        CPaintObj* object = objects[i].get();
        // Compared by identity with the two objects the document holds for the crop, so even a
        // second photo of the same picture is left out.
        if (crop && object != document->m_CropPhoto.get() && object != document->m_CropRect.get())
            continue;
        if (intersects(paintReach(*object, m_zoomScale), dirty))
            drawObject(painter, *object);
    }
    for (CPaintObj* object : m_selection)
        if (intersects(paintReach(*object, m_zoomScale), dirty))
            object->drawTracker(painter, 1, m_zoomScale, showTracker, dpi, document->getEditMode());
    // The rotation handle over the object being turned.
    if (m_rotate && !m_selection.empty()) {
        m_RotateTracker->SetAllvalue();
        m_RotateTracker->Draw(painter, m_zoomScale);
    }
}

// m_failedObjects holds the objects whose last drawing failed. It limits the log to one warning
// for each run of failures, as the page may be repainted many times a second.
void FOLDrawView::drawObject(QPainter& painter, CPaintObj& object)
{
    // A text without wording yet (the Text button places one while its words are typed)
    // has nothing to show; it has not failed. Its selection frame shows where it lies.
    if (const auto* text = dynamic_cast<const CPaintText*>(&object)) {
        const std::optional<std::string>& wording = text->getTextString();
        if (!wording || QString::fromStdString(*wording).trimmed().isEmpty()) {
            m_failedObjects.erase(&object);
            return;
        }
    }
    if (object.Draw(painter)) {
        // Forgotten once it draws again, so a later failure is logged anew.
        m_failedObjects.erase(&object);
        return;
    }
    // It stays on the page, marked, so that the user sees what could not be shown.
    if (m_failedObjects.insert(&object).second) {
        const auto* photo = dynamic_cast<const CPaintPhoto*>(&object);
        qWarning().noquote() << "Folianto: an object of the page cannot be drawn:"
                             << (photo ? QString::fromStdString(photo->getPhotoFileName())
                                       : QStringLiteral("kind %1").arg(int(object.objectKind())));
    }
    // A red box with both diagonals over the object's position, its lines two screen pixels wide
    // at every zoom.
    const FOLRect r = object.getPosition();
    const QRectF box(r.origin.x, r.origin.y, r.size.width, r.size.height);
    painter.save();
    painter.setPen(screenPen(Qt::red, m_zoomScale, 2));
    painter.setBrush(QColor(255, 0, 0, 40));
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.restore();
}

// The page's own outline is drawn after the objects, so those that reach the edge do not cover it.
// Without a shape, a path or an inner outline of nonzero size there is nothing to draw.
void FOLDrawView::drawPageBorder(QPainter& painter)
{
    CCanvasData* canvas = folDocument()->getCanvasData();
    CPaintShape* shape = canvas ? canvas->getShapeObj() : nullptr;
    if (!shape)
        return;
    const std::optional<QPainterPath> path = shape->getPath();
    const std::shared_ptr<COutLineData>& inner = shape->innerOutlineData();
    if (!path || !inner || inner->m_iOutline == 0)
        return;
    QPainterPath copy = *path;
    shape->drawOutline(painter, copy, *inner, 101, false);
}

// Numbers the placeholders and draws the quality signs of the real photos in one pass over the
// objects, then tells the indicator the level of the selection.
void FOLDrawView::drawPhotoMarkers(QPainter& painter)
{
    FOLDocument* document = folDocument();
    // Counts placeholders alone, in drawing order: for a placeholder, a photo and a placeholder
    // the numbers are 1, none and 2.
    int number = 0;
    // The indicator tells of this page's selection alone: without a selected photo it shows
    // no level, whatever an earlier selection or another page showed.
    int level = 0;
    // Crop mode hides every photo but the one being cropped, and their marks with them.
    const bool crop = document->getEditMode() == FOLDocument::kEditModeCrop;
    for (const auto& object : document->getObjects()) {
        const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
        if (!photo || (crop && photo != document->m_CropPhoto.get()))
            continue;
        const FOLRect r = photo->getPosition();
        const FOLPoint centre{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
        if (!FOLCanvasDrawing::isPlaceholder(*photo)) {
            // With several photos selected, the topmost one that has a quality sets the level,
            // since each overwrites the one before.
            if (const std::optional<int> selected = drawPixelQualityIndicator(painter, *photo))
                level = *selected;
            continue;
        }
        ++number;
        FOLCanvasDrawing::drawPlaceholderNumber(painter, centre, number, m_zoomScale);
        // The flag asks for the first placeholder to be selected. It stays set until the queued
        // step has run, so a repaint before then merely notes the placeholder again.
        if (number == 1 && m_bSelPhotoA) {
            // Selecting changes the page: it runs after this paint.
            m_placeholderToSelect = object.get();
            afterPaint();
        }
    }
    // An empty selection also clears the tooltip; otherwise just the level is told, which is 0
    // when no selected photo has a quality.
    if (m_selection.empty())
        DisbleQualityIndicator();
    else
        setQualityLevel(level);
}

void FOLDrawView::setQualityLevel(int level)
{
    m_qualityLevel = level;
    publishQualityLevel();
}

void FOLDrawView::publishQualityLevel() const
{
    // One indicator serves every page: only the page in front tells it, and tells it each
    // time, since another page may have changed it meanwhile.
    FOLController* c = FOLController::sharedController();
    if (!c)
        return;
    // With no active document the level is still told; only another document in front holds it
    // back.
    const FOLDocument* front = c->getActiveDoc();
    if (front && front != folDocument())
        return;
    FOLControllerWindows* windows = c->windows();
    FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
    if (FOLTemplatePanelRole* panel = roles ? roles->templatePanel() : nullptr)
        panel->showQualityLevel(m_qualityLevel);
}

// Emptying the text is what turns the tooltip off in event(), which tests it before the area.
void FOLDrawView::DisbleQualityIndicator()
{
    setQualityLevel(0);
    m_qualityToolTip.clear();
    m_toolTipArea = FOLRect{};
}

// While anything is selected, every photo with a quality is marked, but only a selected one
// returns a level. No value therefore means that the photo has no say, which differs from a level
// of 0.
std::optional<int> FOLDrawView::drawPixelQualityIndicator(QPainter& painter, const CPaintPhoto& photo)
{
    const std::optional<int> q = FOLCanvasDrawing::qualityOf(photo);
    if (m_selection.empty() || !q)
        return std::nullopt;
    const FOLCanvasDrawing::Warning warning = FOLCanvasDrawing::warningFor(*q);
    const FOLRect r = photo.getPosition();
    const FOLPoint centre{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    FOLCanvasDrawing::drawWarningSign(painter, centre, warning);
    if (warning != FOLCanvasDrawing::Warning::None)
        m_signsDrawn[&photo] = FOLCanvasDrawing::warningSignBounds(centre);
    if (!isSelected(&photo))
        return std::nullopt;
    // The tooltip belongs to the selected photo's sign, and the area is kept in page units, to
    // which event() converts the pointer.
    if (warning != FOLCanvasDrawing::Warning::None) {
        m_qualityToolTip = FOLCanvasDrawing::warningToolTip(warning);
        m_toolTipArea = FOLCanvasDrawing::warningSignArea(centre);
    }
    return FOLCanvasDrawing::qualityLevel(*q);
}

// Puts off work that changes the page or the page strip, as it must not run within a paint. One
// queued call serves both requests, the first showing of the page and the selection of the
// placeholder. The timer is bound to this view, so the call lapses if the view is destroyed first.
void FOLDrawView::afterPaint()
{
    if (m_afterPaintQueued)
        return;
    m_afterPaintQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a paint caused by the work below can queue another call.
        m_afterPaintQueued = false;
        FOLDocument* document = folDocument();
        // The requests stay set when there is no document, and a later paint of the page asks
        // again.
        if (!document)
            return;
        if (m_bFirstInstance) {
            m_bFirstInstance = false;
            CAlbumManager* album = document->getAlbum();
            const int index = album ? album->getIndex(document) : -1;
            if (CActiveAlbumPage* entry = pageEntry(); entry && entry->isNew()) {
                // A new page enters the page strip once; still marked new, it is inserted
                // there rather than taking the cell of the page at its place.
                if (CApplicationContext* context = CApplicationContext::shared())
                    context->refreshStoryBoardPage(
                        album->getAbsolutePathOfPage(index).toStdString(), index, false);
                entry->setIsNew(false);
            }
        }
        if (m_placeholderToSelect && m_bSelPhotoA) {
            m_bSelPhotoA = false;
            // The object may have been deleted since the paint, so this pointer is only compared
            // until a match in the document proves it valid.
            CPaintObj* placeholder = m_placeholderToSelect;
            m_placeholderToSelect = nullptr;
            // Only while it is still on the page.
            for (const auto& object : document->getObjects()) {
                if (object.get() == placeholder) {
                    select(placeholder, false);
                    break;
                }
            }
            update();
        }
    });
}

// Draws two thin lines from the single selected object's top left corner, one to the left edge of
// the page bounds and one to the top. For a line object they start at one of its handles, chosen
// by its flip.
void FOLDrawView::drawPosition(QPainter& painter)
{
    FOLDocument* document = folDocument();
    const CLastRulerInfo& ruler = FOLRulerSettings();
    if ((document && document->getEditMode() != 0) || !ruler.m_bCutCurrentPos || !ruler.blVisible ||
        m_selection.size() != 1)
        return;
    CPaintObj* object = m_selection.front();
    FOLPoint R;
    if (auto* line = dynamic_cast<CPaintLine*>(object)) {
        R = line->getHandle(line->getFlip() ? 2 : 1);
    } else {
        R = Normalized(object->getPosition()).origin;
    }
    const FOLRect B = pageBounds();
    painter.setPen(screenPen(Qt::black, m_zoomScale, 0.5));
    painter.drawLine(QPointF(R.x, R.y), QPointF(B.origin.x, R.y));
    painter.drawLine(QPointF(R.x, R.y), QPointF(R.x, B.origin.y));
    // Bands 5 units thick around the two lines. With the corner at (30, 50) and the bounds
    // starting at (-200, -150), the horizontal band is (-200, 48) sized 230 x 5 and the vertical
    // one (28, -150) sized 5 x 200.
    m_rcHorPosRect = FOLMakeRect(B.origin.x, R.y - 2, R.x - B.origin.x, 5);
    m_rcVerPosRect = FOLMakeRect(R.x - 2, B.origin.y, 5, R.y - B.origin.y);
}

void FOLDrawView::drawProductZones(QPainter& painter)
{
    FOLDocument* document = folDocument();
    CAlbumManager* album = document->getAlbum();
    CCanvasData* canvas = document->getCanvasData();
    if (!album || !canvas || album->noOfPages() < 0)
        return;
    const FOLSize size = document->pageCanvasSize();
    // Page coordinates have their origin at the page's centre here: a page of 800 x 600 gives a
    // rectangle from (-400, -300).
    const FOLRect pageRect = FOLMakeRect(-size.width / 2, -size.height / 2, size.width, size.height);
    if (document->getEditMode() == FOLDocument::kEditModeNormal)
        FOLDrawSafeArea(painter, *document, m_zoomScale, pageRect, m_safeAreaBands);
    FOLDisplayConfigOnCanvas(painter, *document, m_zoomScale, pageRect);
}

// Both lists are called even when the grid is hidden; they are told so through the last argument.
// The album's lines come second and so lie over the page's own.
void FOLDrawView::drawGuideLines(QPainter& painter)
{
    CActiveAlbumPage* entry = pageEntry();
    CAlbumManager* album = folDocument()->getAlbum();
    const FOLRect bounds = pageBounds();
    const bool shown = gridShown();
    if (entry)
        entry->drawPageGridLines(&painter, bounds, m_zoomScale, shown);
    if (album)
        album->drawAlbumGridLines(&painter, bounds, m_zoomScale, shown);
}

void FOLDrawView::drawCenterGridLines(QPainter& painter)
{
    FOLDocument* document = folDocument();
    FOLController* c = appController();
    const CLastRulerInfo& ruler = FOLRulerSettings();
    QPen pen = screenPen(Qt::red, m_zoomScale);
    // Dash lengths count in pen widths, so the dashes keep their length on screen along with the
    // line's width.
    pen.setDashPattern({4, 3});
    painter.setBrush(Qt::NoBrush);
    const FOLRect V = visiblePageRect();
    // The red lines run along the top and left edges of the visible area, where the strips begin
    // from which guidePress pulls new guide lines.
    if (ruler.blVisible && ruler.blGridOnOff && gridShown() && document->getEditMode() == 0) {
        painter.setPen(pen);
        painter.drawLine(QPointF(V.origin.x, V.origin.y), QPointF(V.origin.x + V.size.width, V.origin.y));
        painter.drawLine(QPointF(V.origin.x, V.origin.y), QPointF(V.origin.x, V.origin.y + V.size.height));
    }
    CCanvasData* canvas = document->getCanvasData();
    if (!canvas || !c)
        return;
    const FOLPoint o = document->getImageOrigin();
    const FOLSize size = document->pageCanvasSize();
    pen.setColor(Qt::green);
    painter.setPen(pen);
    // With the origin at (-400, -300) and a size of 800 x 600, the lines cross at (0, 0), the
    // middle of the page.
    if (c->m_blShowGridLine) {
        painter.drawLine(QPointF(o.x + size.width * 0.5, o.y), QPointF(o.x + size.width * 0.5, o.y + size.height));
        painter.drawLine(QPointF(o.x, o.y + size.height * 0.5), QPointF(o.x + size.width, o.y + size.height * 0.5));
    }
    const int L = canvas->getCanvasLeftMargin();
    const int T = canvas->getCanvasTopMargin();
    // Each margin is taken off on both sides: margins of 20 and 10 on a page of 800 x 600 leave
    // 760 x 580. One margin other than zero is enough for the frame to be drawn.
    if (c->m_blShowSafeArea && (L != 0 || T != 0))
        painter.drawRect(QRectF(o.x + L, o.y + T, size.width - 2 * L, size.height - 2 * T));
}

void FOLDrawView::drawCaption(QPainter& painter, const FOLRect& dirty)
{
    FOLDocument* document = folDocument();
    CAlbumManager* album = document->getAlbum();
    if (!album)
        return;
    const QString text = FOLCanvasDrawing::caption(album->getProjectName(),
                                                   album->getPageNameForDisplay(album->getIndex(document)),
                                                   album->getDescription());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    painter.save();
    // Drawn in screen pixels: 10/zoom page units at the zoom.
    painter.resetTransform();
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The transform has been reset, so the visible area must be turned into widget coordinates as
    // well, and so must the dirty area it is tested with below.
    const QRectF V = toView(visiblePageRect());
    // One line of 10 pixels 15 pixels above the visible bottom; laying it out costs more
    // than a drag step's whole repaint.
    if (!toView(dirty).intersects(QRectF(0, V.y() + V.height() - 20, width(), 20))) {
        painter.restore();
        return;
    }
    // Centred in the visible area: a text 200 wide in a view of 800 starts 300 from its left.
    // drawText takes the baseline, so the ascent is added to put the top of the letters 15 pixels
    // above the bottom.
    const double c = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(QPointF(V.x() + V.width() / 2 - c / 2, V.y() + V.height() - 15 + painter.fontMetrics().ascent()),
                     text);
    painter.restore();
}

bool FOLDrawView::event(QEvent* event)
{
    // Delete and Backspace are the canvas's own (a guide line goes with nothing selected),
    // not the Edit menu's shortcut for deleting objects.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift and the keypad flag are allowed, but with another modifier the key is left to the
        // shortcuts. Accepting the override makes Qt send an ordinary key press, which handleKey
        // turns into deleting the selection or, with none, the active guide line.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const FOLPoint p = toPage(help->pos());
        const FOLRect& a = m_toolTipArea;
        // The text must be tested as well as the area: the edges count as inside, so even the
        // empty area left by DisbleQualityIndicator contains the point (0, 0).
        if (!m_qualityToolTip.isEmpty() && p.x >= a.origin.x && p.x <= a.origin.x + a.size.width &&
            p.y >= a.origin.y && p.y <= a.origin.y + a.size.height)
            QToolTip::showText(help->globalPos(), m_qualityToolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return FOLZoomView::event(event);
}
