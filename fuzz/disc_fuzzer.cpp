// The readers of the disc tool's answers: the tool's output is outside input.
#include "FOLDiscOutput.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), qsizetype(size));
    FOLParseDiscDevices(text);
    FOLParseDiscProfiles(text);
    const FOLDiscMedium medium = FOLParseDiscToc(text);
    for (unsigned speed : FOLParseDiscSpeeds(text))
        FOLDiscSpeedLabel(speed, medium.mediaClass == QLatin1String("DVD"));
    FOLParseDiscMediaSpace(text);
    return 0;
}
