#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>

class FOLArchiveWriter;
class FOLArchiveReader;

// The geometry record of one page: description, size in pixels, the product's original
// size in the page unit, unit, resolution, border, margins, and the cover size and
// margins with the spine margin and the cover flags. Every page canvas keeps one; the
// album model keeps the album-wide one from which new pages take their geometry and
// which alone carries the cover values. All lengths are pixels; the unit code
// (PageUnit) only says how the page is presented.
//
// A plain value holder, used by one thread at a time like the rest of the page model.
class CPageSettings {
public:
    CPageSettings();

    // A full copy for undo snapshots and for new pages taken from the album record.
    std::unique_ptr<CPageSettings> Clone1() const;

    const QString& getPageDesc() const { return m_szPageDesc; }
    void setPageDesc(const QString& desc) { m_szPageDesc = desc; }

    int getWidth() const { return m_iWidth; }
    void setWidth(int width) { m_iWidth = width; }
    int getHeight() const { return m_iHeight; }
    void setHeight(int height) { m_iHeight = height; }

    // The product's page size in the page unit, before conversion to pixels.
    float getOriginalWidth() const { return m_fWidth; }
    void setOriginalWidth(float width) { m_fWidth = width; }
    float getOriginalHeight() const { return m_fHeight; }
    void setOriginalHeight(float height) { m_fHeight = height; }

    int getUnit() const { return m_iUnit; }
    void setUnit(int unit) { m_iUnit = unit; }
    int getDPI() const { return m_iDPI; }
    void setDPI(int dpi) { m_iDPI = dpi; }

    const QColor& getOutlineColor() const { return m_clrOutline; }
    void setOulineColor(const QColor& color) { m_clrOutline = color; }
    int getOutlineWidth() const { return m_iOutlineSize; }
    void setOutlineWidth(int width) { m_iOutlineSize = width; }

    int getTopMargin() const { return m_iTopMargin; }
    void setTopMargin(int margin) { m_iTopMargin = margin; }
    int getLeftMargin() const { return m_iLeftMargin; }
    void setLeftMargin(int margin) { m_iLeftMargin = margin; }

    int coverPageWidth() const { return m_nCoverPgWidth; }
    void setCoverPageWidth(int width) { m_nCoverPgWidth = width; }
    int coverPageHeight() const { return m_nCoverPgHeight; }
    void setCoverPageHeight(int height) { m_nCoverPgHeight = height; }
    int coverPageLeftMargin() const { return m_nCoverPgLeftMargin; }
    void setCoverPageLeftMargin(int margin) { m_nCoverPgLeftMargin = margin; }
    int coverPageTopMargin() const { return m_nCoverPgTopMargin; }
    void setCoverPageTopMargin(int margin) { m_nCoverPgTopMargin = margin; }

    // The spine margin as album setup stored it.
    int centerMargin() const { return m_nCenterMargin; }
    void setCenterMargin(int margin) { m_nCenterMargin = margin; }

    // Null when no style (type) was ever set; a null argument keeps the previous one.
    QString getCoverPageStyle() const { return m_strCoverPageStyle; }
    void setCoverPageStyle(const QString& style);
    QString getCoverPageType() const { return m_strCoverPageType; }
    void setCoverPageType(const QString& type);

    bool isCoverPage() const { return m_blIsCoverPage; }
    void setIsCoverPage(bool isCover) { m_blIsCoverPage = isCover; }

    // The limits a page must meet before it is accepted (all bounds inclusive): a
    // description of 1 to 50 characters, width and height 1 to 30000 pixels, a known
    // unit, a DPI of 1 to 600, top and left margin and border width 0 to 10000.
    bool isValidPageSettings() const;

    // Writes the record as one nested object value of the coder's sequential frame:
    // description, width, height, unit, DPI, top and left margin, border colour and
    // width, then the original size, the cover values, the spine margin and the
    // cover flag, so that a copy through the pasteboard or a settings file loses nothing.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    // Reads one object written by encodeWithCoder. An object that ends after the
    // border width (an older writer) leaves the later fields at their initial values.
    // On a damaged or mistyped object returns false and leaves this record untouched.
    bool initWithCoder(FOLArchiveReader& coder);

    bool operator==(const CPageSettings& other) const;

private:
    bool decodeCoreFields(FOLArchiveReader& coder);
    bool decodeCoverFields(FOLArchiveReader& coder);

    QString m_szPageDesc;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    float m_fWidth = 0;
    float m_fHeight = 0;
    int32_t m_iUnit = 0;
    int32_t m_iDPI = 0;
    QColor m_clrOutline;
    int32_t m_iOutlineSize = 0;
    int32_t m_iTopMargin = 0;
    int32_t m_iLeftMargin = 0;
    int32_t m_nCoverPgWidth = 0;
    int32_t m_nCoverPgHeight = 0;
    int32_t m_nCoverPgLeftMargin = 0;
    int32_t m_nCoverPgTopMargin = 0;
    int32_t m_nCenterMargin = 0;
    QString m_strCoverPageStyle;
    QString m_strCoverPageType;
    bool m_blIsCoverPage = false;
};
