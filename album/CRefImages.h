#pragma once
#include <QString>

// The images of a configuration or cover in the product selection dialog: a
// description, a tooltip and the file names of the normal, mouse-over and clicked
// images of its button.
class CRefImages {
public:
    QString getRefdescription() const { return m_szDescription; }
    void setRefdescription(const QString& text) { m_szDescription = text; }  // no text: cleared
    QString getRefTolltip() const { return m_szTooltip; }
    void setRefTolltip(const QString& text);  // no text: kept
    QString getRefNormalImage() const { return m_szNormalImage; }
    void setRefNormalImage(const QString& text);  // no text: kept
    QString getRefMouseOverImage() const { return m_szMouseOverImage; }
    void setRefMouseOverImage(const QString& text) { m_szMouseOverImage = text; }  // no text: cleared
    QString getRefMouseclickImage() const { return m_szMouseClickImage; }
    void setRefMouseclickImage(const QString& text) { m_szMouseClickImage = text; }  // no text: cleared

    void retriveData(const CRefImages& source);

private:
    QString m_szDescription = QStringLiteral("");
    QString m_szTooltip = QStringLiteral("");
    QString m_szNormalImage = QStringLiteral("");
    QString m_szMouseOverImage = QStringLiteral("");
    QString m_szMouseClickImage = QStringLiteral("");
};
