/*
 * Prints a single page by composing it into a bitmap as the export does and drawing that at its
 * physical size. The layout arithmetic is done in points and runs twice: first for the margins
 * alone, which the printer needs, then with the printable sheet and the image's real size. A page
 * that is too large is shrunk if the user agrees and clipped otherwise. The dialog function wraps
 * this and shows the error text.
 */
#include "FOLPagePrinting.h"

#include "CAlbumManager.h"
#include "CExportManager.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLQImageBridge.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <cmath>

namespace {

constexpr double kFixedMargin = 18;  // right and bottom, in points

double inchesToPoints(const std::string& text)
{
    bool ok = false;
    const double inches = QString::fromStdString(text).trimmed().toDouble(&ok);  // C locale
    // Text that is no number, negative or not finite counts as 0.25 inch, which is 18 points;
    // "0.5" gives 36.
    return (ok && std::isfinite(inches) && inches >= 0 ? inches : 0.25) * 72;
}

} // namespace

FOLPrintLayout FOLPrintLayoutFor(const QSizeF& imageable, int pixelsWide, int pixelsHigh, int dpi,
                                 const std::string& leftInches, const std::string& topInches)
{
    FOLPrintLayout layout;
    layout.leftMargin = inchesToPoints(leftInches);
    layout.topMargin = inchesToPoints(topInches);
    layout.rightMargin = layout.bottomMargin = kFixedMargin;
    // A sheet 595 points wide with an 18 point left margin leaves 595 - 18 - 18 = 559.
    layout.availableWidth = int(imageable.width() - layout.leftMargin - kFixedMargin);
    layout.availableHeight = int(imageable.height() - layout.topMargin - kFixedMargin);
    // 3000 pixels at 300 dpi are 10 inches, or 720 points. The margin-only call passes 0 and must
    // not divide by it.
    if (dpi > 0) {
        layout.pageWidth = int(double(pixelsWide) / dpi * 72);
        layout.pageHeight = int(double(pixelsHigh) / dpi * 72);
    }
    layout.tooLarge = layout.pageWidth > layout.availableWidth || layout.pageHeight > layout.availableHeight;
    // Compares how much of each direction the page fills: 720 by 360 on 559 by 806 gives about
    // 1.29 against 0.45, so the width is the tighter side.
    if (layout.availableWidth > 0 && layout.availableHeight > 0)
        layout.horizontal = double(layout.pageWidth) / layout.availableWidth >=
                            double(layout.pageHeight) / layout.availableHeight;
    return layout;
}

bool FOLPrintPage(FOLController& controller, const FOLDocument& page, QPrinter& printer, std::string& error)
{
    const CCanvasData* canvas = page.getCanvasData();
    if (!canvas) {
        error = "The page has nothing to print.";
        return false;
    }
    // The page composed as the export composes it, at the page's resolution.
    CExportJob job;
    job.nPageIndex = page.getAlbum() ? page.getAlbum()->getIndex(&page) : -1;
    // The flag is on only while the page is composed; its earlier value is put back before the
    // result is checked, so a failure restores it too.
    const bool exportWasOn = controller.m_blExportOn;
    controller.m_blExportOn = true;
    std::unique_ptr<FOLMacCMBitmap> composed = CExportManager().composeFinalPage(page, false, true, job, error);
    controller.m_blExportOn = exportWasOn;
    if (!composed) {
        if (error.empty())
            error = "The page could not be composed for printing.";
        return false;
    }
    const QImage image = FOLImageFromBitmap(*composed);

    // Only the margins of this result are used; its sizes come from an empty sheet and mean
    // nothing.
    const FOLPrintLayout first = FOLPrintLayoutFor({}, 0, 0, 0,
                                                   controller.getProfileString("Talbrook", "PrintLeftMargin", "0.25"),
                                                   controller.getProfileString("Talbrook", "PrintTopMargin", "0.25"));
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(first.leftMargin, first.topMargin, first.rightMargin, first.bottomMargin),
                           QPageLayout::Point);
    printer.setFromTo(1, 1);
    // The printable part of the sheet: the paper less what the printer cannot reach.
    QPageLayout pageLayout = printer.pageLayout();
    // minimumMargins() answers in the layout's own units, so these must be points before the
    // margins are taken off a size in points. This is a copy; the printer's layout does not
    // change.
    pageLayout.setUnits(QPageLayout::Point);
    const QSizeF imageable = pageLayout.fullRect(QPageLayout::Point).size().shrunkBy(pageLayout.minimumMargins());
    const FOLPrintLayout layout = FOLPrintLayoutFor(imageable, image.width(), image.height(), canvas->getDPI(),
                                                    controller.getProfileString("Talbrook", "PrintLeftMargin", "0.25"),
                                                    controller.getProfileString("Talbrook", "PrintTopMargin", "0.25"));
    bool fit = false;
    if (layout.tooLarge) {
        // The answer is the index of the button, so 0 is "Yes".
        fit = FOLMac_Edtr_Alert::ask(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_IMAGEFIT")),
                                     {QStringLiteral("Yes"), QStringLiteral("No")}) == 0;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "The printer could not be started.";
        return false;
    }
    // Printer coordinates start at the margins, in printer dots.
    const double dots = printer.resolution() / 72.0;
    // At 600 dots per inch a point is 600 / 72 dots, so 720 points become 6000 dots.
    QSizeF size(layout.pageWidth, layout.pageHeight);
    // Fitting 720 by 360 into 559 by 806 gives 559 by 279.5. Without it the page keeps its true
    // size and the clip cuts off what runs over on the right and at the bottom.
    if (fit)
        size.scale(QSizeF(layout.availableWidth, layout.availableHeight), Qt::KeepAspectRatio);
    else
        painter.setClipRect(QRectF(0, 0, layout.availableWidth * dots, layout.availableHeight * dots));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size.width() * dots, size.height() * dots), image);
    return painter.end();
}

void FOLPrintDocument(FOLController& controller, const FOLDocument& page, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    // There is just one page to print, so the dialog offers no page range.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string error;
    if (!FOLPrintPage(controller, page, printer, error))
        FOLMac_Edtr_Alert::run(nullptr, QString::fromStdString(error), {QStringLiteral("OK")}, QStringLiteral("Error"));
}
