#pragma once
#include "FOLArchiver.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Reading the settings' records value by value: each read first looks at the type of the
// next value, so a record of another shape is refused without putting the reader in
// error, and the settings that follow it can still be read.
namespace FOLSettingsCoding {

bool take(FOLArchiveReader& coder, int32_t& out);
bool take(FOLArchiveReader& coder, bool& out);
bool take(FOLArchiveReader& coder, float& out);
bool take(FOLArchiveReader& coder, QString& out);
// A text or nil.
bool take(FOLArchiveReader& coder, std::optional<QString>& out);
bool take(FOLArchiveReader& coder, QColor& out);
// Opens the next value when it is a nested object.
bool enter(FOLArchiveReader& coder);

void put(FOLArchiveWriter& coder, const QString& text);
void put(FOLArchiveWriter& coder, const QColor& color);

// A map of text keys to numbers, booleans, texts and colours, as one nested list of
// key and value pairs. Values of other kinds are not kept.
void putMap(FOLArchiveWriter& coder, const QVariantMap& map);
// False (out unchanged) when the next value is not such a list.
bool takeMap(FOLArchiveReader& coder, QVariantMap& out);

} // namespace FOLSettingsCoding
