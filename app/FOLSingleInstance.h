#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>

// One running album designer per application folder: the first start owns a name on the
// session bus derived from the folder; a later start finds it taken and asks the owner to
// come forward instead of running a second copy (which would empty the first one's work
// folder).
class FOLSingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folianto.Folianto.Instance")
public:
    enum class Result {
        Owner,         // this process holds the name
        OtherRunning,  // another process holds it; it was asked to come forward
        NoBus,         // the session bus cannot be reached; nothing is known
    };

    explicit FOLSingleInstance(const std::filesystem::path& applicationFolder,
                               const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~FOLSingleInstance() override;

    // The bus name of an application folder (the same folder reached through another
    // path gives the same name).
    static QString serviceName(const std::filesystem::path& applicationFolder);

    // A later start with an album (an absolute path) hands it to the running copy, which
    // opens it; without one the running copy only comes forward.
    Result claim(const QString& album = {});

    // Called in the owner when a later start asks it to come forward.
    void setOnComeForward(std::function<void()> handler) { m_onComeForward = std::move(handler); }
    // Called in the owner when a later start hands over an album.
    void setOnOpenAlbum(std::function<void(const QString&)> handler) { m_onOpenAlbum = std::move(handler); }
    // Answers the viewer's question in the owner.
    void setOnFileQuestion(std::function<QString(const QString&)> handler) { m_onFileQuestion = std::move(handler); }

public slots:
    // The D-Bus method a later start calls.
    Q_SCRIPTABLE void comeForward();
    // The D-Bus method a later start with an album calls: the owner comes forward and opens it.
    Q_SCRIPTABLE void openAlbum(const QString& path);
    // The viewer's question: "yes" when the file is used in the open album, else "no".
    Q_SCRIPTABLE QString isFileUsedInAlbum(const QString& path);

private:
    QString m_service;
    QDBusConnection m_bus;
    bool m_owner = false;
    std::function<void()> m_onComeForward;
    std::function<void(const QString&)> m_onOpenAlbum;
    std::function<QString(const QString&)> m_onFileQuestion;
};
