/*
 * Reads and writes the settings as one archive of nested objects that are told apart by their
 * place, so the writing and reading methods must keep the same order. The records here are decoded
 * into a copy and taken over whole or not at all, and fromBytes goes on past an object that fails
 * as long as the archive can still be read. readAppSettings then adds the profile's flags and
 * missing colours and moves paths from a former application folder to the present one.
 * writeAppSettings records the folder that this move relies on.
 */
#include "CAppInfo.h"

#include "CApplicationContext.h"
#include "FOLDefaultEffectColors.h"
#include "FOLSafeFile.h"
#include "FOLSettingsCoding.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

using namespace FOLSettingsCoding;

// --- records ------------------------------------------------------------------------------

void CAlbmPrjInfo::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    coder.encodeBool(m_blIsPanaromic);
    coder.encodeBool(m_blFirstPgPos);
    put(coder, m_clrOutline);
    coder.encodeInt32(m_nOutlineSize);
    put(coder, m_szProjPath);
    put(coder, m_szProjName);
    coder.encodeBool(m_blIsBorder);
    coder.endObject();
}

// Reads in the order encodeWithCoder writes. The values go into r first, so a failure part way
// leaves this object as it was.
bool CAlbmPrjInfo::initWithCoder(FOLArchiveReader& coder)
{
    if (!enter(coder))
        return false;
    CAlbmPrjInfo r;
    int32_t size = 0;
    // The chain stops at the first value that fails, so no later field is filled from the wrong
    // place.
    const bool ok = take(coder, r.m_blIsPanaromic) && take(coder, r.m_blFirstPgPos) && take(coder, r.m_clrOutline)
        && take(coder, size) && take(coder, r.m_szProjPath) && take(coder, r.m_szProjName)
        && take(coder, r.m_blIsBorder);
    // endObject stands first in the test so that the nested object is closed even when one of its
    // values failed.
    if (!coder.endObject() || !ok)
        return false;
    r.m_nOutlineSize = size;
    *this = std::move(r);
    return true;
}

