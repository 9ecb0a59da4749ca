// Loading "Magnata.sys" into its slots and unscrambling the slots into values.
#include "NVX_ReadSysLib.h"

#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "FOLStringTable.h"
#include "MagnataScrambling.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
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
using UnitText = std::array<unsigned short, kNVXTextUnits>;

// Everything the reader remembers between calls; one lock guards it all.
struct ReadSysState {
    std::mutex lock;
    std::array<ScrambledText, kNVXSlotCount> slots{};
    std::array<UnitText, kNVXSlotCount> texts{};
    std::array<bool, kNVXSlotCount> switches{};
    ScrambledText working{};
    size_t workingLength = 0;
    int port = 0;
};

ReadSysState& state()
{
    static ReadSysState s;
    return s;
}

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

// Takes the slot up as the working string and unscrambles it into the slot's buffer.
// The caller holds the lock.
unsigned short* unscrambleSlot(ReadSysState& s, int slot)
{
    const ScrambledText& bytes = s.slots[slot];
    s.workingLength = strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::copy_n(bytes.begin(), s.workingLength, s.working.begin());
    unsigned short* out = s.texts[slot].data();
    decodeScrambled(s.working.data(), s.workingLength, out, unitCapacity(slot));
    return out;
}

unsigned short* textOfSlot(int slot)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    return unscrambleSlot(s, slot);
}

int switchOfSlot(int slot)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    unsigned short scratch[kSwitchUnits + 1];
    myUniStrcpy(scratch, unscrambleSlot(s, slot));
    bool on = scratch[0] == u't' && (slot != kLabMasterSlot || scratch[1] == 0);
    s.switches[slot] = on;
    return on ? 1 : 0;
}

// Fills the slots from the records of an open file; values that do not fit their slot
// leave it as it was, and loading stops at the first incomplete record.
void loadRecords(std::FILE* file)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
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

unsigned short* invalidCode()
{
    reportError("IDS_INVALID_APPLICATION_CODE", "Invalid Application Code.");
    return nullptr;
}

unsigned short* invalidAddBarLink()
{
    reportError("IDS_INVALID_ADD_BAR_LINK", "Invalid case for Add Bar Link");
    return nullptr;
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
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
        reportError("IDS_MAGNATA_SYS_UNREADABLE", "Magnata.sys file could not be read.");
        return;
    }
    loadRecords(stream);
    std::fclose(stream);
}

void RSYS999(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(bytes), size, "rb");
    if (!stream)
        return;
    loadRecords(stream);
    std::fclose(stream);
}

unsigned short* DDATA99(unsigned short* out)
{
    ReadSysState& s = state();
    std::lock_guard guard(s.lock);
    decodeScrambled(s.working.data(), s.workingLength, out, kNVXTextUnits - 1);
    return out;
}

unsigned short* G590099() { return textOfSlot(0); }
unsigned short* G590199() { return textOfSlot(1); }
unsigned short* G590299() { return textOfSlot(2); }
unsigned short* G590499() { return textOfSlot(3); }
unsigned short* G590399() { return textOfSlot(4); }
unsigned short* G550699() { return textOfSlot(11); }
unsigned short* G550099() { return textOfSlot(12); }
unsigned short* G550799() { return textOfSlot(13); }
unsigned short* G540699() { return textOfSlot(16); }
unsigned short* G510699() { return textOfSlot(17); }
unsigned short* G530991() { return textOfSlot(20); }
unsigned short* G530992() { return textOfSlot(21); }
unsigned short* G530993() { return textOfSlot(22); }
unsigned short* G530994() { return textOfSlot(23); }
unsigned short* G530995() { return textOfSlot(24); }
unsigned short* G530996() { return textOfSlot(25); }
unsigned short* G49FMAC() { return textOfSlot(44); }

unsigned short* G520699(int code)
{
    if (code < 1 || code > 3)
        return invalidCode();
    return textOfSlot(25 + code);
}

unsigned short* G499999(int code)
{
    if (code == 2 || code == 3)
        return textOfSlot(32 + code);
    return invalidCode();
}

unsigned short* G479999(int code)
{
    if (code == 2 || code == 3)
        return textOfSlot(36 + code);
    return invalidCode();
}

unsigned short* G480699(int code)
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
    s.port = myUnitoi(unscrambleSlot(s, kPortSlot));
    return s.port;
}
