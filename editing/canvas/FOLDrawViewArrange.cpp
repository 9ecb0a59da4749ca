// The arrangement commands: alignment to the reference object and to the page, page
// anchors, equal spacing and same size. Each change of the page is one undo step.
#include "FOLDrawView.h"

#include "CCanvasData.h"
#include "CEditAction.h"
#include "CMoveAction.h"
#include "CPaintPhoto.h"
#include "FOLArrangeGeometry.h"
#include "FOLController.h"

namespace {

// The position commands take the selection's rectangles, have a geometry function work out new
// ones in the same order, and write them back by index through placeSelection. beginSelectionMove
// and endSelectionMove bracket the change, so the undo action exists before an object moves and is
// dropped if nothing moved. Commands built from several moves open one action, then hold
// m_nAddAction at 0 so that the inner calls add none. makeSameSize works differently: it edits
// object by object, with the last selected one as the model.
constexpr const char* kSafeAreaSection = "Preferences";
constexpr const char* kSafeAreaEntry = "SafeAreaBasedAlignment";

} // namespace

// --- helpers -------------------------------------------------------------------------------------------

CMoveAction* FOLDrawView::beginSelectionMove(bool always)
{
    // Null means nothing is recorded; endSelectionMove accepts it, so callers pass the result on
    // unchecked.
    if (m_selection.empty() || (!always && m_nAddAction == 0))
        return nullptr;
    auto* move = new CMoveAction(this, 33013, m_selection);
    move->Do();
    setLastAction(move);
    move->Finish();
    return move;
}

void FOLDrawView::endSelectionMove(CMoveAction* move)
{
    FOLDocument* document = folDocument();
    // removeLastAction takes no argument, so it may run only while this move is still the last
    // action; otherwise it would drop another step.
    if (!move || move->hasMoved() || !document || lastAction() != move)
        return;
    document->removeLastAction();
    setLastAction(nullptr);
}

std::vector<FOLRect> FOLDrawView::selectionRects() const
{
    std::vector<FOLRect> rects;
    for (const CPaintObj* object : m_selection)
        rects.push_back(object->getPosition());
    return rects;
}

void FOLDrawView::placeSelection(const std::vector<FOLRect>& rects)
{
    // Rectangles pair with objects by selection order, so the selection must not change between
    // selectionRects and this call. A shorter list leaves the remaining objects where they are.
    for (size_t i = 0; i < m_selection.size() && i < rects.size(); ++i) {
        m_selection[i]->setPosition(rects[i]);
        m_selection[i]->updateBaseRect();
    }
}

bool FOLDrawView::isSafeAreaAlignment() const
{
    FOLController* c = FOLController::sharedController();
    return c && c->getProfileInt(kSafeAreaSection, kSafeAreaEntry, 0) != 0;
}

FOLRect FOLDrawView::anchorTarget(bool insideMargins) const
{
    const FOLRect page = getBgRect();
    FOLDocument* document = folDocument();
    CCanvasData* canvas = document ? document->getCanvasData() : nullptr;
    // Without canvas data there are no margins to read, and the whole page is the target even with
    // insideMargins.
    if (!canvas || !(insideMargins || isSafeAreaAlignment()))
        return page;
    return FOLSafeAreaRect(page, float(canvas->getCanvasLeftMargin()), float(canvas->getCanvasTopMargin()));
}

bool FOLDrawView::getBoundRectForPg(FOLRect& bounds) const
{
    const std::optional<FOLPageBounds> b = FOLGroupBounds(selectionRects());
    if (!b)
        return false;
    // Edges become origin and size: left 10 and right 50 give x 10 and width 40.
    bounds = FOLMakeRect(b->left, b->top, b->right - b->left, b->bottom - b->top);
    return true;
}

// --- alignment -------------------------------------------------------------------------------------------

void FOLDrawView::alignObjects(int code, bool isUpdate)
{
    // Codes 0 to 3 and 17 align to the reference object, 4 and 5 centre on the page. Other codes
    // leave before an action is made.
    const bool toReference = (code >= 0 && code <= 3) || code == 17;
    if (m_selection.empty() || !(toReference || code == 4 || code == 5))
        return;
    CMoveAction* move = beginSelectionMove(false);
    if (toReference) {
        placeSelection(FOLAlignToReference(selectionRects(), code));
    } else {
        // One offset moves the whole group, so the distances between its objects stay the same.
        placeSelection(FOLTranslated(selectionRects(), FOLCentreOnPageOffset(selectionRects(), getBgRect(), code)));
    }
    endSelectionMove(move);
    if (isUpdate)
        onUpdate(0, nullptr);
}

void FOLDrawView::centreOnReference(bool alignX)
{
    if (m_selection.size() < 2)
        return;
    // Passing true records the move even while m_nAddAction is 0.
    CMoveAction* move = beginSelectionMove(true);
    placeSelection(FOLCentreOnReference(selectionRects(), alignX));
    endSelectionMove(move);
    onUpdate(0, nullptr);
}

void FOLDrawView::onAlignHorizontalCenter() { centreOnReference(true); }

void FOLDrawView::onAlignVerticalCenter() { centreOnReference(false); }

// --- page anchors -------------------------------------------------------------------------------------------

void FOLDrawView::pgAnchor(const char* edges)
{
    FOLDocument* document = folDocument();
    if (document && document->getEditMode() == FOLDocument::kEditModeNormal && !m_selection.empty()) {
        CMoveAction* move = beginSelectionMove(false);
        placeSelection(FOLTranslated(selectionRects(), FOLAnchorOffset(selectionRects(), anchorTarget(false), edges)));
        endSelectionMove(move);
        onUpdate(0, nullptr);
    }
    refreshInfoPanel();
}

