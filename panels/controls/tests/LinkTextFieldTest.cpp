/*
 * Sends synthetic mouse events to a FOLLinkTextField and checks which address it asks the desktop
 * to open. The fixture registers one recorder as the QDesktopServices handler for http, https and
 * mailto, so an opened link ends up in a list and no browser or mail program starts. The tests
 * then compare that list, the linkOpened signal, or the field's font, palette, cursor and drawn
 * pixels with what is expected.
 */
#include "FOLLinkTextField.h"
#include "support/TestApplication.h"

#include "FOLApplicationFolder.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop: records each address QDesktopServices is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name "open" given at registration, so it has to stay a
    // slot taking one QUrl, and renaming it means changing SetUp as well.
    void open(const QUrl& url) { opened.append(url); }
};

class LinkTextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    void TearDown() override
    {
        // The handlers are registered for the whole process, so they are taken out here, while the
        // recorder member is still alive.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Both points are in w's own coordinates. sendEvent delivers straight to w, so a release
    // outside its rectangle still reaches it, as it does for a real drag that began inside.
    static void click(QWidget& w, QPoint press, QPoint release)
    {
        QMouseEvent down(QEvent::MouseButtonPress, press, w.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        // For a release, Qt's held-buttons argument leaves out the button just let go, hence
        // NoButton here but LeftButton in the press.
        QMouseEvent up(QEvent::MouseButtonRelease, release, w.mapToGlobal(release), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &down);
        QApplication::sendEvent(&w, &up);
    }

    UrlRecorder recorder;
};

TEST_F(LinkTextFieldTest, TagChoosesTheLabAddress)
{
    const struct {
        // Tags 0 and 1 pick mail addresses, while 5 and -1 both end at the web site.
        int tag;
        const char* expected;
    } cases[] = {
        {0, "mailto:support@example.org"},
        {1, "mailto:sales@example.org"},
        {5, "https://example.org"},   // the demo lab stores its site with the scheme
        {-1, "https://example.org"},
    };
    for (const auto& c : cases) {
        FOLLinkTextField field(QStringLiteral("Contact"));
        field.setTag(c.tag);
        field.resize(120, 20);
        click(field, {10, 10}, {10, 10});
        ASSERT_EQ(recorder.opened.size(), 1) << c.tag;
        EXPECT_EQ(recorder.opened.front().toString(), QString::fromLatin1(c.expected)) << c.tag;
        // Emptied so that the next tag's size check again counts a single click.
        recorder.opened.clear();
    }
}

TEST_F(LinkTextFieldTest, FixedAddressOverridesTheLabAndOpensOnlyOnReleaseInside)
{
    FOLLinkTextField field(QStringLiteral("www.example.com"));
    field.setLinkAddress(QUrl(QStringLiteral("http://updates.example.com/")));
    field.resize(120, 20);
    QList<bool> results;
    QObject::connect(&field, &FOLLinkTextField::linkOpened, [&](const QUrl&, bool ok) { results.append(ok); });

    click(field, {10, 10}, {500, 10});  // pressed inside, released outside
    // One pixel left of the field's edge already counts as outside.
    click(field, {10, 10}, {-1, 5});
    EXPECT_TRUE(recorder.opened.isEmpty());

    // (119, 19) is the last pixel inside a 120 by 20 field.
    click(field, {10, 10}, {119, 19});
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(), QUrl(QStringLiteral("http://updates.example.com/")));
    // The list has been filling since before the two abandoned clicks, so a single true also shows
    // that those emitted nothing.
    EXPECT_EQ(results, QList<bool>{true});
}

TEST_F(LinkTextFieldTest, LooksLikeALinkAndShowsThePointingHand)
{
    FOLLinkTextField field(QStringLiteral("Visit our web site"));
    EXPECT_EQ(field.text(), QStringLiteral("Visit our web site"));
    EXPECT_TRUE(field.font().bold());
    EXPECT_TRUE(field.font().underline());
    EXPECT_EQ(field.palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);

    field.resize(field.sizeHint());
    const QImage shot = field.grab().toImage();
    shot.save("LinkTextField.png");
    // Some pixel of the text is blue: the link colour reaches the screen.
    bool blue = false;
    for (int y = 0; y < shot.height() && !blue; ++y)
        for (int x = 0; x < shot.width() && !blue; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits leave room for smoothed glyph edges: pure blue (0, 0, 255) passes, but a
            // half blend with white, about (128, 128, 255), does not.
            blue = c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }
    EXPECT_TRUE(blue);
}

} // namespace

#include "LinkTextFieldTest.moc"
