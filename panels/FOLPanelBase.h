#pragma once
#include "PaintPropertyId.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CPaintObj;
class FOLDocument;
class FOLDocumentView;
class FOLButton;
class FOLuBitmapButton;
class QGridLayout;
class QLabel;
class TECustomSlider;
class TextField;

// The page every panel acts on: the current page document, its canvas and the canvas's
// selection (most recent last). Empty when no page, or no page window, is open.
struct FOLPanelPage {
    FOLDocument* document = nullptr;
    FOLDocumentView* view = nullptr;

    static FOLPanelPage current();
    const std::vector<CPaintObj*>& selection() const;
    bool hasSelection() const { return view && !selection().empty(); }
    int editMode() const;
};

// How one panel command turns into undoable edits. The panels differ only in these.
struct FOLCommitOptions {
    // When the object's changed flag (its bitmap is rendered again) is set: not at all
    // (the property setter sets it on a change), before the edit takes the object's
    // "before" state, or after it.
    enum class Flag { None, BeforeSnapshot, AfterSnapshot };
    enum class Redraw { None, Object, View };
    enum class Select { Each, Last, None };

    Flag changedFlag = Flag::AfterSnapshot;
    Redraw redraw = Redraw::Object;  // per object, after it is written
    bool redrawViewAtEnd = false;
    Select select = Select::Each;
    // Outside normal editing (crop mode) nothing is written and no edit is recorded; the
    // objects are still flagged and selected again.
    bool normalEditModeOnly = false;
    bool makeKey = true;  // the page window becomes key again afterwards
    // The objects the command is for; the others are skipped altogether (no edit, not
    // selected again). Every object when empty.
    std::function<bool(const CPaintObj&)> applies;
    // Text blocks carry no effects (their undo copy keeps none): only the commands meant
    // for them (their own panel, the lock) reach them.
    bool textBlocks = false;
};

// One undoable step (33021) for the whole command, made the canvas's last action before the
// change: each selected object, in selection order, is written by `write`, redrawn and
// selected again so that the palettes show what it now holds; then the step is recorded
// with the objects the command changed (none recorded when it changed nothing). Answers the
// number of objects written; nothing happens without a page, a canvas or a selection.
int FOLCommitToSelection(const FOLCommitOptions& options, const std::function<void(CPaintObj&)>& write);
// The same writing one value. The value is taken now: selecting the objects again makes
// the panels show them while the walk goes on.
int FOLCommitValue(const FOLCommitOptions& options, PaintPropertyId property, int value);

// What a typed value outside its range does: nothing, or it is brought into the range.
enum class FOLTypedRange { Ignore, Clamp };

// One value of a panel: its slider, its number field, and the property it writes.
struct FOLChannelSpec {
    PaintPropertyId property = 0;
    int sliderMin = 0;
    int sliderMax = 100;
    int cutoff = 0;           // the slider's neutral position
    int neutral = 0;          // the value of an object without the record
    int valueMin = 0;         // the typed range
    int valueMax = 100;
    FOLTypedRange typed = FOLTypedRange::Ignore;
    // The slider shows `mirror - value` instead of the value (the X rotation).
    bool mirrored = false;
    int mirror = 0;
    bool negativeAllowed = false;
    int maxChars = 3;
    const char* tooltipKey = "";
    const char* captionKey = "";
};

// A slider and its field kept in step with one int value. Dragging moves only the panel;
// the end of a gesture (the slider's "MouseUpOnSlider") and the field's action are the
// two moments a value reaches the objects, through the callbacks.
class FOLValueChannel : public QObject {
    Q_OBJECT
public:
    FOLValueChannel(const FOLChannelSpec& spec, QWidget* parent);

    const FOLChannelSpec& spec() const { return m_spec; }
    TECustomSlider* slider() const { return m_slider; }
    TextField* field() const { return m_field; }
    int value() const { return m_value; }
    // Slider and field show the value; nothing is committed. A slider gesture not yet
    // committed keeps its value.
    void show(int value);
    void setEnabled(bool enabled);

    // The end of a slider gesture with the new value, and an accepted typed value.
    std::function<void(FOLValueChannel&)> onSliderCommit;
    std::function<void(FOLValueChannel&)> onTypedCommit;

    int sliderToValue(int sliderValue) const { return m_spec.mirrored ? m_spec.mirror - sliderValue : sliderValue; }
    int valueToSlider(int value) const { return m_spec.mirrored ? m_spec.mirror - value : value; }

private:
    void onSliderMoved();
    void onSliderReleased();
    void onFieldAction();

    FOLChannelSpec m_spec;
    TECustomSlider* m_slider;
    TextField* m_field;
    int m_value = 0;
};

// The common body of the effect panels: its channels and buttons, enabling, the grey
// palette look, and the layout rows.
class FOLEffectPanel : public QWidget {
    Q_OBJECT
public:
    explicit FOLEffectPanel(QWidget* parent = nullptr);
    // A box of the gallery palette: the panel becomes a child of the host widget given
    // to it and joins the host's layout (one is made when the host has none).
    struct InHost {};
    FOLEffectPanel(QWidget* host, InHost);

    // Enables or disables every slider, field and button of the panel.
    virtual void enableControls(bool enable);
    // The panel's neutral values, without touching any object.
    virtual void setInitialValues() = 0;
    // Shows the object's values; writes nothing.
    virtual void setValue(CPaintObj* object) = 0;

    FOLValueChannel* channel(PaintPropertyId property) const;
    const std::vector<FOLValueChannel*>& channels() const { return m_channels; }

protected:
    // A channel in the next row of the grid: caption, slider, field.
    FOLValueChannel* addChannel(QGridLayout* grid, const FOLChannelSpec& spec);
    // A bitmap push button drawn with a text label (or radio/toggle by type).
    FOLuBitmapButton* addButton(const QString& strip, const QString& label, const char* tooltipKey,
                                std::function<void()> action, unsigned short type = 0);
    // A button that shows a colour as its picture.
    FOLButton* addColorButton(const char* tooltipKey, std::function<void()> action);
    static void showColor(FOLButton* colorButton, const QColor& color);
    // Every channel shows its neutral value.
    void showNeutralValues();
    // Every channel shows the object's value of its property.
    void showObjectValues(const CPaintObj& object);

    std::vector<FOLValueChannel*> m_channels;
    std::vector<QWidget*> m_buttons;
};

// The colour a panel keeps as a preference-map entry; invalid when absent.
QColor FOLPreferenceColor(const char* key);
void FOLSetPreferenceColor(const char* key, const QColor& color);
// The localised text of a string-table key.
QString FOLPanelText(const char* key);
