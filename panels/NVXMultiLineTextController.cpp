/*
 * Edits multi-line text blocks from a panel: typed text, font, size, alignment and colour go to
 * the selected blocks as undoable steps. A change of the text runs through applyText to
 * btnApplyClk, which writes to the selected blocks, deletes emptied ones or makes a new block.
 * Successive keystrokes form a typing run, remembered as one undo step and its blocks. In the
 * other direction setValue shows a block's values, with m_showing raised so that filling the
 * fields is not taken for an edit. The settings last used live in the controller's
 * CLastTextBlockInfo and give a new block its look.
 */
#include "NVXMultiLineTextController.h"

#include "CAddAction.h"
#include "CAppInfo.h"
#include "CDeleteAction.h"
#include "CDrawTool.h"
#include "CGroupEditAction.h"
#include "CPaintMultiLineText.h"
#include "FOLController.h"
#include "FOLDlgText.h"
#include "FOLDocument.h"
#include "FOLFormatters.h"
#include "FOLKeyFocus.h"
#include "FOLMacColorPicker.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr unsigned kAddCommand = 33009;
constexpr unsigned kDeleteCommand = 33032;
constexpr int kMaxBlockFontSize = 255;

bool isBlock(const CPaintObj& o) { return o.objectKind() == PaintObjectKind::MultiLineText; }

// Null when there is no controller; callers test for it and then go on without remembered
// settings.
CLastTextBlockInfo* lastBlockInfo()
{
    FOLController* controller = FOLController::sharedController();
    return controller ? &controller->appInfo().getLastTextBlockInfo() : nullptr;
}

// One step for the text blocks; they are not selected again and the page window is left alone.
FOLCommitOptions blockOptions(bool blocksOnly)
{
    // With blocksOnly the step is limited to text blocks, and the edits passed along rely on that
    // by using static_cast. Without it the edit has to test each object itself, as the font and
    // size handlers do with dynamic_cast.
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::AfterSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.select = FOLCommitOptions::Select::None;
    options.makeKey = false;
    options.textBlocks = true;
    if (blocksOnly)
        options.applies = isBlock;
    return options;
}

struct AlignButton {
    const char* strip;
    const char* label;
    const char* key;
};
// By alignment code: left, right, centre.
const AlignButton kAlign[3] = {{"BlockAlignLeft", "L", "IDS_TEXT_BTN_LEFTALIG"},
                               {"BlockAlignRight", "R", "IDS_TEXT_BTN_RIGHTALIG"},
                               {"BlockAlignCentre", "C", "IDS_TEXT_BTN_CENTERALIGN"}};

} // namespace

