/*
 * Draws a button from a strip of five stacked frames and runs push, toggle and radio behaviour
 * with its own state. A name leads to a strip, useBitmapImageType cuts one frame out of it into
 * m_image, and paintEvent draws that image. The mouse, state and enable handlers choose the frame,
 * and a release inside the button emits `clicked`. Registered strips, the image folder and the
 * input guard are shared between buttons. m_bIsEnabled is kept apart from Qt's own enabled flag,
 * and both affect what is shown.
 */
#include "FOLuBitmapButton.h"

#include "FOLApplicationFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace {
// Like the two functions below, builds its object at the first call, so it is ready even for a
// caller that runs during static initialisation.
QString& imageFolder()
{
    static QString folder;
    return folder;
}

FOLuBitmapButton::InputGuard& inputGuard()
{
    static FOLuBitmapButton::InputGuard guard;
    return guard;
}

QHash<QString, QPixmap>& registeredStrips()
{
    static QHash<QString, QPixmap> strips;
    return strips;
}
} // namespace

FOLuBitmapButton::FOLuBitmapButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus); // no focus ring
    setMouseTracking(true);
    m_title = title;
    QAbstractButton::setText(title);
    // The strip has to be there first: without one, useBitmapImageType returns at once and the
    // button stays without an image.
    loadStrip(title);
    useBitmapImageType(Normal);
}

void FOLuBitmapButton::setImageFolder(const QString& folder) { imageFolder() = folder; }

namespace {

// A strip of five rounded button faces, from the bottom: hover, disabled, pressed, on,
// normal; `content` draws the word or picture into each. Marked faces carry an amber ring
// and a flag in their upper right corner, plain to see on every face but the disabled one,
// which is faded like its word.
QPixmap faceStrip(int w, int h, const std::function<void(QPainter&, const QRectF&, int frame)>& content,
                  bool marked = false)
{
    const QColor faces[5] = {QColor(214, 228, 250), QColor(200, 200, 200), QColor(120, 140, 170),
                             QColor(160, 190, 235), QColor(236, 236, 236)};
    QPixmap strip(w, h * 5);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int frame = 0; frame < 5; ++frame) {
        // Frame 0 lies lowest: with h = 20 its face starts at y = 81 and that of frame 4 at y = 1.
        // The pixel left free all round keeps outlines out of the neighbouring frames.
        const QRectF band(1, (4 - frame) * h + 1, w - 2, h - 2);
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(faces[frame]);
        painter.drawRoundedRect(band, 4, 4);
        if (marked) {
            const QColor amber = frame == 1 ? QColor(225, 200, 150) : QColor(240, 150, 0);
            painter.setPen(QPen(amber, 3));
            painter.setBrush(Qt::NoBrush);
            // The 3 pixel pen is centred on its path, so an inset of 1.5 keeps the ring inside the
            // face.
            painter.drawRoundedRect(band.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
            const qreal flag = std::min<qreal>(9, band.height() / 2);
            QPainterPath corner;
            corner.moveTo(band.right() - flag, band.top());
            corner.lineTo(band.right(), band.top());
            corner.lineTo(band.right(), band.top() + flag);
            corner.closeSubpath();
            painter.fillPath(corner, amber);
        }
        // Drawn last, over ring and flag. The same painter goes on to the next face, which resets
        // pen and brush only, so `content` must undo other changes such as opacity.
        content(painter, band, frame);
    }
    return strip;
}

} // namespace

void FOLuBitmapButton::registerTextStrip(const QString& name, const QString& label, int height, Look look)
{
    // Indexed by frame like the faces: grey on the disabled one, white on the dark pressed one.
    const QColor inks[5] = {Qt::black, QColor(150, 150, 150), Qt::white, Qt::black, Qt::black};
    QFont font = QApplication::font();
    font.setPointSizeF(8);
    // Six pixels on each side of the label, but at least 26 in all: a label 30 wide gives 42, one
    // 10 wide gives 26.
    const int w = std::max(26, QFontMetrics(font).horizontalAdvance(label) + 12);
    registerStrip(name, faceStrip(w, height, [&](QPainter& painter, const QRectF& band, int frame) {
                      painter.setFont(font);
                      painter.setPen(inks[frame]);
                      painter.drawText(band, Qt::AlignCenter, label);
                  },
                  look == Look::Marked));
}

