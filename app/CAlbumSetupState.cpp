/*
 * Holds, in one object shared by the whole run, the currency position read from the configuration
 * file and the folder of the untitled album last let go. A folder is brought to the same form when
 * it is stored and when it is asked about, so two spellings of one path compare equal.
 */
#include "CAlbumSetupState.h"

#include "FOLXmlFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <tinyxml.h>

CAlbumSetupState& CAlbumSetupState::sharedInstance()
{
    static CAlbumSetupState state;
    return state;
}

void CAlbumSetupState::setCurrenyPos(const std::filesystem::path& applicationFolder)
{
    TiXmlDocument document;
    std::string error;
    if (!FOLLoadXmlFile(document, applicationFolder / "Config" / "software_config.xml", false, &error)) {
        qWarning().noquote() << "Folianto: the currency position cannot be read:" << QString::fromStdString(error);
        return;
    }
    const TiXmlElement* position = TiXmlHandle(&document)
                                       .FirstChildElement("software_configuration")
                                       .FirstChildElement("Setting")
                                       .FirstChildElement("Curr_Pos")
                                       .ToElement();
    if (position && position->GetText() && *position->GetText())
        m_strCurrPso = QString::fromUtf8(position->GetText());
}

namespace {

// A relative path is taken from the current directory: with "/home/x" current, "a/../b" gives
// "/home/x/b". Symbolic links are not resolved.
QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

void CAlbumSetupState::letUntitledGo(const QString& folder)
{
    m_untitledLetGoFolder = cleanFolder(folder);
}

bool CAlbumSetupState::untitledLetGo(const QString& folder) const
{
    return !m_untitledLetGoFolder.isEmpty() && cleanFolder(folder) == m_untitledLetGoFolder;
}
