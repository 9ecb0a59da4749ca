#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "FileData.h"

// The lab configuration reader: RSYS999 loads "Magnata.sys" of the application folder
// into 45 slots, and each getter unscrambles one slot. Getters return values (texts of
// 16-bit units without terminator), never pointers into the library's storage, and all
// state sits behind one lock, so calls from several threads are safe.

// Slot capacities: a text value unscrambles into at most kNVXTextUnits - 1 units.
inline constexpr int kNVXSlotCount = 45;
inline constexpr int kNVXTextUnits = 260;

// Loads "Magnata.sys" of the application folder; a missing file raises the error alert.
void RSYS999();
// Loads the given file, or the given bytes, as "Magnata.sys". A file is read again only
// when it changed on disk since it was last read (or another load came in between).
void RSYS999(const std::filesystem::path& file);
void RSYS999(const std::uint8_t* bytes, std::size_t size);
// How many times a lab file was actually read, for diagnostics and tests.
std::uint64_t NVXLabFileReadCount();

// Unscrambles the working string (the last slot a getter of this thread took up) into
// out, which must hold kNVXTextUnits units; returns out.
unsigned short* DDATA99(unsigned short* out);

std::u16string G590099(); // lab name
std::u16string G590199(); // lab id
std::u16string G590299(); // web site
std::u16string G590399(); // support e-mail
std::u16string G590499(); // sales e-mail
std::u16string G540699(); // ordering service address
std::u16string G510699(); // DTD address
std::u16string G550699(); // FTP address
std::u16string G550099(); // FTP user name
std::u16string G550799(); // FTP password
std::u16string G530991(); // payment settings 1 to 6
std::u16string G530992();
std::u16string G530993();
std::u16string G530994();
std::u16string G530995();
std::u16string G530996();
std::u16string G49FMAC(); // software id of this edition for this platform

// By application code (1 Sortiva, 2 Folianto, 3 Brisko); an invalid code raises the
// error alert and answers no value.
std::optional<std::u16string> G520699(int code); // update address
std::optional<std::u16string> G499999(int code); // software id
std::optional<std::u16string> G479999(int code); // ORD version
std::optional<std::u16string> G480699(int code); // add-bar link

int I590599(); // lab master: 1 only for exactly "t"
int I586699(); // CD/DVD delivery available
int I530958(); // online payment for CD/DVD
int I576699(); // internet delivery available
int I530957(); // online payment for internet
int I556699(); // FTP available
int I546699(); // HTTP available
int I566699(); // other transfer mode available
int I530956(); // online payment for the other transfer mode

// The FTP port: 1 to 65535, or 0 when the value is empty or not such a number.
int G550899();

int GetLength(const unsigned short* text);
unsigned short* myUniStrcpy(unsigned short* dst, const unsigned short* src);
int myUniStrcmp(const unsigned short* a, const unsigned short* b);
// Decimal value of the digits; 0 when the value does not fit an int.
int myUnitoi(const unsigned short* text);
