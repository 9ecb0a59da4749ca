#include "FOLCanvasDrawing.h"

#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "FOLMacCMBitmap.h"
#include "FOLPictureGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace FOLCanvasDrawing {

std::optional<int> qualityValue(double pictureWidth, double pictureHeight, float frameWidth, float frameHeight)
{
    const double area = std::trunc(double(frameWidth)) * std::trunc(double(frameHeight));
    if (area == 0)
        return std::nullopt;
    return int(std::trunc(std::trunc(pictureWidth) * std::trunc(pictureHeight) / area * 300.0));
}

namespace {

// The pixel size its file states, read once per version of the file: the page is drawn
// often, its pictures change seldom.
std::optional<FOLSize> pictureSizeOf(const std::string& path)
{
    struct Known {
        std::filesystem::file_time_type time;
        std::uintmax_t bytes = 0;
        std::optional<FOLSize> size;
    };
    thread_local std::unordered_map<std::string, Known> known;
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    const std::uintmax_t bytes = ec ? 0 : std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    auto it = known.find(path);
    if (it == known.end() || it->second.time != time || it->second.bytes != bytes)
        it = known.insert_or_assign(path, Known{time, bytes, FOLPictureSizeOf(path)}).first;
    return it->second.size;
}

// The pixels of the picture that the photo shows: the whole picture, or its crop window,
// which is kept in the units of the picture's size as the photo last read it.
std::optional<FOLSize> shownPixels(const CPaintPhoto& photo)
{
    std::optional<FOLSize> picture = pictureSizeOf(photo.getPhotoFileName());
    // A picture drawn in the place of a missing file is judged by the size the photo keeps.
    const FOLSize kept = photo.m_structImgInfo.m_nImageSize;
    if (!picture && kept.width > 0 && kept.height > 0)
        picture = kept;
    if (!picture)
        return std::nullopt;
    const int turn = photo.m_iRotateAngelB4Crop;
    if (turn != 0)
        picture = FOLTurnedPictureSize(*picture, turn);
    if (photo.m_iShape == 0)
        return picture;
    const FOLSize window = photo.m_rcShapeRect.size;
    FOLSize read = photo.m_structImgInfo.m_nImageSize;
    if (turn != 0)
        read = FOLTurnedPictureSize(read, turn);
    if (read.width <= 0 || read.height <= 0)
        return window;
    return FOLSize{window.width * picture->width / read.width, window.height * picture->height / read.height};
}

} // namespace

std::optional<int> qualityOf(const CPaintPhoto& photo)
{
    const FOLRect r = photo.getPosition();
    const FOLMacCMBitmap* bitmap = photo.m_pBmpImage.get();
    if (!bitmap || bitmap->isEmpty())
        return std::trunc(r.size.width) * std::trunc(r.size.height) == 0 ? std::nullopt : std::optional<int>(0);
    if (const std::optional<FOLSize> shown = shownPixels(photo))
        return qualityValue(shown->width, shown->height, r.size.width, r.size.height);
    // A picture whose file states no size: its working copy, enlarged by the copy's divisor.
    const float factor = g_ExportDetails().GetReductionFactor();
    const double k = factor > 0 ? std::max(1L, std::lround(1.0 / factor)) : 1;
    return qualityValue(bitmap->pixelsWide() * k, bitmap->pixelsHigh() * k, r.size.width, r.size.height);
}

std::optional<int> qualityLevel(int q)
{
    if (q < 0)
        return std::nullopt;
    if (q > 254)
        return 1;
    if (q >= 128)
        return 2;
    if (q >= 65)
        return 3;
    if (q >= 33)
        return 4;
    return 5;
}

Warning warningFor(int q)
{
    if (q < 0 || q > 64)
        return Warning::None;
    return q >= 33 ? Warning::Orange : Warning::Red;
}

QString warningToolTip(Warning warning)
{
    switch (warning) {
    case Warning::Orange:
        return QStringLiteral("There could be loss of quality in the finished print");
    case Warning::Red:
        return QStringLiteral("The Photo is not suitable for the required format");
    case Warning::None:
        break;
    }
    return {};
}

bool isPlaceholder(const CPaintPhoto& photo)
{
    if (photo.m_nPaintImg != 0)
        return false;
    const QString file = QString::fromStdString(photo.getPhotoFileName());
    for (const std::string& placeholder : {g_CommonInterface().Get_H_Dummy_Path(), g_CommonInterface().Get_V_Dummy_Path()}) {
        if (!placeholder.empty() && file.compare(QString::fromStdString(placeholder), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString caption(const QString& project, const QString& page, const QString& description)
{
    const QString name = project.size() > 50 ? project.left(50) + QStringLiteral("...") : project;
    return QStringLiteral("%1 : %2 -- %3").arg(name, page, description);
}

void drawPlaceholderNumber(QPainter& painter, const FOLPoint& c, int number, float zoom)
{
    painter.save();
    const double d = 36.0 / zoom;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(c.x - d / 2, c.y - d / 2, d, d));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(18.0 / zoom + 10))));
    const QString text = QString::number(number);
    // Numbers from 10 on are measured with the default font, as the caption of old did.
    const QFontMetricsF metrics(number <= 9 ? font : QFont());
    const double t = metrics.horizontalAdvance(text);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text origin is its top-left corner in the flipped view.
    const QFontMetricsF drawn(font);
    painter.drawText(QPointF(c.x - 14.0 / zoom + t / 2, c.y - 13.0 / zoom + drawn.ascent()), text);
    painter.restore();
}

FOLRect warningSignArea(const FOLPoint& c) { return FOLMakeRect(c.x - 110, c.y - 100, 220, 240); }

// The outer triangle reaches 200 from the centre every way, its shadow 5 further right and
// up; half its pen's width and a unit of smoothing around.
FOLRect warningSignBounds(const FOLPoint& c) { return FOLMakeRect(c.x - 202, c.y - 207, 409, 409); }

void drawWarningSign(QPainter& painter, const FOLPoint& c, Warning warning)
{
    if (warning == Warning::None)
        return;
    const QColor colour = warning == Warning::Orange ? QColor(255, 165, 0) : QColor(Qt::red);
    auto triangle = [&](double top, double dx, double bottom) {
        QPainterPath path;
        path.moveTo(c.x, c.y + top);
        path.lineTo(c.x + dx, c.y + bottom);
        path.lineTo(c.x - dx, c.y + bottom);
        path.closeSubpath();
        return path;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow: the outer triangle again, offset (5, -5), white at 0.6.
    const QPainterPath outer = triangle(-200, 200, 200);
    painter.fillPath(outer.translated(5, -5), QColor(255, 255, 255, 153));
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    painter.drawPath(outer);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(triangle(-100, 110, 140));
    painter.setPen(QPen(Qt::black, 10));
    painter.drawLine(QPointF(c.x, c.y - 30), QPointF(c.x, c.y + 70));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(c.x - 9, c.y + 90, 20, 15));
    painter.restore();
}

} // namespace FOLCanvasDrawing
