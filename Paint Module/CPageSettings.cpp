/*
 * Holds one page's geometry and moves it through the archive without loss. Writing and reading
 * walk the fields in the same fixed order, so the position of a value alone tells which field it
 * belongs to. The helpers keep an absent text or colour distinct from an empty or transparent one
 * by archiving it as nil. Reading fills a separate record and replaces the live one only after the
 * object has been read and left. Range limits are checked by isValidPageSettings alone; neither
 * the setters nor the reader applies them.
 */
#include "CPageSettings.h"

#include "FOLArchiver.h"
#include "FOLUnits.h"

#include <limits>

namespace {

constexpr int kMaxDescLength = 50;
constexpr int kMaxPageSide = 30000;
constexpr int kMaxDPI = 600;
constexpr int kMaxMargin = 10000;

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Texts that may be absent are archived as nil, so "none" and "empty" stay apart.
void encodeText(FOLArchiveWriter& coder, const QString& text)
{
    if (text.isNull())
        coder.encodeNil();
    else
        coder.encodeString(text.toUtf8().toStdString());
}

// The type is looked at before reading, because nil and string need different decode calls. Nil
// yields a null QString, the counterpart of encodeText.
bool decodeText(FOLArchiveReader& coder, QString& text)
{
    if (coder.nextType() == FOLArchiveType::Nil) {
        text = QString();
        return coder.decodeNil();
    }
    std::string utf8;
    if (!coder.decodeString(utf8))
        return false;
    text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // An archived empty string must come back empty but not null, or it would turn into "absent"
    // and operator== would report a difference.
    if (text.isNull())
        text = QStringLiteral("");
    return true;
}

void encodeColor(FOLArchiveWriter& coder, const QColor& color)
{
    if (!color.isValid()) {
        coder.encodeNil();
        return;
    }
    // Colours held in another model, such as HSV, are converted first, so the archive carries just
    // red, green, blue and alpha.
    const QColor rgb = color.toRgb();
    coder.encodeColor(FOLArchiveColorF{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

bool decodeColor(FOLArchiveReader& coder, QColor& color)
{
    if (coder.nextType() == FOLArchiveType::Nil) {
        color = QColor();
        return coder.decodeNil();
    }
    FOLArchiveColorF c;
    if (!coder.decodeColor(c))
        return false;
    // Both comparisons are false for NaN, so a NaN component is refused along with values such as
    // 1.2 or -0.1.
    auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (!unit(c.red) || !unit(c.green) || !unit(c.blue) || !unit(c.alpha))
        return false;
    color = QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
    return true;
}

// The margins are archived as long numbers; a value that does not fit the 32-bit
// field is a damaged archive, not something to truncate.
bool decodeLong(FOLArchiveReader& coder, int32_t& value)
{
    int64_t wide = 0;
    if (!coder.decodeInt64(wide))
        return false;
    // The check must come before the cast: 2147483647 is accepted, while 2147483648 would no
    // longer fit the field.
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        return false;
    value = int32_t(wide);
    return true;
}

} // namespace

// The description starts empty rather than null, so it is archived as a string. The outline colour
// starts as red with alpha 0: invisible, yet a valid colour, so it is not archived as nil.
CPageSettings::CPageSettings()
    : m_szPageDesc(QStringLiteral("")), m_clrOutline(QColor::fromRgbF(1.0f, 0.0f, 0.0f, 0.0f))
{
}

// The implicit copy constructor takes every member, so a new field is cloned without a change
// here; the archive methods and operator== list their fields by hand.
std::unique_ptr<CPageSettings> CPageSettings::Clone1() const
{
    return std::make_unique<CPageSettings>(*this);
}

void CPageSettings::setCoverPageStyle(const QString& style)
{
    if (!style.isNull())
        m_strCoverPageStyle = style;
}

void CPageSettings::setCoverPageType(const QString& type)
{
    if (!type.isNull())
        m_strCoverPageType = type;
}

// The description's length is counted in UTF-16 units, so a character outside the basic plane
// counts as two of the 50. The original size, the cover values and the colour are not checked.
bool CPageSettings::isValidPageSettings() const
{
    // A page without size or resolution cannot be laid out or converted between units,
    // so zero is refused for width, height and DPI.
    return inRange(int(m_szPageDesc.size()), 1, kMaxDescLength)
        && inRange(m_iWidth, 1, kMaxPageSide)
        && inRange(m_iHeight, 1, kMaxPageSide)
        && inRange(m_iUnit, PAGE_UNIT_PIXELS, PAGE_UNIT_CENTIMETRES)
        && inRange(m_iDPI, 1, kMaxDPI)
        && inRange(m_iTopMargin, 0, kMaxMargin)
        && inRange(m_iLeftMargin, 0, kMaxMargin)
        && inRange(m_iOutlineSize, 0, kMaxMargin);
}

void CPageSettings::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject(FOLArchiveKind::Sequential);
    encodeText(coder, m_szPageDesc);
    coder.encodeInt32(m_iWidth);
    coder.encodeInt32(m_iHeight);
    coder.encodeInt32(m_iUnit);
    coder.encodeInt32(m_iDPI);
    coder.encodeInt64(m_iTopMargin);
    coder.encodeInt64(m_iLeftMargin);
    encodeColor(coder, m_clrOutline);
    coder.encodeInt32(m_iOutlineSize);

    // A reader may find the object ending just before this point, so the fields above form the
    // required part and those from here on the optional one.
    coder.encodeFloat(m_fWidth);
    coder.encodeFloat(m_fHeight);
    coder.encodeInt32(m_nCoverPgWidth);
    coder.encodeInt32(m_nCoverPgHeight);
    coder.encodeInt32(m_nCoverPgLeftMargin);
    coder.encodeInt32(m_nCoverPgTopMargin);
    coder.encodeInt32(m_nCenterMargin);
    encodeText(coder, m_strCoverPageStyle);
    encodeText(coder, m_strCoverPageType);
    coder.encodeBool(m_blIsCoverPage);
    coder.endObject();
}

bool CPageSettings::initWithCoder(FOLArchiveReader& coder)
{
    if (!coder.beginObject())
        return false;
    // A fresh record supplies the initial values for fields an older archive lacks; values this
    // record held before do not shine through.
    CPageSettings decoded;
    bool ok = decoded.decodeCoreFields(coder);
    // The later fields come all together or not at all: once anything follows the border width, a
    // missing or mistyped cover field fails the whole read.
    if (ok && !coder.atEnd())
        ok = decoded.decodeCoverFields(coder);
    // Leave the object even on failure so that the caller's frame stays consistent.
    if (!coder.endObject() || !ok)
        return false;
    *this = std::move(decoded);
    return true;
}

// The chain stops at the first failure with the earlier fields already overwritten, which is why
// initWithCoder calls it on a temporary record. The order must match encodeWithCoder.
bool CPageSettings::decodeCoreFields(FOLArchiveReader& coder)
{
    return decodeText(coder, m_szPageDesc)
        && coder.decodeInt32(m_iWidth)
        && coder.decodeInt32(m_iHeight)
        && coder.decodeInt32(m_iUnit)
        && coder.decodeInt32(m_iDPI)
        && decodeLong(coder, m_iTopMargin)
        && decodeLong(coder, m_iLeftMargin)
        && decodeColor(coder, m_clrOutline)
        && coder.decodeInt32(m_iOutlineSize);
}

bool CPageSettings::decodeCoverFields(FOLArchiveReader& coder)
{
    return coder.decodeFloat(m_fWidth)
        && coder.decodeFloat(m_fHeight)
        && coder.decodeInt32(m_nCoverPgWidth)
        && coder.decodeInt32(m_nCoverPgHeight)
        && coder.decodeInt32(m_nCoverPgLeftMargin)
        && coder.decodeInt32(m_nCoverPgTopMargin)
        && coder.decodeInt32(m_nCenterMargin)
        && decodeText(coder, m_strCoverPageStyle)
        && decodeText(coder, m_strCoverPageType)
        && coder.decodeBool(m_blIsCoverPage);
}

bool CPageSettings::operator==(const CPageSettings& other) const
{
    // QString's own == treats null and empty as equal, so the null state is compared as well.
    auto sameText = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
    return sameText(m_szPageDesc, other.m_szPageDesc) && m_iWidth == other.m_iWidth
        && m_iHeight == other.m_iHeight && m_fWidth == other.m_fWidth && m_fHeight == other.m_fHeight
        && m_iUnit == other.m_iUnit && m_iDPI == other.m_iDPI && m_clrOutline == other.m_clrOutline
        && m_iOutlineSize == other.m_iOutlineSize && m_iTopMargin == other.m_iTopMargin
        && m_iLeftMargin == other.m_iLeftMargin && m_nCoverPgWidth == other.m_nCoverPgWidth
        && m_nCoverPgHeight == other.m_nCoverPgHeight && m_nCoverPgLeftMargin == other.m_nCoverPgLeftMargin
        && m_nCoverPgTopMargin == other.m_nCoverPgTopMargin && m_nCenterMargin == other.m_nCenterMargin
        && sameText(m_strCoverPageStyle, other.m_strCoverPageStyle)
        && sameText(m_strCoverPageType, other.m_strCoverPageType) && m_blIsCoverPage == other.m_blIsCoverPage;
}
