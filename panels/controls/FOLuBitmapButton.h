#pragma once
#include <QAbstractButton>
#include <QPixmap>
#include <functional>

// The button of every palette, panel and dialog: drawn from a strip of five equal frames
// stacked vertically (read from the top down: normal, on, pressed, disabled, hover), found
// by the button's title as an image name. Acts as a push, toggle or radio button and keeps
// its own enabled flag; the widget itself stays enabled so that it keeps hearing the pointer.
class FOLuBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Frame { Hover = 0, Disabled = 1, Pressed = 2, On = 3, Normal = 4 };
    enum Type : unsigned short { Push = 0, Toggle = 1, Radio = 2 };

    explicit FOLuBitmapButton(const QString& title = QString(), QWidget* parent = nullptr);

    // Where strips are looked up by name: "<folder>/<name>" with or without an image
    // extension. The application's Resources folder by default.
    static void setImageFolder(const QString& folder);
    // A strip made by the program itself, found by name before the folder is searched.
    static void registerStrip(const QString& name, const QPixmap& strip);
    // Registers a plain strip drawn with a text label, for buttons whose pictures the
    // program draws itself: five rounded faces of the given height. The marked look is the
    // same faces ringed in amber with a corner flag, for a button's alternate strip that
    // says "this applies" (the effects the selected object carries).
    enum class Look { Plain, Marked };
    static void registerTextStrip(const QString& name, const QString& label, int height = 24, Look look = Look::Plain);
    // A strip of the same faces with a picture in each, fitted and centred.
    static void registerIconStrip(const QString& name, const QPixmap& icon, QSize size = QSize(34, 32));
    // A program may hold every button still (the enhancement editor while a path is open):
    // while the guard answers true, presses, drags, releases, hovering and key equivalents
    // change nothing and send nothing. None by default.
    using InputGuard = std::function<bool()>;
    static void setInputGuard(InputGuard guard);
    static bool inputBlocked();

    void useBitmapImageType(int frame);
    void setButtonType(unsigned short type) { m_buttonType = type; }
    unsigned short buttonType() const { return m_buttonType; }
    void setState(int state);
    int state() const { return m_state; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_bIsEnabled; }
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setAlternateTitle(const QString& title) { m_alternateTitle = title; }
    void setHidden(bool hidden);
    void setBorder(bool border);
    bool border() const { return m_bShowBorder; }
    void setRespondFlag(bool respond) { m_bRespondClickInONState = respond; }
    bool respondFlag() const { return m_bRespondClickInONState; }
    // The ordinary key equivalent, refused while disabled and for a radio button that is on.
    bool performKeyEquivalent();

    int currentFrame() const { return m_frame; }
    const QPixmap& strip() const { return m_strip; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A window switched off as a whole (the template panel while a photo is cropped) takes no
    // clicks: its buttons look so.
    void changeEvent(QEvent* event) override;

private:
    bool loadStrip(const QString& name);
    bool isOffToggleOrRadio() const { return (m_buttonType == Toggle || m_buttonType == Radio) && m_state == 0; }

    QString m_title;
    QString m_alternateTitle;
    QPixmap m_strip;
    QPixmap m_image;
    int m_frame = -1;
    int m_state = 0;
    unsigned short m_buttonType = Push;
    bool m_bIsPrevPtInside = false;
    bool m_bShowBorder = false;
    bool m_bIsEnabled = true;
    bool m_bRespondClickInONState = false;
    bool m_bPressed = false;
};
