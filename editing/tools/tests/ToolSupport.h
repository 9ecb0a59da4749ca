/*
 * Puts a page, album, tracker and fake view together for each test, so that gestures can be
 * replayed on the draw-shape tool without a real canvas. SetUp publishes the context and the undo
 * manager through globals before it wires the page to the view, and TearDown clears both again. A
 * test adds shapes, sends press, drag, hover and release, and can compare undoDepth before and
 * after.
 */
#pragma once
#include "CAlbumManager.h"
#include "CDrawTool.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintShape.h"
#include "CRotateTracker.h"
#include "CSelectTool.h"
#include "CUndoManager.h"
#include "FOLApplicationFolder.h"
#include "FOLQImageBridge.h"
#include "support/FakeDocumentView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

// A page of an album on a fake canvas, with the undo manager and a fresh tool registry.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        CApplicationContext::setShared(&m_context);
        gUndoManager = new CUndoManager;
        m_page = std::make_unique<FOLDocument>();
        m_album.addActiveDoc(m_page.get(), 0);
        m_page->setAlbum(&m_album);
        m_view.document = m_page.get();
        m_view.tracker = &m_tracker;
        m_page->setDrawView(&m_view);
        // Tools live in a registry that outlasts the fixture, so it is emptied here as well as in
        // TearDown, and the select state starts from its defaults.
        CDrawTool::deallocate();
        FOLSelectToolState() = CSelectToolState{};
    }
    void TearDown() override
    {
        CDrawTool::deallocate();
        m_view.pending = nullptr;
        // The page is destroyed while gUndoManager is still set; the manager goes afterwards.
        m_page.reset();
        delete gUndoManager;
        gUndoManager = nullptr;
        CApplicationContext::setShared(nullptr);
    }

    // A page object with a bitmap (the canvas makes one when it draws), so it moves.
    static void giveBitmap(CPaintObj& object)
    {
        QImage image(4, 4, QImage::Format_RGB888);
        image.fill(Qt::gray);
        object.setBmpImage(std::shared_ptr<FOLMacCMBitmap>(FOLBitmapFromImage(image)));
    }
    std::shared_ptr<CPaintObj> addShape(const FOLRect& rect)
    {
        auto shape = std::make_shared<CPaintShape>(rect, false);
        giveBitmap(*shape);
        m_page->Add(shape, false);
        return shape;
    }

    CDrawTool* tool() { return CDrawTool::findTool(CDrawTool::c_drawShape()); }
    void press(FOLPoint p, unsigned long flags = 0) { tool()->onLButtonDown(m_view, FOLToolEvent{flags, -1}, p); }
    void drag(FOLPoint p, unsigned long flags = 0) { tool()->onMouseDrag(m_view, FOLToolEvent{flags, -1}, p); }
    void hover(FOLPoint p) { tool()->onMouseMove(m_view, FOLToolEvent{}, p); }
    void release(FOLPoint p, unsigned long flags = 0)
    {
        // A rotation in progress is ended before the tool sees the button go up.
        if (m_view.rotateMode() != 0)
            FOLEndRotationMode(m_view, FOLToolEvent{flags, -1}, p);
        tool()->onLButtonUp(m_view, FOLToolEvent{flags, -1}, p);
    }
    long undoDepth() const { return gUndoManager->GetStackSize(m_page.get(), CUndoManager::UNDO); }

    // Must stay above m_context, whose initialiser reads this folder's path; members are built in
    // declaration order.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = m_dir.path().toStdString()}};
    CAlbumManager m_album;
    std::unique_ptr<FOLDocument> m_page;
    CRotateTracker m_tracker;
    FakeDocumentView m_view;
};