namespace {

// The eight values a text style shares with a background fill.
void putFill(FOLArchiveWriter& coder, const CLastFillInfo& f)
{
    coder.encodeInt32(f.m_nBrushType);
    coder.encodeInt32(f.m_nStretchmode);
    coder.encodeInt32(f.m_nHatchStyle);
    coder.encodeInt32(f.m_nToCenter);
    put(coder, f.m_szTextureFile);
    put(coder, f.m_GradientInfo.m_EndColor);
    put(coder, f.m_GradientInfo.m_StartColor);
    coder.encodeInt32(f.m_GradientInfo.m_nLinearMode);
}

// The numbers are assigned even after a failed read, as zeros where the chain did not get to them.
// The caller must therefore pass a copy that it drops when this returns false, as
// CLastTextInfo::initWithCoder does.
bool takeFill(FOLArchiveReader& coder, CLastFillInfo& f)
{
    int32_t v[5] = {};
    // The linear mode comes last, after the texture and the colours, because putFill writes it
    // there; hence v[4] is read apart from the other numbers.
    const bool ok = take(coder, v[0]) && take(coder, v[1]) && take(coder, v[2]) && take(coder, v[3])
        && take(coder, f.m_szTextureFile) && take(coder, f.m_GradientInfo.m_EndColor)
        && take(coder, f.m_GradientInfo.m_StartColor) && take(coder, v[4]);
    f.m_nBrushType = v[0];
    f.m_nStretchmode = v[1];
    f.m_nHatchStyle = v[2];
    f.m_nToCenter = v[3];
    f.m_GradientInfo.m_nLinearMode = v[4];
    return ok;
}

// A font size as a whole number of points, within what an int holds.
int32_t wholePoints(float size)
{
    // Converting NaN or an infinity to an integer is undefined behaviour, so these become 0.
    if (!std::isfinite(size))
        return 0;
    // Cuts toward zero: 10.9 gives 10 and -10.9 gives -10. The limits are compared as doubles
    // because a float cannot hold 2147483647 exactly.
    const double t = std::trunc(static_cast<double>(size));
    if (t >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (t <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

// Passes over one value of any kind.
bool skipValue(FOLArchiveReader& coder)
{
    // The value has to be decoded as its own kind to move the reader on; the result is thrown
    // away. None means there is no value to pass over, so it counts as a failure.
    switch (coder.nextType()) {
    case FOLArchiveType::Int32: { int32_t v; return coder.decodeInt32(v); }
    case FOLArchiveType::Int64: { int64_t v; return coder.decodeInt64(v); }
    case FOLArchiveType::Float: { float v; return coder.decodeFloat(v); }
    case FOLArchiveType::Double: { double v; return coder.decodeDouble(v); }
    case FOLArchiveType::Bool: { bool v; return coder.decodeBool(v); }
    case FOLArchiveType::String: { std::string v; return coder.decodeString(v); }
    case FOLArchiveType::Bytes: { std::vector<uint8_t> v; return coder.decodeBytes(v); }
    case FOLArchiveType::ColorF: { FOLArchiveColorF v; return coder.decodeColor(v); }
    case FOLArchiveType::ColorD: { FOLArchiveColorD v; return coder.decodeColor(v); }
    case FOLArchiveType::Rect: { FOLRect v; return coder.decodeRect(v); }
    case FOLArchiveType::Nil: return coder.decodeNil();
    case FOLArchiveType::Object: return coder.beginObject() && coder.endObject();
    case FOLArchiveType::None: return false;
    }
    return false;
}

} // namespace

void CLastTextInfo::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    // The style is itself a fill, and its fill part opens the record; takeFill expects it there.
    putFill(coder, *this);
    put(coder, m_ClrOutline);
    put(coder, m_ClrShadow);
    put(coder, m_szFontName);
    put(coder, m_strFontStyle);
    // The size is a float in memory but a whole number in the archive, so 12.5 comes back as 12.
    coder.encodeInt32(wholePoints(m_nFontSize));
    coder.encodeInt32(m_nShadowDepth);
    coder.encodeInt32(m_nShadowDirection);
    coder.encodeInt32(m_nOutline);
    coder.encodeInt32(m_nWrapMode);
    coder.endObject();
}

bool CLastTextInfo::initWithCoder(FOLArchiveReader& coder)
{
    if (!enter(coder))
        return false;
    CLastTextInfo r;
    int32_t v[5] = {};
    const bool ok = takeFill(coder, r) && take(coder, r.m_ClrOutline) && take(coder, r.m_ClrShadow)
        && take(coder, r.m_szFontName) && take(coder, r.m_strFontStyle) && take(coder, v[0]) && take(coder, v[1])
        && take(coder, v[2]) && take(coder, v[3]) && take(coder, v[4]);
    if (!coder.endObject() || !ok)
        return false;
    r.m_nFontSize = static_cast<float>(v[0]);
    r.m_nShadowDepth = v[1];
    r.m_nShadowDirection = v[2];
    r.m_nOutline = v[3];
    r.m_nWrapMode = v[4];
    *this = std::move(r);
    return true;
}

void CLastTextBlockInfo::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    put(coder, m_strFontName);
    // Unlike the size of the text style, this one is stored as a float and keeps its fraction.
    coder.encodeFloat(m_fFontSize);
    put(coder, m_strFontStyle);
    put(coder, m_TextColor);
    coder.encodeInt32(static_cast<int32_t>(m_iTextAlignment));
    coder.endObject();
}

bool CLastTextBlockInfo::initWithCoder(FOLArchiveReader& coder)
{
    if (!enter(coder))
        return false;
    CLastTextBlockInfo r;
    int32_t alignment = 0;
    // The last test turns down a NaN or infinite size, and the whole record with it.
    const bool ok = take(coder, r.m_strFontName) && take(coder, r.m_fFontSize) && take(coder, r.m_strFontStyle)
        && take(coder, r.m_TextColor) && take(coder, alignment) && std::isfinite(r.m_fFontSize);
    if (!coder.endObject() || !ok)
        return false;
    // Undoes the cast made when writing: an alignment above the int32_t range is stored as a
    // negative number and comes back as the same unsigned value.
    r.m_iTextAlignment = static_cast<unsigned>(alignment);
    *this = std::move(r);
    return true;
}

// --- the settings object --------------------------------------------------------------------

CAppInfo::CAppInfo() = default;

std::filesystem::path CAppInfo::settingsPath(const std::filesystem::path& applicationFolder)
{
    return applicationFolder / "settings.cfg";
}

std::filesystem::path CAppInfo::damagedSettingsPath(const std::filesystem::path& applicationFolder)
{
    return applicationFolder / "settings.cfg.damaged";
}

// The pointer leads to a member of this object and lives as long as it does. An unknown kind gives
// null; the loops in this code use the result without a test because they pass only kinds listed
// here.
CCategoryInfoGrp* CAppInfo::getCategoryGrp(int kind)
{
    switch (kind) {
    case kBackgrounds: return &m_BgCatGrp;
    case kPhotos: return &m_PhotosCatGrp;
    case kClipArt: return &m_BrushesCatGrp;
    case kTextures: return &m_TextureCatGrp;
    case kMasks: return &m_AlphaShapesCatGrp;
    case kBorders: return &m_FramesCatGrp;
    case kProjects: return &m_PrjsCatGrp;
    case kSlideShows: return &m_SlideShowCatGrp;
    default: return nullptr;
    }
}

// A null pointer leaves the last project as it is.
void CAppInfo::setLastPrjInfo(const CAlbmPrjInfo* info)
{
    if (info)
        m_LastPrjInfo = *info;
}

std::vector<uint8_t> CAppInfo::toBytes() const { return toBytes(m_MapPreferenceInfo); }

// Takes the map as a parameter so that writeAppSettings can add an entry to the file without
// changing this object.
std::vector<uint8_t> CAppInfo::toBytes(const QVariantMap& preferences) const
{
    FOLArchiveWriter coder;
    coder.beginObject();
    // The order from here on is that of the steps table in fromBytes. The eight category groups
    // share one class, so swapping two of them in one place alone would load, say, the photo
    // categories as clip art without an error.
    putMap(coder, preferences);
    m_PhotosCatGrp.encodeWithCoder(coder);
    m_BrushesCatGrp.encodeWithCoder(coder);
    m_FramesCatGrp.encodeWithCoder(coder);
    m_AlphaShapesCatGrp.encodeWithCoder(coder);
    m_BgCatGrp.encodeWithCoder(coder);
    m_TextureCatGrp.encodeWithCoder(coder);
    m_AlbumPgsGrp.encodeWithCoder(coder);
    m_LastPrjInfo.encodeWithCoder(coder);
    m_PrjsCatGrp.encodeWithCoder(coder);
    m_LastTextInfo.encodeWithCoder(coder);
    putMap(coder, m_MapLastSelInfo);
    m_SlideShowCatGrp.encodeWithCoder(coder);
    m_LastTextBlockInfo.encodeWithCoder(coder);
    coder.endObject();
    return coder.toBytes();
}

// In the result, readable says that the outer list could be entered, taken counts the objects
// accepted, and problems names what went wrong. A readable archive can still have problems. Fields
// whose object is not taken keep the values they had before the call.
CAppInfo::ReadResult CAppInfo::fromBytes(const uint8_t* data, size_t size)
{
    ReadResult result;
    FOLArchiveReader coder;
    // This return and the next come before any field is touched, and they skip the validation of
    // the category groups at the end.
    if (!coder.fromBytes(data, size)) {
        result.problems << QStringLiteral("not a settings archive: %1").arg(QString::fromStdString(coder.error()));
        return result;
    }
    if (!enter(coder)) {
        result.problems << QStringLiteral("no list of settings");
        return result;
    }
    result.readable = true;
    // Each object is taken in its place, or the creation value stays.
    const std::pair<const char*, std::function<bool()>> steps[kSettingsCount] = {
        {"preference map", [&] { return takeMap(coder, m_MapPreferenceInfo); }},
        {"photo categories", [&] { return m_PhotosCatGrp.initWithCoder(coder); }},
        {"clip-art categories", [&] { return m_BrushesCatGrp.initWithCoder(coder); }},
        {"border categories", [&] { return m_FramesCatGrp.initWithCoder(coder); }},
        {"mask categories", [&] { return m_AlphaShapesCatGrp.initWithCoder(coder); }},
        {"background categories", [&] { return m_BgCatGrp.initWithCoder(coder); }},
        {"texture categories", [&] { return m_TextureCatGrp.initWithCoder(coder); }},
        {"page-size presets",
         [&] {
             // The preset list's reader stops the archive at a value of the wrong kind;
             // it gets a copy, so what it leaves half read is not taken.
             CAlbumPgInfoGrp presets;
             if (coder.nextType() != FOLArchiveType::Object || !presets.initWithCoder(coder))
                 return false;
             m_AlbumPgsGrp = std::move(presets);
             return true;
         }},
        {"last project", [&] { return m_LastPrjInfo.initWithCoder(coder); }},
        {"project categories", [&] { return m_PrjsCatGrp.initWithCoder(coder); }},
        {"last text style", [&] { return m_LastTextInfo.initWithCoder(coder); }},
        {"last-selection map", [&] { return takeMap(coder, m_MapLastSelInfo); }},
        {"slide-show categories", [&] { return m_SlideShowCatGrp.initWithCoder(coder); }},
        {"last text-block style", [&] { return m_LastTextBlockInfo.initWithCoder(coder); }},
    };
    for (int i = 0; i < kSettingsCount; ++i) {
        // A list that ends early keeps what was taken so far. It still counts as a problem, so
        // readAppSettings will move the file aside.
        if (coder.atEnd()) {
            result.problems << QStringLiteral("the list ends before object %1 (%2)").arg(i).arg(steps[i].first);
            break;
        }
        // Every object of the list is a nested object, which a step reads whole or not at all.
        const bool isObject = coder.nextType() == FOLArchiveType::Object;
        // With another kind of value the step is not called at all, so the value is still unread
        // when skipValue gets to it.
        if (isObject && steps[i].second()) {
            ++result.taken;
            continue;
        }
        // For example, an Int32 in place 3 is reported as the border categories and passed over,
        // and place 4 is still read as the mask categories. An object whose step failed is not
        // skipped here, since the step has already worked on it; the loop goes on if the reader is
        // still in order.
        result.problems << QStringLiteral("object %1 (%2) is not what it should be%3")
                               .arg(i)
                               .arg(steps[i].first)
                               .arg(coder.error().empty() ? QString()
                                                          : QStringLiteral(": ") + QString::fromStdString(coder.error()));
        // A value of another kind is passed over, keeping the places of the ones after it;
        // a damaged archive ends here.
        if (!coder.ok() || (!isObject && !skipValue(coder)))
            break;
    }
    // Surplus values are looked for only when every object was taken; otherwise at least one
    // problem has been noted already.
    if (result.taken == kSettingsCount && !coder.atEnd())
        result.problems << QStringLiteral("more than %1 objects").arg(kSettingsCount);
    // Runs for all groups, also those whose object failed or was not reached.
    for (int kind : {kPhotos, kClipArt, kBorders, kMasks, kBackgrounds, kTextures, kProjects, kSlideShows})
        getCategoryGrp(kind)->validateCategory();
    return result;
}

void CAppInfo::readAppSettings(const std::filesystem::path& applicationFolder, CApplicationContext& context)
{
    const std::filesystem::path path = settingsPath(applicationFolder);
    QFile file(QString::fromStdString(path.string()));
    // A missing file is no problem: nothing is reported, the archived values stay as they are, and
    // the profile flags, colours and folder are still dealt with below.
    if (file.exists()) {
        QByteArray bytes;
        bool opened = false;
        // The size is tested before anything is loaded, so a file above the limit is not read into
        // memory. It is then treated like one that cannot be opened: "cannot be read", and set
        // aside.
        if (file.size() <= static_cast<qint64>(kFOLArchiveMaxFileSize) && file.open(QIODevice::ReadOnly)) {
            opened = true;
            bytes = file.readAll();
            file.close();
        }
        const ReadResult result = opened ? fromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                     static_cast<size_t>(bytes.size()))
                                         : ReadResult{false, 0, {QStringLiteral("cannot be read")}};
        // One lost object is enough to have the file set aside. What could be taken stays in
        // memory and is in the next file written.
        if (!result.problems.isEmpty()) {
            qWarning().noquote() << "settings:" << QString::fromStdString(path.string()) << "-"
                                 << result.problems.join(QStringLiteral("; "))
                                 << "- creation values for what could not be taken";
            // The damaged file is kept for a look, and the next write starts afresh.
            std::error_code ec;
            const std::filesystem::path aside = damagedSettingsPath(applicationFolder);
            // An older file kept aside gives way to the new one. rename sets ec afresh, so the
            // test below speaks of the rename alone and not of the removal.
            std::filesystem::remove(aside, ec);
            std::filesystem::rename(path, aside, ec);
            if (ec)
                qWarning().noquote() << "settings: cannot keep the damaged file aside:"
                                     << QString::fromStdString(ec.message());
        }
    }

