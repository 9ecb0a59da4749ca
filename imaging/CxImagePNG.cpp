// Placeholder until the codec lands: reports the format as unsupported.
#include "CxImagePNG.h"
bool CxImagePNG::Decode(CxFile*, bool) { SetLastError("codec not built"); return false; }
bool CxImagePNG::Encode(CxFile*) { SetLastError("codec not built"); return false; }
bool CxImagePNG::Decode(CxFile*, tagCxImageHeader&) { SetLastError("codec not built"); return false; }
