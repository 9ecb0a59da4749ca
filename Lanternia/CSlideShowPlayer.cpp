#include "CSlideShowPlayer.h"

#include "FOLSlideShowAudio.h"
#include "FOLSlideShowSound.h"
#include "FOLXAtom.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr int kSlideMilliseconds = 5000;

QImage decoded(const std::vector<uint8_t>& bytes)
{
    QImage image;
    if (!bytes.empty())
        image.loadFromData(bytes.data(), int(bytes.size()));
    return image;
}

}  // namespace

CSlideShowPlayer::CSlideShowPlayer(const FOLSlideShowResource& resource, QWidget* parent)
    : QWidget(parent), m_audio(resource.audio)
{
    setWindowTitle(QString::fromStdString(resource.info.Name));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::lightGray);
    setPalette(dark);
    setFocusPolicy(Qt::StrongFocus);

    if (QImage cover = decoded(resource.cover); !cover.isNull())
        m_slides.push_back({QString(), cover});
    for (const FOLSlideShowResource::Page& page : resource.pages) {
        QImage image = decoded(page.preview);
        if (image.isNull())
            continue;  // a page whose frame is missing is not shown
        const std::string& info = page.info;
        m_slides.push_back({QString::fromUtf8(info.substr(0, info.find('\r'))), image});
    }
    if (QImage last = decoded(resource.lastPage); !last.isNull())
        m_slides.push_back({QString(), last});

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    m_address = new QLabel(QString::fromStdString(resource.clientURL), this);
    m_address->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_address);

    m_timer = new QTimer(this);
    m_timer->setInterval(kSlideMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &CSlideShowPlayer::next);
    // Its own size where the screen has room for it with a frame around; on a lower or
    // narrower screen the window manager fits it to the free area, so that the picture, its
    // caption and the address line below stay in sight.
    const QSize own(1024, 800);
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    if (area.isValid() && (own.width() >= area.width() || own.height() >= area.height())) {
        resize(own.boundedTo(area.size()));
        setWindowState(Qt::WindowMaximized);
    } else {
        resize(own);
    }
    if (!m_slides.empty()) {
        showSlide(0);
        m_timer->start();
    }
}

CSlideShowPlayer::~CSlideShowPlayer() = default;

bool CSlideShowPlayer::startSound()
{
    if (m_audio.empty())
        return false;
    // The decoder reads files: the sound goes to a private temporary file first.
    m_audioFile = std::make_unique<QTemporaryFile>();
    if (!m_audioFile->open() ||
        m_audioFile->write(reinterpret_cast<const char*>(m_audio.data()), qint64(m_audio.size())) != qint64(m_audio.size()) ||
        !m_audioFile->flush())
        return false;
    m_sound = std::make_unique<FOLSlideShowSoundPlayer>();
    return m_sound->play(m_audioFile->fileName().toStdString(), kSlideShowSoundFont);
}

void CSlideShowPlayer::showSlide(int index)
{
    if (index < 0 || index >= int(m_slides.size()))
        return;
    m_current = index;
    update();
    emit slideShown(index);
}

void CSlideShowPlayer::next()
{
    if (m_current + 1 < int(m_slides.size())) {
        showSlide(m_current + 1);
        return;
    }
    m_timer->stop();  // the last slide stays
    emit finished();
}

void CSlideShowPlayer::previous() { showSlide(m_current - 1); }

void CSlideShowPlayer::setPaused(bool paused)
{
    m_paused = paused;
    if (paused)
        m_timer->stop();
    else if (m_current + 1 < int(m_slides.size()))
        m_timer->start();
}

void CSlideShowPlayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_current < 0) {
        painter.setPen(Qt::lightGray);
        painter.drawText(rect(), Qt::AlignCenter, tr("This slideshow has no pages."));
        return;
    }
    const Slide& slide = m_slides[size_t(m_current)];
    const int captionHeight = fontMetrics().height() * 2;
    const QRect area = rect().adjusted(0, 0, 0, -2 * captionHeight);
    QSize size = slide.image.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                       size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, slide.image);
    painter.setPen(Qt::lightGray);
    painter.drawText(QRect(0, area.bottom(), width(), captionHeight), Qt::AlignCenter, slide.caption);
}

void CSlideShowPlayer::changeEvent(QEvent* event)
{
    constexpr Qt::WindowStates kWhole = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() == QEvent::WindowStateChange && (static_cast<QWindowStateChangeEvent*>(event)->oldState() & kWhole) &&
        !(windowState() & (kWhole | Qt::WindowMinimized))) {
        // The window manager's frame and its place for the window come after the state, on a
        // busy machine seconds after; the fit follows them for that while, not the user's own
        // moves later.
        m_fitOnScreen = true;
        QTimer::singleShot(0, this, &CSlideShowPlayer::fitOnScreen);
        QTimer::singleShot(5000, this, [this, round = ++m_fitRound] {
            if (round == m_fitRound)
                m_fitOnScreen = false;
        });
    }
    QWidget::changeEvent(event);
}

void CSlideShowPlayer::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_fitOnScreen)
        QTimer::singleShot(0, this, &CSlideShowPlayer::fitOnScreen);
}

void CSlideShowPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fitOnScreen)
        QTimer::singleShot(0, this, &CSlideShowPlayer::fitOnScreen);
}

bool CSlideShowPlayer::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // The frame drawn again around a window taken back from maximised may change no client
    // geometry at all: the window manager's word on its frame is followed as well.
    if (m_fitOnScreen && eventType == "xcb_generic_event_t" && FOLXIsPropertyChange(FOLXConnection(), message, "_NET_FRAME_EXTENTS"))
        QTimer::singleShot(0, this, &CSlideShowPlayer::fitOnScreen);
    return QWidget::nativeEvent(eventType, message, result);
}

void CSlideShowPlayer::fitOnScreen()
{
    if (!m_fitOnScreen || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) ||
        !screen())
        return;
    const QRect area = screen()->availableGeometry();
    // The frame as the window manager has it now: Qt reads a changed frame only later.
    const QRect inside = geometry();
    const QRect known = frameGeometry();
    const QMargins decorations = FOLWindowManagerFrame(windowHandle())
                                     .value_or(QMargins(inside.left() - known.left(), inside.top() - known.top(),
                                                        known.right() - inside.right(), known.bottom() - inside.bottom()));
    QRect frame = inside.marginsAdded(decorations);
    if (decorations.isNull() || area.contains(frame))
        return;  // not framed yet, or already in place
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    setGeometry(frame.marginsRemoved(decorations));
}

void CSlideShowPlayer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space: setPaused(!m_paused); break;
    case Qt::Key_Right: next(); break;
    case Qt::Key_Left: previous(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event);
    }
}
