// Placeholder until the codec lands: reports the format as unsupported.
#include "CxImageBMP.h"
bool CxImageBMP::Decode(CxFile*, bool) { SetLastError("codec not built"); return false; }
bool CxImageBMP::Encode(CxFile*) { SetLastError("codec not built"); return false; }
bool CxImageBMP::Decode(CxFile*, tagCxImageHeader&) { SetLastError("codec not built"); return false; }
bool CxImageBMP::DecodeUnknownFormat(CxFile*) { return false; }
