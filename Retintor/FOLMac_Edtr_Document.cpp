#include "FOLMac_Edtr_Document.h"

#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Bitmap.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Reduce.h"

#include "FOLApplicationFolder.h"
#include "FOLSmallControls.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace {
FOLMac_Edtr_Document::SavePanel& savePanel()
{
    static FOLMac_Edtr_Document::SavePanel panel;
    return panel;
}

std::unique_ptr<FOLMacCMBitmap> copyOf(const FOLMacCMBitmap& source)
{
    auto copy = std::make_unique<FOLMacCMBitmap>(source);
    return copy;
}
} // namespace

void CAlphaProcessing::ARGB_Split(uint32_t rows, uint32_t columns, uint8_t mode)
{
    m_mode = mode;
    m_columns = columns;
    m_rows.clear();
    if (mode == 2)
        m_rows.assign(rows, std::vector<uint8_t>(columns, 0));
}

int CAlphaProcessing::BYTEToARGB(uint8_t* data, int bytesPerRow, int direction)
{
    if (m_mode != 2)
        return direction;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        uint8_t* row = data + r * static_cast<size_t>(bytesPerRow);
        for (uint32_t c = 0; c < m_columns; ++c) {
            if (direction == 1) {
                m_rows[r][c] = row[c * 4 + 3];
                row[c * 4 + 3] = 255;
            } else {
                row[c * 4 + 3] = m_rows[r][c];
            }
        }
    }
    return static_cast<int>(m_rows.size());
}

FOLMac_Edtr_Document::FOLMac_Edtr_Document(FOLMac_Edtr_Controller* controller, const QString& path)
    : m_controller(controller)
    , m_path(path)
{
}

FOLMac_Edtr_Document::~FOLMac_Edtr_Document()
{
    m_window.reset();
}

void FOLMac_Edtr_Document::setSavePanel(SavePanel panel) { savePanel() = std::move(panel); }

void FOLMac_Edtr_Document::makeWindowControllers()
{
    if (!m_window)
        m_window = std::make_unique<FOLMac_Edtr_DrawWindowCtrller>(this, m_controller);
}

bool FOLMac_Edtr_Document::LoadBackgroundImage()
{
    bool refused = false;
    // The copy for the screen is made from the rows as they are decoded, so that the first
    // view needs no further pass over the photo: at least as large as the photo fitted into
    // half a screen's width and its height, the most either side of its window shows it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    FOLEdtrReducingRows screenRows(screen ? QSize(screen->availableGeometry().width() / 2,
                                                  screen->availableGeometry().height())
                                          : QSize());
    auto bitmap = FOLMac_Edtr_Bitmap::fromFile(m_path.toStdString(), &refused, &screenRows);
    if (!bitmap) {
        // A photo refused for its size has had its one message.
        if (!refused)
            FOLMac_Edtr_Alert::run(nullptr,
                                   FOLMac_Edtr_Alert::text("FileCorrupted", QFileInfo(m_path).fileName()), {"Ok"});
        return false;
    }
    m_isSavedOnce = false;
    m_bpp = bitmap->getBitsPerPixel();
    m_nBytesPerRow = bitmap->bytesPerRow();
    m_alpha = CAlphaProcessing();
    if (m_bpp == 32) {
        m_alpha.ARGB_Split(static_cast<uint32_t>(bitmap->pixelsHigh()), static_cast<uint32_t>(bitmap->pixelsWide()), 2);
        m_alpha.BYTEToARGB(bitmap->bitmapData(), bitmap->bytesPerRow(), 1);
    }
    showImage(std::move(bitmap), screenRows.take());
    updateChangeCount(2);
    return true;
}

namespace {
// Copies `from` into `into`, reusing its pixel memory when the two have the same layout.
void copyInto(std::unique_ptr<FOLMacCMBitmap>& into, const FOLMacCMBitmap& from)
{
    if (into && into->pixelsWide() == from.pixelsWide() && into->pixelsHigh() == from.pixelsHigh()
        && into->bytesPerRow() == from.bytesPerRow() && into->bitsPerPixel() == from.bitsPerPixel()
        && into->dataSize() == from.dataSize()) {
        std::memcpy(into->bitmapData(), from.bitmapData(), from.dataSize());
        return;
    }
    into.reset(); // the old copy goes before the new one is made
    into = copyOf(from);
}
} // namespace

void FOLMac_Edtr_Document::setActiveImage(std::unique_ptr<FOLMacCMBitmap> image)
{
    showImage(std::move(image), QImage());
}

void FOLMac_Edtr_Document::showImage(std::unique_ptr<FOLMacCMBitmap> image, QImage screenCopy)
{
    if (!image)
        return;
    if (m_activeImage)
        emit activeImageWillChange();
    // The shown image is its own reference until the manual pages change it.
    m_reference.reset();
    m_activeImage = std::move(image);
    m_screenCopy = std::move(screenCopy);
    emit activeImageChanged();
}