NVXMultiLineTextController::NVXMultiLineTextController(QWidget* host)
    : FOLEffectPanel(host, InHost{})
{
    auto* layout = new QVBoxLayout(this);

    m_otlMultiLineTextView = new QPlainTextEdit(this);
    m_otlMultiLineTextView->setMinimumHeight(70);
    // setPlainText raises this signal too, so m_showing keeps the text that showText puts in from
    // being applied as if typed.
    connect(m_otlMultiLineTextView, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            applyText();
    });
    // Lets eventFilter see the text view lose the keyboard, which ends the typing run.
    m_otlMultiLineTextView->installEventFilter(this);
    layout->addWidget(m_otlMultiLineTextView);

    auto* fontRow = new QHBoxLayout;
    m_otlFontName = new QComboBox(this);
    m_otlFontName->setToolTip(FOLPanelText("IDS_FONT_TYPE"));
    for (const QString& family : FOLFontFamilies()) {
        m_otlFontName->addItem(family);
        // Each family is drawn in its own font.
        m_otlFontName->setItemData(m_otlFontName->count() - 1, QFont(family), Qt::FontRole);
    }
    m_otlFontStyle = new QComboBox(this);
    m_otlFontStyle->setToolTip(FOLPanelText("IDS_FONT_STYLE"));
    m_otlEditFontSize = new TextField(this);
    m_otlEditFontSize->setToolTip(FOLPanelText("IDS_FONT_SIZE"));
    auto* formatter = new FOL_Mac_TextFieldFormatter(m_otlEditFontSize);
    formatter->hasNegative(false);
    formatter->setMaxCharsAllowed(3);
    formatter->setMinAndMaxVal(1, kMaxBlockFontSize);
    m_otlEditFontSize->setValidator(formatter);
    m_otlEditFontSize->setMaxMinVal(500, 1);
    m_otlEditFontSize->setNeedsToSendAction(true);
    m_otlEditFontSize->setFixedWidth(44);
    m_otlStepperFontSize = new QSpinBox(this);
    m_otlStepperFontSize->setRange(1, 500);
    m_otlStepperFontSize->setFixedWidth(18);
    // A turn of the wheel resizes the blocks once, when it ends.
    m_otlEditFontSize->setWheelGestures(true);
    m_otlEditFontSize->takeWheelOf(m_otlStepperFontSize);
    // activated is sent for the user's choice and not for changes made by code, so the combo boxes
    // need no m_showing test, unlike the stepper's valueChanged below.
    connect(m_otlFontName, &QComboBox::activated, this, [this] { onSelchangeTextCmbFName(); });
    connect(m_otlFontStyle, &QComboBox::activated, this, [this] { onChangeFontStyle(); });
    // An empty field reads as 0, which onChangeFontSizeClk raises to 1.
    connect(m_otlEditFontSize, &TextField::action, this,
            [this] { onChangeFontSizeClk(m_otlEditFontSize->text().toInt()); });
    connect(m_otlStepperFontSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_showing)
            onChangeFontSizeClk(v);
    });
    fontRow->addWidget(m_otlFontName, 1);
    fontRow->addWidget(m_otlFontStyle);
    fontRow->addWidget(m_otlEditFontSize);
    fontRow->addWidget(m_otlStepperFontSize);
    layout->addLayout(fontRow);

    auto* buttons = new QHBoxLayout;
    for (int a = 0; a < 3; ++a) {
        m_align[a] = addButton(QString::fromLatin1(kAlign[a].strip), QString::fromLatin1(kAlign[a].label), kAlign[a].key,
                               [this, a] { setAlignment(a); }, FOLuBitmapButton::Radio);
        // The selection may hold blocks of another alignment than the one shown.
        m_align[a]->setRespondFlag(true);
    }
    // On screen the order is left, centre, right, while the codes that index m_align run left,
    // right, centre.
    for (int a : {kLeft, kCentre, kRight})
        buttons->addWidget(m_align[a]);
    otlNewTextBtn = addButton(QStringLiteral("BlockNew"), FOLPanelText("IDS_TEXT_BTN_NEW"),
                              "IDS_MULTILINE_BTN_NEW", [this] { onBtnNewClk(); });
    otlFillTextBtn = addButton(QStringLiteral("BlockColour"), FOLPanelText("Fill Text"), "IDS_FILL_TEXT",
                               [this] { onApplyTextColorClk(); });
    buttons->addStretch();
    buttons->addWidget(otlNewTextBtn);
    buttons->addWidget(otlFillTextBtn);
    layout->addLayout(buttons);
    layout->addStretch();

    onSelchangeTextCmbFName();
    // onInitDialog: the last settings are the current ones.
    if (CLastTextBlockInfo* last = lastBlockInfo()) {
        m_strCurrentFontName = last->getFontName();
        m_strCurrentFontStyle = last->getFontStyle();
        m_fFontSize = last->getFontSize();
    }
    // Comes after the font members are filled, because it shows those members and takes just the
    // alignment from the last settings itself.
    setInitialValues();
}

// --- showing ---------------------------------------------------------------------------------------------------