void FOLDrawView::pgCenterHV()
{
    CMoveAction* move = beginSelectionMove(false);
    const int recording = m_nAddAction;
    // Recording goes off only after the outer action is made, since beginSelectionMove(false)
    // would otherwise return null. The saved value is put back rather than 1, so a caller that had
    // recording off keeps it off.
    m_nAddAction = 0;
    alignObjects(4, false);
    alignObjects(5, false);
    m_nAddAction = recording;
    endSelectionMove(move);
    onUpdate(0, nullptr);
    for (CPaintObj* object : m_selection)
        object->updateBaseRect();
    refreshInfoPanel();
}

void FOLDrawView::onPgCentreAndAnchor(int code, const char* edges)
{
    // One step for both moves: the centring may leave the group where it was while the
    // anchor moves it.
    CMoveAction* move = beginSelectionMove(false);
    const int recording = m_nAddAction;
    m_nAddAction = 0;
    alignObjects(code, false);
    // Outside normal edit mode this only refreshes the info panel, and the centring stands alone.
    pgAnchor(edges);
    m_nAddAction = recording;
    endSelectionMove(move);
}

void FOLDrawView::onAlignMenuWithinSafeArea()
{
    FOLController* c = FOLController::sharedController();
    if (!c)
        return;
    // Moves no object: it flips the stored setting that anchorTarget reads on the next page
    // anchor. Centring on the page ignores it.
    c->writeProfileInt(kSafeAreaSection, kSafeAreaEntry, c->getProfileInt(kSafeAreaSection, kSafeAreaEntry, 0) == 0 ? 1 : 0);
}

// --- equal spacing -------------------------------------------------------------------------------------------

void FOLDrawView::placeAlong(const std::vector<float>& placed, bool vertical)
{
    CMoveAction* move = beginSelectionMove(false);
    std::vector<FOLRect> rects = selectionRects();
    // Only one coordinate changes: with vertical false, placed values 10 and 60 become the first
    // two x positions, and each y stays.
    for (size_t i = 0; i < rects.size() && i < placed.size(); ++i)
        (vertical ? rects[i].origin.y : rects[i].origin.x) = placed[i];
    placeSelection(rects);
    endSelectionMove(move);
    onUpdate(0, nullptr);
    // The selection is let go last because placeSelection writes through it.
    select(nullptr, false);
}

void FOLDrawView::onEqualSpace(bool vertical)
{
    if (m_selection.size() >= 2)
        placeAlong(FOLEqualSpacingWithin(selectionRects(), vertical), vertical);
}

void FOLDrawView::onEqualSpacingAcrossPage(bool vertical, bool insideMargins)
{
    // One object is enough here, while onEqualSpace needs two.
    if (!m_selection.empty())
        placeAlong(FOLEqualSpacingAcross(selectionRects(), vertical, insideMargins ? anchorTarget(true) : getBgRect()),
                   vertical);
}

// --- same size -------------------------------------------------------------------------------------------

void FOLDrawView::makeSameSize(int mode)
{
    if (m_selection.size() < 2 || mode < 0 || mode > 2)
        return;
    const CPaintObj* reference = m_selection.back();
    // Mode 0 takes over the width, 1 the height and 2 both. The size is read once, from the
    // unrotated base rectangle's field rather than the position.
    const FOLSize K = reference->getBaseRect().size;
    // The loop runs over a copy, so a change to m_selection during an edit cannot invalidate it.
    for (CPaintObj* object : std::vector<CPaintObj*>(m_selection)) {
        if (object == reference)
            continue;
        const PaintObjectKind kind = object->objectKind();
        if (mode == 2 && kind != PaintObjectKind::Shape) {
            // A photo takes the size as a new frame, its picture window refitted to it.
            if (auto* photo = dynamic_cast<CPaintPhoto*>(object)) {
                InvalObj(photo);
                const QString file = QString::fromStdString(photo->getPhotoFileName());
                const FOLRect base = photo->getBaseRect();
                recordEdit(photo, [&] {
                    // The file stays the same and so does the top left corner; note that width and
                    // height come before left and top.
                    return setPhotoSize(photo, file, K.width, K.height, base.origin.x, base.origin.y, kKindPhoto);
                });
                InvalObj(photo);
            }
            // In mode 2, objects that are neither shapes nor photos are skipped.
            continue;
        }
        // Invalidated before and after the change, so both the old and the new area are redrawn.
        InvalObj(object);
        // Built while the object still has its old size; Do follows once the new one is set. Each
        // resized object gets its own action, so three selected objects make two.
        auto* edit = new CEditAction(this, 33021, sharedObject(object));
        object->m_bValueChanged = true;
        FOLRect base = object->getBaseRect();
        if (mode == 2) {
            base.size = K;
        } else if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object)) {
            const FOLSize picture = object->getIntPropertyValue(PROP_ROTATION_ANGLE) != 0
                                        ? object->getSizeBeforeRotation()
                                        : photo->m_structImgInfo.m_nImageSize;
            base.size = FOLSameSizeForPicture(base.size, K, mode, int(picture.width), int(picture.height));
        } else if (mode == 0) {
            // The other side is kept: a reference of 200 x 50 turns an 80 x 30 object into 200 x
            // 30 in mode 0, or 80 x 50 in mode 1.
            base.size.width = K.width;
        } else {
            base.size.height = K.height;
        }
        object->setBaseRect(base);
        object->setPosition(base);
        edit->Do();
        setLastAction(edit);
        object->notifyOutline();
        InvalObj(object);
    }
    onUpdate(0, nullptr);
}