    // Takes only 0 and 1 from the profile; a stored 2 leaves the field as it is instead of
    // counting as true. toBytes does not write these fields, so the profile is where they come
    // from.
    auto flag = [&](const char* entry, int defaultVal, bool& field) {
        const int v = context.getProfileInt("Preferences", entry, defaultVal);
        if (v == 0 || v == 1)
            field = v == 1;
    };
    flag("Grid On/Off", 1, m_LastRuler.blGridOnOff);
    flag("Grid Show/Hide", 1, blGridShow);
    flag("Current Cursor Position", 0, m_LastRuler.m_bCutCurrentPos);
    flag("Snap To Grid", 1, blSnapToGrid);
    // Both calls come after the archive has been read: the colours so that stored ones win over
    // the defaults, the folder because it rewrites the paths the archive brought in.
    storeDefaultColors();
    followApplicationFolder(applicationFolder, context);
}

namespace {

QString folderText(const std::filesystem::path& folder)
{
    // The clean form has no slash at the end, except for a root, and the comparisons in
    // followApplicationFolder build on that.
    return QDir::cleanPath(QString::fromStdString(folder.string()));
}

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// The application folders that settings of an older version, which did not record theirs,
// were written in: the folders holding the "Projects", "Photos" or "Texture" categories a start
// makes of its own content folders, other than this one, and gone or another application
// folder (holding settings of its own).
QStringList formerApplicationFolders(CAppInfo& settings, const QString& now)
{
    QStringList folders;
    const std::pair<int, const char*> own[] = {
        {CAppInfo::kProjects, "Projects"}, {CAppInfo::kPhotos, "Photos"}, {CAppInfo::kTextures, "Texture"}};
    for (const auto& [kind, name] : own) {
        for (const auto& info : settings.getCategoryGrp(kind)->list()) {
            const QFileInfo path(QDir::cleanPath(info->m_szPath));
            // Both the name and the last part of the path must fit. "Photos" at "/old/Photos"
            // points to the former folder "/old", while a category "Photos" at "/home/x/Pictures"
            // is passed over.
            if (info->m_szName.compare(QLatin1String(name), Qt::CaseInsensitive) != 0
                || path.fileName().compare(QLatin1String(name), Qt::CaseInsensitive) != 0 || !path.isAbsolute())
                continue;
            const QString folder = path.path();
            if (folder == now || folders.contains(folder))
                continue;
            // A folder that exists but holds no settings is left out: nothing marks it as an
            // application folder, and the paths below it still lead somewhere.
            if (!QFileInfo::exists(folder)
                || QFileInfo::exists(QString::fromStdString(CAppInfo::settingsPath(folder.toStdString()).string())))
                folders << folder;
        }
    }
    return folders;
}

} // namespace

