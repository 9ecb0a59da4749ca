/*
 * Lays out and fills three read-only windows of caption and value rows that widen for long texts.
 * A fill call measures its long texts, passes the widths to a sizing struct that widens
 * rectangles, stores the values and then calls layOut, which places the rows from the top and
 * fixes the window's size. The sizing structs keep running totals, so order matters: mask line,
 * frame line, then file name in the image window, and name before path in the other two. Paths are
 * kept whole in members and shortened for their labels at each layout.
 */
#include "FOLMacInfoPanels.h"

#include "FOLScreenGeometry.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

QString localized(const char* key) { return QString::fromStdString(FOLLocalizedString(key)); }

// Cuts toward zero, so a difference of 119.9 widens by 119.
double whole(double x) { return std::trunc(x); }

constexpr double kCaptionX = 15;
constexpr double kCaptionWidth = 130;
constexpr double kValueX = kCaptionX + kCaptionWidth + 5;
constexpr double kRowHeight = 20;
constexpr double kRowGap = 6;
constexpr double kMargin = 15;
constexpr double kButtonHeight = 28;

// Value labels wrap and can be selected for copying; captions do neither.
QLabel* makeLabel(QWidget* parent, bool value)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(value);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (value)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Lays rows out from the top: each row as high as its value field says, or as its wrapped
// text needs in the font it is shown in, which the measured width does not always foretell.
double placeRow(QLabel* caption, QLabel* value, const FOLInfoRect& field, double top)
{
    // The field's y is ignored, since rows stack from top. With top 15 and a wrapped text 34 high
    // in a 20-point field, the row becomes 34 high and the next one starts at 15 + 34 + 6 = 55.
    double h = std::max(kRowHeight, field.height);
    // Once showPath has turned wrapping off for a path label, its row keeps the field's height.
    if (value->wordWrap())
        h = std::max(h, double(value->heightForWidth(int(std::lround(field.width)))));
    if (caption)
        caption->setGeometry(int(kCaptionX), int(top), int(kCaptionWidth), int(kRowHeight));
    value->setGeometry(int(field.x), int(top), int(std::lround(field.width)), int(std::lround(h)));
    return top + h + kRowGap;
}

// A path on one line of its field: shortened in its middle where the field is narrower, the
// whole path in the tool tip. Wrapped, a path broke at a space and lost its second line.
void showPath(QLabel* label, const QString& path)
{
    // Works from the label's present width, so placeRow must have set the geometry first. The text
    // is cut anew from the whole path at each call, not from the label's own shortened text.
    label->setWordWrap(false);
    label->setToolTip(path);
    label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, label->contentsRect().width()));
}

} // namespace

// Text that ends exactly at a line's end needs no further line, hence the step back on a zero
// remainder. With L = 630, a width of 630 gives 1 - 1 = 0, 631 gives 1, 1260 gives 1 and 1261
// gives 2. Width 0 comes to -1 and is raised to 0. L must not be 0, as it divides.
int FOLInfoExtraLines(double w, int L)
{
    const long long n = static_cast<long long>(whole(w));
    int lines = int(n / L);
    if (n % L == 0)
        --lines;
    return std::max(0, lines);
}

// Widths up to 280 change no rectangle but still set the flag. From there to 500 the field grows
// to the text: 400 on a 280-point field adds 120 to field and window, and ioffsetalpha keeps that
// 120 for the later calls. Beyond 500 both grow by a flat 300, and m_blIsmodifyWin tells the later
// calls that the window already has it.
void FOLImageInfoSizing::sizeAlpha(double w, double h)
{
    FOLInfoRect& r = alphapath;
    if (w > 280 && w <= 500) {
        ioffsetalpha = int(whole(w - r.width));
        frame.width += ioffsetalpha;
        r.width += ioffsetalpha;
    } else if (w > 500) {
        m_blIsmodifyWin = true;
        frame.width += 300;
        r.width += 300;
        iMulfactalpha = FOLInfoExtraLines(w, 630);
        // The origin is at the bottom left, so taking from y what is added to the height keeps the
        // top edge in place and lets the field grow downward.
        r.height += iMulfactalpha * h;
        r.y -= iMulfactalpha * h;
    }
    m_blsAlphaSet = true;
}