void NVXMultiLineTextController::showText(const QString& text)
{
    // The flag is set and cleared, not counted, so showText and showSize must not be called from
    // inside one another: the inner call would lower the guard too early.
    m_showing = true;
    m_otlMultiLineTextView->setPlainText(text);
    // setPlainText leaves the cursor at the start; without this the next letter typed would land
    // in front of the text.
    m_otlMultiLineTextView->moveCursor(QTextCursor::End);
    m_showing = false;
}

void NVXMultiLineTextController::showAlignment(int alignment)
{
    if (alignment < 0 || alignment > 2)
        return;
    for (int a = 0; a < 3; ++a)
        m_align[a]->setState(a == alignment ? 1 : 0);
}

void NVXMultiLineTextController::showSize(float size)
{
    m_showing = true;
    m_otlEditFontSize->setText(QString::number(size));
    // The stepper holds whole numbers: a size of 12.5 stands as 12.5 in the field and as 12 in the
    // stepper.
    m_otlStepperFontSize->setValue(int(size));
    m_showing = false;
}

void NVXMultiLineTextController::fillStyles(const QString& family)
{
    m_otlFontStyle->clear();
    m_otlFontStyle->addItems(FOLFontStyles(family));
}

void NVXMultiLineTextController::setInitialValues()
{
    const int at = m_otlFontName->findText(m_strCurrentFontName);
    if (at >= 0)
        m_otlFontName->setCurrentIndex(at);
    // Filled from the family the box really shows, which is not m_strCurrentFontName when that
    // font is missing from the list.
    fillStyles(m_otlFontName->currentText());
    // findText gives -1 for a style the family lacks, and the first style is taken instead.
    m_otlFontStyle->setCurrentIndex(std::max(0, m_otlFontStyle->findText(m_strCurrentFontStyle)));
    showSize(m_fFontSize);
    if (CLastTextBlockInfo* last = lastBlockInfo())
        showAlignment(int(last->getTextAlignment()));
}

// The text is emptied through showText, because an unguarded clear would reach btnApplyClk as
// emptied text and delete the selected blocks.
void NVXMultiLineTextController::setControls(bool enable)
{
    showText(QString());
    EnableControls(enable);
}

// The text view and the font fields are not touched, so the text of a new block can be typed while
// these buttons are off.
void NVXMultiLineTextController::EnableControls(bool enable)
{
    for (FOLuBitmapButton* b : m_align)
        b->setEnabled(enable);
    otlNewTextBtn->setEnabled(enable);
    otlFillTextBtn->setEnabled(enable);
}

// Anything but a text block, null included, leaves the panel as it is. Showing a block ends a
// typing run under way and lowers m_bShCrtNewObj, so that what is typed next changes this block
// and does not make another.
void NVXMultiLineTextController::setValue(CPaintObj* object)
{
    auto* block = dynamic_cast<CPaintMultiLineText*>(object);
    if (!block)
        return;
    endTypingRun();
    m_strText = QString::fromStdString(block->getTextString());
    showText(m_strText);
    m_fFontSize = block->getFontSize();
    showSize(m_fFontSize);
    m_strCurrentFontName = QString::fromStdString(block->getFontName());
    m_strCurrentFontStyle = QString::fromStdString(block->getFontStyle());
    const int at = m_otlFontName->findText(m_strCurrentFontName);
    if (at >= 0)
        m_otlFontName->setCurrentIndex(at);
    fillStyles(m_otlFontName->currentText());
    m_otlFontStyle->setCurrentIndex(std::max(0, m_otlFontStyle->findText(m_strCurrentFontStyle)));
    showAlignment(int(block->getTextAlignment()));
    m_bShCrtNewObj = false;
}

// --- the text ---------------------------------------------------------------------------------------------------

void NVXMultiLineTextController::applyText()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || !page.view)
        return;
    const std::vector<CPaintObj*> list =
        page.document->getObjects().empty() ? std::vector<CPaintObj*>() : page.selection();
    btnApplyClk(page.document, page.view, list);
    FOLEditPaletteField(m_otlMultiLineTextView);
    page.view->onUpdate(0, nullptr);
}

