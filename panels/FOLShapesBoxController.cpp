/*
 * Runs the panel that picks a drawing tool and edits the opacity, outline and fill of selected
 * shapes and lines. A small table maps each slider to the property it writes for a shape and for a
 * line, and edits go through FOLCommitToSelection() with a test that picks the objects concerned.
 * Three integer members hold the numbers behind the sliders: slider moves, commits, a reset and
 * setValue() fill them, and the refresh methods push them back into the channels. Since a commit
 * selects objects again, those members can change while it runs.
 */
#include "FOLShapesBoxController.h"

#include "CColourPicker.h"
#include "CDrawTool.h"
#include "CFillPattern.h"
#include "CPaintLine.h"
#include "CPaintShape.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLMacColorPicker.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// One slider's link to the object properties. The row's index in kRows is also its index in
// m_channels3, and the refresh methods use 0, 1 and 2 directly, so the rows must keep their order.
struct ValueRow {
    int sliderCode;
    PaintPropertyId shapeProperty;
    PaintPropertyId lineProperty;
    int initial;
    const char* tooltipKey;
};
// Shape opacity, outline thickness, outline opacity.
const ValueRow kRows[3] = {
    {FOLShapesBoxController::kShapeOpacity, PROP_ALPHA_OPACITY, PROP_ALPHA_OPACITY, 100, "Shape Opacity"},
    {FOLShapesBoxController::kOutlineThickness, PROP_OUTER_OUTLINE_SIZE, PROP_LINE_SIZE, 0, "IDS_OUTLINE"},
    {FOLShapesBoxController::kOutlineOpacity, PROP_OUTER_OUTLINE_OPACITY, PROP_LINE_OPACITY, 100, "Outline Opacity"},
};

// Gives -1 for an unknown code; callers must check before using it as an index.
int rowOf(int code)
{
    for (int i = 0; i < 3; ++i)
        if (kRows[i].sliderCode == code)
            return i;
    return -1;
}

bool isShape(const CPaintObj& o) { return o.objectKind() == PaintObjectKind::Shape; }
bool isLine(const CPaintObj& o) { return o.objectKind() == PaintObjectKind::Line; }
bool isShapeOrLine(const CPaintObj& o) { return isShape(o) || isLine(o); }

// Whatever is not a line is treated as a shape, so objects are filtered with isShapeOrLine()
// first. Row 1, for example, gives PROP_LINE_SIZE for a line and PROP_OUTER_OUTLINE_SIZE for a
// shape.
PaintPropertyId propertyFor(const CPaintObj& o, int row)
{
    return isLine(o) ? kRows[row].lineProperty : kRows[row].shapeProperty;
}

// The tool's picture: an arrow, a rectangle, a rounded rectangle, an ellipse, a line. Their
// names are too long for a row of five buttons; the tooltip names them.
QPixmap toolPicture(int tool)
{
    constexpr int kSide = 32;
    QPixmap picture(kSide, kSide);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The box covers x 3 to 29 and y 7 to 25. The 2.5 wide pen adds 1.25 on each side, which still
    // fits in the 32 by 32 picture.
    const QRectF box(3, 7, kSide - 6, kSide - 14);
    switch (tool) {
    case 0:
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygonF{{9, 3}, {9, 26}, {14, 21}, {18, 29}, {21, 28}, {17, 20}, {24, 20}});
        break;
    case 1:
        painter.drawRect(box);
        break;
    case 2:
        painter.drawRoundedRect(box, 6, 6);
        break;
    case 3:
        painter.drawEllipse(box);
        break;
    default:
        painter.drawLine(QPointF(4, kSide - 4), QPointF(kSide - 4, 4));
        break;
    }
    return picture;
}

// These three arrays and the cases of toolPicture() share one index, and the button's tag is that
// index plus 1. Index 2, for example, is the rounded rectangle in all of them and has tag 3. A new
// tool must be added at the same place in each.
const char* const kToolStrips[5] = {"ShapesArrow", "ShapesRect", "ShapesRoundRect", "ShapesEllipse", "ShapesLine"};
const char* const kToolKeys[5] = {"Selection Tool <Esc>", "Rectangle", "Rounded Rectangle", "Ellipse", "Line"};
const int kToolShapes[5] = {kShapeSelect, kShapeRect, kShapeRoundRect, kShapeEllipse, kShapeLine};

} // namespace

