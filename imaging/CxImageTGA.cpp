// Placeholder until the codec lands: reports the format as unsupported.
#include "CxImageTGA.h"
bool CxImageTGA::Decode(CxFile*, bool) { SetLastError("codec not built"); return false; }
bool CxImageTGA::Encode(CxFile*) { SetLastError("codec not built"); return false; }
bool CxImageTGA::Decode(CxFile*, tagCxImageHeader&) { SetLastError("codec not built"); return false; }
