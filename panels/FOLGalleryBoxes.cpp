/*
 * Fills the gallery's places with their boxes and adapts each box to the FOLGalleryChildBox
 * interface the gallery calls. installInto builds the box inside its host and wraps it in a
 * FOLHostedBox, which passes calls on. Operations that suit a single kind of box, such as showing
 * a drawing tool or taking text focus, are compiled in for that kind and do nothing for the
 * others.
 */
#include "FOLGalleryBoxes.h"

#include "CDrawTool.h"
#include "FOLColorBalanceBoxController.h"
#include "FOLDlgText.h"
#include "FOLGalleryController.h"
#include "FOLKeyFocus.h"
#include "FOLPanelBase.h"
#include "FOLShapesBoxController.h"
#include "FOLuBitmapButton.h"
#include "NVXMultiLineTextController.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <type_traits>

namespace {

// A box that its own constructor has placed in the host; the panel reaches it through this.
// The host widget owns the box, and this goes with the host.
FOLuBitmapButton* toolButton(const FOLShapesBoxController& box, int drawShape)
{
    // A draw shape without a button gives null, which makes showTool leave the box as it is.
    switch (drawShape) {
    case kShapeRect: return box.otlRectButton();
    case kShapeRoundRect: return box.otlRoundRect();
    case kShapeEllipse: return box.otlCircleButton();
    case kShapeLine: return box.otlLineButton();
    default: return nullptr;
    }
}

template <class Box>
class FOLHostedBox final : public FOLGalleryChildBox {
public:
    explicit FOLHostedBox(FOLGalleryBoxHost* host)
        : m_box(new Box(host))
    {
        // The wrapper deletes itself when the host is destroyed, so it must be created with new
        // and not be deleted elsewhere.
        QObject::connect(host, &QObject::destroyed, [this] { delete this; });
    }
    QWidget* widget() override { return nullptr; }  // already in the host's layout
    void setValue(CPaintObj* object) override
    {
        if (m_box)
            m_box->setValue(object);
    }
    void setControls(bool enabled) override
    {
        if (m_box)
            m_box->setControls(enabled);
    }
    void setInitialValues() override
    {
        if (m_box)
            m_box->setInitialValues();
    }
    void showTool(int drawShape) override
    {
        // toolButton accepts only the shapes box, so the test has to be made at compile time; for
        // another box the body is discarded.
        if constexpr (std::is_same_v<Box, FOLShapesBoxController>)
            if (FOLuBitmapButton* tool = m_box ? toolButton(*m_box, drawShape) : nullptr) {
                m_box->setCheck(0);
                tool->setEnabled(true);
                tool->setButtonType(FOLuBitmapButton::Radio);
                tool->setState(1);
            }
    }
    void takeFocus(bool empty) override
    {
        if constexpr (std::is_same_v<Box, NVXMultiLineTextController>)
            if (m_box) {
                QPlainTextEdit* text = m_box->otlMultiLineTextView();
                if (empty)
                    text->clear();
                FOLEditPaletteField(text);
            }
    }
    void newEmptyText() override
    {
        if constexpr (std::is_same_v<Box, FOLDlgText>)
            if (m_box) {
                m_box->otlEditText()->clear();
                const FOLPanelPage page = FOLPanelPage::current();
                m_box->btnApplyClk(page.document, page.view, {});
            }
    }

private:
    // Reads null once the box is destroyed, so a call arriving later is dropped by the checks
    // above.
    QPointer<Box> m_box;
};

template <class Box>
void installInto(FOLGalleryBoxHost* host)
{
    // The place is checked before anything is built, because constructing a Box already puts it
    // into the host's layout.
    if (host && !host->box())
        host->install(new FOLHostedBox<Box>(host));
}

} // namespace

void FOLInstallGalleryBoxes(FOLGalleryController& gallery)
{
    installInto<FOLShapesBoxController>(gallery.otlShapesBox());
    installInto<FOLColorBalanceBoxController>(gallery.otlColorBox());
    installInto<FOLDlgText>(gallery.otlTextBox());
    installInto<NVXMultiLineTextController>(gallery.otlMultiLineTextBox());
}
