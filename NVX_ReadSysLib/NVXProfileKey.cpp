#include "NVXProfileKey.h"

#include "FOLApplicationFolder.h"
#include "NVX_ReadSysLib.h"

#include <QString>

#include <atomic>
#include <system_error>

namespace {

// Profile reads happen while pictures are drawn; one alert per missing-file episode,
// not one per read.
std::atomic<bool> g_missingReported{false};

void reloadLabFile()
{
    std::error_code ec;
    bool present = std::filesystem::exists(FOLApplicationFolder() / "Magnata.sys", ec);
    if (present)
        g_missingReported = false;
    else if (g_missingReported.exchange(true))
        return;
    RSYS999();
}

std::string utf8(const std::u16string& units)
{
    return QString::fromStdU16String(units).toStdString();
}

} // namespace

std::string NVXProfileKey()
{
    reloadLabFile();
    std::string key = utf8(G590199());
    return key + utf8(G590099());
}