void FOLImageInfoSizing::sizeFrame(double w, double h)
{
    if (!m_blsAlphaSet) {
        // The frame takes the first extra line, with the mask line's counters.
        sizeAlpha(w, h);
        // sizeAlpha has just set the flag, which stands for a mask line. There is none here, and
        // setFrameData picks its row by this flag.
        m_blsAlphaSet = false;
        return;
    }
    // Below a wrapped mask line.
    frmPath.y -= iMulfactalpha * h;
    otlframe.y -= iMulfactalpha * h;
    FOLInfoRect& r = frmPath;
    if (w > 280 && w <= 500) {
        if (!m_blIsmodifyWin) {
            int d = int(whole(w - r.width));
            // The window already has the mask line's widening, so only the rest is added: after a
            // mask offset of 120, a text of 450 gives 170 - 120 = 50, and the window ends 170
            // wider than it began.
            if (d > ioffsetalpha)
                d -= ioffsetalpha;
            ioffsetfrm = d;
            frame.width += d;
            r.width += d;
        } else {
            // The window has had its 300 already, so only the field grows.
            r.width += 300;
        }
    } else if (w > 500) {
        // Brings the window's total widening to 300: after a mask offset of 120 it adds 180.
        if (!m_blIsmodifyWin)
            frame.width += ioffsetalpha > 0 ? 300 - ioffsetalpha : 300;
        m_blIsmodifyWin = true;
        r.width += 300;
        iMulfactfrm = FOLInfoExtraLines(w, 630);
        r.height += iMulfactfrm * h;
        r.y -= iMulfactfrm * h;
    }
}

// Runs last and takes off what the extra lines have already added to the window. Its own extra
// text lines also raise the window's height, which the other two calls leave to layOut.
void FOLImageInfoSizing::sizeFileName(double w, double h)
{
    FOLInfoRect& r = imagefileName;
    if (w > 280 && w <= 500) {
        if (!m_blIsmodifyWin) {
            int d = int(whole(w - r.width));
            if (ioffsetfrm > 0 && d > ioffsetfrm)
                d -= ioffsetfrm;
            if (ioffsetalpha > 0 && d > ioffsetalpha)
                d -= ioffsetalpha;
            frame.width += d;
            r.width += d;
        } else {
            r.width += 300;
        }
    } else if (w > 500) {
        // Offsets of 120 and 50 leave 130 to add, so the window is again 300 wider in total.
        if (!m_blIsmodifyWin)
            frame.width += (ioffsetalpha > 0 || ioffsetfrm > 0) ? 300 - (ioffsetalpha + ioffsetfrm) : 300;
        r.width += 300;
        iMulfact = FOLInfoExtraLines(w, 630);
        frame.height += iMulfact * h;
        r.height += iMulfact * h;
    }
}

// Sets widened in both branches so that sizePath, run next, does not widen the window again. At
// 400 the field goes from 230 to 400 and the window gains 170; at 581 both gain 300 in width and
// one text line in height.
void FOLPageInfoSizing::sizeName(double w, double h)
{
    FOLInfoRect& r = projName;
    if (w > 230 && w <= 500) {
        const double d = whole(w - r.width);
        window.width += d;
        r.width += d;
        widened = true;
    } else if (w > 500) {
        window.width += 300;
        r.width += 300;
        const int n = FOLInfoExtraLines(w, 580);
        window.height += n * h;
        r.height += n * h;
        widened = true;
    }
}

void FOLPageInfoSizing::sizePath(double w, double h)
{
    FOLInfoRect& r = projPath;
    // In this middle band a path widens the window only if the name has not; otherwise its field
    // keeps its width and showPath shortens the path to fit.
    if (w > 230 && w <= 500 && !widened) {
        const double d = whole(w - r.width);
        window.width += d;
        r.width += d;
    } else if (w > 500) {
        if (!widened)
            window.width += 300;
        r.width += 300;
        const int n = FOLInfoExtraLines(w, 580);
        otlProjPath.y += n * h;
        window.height += n * h;
        r.height += n * h;
    }
}

// The font is built inside the returned function, so each measurement follows the application font
// size of that moment. The height is one line's, whatever the text; an empty text measures 0 wide
// and so widens nothing.
FOLTextMeasure FOLInfoTextMeasure()
{
    return [](const QString& text) {
        QFont font(QStringLiteral("Lucida Grande"));
        font.setPointSizeF(QApplication::font().pointSizeF());
        const QFontMetricsF metrics(font);
        return QSizeF(metrics.horizontalAdvance(text), metrics.height());
    };
}

// --- image window --------------------------------------------------------------------

