#include "CAlbumSetupState.h"

#include "FOLXmlFile.h"

#include <QDebug>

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
