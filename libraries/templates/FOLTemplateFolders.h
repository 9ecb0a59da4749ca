#pragma once
#include <QString>
#include <QStringList>

// Where the template windows find their templates: "Templates/<title>/<category>/*.xtp"
// below the application folder; the favourites are the title "Favorites", which always has
// the category "My Favorites". Folder names and the extension are fixed here; the string
// table only labels them.
class FOLTemplateFolders {
public:
    static constexpr const char* kTemplatesFolder = "Templates";
    static constexpr const char* kFavoritesTitle = "Favorites";
    static constexpr const char* kMyFavorites = "My Favorites";
    static constexpr const char* kDefaultCategory = "LUMIO Vistara"; // when no category is chosen
    static constexpr const char* kExtension = "xtp";
    static constexpr char kHiddenPrefix = '@';   // listed without it
    static constexpr const char* kCopyOf = "Copy of %1";

    enum Mode { Favourites = 0, Templates = 1 };
    enum class Outcome { Done, Exists, Invalid, Failed };

    explicit FOLTemplateFolders(QString applicationFolder) : m_app(std::move(applicationFolder)) {}

    QString templatesPath() const;    // application folder / "Templates"
    QString favouritesPath() const;   // templates folder / "Favorites"
    // The category-type folder, relative to the application folder.
    static QString catTypeFolder(Mode mode);

    // Makes the templates folder, the favourites folder and "My Favorites" when missing;
    // false (with error) when one cannot be made.
    bool ensureFolders(QString* error = nullptr) const;

    // The sub-folders of a folder as listed: each without a leading "@", once, sorted by
    // that name ignoring case.
    static QStringList listedSubFolders(const QString& folder);
    static QString listedName(const QString& folderName);
    QStringList titles() const;
    // The categories of a title; the title's folder is looked up under the listed name.
    QStringList categories(const QString& title) const;
    static bool isFavoritesTitle(const QString& title) { return title == QLatin1String(kFavoritesTitle); }

    // The folder of a category: the plain one, or the same with "@" before its last part
    // when only that exists.
    QString categoryFolder(const QString& title, const QString& category) const;
    static QString existingOrHidden(const QString& path);
    // The template files of a folder ("xtp", compared ignoring case), sorted by name.
    static QStringList templateFiles(const QString& folder);

    // A typed name as one safe file or folder name: trimmed; empty when it is empty, "."
    // or "..", or holds a separator or a control character.
    static QString safeName(const QString& typed);
    // A favourite's file name: the safe name with ".xtp" unless it already ends so.
    static QString chkFile(const QString& typed);

    // A new favourite category folder.
    Outcome newFavouriteCategory(const QString& typed, QString* error = nullptr) const;
    // Where a template pasted into a category folder goes: beside itself as "Copy of …"
    // when pasted into its own folder.
    static QString pasteTarget(const QString& source, const QString& categoryFolder);
    // Copies without replacing anything: Exists when the target is there already.
    static Outcome pasteTemplate(const QString& source, const QString& categoryFolder, QString* target = nullptr,
                                 QString* error = nullptr);

    // Copies over a file that exists (the user said Yes to replacing it): the copy is made
    // beside the target and takes its name only once it is whole.
    static Outcome replaceWithCopy(const QString& source, const QString& target, QString* error = nullptr);

private:
    QString m_app;
};