FOLShapesBoxController::FOLShapesBoxController(QWidget* host)
    : FOLEffectPanel(host, InHost{})
{

    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        FOLuBitmapButton::registerIconStrip(kToolStrips[i], toolPicture(i), QSize(34, 28));
        auto* b = new FOLuBitmapButton(kToolStrips[i], this);
        b->setButtonType(FOLuBitmapButton::Radio);
        b->setRespondFlag(i != 0);
        b->setMinimumSize(b->sizeHint());
        b->setToolTip(FOLPanelText(kToolKeys[i]));
        connect(b, &QAbstractButton::clicked, this, [this, i] { pressShapesBtn(i + 1); });
        tools->addWidget(b);
        // The tools are kept out of m_buttons, so the base class's enableControls() does not reach
        // them; the override in this class does.
        m_tools[i] = b;
    }
    tools->addStretch();
    layout->addLayout(tools);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int i = 0; i < 3; ++i) {
        // The values are positional and follow the member order of FOLChannelSpec, so a member
        // inserted there shifts them. The row's initial number serves as both the slider's neutral
        // position and the neutral value: 0 for the thickness, 100 for the two opacities.
        FOLChannelSpec spec{kRows[i].shapeProperty, 0, 100, kRows[i].initial, kRows[i].initial, 0, 100,
                            FOLTypedRange::Ignore, false, 0, false, 3, kRows[i].tooltipKey, kRows[i].tooltipKey};
        FOLValueChannel* c = addChannel(grid, spec);
        const int code = kRows[i].sliderCode;
        // A released slider and an accepted typed number take the same route. The code is captured
        // by value because the loop variable is gone when the callback runs.
        c->onSliderCommit = c->onTypedCommit = [this, code](FOLValueChannel&) { commonFunctionForSliders(code); };
        // The channel connected its own slot to this signal in its constructor, so it has already
        // updated its value when channelMoved() copies it.
        connect(c->slider(), &TECustomSlider::sliderAction, this, [this, c] { channelMoved(*c); });
        m_channels3[i] = c;
    }

    auto* row = new QHBoxLayout;
    m_btnFillColor = new CColourPicker(this);
    m_btnFillColor->m_nObjectType = 2;
    m_btnFillColor->setTitle(QStringLiteral("Fill_BG1"));
    connect(m_btnFillColor, &QAbstractButton::clicked, this, [this] { doClickFillShapes(); });
    // This button is not made by an add method, so it is entered by hand to be enabled and
    // disabled with the others.
    m_buttons.push_back(m_btnFillColor);
    m_btnOutlineColor = addColorButton("Outline Color", [this] { pressShapesBtn(6); });
    otlReset = addButton(QStringLiteral("ShapesReset"), FOLPanelText("Reset"), "Reset", [this] { doReset(); });
    row->addWidget(m_btnFillColor);
    row->addWidget(m_btnOutlineColor);
    row->addStretch();
    row->addWidget(otlReset);
    layout->addLayout(row);
    layout->addStretch();

    showColor(m_btnOutlineColor, Qt::white);
    // Needs all three channels in place, because it shows values in each of them.
    setInitialValues();
}

FOLValueChannel* FOLShapesBoxController::valueChannel(int code) const
{
    const int i = rowOf(code);
    return i < 0 ? nullptr : m_channels3[i];
}

// Returns a reference so that callers can both read and assign. Any code other than the first two
// yields the outline opacity, so the code must be checked beforehand.
int& FOLShapesBoxController::valueOf(int code)
{
    return code == kShapeOpacity ? m_nTransparency : code == kOutlineThickness ? m_nPenSize : m_nOutlineOpacity;
}

void FOLShapesBoxController::channelMoved(FOLValueChannel& channel)
{
    // The channel is identified by address, and its row then tells which member follows it during
    // a drag.
    for (int i = 0; i < 3; ++i)
        if (m_channels3[i] == &channel)
            valueOf(kRows[i].sliderCode) = channel.value();
}

// --- tools -----------------------------------------------------------------------------------------------------

void FOLShapesBoxController::setCheck(int state)
{
    // Gives all five tools the same state. A caller that wants one of them lit sets it afterwards,
    // as pressShapesBtn() does for the arrow.
    for (int i : {1, 2, 3, 4, 0})
        m_tools[i]->setState(state);
}

void FOLShapesBoxController::pressShapesBtn(int tag)
{
    const FOLPanelPage page = FOLPanelPage::current();
    // Tags 1 to 5 are the tools and 6 is the outline colour; any other tag only makes the page
    // window key.
    if (tag == 6) {
        btnOutlineClrClk();
    } else if (tag >= 1 && tag <= 5) {
        if (tag == 1) {
            setCheck(0);
            otlArrow()->setState(1);
        }
        // The shape is chosen even when no page is open; only the flags need a view. Tag 3 selects
        // kShapeRoundRect and passes true, false, while tag 1 passes false, true.
        CDrawTool::setDrawShape(kToolShapes[tag - 1]);
        if (page.view)
            page.view->setShapeArrowFlags(tag != 1, tag == 1);
    }
    if (page.view)
        page.view->makeKeyWindow();
}

