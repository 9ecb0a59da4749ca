/*
 * Checks how a CAppInfo gets to disk and back: a full round trip, a first start without a file,
 * damaged or truncated bytes, a write that fails, the resets to default values, and an application
 * folder that has changed place. Tests that need stored settings fill one CAppInfo, write its
 * bytes to a file or hand them straight to fromBytes, and compare a second, fresh object with
 * literal values. Reading from a folder also takes the fixture's headless context, whose profile
 * supplies further values, so a test writes its profile entries before it calls readAppSettings.
 */
#include "CAppInfo.h"
#include "CHeadlessApplicationContext.h"
#include "FOLArchiver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// Google Test builds a new fixture object for each test, so both temporary folders start empty and
// no settings file passes from one test to the next.
class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path appFolder() const { return m_app.path().toStdString(); }

    // Made on the first call and then reused, so profile values a test writes through it are still
    // there when readAppSettings receives the same context.
    CHeadlessApplicationContext& context()
    {
        if (!m_context) {
            CHeadlessApplicationContext::Options options;
            options.applicationFolder = appFolder();
            options.profileFolder = m_profile.path().toStdString();
            m_context = std::make_unique<CHeadlessApplicationContext>(options);
        }
        return *m_context;
    }

    // Opening with WriteOnly truncates, so the file holds just these bytes, and the QFile closes
    // on return, which puts them on disk before the caller reads. A failed ASSERT leaves only this
    // helper, not the calling test.
    void writeFile(const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(CAppInfo::settingsPath(appFolder()).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The QByteArray makes its own copy of the data, so a temporary vector, as toBytes() returns,
    // may be passed.
    static QByteArray bytesOf(const std::vector<uint8_t>& data)
    {
        return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    }

    // Settings that differ from the creation values in every archived object.
    static void fill(CAppInfo& s, const QString& folder)
    {
        // Reading adds default effect colours where none are stored; a colour of the test's own
        // shows that a stored one is not overwritten.
        s.setPrefrenceInfo("DefaultColorForShadow", QColor(10, 20, 30));
        s.setPrefrenceInfo("Show GridLine", 2);
        s.setPrefrenceInfo("NewCatPhotoPath", QVariant(QStringLiteral("/photos")));
        s.setPrefrenceInfo("Flag", QVariant(true));
        // These eight kinds have a group, while 5, 9 and 10 give a null pointer, so only these may
        // be dereferenced unchecked. Each category is named after its kind, which makes a group
        // that comes back in another's place visible.
        for (int kind : {2, 3, 4, 6, 7, 8, 11, 12})
            s.getCategoryGrp(kind)->insertCatInfo(
                std::make_shared<CCategoryInfo>(QString::number(kind), folder, "*.*"));
        s.albumPgsGrp().insertPgInfo(std::make_shared<CAlbumPgInfo>("Square", 3000, 3000, 300, 1, 90, 90));
        s.getLastPrjInfo().setPrjName("Holiday");
        s.getLastPrjInfo().m_nOutlineSize = 3;
        s.getLastTextInfo().m_nFontSize = 12.7f;
        s.getLastTextInfo().setFontName("DejaVu Sans");
        s.setLastSelInfo("Last Album Page", 4);
        // The same 12.7 as in the text info above, because the two are stored differently: the
        // text info returns 12, the text block 12.7.
        s.getLastTextBlockInfo().setFontSize(12.7f);
        s.getLastTextBlockInfo().setTextColor(QColor(0, 128, 255));
    }

    // Members are destroyed in reverse order, so the context goes before the two folders it was
    // given are deleted.
    QTemporaryDir m_app;
    QTemporaryDir m_profile;
    std::unique_ptr<CHeadlessApplicationContext> m_context;
};

// Writing and reading use separate objects, so whatever the second one holds beyond its creation
// values came through the file.
TEST_F(SettingsTest, RoundTripKeepsEveryObjectAndTruncatesTheTextSize)
{
    CAppInfo written;
    fill(written, m_app.path());
    ASSERT_TRUE(written.writeAppSettings(appFolder()));

    CAppInfo read;
    read.readAppSettings(appFolder(), context());
    EXPECT_FALSE(std::filesystem::exists(CAppInfo::damagedSettingsPath(appFolder())));
    EXPECT_EQ(read.getPrefrenceInfo("DefaultColorForShadow").value<QColor>(), QColor(10, 20, 30))
        << "a stored default colour is kept";
    EXPECT_EQ(read.getPrefrenceInfo("Show GridLine").toInt(), 2);
    EXPECT_EQ(read.getPrefrenceInfo("NewCatPhotoPath").toString(), "/photos");
    EXPECT_EQ(read.getPrefrenceInfo("Flag").toBool(), true);
    for (int kind : {2, 3, 4, 6, 7, 8, 11, 12}) {
        // The count is asserted first because the next line takes the entry at index 0 and uses it
        // without a null check.
        ASSERT_EQ(read.getCategoryGrp(kind)->count(), 1) << kind;
        EXPECT_EQ(read.getCategoryGrp(kind)->getCatInfoFromIdx(0)->m_szName, QString::number(kind));
    }
    EXPECT_EQ(read.albumPgsGrp().count(), 1);
    EXPECT_EQ(read.getLastPrjInfo().m_szProjName, "Holiday");
    EXPECT_EQ(read.getLastPrjInfo().m_nOutlineSize, 3);
    // The fraction is cut off, not rounded: rounding 12.7 would give 13.
    EXPECT_EQ(read.getLastTextInfo().m_nFontSize, 12.0f) << "12.7 comes back as 12";
    EXPECT_EQ(read.getLastTextInfo().m_szFontName, "DejaVu Sans");
    EXPECT_FLOAT_EQ(read.getLastTextBlockInfo().getFontSize(), 12.7f) << "the text block keeps its fraction";
    EXPECT_EQ(read.getLastTextBlockInfo().getTextColor(), QColor(0, 128, 255));
    EXPECT_EQ(read.getLastSelInfo("Last Album Page").toInt(), 4);
}

TEST_F(SettingsTest, FirstStartHasCreationValuesAndProfileFlags)
{
    context().writeProfileInt("Preferences", "Grid On/Off", 2);  // neither 0 nor 1: left as created
    context().writeProfileInt("Preferences", "Snap To Grid", 0);
    CAppInfo s;
    s.readAppSettings(appFolder(), context());
    // Reading must not create the file; it appears only when settings are written.
    EXPECT_FALSE(std::filesystem::exists(CAppInfo::settingsPath(appFolder())));
    for (int kind : {2, 3, 4, 6, 7, 8, 11, 12})
        EXPECT_EQ(s.getCategoryGrp(kind)->count(), 0);
    // A caller that loops over kind numbers has to expect null for these three.
    for (int kind : {5, 9, 10})
        EXPECT_EQ(s.getCategoryGrp(kind), nullptr);
    EXPECT_EQ(s.preferenceMap().size(), 6) << "only the six default effect colours";
    EXPECT_EQ(s.getPrefrenceInfo("DefaultInsideOutlineColor").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(s.getPrefrenceInfo("DefaultCenterOutlineColor").value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(s.lastRuler().blGridOnOff);
    EXPECT_TRUE(s.blGridShow);
    EXPECT_FALSE(s.blSnapToGrid);
    EXPECT_FALSE(s.lastRuler().m_bCutCurrentPos);
    EXPECT_TRUE(s.lastRuler().blVisible);
    EXPECT_EQ(s.lastRuler().nMode, 0u);
    EXPECT_EQ(s.getLastTextInfo().m_nFontSize, 72.0f);
    EXPECT_EQ(s.getLastTextBlockInfo().getTextAlignment(), 2u);
}

// Each case puts its bytes in place of the settings file, reads them into a fresh object and then
// looks at three things: which category groups were taken, that the rest has creation values, and
// that the damaged file was moved aside unchanged.
TEST_F(SettingsTest, DamagedFilesGiveCreationValuesAndAreKeptAside)
{
    CAppInfo full;
    fill(full, m_app.path());
    const QByteArray good = bytesOf(full.toBytes());

    // A list cut after its fourth object: the category groups of photos, clip-art and
    // borders are taken, the rest keeps the creation values.
    FOLArchiveWriter shortList;
    shortList.beginObject();
    shortList.encodeString("not a map");  // object 0 of another kind: passed over
    // The groups follow entry 0 in the order 3, 4, 8. Group 7 is left out, so the first case
    // expects 1, 1 and 0: an entry of the wrong kind does not stop the ones behind it, and a
    // missing one leaves its group empty.
    full.getCategoryGrp(3)->encodeWithCoder(shortList);
    full.getCategoryGrp(4)->encodeWithCoder(shortList);
    full.getCategoryGrp(8)->encodeWithCoder(shortList);
    shortList.endObject();

    // A well-formed archive, unlike the plain text case, but its one top-level object is a string
    // where the settings have a list.
    FOLArchiveWriter foreignArchive;
    foreignArchive.encodeString("someone else's archive");

    struct Case {
        const char* what;
        QByteArray bytes;
        int photoCategories;
        int clipArtCategories;
        int maskCategories;
    };
    const Case cases[] = {
        {"short and with an object of another kind", bytesOf(shortList.toBytes()), 1, 1, 0},
        {"an archive of something else", bytesOf(foreignArchive.toBytes()), 0, 0, 0},
        {"not an archive", QByteArray("[settings]\nfoo=bar\n"), 0, 0, 0},
        {"cut in the middle", good.left(good.size() / 2), 0, 0, 0},
        {"empty", QByteArray(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so the copy kept by the previous case is removed; otherwise
        // it could be taken for this one's.
        std::filesystem::remove(CAppInfo::damagedSettingsPath(appFolder()));
        writeFile(c.bytes);
        CAppInfo s;
        s.readAppSettings(appFolder(), context());
        EXPECT_EQ(s.getCategoryGrp(3)->count(), c.photoCategories) << c.what;
        EXPECT_EQ(s.getCategoryGrp(4)->count(), c.clipArtCategories) << c.what;
        EXPECT_EQ(s.getCategoryGrp(7)->count(), c.maskCategories) << c.what;
        EXPECT_EQ(s.getLastTextInfo().m_nFontSize, 72.0f) << c.what;
        EXPECT_EQ(s.preferenceMap().size(), 6) << c.what << ": the default colours still come";
        // Kept aside for a look, and out of the way of the next write.
        EXPECT_FALSE(std::filesystem::exists(CAppInfo::settingsPath(appFolder()))) << c.what;
        QFile aside(QString::fromStdString(CAppInfo::damagedSettingsPath(appFolder()).string()));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.what;
        // The copy must match byte for byte. That includes the empty case: a file of no bytes
        // counts as damaged and is moved, unlike a file that does not exist.
        EXPECT_EQ(aside.readAll(), c.bytes) << c.what;
    }
}

TEST_F(SettingsTest, CutInsideAnObjectKeepsWhatCameBefore)
{
    CAppInfo full;
    fill(full, m_app.path());
    std::vector<uint8_t> bytes = full.toBytes();
    CAppInfo s;
    // The uncut bytes are read first: only if they give the full count without problems do the
    // lower counts below say something about the cuts.
    const CAppInfo::ReadResult whole = s.fromBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(whole.readable);
    EXPECT_EQ(whole.taken, CAppInfo::kSettingsCount);
    EXPECT_TRUE(whole.problems.isEmpty()) << whole.problems.join("; ").toStdString();
    // Every cut point is refused without a crash; the objects before it may be taken.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        CAppInfo partial;
        const CAppInfo::ReadResult r = partial.fromBytes(bytes.data(), cut);
        // This holds up to the last cut, which lies between 1 and 7 bytes before the end, so
        // losing even the tail must cost an object and be reported. The first cut, 0, passes no
        // bytes.
        EXPECT_LT(r.taken, CAppInfo::kSettingsCount) << cut;
        EXPECT_FALSE(r.problems.isEmpty()) << cut;
    }
}

TEST_F(SettingsTest, FailedWriteIsReported)
{
    // A folder in the way of the file: the write fails, whatever the rights.
    const std::filesystem::path path = CAppInfo::settingsPath(appFolder());
    // The inner folder keeps the outer one from being empty, so a plain remove could not clear the
    // path either.
    std::filesystem::create_directories(path / "in-the-way");
    CAppInfo s;
    fill(s, m_app.path());
    EXPECT_FALSE(s.writeAppSettings(appFolder()));
    EXPECT_TRUE(std::filesystem::is_directory(path / "in-the-way"));
    std::filesystem::remove_all(path);
    // The same object can be written once the path is free, so a failed write does not use it up.
    EXPECT_TRUE(s.writeAppSettings(appFolder()));
}

// Each reset copies values from Default keys to the matching previous-value keys, and leaves a
// target alone when its Default key is missing.
TEST_F(SettingsTest, ResetsCopyOnlyPresentDefaults)
{
    CAppInfo s;
    s.setPrefrenceInfo("PrevFillModeForBG", 2);
    s.setPrefrenceInfo("DefaultSoildColorForBG", QColor(1, 2, 3));
    s.setPrefrenceInfo("DefaultGradientFillTypeForBG", QVariant(9003));
    s.setPrefrenceInfo("DefaultTextureFileNameInShapes", QVariant(QStringLiteral("/t.jpg")));
    // With no file in the folder this keeps the values set above and adds the default effect
    // colours, which the outline and shadow checks below rely on.
    s.readAppSettings(appFolder(), context());
    s.defaultColorSettingForBG();
    s.defaultColorSetting();
    s.defaultColorSettingForShadow();
    s.defaultColorSettingForShapeFill();
    EXPECT_EQ(s.getPrefrenceInfo("PrevFillModeForBG").toInt(), 2) << "no Default key: unchanged";
    EXPECT_EQ(s.getPrefrenceInfo("PrevSoildColorForBG").value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(s.getPrefrenceInfo("PrevGradientFillTypeForBG").toInt(), 9003);
    EXPECT_EQ(s.getPrefrenceInfo("PrevTextureFileNameInShapes").toString(), "/t.jpg");
    // The two keys are not named alike: the red comes from DefaultInsideOutlineColor, which
    // reading filled in.
    EXPECT_EQ(s.getPrefrenceInfo("PrevInnerOutLineColor").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(s.getPrefrenceInfo("PreviousColorForShadow").value<QColor>(), QColor(Qt::black));
    // A key that was neither set nor copied reads as an invalid QVariant.
    EXPECT_FALSE(s.getPrefrenceInfo("PrevFillModeForTEXT").isValid());
}

// Settings of an application folder that was moved or copied, read in the new place: the
// categories of the former place are its own folders in the new place (a folder it lacks is
// dropped, one listed again by an earlier start is listed once, under its first name), a
// category elsewhere stays as it was, even one whose folder is not there now; the last
// project folder follows, and so do the profile's folders when the former place is gone.
// Files of older versions, which did not record their folder, are read the same way.
TEST_F(SettingsTest, SettingsOfAMovedOrCopiedFolderNameTheFoldersOfTheNewPlace)
{
    struct Case {
        const char* name;
        bool recordsItsFolder;  // written by this version
        bool formerPlaceStays;  // copied rather than moved
    };
    const Case cases[] = {
        {"older settings, folder moved", false, false},
        {"older settings, folder copied", false, true},
        {"settings of this version, folder moved", true, false},
        {"settings of this version, folder copied", true, true},
    };
    QTemporaryDir elsewhere;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The paths are cleaned because the results are compared as text. Each case has its own
        // subfolder, so no case finds another's settings.
        const QString now = QDir::cleanPath(m_app.path() + QStringLiteral("/") + QString::fromLatin1(c.name));
        const QString was = QDir::cleanPath(elsewhere.path() + QStringLiteral("/") + QString::fromLatin1(c.name) +
                                            QStringLiteral("/Folianto"));
        // Photos/Gone is not created in the new place, which is why that category is dropped
        // later.
        for (const char* folder : {"Projects", "Photos/Summer"})
            ASSERT_TRUE(QDir().mkpath(now + QLatin1Char('/') + QLatin1String(folder)));
        const QString holidays = elsewhere.path() + QStringLiteral("/Holidays");
        ASSERT_TRUE(QDir().mkpath(holidays));
        const QString offline = QStringLiteral("/media/no-such-disk/Pictures");

        CAppInfo written;
        CCategoryInfoGrp& projects = *written.getCategoryGrp(CAppInfo::kProjects);
        // Moved to the new place, the first path equals the second, so one entry remains and keeps
        // the name Projects.
        projects.insertCatInfo(std::make_shared<CCategoryInfo>("Projects", was + "/Projects", ".xlb"));
        projects.insertCatInfo(std::make_shared<CCategoryInfo>("Projects_1", now + "/Projects", ".xlb"));
        // Six categories go in and four come out: Gone has no folder in the new place, and
        // Photos_1 repeats the path that Photos now has.
        CCategoryInfoGrp& photos = *written.getCategoryGrp(CAppInfo::kPhotos);
        for (const auto& [name, path] : std::vector<std::pair<QString, QString>>{
                 {"Photos", was + "/Photos"},
                 {"Summer", was + "/Photos/Summer"},
                 {"Gone", was + "/Photos/Gone"},
                 {"Holidays", holidays},
                 {"Offline", offline},
                 {"Photos_1", now + "/Photos"}})
            photos.insertCatInfo(std::make_shared<CCategoryInfo>(name, path, "*.*"));
        written.getLastPrjInfo().setPrjPath(was + "/Projects");
        ASSERT_TRUE(QDir().mkpath(was));
        const QString settings = QString::fromStdString(CAppInfo::settingsPath(now.toStdString()).string());
        if (c.recordsItsFolder) {
            // Written for the former folder and then copied, so the file in the new place still
            // records the old path.
            ASSERT_TRUE(written.writeAppSettings(was.toStdString()));
            ASSERT_TRUE(QFile::copy(QString::fromStdString(CAppInfo::settingsPath(was.toStdString()).string()), settings));
        } else {
            // toBytes() alone records no folder, so the former place cannot be looked up in these
            // files.
            for (const QString& folder : {was, now}) {
                QFile file(QString::fromStdString(CAppInfo::settingsPath(folder.toStdString()).string()));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(bytesOf(written.toBytes()));
            }
        }
        // This must come before the reading, because whether the former folder still exists
        // decides what happens to the profile paths.
        if (!c.formerPlaceStays)
            ASSERT_TRUE(QDir(was).removeRecursively());
        // The context serves all four cases, so the path is set anew in each. The Exports folder
        // is never created, so the path follows a move without it.
        context().writeProfileString("Preferences", "ExportPath", (was + "/Exports").toStdString());

        CAppInfo read;
        read.readAppSettings(now.toStdString(), context());
        // Joins names and paths in list order, so one comparison catches a wrong path, a duplicate
        // and a changed order.
        const auto listOf = [&](int kind) {
            QStringList list;
            for (const auto& info : read.getCategoryGrp(kind)->list())
                list << info->m_szName + " " + info->m_szPath;
            return list.join("; ").toStdString();
        };
        EXPECT_EQ(listOf(CAppInfo::kProjects), ("Projects " + now + "/Projects").toStdString());
        EXPECT_EQ(listOf(CAppInfo::kPhotos), QStringList({"Photos " + now + "/Photos", "Summer " + now + "/Photos/Summer",
                                                          "Holidays " + holidays, "Offline " + offline})
                                                 .join("; ")
                                                 .toStdString());
        EXPECT_EQ(read.getLastPrjInfo().m_szProjPath.toStdString(), (now + "/Projects").toStdString());
        EXPECT_EQ(context().getProfileString("Preferences", "ExportPath", ""),
                  ((c.formerPlaceStays ? was : now) + "/Exports").toStdString());
        // The recorded folder serves only the reading and must not remain among the preferences.
        EXPECT_FALSE(read.getPrefrenceInfo(QLatin1String(CAppInfo::kApplicationFolderKey)).isValid());
        // Written again, the file records the new place.
        ASSERT_TRUE(read.writeAppSettings(now.toStdString()));
        CAppInfo again;
        again.readAppSettings(now.toStdString(), context());
        // A second reading has nothing left to move or drop, so the four categories stay.
        EXPECT_EQ(again.getCategoryGrp(CAppInfo::kPhotos)->count(), 4);
    }
}

} // namespace
