#include "FOLProgramWindows.h"

#include "CDlgSlideShow.h"
#include "CDlgSlideShowPlay.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLGalleryBoxes.h"
#include "FOLGalleryController.h"
#include "FOLMacColorPicker.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLOrderSide.h"
#include "FOLOutputDialogs.h"
#include "FOLTemplateController.h"
#include "FOLToolbarController.h"
#include "ImportTemplateDlgController.h"

void FOLInstallProgramPanels(FOLMainWindows& windows)
{
    FOLToolbarController::install(windows);
    FOLGalleryController::install(windows);
    FOLInstallGalleryBoxes(*FOLGalleryController::sharedGalleryController());
    FOLEffectsBoxController::install(windows);
    FOLInstallAlbumSetup(windows);
    DlgAlbumPageController::setBorderColorChooser(
        [](const QColor& start) { return FOLChoosePlainColor("Border Color", 4, start); });
    FOLOutputDialogs::install(windows);
    // The export dialog hosts the order side's views: the basket, sign-in, summary, payment.
    FOLOrderSide::install(windows);
    CDlgSlideShow::install(windows);
    CDlgSlideShowPlay::install(windows);
    ImportTemplateDlgController::install(windows);
    FOLTemplateController::install(windows);
}

void FOLInstallProgramWindows()
{
    // Every page opens in a page window with its canvas and rulers.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    // The palettes (the toolbar, the gallery panel with its big window, the effects box), the
    // album setup (the new-album wizard, the storyboard), the output dialogs and the slideshow
    // generator and library, the import of content packages and the template windows.
    FOLMainWindows::setPanelInstaller(FOLInstallProgramPanels);
    // The template windows fill page backgrounds through the palettes' fill dialog.
    FOLTemplateController::setFillDialog([](FOLBackgroundFill& fill) {
        FOLMacColorPicker picker;
        picker.m_nObjectType = 0;
        picker.m_blHide = 2;
        picker.m_szColorPickerTitle = FOLMac_Edtr_Alert::text(QStringLiteral("Fill Background"));
        ClrPicker& data = picker.m_dlgPickerData;
        data.m_StartColor = fill.start;
        data.m_EndColor = fill.end;
        data.m_linearFillMode = fill.linearMode;
        if (fill.setBrushType)
            data.m_BrushType = fill.brushType;
        if (picker.runModal() != 1)
            return false;
        fill.brushType = data.m_BrushType;
        fill.start = data.m_StartColor;
        fill.end = data.m_EndColor;
        fill.linearMode = data.m_linearFillMode;
        fill.toCenter = data.m_bToCenter != 0;
        return true;
    });
}
