// Placeholder until the codec lands: reports the format as unsupported.
#include "CxImageTIF.h"
bool CxImageTIF::Decode(CxFile*, bool) { SetLastError("codec not built"); return false; }
bool CxImageTIF::Encode(CxFile*) { SetLastError("codec not built"); return false; }
bool CxImageTIF::Decode(CxFile*, tagCxImageHeader&) { SetLastError("codec not built"); return false; }
bool CxImageTIF::Encode(CxFile*, CxImage**, int) { return false; }
