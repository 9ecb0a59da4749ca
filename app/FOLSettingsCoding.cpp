/*
 * Reads and writes single settings values and whole maps through a typed archive. Each take asks
 * for the type of the next value before decoding it and answers false on a mismatch, so a caller
 * can stop at the first wrong value. A map is stored as one object holding key, value, key, value;
 * putMap and takeMap must agree on that order and on the value types, because takeMap refuses a
 * whole map over one type it does not know.
 */
#include "FOLSettingsCoding.h"

namespace FOLSettingsCoding {

namespace {
bool next(FOLArchiveReader& coder, FOLArchiveType type) { return coder.nextType() == type; }
} // namespace

bool take(FOLArchiveReader& coder, int32_t& out) { return next(coder, FOLArchiveType::Int32) && coder.decodeInt32(out); }
bool take(FOLArchiveReader& coder, bool& out) { return next(coder, FOLArchiveType::Bool) && coder.decodeBool(out); }
bool take(FOLArchiveReader& coder, float& out) { return next(coder, FOLArchiveType::Float) && coder.decodeFloat(out); }

bool take(FOLArchiveReader& coder, QString& out)
{
    std::string text;
    if (!next(coder, FOLArchiveType::String) || !coder.decodeString(text))
        return false;
    out = QString::fromStdString(text);
    return true;
}

// Nil becomes an empty optional, which stays apart from an empty string. The type is asked for
// twice here, so nextType must leave the value in place.
bool take(FOLArchiveReader& coder, std::optional<QString>& out)
{
    if (next(coder, FOLArchiveType::Nil)) {
        out.reset();
        return coder.decodeNil();
    }
    QString text;
    if (!take(coder, text))
        return false;
    out = text;
    return true;
}

bool take(FOLArchiveReader& coder, QColor& out)
{
    FOLArchiveColorD c;
    if (!next(coder, FOLArchiveType::ColorD) || !coder.decodeColor(c))
        return false;
    auto unit = [](double v) { return v >= 0 && v <= 1; };  // NaN fails too
    // One component outside 0 to 1, say a red of 1.2, refuses the colour, and out keeps its value.
    if (!unit(c.red) || !unit(c.green) || !unit(c.blue) || !unit(c.alpha))
        return false;
    out = QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                           static_cast<float>(c.alpha));
    return true;
}

bool enter(FOLArchiveReader& coder) { return next(coder, FOLArchiveType::Object) && coder.beginObject(); }

void put(FOLArchiveWriter& coder, const QString& text) { coder.encodeString(text.toStdString()); }

void put(FOLArchiveWriter& coder, const QColor& color)
{
    // An invalid colour is stored as opaque black; the others are turned into RGB first, whatever
    // their colour model.
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    coder.encodeColor(FOLArchiveColorD{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

void putMap(FOLArchiveWriter& coder, const QVariantMap& map)
{
    coder.beginObject();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant& v = it.value();
        switch (v.typeId()) {
        case QMetaType::Bool:
            // The key is written inside the cases, not before the switch: a skipped type would
            // otherwise leave a key without a value and put takeMap out of step.
            put(coder, it.key());
            coder.encodeBool(v.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            put(coder, it.key());
            coder.encodeInt32(v.toInt());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            // A float goes out as a double too, since takeMap has no case for Float.
            put(coder, it.key());
            coder.encodeDouble(v.toDouble());
            break;
        case QMetaType::QString:
            put(coder, it.key());
            put(coder, v.toString());
            break;
        case QMetaType::QColor:
            put(coder, it.key());
            put(coder, v.value<QColor>());
            break;
        default:
            break;  // nothing else is ever stored in the settings' maps
        }
    }
    coder.endObject();
}

bool takeMap(FOLArchiveReader& coder, QVariantMap& out)
{
    if (!enter(coder))
        return false;
    QVariantMap map;
    bool ok = true;
    while (ok && !coder.atEnd()) {
        QString key;
        if (!take(coder, key)) {
            ok = false;
            break;
        }
        switch (coder.nextType()) {
        case FOLArchiveType::Int32: {
            int32_t v = 0;
            ok = take(coder, v);
            map.insert(key, int(v));
            break;
        }
        case FOLArchiveType::Bool: {
            bool v = false;
            ok = take(coder, v);
            map.insert(key, v);
            break;
        }
        case FOLArchiveType::Double: {
            double v = 0;
            ok = coder.decodeDouble(v);
            map.insert(key, v);
            break;
        }
        case FOLArchiveType::String: {
            QString v;
            ok = take(coder, v);
            map.insert(key, v);
            break;
        }
        case FOLArchiveType::ColorD: {
            QColor v;
            ok = take(coder, v);
            map.insert(key, v);
            break;
        }
        default:
            ok = false;
        }
    }
    // endObject stands first so that the object is closed even when a value failed; the map read
    // so far is then dropped and out keeps its old content.
    if (!coder.endObject() || !ok)
        return false;
    out = std::move(map);
    return true;
}

} // namespace FOLSettingsCoding