// --- values ----------------------------------------------------------------------------------------------------

void FOLShapesBoxController::commonFunctionForSliders(int code)
{
    const int row = rowOf(code);
    if (row < 0)
        return;
    // Read from the channel, not from the member: during a drag setValue() may have put the
    // object's number into the member, while show() kept the gesture's number in the channel.
    valueOf(code) = m_channels3[row]->value();
    // A local copy, because selecting the objects again during the commit can overwrite the member
    // before the walk ends.
    const int value = valueOf(code);
    FOLCommitOptions options;
    // The property setter flags an object when its value changes, so no flag is forced here.
    options.changedFlag = FOLCommitOptions::Flag::None;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    // Shapes and lines that already hold the value get no edit.
    options.applies = [row, value](const CPaintObj& o) {
        // The kind is tested first because propertyFor() takes any other object for a shape. With
        // the value 40, a shape at 40 is skipped and one at 70 is written; if all hold 40, no undo
        // step is made.
        return isShapeOrLine(o) && o.getIntPropertyValue(propertyFor(o, row)) != value;
    };
    FOLCommitToSelection(options, [row, value](CPaintObj& o) { o.setProperty(propertyFor(o, row), value); });
}

void FOLShapesBoxController::doReset()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::AfterSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    options.applies = isShapeOrLine;
    FOLCommitToSelection(options, [this](CPaintObj& o) {
        // A line gets its own reset values and leaves the panel's members alone.
        if (isLine(o)) {
            o.setProperty(PROP_LINE_SIZE, 2);
            o.setProperty(PROP_LINE_OPACITY, 100);
            return;
        }
        // Opacity 0, not 100: only the outline stays visible.
        m_nTransparency = 0;
        // The members follow the values written to the shape, so that refreshSliders() shows 0, 1
        // and 100. These differ from the 100, 0 and 100 of setInitialValues().
        m_nPenSize = 1;
        m_nOutlineOpacity = 100;
        o.setProperty(PROP_ALPHA_OPACITY, 0);
        o.setProperty(PROP_OUTER_OUTLINE_SIZE, 1);
        o.setProperty(PROP_OUTER_OUTLINE_OPACITY, 100);
        refreshSliders();
    });
}

// --- fill and outline colour --------------------------------------------------------------------------------------

void FOLShapesBoxController::doClickFillShapes()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.hasSelection())
        return;
    const std::vector<CPaintObj*> selection = page.selection();
    // One object of another kind cancels the command before the dialog opens. The cast to
    // CPaintShape below depends on this check.
    for (CPaintObj* o : selection)
        if (!isShape(*o))
            return;
    FOLMacColorPicker picker;
    picker.m_nObjectType = 2;
    picker.m_szColorPickerTitle = FOLPanelText("Fill Shapes");
    // The dialog opens on the first shape's own fill.
    FOLFillRecordFromPattern(picker.m_dlgPickerData, static_cast<const CPaintShape&>(*selection.front()).getFillPattern(),
                             QColor::fromRgbF(0, 0, 1, 1));
    if (picker.runModal() == 1) {
        // A brush type without a title gives null, and the button then keeps its present title.
        if (const char* title = FOLFillTitleForBrush(picker.m_dlgPickerData.m_BrushType))
            m_btnFillColor->setTitle(QString::fromLatin1(title));
        onSelEndOK(kFillCode, picker);
    }
    if (page.view)
        page.view->makeKeyWindow();
}

bool FOLShapesBoxController::onSelEndOK(int code, const FOLMacColorPicker& picker)
{
    // The result is true on every path, so it does not tell whether an object was written.
    if (code != kFillCode)
        return true;
    // The dialog's own answer is applied; a texture page left without a picture changes nothing.
    const ClrPicker r = picker.m_dlgPickerData;
    if (FOLFillTypeOf(r) == FILL_TYPE_TEXTURE && r.m_fileName.isEmpty())
        return true;
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::AfterSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    // doClickFillShapes() makes the page window key itself once the dialog is done, also after a
    // cancel.
    options.makeKey = false;
    options.applies = isShape;
    // Capturing the record by reference works because the commit calls the function before it
    // returns and does not keep it.
    FOLCommitToSelection(options, [&r](CPaintObj& o) { FOLApplyFillRecord(o, r); });
    return true;
}

