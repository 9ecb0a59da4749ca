#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FileData.h"

// The lab configuration reader: RSYS999 loads "Magnata.sys" of the application folder
// into 45 slots, and each getter unscrambles one slot. Text results are zero-terminated
// 16-bit units in a buffer the library owns, overwritten by the next call of the same
// getter. All state sits behind one lock, so calls from several threads are safe.

// Slot capacities: a text value unscrambles into at most kNVXTextUnits - 1 units.
inline constexpr int kNVXSlotCount = 45;
inline constexpr int kNVXTextUnits = 260;

// Loads "Magnata.sys" of the application folder; a missing file raises the error alert.
void RSYS999();
// Loads the given file, or the given bytes, as "Magnata.sys".
void RSYS999(const std::filesystem::path& file);
void RSYS999(const std::uint8_t* bytes, std::size_t size);

// Unscrambles the working string (the last slot a getter took up) into out, which must
// hold kNVXTextUnits units; returns out.
unsigned short* DDATA99(unsigned short* out);

unsigned short* G590099(); // lab name
unsigned short* G590199(); // lab id
unsigned short* G590299(); // web site
unsigned short* G590399(); // support e-mail
unsigned short* G590499(); // sales e-mail
unsigned short* G540699(); // ordering service address
unsigned short* G510699(); // DTD address
unsigned short* G550699(); // FTP address
unsigned short* G550099(); // FTP user name
unsigned short* G550799(); // FTP password
unsigned short* G530991(); // payment settings 1 to 6
unsigned short* G530992();
unsigned short* G530993();
unsigned short* G530994();
unsigned short* G530995();
unsigned short* G530996();
unsigned short* G49FMAC(); // software id of this edition for this platform

// By application code (1 Sortiva, 2 Folianto, 3 Brisko); an invalid code raises the
// error alert and answers nullptr.
unsigned short* G520699(int code); // update address
unsigned short* G499999(int code); // software id
unsigned short* G479999(int code); // ORD version
unsigned short* G480699(int code); // add-bar link

int I590599(); // lab master: 1 only for exactly "t"
int I586699(); // CD/DVD delivery available
int I530958(); // online payment for CD/DVD
int I576699(); // internet delivery available
int I530957(); // online payment for internet
int I556699(); // FTP available
int I546699(); // HTTP available
int I566699(); // other transfer mode available
int I530956(); // online payment for the other transfer mode

int G550899(); // FTP port

int GetLength(const unsigned short* text);
unsigned short* myUniStrcpy(unsigned short* dst, const unsigned short* src);
int myUniStrcmp(const unsigned short* a, const unsigned short* b);
// Decimal value of the digits; 0 when the value does not fit an int.
int myUnitoi(const unsigned short* text);
