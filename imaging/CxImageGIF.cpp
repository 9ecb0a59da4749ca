// Placeholder until the codec lands: reports the format as unsupported.
#include "CxImageGIF.h"
bool CxImageGIF::Decode(CxFile*, bool) { SetLastError("codec not built"); return false; }
bool CxImageGIF::Encode(CxFile*) { SetLastError("codec not built"); return false; }
bool CxImageGIF::Decode(CxFile*, tagCxImageHeader&) { SetLastError("codec not built"); return false; }
bool CxImageGIF::Encode(CxFile*, CxImage**, int) { return false; }
