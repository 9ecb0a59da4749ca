// The canvas's clipboard (copy, cut, paste, paste at a right click, delete) and the copy
// of one object's effect properties onto others.
#include "FOLDrawView.h"

#include "CCanvasData.h"
#include "CEditAction.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPasteAction.h"
#include "FOLArrangeGeometry.h"
#include "FOLController.h"
#include "FOLDrawWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLPasteboardArchive.h"
#include "PaintPropertyId.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// m_pCopyObj and g_strPageNameBforeCopy: one of each for the program, across pages.
std::shared_ptr<CPaintObj>& copyObj()
{
    // Built at the first call, so nothing depends on the order in which statics start. The
    // reference lets callers replace the source as well as read it.
    static std::shared_ptr<CPaintObj> source;
    return source;
}

// Set by onEditCopy and compared by onEditPaste, which decides from it whether the pasted objects
// are shifted.
QString& pageNameBeforeCopyField()
{
    static QString name;
    return name;
}

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

QString pasteBoardMime() { return QString::fromLatin1(kFOLPasteBoardMimeType); }

// Tests only that the format is on offer. The bytes are not decoded here, so a paste may still
// yield nothing.
bool pasteboardOffersOwnType()
{
    const QMimeData* data = clipboard() ? clipboard()->mimeData() : nullptr;
    return data && data->hasFormat(pasteBoardMime());
}

bool isLineOrText(const CPaintObj& object)
{
    return object.objectKind() == PaintObjectKind::Line || object.objectKind() == PaintObjectKind::Text;
}

// An empty file property means that no mask or border is set.
bool hasMaskOrBorder(const CPaintObj& object)
{
    return !object.getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty() ||
           !object.getStringPropertyValue(PROP_FRAME_FILE).empty();
}

} // namespace

// The pointer does not own the object: it holds only until onCopyProperties stores another clone
// or clearPropertySource runs.
CPaintObj* FOLDrawView::propertySource() { return copyObj().get(); }
void FOLDrawView::clearPropertySource() { copyObj().reset(); }
const QString& FOLDrawView::pageNameBeforeCopy() { return pageNameBeforeCopyField(); }

// The selection holds plain pointers, while an edit action takes a shared one. The owning pointer
// is found by address in the document's list; the result is null for an object that is not in it.
std::shared_ptr<CPaintObj> FOLDrawView::sharedObject(const CPaintObj* object) const
{
    FOLDocument* document = folDocument();
    if (!document)
        return nullptr;
    for (const auto& held : document->getObjects())
        if (held.get() == object)
            return held;
    return nullptr;
}

// --- copy, cut, delete ---------------------------------------------------------------------------

bool FOLDrawView::onUpdateEditCopy() const
{
    FOLDocument* document = folDocument();
    return document && document->getEditMode() != FOLDocument::kEditModeCrop && !m_selection.empty();
}

bool FOLDrawView::onUpdateEditPaste() const
{
    FOLDocument* document = folDocument();
    return document && document->getEditMode() != FOLDocument::kEditModeCrop && pasteboardOffersOwnType();
}

void FOLDrawView::onEditCopy()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    // Without a window controller the name is empty, and two empty names compare as the same page
    // in onEditPaste.
    pageNameBeforeCopyField() = m_WindowController ? m_WindowController->windowTitleForDocumentDisplayName() : QString();
    if (m_selection.empty())
        return;
    // An empty archive leaves the clipboard as it was.
    const std::vector<uint8_t> bytes = FOLArchivePaintObjects(m_selection);
    if (bytes.empty() || !clipboard())
        return;
    // The clipboard takes ownership of the QMimeData, so it is not deleted here; it is allocated
    // only after the clipboard is known to exist. The QByteArray copies the bytes, which may then
    // go out of scope.
    auto* data = new QMimeData;
    data->setData(pasteBoardMime(), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    clipboard()->setMimeData(data);
}

void FOLDrawView::onEditCut()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    // The copy reads m_selection, so it has to run before the clear.
    onEditCopy();
    onEditClear();
}

void FOLDrawView::onEditDelete()
{
    onEditClear();
    onUpdate(0, nullptr);
}

// --- paste -------------------------------------------------------------------------------------------

std::vector<std::shared_ptr<CPaintObj>> FOLDrawView::pasteNative()
{
    // Takes the objects that pasteObjects has already decoded and leaves the member empty, so one
    // decoded set is handed out only once. With nothing pending, the clipboard is decoded here
    // instead.
    FOLObjectList objects = std::exchange(m_pendingPaste, {});
    if (objects.empty()) {
        const QMimeData* data = clipboard() ? clipboard()->mimeData() : nullptr;
        const QByteArray bytes = data ? data->data(pasteBoardMime()) : QByteArray();
        std::string error;
        if (!FOLUnarchivePaintObjects(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                      objects, error))
            return {};
    }
    // Reached only when there are objects, so a failed decode leaves the old selection alone. The
    // selection gets plain pointers; the returned list is what owns the objects, and the caller
    // must keep them alive for as long as they are selected.
    m_selection.clear();
    for (const auto& object : objects)
        m_selection.push_back(object.get());
    return objects;
}

