#pragma once
#include <QSize>
#include <QString>
#include <QStringList>

#include <span>

// One button's strip: the name buttons find it by, and the word shown where its picture is
// missing (the tooltip says it in full).
struct FOLIconStrip {
    const char* name;
    const char* label;
};

// Registers a five-frame strip for each button from the icon "<folder>/<name>.png" of a
// program's icon set; a missing or unreadable icon gives the button its word instead.
// Answers the names whose icon was missing, for the caller to report.
QStringList FOLRegisterIconStrips(const QString& folder, std::span<const FOLIconStrip> strips,
                                  QSize iconSize = QSize(34, 32), int textHeight = 24);