// The text is trimmed first, so blanks alone count as empty. With blocks selected and no new one
// asked for, empty text deletes them and other text is written to all of them. Otherwise empty
// text does nothing and other text makes a new block. Selected objects of other kinds are neither
// written to nor deleted.
void NVXMultiLineTextController::btnApplyClk(FOLDocument* document, FOLDocumentView* view,
                                             const std::vector<CPaintObj*>& list)
{
    const QString typed = m_otlMultiLineTextView->toPlainText().trimmed();
    std::vector<CPaintObj*> blocks;
    std::copy_if(list.begin(), list.end(), std::back_inserter(blocks), [](CPaintObj* o) { return isBlock(*o); });
    if (!blocks.empty() && !m_bShCrtNewObj) {
        if (typed.isEmpty()) {
            // Emptied blocks leave the page in one step; other selected objects stay.
            if (CMAction* pending = view->lastAction(); pending && !pending->IsFinished())
                pending->Finish();
            // The deletion becomes the newest action, so the run's step can no longer take further
            // typing.
            endTypingRun();
            auto* remove = new CDeleteAction(view, kDeleteCommand, blocks);
            view->setLastAction(remove);
            remove->Do();
            view->onUpdate(0, nullptr);
            return;
        }
        const std::string text = typed.toStdString();
        const auto write = [&text](CPaintObj& o) { static_cast<CPaintMultiLineText&>(o).setTextString(text); };
        // Typing Hi into a selected block: H is committed as a step and starts a run. At Hi that
        // step is still the newest, so the text is written straight to the blocks and no second
        // step appears.
        if (continuesTypingRun(view, blocks)) {
            // The run's step (the new block, or the edit of its first keystroke) takes the
            // rest of the run: one undo takes back the whole text typed.
            for (CPaintObj* block : blocks) {
                write(*block);
                // Marked by hand, since this path does not go through FOLCommitToSelection.
                block->m_bValueChanged = true;
            }
            // A run begun by a new block has a CAddAction as its step; the cast then gives null
            // and there is nothing to extend.
            if (auto* edit = dynamic_cast<CGroupEditAction*>(m_typingStep))
                edit->extend();
        } else {
            FOLCommitToSelection(blockOptions(true), write);
            startTypingRun(view->lastAction(), blocks);
        }
        // list cannot be empty here, because blocks was picked from it. Its last object need not
        // be a text block.
        CPaintObj* last = list.back();
        last->updateBaseRect();
        last->notifyOutline();
        view->InvalObj(last);
        view->onUpdate(0, nullptr);
        return;
    }
    if (typed.isEmpty())
        return;
    // btnNewClk takes the text from m_strText, so it is set before the call.
    m_strText = typed;
    btnNewClk(document, view);
    // btnNewClk ends with the selection tool and the new block selected. The run starts after
    // that, since setValue would end it if the selection were reported to this panel. Further
    // typing then joins the step that added the block.
    if (CDrawTool::c_drawShape() == kShapeSelect && !view->selection().empty())
        startTypingRun(view->lastAction(), view->selection());
    // Brings the view in line with the trimmed text given to the block: if a blank was typed in
    // front of Hi, the view changes to Hi.
    if (!m_strText.isEmpty() && m_otlMultiLineTextView->toPlainText() != m_strText)
        showText(m_strText);
    m_bShCrtNewObj = false;
}

void NVXMultiLineTextController::startTypingRun(CMAction* step, const std::vector<CPaintObj*>& blocks)
{
    m_typingStep = step;
    m_typingBlocks = blocks;
}

void NVXMultiLineTextController::endTypingRun()
{
    m_typingStep = nullptr;
    m_typingBlocks.clear();
}

// The step is compared with the view's newest action before it is called, so one the view has let
// go of is not used. The blocks must match in order too: the same two selected the other way round
// start a new step.
bool NVXMultiLineTextController::continuesTypingRun(FOLDocumentView* view, const std::vector<CPaintObj*>& blocks) const
{
    // The step is still the canvas's newest and not undone, and the same blocks are typed into.
    return m_typingStep && view->lastAction() == m_typingStep && !m_typingStep->IsUndone() &&
           blocks == m_typingBlocks;
}

