/*
 * Keeps a text and a background colour, with m_nSelectionMode deciding which of them setColour and
 * getColour reach; the default mode 2 addresses the background.
 */
#include "CColourPicker.h"

#include "FOLPanelBase.h"

#include <QPalette>

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent)
{
    setBkColour(palette().color(QPalette::Button));
    setTextColour(palette().color(QPalette::Highlight));
    setToolTip(FOLPanelText("Fill Color"));
}

void CColourPicker::setColour(const QColor& colour)
{
    if (m_nSelectionMode == 1)
        setTextColour(colour);
    else
        setBkColour(colour);
}

QColor CColourPicker::getColour() const { return m_nSelectionMode == 1 ? getTextColour() : getBkColour(); }

void CColourPicker::OnSelEndOK()
{
    m_bActive = false;
    setColour(QColor::fromRgbF(1, 1, 1, 1));
}

void CColourPicker::setTitle(const QString& key)
{
    // The key is kept as given, so title() answers the key and not the shown text.
    m_title = key;
    setText(FOLPanelText(key.toUtf8().constData()));
}
