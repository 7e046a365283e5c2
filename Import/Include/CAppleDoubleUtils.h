// CAppleDoubleUtils: the reader of AppleDouble and AppleSingle files, the
// companions in which file servers and archives keep the Macintosh data of
// a file (Finder information, resource fork, comment, dates) that the file
// system itself cannot hold. Only the subset this system uses is read; the
// layout is described in AssetStores/PosixFileStore/doc/mac_companions.md.
//
// Also here: the Macintosh Finder records and the byte-order routines that
// turn them, and the companion's header and entry descriptors, between
// big-endian and host order. Each routine is its own inverse.
//
// Every operation answers 1 for success and 0 for failure and records no
// error: callers fall back to other sources. Every entry is checked against
// the companion's size before anything of it is allocated, read or
// windowed, so a damaged companion fails its getters and nothing else.
//
// Compiled into every deliverable that reads such companions (the POSIX file
// store, the archive store and packer), each its own copy. Not a component;
// one caller at a time (every read moves the companion stream's position).

#ifndef C_APPLE_DOUBLE_UTILS_H
#define C_APPLE_DOUBLE_UTILS_H

#include "CInterfacePtr.h"
#include "OrvanTypes.h"

class CXString;
class IAssetAccess;
class IDataStream;

#pragma pack(push, 2)

// The header of an AppleSingle or AppleDouble file (26 bytes).
struct tAppleSingleHeader {
  u32 magic;
  u32 version;
  u8 filler[16];  // version 1: the home file system's name
  u16 numEntries;
};

// One entry descriptor; the entry's data lie at `offset` from the start of
// the file.
struct tAppleEntry {
  u32 entryID;
  u32 offset;
  u32 length;
};

// The Finder information of a file (16 bytes). Type and creator keep their
// character order in either byte order.
struct tFInfo {
  char fdType[4];
  char fdCreator[4];
  u16 fdFlags;
  int16_t fdLocationV;
  int16_t fdLocationH;
  int16_t fdFldr;
};

// The extended Finder information of a file (16 bytes).
struct tFXInfo {
  int16_t fdIconID;
  int16_t fdReserved[3];
  int8_t fdScript;
  int8_t fdXFlags;
  int16_t fdComment;
  int32_t fdPutAway;
};

#pragma pack(pop)

constexpr u32 kAppleDoubleMagic = 0x00051607;
constexpr u32 kAppleSingleMagic = 0x00051600;
constexpr u32 kAppleSingleVersion1 = 0x00010000;
constexpr u32 kAppleSingleVersion2 = 0x00020000;

// The entry IDs this system reads.
constexpr u32 kAppleEntryDataFork = 1;
constexpr u32 kAppleEntryResourceFork = 2;
constexpr u32 kAppleEntryComment = 4;
constexpr u32 kAppleEntryFileDates = 8;
constexpr u32 kAppleEntryFinderInfo = 9;

// Seconds from 1904-01-01, where Macintosh dates count from, to 1970-01-01.
constexpr u32 kMacToUnixEpochSeconds = 2082844800u;

void swapAppleSingleHeader(tAppleSingleHeader* header);
void swapAppleEntry(tAppleEntry* entry);
// The four 16-bit fields behind type and creator.
void swapFInfo(tFInfo* info);
void swapFXInfo(tFXInfo* info);

class CAppleDoubleUtils {
 public:
  CAppleDoubleUtils();
  virtual ~CAppleDoubleUtils();
  CAppleDoubleUtils(const CAppleDoubleUtils&) = delete;
  CAppleDoubleUtils& operator=(const CAppleDoubleUtils&) = delete;

  // Opens the access's data stream for reading and reads it as below; on
  // success the reader also keeps a reference to the access.
  virtual int init(IAssetAccess* access);
  // Closes the reader, then reads the header and the entry descriptors of
  // the companion `stream` (27 bytes up to 0xFFFFFFFE long, a known magic
  // and version). On success the reader keeps the stream; on failure it
  // stays closed.
  virtual int init(IDataStream* stream);
  // Frees the entry table and releases the stream and the access.
  virtual int close();
  virtual int isInitialized();

  // The type and creator of the Finder-information entry as four-character
  // texts; fails when either holds a zero byte.
  virtual int getMacFileInfo(CXString* type, CXString* creator);
  virtual int getFinderFlags(u16* flags);
  // A window of the companion stream over the resource-fork or data-fork
  // entry (not empty), with one reference for the caller.
  virtual int getRsrcStream(IDataStream** out);
  virtual int getDataStream(IDataStream** out);
  // The comment entry (not empty) as UTF-8, without its length byte when it
  // is a Pascal string.
  virtual int getFinderComment(CXString* text);
  // The creation and modification dates of the file-dates entry (at least 8
  // bytes), as unsigned seconds since 1904 made Unix seconds. Either output
  // may be null; a date before 1970 leaves its output as it was.
  virtual int getFileDates(u32* created, u32* modified);

  // The first descriptor with the ID, when there is one.
  int getEntryByID(u32 id, tAppleEntry* entry);

 private:
  // The first descriptor with the ID, at least `minLength` long and lying
  // within the companion.
  int findEntry(u32 id, u32 minLength, tAppleEntry* entry);
  // The entry's bytes into `buffer` (entry.length bytes).
  int readEntry(const tAppleEntry& entry, void* buffer, u32 count);
  int getForkStream(u32 id, IDataStream** out);

  CInterfacePtr<IAssetAccess> m_access;
  CInterfacePtr<IDataStream> m_stream;
  tAppleEntry* m_entries = nullptr;
  u32 m_numEntries = 0;
  int m_isOpen = 0;
  u64 m_streamSize = 0;
};

#endif  // C_APPLE_DOUBLE_UTILS_H