// The event is only watched and still goes to the base class, so the text view handles the loss of
// focus as usual.
bool NVXMultiLineTextController::eventFilter(QObject* watched, QEvent* event)
{
    // An editing run ends when the text view loses the keyboard.
    if (watched == m_otlMultiLineTextView && event->type() == QEvent::FocusOut)
        endTypingRun();
    return FOLEffectPanel::eventFilter(watched, event);
}

// Adds the block as a finished undo step and leaves it selected. If CDrawTool does not take the
// placing tool, nothing is created.
void NVXMultiLineTextController::btnNewClk(FOLDocument* document, FOLDocumentView* view)
{
    if (!document || !view)
        return;
    CDrawTool::setDrawShape(kShapeTextPlacing);
    if (CDrawTool::c_drawShape() != kShapeTextPlacing)
        return;
    auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(0, 0, 0, 0));
    // Without a controller the block keeps the settings it was constructed with.
    if (CLastTextBlockInfo* last = lastBlockInfo()) {
        block->setFontName(last->getFontName().toStdString());
        block->setFontSize(last->getFontSize());
        block->setFontStyle(last->getFontStyle().toStdString());
        block->setTextColor(last->getTextColor());
        block->setTextAllignment(last->getTextAlignment());
    }
    block->setPosition(FOLMakeRect(0, 0, 1000, 1000));
    block->updateBaseRect();
    if (!m_strText.isEmpty())
        block->setTextString(m_strText.toStdString());
    if (CMAction* pending = view->lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    auto* add = new CAddAction(view, kAddCommand, block);
    view->setLastAction(add);
    add->Do();
    // Finished at once, so that the next edit does not find it pending.
    add->Finish();
    view->select(block.get(), false);
    view->InvalObj(block.get());
    // btnApplyClk looks for this tool afterwards before it starts a typing run on the new block.
    CDrawTool::setDrawShape(kShapeSelect);
}

// Makes no block yet: it clears the selection and the text, and the first text typed that is not
// blank makes the block in btnApplyClk. m_bShCrtNewObj is raised after the selection has changed,
// because setValue lowers it.
void NVXMultiLineTextController::onBtnNewClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    page.view->select(nullptr, false);
    page.view->onUpdate(0, nullptr);
    m_bShCrtNewObj = true;
    setControls(false);
    FOLEditPaletteField(m_otlMultiLineTextView);
}

// --- font, size, alignment, colour ----------------------------------------------------------------------------------

void NVXMultiLineTextController::onSelchangeTextCmbFName()
{
    const QString family = m_otlFontName->currentText();
    fillStyles(family);
    // The styles belong to the family, so a new family starts at its first style, and both go to
    // the blocks in the same step.
    m_otlFontStyle->setCurrentIndex(0);
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || !page.view)
        return;
    m_strCurrentFontName = family;
    const QString style = m_otlFontStyle->currentText();
    FOLCommitToSelection(blockOptions(false), [&](CPaintObj& o) {
        auto* block = dynamic_cast<CPaintMultiLineText*>(&o);
        if (!block)
            return;
        block->setFontName(family.toStdString());
        block->notifyOutline();
        block->setFontStyle(style.toStdString());
        // Remembered when a block takes the font, whereas the size and the alignment are
        // remembered even when no block is selected.
        if (CLastTextBlockInfo* last = lastBlockInfo()) {
            last->setFontName(family);
            last->setFontStyle(style);
        }
    });
    page.view->onUpdate(0, nullptr);
}

