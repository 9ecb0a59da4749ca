#pragma once
#include "FOLSlideShowBundle.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

#include <vector>

class FOLSlideShowSoundPlayer;
class QLabel;
class QTemporaryFile;
class QTimer;

// The slideshow player's window: the cover, every page for five seconds, the thank-you
// page, the album's name in the title and the client's web address below. Space pauses,
// the arrow keys step, Escape closes.
class CSlideShowPlayer : public QWidget {
    Q_OBJECT
public:
    explicit CSlideShowPlayer(const FOLSlideShowResource& resource, QWidget* parent = nullptr);
    ~CSlideShowPlayer() override;
    // Plays the slideshow's sound along (false without sound, output or decodable audio).
    bool startSound();

    struct Slide {
        QString caption;  // the page's name, empty for the cover and the thank-you page
        QImage image;
    };
    const std::vector<Slide>& slides() const { return m_slides; }
    int currentSlide() const { return m_current; }
    void showSlide(int index);
    void next();
    void previous();
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

signals:
    void slideShown(int index);
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Taken back from maximised, the window manager gives the window the size it had before,
    // which on a low screen was the whole free area inside the frame: the frame, decorations
    // included, is fitted into the free area instead.
    void fitOnScreen();

    std::vector<Slide> m_slides;
    std::vector<uint8_t> m_audio;
    std::unique_ptr<QTemporaryFile> m_audioFile;
    std::unique_ptr<FOLSlideShowSoundPlayer> m_sound;
    QLabel* m_address = nullptr;
    QTimer* m_timer = nullptr;
    int m_current = -1;
    bool m_paused = false;
    bool m_fitOnScreen = false;
    int m_fitRound = 0;
};