std::vector<CPaintObj*> FOLDrawView::pasteObjects()
{
    // Read before any action: a pasteboard that yields nothing leaves no undo step.
    const QMimeData* data = clipboard() ? clipboard()->mimeData() : nullptr;
    if (!data || !data->hasFormat(pasteBoardMime()))
        return {};
    const QByteArray bytes = data->data(pasteBoardMime());
    std::string error;
    // Decodes into m_pendingPaste before the action runs, so that pasteNative need not read the
    // clipboard a second time.
    if (!FOLUnarchivePaintObjects(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                  m_pendingPaste, error))
        return {};
    auto* action = new CPasteAction(this, 33033);
    action->Do();
    setLastAction(action);
    // Drops anything the action did not take, so that a later pasteNative cannot pick up stale
    // objects.
    m_pendingPaste.clear();
    // The pasted objects are read back from the selection, where pasteNative put them. Callers get
    // a copy and can loop over it while the selection itself changes.
    return std::vector<CPaintObj*>(m_selection);
}

void FOLDrawView::onEditPaste()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() != FOLDocument::kEditModeNormal)
        return;
    const std::vector<CPaintObj*> pasted = pasteObjects();
    if (pasted.empty())
        return;
    const QString title = m_WindowController ? m_WindowController->windowTitleForDocumentDisplayName() : QString();
    // Fixed before the copy below, which overwrites the stored page name.
    const bool samePage = title == pageNameBeforeCopyField();
    if (!samePage)
        onEditCopy();
    for (CPaintObj* object : pasted) {
        if (samePage) {
            FOLRect r = object->getPosition();
            // On the page of the copy, each paste moves on by 50 in both directions: an object
            // copied at x 100 lands at 150, is copied again from there, and lands at 200 the next
            // time. On another page the first paste keeps the archived position, and the shift
            // begins with the second, because the page name has changed by then.
            r.origin.x += 50;
            r.origin.y += 50;
            object->setPosition(r);
        }
        // Called once the position is final, and on both paths, shifted or not.
        object->updateBaseRect();
    }
    // The pasteboard holds the objects as they now lie: the next paste cascades from here.
    onEditCopy();
    // Deselecting has to wait until after onEditCopy, which archives the selection.
    for (CPaintObj* object : pasted)
        object->Select(false);
    onUpdate(0, nullptr);
}

// Places the objects by the clicked point instead of the 50-unit shift. The clipboard and the
// stored page name stay as they are, and the pasted objects stay selected.
void FOLDrawView::onRightClickPaste()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    const std::vector<CPaintObj*> pasted = pasteObjects();
    if (pasted.empty())
        return;
    // A single-line text is placed by its base rectangle.
    auto placedBy = [](const CPaintObj& o) {
        return o.objectKind() == PaintObjectKind::Text ? o.getBaseRect() : o.getPosition();
    };
    // Filled in the order of pasted, and the loop below uses one index for pasted, rects and
    // placed, so the three must keep the same order and length.
    std::vector<FOLRect> rects;
    for (const CPaintObj* object : pasted)
        rects.push_back(placedBy(*object));
    const std::vector<FOLRect> placed = FOLRightClickPasteRects(rects, m_PtRightClkPastePoint);
    // The index is unsigned, so it is tested before it is lowered: three objects are visited as 2,
    // 1, 0, and an index below zero never arises.
    for (size_t i = pasted.size(); i-- > 0;) {
        CPaintObj* object = pasted[i];
        if (object->objectKind() == PaintObjectKind::Text) {
            // The text's frame follows its base rectangle.
            FOLRect position = object->getPosition();
            // Moves the frame by the same distance as the base rectangle. If the base goes from x
            // 40 to 100, a frame at x 35 goes to 95, which keeps the 5 between them.
            position.origin.x += placed[i].origin.x - rects[i].origin.x;
            position.origin.y += placed[i].origin.y - rects[i].origin.y;
            object->setBaseRect(placed[i]);
            object->setPosition(position);
        } else {
            object->setPosition(placed[i]);
        }
        object->updateBaseRect();
    }
    onUpdate(0, nullptr);
}

// --- object properties ----------------------------------------------------------------------------

bool FOLDrawView::onUpdateCopyProperties() const
{
    // The size test comes first, so back() is never called on an empty selection.
    if (m_selection.size() != 1 || isLineOrText(*m_selection.back()))
        return false;
    const CPaintObj& object = *m_selection.back();
    if (object.m_bPropertyApplied)
        return true;
    // A shape counts as having something to copy when its opacity value is not zero; masks and
    // borders are not looked at for it.
    if (object.objectKind() == PaintObjectKind::Shape)
        return object.getIntPropertyValue(PROP_ALPHA_OPACITY) != 0;
    return hasMaskOrBorder(object);
}

bool FOLDrawView::onUpdatePasteProperties() const
{
    if (m_selection.empty())
        return true;
    return !isLineOrText(*m_selection.back()) && copyObj() != nullptr;
}