FOLMacImageInfoPanel::FOLMacImageInfoPanel(QWidget* parent, FOLTextMeasure measure)
    : QDialog(parent), m_measure(std::move(measure))
{
    setObjectName(QStringLiteral("FOLMacImageInfoPanel"));
    setWindowTitle(localized("ID_MENU_VImageInforamtion"));
    otlCfilename = makeLabel(this, false);
    otlCfilename->setText(localized("IDS_LBL_FILENAME"));
    imagefileName = makeLabel(this, true);
    otlCdimension = makeLabel(this, false);
    otlCdimension->setText(localized("IDS_IMG_Dimension"));
    imageDimension = makeLabel(this, true);
    otlCdpi = makeLabel(this, false);
    otlCdpi->setText(localized("IDS_PAGE_DPI"));
    imageDpi = makeLabel(this, true);
    alphaShape = makeLabel(this, false);
    alphapath = makeLabel(this, true);
    otlframe = makeLabel(this, false);
    frmPath = makeLabel(this, true);
    // Hidden until a path arrives; layOut leaves out an extra row while its value label is hidden.
    for (QLabel* extra : {alphaShape, alphapath, otlframe, frmPath})
        extra->hide();
    otlOkButton = new QPushButton(localized("OK"), this);
    otlOkButton->setDefault(true);
    connect(otlOkButton, &QPushButton::clicked, this, &QDialog::accept);

    const double fieldWidth = 280;
    // The starting width is 150 + 280 + 15 = 445, and 190 is the least height, which layOut keeps.
    m_sizing.frame = {0, 0, kValueX + fieldWidth + kMargin, 190};
    m_sizing.imagefileName = {kValueX, 160, fieldWidth, kRowHeight};
    m_sizing.alphapath = {kValueX, 82, fieldWidth, kRowHeight};
    m_sizing.frmPath = {kValueX, 56, fieldWidth, kRowHeight};
    m_sizing.otlframe = {kCaptionX, 56, kCaptionWidth, kRowHeight};
    layOut();
}

void FOLMacImageInfoPanel::showWindow() { show(); }

// Belongs before setFrameData: the flag set here sends the frame's path to the second extra row
// instead of this one.
void FOLMacImageInfoPanel::setAlpha(const QString& maskPath)
{
    // m_measure must hold a function, because calling an empty std::function throws
    // std::bad_function_call.
    const QSizeF size = m_measure(maskPath);
    m_sizing.sizeAlpha(size.width(), size.height());
    alphaShape->setText(localized("IDS_IMAGEINFO_ALPHASHAPE"));
    m_alphaLine = maskPath;
    alphaShape->show();
    alphapath->show();
    layOut();
}

void FOLMacImageInfoPanel::setFrameData(const QString& framePath)
{
    const QSizeF size = m_measure(framePath);
    const bool belowMask = m_sizing.m_blsAlphaSet;
    m_sizing.sizeFrame(size.width(), size.height());
    // Without a mask the frame takes the first extra row, with its own caption text, so no gap is
    // left above it.
    QLabel* caption = belowMask ? otlframe : alphaShape;
    QLabel* value = belowMask ? frmPath : alphapath;
    caption->setText(localized("IDS_IMAGEINFO_FRAME"));
    (belowMask ? m_frameLine : m_alphaLine) = framePath;
    caption->show();
    value->show();
    m_frameSet = true;
    layOut();
}

// Belongs after setAlpha and setFrameData, whose offsets sizeFileName takes into account. The
// rectangles keep their growth between calls, so a second long path starts from the widened field.
void FOLMacImageInfoPanel::fillImageInfo(const QString& path, const QString& dimensions, const QString& dpi)
{
    const QSizeF size = m_measure(path);
    m_sizing.sizeFileName(size.width(), size.height());
    m_imagePath = path;
    imageDimension->setText(dimensions);
    imageDpi->setText(dpi);
    layOut();
}

void FOLMacImageInfoPanel::showImageInfo(const QString& path, const QString& dimensions, const QString& dpi)
{
    fillImageInfo(path, dimensions, dpi);
    exec();
}