// Finds the folders these settings were written in before, then rewrites the paths below them in
// the category groups, the last project, the text texture, both maps and at last the profile.
// Without a former folder nothing changes, apart from the recorded folder leaving the map.
void CAppInfo::followApplicationFolder(const std::filesystem::path& applicationFolder, CApplicationContext& context)
{
    const QString now = folderText(std::filesystem::absolute(applicationFolder));
    // take removes the entry, so the map in memory does not carry the folder; writeAppSettings
    // adds it afresh to what it writes.
    const QString recorded = QDir::cleanPath(m_MapPreferenceInfo.take(QLatin1String(kApplicationFolderKey)).toString());
    QStringList formers = formerApplicationFolders(*this, now);
    // The recorded folder goes to the front because follow uses the first former folder that fits.
    if (!recorded.isEmpty() && recorded != QLatin1String(".") && recorded != now)
        formers.prepend(recorded);
    if (formers.isEmpty() || now.isEmpty())
        return;
    // A path below a former folder, read below this one; false for any other path.
    const auto follow = [&](QString& path) {
        for (const QString& was : formers) {
            // The added slash keeps "/opt/album" from matching "/opt/album2/Photos". With
            // "/srv/new" as the present folder, "/opt/album/Photos" becomes "/srv/new/Photos": mid
            // keeps the part from the slash on.
            if (path == was || path.startsWith(was + QLatin1Char('/'))) {
                path = now + path.mid(was.size());
                return true;
            }
        }
        return false;
    };
    for (int kind : {kPhotos, kClipArt, kBorders, kMasks, kBackgrounds, kTextures, kProjects, kSlideShows}) {
        CCategoryInfoGrp& group = *getCategoryGrp(kind);
        std::vector<std::shared_ptr<CCategoryInfo>> kept;
        for (const auto& info : group.list()) {
            // The entry is copied before its path changes, so the objects in the group's list stay
            // untouched while kept is being built.
            auto moved = std::make_shared<CCategoryInfo>(*info);
            if (follow(moved->m_szPath)) {
                // A folder of the former place this one lacks is no category here; one this
                // place lists already (under a second name, by an earlier start here) is
                // listed once, under the name the user knew.
                if (!isFolder(moved->m_szPath))
                    continue;
                // The moved entry wins whichever comes first: this removes an equal one collected
                // earlier, and the branch below drops an equal unmoved one that comes later. Path
                // and filter must both agree, so one folder listed with two filters stays listed
                // twice.
                std::erase_if(kept, [&](const auto& other) {
                    return other->m_szPath == moved->m_szPath && other->m_szFilter == moved->m_szFilter;
                });
            } else if (std::any_of(kept.begin(), kept.end(), [&](const auto& other) {
                           return other->m_szPath == moved->m_szPath && other->m_szFilter == moved->m_szFilter;
                       })) {
                continue;
            }
            kept.push_back(std::move(moved));
        }
        group.copyCatInfo(kept, false);
        // follow changes the text in place and tells whether it did, so the selection is set again
        // only if it lay below a former folder.
        if (std::optional<QString> last = group.getLastSelFile(); last && follow(*last))
            group.setLastSelFile(last);
    }
    // The path is cleared only if it was moved and there is no folder at its new place. A project
    // outside the former folders keeps its path, even when that is gone.
    if (follow(m_LastPrjInfo.m_szProjPath) && !isFolder(m_LastPrjInfo.m_szProjPath))
        m_LastPrjInfo.m_szProjPath.clear();
    // Moved without a look at the disk, as are the map entries below; the file may be absent at
    // the new place.
    follow(m_LastTextInfo.m_szTextureFile);
    // Only values that hold a string are followed, so numbers and colours keep their type.
    // Assigning through the iterator changes no key, which keeps the loop valid.
    for (QVariantMap* map : {&m_MapPreferenceInfo, &m_MapLastSelInfo})
        for (auto it = map->begin(); it != map->end(); ++it)
            if (QString text = it.value().toString(); it.value().typeId() == QMetaType::QString && follow(text))
                it.value() = text;
    // The profile is the user's, shared by every copy: its paths follow a folder that moved,
    // not one that was copied and is still there.
    formers.removeIf([](const QString& was) { return QFileInfo::exists(was); });
    // follow holds formers by reference, so from here on it works with the shortened list, and
    // paths below a former folder that still exists are left alone.
    const std::pair<const char*, const char*> entries[] = {
        {"Preferences", "ExportPath"}, {"Preferences", "ISODirPath"}, {"Preferences", "Album Path"},
        {"Talbrook", "PrefAlbumPath"}, {"Talbrook", "RecentProjectFile"}};
    for (const auto& [section, entry] : entries) {
        // The text is cleaned for the comparison, but written back only if it moved, so other
        // entries keep their own spelling.
        QString path = QDir::cleanPath(QString::fromStdString(context.getProfileString(section, entry, "")));
        if (follow(path))
            context.writeProfileString(section, entry, path.toStdString());
    }
}

