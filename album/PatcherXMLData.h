#pragma once
#include <QString>

#include <filesystem>

// The lab customisation "PatcherData.xml" in the application folder's Resources: the
// lab's id, name and web site, three e-mail addresses and a server's address, port and
// account. Read once at start-up (before the product catalogue) and held for the life of
// the process. The server password the file may carry is never kept: nothing reads it.
class PatcherXMLData {
public:
    static PatcherXMLData& sharedPatcherXMLData();

    // Reads Resources/PatcherData.xml of the application folder; always 0. A missing or
    // unreadable file changes nothing; an element that is missing or empty leaves its
    // field as it was.
    int getXmlData();
    int getXmlData(const std::filesystem::path& file);

    QString getLabName() const { return m_sLabName; }
    void setLabName(const QString& name) { m_sLabName = name; }
    QString LabCode() const { return m_sID; }
    QString webSite() const { return m_sWebSite; }
    QString salesMail() const { return m_sSalesMail; }
    QString supportMail() const { return m_sSupportMail; }
    QString groupMail() const { return m_sGroupMail; }
    int ipAddress() const { return m_iIPAddress; }
    int portNumber() const { return m_iPortNumber; }
    QString userName() const { return m_sUserName; }

private:
    int m_iIPAddress = 0;
    int m_iPortNumber = 0;
    QString m_sLabName;
    QString m_sID;
    QString m_sWebSite;
    QString m_sSalesMail;
    QString m_sSupportMail;
    QString m_sGroupMail;
    QString m_sUserName;
};