void FOLMacImageInfoPanel::layOut()
{
    double top = kMargin;
    top = placeRow(otlCfilename, imagefileName, m_sizing.imagefileName, top);
    top = placeRow(otlCdimension, imageDimension, {kValueX, 0, m_sizing.imagefileName.width, kRowHeight}, top);
    top = placeRow(otlCdpi, imageDpi, {kValueX, 0, m_sizing.imagefileName.width, kRowHeight}, top);
    // isHidden asks whether the label itself was hidden. isVisible would be false for a child of a
    // window not yet shown, and the row would be left out.
    if (!alphapath->isHidden())
        top = placeRow(alphaShape, alphapath, m_sizing.alphapath, top);
    if (!frmPath->isHidden())
        top = placeRow(otlframe, frmPath, m_sizing.frmPath, top);
    showPath(imagefileName, m_imagePath);
    showPath(alphapath, m_alphaLine);
    showPath(frmPath, m_frameLine);
    top += kRowGap;
    const double width = m_sizing.frame.width;
    otlOkButton->setGeometry(int(width - kMargin - 80), int(top), 80, int(kButtonHeight));
    // With rows 20 high, three rows need 15 + 78 + 6 + 28 + 15 = 142, so 190 holds; all five need
    // 194 and the window grows to that.
    const double height = std::max(m_sizing.frame.height, top + kButtonHeight + kMargin);
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    // Widened for its paths after it was placed, it would reach past the screen's edge.
    if (isVisible())
        FOLKeepWindowInside(this, FOLMainScreenAvailableFrame());
}

// --- page and project windows ------------------------------------------------------------

FOLMacInfoRowsPanel::FOLMacInfoRowsPanel(QWidget* parent, FOLTextMeasure measure, const QString& titleKey,
                                         const QList<QPair<QString, QString>>& rows)
    : QDialog(parent), m_measure(std::move(measure))
{
    setWindowTitle(QString::fromStdString(FOLLocalizedString(titleKey.toStdString())));
    for (const auto& [field, key] : rows) {
        QLabel* caption = makeLabel(this, false);
        caption->setText(QString::fromStdString(FOLLocalizedString(key.toStdString())));
        QLabel* value = makeLabel(this, true);
        value->setObjectName(field);
        // Both lists are filled together: m_fields[i] names the row in m_rows[i], and the lookups
        // by name rely on the matching index.
        m_rows.append(qMakePair(caption, value));
        m_fields.append(field);
    }
    otlTok = new QPushButton(localized("OK"), this);
    otlTok->setToolTip(localized("OK"));
    otlTok->setDefault(true);
    connect(otlTok, &QPushButton::clicked, this, &QDialog::accept);
    const double fieldWidth = 230;
    m_sizing.window = {0, 0, kValueX + fieldWidth + kMargin, 0};
    m_sizing.projName = {kValueX, 0, fieldWidth, kRowHeight};
    m_sizing.projPath = {kValueX, 0, fieldWidth, kRowHeight};
    m_sizing.otlProjPath = {kCaptionX, 0, kCaptionWidth, kRowHeight};
    // Matches what layOut reaches with its rows at 20 points: six rows give 15 + 156 + 6 + 28 + 15
    // = 220.
    m_sizing.window.height = kMargin + rows.size() * (kRowHeight + kRowGap) + kRowGap + kButtonHeight + kMargin;
    layOut();
}

// An unknown field gives an empty string. For projPath the result is the label's text, which may
// be the shortened path and not the whole one.
QString FOLMacInfoRowsPanel::value(const QString& field) const
{
    const int at = m_fields.indexOf(field);
    return at < 0 ? QString() : m_rows[at].second->text();
}

// An unknown field is passed over silently, so the name must match one in the window's row list.
void FOLMacInfoRowsPanel::setValue(const QString& field, const QString& text)
{
    const int at = m_fields.indexOf(field);
    if (at >= 0)
        m_rows[at].second->setText(text);
}

void FOLMacInfoRowsPanel::showWindow() { show(); }

// Sizes the name first because sizePath reads the widened flag. It places nothing itself: the
// caller sets the other values and then calls layOut.
void FOLMacInfoRowsPanel::fillNameAndPath(const QString& name, const QString& path)
{
    const QSizeF nameSize = m_measure(name);
    m_sizing.sizeName(nameSize.width(), nameSize.height());
    setValue(QStringLiteral("projName"), name);
    const QSizeF pathSize = m_measure(path);
    m_sizing.sizePath(pathSize.width(), pathSize.height());
    // Shown on one line as it is laid out.
    m_path = path;
}

