// Loading "Magnata.sys" into its slots and unscrambling the slots into values.
#include "NVX_ReadSysLib.h"

#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "FOLFileStamp.h"
#include "FOLStringTable.h"
#include "MagnataScrambling.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr int kTextBytes = 511;   // scrambled text value
constexpr int kSwitchBytes = 9;   // scrambled switch value
constexpr int kSwitchUnits = 4;
constexpr int kPortBytes = 19;
constexpr int kPortUnits = 9;
constexpr int kPortSlot = 14;
constexpr int kLabMasterSlot = 5;
constexpr int kMaxPort = 65535;

bool isSwitchSlot(int slot)
{
    return (slot >= 5 && slot <= 10) || slot == 15 || slot == 18 || slot == 19;
}

size_t scrambledCapacity(int slot)
{
    return isSwitchSlot(slot) ? kSwitchBytes : slot == kPortSlot ? kPortBytes : kTextBytes;
}

size_t unitCapacity(int slot)
{
    return isSwitchSlot(slot) ? kSwitchUnits : slot == kPortSlot ? kPortUnits : kNVXTextUnits - 1;
}

using ScrambledText = std::array<std::uint8_t, kTextBytes + 1>;

// The file the slots were last filled from, as it was then.
struct LoadedFile {
    std::filesystem::path path;
    FOLFileStamp stamp;
};

// Everything the reader remembers between calls; one lock guards it all.
struct ReadSysState {
    std::mutex lock;
    std::array<ScrambledText, kNVXSlotCount> slots{};
    std::array<bool, kNVXSlotCount> switches{};
    int port = 0;
    // None after any other load.
    std::optional<LoadedFile> loaded;
    std::uint64_t fileReads = 0;
};

ReadSysState& state()
{
    static ReadSysState s;
    return s;
}

// The working string of DDATA99: the slot this thread's last getter took up.
struct WorkingString {
    ScrambledText bytes{};
    size_t length = 0;
};
thread_local WorkingString t_working;

void reportError(const char* key, const char* english)
{
    FOLReportError(FOLStringTable::shared().lookup(key, english));
}

int leadingOnes(std::uint8_t b)
{
    int n = 0;
    while (n < 8 && (b & (0x80 >> n)))
        ++n;
    return n;
}

// Unscrambles `bytes` and decodes them as UTF-8 into at most maxUnits units plus the
// terminator. A sequence cut off by the end of the value is dropped.
void decodeScrambled(const std::uint8_t* bytes, size_t count, unsigned short* out, size_t maxUnits)
{
    size_t units = 0;
    size_t i = 0;
    while (i < count && units < maxUnits) {
        std::uint8_t lead = MagnataUnscrambleByte(bytes[i++]);
        int n = leadingOnes(lead);
        if (n == 0) {
            out[units++] = lead;
            continue;
        }
        if (n == 1 || n > 6)
            continue;
        if (count - i < static_cast<size_t>(n - 1))
            break;
        std::uint32_t code = lead & (0x7Fu >> n);
        for (int k = 1; k < n; ++k)
            code = (code << 6) | (MagnataUnscrambleByte(bytes[i++]) & 0x3Fu);
        out[units++] = code >= 0x10000 ? u'?' : static_cast<unsigned short>(code);
    }
    out[units] = 0;
}

// Takes the slot up as this thread's working string and unscrambles it into a value.
// The caller holds the lock.
std::u16string unscrambleSlot(const ReadSysState& s, int slot)
{
    const ScrambledText& bytes = s.slots[slot];
    t_working.length = strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::copy_n(bytes.begin(), t_working.length, t_working.bytes.begin());
    unsigned short units[kNVXTextUnits];
    decodeScrambled(t_working.bytes.data(), t_working.length, units, unitCapacity(slot));
    return std::u16string(reinterpret_cast<const char16_t*>(units), GetLength(units));
}

std::u16string textOfSlot(int slot)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    return unscrambleSlot(s, slot);
}

int switchOfSlot(int slot)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    const std::u16string value = unscrambleSlot(s, slot);
    const bool on = !value.empty() && value[0] == u't' && (slot != kLabMasterSlot || value.size() == 1);
    s.switches[slot] = on;
    return on ? 1 : 0;
}

// A port is a plain decimal number of a usable range; anything else is no port at all,
// so that a damaged lab file cannot send a transfer to port 0 or to a truncated number.
int portOf(const std::u16string& digits)
{
    if (digits.empty() || digits.size() > kPortUnits)
        return 0;
    int value = 0;
    for (char16_t unit : digits) {
        if (unit < u'0' || unit > u'9')
            return 0;
        value = value * 10 + (unit - u'0');
    }
    return value >= 1 && value <= kMaxPort ? value : 0;
}

