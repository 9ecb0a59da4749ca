// The wizard as "Change Page Properties": the open album's page size, margins, DPI,
// first-page position and border, changed for the whole album with the page in front, or
// only the border of the page in front.
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CCanvasData.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLNumberText.h"
#include "FOLPageGeometry.h"
#include "FOLPageProperties.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"
#include "FOLUnits.h"
#include "FOLWindowRoles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

QString text(const char* key)
{
    return FOLMac_Edtr_Alert::text(QString::fromLatin1(key));
}

// Shows a single OK button, so nothing comes back; callers decide themselves whether to stop or
// carry on after the message.
void alert(QWidget* parent, const QString& informative)
{
    FOLMac_Edtr_Alert::run(parent, informative, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

// Formats a length with two decimals, so 8.268 is shown as 8.27. applyPageChanges parses this text
// again, so a field the user leaves alone comes back as the rounded value.
QString shown(float v)
{
    return QString::asprintf("%.2f", double(v));
}

// Holds the one chooser shared by the setter and the colour button. It is returned by reference so
// that setBorderColorChooser can assign to it, and it stays empty until that happens.
DlgAlbumPageController::BorderColorChooser& borderColorChooser()
{
    static DlgAlbumPageController::BorderColorChooser chooser;
    return chooser;
}

} // namespace

void DlgAlbumPageController::setBorderColorChooser(BorderColorChooser chooser)
{
    borderColorChooser() = std::move(chooser);
}

// Field and button change together here. applyPageChanges reads the field, so a colour set without
// this call would be applied while the button still showed the old one.
void DlgAlbumPageController::setTheBorderColor(const QColor& colour)
{
    color = colour;
    QPixmap swatch(m_clwColor->size());
    // An invalid colour is painted red on the button only; the field keeps the invalid value.
    swatch.fill(colour.isValid() ? colour : QColor(Qt::red));
    QPainter frame(&swatch);
    frame.setPen(Qt::gray);
    // With a one-pixel pen, drawRect reaches one pixel beyond the rectangle's width and height. On
    // a swatch 40 wide the last column is 39, so without the adjustment the right and bottom edges
    // would fall outside.
    frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    // Painting has to end before the pixmap is handed to the icon.
    frame.end();
    m_clwColor->setIcon(QIcon(swatch));
    m_clwColor->setIconSize(m_clwColor->size() - QSize(6, 6));
}

void DlgAlbumPageController::onClrPageBorder()
{
    // With no chooser set, the click does nothing.
    if (!borderColorChooser())
        return;
    if (const std::optional<QColor> chosen = borderColorChooser()(color))
        setTheBorderColor(*chosen);
}

// Read-only is cleared in both cases, so the enabled state alone decides whether these fields
// accept typing.
void DlgAlbumPageController::setLengthFieldsEnabled(bool enabled)
{
    for (QLineEdit* e : {m_txtWidth, m_txtHeight, m_txtDPI, m_txtLeftMargin, m_txtTopMargin}) {
        e->setEnabled(enabled);
        e->setReadOnly(false);
    }
}

// The page-properties mode shows only the size view, with OK in place of Next.
void DlgAlbumPageController::showPagePropertiesMode(bool on)
{
    m_categoryRow->setVisible(!on);
    if (on) {
        otlFirstPageView->hide();
        m_userDefinedView->show();
    } else {
        // What the page-properties mode locked is the size view's own again.
        for (QWidget* w : {static_cast<QWidget*>(m_popSize), static_cast<QWidget*>(m_txtName),
                           static_cast<QWidget*>(m_txtDesc), static_cast<QWidget*>(m_txtPath),
                           static_cast<QWidget*>(m_firstLeft), static_cast<QWidget*>(m_firstRight)})
            w->setEnabled(true);
    }
    // isVisibleTo(this) ignores whether the dialog itself is on screen; isVisible would be false
    // before the dialog is shown and would hide the button. A button already hidden stays hidden.
    otlOpenAlbum->setVisible(!on && otlOpenAlbum->isVisibleTo(this));
    otlNext->setText(on ? text("OK") : text("IDS_DLGNEW_LBL_NEXT"));
}

void DlgAlbumPageController::showHideControls(bool show)
{
    m_modifyRow->setVisible(show);
}

// Fills the view from two sources: size, margins, DPI and first-page side come from the album, the
// border from the canvas of the page in front. Without a controller, page, album or canvas it
// returns and the fields keep what they had.
void DlgAlbumPageController::fillInfoForPageModify()
{
    FOLController* c = controller();
    FOLDocument* page = c ? c->getActiveDoc() : nullptr;
    const CAlbumManager* album = c ? c->albumData() : nullptr;
    if (!page || !album || !page->getCanvasData())
        return;
    const FOLPageProperties p = FOLPagePropertiesOfAlbum(*album);
    m_txtName->setText(album->getProjectName());
    (p.firstRight ? m_firstRight : m_firstLeft)->setChecked(true);
    const CCanvasData& canvas = *page->getCanvasData();
    setTheBorderColor(canvas.getCanvasOutlineColor());
    // applyPageChanges takes the border width from this slider, not from the text box beside it.
    m_slrThick->setValue(canvas.getCanvasOutlineWidth());
    m_txtThick->setText(QString::number(canvas.getCanvasOutlineWidth()));
    m_rdoAllPages->setChecked(true);
    m_popSize->addItem(album->getDescription());
    m_popSize->setCurrentIndex(m_popSize->count() - 1);
    // The values are shown, and read back, in the album's own unit.
    m_popUnits->setCurrentIndex(p.unit);
    m_nUnitsID = p.unit;
    m_txtWidth->setText(shown(p.width));
    m_txtHeight->setText(shown(p.height));
    m_txtLeftMargin->setText(shown(p.leftMargin));
    m_txtTopMargin->setText(shown(p.topMargin));
    m_txtDPI->setText(QString::number(p.dpi));
    // Built from the texts set just above, so it has to come after them.
    m_txtDesc->setText(FOLPageModifyDescription(m_txtWidth->text(), m_txtHeight->text(), m_txtDPI->text(), p.unit));
}

// Filling comes first so that the locks below have the last word over any control state changed
// while the values are set.
void DlgAlbumPageController::setControlForPageModify()
{
    fillInfoForPageModify();
    for (QWidget* w : {static_cast<QWidget*>(m_txtDesc), static_cast<QWidget*>(m_popUnits),
                       static_cast<QWidget*>(m_btnSwapWtHt), static_cast<QWidget*>(m_btnNew),
                       static_cast<QWidget*>(m_btnUpdate), static_cast<QWidget*>(m_btnDelete),
                       static_cast<QWidget*>(m_btnEdit), static_cast<QWidget*>(m_popSize),
                       static_cast<QWidget*>(m_txtName)})
        w->setEnabled(false);
    setLengthFieldsEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(m_rdoAllPages), static_cast<QWidget*>(m_rdoSinglePage),
                       static_cast<QWidget*>(m_txtPath), static_cast<QWidget*>(m_clwColor),
                       static_cast<QWidget*>(m_slrThick), static_cast<QWidget*>(m_txtThick),
                       static_cast<QWidget*>(m_firstLeft), static_cast<QWidget*>(m_firstRight)})
        w->setEnabled(true);
}

