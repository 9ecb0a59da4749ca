#include "FOLGalleryBoxes.h"

#include "FOLColorBalanceBoxController.h"
#include "FOLDlgText.h"
#include "FOLGalleryController.h"
#include "FOLShapesBoxController.h"
#include "NVXMultiLineTextController.h"

#include <QPointer>

namespace {

// A box that its own constructor has placed in the host; the panel reaches it through this.
// The host widget owns the box, and this goes with the host.
template <class Box>
class FOLHostedBox final : public FOLGalleryChildBox {
public:
    explicit FOLHostedBox(FOLGalleryBoxHost* host)
        : m_box(new Box(host))
    {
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

private:
    QPointer<Box> m_box;
};

template <class Box>
void installInto(FOLGalleryBoxHost* host)
{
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
