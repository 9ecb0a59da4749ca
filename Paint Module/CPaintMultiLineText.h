#pragma once
#include "CPaintObj.h"

#include <QColor>
#include <QFont>

#include <optional>
#include <string>

// A block of running text in one font, size, style, colour and alignment, wrapped inside
// the position rectangle. It has no bitmap and no effects: it is laid out and drawn
// straight into the painter every time the page draws.
class CPaintMultiLineText : public CPaintObj {
public:
    CPaintMultiLineText();                             // init
    explicit CPaintMultiLineText(const FOLRect& rect); // initWithPosRect:
    ~CPaintMultiLineText() override;

    PaintObjectKind objectKind() const override { return PaintObjectKind::MultiLineText; }

    // Alignment codes.
    static constexpr uint32_t kAlignLeft = 0;
    static constexpr uint32_t kAlignRight = 1;
    static constexpr uint32_t kAlignCenter = 2;

    void setFontName(const std::string& name) { m_strFontName = name; }
    void setFontStyle(const std::string& style) { m_strFontStyle = style; }
    void setTextString(const std::string& text) { m_strTextString = text; }
    void setFontSize(float size) { m_fFontSize = size; }
    void setTextAllignment(uint32_t alignment) { m_iTextAllignMent = alignment; }
    void setTextColor(const QColor& color) { m_TextColor = color; }
    const std::string& getFontName() const { return m_strFontName; }
    const std::string& getFontStyle() const { return m_strFontStyle; }
    const std::string& getTextString() const { return m_strTextString; }
    float getFontSize() const { return m_fFontSize; }
    uint32_t getTextAlignment() const { return m_iTextAllignMent; }
    // Opaque black when no colour is stored.
    QColor getTextColor() const;

    // The font the block is drawn in on a page of iDPI dots per inch.
    QFont fontForResolution(int iDPI) const;

    // Draws into the painter at the resolution of the page being drawn, which the page
    // view's current document gives (72 without one: the point size in pixels).
    bool Burn(QPainter& painter, int iMapMode) override;
    // Draws into the painter for a page of iDPI dots per inch (export, print, previews).
    bool Burn(QPainter& painter, int iMapMode, int iDPI);
    // A block moves without a bitmap and marks itself changed.
    void moveTo(const FOLRect& rect) override;
    float handleHalfSide(float s) const override;

    // Selecting a block shows no effects and resets the effects box.
    void Select(bool b32Bit) override;
    void deSelect() override;

    std::unique_ptr<CPaintObj> Clone1() const override;
    void retrieveData1(const CPaintObj& clone) override;
    // After the base values: text, font name, size, style, colour, alignment.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;

    std::string m_strFontName = "Arial";
    float m_fFontSize = 24;
    std::string m_strFontStyle = "Regular";
    uint32_t m_iTextAllignMent = kAlignCenter;
    std::string m_strTextString;
    std::optional<QColor> m_TextColor = QColor::fromRgbF(0, 0, 0, 1);
};
