// The records of the compound-file container: the 512-byte header, the
// 128-byte directory entry, the sector markers, and the routines that read
// and write them through a data stream. Fields are decoded from their
// little-endian bytes through the bounded reader and encoded with the
// byte-order helpers of ummBytes.h, so a record is never a copy of outside
// bytes.
//
// Routines return 1 for success and 0 for failure; the storage layer turns
// 0 into its failure code.

#ifndef SST_FORMAT_H
#define SST_FORMAT_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"
#include "SSTTypes.h"

class CByteReader;
class IDataStream;

constexpr u32 kSSTHeaderSize = 512;
constexpr u32 kSSTDirEntrySize = 128;
constexpr u32 kSSTHeaderDifatCount = 109;
constexpr u32 kSSTNameUnits = 32;

// Sector numbers of 0xFFFFFFFC and above end every chain walk.
constexpr u32 kSSTFreeSector = 0xFFFFFFFF;
constexpr u32 kSSTEndOfChain = 0xFFFFFFFE;
constexpr u32 kSSTTableSector = 0xFFFFFFFD;
constexpr u32 kSSTDifatSector = 0xFFFFFFFC;
constexpr u32 kSSTNoEntry = 0xFFFFFFFF;

constexpr u64 kSSTSignature = 0xE11AB1A1E011CFD0ull;

struct tSST_Header {
  u64 signature = 0;
  u16 minorVersion = 0;
  u16 majorVersion = 0;
  u16 byteOrder = 0;
  u16 sectorShift = 0;
  u16 miniSectorShift = 0;
  u16 reserved1 = 0;
  u32 reserved2 = 0;
  u32 directorySectors = 0;
  u32 tableSectors = 0;
  u32 firstDirectorySector = 0;
  u32 transactionSignature = 0;
  u32 miniStreamCutoff = 0;
  u32 firstMiniTableSector = 0;
  u32 miniTableSectors = 0;
  u32 firstDifatSector = 0;
  u32 difatSectors = 0;
  u32 difat[kSSTHeaderDifatCount] = {};
};

struct tSST_DirEntry {
  u16 name[kSSTNameUnits] = {};
  u16 nameLength = 0;
  u8 type = 0;
  u8 colour = 0;
  u32 leftSibling = kSSTNoEntry;
  u32 rightSibling = kSSTNoEntry;
  u32 child = kSSTNoEntry;
  _GUID clsid{};
  u32 stateBits = 0;
  tSST_Filetime created;
  tSST_Filetime modified;
  u32 startSector = 0;
  u32 size = 0;
  u32 sizeHigh = 0;
};

// Fails when the stream holds fewer than 512 bytes; otherwise reads the
// header at position 0.
int readSSTHeader(IDataStream* stream, tSST_Header* header);
// 1 when the signature matches, both reserved fields are 0 and the
// transaction signature is 0 or 1.
int isSSTHeaderValid(const tSST_Header& header);
// Lays a new empty file down on `stream`: truncates it, then writes the
// header, one table sector and one directory sector (1536 bytes), and
// returns the header written in `header`.
int createSSTHeader(IDataStream* stream, tSST_Header* header);

void decodeSSTHeader(const u8* bytes, tSST_Header* header);
void encodeSSTHeader(const tSST_Header& header, u8* bytes);

// Read or write 128 bytes at the stream's position.
int readSSTDirEntry(IDataStream* stream, tSST_DirEntry* entry);
int writeSSTDirEntry(IDataStream* stream, const tSST_DirEntry& entry);

void decodeSSTDirEntry(const u8* bytes, tSST_DirEntry* entry);
void encodeSSTDirEntry(const tSST_DirEntry& entry, u8* bytes);
// The entry's name: its units up to the first zero, at most 32.
u32 sstNameLength(const tSST_DirEntry& entry);

// A GUID as compound files and property sets store it: the first three
// fields little-endian, then the eight bytes as they stand.
void sstReadGUID(CByteReader& reader, _GUID* guid);

// Values at any (also unaligned) byte position, little-endian, for the
// record readers of the Office formats. REQUIRES: the bytes lie inside a
// buffer that the caller has checked.
u32 getULongFromPtr(const void* bytes);
int32 getLongFromPtr(const void* bytes);
u16 getUShortFromPtr(const void* bytes);
double getFloatFromPtr(const void* bytes);

#endif  // SST_FORMAT_H