void CAppInfo::storeDefaultColors()
{
    // Only missing keys are filled in, so a colour that came from the settings file is not
    // overwritten, and a second call changes nothing.
    for (const auto& [key, color] : FOLDefaultEffectColors()) {
        if (!m_MapPreferenceInfo.contains(QLatin1String(key)))
            m_MapPreferenceInfo.insert(QLatin1String(key), color);
    }
}

bool CAppInfo::writeAppSettings(const std::filesystem::path& applicationFolder) const
{
    const std::filesystem::path path = settingsPath(applicationFolder);
    // The file says where it was written, so that a copy of the folder elsewhere reads its
    // paths in its own place.
    QVariantMap preferences = m_MapPreferenceInfo;
    // insert replaces any earlier value under this key. The folder is made absolute because a
    // relative one would name another place once the program starts in another directory.
    preferences.insert(QLatin1String(kApplicationFolderKey),
                       QDir::cleanPath(QString::fromStdString(std::filesystem::absolute(applicationFolder).string())));
    const std::vector<uint8_t> bytes = toBytes(preferences);
    FOLSafeFile out(path);
    // With nothing to write, the file is not even opened, and the warning below then gives its own
    // reason instead of asking out for one.
    FILE* f = bytes.empty() ? nullptr : out.open();
    // commit is reached only after every byte was written; a short write falls through to the
    // warning and returns false.
    if (f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && out.commit())
        return true;
    qWarning().noquote() << "settings: cannot write" << QString::fromStdString(path.string()) << "-"
                         << QString::fromStdString(bytes.empty() ? std::string("nothing to write") : out.error());
    return false;
}