void FOLMacInfoRowsPanel::layOut()
{
    double top = kMargin;
    // The other rows take the wider of the two fields, so they use the room a long name or path
    // has opened.
    const double plainWidth = std::max(m_sizing.projName.width, m_sizing.projPath.width);
    for (int i = 0; i < m_rows.size(); ++i) {
        FOLInfoRect field{kValueX, 0, plainWidth, kRowHeight};
        if (m_fields[i] == QLatin1String("projName"))
            field = m_sizing.projName;
        else if (m_fields[i] == QLatin1String("projPath"))
            field = m_sizing.projPath;
        top = placeRow(m_rows[i].first, m_rows[i].second, field, top);
        if (m_fields[i] == QLatin1String("projPath"))
            showPath(m_rows[i].second, m_path);
    }
    top += kRowGap;
    const double width = m_sizing.window.width;
    otlTok->setGeometry(int(width - kMargin - 80), int(top), 80, int(kButtonHeight));
    const double height = std::max(m_sizing.window.height, top + kButtonHeight + kMargin);
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
}

// The list's order is the order on screen. The first string of each pair is the name by which
// fillPageInfo and the base class find the row, so a renamed field must change in all these
// places.
FOLMacPageInfoPanel::FOLMacPageInfoPanel(QWidget* parent, FOLTextMeasure measure)
    : FOLMacInfoRowsPanel(parent, std::move(measure), QStringLiteral("ID_MENU_VPageInformation"),
                          {{"projName", "IDS_PROJECT_NAME"},
                           {"projPath", "IDS_PROJECT_PATH"},
                           {"projPageNo", "IDS_PAGE_NO"},
                           {"pageNoPhotos", "IDS_NO_OF_UNIQUE_PHOTOS"},
                           {"projDimensions", "IDS_PAGE_DIMENSIONS"},
                           {"projDpi", "IDS_PAGE_DPI"}})
{
    setObjectName(QStringLiteral("FOLMacPageInfoPanel"));
}

void FOLMacPageInfoPanel::fillPageInfo(const QString& name, const QString& path, const QString& pageNo,
                                       const QString& photos, const QString& dimensions, const QString& dpi)
{
    fillNameAndPath(name, path);
    setValue(QStringLiteral("projPageNo"), pageNo);
    setValue(QStringLiteral("pageNoPhotos"), photos);
    setValue(QStringLiteral("projDimensions"), dimensions);
    setValue(QStringLiteral("projDpi"), dpi);
    // Comes last, because the heights of wrapped rows depend on the texts just set.
    layOut();
}

// The values must be in place before exec, which does not return until the window is closed.
void FOLMacPageInfoPanel::showPageInfo(const QString& name, const QString& path, const QString& pageNo,
                                       const QString& photos, const QString& dimensions, const QString& dpi)
{
    fillPageInfo(name, path, pageNo, photos, dimensions, dpi);
    exec();
}

// Eight rows make the starting height 15 + 208 + 6 + 28 + 15 = 272.
FOLMacProjectInfoPanel::FOLMacProjectInfoPanel(QWidget* parent, FOLTextMeasure measure)
    : FOLMacInfoRowsPanel(parent, std::move(measure), QStringLiteral("ID_MENU_VProjectInformation"),
                          {{"projName", "IDS_PROJECT_NAME"},
                           {"projPath", "IDS_PROJECT_PATH"},
                           {"projNoPages", "IDS_NOOfPAGE"},
                           {"projNoPhotos", "IDS_NO_OF_UNIQUE_PHOTOS"},
                           {"projSize", "IDS_PROJECT_SIZE"},
                           {"projDimensions", "IDS_PAGE_DIMENSIONS"},
                           {"projDpi", "IDS_PAGE_DPI"},
                           {"otlprojVersion", "IDS_PROJECT_VERSION"}})
{
    setObjectName(QStringLiteral("FOLMacProjectInfoPanel"));
}

void FOLMacProjectInfoPanel::fillProjectInfo(const QString& name, const QString& path, const QString& pages,
                                             const QString& photos, const QString& size, const QString& dimensions,
                                             const QString& dpi)
{
    fillNameAndPath(name, path);
    setValue(QStringLiteral("projNoPages"), pages);
    setValue(QStringLiteral("projNoPhotos"), photos);
    setValue(QStringLiteral("projSize"), size);
    setValue(QStringLiteral("projDimensions"), dimensions);
    setValue(QStringLiteral("projDpi"), dpi);
    // The version comes from setAlbumVersion and not from the arguments, so that call must come
    // first; without it the row stays blank.
    setValue(QStringLiteral("otlprojVersion"), m_version);
    layOut();
}

void FOLMacProjectInfoPanel::showProjectInfo(const QString& name, const QString& path, const QString& pages,
                                             const QString& photos, const QString& size, const QString& dimensions,
                                             const QString& dpi)
{
    fillProjectInfo(name, path, pages, photos, size, dimensions, dpi);
    exec();
}
