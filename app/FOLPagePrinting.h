#pragma once
#include <QSizeF>

#include <string>

class FOLController;
class FOLDocument;
class QPrinter;
class QWidget;

// Where a printed page goes on the sheet, in points: the margins (left and top from the
// profile's "Talbrook" entries "PrintLeftMargin" and "PrintTopMargin", inches, default
// "0.25"; right and bottom 18), the area left inside the printable part of the sheet and
// the page's own size (both truncated to whole points).
struct FOLPrintLayout {
    double leftMargin = 18;
    double topMargin = 18;
    double rightMargin = 18;
    double bottomMargin = 18;
    int availableWidth = 0;
    int availableHeight = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    // The page does not fit: the user is asked whether to fit it to the sheet or cut it.
    bool tooLarge = false;
    // The axis that overflows most (width / available width >= height / available height).
    bool horizontal = true;
};

// imageable: the printable part of the sheet in points; the page: pixels at dpi.
FOLPrintLayout FOLPrintLayoutFor(const QSizeF& imageable, int pixelsWide, int pixelsHigh, int dpi,
                                 const std::string& leftInches, const std::string& topInches);

// Prints the page on the first sheet of the printer: the page composed at its own
// resolution, upright, at the top and left margins, at its size in points. A page larger
// than the area asks "IDS_IMAGEFIT": "Yes" scales it to fit the sheet, "No" cuts it to the
// area. False, with error, when the page cannot be composed or the printer not started.
bool FOLPrintPage(FOLController& controller, const FOLDocument& page, QPrinter& printer, std::string& error);

// The Print command (printDocument): the print dialog for the page's window, then the page.
// A cancelled dialog prints nothing; a failure is reported with an alert.
void FOLPrintDocument(FOLController& controller, const FOLDocument& page, QWidget* parent);
