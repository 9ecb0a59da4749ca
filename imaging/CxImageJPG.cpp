// Placeholder until the codec lands: reports the format as unsupported.
#include "CxImageJPG.h"
bool CxImageJPG::Decode(CxFile*, bool) { SetLastError("codec not built"); return false; }
bool CxImageJPG::Encode(CxFile*) { SetLastError("codec not built"); return false; }
bool CxImageJPG::Decode(CxFile*, tagCxImageHeader&) { SetLastError("codec not built"); return false; }