// --- resets -----------------------------------------------------------------------------------

void CAppInfo::copyDefaults(const std::vector<std::pair<const char*, const char*>>& pairs)
{
    // Each pair names the key to read and the key to write. If the first is missing from the map,
    // the second keeps its value.
    for (const auto& [from, to] : pairs) {
        const QVariant v = m_MapPreferenceInfo.value(QLatin1String(from));
        if (!v.isValid())
            continue;
        // Numbers are stored as Int whatever kind they had, so true becomes 1. Other values, such
        // as a file name, are copied unchanged.
        const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool
            || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong;
        m_MapPreferenceInfo.insert(QLatin1String(to), number ? QVariant(v.toInt()) : v);
    }
}

void CAppInfo::defaultColorSettingForBG()
{
    // Keys are looked up by their exact text and a missing one is passed over without a message,
    // so changing a spelling here alone, even that of "Soild", would quietly leave its pair out of
    // the reset.
    copyDefaults({{"DefaultFillModeForBG", "PrevFillModeForBG"},
                  {"DefaultSoildColorForBG", "PrevSoildColorForBG"},
                  {"DefaultGradientFillTypeForBG", "PrevGradientFillTypeForBG"},
                  {"DefaultStartColorForBG", "PrevStartColorForBG"},
                  {"DefaultEndColorForBG", "PrevEndColorForBG"}});
}