void FOLShapesBoxController::btnOutlineClrClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    // With a page open but nothing selected there is nothing to colour. Without a page the dialog
    // still opens, and the choice is kept as the preference and the start colour only.
    if (page.view && page.selection().empty())
        return;
    QColor start = m_StartColor;
    if (page.hasSelection()) {
        const CPaintObj& last = *page.selection().back();
        // The dialog starts from the most recently selected object. An invalid colour is replaced
        // by black in the call below.
        start = isLine(last) ? static_cast<const CPaintLine&>(last).getLineColor()
                             : last.getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR);
    }
    const std::optional<QColor> chosen = FOLChoosePlainColor("Outline Color", 3, start.isValid() ? start : Qt::black);
    // A cancelled dialog leaves before the preference, the start colour or an object is touched.
    if (!chosen)
        return;
    const QColor colour = *chosen;
    FOLSetPreferenceColor("PrevOuterOutLineColor", colour);
    m_StartColor = colour;
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::AfterSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    // pressShapesBtn() makes the page window key after this method returns.
    options.makeKey = false;
    options.applies = isShapeOrLine;
    FOLCommitToSelection(options, [colour](CPaintObj& o) {
        // A line takes its colour through its fill, a shape through its outer outline.
        if (isLine(o)) {
            o.setPatternTypeForFill(FILL_TYPE_SOLID);
            o.setPatternArgumentForFill(colour);
        } else {
            o.setPatternTypeForOutline(PROP_OUTER_OUTLINE, 0);
            o.setPatternArgumentForOutline(PROP_OUTER_OUTLINE, colour);
        }
    });
    // Comes after the commit, so the button ends on the chosen colour whatever the renewed
    // selection showed in between.
    showColor(m_btnOutlineColor, colour);
}

// --- showing ------------------------------------------------------------------------------------------------------

void FOLShapesBoxController::setInitialValues()
{
    // The same numbers as the initial column of kRows; a change to one belongs in the other.
    m_nTransparency = 100;
    m_nPenSize = 0;
    m_nOutlineOpacity = 100;
    refreshSliders();
    refreshSlidersForLine();
}

void FOLShapesBoxController::refreshSliders()
{
    // A channel with a pending gesture ignores show(), so the member and the displayed number can
    // differ until that gesture is committed.
    m_channels3[0]->show(m_nTransparency);
    m_channels3[1]->show(m_nPenSize);
    m_channels3[2]->show(m_nOutlineOpacity);
}

void FOLShapesBoxController::refreshSlidersForLine()
{
    // A line has no shape opacity: its slider rests at 100.
    m_channels3[0]->show(m_nTransparency);
    // Moves the slider alone; the field and the channel's value still come from m_nTransparency.
    m_channels3[0]->slider()->setIntValue(100);
    m_channels3[1]->show(m_nPenSize);
    m_channels3[2]->show(m_nOutlineOpacity);
}

void FOLShapesBoxController::setValue(CPaintObj* object)
{
    // A null object leaves the panel showing what it showed before.
    if (!object)
        return;
    if (isLine(*object)) {
        // m_nTransparency is not read for a line, so it keeps the number of the object shown
        // earlier.
        m_nPenSize = object->getIntPropertyValue(PROP_LINE_SIZE);
        m_nOutlineOpacity = object->getIntPropertyValue(PROP_LINE_OPACITY);
        refreshSlidersForLine();
        return;
    }
    m_nTransparency = object->getIntPropertyValue(PROP_ALPHA_OPACITY);
    m_nPenSize = object->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE);
    m_nOutlineOpacity = object->getIntPropertyValue(PROP_OUTER_OUTLINE_OPACITY);
    refreshSliders();
    if (const char* title = FOLFillTitleForFillType(object->getFillType()))
        m_btnFillColor->setTitle(QString::fromLatin1(title));
}

void FOLShapesBoxController::fillColorForShape(bool enable)
{
    // Sets only the fill button and the shape opacity. enableControls() and setControls() set both
    // as well, so the call made last decides.
    m_btnFillColor->setEnabled(enable);
    m_channels3[0]->setEnabled(enable);
}

void FOLShapesBoxController::setControls(bool enable)
{
    // Calls the base version by name, so the tool buttons keep their state; going through the
    // override would change them too.
    FOLEffectPanel::enableControls(enable);
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.hasSelection())
        return;
    // The outline-colour button shows the outline of the last shape or line that has one.
    for (CPaintObj* o : page.selection()) {
        if (!isShapeOrLine(*o))
            continue;
        const QColor c = o->getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR);
        // The colour is rebuilt from red, green and blue alone, which drops its alpha: a
        // half-transparent red appears as solid red on the button.
        if (c.isValid())
            showColor(m_btnOutlineColor, QColor(c.red(), c.green(), c.blue()));
    }
}

void FOLShapesBoxController::enableControls(bool enable)
{
    // The base version handles channels and listed buttons; the tools are not in that list and
    // need the loop below.
    FOLEffectPanel::enableControls(enable);
    for (FOLuBitmapButton* b : m_tools)
        b->setEnabled(enable);
}
