#pragma once
#include <QString>

#include <filesystem>

// What the new-album wizard keeps for the whole run and the rest of the program reads:
// the currency position of the catalogue and whether the open album has a page size the
// user defined (no catalogue product, so no price). The wizard's window adds to it.
class CAlbumSetupState {
public:
    static CAlbumSetupState& sharedInstance();

    // Reads software_configuration > Setting > Curr_Pos of "Config/software_config.xml"
    // in the application folder once at start-up; without the file or the text the
    // position stays as it is.
    void setCurrenyPos(const std::filesystem::path& applicationFolder);
    // "R": the currency goes behind amounts; anything else: in front.
    bool currencyBehind() const { return m_strCurrPso == QLatin1String("R"); }

    // The currency position as the catalogue gives it; "L" until it is read.
    QString m_strCurrPso = QStringLiteral("L");
    // The open album was made with a user-defined page size (product mode 5).
    bool m_blUserDefined = false;
    // The folder of the last "$Untitled_Album" discarded through the close question, or saved
    // whole under a name: a new untitled album may take that folder's place without asking.
    // Untitled albums sit wherever the user made them, so one in any other folder (a crash
    // left it, or it is one the user never let go) is asked about.
    void letUntitledGo(const QString& folder);
    bool untitledLetGo(const QString& folder) const;
    // A new untitled album is work not yet let go.
    void forgetUntitledLetGo() { m_untitledLetGoFolder.clear(); }

private:
    QString m_untitledLetGoFolder;  // absolute and clean; empty when none was let go
};