void FOLuBitmapButton::registerIconStrip(const QString& name, const QPixmap& icon, QSize size)
{
    registerStrip(name, faceStrip(size.width(), size.height(), [&](QPainter& painter, const QRectF& band, int frame) {
                      // Disabled: faded; pressed: a pixel down and right.
                      painter.setOpacity(frame == 1 ? 0.35 : 1.0);
                      // Fits the icon, proportions kept, into the face less 6 pixels each way: for
                      // a size of 32 by 32 the face is 30 by 30, and a 48 by 24 icon is drawn 24
                      // by 12.
                      const QSizeF fitted = QSizeF(icon.size()).scaled(band.size() - QSizeF(6, 6), Qt::KeepAspectRatio);
                      QRectF target(QPointF(), fitted);
                      target.moveCenter(band.center() + (frame == 2 ? QPointF(1, 1) : QPointF()));
                      painter.drawPixmap(target, icon, icon.rect());
                      // Left at 0.35, the opacity would also fade the pressed face, which is
                      // painted next.
                      painter.setOpacity(1.0);
                  }));
}

void FOLuBitmapButton::setInputGuard(InputGuard guard) { inputGuard() = std::move(guard); }

// The guard is asked anew at each input; with no guard set, nothing is blocked.
bool FOLuBitmapButton::inputBlocked() { return inputGuard() && inputGuard()(); }

// A name registered again replaces the strip for later loads; buttons that already loaded it keep
// their copy until they load again.
void FOLuBitmapButton::registerStrip(const QString& name, const QPixmap& strip) { registeredStrips().insert(name, strip); }

// Finds the strip for a name, registered ones before files. On failure it returns false and leaves
// m_strip alone, so a button given a name without a picture keeps the one it had.
bool FOLuBitmapButton::loadStrip(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (auto it = registeredStrips().constFind(name); it != registeredStrips().constEnd()) {
        m_strip = *it;
        return true;
    }
    const QString folder = imageFolder().isEmpty()
        ? QString::fromStdString((FOLApplicationFolder() / "Resources").string())
        : imageFolder();
    // The bare name comes first, for names that carry their own extension. A file that does not
    // load as a picture is passed over and the next extension tried.
    for (const char* ext : {"", ".png", ".tiff", ".tif", ".bmp"}) {
        const QString path = folder + QLatin1Char('/') + name + QLatin1String(ext);
        if (QFileInfo(path).isFile()) {
            QPixmap strip(path);
            if (!strip.isNull()) {
                m_strip = strip;
                return true;
            }
        }
    }
    return false;
}

void FOLuBitmapButton::useBitmapImageType(int frame)
{
    if (m_strip.isNull() || frame < 0 || frame > 4)
        return;
    // Inside a disabled window nothing reaches the button.
    if (!QWidget::isEnabled())
        frame = Disabled;
    // Frame i is the band whose lower edge lies i fifths above the strip's bottom edge.
    const qreal w = m_strip.width();
    const qreal band = m_strip.height() / 5.0;
    // A strip 100 high has bands of 20: frame 0 starts at 80 and frame 4 at 0. If the height is
    // not a multiple of five, the image height is rounded down: 103 gives bands of 20.6 and an
    // image 20 high.
    const qreal top = m_strip.height() - (frame + 1) * band;
    QPixmap image(QSize(int(w), qMax(1, int(band))));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(QRectF(0, 0, w, band), m_strip, QRectF(0, top, w, band));
    painter.end();
    m_image = image;
    m_frame = frame;
    update();
}

void FOLuBitmapButton::setState(int state)
{
    // A disabled button keeps the state it has, and a push button has none to set. No signal is
    // sent; that is left to the mouse release.
    if (!m_bIsEnabled || m_buttonType == Push)
        return;
    m_state = state;
    useBitmapImageType(state != 0 ? On : Normal);
}

// Changes only the button's own flag, not Qt's, so Qt may still deliver input and the handlers
// test the flag themselves. Disabling switches a toggle off for good, while a radio button keeps
// its state and shows it again when enabled.
void FOLuBitmapButton::setEnabled(bool enabled)
{
    if (enabled == m_bIsEnabled)
        return;
    m_bIsEnabled = enabled;
    if (enabled) {
        useBitmapImageType(m_buttonType == Radio && m_state != 0 ? On : Normal);
    } else {
        useBitmapImageType(Disabled);
        if (m_buttonType == Toggle)
            m_state = 0;
    }
}

void FOLuBitmapButton::setTitle(const QString& title)
{
    m_title = title;
    QAbstractButton::setText(title);
    loadStrip(title);
    // Only a push button is redrawn here; a toggle or radio button shows the new strip from its
    // next frame change on.
    if (m_buttonType == Push)
        useBitmapImageType(m_bIsEnabled ? Normal : Disabled);
}

