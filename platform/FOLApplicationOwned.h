#pragma once
#include <QPointer>

// A window the program makes once and reaches from anywhere (the gallery, the strip, the
// palettes) belongs to the running application: it is deleted as the application ends, while
// the application can still take its windows down, so an application made after it in the
// same process makes its own instead of finding one whose windows are gone.
void FOLDeleteWithApplication(QObject* object);