void CAppInfo::defaultColorSetting()
{
    // The three outlines and the two glows go back together; the shadow has a reset of its own and
    // is not touched here.
    copyDefaults({{"DefaultInsideOutlineColor", "PrevInnerOutLineColor"},
                  {"DefaultCenterOutlineColor", "PrevCenterOutLineColor"},
                  {"DefaultOutsideOutlineColor", "PrevOuterOutLineColor"},
                  {"DefaultColorInnerGlow", "PreviousColorInnerGlow"},
                  {"DefaultColorOuterGlow", "PreviousColorOuterGlow"}});
}

void CAppInfo::defaultColorSettingForShadow() { copyDefaults({{"DefaultColorForShadow", "PreviousColorForShadow"}}); }

void CAppInfo::defaultColorSettingForShapeFill()
{
    // Goes one pair further than the background reset: the texture's file name returns to its
    // default too.
    copyDefaults({{"DefaultFillModeForSHAPES", "PrevFillModeForSHAPES"},
                  {"DefaultSoildColorForSHAPES", "PrevSoildColorForSHAPES"},
                  {"DefaultGradientFillTypeForSHAPES", "PrevGradientFillTypeForSHAPES"},
                  {"DefaultStartColorForSHAPES", "PrevStartColorForSHAPES"},
                  {"DefaultEndColorForSHAPES", "PrevEndColorForSHAPES"},
                  {"DefaultTextureFileNameInShapes", "PrevTextureFileNameInShapes"}});
}

void CAppInfo::defaultColorSettingForTextFill()
{
    // These keys are separate from those of the shapes, so resetting one leaves the other alone.
    // Only the preference map changes; the style in m_LastTextInfo stays as it is.
    copyDefaults({{"DefaultFillModeForTEXT", "PrevFillModeForTEXT"},
                  {"DefaultSoildColorForTEXT", "PrevSoildColorForTEXT"},
                  {"DefaultGradientFillTypeForTEXT", "PrevGradientFillTypeForTEXT"},
                  {"DefaultStartColorForTEXT", "PrevStartColorForTEXT"},
                  {"DefaultEndColorForTEXT", "PrevEndColorForTEXT"},
                  {"DefaultTextureFileNameInText", "PrevTextureFileNameInText"}});
}