void FOLMac_Edtr_Document::applyAdjustments(const FOLEdtrCombinedTables& tables)
{
    if (!m_activeImage)
        return;
    emit activeImageWillChange();
    m_screenCopy = QImage();
    // The first change of the pages keeps the shown image as their reference.
    if (!m_reference) {
        m_reference = std::move(m_activeImage);
        m_activeImage = copyOf(*m_reference);
    }
    // The reference is read once and the shown image written once, in place.
    if (!FOLEdtrApplyCombined(*m_reference, *m_activeImage, tables)) {
        copyInto(m_activeImage, *m_reference);
        FOLEdtrApplyCombined(*m_activeImage, tables);
    }
    emit activeImageChanged();
}

bool FOLMac_Edtr_Document::setRefereceImage()
{
    if (!m_activeImage)
        return false;
    // What the pages applied stays in the shown image, which becomes the reference again:
    // the separate copy is let go.
    m_reference.reset();
    return true;
}

void FOLMac_Edtr_Document::updateChangeCount(int kind)
{
    const bool edited = kind != 2;
    m_changedByHand = edited;
    if (edited == m_edited)
        return;
    m_edited = edited;
    emit editedChanged(edited);
}

QString FOLMac_Edtr_Document::runSavePanel()
{
    const QFileInfo info(m_path);
    QWidget* parent = m_window ? m_window->window() : nullptr;
    // The question about a file already there is about the ".tlb" file written, not the name
    // typed: asked once the type is applied.
    QString chosen;
    if (savePanel()) {
        chosen = savePanel()(info.absolutePath(), info.completeBaseName());
    } else {
        chosen = QFileDialog::getSaveFileName(parent, FOLMac_Edtr_Alert::text("Save As"),
                                              info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                                                  + QStringLiteral(".tlb"),
                                              FOLMac_Edtr_Alert::text("TLB format (*.tlb)") + QStringLiteral(" (*.tlb)"),
                                              nullptr, QFileDialog::DontConfirmOverwrite);
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().compare(QLatin1String("tlb"), Qt::CaseInsensitive) != 0)
            chosen += QStringLiteral(".tlb");
    }
    if (chosen.isEmpty() || refusesOriginal(chosen))
        return {};
    return FOL_Mac_SavePanel::mayReplace(parent, chosen) ? chosen : QString();
}

bool FOLMac_Edtr_Document::refusesOriginal(const QString& path) const
{
    // The user's photos are never written over: neither this one nor any handed one.
    const QString target = QFileInfo(path).absoluteFilePath();
    if (target != QFileInfo(m_path).absoluteFilePath() && !m_controller->isOriginalPhoto(target))
        return false;
    FOLMac_Edtr_Alert::run(m_window ? m_window->window() : nullptr, FOLMac_Edtr_Alert::text("IDS_MSG_ORIGINAL_KEPT"), {"OK"});
    return true;
}

bool FOLMac_Edtr_Document::onSave()
{
    if (m_isSavedOnce) {
        const QString target = m_controller->savedPathFor(m_path);
        if (!target.isEmpty() && target != m_path)
            return onSaveDocument(target);
    }
    return onSaveAs();
}

bool FOLMac_Edtr_Document::onSaveAs()
{
    const QString chosen = runSavePanel();
    if (chosen.isEmpty())
        return false; // Cancel: the document keeps its state
    m_controller->storePreference(QStringLiteral("SaveFormatIndex"), QStringLiteral("0"));
    return onSaveDocument(chosen);
}

bool FOLMac_Edtr_Document::onSaveDocument(const QString& path)
{
    if (!m_activeImage)
        return false;
    if (refusesOriginal(path))
        return false;
    const QString target = QFileInfo(path).absoluteFilePath();
    FOLMacCMBitmap out = *m_activeImage;
    if (m_bpp == 32)
        m_alpha.BYTEToARGB(out.bitmapData(), out.bytesPerRow(), 0);
    if (!FOLMac_Edtr_Bitmap::saveImageToPath(out, target.toStdString(), "x.tlb")) {
        FOLMac_Edtr_Alert::run(m_window ? m_window->window() : nullptr,
                               FOLMac_Edtr_Alert::text("IDS_MSG_SAVE_FAILED", target), {"OK"});
        return false; // the document stays unsaved
    }
    m_isSavedOnce = true;
    updateChangeCount(2);
    m_controller->documentSaved(m_path, target);
    return true;
}

bool FOLMac_Edtr_Document::canCloseDocument()
{
    if (!m_edited)
        return true;
    // The question names this photo: it is in front while asked, wherever it was (minimised,
    // behind the others), and the question stands over it.
    m_controller->bringForward(this);
    const int answer = FOLMac_Edtr_Alert::ask(m_window ? m_window->window() : nullptr,
                                              FOLMac_Edtr_Alert::text("CloseDoc", m_path),
                                              {"FileSave", "Don't Save", "Cancel"});
    if (answer == 0)
        return onSaveAs(); // a cancelled or failed save keeps the photo open
    return answer == 1;
}
