#pragma once
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Adjustments.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FOLMac_Edtr_Controller;
class FOLMac_Edtr_DrawWindowCtrller;

// A 32-bit photo's alpha bytes set aside while the photo is shown and corrected opaque.
class CAlphaProcessing {
public:
    void ARGB_Split(uint32_t rows, uint32_t columns, uint8_t mode);
    // Direction 1 takes each pixel's fourth byte and sets it to 255; any other gives it back.
    int BYTEToARGB(uint8_t* data, int bytesPerRow, int direction);

private:
    std::vector<std::vector<uint8_t>> m_rows;
    uint32_t m_columns = 0;
    uint8_t m_mode = 0;
};

// One photo open in the editor: the current "after" image, and while the manual pages have
// changed it, the reference copy they start from — one full-size copy a photo at rest. Saves always write TLB
// files beside — never over — the user's photo.
class FOLMac_Edtr_Document : public QObject {
    Q_OBJECT
public:
    FOLMac_Edtr_Document(FOLMac_Edtr_Controller* controller, const QString& path);
    ~FOLMac_Edtr_Document() override;

    const QString& fileName() const { return m_path; }
    FOLMac_Edtr_DrawWindowCtrller* windowController() const { return m_window.get(); }
    void makeWindowControllers();

    // (Re)reads the photo; false (after the "FileCorrupted" alert) when it cannot be read.
    bool LoadBackgroundImage();
    const FOLMacCMBitmap* activeImage() const { return m_activeImage.get(); }
    // A change made outside the manual pages (load, preset, automatic correction): the
    // image becomes both the shown image and the reference the manual pages start from.
    void setActiveImage(std::unique_ptr<FOLMacCMBitmap> image);
    // A copy of the photo just loaded, reduced for the screen while it was decoded (null
    // when its decoder could not make one); handed over once, to the view that shows it.
    QImage takeScreenCopy() { return std::exchange(m_screenCopy, QImage()); }
    int bpp() const { return m_bpp; }

    // The manual pages' result: the reference passed once through the combined tables, so
    // the shown values are applied exactly once however often the pages are visited.
    void applyAdjustments(const FOLEdtrCombinedTables& tables);
    // Takes the manual pages' result into the reference, before their values go back to
    // neutral (another photo, navigation, an automatic correction).
    bool setRefereceImage();
    // The state the manual pages start from: a copy of its own only while they have
    // changed the shown image, else the shown image itself.
    const FOLMacCMBitmap* reference() const { return m_reference ? m_reference.get() : m_activeImage.get(); }
    // The preset applied; what the photo shows now is that preset's result.
    void setconfig(int index)
    {
        m_appliedConfig = index;
        m_changedByHand = false;
    }
    int getConfig() const { return m_appliedConfig; }
    // Unsaved changes other than an applied preset's result: the user's own work.
    bool isChangedByHand() const { return m_edited && m_changedByHand; }

    bool isDocumentEdited() const { return m_edited; }
    // 0 a change made, 2 changes cleared.
    void updateChangeCount(int kind);
    bool isSavedOnce() const { return m_isSavedOnce; }

    bool onSave();
    bool onSaveAs();
    // Writes the active image to `path` as TLB; false when refused or failed (reported).
    bool onSaveDocument(const QString& path);
    // The close check: true when the document may close.
    bool canCloseDocument();

    // Where the save panel's question goes: folder and base name in, chosen path out
    // (empty for Cancel). A file dialog by default; tests answer it.
    using SavePanel = std::function<QString(const QString& folder, const QString& baseName)>;
    static void setSavePanel(SavePanel panel);

signals:
    // Sent while the shown image still holds its pixels, before it is replaced or changed.
    void activeImageWillChange();
    void activeImageChanged();
    void editedChanged(bool edited);

private:
    QString runSavePanel();
    // Whether the path is this photo's or another handed photo's file, which is never written
    // over; tells the user so.
    bool refusesOriginal(const QString& path) const;
    void showImage(std::unique_ptr<FOLMacCMBitmap> image, QImage screenCopy);

    FOLMac_Edtr_Controller* m_controller;
    QString m_path;
    std::unique_ptr<FOLMac_Edtr_DrawWindowCtrller> m_window;
    std::unique_ptr<FOLMacCMBitmap> m_activeImage;
    std::unique_ptr<FOLMacCMBitmap> m_reference;
    QImage m_screenCopy;
    CAlphaProcessing m_alpha;
    int m_bpp = 24;
    int m_nBytesPerRow = 0;
    bool m_isSavedOnce = false;
    bool m_edited = false;
    bool m_changedByHand = false;
    int m_appliedConfig = 0;
};
