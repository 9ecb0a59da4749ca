#pragma once
#include <QColor>
#include <QFileDialog>
#include <QPushButton>
#include <functional>

// A push button that looks different while the pointer is over it and can widen itself by
// 10 points to the left (its right edge stays).
class FOLButton : public QPushButton {
    Q_OBJECT
public:
    explicit FOLButton(const QString& title = QString(), QWidget* parent = nullptr);
    void setClicked(int clicked) { m_iClicked = clicked; }
    int iClicked() const { return m_iClicked; }
    void increaseWidth();
    void decreaseWidth();
    bool isHoverLook() const { return m_hover; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_iClicked = 0;
    bool m_hover = false;
};

// A borderless picture button that works as one of a set of tabs: the pictures
// "BtnNormal.bmp", "BtnMouseover.bmp" and "BtnSelect.bmp" of the Resources folder, the
// title drawn over them. Pressing one resets its siblings with another tag.
class FoliantoAlbmButton : public QPushButton {
    Q_OBJECT
public:
    explicit FoliantoAlbmButton(const QString& title = QString(), QWidget* parent = nullptr);
    void initializeButtonWithFlag(bool selected);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void resetImage();
    // The picture shown now: "BtnSelect.bmp", "BtnMouseover.bmp" or "BtnNormal.bmp".
    QString currentImageName() const;
    bool isSelected() const { return bFlagMouseDown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setButtonImage();

    int m_tag = 0;
    bool bFlagMouseDown = false;
    bool bFlagMouseEntered = false;
    bool bFlagMouseExited = true;
    QPixmap m_image;
};

// A colour well that tells its owner the moment it is activated, before any colour is
// chosen, then offers the colour dialog.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void activate(bool exclusive);

signals:
    void activated();
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
};

// A save panel that asks about the file it will write, which may be named otherwise than the
// name typed: Save with a file already there under that name asks first, and No leaves the
// panel up for another name.
class FOL_Mac_AskingSavePanel : public QFileDialog {
    Q_OBJECT
public:
    using Written = std::function<QString(const QString& chosen)>;
    // Whether a file may not be written at all (having told the user why): asked before the
    // question about replacing it.
    using Refusal = std::function<bool(const QString& written)>;
    explicit FOL_Mac_AskingSavePanel(QWidget* parent = nullptr, const QString& title = QString(),
                                     const QString& folder = QString());
    void setWritten(Written written) { m_written = std::move(written); }
    void setRefusal(Refusal refusal) { m_refusal = std::move(refusal); }

protected:
    void accept() override;

private:
    Written m_written;
    Refusal m_refusal;
};

// The one save panel the programs share, so its settings persist between uses.
class FOL_Mac_SavePanel : public FOL_Mac_AskingSavePanel {
    Q_OBJECT
public:
    static FOL_Mac_SavePanel* sharedSavePanel();
    ~FOL_Mac_SavePanel() override;

    // Runs modally in the folder with the required file type (extension without the dot),
    // which wins over any extension typed. A file already there under the final name is
    // replaced only when the user says so; a name `refused` leaves the panel up. 1 for OK, 0
    // for Cancel; filename() then gives the path chosen.
    int runModalForDirectory(const QString& folder, const QString& file, const QString& requiredType,
                             Refusal refused = {});
    QString filename() const { return m_filename; }

    // The path with the required type (extension without the dot) as its extension: another
    // extension typed is replaced, none gets it added.
    static QString withRequiredType(const QString& path, const QString& requiredType);
    // Whether the file the user chose may be written: nothing is there, or the user says to
    // replace it. For panels that are not this one, asked about the name they write.
    static bool mayReplace(QWidget* parent, const QString& path);
    // The path with the required type, when it is not refused and may be written (above);
    // empty otherwise.
    static QString settledPath(QWidget* parent, const QString& path, const QString& requiredType,
                               const Refusal& refused = {});

    // Instead of the dialog: answers the chosen path, or an empty text for Cancel. The
    // required type and the replace question follow as after the dialog.
    using Answerer = std::function<QString(const QString& folder, const QString& requiredType)>;
    static void setAnswerer(Answerer answerer);

private:
    FOL_Mac_SavePanel();
    QString m_filename;
};

// The one open panel the programs share, so its choices (files or folders) persist between
// uses. Tests answer it without a dialog.
class FOL_Mac_OpenPanel : public QFileDialog {
    Q_OBJECT
public:
    static FOL_Mac_OpenPanel* sharedOpenPanel();
    ~FOL_Mac_OpenPanel() override;

    void setCanChooseDirectories(bool can);
    void setCanChooseFiles(bool can);
    // For the next run only: the panel's title; without one it is titled "Open".
    void setTitle(const QString& title) { m_title = title; }
    // Runs modally in the folder, offering the file name and the types (extensions without
    // the dot; all when empty). 1 for OK, 0 for Cancel; filename() then gives the choice.
    int runModalForDirectory(const QString& folder, const QString& file, const QStringList& types);
    QString filename() const { return m_filename; }
    // For the next run only: sets up the panel's own file filter (its format pop-up), which
    // then stands instead of the file types.
    void setAccessory(std::function<void(QFileDialog&)> accessory) { m_accessory = std::move(accessory); }

    // Instead of the dialog: answers the chosen path, or an empty text for Cancel.
    using Answerer = std::function<QString(const QString& folder, const QStringList& types)>;
    static void setAnswerer(Answerer answerer);

private:
    FOL_Mac_OpenPanel();
    bool m_bChooseDirectories = false;
    bool m_bChooseFiles = true;
    QString m_filename;
    QString m_title;
    std::function<void(QFileDialog&)> m_accessory;
};
