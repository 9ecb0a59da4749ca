#pragma once
// A headless enhancement editor for the model's tests: the undo manager, a canvas that
// counts what it is asked to redraw, a context whose mode the test sets and whose work
// folder is the test's own, and a document over a small picture.
#include "CDrawObj.h"
#include "CDrawRect.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "CUndoManager.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacEnhancementDocument.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TestCanvas : public CEnhancementCanvas {
public:
    void setNeedsDisplayInRect(const FOLRect&) override { ++rectRedraws; }
    void setNeedsDisplay() override { ++fullRedraws; }
    void makeKeyWindow() override { ++keyRequests; }
    void setCursor(const std::string& name) override { cursor = name; }
    void showNodeMenu(const FOLPoint& point) override { nodeMenus.push_back(point); }
    std::vector<FOLPoint> nodeMenus;
    int rectRedraws = 0;
    int fullRedraws = 0;
    int keyRequests = 0;
    std::string cursor;
};

class TestContext : public CEnhancementContext {
public:
    int currentMode() const override { return mode; }
    int displayFlags() const override { return flags; }
    std::filesystem::path workFolder() const override { return folder; }
    void reportError(const std::string& message) override { errors.push_back(message); }
    void selectionFileLoaded(int m) override { loadedInMode.push_back(m); }
    void setDisplayFlags(int f) override { flags = f; }
    void setCapture(int c) override { capture = c; }
    int capture = 0;
    int mode = kModeColorCorrect;
    int flags = 0;
    std::filesystem::path folder;
    std::vector<std::string> errors;
    std::vector<int> loadedInMode;
};

// A 24-bit picture whose pixel (x, y), counted from the top-left corner, is
// (x mod 256, y mod 256, (x + 2y) mod 256).
inline std::unique_ptr<FOLMacCMBitmap> makePicture(int w, int h, int padding = 0)
{
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    bitmap->createBitmapImageRep(nullptr, w, h, 8, 3, false, w * 3 + padding, 24);
    for (int y = 0; y < h; ++y) {
        // Rows are kept bottom row first.
        uint8_t* row = bitmap->bitmapData() + static_cast<size_t>(h - 1 - y) * bitmap->bytesPerRow();
        for (int x = 0; x < w; ++x) {
            row[x * 3 + 0] = static_cast<uint8_t>(x);
            row[x * 3 + 1] = static_cast<uint8_t>(y);
            row[x * 3 + 2] = static_cast<uint8_t>(x + 2 * y);
        }
    }
    return bitmap;
}

// The R,G,B(,A) bytes of the pixel (x, y) counted from the top-left corner.
inline const uint8_t* pixelAt(const BitmapImageRep& bitmap, int x, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(bitmap.pixelsHigh() - 1 - y) * bitmap.bytesPerRow() +
           static_cast<size_t>(x) * (bitmap.bitsPerPixel() / 8);
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gUndoManager)
            gUndoManager = new CUndoManager;
        ASSERT_TRUE(work.isValid());
        context.folder = std::filesystem::path(work.path().toStdString()) / "Temp1";
        FOLSetEnhancementContext(&context);
        doc = std::make_unique<FOLMacEnhancementDocument>();
        doc->setmBitamp(makePicture(400, 300));
        canvas = std::make_unique<TestCanvas>();
        canvas->setEnhancementDocument(doc.get());
    }
    void TearDown() override
    {
        canvas.reset();
        doc.reset();
        FOLSetEnhancementContext(nullptr);
    }

    CDrawRect* addRect(float x, float y, float w, float h, int shape = 0)
    {
        auto rect = std::make_unique<CDrawRect>();
        rect->m_position = FOLMakeRect(x, y, w, h);
        rect->setmShape(shape);
        return static_cast<CDrawRect*>(doc->addDrawObject(std::move(rect)));
    }
    std::vector<CDrawObj*> objects() const
    {
        std::vector<CDrawObj*> list;
        for (const auto& o : doc->getObjects())
            list.push_back(o.get());
        return list;
    }
    long undoSize() const { return gUndoManager->GetStackSize(doc.get(), CUndoManager::UNDO); }
    std::string path(const std::string& name) const { return (work.path() + "/" + QString::fromStdString(name)).toStdString(); }

    QTemporaryDir work;
    TestContext context;
    std::unique_ptr<FOLMacEnhancementDocument> doc;
    std::unique_ptr<TestCanvas> canvas;
};
