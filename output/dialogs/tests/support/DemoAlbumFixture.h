#pragma once
#include "WindowTestApplication.h"
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CDefaultEffectRenderers.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A controller on a copy of the application folder with the demo album open, its first page
// in front and each page's preview beside it (as a saved page has), its lab pages rendered
// at 100 DPI, and the alerts answered from a list (0 when it runs out) and noted.
class DemoAlbumFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WindowTestApplication();
        FOLInstallDefaultEffectRenderers();
    }

    void SetUp() override
    {
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(AppTestSupport::renderLabPagesAt(m_app));
        ASSERT_TRUE(m_controller->openAlbumFile(album("Demo")));
        const CAlbumManager* demo = m_controller->albumData();
        for (int i = 0; i < demo->getNoOfAlbumPages(); ++i) {
            QImage preview(80, 40, QImage::Format_RGB32);
            preview.fill(QColor::fromHsv(i * 100, 200, 220));
            ASSERT_TRUE(preview.save(demo->getPagePath(i, ".jpg")));
        }
        m_controller->documentController().setCurrentDocument(dynamic_cast<FOLDocument*>(demo->getDocPtr(0)));
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& shown) {
            m_alerts << shown.informative;
            m_alertStyles << shown.style;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
    }

    void TearDown() override
    {
        closeDialog();
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }
    // The test's dialog goes before the controller it reports to.
    virtual void closeDialog() {}

    QString app() const { return QString::fromStdString(m_app.string()); }
    QString album(const QString& name) const { return app() + "/Demo Album/" + name + ".xlb"; }
    static QString text(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }
    static QString text(const char* key, const QString& a) { return FOLMac_Edtr_Alert::text(QLatin1String(key), a); }

    // Lets the controller's export worker end and its last calls arrive.
    void finishExport()
    {
        ASSERT_TRUE(m_controller->waitForExportWorkers(300000));
        QApplication::processEvents();
    }

    // Saves a grab of the window under build/test/grabs, to be looked at.
    static void grab(QWidget& window, const char* name)
    {
        QApplication::processEvents();
        const QString out = QString::fromStdString(
            (std::filesystem::path(FOL_TEST_APP_DIR).parent_path() / "grabs" / (std::string(name) + ".png")).string());
        QDir().mkpath(QFileInfo(out).path());
        EXPECT_TRUE(window.grab().save(out));
    }

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
    QStringList m_alerts;
    QList<FOLMac_Edtr_Alert::Style> m_alertStyles;  // the look of each alert in m_alerts
    QList<int> m_answers;
};
