#pragma once
#include "CCanvasData.h"
#include "CExportDetails.h"
#include "support/GuiApplication.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// A page to draw golden pictures on: an application context of the test's own (working
// copies at half size) and the current canvas of the given rectangle and resolution.
class GoldenPageTest : public ::testing::Test {
protected:
    // Returns the context's options (their application folder holds the placeholders).
    CHeadlessApplicationContext::Options setUpPage(const FOLRect& canvasRect, int dpi)
    {
        EnsureGuiApplication();
        EXPECT_TRUE(m_dir.isValid());
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_context = std::make_unique<RecordingContext>(options);
        CApplicationContext::setShared(m_context.get());
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 2);
        g_ExportDetails().SetWorkingImageSize();
        m_canvas = std::make_unique<CCanvasData>(canvasRect);
        m_canvas->setDPI(dpi);
        m_context->setCurrentCanvas(m_canvas.get());
        return options;
    }
    void TearDown() override
    {
        if (m_context)
            m_context->setCurrentCanvas(nullptr);
        CApplicationContext::setShared(nullptr);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingContext> m_context;
    std::unique_ptr<CCanvasData> m_canvas;
};