void FOLuBitmapButton::setHidden(bool hidden)
{
    QAbstractButton::setHidden(hidden);
    // Resets the frame, so a push button hidden while hovered or pressed does not come back
    // looking that way. Qt's hide() and show() do not pass through here.
    if (m_buttonType == Push)
        useBitmapImageType(m_bIsEnabled ? Normal : Disabled);
}

void FOLuBitmapButton::setBorder(bool border)
{
    if (m_buttonType != Radio || !m_bIsEnabled)
        return;
    m_bShowBorder = border;
    // The border is a second strip, not something drawn. If the alternate title has no strip, the
    // present one stays.
    loadStrip(border ? m_alternateTitle : m_title);
    useBitmapImageType(m_state != 0 ? On : Normal);
}

bool FOLuBitmapButton::performKeyEquivalent()
{
    // A radio button that is on is already chosen, so the key does nothing.
    if (inputBlocked() || !m_bIsEnabled || (m_buttonType == Radio && m_state != 0))
        return false;
    click();
    return true;
}

QSize FOLuBitmapButton::sizeHint() const
{
    if (!m_image.isNull())
        return m_image.size();
    return {32, 32};
}

void FOLuBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_image.isNull())
        painter.drawPixmap(rect(), m_image);
}

void FOLuBitmapButton::mousePressEvent(QMouseEvent* event)
{
    if (inputBlocked() || !m_bIsEnabled || event->button() != Qt::LeftButton)
        return;
    // A radio button that is on takes a press only if m_bRespondClickInONState is set. Otherwise
    // m_bPressed stays false and the release that follows is ignored.
    const bool radioOnResponds = m_buttonType == Radio && m_state == 1 && m_bRespondClickInONState;
    if (m_buttonType == Push || isOffToggleOrRadio() || radioOnResponds) {
        useBitmapImageType(Pressed);
        m_bIsPrevPtInside = true;
        m_bPressed = true;
    } else if (m_buttonType == Toggle) {
        m_bPressed = true; // an ON toggle is pressed without a frame change
    }
}

void FOLuBitmapButton::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves arrive without a button held, so m_bPressed sorts out real
    // drags. Toggles and radio buttons that are on keep their frame during a drag.
    if (inputBlocked() || !m_bPressed || !m_bIsEnabled || m_buttonType > Radio || (m_buttonType != Push && m_state != 0))
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // The frame changes only when the pointer crosses the edge, not at every move.
    if (inside && !m_bIsPrevPtInside) {
        useBitmapImageType(Pressed);
        m_bIsPrevPtInside = true;
    } else if (!inside && m_bIsPrevPtInside) {
        useBitmapImageType(Hover);
        m_bIsPrevPtInside = false;
    }
}

void FOLuBitmapButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (inputBlocked() || !m_bIsEnabled || event->button() != Qt::LeftButton || !m_bPressed)
        return;
    // Cleared before the position is tested, so a release outside ends the press without a click.
    m_bPressed = false;
    if (!rect().contains(event->position().toPoint()))
        return;
    switch (m_buttonType) {
    case Push:
        useBitmapImageType(Normal);
        break;
    case Toggle:
        setState(m_state != 0 ? 0 : 1);
        break;
    case Radio:
        // A click never switches a radio button off; one already on just goes back from the
        // pressed frame.
        if (m_state == 0)
            setState(1);
        else
            useBitmapImageType(On);
        break;
    default:
        return;
    }
    // Sent last, so a receiver that asks the button finds its new state and frame.
    emit clicked(m_state != 0);
}

void FOLuBitmapButton::enterEvent(QEnterEvent*)
{
    if (inputBlocked() || !m_bIsEnabled)
        return;
    // Toggles and radio buttons that are on keep their frame, since the hover frame would hide
    // that they are on.
    if (m_buttonType == Push || isOffToggleOrRadio())
        useBitmapImageType(Hover);
}

void FOLuBitmapButton::leaveEvent(QEvent*)
{
    if (!inputBlocked() && m_bIsEnabled && (m_buttonType == Push || isOffToggleOrRadio()))
        useBitmapImageType(Normal);
}

void FOLuBitmapButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // A press under way is dropped, so a release arriving after the button is enabled again does
    // not count as a click.
    m_bPressed = false;
    if (!m_bIsEnabled)
        useBitmapImageType(Disabled);
    else
        useBitmapImageType(m_buttonType != Push && m_state != 0 ? On : Normal);
}

void FOLuBitmapButton::keyPressEvent(QKeyEvent* event)
{
    // Qt's flag may still be on while the button's own is off, and the base class would then
    // answer the key.
    if (inputBlocked() || !m_bIsEnabled)
        return;
    QAbstractButton::keyPressEvent(event);
}
