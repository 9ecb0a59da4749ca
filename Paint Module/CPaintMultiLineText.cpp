/*
 * Lays out and draws a block of wrapped text directly into a painter, and handles its moves,
 * selection, undo copies and archiving. Drawing starts in the two-argument Burn, which finds the
 * page resolution and hands on to the three-argument one; that turns the point size into pixels
 * through fontForResolution and draws inside m_rcPosition. Changes raise m_bValueChanged and
 * drawing clears it again. The archive is a plain sequence without names, so encodeWithCoder and
 * initWithCoder must keep the same field order.
 */
#include "CPaintMultiLineText.h"

#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CEffectRecord.h"
#include "FOLArchiver.h"
#include "FOLFontLookup.h"
#include "I_UI_Object_Info_Updater.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kPointsPerInch = 72;

// Codes other than left and right, such as an unknown number from an archive, fall back to centred
// text.
Qt::Alignment alignmentFor(uint32_t code)
{
    switch (code) {
    case CPaintMultiLineText::kAlignLeft: return Qt::AlignLeft;
    case CPaintMultiLineText::kAlignRight: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

} // namespace

CPaintMultiLineText::CPaintMultiLineText() = default;

CPaintMultiLineText::CPaintMultiLineText(const FOLRect& rect) : CPaintObj(rect) {}

CPaintMultiLineText::~CPaintMultiLineText() = default;

QColor CPaintMultiLineText::getTextColor() const
{
    return m_TextColor ? *m_TextColor : QColor::fromRgbF(0, 0, 0, 1);
}

QFont CPaintMultiLineText::fontForResolution(int iDPI) const
{
    // Points become pixels at the page resolution: 24 points at 300 dpi give 300 * 24 / 72 = 100
    // pixels.
    const float pixelSize = static_cast<float>(iDPI) * m_fFontSize / kPointsPerInch;
    return FOLFontForFamilyAndStyle(m_strFontName, m_strFontStyle, pixelSize);
}

bool CPaintMultiLineText::Burn(QPainter& painter, int iMapMode)
{
    CApplicationContext* context = CApplicationContext::shared();
    CCanvasData* canvas = context ? context->currentCanvas() : nullptr;
    // Without a context, a canvas or a positive resolution the page counts as 72 dpi, where one
    // point is one pixel.
    const int dpi = canvas && canvas->getDPI() > 0 ? canvas->getDPI() : kPointsPerInch;
    return Burn(painter, iMapMode, dpi);
}

bool CPaintMultiLineText::Burn(QPainter& painter, int iMapMode, int iDPI)
{
    // Cleared ahead of the empty-text test, so a block without text also counts as drawn and up to
    // date.
    m_bPropertyApplied = false;
    m_bValueChanged = false;
    if (m_strTextString.empty())
        return true;
    // The saved state gives the caller back its own font, pen and render hints.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(fontForResolution(iDPI > 0 ? iDPI : kPointsPerInch));
    painter.setPen(getTextColor());
    const FOLRect r = m_rcPosition;
    painter.drawText(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height),
                     static_cast<int>(alignmentFor(m_iTextAllignMent) | Qt::AlignTop) | Qt::TextWordWrap,
                     QString::fromStdString(m_strTextString));
    painter.restore();
    return true;
}

void CPaintMultiLineText::moveTo(const FOLRect& rect)
{
    // A locked block ignores the move entirely and is not marked as changed.
    if (m_bLock)
        return;
    m_bValueChanged = true;
    // Invalidated once with the old rectangle and once more with the new one; during a handle drag
    // the second call is left out.
    g_CommonInterface().InvalObj(this);
    m_rcPosition = rect;
    updateBaseRect();
    if (!m_bFromMoveHandleTo)
        g_CommonInterface().InvalObj(this);
}

float CPaintMultiLineText::handleHalfSide(float s) const
{
    // Absolute values, because a rectangle may have a negative width or height.
    const float w = std::fabs(m_rcPosition.size.width), h = std::fabs(m_rcPosition.size.height);
    // With s = 8, a 500 x 100 block gets 8 and a 300 x 100 block gets 4; one side of 400 is
    // enough.
    return (w >= 400 || h >= 400) ? s : 0.5f * s;
}

void CPaintMultiLineText::Select(bool b32Bit)
{
    CText_Obj_Info_Updater updater;
    m_bPropertyApplied = false;
    updater.On_Object_Enter(this);
    if (CApplicationContext* context = CApplicationContext::shared())
        context->effectsBoxDeselect();
}

void CPaintMultiLineText::deSelect()
{
    CText_Obj_Info_Updater updater;
    notifySelection(updater, false);
}

std::unique_ptr<CPaintObj> CPaintMultiLineText::Clone1() const
{
    auto copy = std::make_unique<CPaintMultiLineText>();
    copy->m_rcPosition = m_rcPosition;
    copy->m_rcBaseRect = m_rcBaseRect;
    copy->m_bLock = m_bLock;
    copy->m_iFlipH = m_iFlipH;
    copy->m_iFlipV = m_iFlipV;
    copy->m_iTextAllignMent = m_iTextAllignMent;
    copy->m_fFontSize = m_fFontSize;
    copy->m_TextColor = m_TextColor;
    copy->m_strFontName = m_strFontName;
    copy->m_strFontStyle = m_strFontStyle;
    copy->m_strTextString = m_strTextString;
    return copy;
}

void CPaintMultiLineText::retrieveData1(const CPaintObj& clone)
{
    auto* block = retrieveBaseData1<CPaintMultiLineText>(clone);
    if (!block)
        return;
    m_fFontSize = block->m_fFontSize;
    m_iTextAllignMent = block->m_iTextAllignMent;
    m_TextColor = block->m_TextColor;
    m_strFontName = block->m_strFontName;
    m_strFontStyle = block->m_strFontStyle;
    m_strTextString = block->m_strTextString;
    // The restored text is drawn from its values, so no bitmap is kept.
    setBmpImage(nullptr);
    m_bValueChanged = true;
    m_rcPosition = block->m_rcPosition;
    m_rcBaseRect = block->m_rcBaseRect;
    m_bFlipObjectFlag = block->m_bFlipObjectFlag;
}

void CPaintMultiLineText::encodeWithCoder(FOLArchiveWriter& coder) const
{
    CPaintObj::encodeWithCoder(coder);
    coder.encodeString(m_strTextString);
    coder.encodeString(m_strFontName);
    coder.encodeFloat(m_fFontSize);
    coder.encodeString(m_strFontStyle);
    // A block without a stored colour is written as opaque black and therefore has a colour of its
    // own after reading.
    CEffectRecord::encodeColorObject(coder, getTextColor());
    coder.encodeInt32(static_cast<int32_t>(m_iTextAllignMent));
}

bool CPaintMultiLineText::initWithCoder(FOLArchiveReader& coder)
{
    if (!CPaintObj::initWithCoder(coder))
        return false;
    // The block's own values are read into locals first, so a failure among them leaves the text,
    // font, colour and alignment as they were.
    std::string text, name, style;
    float size = 0;
    QColor color;
    int32_t alignment = 0;
    if (!coder.decodeString(text) || !coder.decodeString(name) || !coder.decodeFloat(size) || !std::isfinite(size) ||
        !coder.decodeString(style) || !CEffectRecord::decodeColorObject(coder, color) ||
        !coder.decodeInt32(alignment))
        return false;
    m_strTextString = text;
    m_strFontName = name;
    m_fFontSize = size;
    m_strFontStyle = style;
    m_TextColor = color;
    m_iTextAllignMent = static_cast<uint32_t>(alignment);
    return true;
}