void NVXMultiLineTextController::onChangeFontStyle()
{
    m_strCurrentFontStyle = m_otlFontStyle->currentText();
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || !page.view)
        return;
    m_strCurrentFontName = m_otlFontName->currentText();
    if (CLastTextBlockInfo* last = lastBlockInfo()) {
        last->setFontName(m_strCurrentFontName);
        last->setFontSize(m_fFontSize);
    }
    FOLCommitToSelection(blockOptions(false), [this](CPaintObj& o) {
        auto* block = dynamic_cast<CPaintMultiLineText*>(&o);
        if (!block)
            return;
        block->setFontStyle(m_strCurrentFontStyle.toStdString());
        block->notifyOutline();
        // The family is written along with the style, so a block that had another font ends up
        // with the pair shown in the panel.
        block->setFontName(m_strCurrentFontName.toStdString());
        if (CLastTextBlockInfo* last = lastBlockInfo())
            last->setFontStyle(m_strCurrentFontStyle);
    });
    page.view->onUpdate(0, nullptr);
}

void NVXMultiLineTextController::onChangeFontSizeClk(int size)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || !page.view)
        return;
    // The stepper goes up to 500, but a block is given 255 at most: 300 becomes 255 and 0 becomes
    // 1. showSize then puts the limited value back into the field and the stepper, with m_showing
    // keeping the stepper from calling back here.
    size = std::clamp(size, 1, kMaxBlockFontSize);
    m_fFontSize = float(size);
    showSize(m_fFontSize);
    const float points = m_fFontSize;
    FOLCommitToSelection(blockOptions(false), [points](CPaintObj& o) {
        if (auto* block = dynamic_cast<CPaintMultiLineText*>(&o)) {
            block->setFontSize(points);
            block->notifyOutline();
        }
    });
    if (CLastTextBlockInfo* last = lastBlockInfo())
        last->setFontSize(m_fFontSize);
    if (!page.selection().empty())
        page.view->onUpdate(0, nullptr);
}

// The button lights up and the value is remembered even when no block is selected, so the next new
// block starts with it. Codes outside 0 to 2 are dropped before the conversion to unsigned.
void NVXMultiLineTextController::setAlignment(int alignment)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || !page.view || alignment < 0 || alignment > 2)
        return;
    showAlignment(alignment);
    // Only text blocks have an alignment; they change in one undoable step.
    FOLCommitToSelection(blockOptions(true), [alignment](CPaintObj& o) {
        auto& block = static_cast<CPaintMultiLineText&>(o);
        block.setTextAllignment(unsigned(alignment));
        block.notifyOutline();
    });
    if (CLastTextBlockInfo* last = lastBlockInfo())
        last->setTextAlignment(unsigned(alignment));
    page.view->onUpdate(0, nullptr);
}

void NVXMultiLineTextController::onApplyTextColorClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.hasSelection())
        return;
    // The chooser opens on the colour of the last text block in the selection. If the selection
    // holds none, the remembered colour serves, or black without a controller.
    QColor start = lastBlockInfo() ? lastBlockInfo()->getTextColor() : QColor(Qt::black);
    for (CPaintObj* o : page.selection())
        if (auto* block = dynamic_cast<CPaintMultiLineText*>(o))
            start = block->getTextColor();
    // Set default keeps no default for text colours: slot 0.
    const std::optional<QColor> chosen = FOLChoosePlainColor("Fill Text", 0, start);
    // No value means that no colour was chosen; the blocks and the remembered colour then stay as
    // they are.
    if (chosen) {
        const QColor colour = *chosen;
        FOLCommitToSelection(blockOptions(true), [colour](CPaintObj& o) {
            auto& block = static_cast<CPaintMultiLineText&>(o);
            block.setTextColor(colour);
            block.notifyOutline();
        });
        if (CLastTextBlockInfo* last = lastBlockInfo())
            last->setTextColor(colour);
    }
    // The panel's own text is kept black, whatever colour the blocks take.
    QPalette black = m_otlMultiLineTextView->palette();
    black.setColor(QPalette::Text, Qt::black);
    m_otlMultiLineTextView->setPalette(black);
    page.view->onUpdate(0, nullptr);
}