bool FOLDrawView::onUpdateClearProperties() const
{
    if (m_selection.empty())
        return false;
    const CPaintObj& object = *m_selection.back();
    if (object.m_bPropertyApplied)
        return true;
    // A shape gets here only without m_bPropertyApplied, and then has nothing to clear, whatever
    // its opacity value.
    return object.objectKind() != PaintObjectKind::Shape && hasMaskOrBorder(object);
}

void FOLDrawView::onCopyProperties()
{
    if (m_selection.empty())
        return;
    // A clone keeps the source independent of later edits to the original, or its deletion. If
    // cloning fails, the previous source stays in place.
    std::unique_ptr<CPaintObj> clone = m_selection.back()->Clone1();
    if (clone)
        copyObj() = std::move(clone);
}

void FOLDrawView::onPasteProperties()
{
    FOLDocument* document = folDocument();
    // This copy of the shared pointer keeps the source alive through the loop, even if the stored
    // one is replaced meanwhile.
    const std::shared_ptr<CPaintObj> source = copyObj();
    if (!document || !source) {
        onUpdate(0, nullptr);
        return;
    }
    // Walks a reversed copy of the selection, because deselecting inside the loop may change
    // m_selection and invalidate its iterators.
    for (CPaintObj* object : std::vector<CPaintObj*>(m_selection.rbegin(), m_selection.rend())) {
        // Each object gets its own action, constructed before the object is changed and run after
        // it. Keep that order when adding further changes.
        auto* action = new CEditAction(this, 33021, sharedObject(object));
        object->copyPropertyFrom(*source);
        object->m_bValueChanged = true;
        action->Do();
        setLastAction(action);
        InvalObj(object);
        object->Select(false);
        setButtonStates();
    }
    onUpdate(0, nullptr);
}

void FOLDrawView::onClearProperties()
{
    FOLDocument* document = folDocument();
    const int answer = FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_MSG_CLEAR_PROPERIES")),
                                              {QStringLiteral("Yes"), QStringLiteral("No"), QString()});
    // Answer 0 is the first button, Yes. With objects selected, any other answer leaves them
    // untouched.
    if (!document || (!m_selection.empty() && answer != 0))
        return;
    for (CPaintObj* object : std::vector<CPaintObj*>(m_selection.rbegin(), m_selection.rend())) {
        auto* action = new CEditAction(this, 33021, sharedObject(object));
        // The rotation flag and the angle are reset together, so that they cannot disagree.
        object->m_bRotation = false;
        object->setProperty(PROP_ROTATION_ANGLE, 0);
        object->removeAllPropertiesOfObject(true);
        object->m_bValueChanged = true;
        action->Do();
        setLastAction(action);
        object->Select(false);
        setButtonStates();
        InvalObj(object);
    }
    onUpdate(0, nullptr);
}

void FOLDrawView::setButtonStates()
{
    FOLDocument* document = folDocument();
    if (document && document->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    FOLController* c = FOLController::sharedController();
    auto* windows = c ? dynamic_cast<FOLMainWindows*>(c->windows()) : nullptr;
    FOLLibraryPanelsRole* panels = windows ? windows->roles().libraryPanels() : nullptr;
    if (!panels)
        return;
    // Fields not assigned below keep their defaults: texture when the page position is outside -1
    // to 1, mask and border when the last selected object is not a photo.
    FOLRemoveButtons buttons;
    CCanvasData* canvas = document ? document->getCanvasData() : nullptr;
    const CAlbumManager* album = document ? document->getAlbum() : nullptr;
    constexpr int kTexture = 2;
    if (!album || !album->isPanaromic()) {
        buttons.texture = canvas && canvas->getFillType() == kTexture;
    } else {
        // In a panoramic album the fill is asked for by side. If only the fill type of 1 is a
        // texture, positions 0 and 1 both turn the button on, while -1 looks at its own fill and
        // also needs a shape object with getBlHalf set.
        const int position = panels->templatePagePosition();
        if (position >= -1 && position <= 1) {
            if (!canvas)
                buttons.texture = false;
            else if (position == -1)
                buttons.texture = canvas->getFillTypeOf(-1) == kTexture && canvas->getShapeObj() &&
                                  canvas->getShapeObj()->getBlHalf();
            else if (position == 0)
                buttons.texture = canvas->getFillTypeOf(0) == kTexture || canvas->getFillTypeOf(1) == kTexture;
            else
                buttons.texture = canvas->getFillTypeOf(1) == kTexture;
        }
    }
    // With several objects selected, only the last one decides the mask and border buttons.
    if (m_selection.empty()) {
        buttons.mask = false;
        buttons.border = false;
    } else if (m_selection.back()->objectKind() == PaintObjectKind::Photo) {
        buttons.mask = !m_selection.back()->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty();
        buttons.border = !m_selection.back()->getStringPropertyValue(PROP_FRAME_FILE).empty();
    }
    panels->setRemoveButtons(buttons);
}
