#pragma once
#include <QString>

// The session-bus name a program of the suite holds while it runs from one application
// folder: one running copy per folder and program. "org.folianto.<program>.f<16 hex digits>",
// the digits the start of the SHA-1 of the folder's canonical path (its absolute path when it
// does not exist), so two installations never share a name.
QString FOLInstanceBusName(const QString& appFolder, const QString& program);