// Fills the slots from the records of an open file; values that do not fit their slot
// leave it as it was, and loading stops at the first incomplete record. The caller holds
// the lock.
void loadRecords(ReadSysState& s, std::FILE* file)
{
    for (int i = 0; i < kNVXSlotCount; ++i) {
        FileData record;
        if (!record.ReadFileData(file))
            return;
        if (record.kind != FileData::kValueKind || record.data.size() > scrambledCapacity(i))
            continue;
        if (!record.data.empty())
            std::memcpy(s.slots[i].data(), record.data.data(), record.data.size());
        s.slots[i][record.data.size()] = 0;
    }
}

std::optional<std::u16string> invalidCode()
{
    reportError("IDS_INVALID_APPLICATION_CODE", "Invalid Application Code.");
    return std::nullopt;
}

std::optional<std::u16string> invalidAddBarLink()
{
    reportError("IDS_INVALID_ADD_BAR_LINK", "Invalid case for Add Bar Link");
    return std::nullopt;
}

} // namespace

void RSYS999()
{
    std::filesystem::path file = FOLApplicationFolder() / "Magnata.sys";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        reportError("IDS_MAGNATA_SYS_MISSING", "Magnata.sys file does not exist at application path.");
        return;
    }
    RSYS999(file);
}

void RSYS999(const std::filesystem::path& file)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    // Every profile access asks for the lab file; reading it again is only worth it
    // when it changed.
    const std::optional<FOLFileStamp> stamp = FOLFileStamp::of(file);
    if (stamp && s.loaded && s.loaded->path == file && s.loaded->stamp == *stamp)
        return;
    s.loaded.reset();
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
        reportError("IDS_MAGNATA_SYS_UNREADABLE", "Magnata.sys file could not be read.");
        return;
    }
    ++s.fileReads;
    loadRecords(s, stream);
    std::fclose(stream);
    // A file that changed while it was read is read again next time.
    if (stamp && FOLFileStamp::of(file) == stamp)
        s.loaded = LoadedFile{file, *stamp};
}

void RSYS999(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(bytes), size, "rb");
    if (!stream)
        return;
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    s.loaded.reset();
    loadRecords(s, stream);
    std::fclose(stream);
}

std::uint64_t NVXLabFileReadCount()
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    return s.fileReads;
}

unsigned short* DDATA99(unsigned short* out)
{
    decodeScrambled(t_working.bytes.data(), t_working.length, out, kNVXTextUnits - 1);
    return out;
}

std::u16string G590099() { return textOfSlot(0); }
std::u16string G590199() { return textOfSlot(1); }
std::u16string G590299() { return textOfSlot(2); }
std::u16string G590499() { return textOfSlot(3); }
std::u16string G590399() { return textOfSlot(4); }
std::u16string G550699() { return textOfSlot(11); }
std::u16string G550099() { return textOfSlot(12); }
std::u16string G550799() { return textOfSlot(13); }
std::u16string G540699() { return textOfSlot(16); }
std::u16string G510699() { return textOfSlot(17); }
std::u16string G530991() { return textOfSlot(20); }
std::u16string G530992() { return textOfSlot(21); }
std::u16string G530993() { return textOfSlot(22); }
std::u16string G530994() { return textOfSlot(23); }
std::u16string G530995() { return textOfSlot(24); }
std::u16string G530996() { return textOfSlot(25); }
std::u16string G49FMAC() { return textOfSlot(44); }

std::optional<std::u16string> G520699(int code)
{
    if (code < 1 || code > 3)
        return invalidCode();
    return textOfSlot(25 + code);
}

std::optional<std::u16string> G499999(int code)
{
    if (code == 2 || code == 3)
        return textOfSlot(32 + code);
    return invalidCode();
}

std::optional<std::u16string> G479999(int code)
{
    if (code == 2 || code == 3)
        return textOfSlot(36 + code);
    return invalidCode();
}

std::optional<std::u16string> G480699(int code)
{
    if (code == 2)
        return textOfSlot(37);
    if (code == 3)
        return textOfSlot(36);
    if (code == 1 || code == 4)
        return invalidAddBarLink();
    return invalidCode();
}

int I590599() { return switchOfSlot(5); }
int I586699() { return switchOfSlot(6); }
int I530958() { return switchOfSlot(7); }
int I576699() { return switchOfSlot(8); }
int I530957() { return switchOfSlot(9); }
int I556699() { return switchOfSlot(10); }
int I546699() { return switchOfSlot(15); }
int I566699() { return switchOfSlot(18); }
int I530956() { return switchOfSlot(19); }

int G550899()
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    s.port = portOf(unscrambleSlot(s, kPortSlot));
    return s.port;
}
