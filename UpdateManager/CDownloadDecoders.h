#pragma once
#include "CUpdateDownloader.h"

#include <memory>
#include <string>

// The decoder for a download of this content type: gzip ("application/gzip"), MacBinary
// ("application/macbinary", the data fork) and BinHex 4.0 ("application/binhex", the data
// fork); none for any other type, whose body is stored as sent.
std::unique_ptr<CDownloadDecoder> CDecoderForDownloadType(const std::string& contentType);

std::unique_ptr<CDownloadDecoder> CMakeGzipDecoder();
std::unique_ptr<CDownloadDecoder> CMakeMacBinaryDecoder();
std::unique_ptr<CDownloadDecoder> CMakeBinHexDecoder();

// CRC-16 with the polynomial 0x1021 and start value 0 (XMODEM), as both Macintosh
// encodings check their headers and forks.
unsigned short CCrc16Xmodem(unsigned short crc, const unsigned char* data, std::size_t length);
