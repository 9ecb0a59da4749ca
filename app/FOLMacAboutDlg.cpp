/*
 * Builds a window of selectable labels once and fills them later, each time it is shown. The
 * constructor fixes the layout and the captions; fill puts in the version, the picture and the
 * four contact texts. showAbout runs fill first, then sizes, centres and shows the window without
 * blocking its caller.
 */
#include "FOLMacAboutDlg.h"

#include "FOLMac_Edtr_Alert.h"
#include "NVX_ReadSysLib.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel* field(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

FOLMacAboutDlg::FOLMacAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("otlAboutDlg"));
    setWindowTitle(FOLMac_Edtr_Alert::text(QStringLiteral("About Folianto")));
    otlAboutImage = field(this, "otlAboutImage");
    otlAboutImage->setAlignment(Qt::AlignCenter);
    OtlAppType = field(this, "OtlAppType");
    OtlAppType->setText(QStringLiteral("Folianto"));
    QFont title = OtlAppType->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    OtlAppType->setFont(title);
    otlVersion = field(this, "otlVersion");
    otlProviderName = field(this, "otlProviderName");
    otlWebsite = field(this, "otlWebsite");
    otlSupportMail = field(this, "otlSupportMail");
    otlSalesMail = field(this, "otlSalesMail");

    auto* lab = new QFormLayout;
    lab->addRow(FOLMac_Edtr_Alert::text(QStringLiteral("Provider:")), otlProviderName);
    lab->addRow(FOLMac_Edtr_Alert::text(QStringLiteral("Web site:")), otlWebsite);
    lab->addRow(FOLMac_Edtr_Alert::text(QStringLiteral("Support:")), otlSupportMail);
    lab->addRow(FOLMac_Edtr_Alert::text(QStringLiteral("Sales:")), otlSalesMail);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(otlAboutImage);
    layout->addWidget(OtlAppType, 0, Qt::AlignHCenter);
    layout->addWidget(otlVersion, 0, Qt::AlignHCenter);
    layout->addLayout(lab);
    // The window follows its layout's size hint and the user cannot resize it, so longer texts set
    // by fill make it grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FOLMacAboutDlg::fill(const std::filesystem::path& applicationFolder, const QString& version)
{
    // An empty version leaves the label as it was, blank or with the text of an earlier fill.
    if (!version.isEmpty())
        otlVersion->setText(QStringLiteral("Ver ") + version);
    // The string supplies the separating slash. The photo editor's About window names its
    // own picture with "ABT_FILE_PATH" in the suite's one string table; this is the album
    // designer's.
    const QString image = QString::fromStdString(applicationFolder.string()) +
                          FOLMac_Edtr_Alert::text(QStringLiteral("FOL_ABT_FILE_PATH"));
    // A picture that cannot be loaded gives a null pixmap of width 0, which leaves the label
    // empty. One 720 wide and 400 high is shown at 360 by 200.
    const QPixmap picture(image);
    otlAboutImage->setPixmap(picture.width() > 360 ? picture.scaledToWidth(360, Qt::SmoothTransformation) : picture);
    RSYS999();
    otlSupportMail->setText(QString::fromStdU16String(G590399()));
    otlSalesMail->setText(QString::fromStdU16String(G590499()));
    otlWebsite->setText(QString::fromStdU16String(G590299()));
    otlProviderName->setText(QString::fromStdU16String(G590099()));
}

void FOLMacAboutDlg::showAbout(const std::filesystem::path& applicationFolder, const QString& version)
{
    fill(applicationFolder, version);
    // The centring below uses size(), so the window must first take the size its new texts need.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On an available area of 1000 by 800 at the origin, a 400 by 300 window lands at 300,
        // 250.
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}
