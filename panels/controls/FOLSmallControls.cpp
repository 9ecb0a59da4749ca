/*
 * Provides small buttons, a colour well, and the open and save panels that the programs share. The
 * buttons and the well repaint from state that their handlers and setters change. Each shared
 * panel is created on first request and kept in a static pointer, so a run first clears the file
 * name, typed text and selection left by the one before; callers read filename() before the next
 * run. Saving settles the final name with withRequiredType, then asks the refusal, then
 * mayReplace. An installed answerer takes the place of either dialog.
 */
#include "FOLSmallControls.h"

#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QColorDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

FOLButton::FOLButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

void FOLButton::increaseWidth()
{
    // Widens once until decreaseWidth undoes it: x 100 and width 80 become 90 and 90, the right
    // edge staying at 180. A value other than 0 or 1 from setClicked blocks both methods.
    if (m_iClicked != 0)
        return;
    const QRect g = geometry();
    setGeometry(g.x() - 10, g.y(), g.width() + 10, g.height());
    m_iClicked = 1;
}

void FOLButton::decreaseWidth()
{
    if (m_iClicked != 1)
        return;
    const QRect g = geometry();
    setGeometry(g.x() + 10, g.y(), g.width() - 10, g.height());
    m_iClicked = 0;
}

void FOLButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        m_hover = true;
        setFlat(true); // the shadowless look while hovered
    }
    QPushButton::enterEvent(event);
}

void FOLButton::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        m_hover = false;
        setFlat(false);
    }
    QPushButton::leaveEvent(event);
}

FoliantoAlbmButton::FoliantoAlbmButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    setFlat(true);
    // A click on a tab leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setButtonImage();
}

void FoliantoAlbmButton::initializeButtonWithFlag(bool selected)
{
    bFlagMouseDown = selected;
    bFlagMouseEntered = false;
    bFlagMouseExited = !selected;
    setButtonImage();
}

QString FoliantoAlbmButton::currentImageName() const
{
    // Selection is tested first, so the pointer passing over the chosen button does not change its
    // picture.
    if (bFlagMouseDown)
        return QStringLiteral("BtnSelect.bmp");
    if (bFlagMouseEntered)
        return QStringLiteral("BtnMouseover.bmp");
    return QStringLiteral("BtnNormal.bmp");
}

// Picks the picture from the flags, so callers must change those first. The file is loaded again
// on every call.
void FoliantoAlbmButton::setButtonImage()
{
    // A missing picture leaves the button without one.
    m_image = QPixmap(QString::fromStdString((FOLApplicationFolder() / "Resources").string()) + QLatin1Char('/')
                      + currentImageName());
    update();
}

void FoliantoAlbmButton::resetImage()
{
    bFlagMouseDown = false;
    bFlagMouseEntered = false;
    bFlagMouseExited = true;
    setButtonImage();
}

void FoliantoAlbmButton::paintEvent(QPaintEvent*)
{
    // The base class does not paint here, so the title has to be drawn below, last, to lie over
    // the picture or fill.
    QPainter painter(this);
    if (!m_image.isNull()) {
        painter.drawPixmap(rect(), m_image);
    } else if (bFlagMouseDown || bFlagMouseEntered) {
        // A lab without the button pictures: the chosen item and the one under the pointer
        // are still marked, in the desktop's selection colours.
        const QColor fill = palette().color(QPalette::Highlight);
        painter.fillRect(rect(), bFlagMouseDown ? fill : fill.lighter(160));
        if (bFlagMouseDown)
            painter.setPen(palette().color(QPalette::HighlightedText));
    }
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void FoliantoAlbmButton::enterEvent(QEnterEvent* event)
{
    bFlagMouseEntered = true;
    bFlagMouseExited = false;
    // Set on each entry, so the tip follows a title changed later.
    setToolTip(text());
    setButtonImage();
    QPushButton::enterEvent(event);
}

void FoliantoAlbmButton::leaveEvent(QEvent* event)
{
    bFlagMouseEntered = false;
    bFlagMouseExited = true;
    setButtonImage();
    QPushButton::leaveEvent(event);
}

void FoliantoAlbmButton::mousePressEvent(QMouseEvent* event)
{
    // The button is selected on the press, not on the click: releasing outside it sends no clicked
    // signal but leaves it selected.
    bFlagMouseDown = true;
    bFlagMouseEntered = false;
    bFlagMouseExited = false;
    // Works on direct children of the same parent only. Buttons sharing this one's tag keep their
    // state, so the tag must differ between tabs that exclude each other.
    if (QWidget* parent = parentWidget())
        for (auto* sibling : parent->findChildren<FoliantoAlbmButton*>(Qt::FindDirectChildrenOnly))
            if (sibling != this && sibling->tag() != m_tag)
                sibling->resetImage();
    setButtonImage();
    // The base class needs the press to send clicked on release.
    QPushButton::mousePressEvent(event);
}

ColorWell::ColorWell(QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(44, 24);
    connect(this, &QPushButton::clicked, this, [this] { activate(true); });
}

void ColorWell::setColor(const QColor& color)
{
    // Sends no colorChanged, so an owner can set the colour from its own data without hearing its
    // own change back.
    m_color = color;
    update();
}

void ColorWell::activate(bool)
{
    emit activated(); // the owner hears first
    // Every activation makes a new dialog, starting from the present colour and deleting itself on
    // closing. The well and its owner follow each change while it is open, without waiting for OK.
    auto* dialog = new QColorDialog(m_color, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
        setColor(c);
        emit colorChanged(c);
    });
    // Returns at once; the colours arrive later through the connection above.
    dialog->show();
}

void ColorWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // Drawn over the finished button: the 5 point inset leaves 34 by 14 of the 44 by 24 for the
    // colour, with the frame around it.
    painter.fillRect(rect().adjusted(5, 5, -5, -5), m_color);
}

namespace {
// The panels are shared between dialogs: each run starts in its own folder with its own name,
// and nothing typed or picked in another dialog's run stays chosen (Return would take it).
void startRun(QFileDialog& panel, const QString& folder, const QString& file)
{
    // The two object names below belong to the widgets of Qt's own dialog. A native dialog may not
    // have them, hence the null checks.
    panel.setDirectory(folder);
    if (auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    if (auto* files = panel.findChild<QAbstractItemView*>(QStringLiteral("listView")); files && files->selectionModel())
        files->selectionModel()->clear();
    // Must follow the clearing above, which would wipe out the name it proposes.
    if (!file.isEmpty())
        panel.selectFile(file);
}

FOL_Mac_SavePanel*& sharedPanel()
{
    static FOL_Mac_SavePanel* panel = nullptr;
    return panel;
}
} // namespace

FOL_Mac_SavePanel::FOL_Mac_SavePanel() = default;

FOL_Mac_SavePanel::~FOL_Mac_SavePanel()
{
    // Without this, the next sharedSavePanel call would answer a deleted panel; now it makes a new
    // one.
    if (sharedPanel() == this)
        sharedPanel() = nullptr;
}

FOL_Mac_SavePanel* FOL_Mac_SavePanel::sharedSavePanel()
{
    if (!sharedPanel())
        sharedPanel() = new FOL_Mac_SavePanel();
    return sharedPanel();
}

namespace {
FOL_Mac_SavePanel::Answerer& saveAnswerer()
{
    static FOL_Mac_SavePanel::Answerer answerer;
    return answerer;
}
} // namespace

void FOL_Mac_SavePanel::setAnswerer(Answerer answerer) { saveAnswerer() = std::move(answerer); }

QString FOL_Mac_SavePanel::withRequiredType(const QString& path, const QString& requiredType)
{
    // With the type "alb", "a/pic" and "a/pic.jpg" both give "a/pic.alb", and "a/pic.ALB" stays as
    // typed. Only the last extension is replaced: "a/x.tar.gz" gives "a/x.tar.alb".
    const QFileInfo info(path);
    if (requiredType.isEmpty() || info.suffix().compare(requiredType, Qt::CaseInsensitive) == 0)
        return path;
    return info.path() + QLatin1Char('/') + (info.suffix().isEmpty() ? info.fileName() : info.completeBaseName()) +
           QLatin1Char('.') + requiredType;
}

bool FOL_Mac_SavePanel::mayReplace(QWidget* parent, const QString& path)
{
    const QFileInfo target(path);
    // exists() follows links, so a link whose target is gone counts as absent; the second test
    // makes that case ask too.
    if (!target.exists() && !target.isSymLink())
        return true;
    // Yes is index 0. Closing the alert answers the last button, No, so nothing is replaced by
    // dismissing it.
    return FOLMac_Edtr_Alert::ask(parent, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FILE_OVERWRITE_MSG"), target.fileName()),
                                  {QStringLiteral("Yes"), QStringLiteral("No")}) == 0;
}

QString FOL_Mac_SavePanel::settledPath(QWidget* parent, const QString& path, const QString& requiredType,
                                       const Refusal& refused)
{
    if (path.isEmpty())
        return {};
    const QString target = withRequiredType(path, requiredType);
    // The refusal comes first, so nobody is asked to replace a file that may not be written
    // anyway. Both judge the name with its type on, not the one given.
    return (!refused || !refused(target)) && mayReplace(parent, target) ? target : QString();
}

FOL_Mac_AskingSavePanel::FOL_Mac_AskingSavePanel(QWidget* parent, const QString& title, const QString& folder)
    : QFileDialog(parent, title, folder)
{
    setAcceptMode(QFileDialog::AcceptSave);
    // The panel's own question would be about the name typed, not the one written.
    setOption(QFileDialog::DontConfirmOverwrite);
}

void FOL_Mac_AskingSavePanel::accept()
{
    const QStringList chosen = selectedFiles();
    // A folder typed is opened by the panel itself.
    if (m_written && !chosen.isEmpty() && !QFileInfo(chosen.constFirst()).isDir()) {
        const QString written = m_written(chosen.constFirst());
        // Returning without the base call keeps the dialog open for another name.
        if ((m_refusal && m_refusal(written)) || !FOL_Mac_SavePanel::mayReplace(this, written))
            return;
    }
    QFileDialog::accept();
}

int FOL_Mac_SavePanel::runModalForDirectory(const QString& folder, const QString& file, const QString& requiredType,
                                            Refusal refused)
{
    // Cleared first, so a cancelled run does not leave the earlier path in filename().
    m_filename.clear();
    QString path;
    if (saveAnswerer()) {
        // No dialog means no accept(), so settledPath makes the same checks here.
        path = settledPath(nullptr, saveAnswerer()(folder, requiredType), requiredType, refused);
    } else {
        setWritten([requiredType](const QString& chosen) { return withRequiredType(chosen, requiredType); });
        // For this run only: the panel is shared.
        setRefusal(std::move(refused));
        setNameFilters({QStringLiteral("*.") + requiredType});
        setDefaultSuffix(requiredType);
        startRun(*this, folder, file);
        // accept() has already asked about the typed name; selectedFiles still holds the name
        // before the type was settled, so the type is applied again to get the path that was asked
        // about.
        if (exec() == QDialog::Accepted && !selectedFiles().isEmpty())
            path = withRequiredType(selectedFiles().constFirst(), requiredType);
        // Lets go of the caller's function, whose captures may not outlive this call.
        setRefusal({});
    }
    if (path.isEmpty())
        return 0;
    m_filename = path;
    return 1;
}

namespace {
FOL_Mac_OpenPanel*& sharedOpen()
{
    static FOL_Mac_OpenPanel* panel = nullptr;
    return panel;
}

FOL_Mac_OpenPanel::Answerer& openAnswerer()
{
    static FOL_Mac_OpenPanel::Answerer answerer;
    return answerer;
}
} // namespace

FOL_Mac_OpenPanel::FOL_Mac_OpenPanel() { setAcceptMode(QFileDialog::AcceptOpen); }

FOL_Mac_OpenPanel::~FOL_Mac_OpenPanel()
{
    if (sharedOpen() == this)
        sharedOpen() = nullptr;
}

FOL_Mac_OpenPanel* FOL_Mac_OpenPanel::sharedOpenPanel()
{
    if (!sharedOpen())
        sharedOpen() = new FOL_Mac_OpenPanel();
    return sharedOpen();
}

void FOL_Mac_OpenPanel::setCanChooseDirectories(bool can) { m_bChooseDirectories = can; }

void FOL_Mac_OpenPanel::setCanChooseFiles(bool can) { m_bChooseFiles = can; }

void FOL_Mac_OpenPanel::setAnswerer(Answerer answerer) { openAnswerer() = std::move(answerer); }

int FOL_Mac_OpenPanel::runModalForDirectory(const QString& folder, const QString& file, const QStringList& types)
{
    m_filename.clear();
    // The panel is shared: what the accessory and the title set up go with this run.
    const auto accessory = std::exchange(m_accessory, {});
    // Both are taken before the answerer is tried, so an answered or cancelled run uses them up as
    // well.
    const QString title = std::exchange(m_title, {});
    if (openAnswerer()) {
        // The path is taken as answered; it is not checked against types.
        m_filename = openAnswerer()(folder, types);
        return m_filename.isEmpty() ? 0 : 1;
    }
    // Folders are offered only when files are switched off; with both allowed the panel picks
    // existing files.
    setFileMode(m_bChooseDirectories && !m_bChooseFiles ? QFileDialog::Directory : QFileDialog::ExistingFile);
    setOption(QFileDialog::ShowDirsOnly, m_bChooseDirectories && !m_bChooseFiles);
    QStringList patterns;
    for (const QString& type : types)
        patterns << QStringLiteral("*.") + type;
    // The types form one filter: "jpg" and "png" give "*.jpg *.png", so both show at once instead
    // of as two choices.
    setNameFilters(patterns.isEmpty() ? QStringList{QStringLiteral("*")} : QStringList{patterns.join(QLatin1Char(' '))});
    // Read before the accessory runs, which may switch to Qt's own dialog; the setting is put back
    // after the run.
    const bool native = !testOption(QFileDialog::DontUseNativeDialog);
    if (accessory)
        accessory(*this);
    setWindowTitle(title.isEmpty() ? FOLMac_Edtr_Alert::text(QStringLiteral("Open")) : title);
    startRun(*this, folder, file);
    const bool chosen = exec() == QDialog::Accepted && !selectedFiles().isEmpty();
    // Read while the accessory's filter model is still in place, before it is taken down below.
    if (chosen)
        m_filename = selectedFiles().constFirst();
    if (accessory) {
        QAbstractProxyModel* filter = proxyModel();
        // Detached before it is deleted, so that the dialog does not keep a pointer to a dead
        // model. The accessory must therefore leave the ownership of its proxy to this method;
        // with none set, deleting null does nothing.
        setProxyModel(nullptr);
        delete filter;
        setOption(QFileDialog::DontUseNativeDialog, !native);
    }
    return chosen ? 1 : 0;
}
