// CRC-32 of the URL store (URLCommonUtils.h) over the ZIP format's table
// (ZipCrypt.h), whose running form inverts before and after each piece.

#include "URLCommonUtils.h"
#include "ZipCrypt.h"

u32 CRC32(const char* data, unsigned length) { return zipCrc32(0, data, length); }

u32 CRC32(u32 crc, const char* data, unsigned length) { return ~zipCrc32(~crc, data, length); }