// Page size, margins and DPI belong to the whole album, so only the border controls remain of use
// for a single page.
void DlgAlbumPageController::onRdoSinglePage()
{
    setLengthFieldsEnabled(false);
    m_popUnits->setEnabled(false);
}

void DlgAlbumPageController::onRdoAllPage()
{
    setLengthFieldsEnabled(true);
    m_popUnits->setEnabled(true);
}

// Applies the typed values to the album, the page in front and the other pages, or only the border
// to the page in front. m_blResponse is only ever set to false here, on a refusal or a failed
// resize; otherwise it keeps the value it had on entry.
void DlgAlbumPageController::applyPageChanges()
{
    FOLController* c = controller();
    if (!c)
        return;
    CAlbumManager* album = c->albumData();
    FOLDocument* page = c->getActiveDoc();
    // The mode ends here; only a refused confirmation turns it back on.
    c->m_blModifyPageInfo = false;
    const bool allPages = m_rdoAllPages->isChecked();
    if (allPages && album &&
        FOLMac_Edtr_Alert::ask(this, text("IDS_DLGNEW_MSG19"), {QStringLiteral("Yes"), QStringLiteral("No")}) != 0) {
        c->m_blModifyPageInfo = true;
        m_blResponse = false;
        return;
    }
    FOLPageProperties typed;
    typed.dpi = FOLIntValue(m_txtDPI->text());
    // The list's index is used directly as the unit number, matching fillInfoForPageModify, which
    // selects the entry by p.unit.
    typed.unit = m_popUnits->currentIndex();
    typed.width = FOLFloatValue(m_txtWidth->text());
    typed.height = FOLFloatValue(m_txtHeight->text());
    typed.leftMargin = FOLFloatValue(m_txtLeftMargin->text());
    typed.topMargin = FOLFloatValue(m_txtTopMargin->text());
    typed.borderWidth = m_slrThick->value();
    typed.borderColor = color;
    typed.firstRight = m_firstRight->isChecked();
    CAlbmPrjInfo& last = c->appInfo().getLastPrjInfo();
    // -1 when there is no album or no page; 0 is the cover if the album has one.
    const int index = album && page ? album->getIndex(page) : -1;
    if (allPages && album) {
        // Read before the next call puts the new DPI into the album; the cover case below needs
        // the old value for its ratio.
        const int oldDPI = album->getDPI();
        FOLApplyPagePropertiesToAlbum(*album, typed);
        // The album's other pages take their size from its base size when they open: the
        // base follows the size given for the page in front; with the cover in front, the
        // pages keep their printed size at the new resolution.
        if (index >= 0 && !(album->hasCoverPage() && index == 0)) {
            const FOLPixelSize base = FOLBaseSizeOfPage(FOLPageSizeModeOf(*album, index),
                                                        {album->getAlbumWidth(), album->getAlbumHeight()},
                                                        album->getPageSettings().getTopMargin());
            c->setAlbumSetupPageSize(base.width, base.height);
        } else if (index == 0 && oldDPI > 0 && c->albumSetupPageWidth() > 0) {
            // Going from 300 to 150 DPI gives 0.5, so a base width of 3000 pixels becomes 1500.
            // The cast avoids integer division, which would give 0 here; fractions of a pixel are
            // cut off.
            const double scale = double(typed.dpi) / oldDPI;
            c->setAlbumSetupPageSize(int(c->albumSetupPageWidth() * scale), int(c->albumSetupPageHeight() * scale));
        }
        last.m_clrOutline = color;
        last.m_nOutlineSize = typed.borderWidth;
        c->clearMemoryForExport();
        if (page) {
            FOLPageResize resize;
            std::string error;
            // On failure the method leaves before the page file, the other pages and the project
            // are written.
            if (!FOLApplyPagePropertiesToPage(*page, index, typed, resize, &error)) {
                alert(this, QString::fromStdString(error));
                m_blResponse = false;
                return;
            }
            FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr;
            // The view takes its new size from the resized canvas before the window is zoomed to
            // fit, so the zoom works with the new size.
            if (FOLDocumentView* view = page->drawView()) {
                FOLSize size;
                page->getCanvasData()->getCanvasSize(size, index);
                view->setPageSize(size);
                view->onUpdate(0, nullptr);
            }
            if (roles && roles->pageWindows())
                if (QWidget* window = c->documentController().windowOf(page))
                    roles->pageWindows()->zoomToFit(window);
            const QString path = album->getPagePath(index, QString::fromStdString(c->getPageExt()));
            if (!path.isEmpty() && !page->customSave(path, error))
                alert(this, QString::fromStdString(error));
            FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->refreshItem(unsigned(index),
                                                                                                    unsigned(index));
        }
        // Exports and orders read the page files: every page takes the new size now.
        if (!c->rewritePagesInAlbumSize(index))
            alert(this, text("IDS_ALBUM_SAVE_FAILED"));
        album->setDescription(m_txtDesc->text());
        // The page windows' titles end with the description.
        FOLRetitleAlbumWindows();
        // The album size is in pixels and is converted to the ruler's unit, not the unit chosen in
        // the dialog. At 300 DPI, 3000 by 2400 pixels reads "10.00 X 8.00 ( 300 ) - " in inches
        // and "25.40 X 20.32 ( 300 ) - " in centimetres, followed by the unit's text.
        const FOLSize size = album->getAlbumSize();
        const bool inches = c->appInfo().lastRuler().nMode == 0;
        const int unit = inches ? PAGE_UNIT_INCHES : PAGE_UNIT_CENTIMETRES;
        const float dpi = float(album->getDPI());
        c->setProjectDescription(
            QString::asprintf("%1.2f X %1.2f ( %d ) - ",
                              double(convert_Units(PAGE_UNIT_PIXELS, unit, size.width, dpi, false)),
                              double(convert_Units(PAGE_UNIT_PIXELS, unit, size.height, dpi, false)), album->getDPI()) +
            text(inches ? "Inches" : "Cms"));
        if (page)
            page->updateChangeCount(FOLDocument::kChangeDone);
        if (!saveProject(*album))
            alert(this, album->lastSaveError());
        // Fetched again because the earlier variable exists only inside the block for an open
        // page, which may have been skipped.
        FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr;
        if (roles && roles->toolbar() && roles->toolbar()->viewModeSelected())
            roles->toolbar()->switchOnToDualPageMode();
        return;
    }
    // Reached with all pages chosen only when there is no album; then nothing is applied.
    if (!allPages && page && page->getCanvasData()) {
        CCanvasData& canvas = *page->getCanvasData();
        canvas.setCanvasOutlineColor(color);
        canvas.setCanvasOutlineWidth(typed.borderWidth);
        canvas.setShapeModifiedFlag(true);
        if (album)
            if (const auto entry = album->getActiveAlbumPage(index))
                entry->setApplyAlbumManagerSettings(false);
        last.m_clrOutline = color;
        last.m_nOutlineSize = typed.borderWidth;
        page->updateChangeCount(FOLDocument::kChangeDone);
        if (album && !saveProject(*album))
            alert(this, album->lastSaveError());
        // The page size has not changed in this branch, so a redraw is enough.
        if (FOLDocumentView* view = page->drawView())
            view->onUpdate(0, nullptr);
    }
}
