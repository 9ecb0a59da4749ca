/*
 * Starts a complete program around a fresh copy of the application folder for each test and opens
 * the demo album in it. SetUp installs the process-wide hooks first, then starts the controller
 * and opens the album; the accessors reach page, window and view through that controller. They
 * look things up on each call, so they follow the active page and are usable only once SetUp has
 * succeeded.
 */
#pragma once
// The demo album open in a program whose pages open in page windows.
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintShape.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStringTable.h"
#include "WindowTestApplication.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

class Canvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WindowTestApplication(); }

    void SetUp() override
    {
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        FOLSetApplicationFolder(m_app);
        // The string table is shared by the whole process, so it is reset after the folder
        // changes; strings loaded for an earlier test's folder would otherwise remain.
        FOLStringTable::resetShared();
        // Alerts get the answer 0 at once, as nobody is there to press a button.
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
            return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
        });
        FOLController::Options options;
        options.applicationFolder = m_app;
        options.profileFolder = m_app / "profile";
        options.checkScreen = false;
        options.singleInstance = false;
        m_controller = std::make_unique<FOLController>(options);
        ASSERT_EQ(m_controller->start(), FOLController::StartResult::Running);
        const QString album = QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string());
        ASSERT_TRUE(m_controller->openAlbumFile(album));
        ASSERT_TRUE(page());
        ASSERT_TRUE(window());
        window()->resize(1000, 760);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The controller goes first, while the hooks its windows were made with are still
        // installed. The hooks are static and would otherwise carry over into the next test.
        m_controller.reset();
        FOLController::setPageWindowFactory({});
        FOLDrawWindowController::setEnhancementEditorHooks({}, {});
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    FOLDocument* page() const { return m_controller->getActiveDoc(); }
    // The cast relies on the factory installed in SetUp, which makes page windows of this class
    // only. Another factory in a test would break it.
    FOLDrawWindowController* window() const
    {
        return static_cast<FOLDrawWindowController*>(m_controller->documentController().windowOf(page()));
    }
    FOLDrawView& view() const { return *window()->drawView(); }
    const FOLObjectList& objects() const { return page()->getObjects(); }
    CPaintObj* object(size_t i) const { return objects().at(i).get(); }
    CActiveAlbumPage& entry() const { return *view().pageEntry(); }
    CLastRulerInfo& ruler() const { return m_controller->appInfo().lastRuler(); }

    // The page holds exactly these shapes, in drawing order; with selectThem they are also
    // the selection, in that order.
    std::vector<std::shared_ptr<CPaintShape>> onlyShapes(const std::vector<FOLRect>& rects, bool selectThem = false)
    {
        std::vector<std::shared_ptr<CPaintShape>> made;
        // The selection is given plain pointers, so it is emptied before the list lets go of the
        // objects.
        view().select(nullptr, false);
        page()->getObjects().clear();
        for (const FOLRect& r : rects) {
            made.push_back(std::make_shared<CPaintShape>(r, false));
            page()->Add(made.back(), false);
            if (selectThem)
                view().select(made.back().get(), true);
        }
        return made;
    }

    // The view's pixel of a page point.
    QPoint at(const FOLPoint& p) const { return view().pageTransform().map(QPointF(p.x, p.y)).toPoint(); }

    // Declared before the controller and therefore destroyed after it, so the folder outlives the
    // program that works in it.
    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
};
