// The ZIP archive format, the one implementation of it in the system: the
// central directory of an archive held in an IDataStream read into an
// in-memory entry list (ZIP64 included), entries found by index or name
// and completed lazily (their local header read and a window made onto
// their stored bytes), deleted entries left out when the archive is
// written back, and new entries appended behind the last one.
//
// Every multi-byte field is little-endian and is read through the bounded
// reader (CByteReader.h); sizes and offsets are 64-bit in memory and
// narrowed only when a record is written. Every byte of an archive is
// untrusted: a directory, name, extra block or count that runs past what
// holds it fails the read and leaves the list empty, and an entry whose
// window does not lie inside the archive stays unusable without touching
// the others. Compiled into the ZipFormat object library of Import/src
// (ZipUtils.cpp, ZipEntryList.cpp, ZipEntryListWrite.cpp).

#ifndef ZIP_UTILS_H
#define ZIP_UTILS_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class IAssetAccess;

// Record signatures and sizes.
constexpr u32 kzipLocalHeaderSignature = 0x04034b50;
constexpr u32 kzipCentralHeaderSignature = 0x02014b50;
constexpr u32 kzipEndSignature = 0x06054b50;
constexpr u32 kzipEnd64Signature = 0x06064b50;
constexpr u32 kzipLocator64Signature = 0x07064b50;
constexpr u32 kzipDescriptorSignature = 0x08074b50;
constexpr u32 kzipLocalHeaderSize = 30;
constexpr u32 kzipCentralHeaderSize = 46;
constexpr u32 kzipEndSize = 22;
constexpr u32 kzipEnd64Size = 56;
constexpr u32 kzipLocator64Size = 20;
constexpr u32 kzipEncryptionHeaderSize = 12;
constexpr u16 kzipZip64Tag = 1;

// General-purpose flag bits.
constexpr u16 kzipFlagEncrypted = 0x0001;
constexpr u16 kzipFlagDataDescriptor = 0x0008;
constexpr u16 kzipFlagUTF8 = 0x0800;

// Raised (with the kept file's path) when a rewritten archive could not be
// copied back over its stream: the module's input/output error.
constexpr int kzipErrArchiveKeptInFile = 2000;

// Compression methods that can be read.
enum tCompressionMethod : u16 { kzipStored = 0, kzipDeflated = 8, kzipBZip2 = 12 };

// One entry of a list, copied by value between the list and its users.
class tZipEntry {
 public:
  tZipEntry();
  virtual ~tZipEntry();
  tZipEntry(const tZipEntry&) = default;
  tZipEntry& operator=(const tZipEntry&) = default;

  // Frees name and extra, drops the data stream, zeroes deleted, sizes,
  // offset and the validated flag; header image and encryption header stay.
  void reset();

  // The fields of the central header image.
  u16 versionMadeBy() const { return imageLE16(4); }
  u16 versionNeeded() const { return imageLE16(6); }
  u16 flags() const { return imageLE16(8); }
  u16 method() const { return imageLE16(10); }
  u16 dosTime() const { return imageLE16(12); }
  u16 dosDate() const { return imageLE16(14); }
  u32 crc32() const { return imageLE32(16); }
  u16 diskNumberStart() const { return imageLE16(34); }
  u32 externalAttributes() const { return imageLE32(38); }
  bool isEncrypted() const { return flags() & kzipFlagEncrypted; }
  void setVersionNeeded(u16 version) { setImageLE16(6, version); }
  void setFlags(u16 flags) { setImageLE16(8, flags); }
  void setMethod(u16 method) { setImageLE16(10, method); }
  void setDosDateTime(u16 date, u16 time);
  void setCrc32(u32 crc) { setImageLE32(16, crc); }
  // The 64-bit sizes and their 32-bit image fields (0xFFFFFFFF above).
  void setSizes(u64 compressed, u64 uncompressed);
  void setLocalHeaderOffset(u64 offset);

  // The stored name bytes, not converted, and the name read as UTF-8.
  const std::vector<u8>& nameBytes() const { return name; }
  void setName(const CXString& utf8Name);
  CXString getName() const;

  CInterfacePtr<IDataStream> dataStream;  // window behind the encryption header; empty until completed
  std::vector<u8> extraField;             // the central (or local) extra field as stored
  std::vector<u8> name;                   // the name as stored, without terminator
  u8 encryptionHeader[kzipEncryptionHeaderSize];
  int deleted = 0;
  CXString comment;
  u8 centralHeader[kzipCentralHeaderSize];  // the central header as stored (32-bit fields stored)
  u64 compressedSize = 0;
  u64 uncompressedSize = 0;
  int offsetValidated = 0;
  u64 localHeaderOffset = 0;

 private:
  u16 imageLE16(u32 at) const;
  u32 imageLE32(u32 at) const;
  void setImageLE16(u32 at, u16 value);
  void setImageLE32(u32 at, u32 value);
};

// The ZIP64 extended information block built for one record.
class CZip64ExtraFieldBlock {
 public:
  // Holds, in this order, each value above its field's width: uncompressed
  // and compressed size and offset above 0xFFFFFFFF, disk above 65535.
  void buildZip64ExtraFieldBlock(u64 uncompressed, u64 compressed, u64 offset, u32 disk);
  // Block header included; 0 when empty.
  u16 getSize() const { return m_size; }
  const u8* getDataPtr() const { return m_block; }

 private:
  u16 m_size = 0;
  u8 m_block[4 + 28] = {};
};

// The in-memory central directory of one archive. Every operation answers
// a success flag (1 or 0). One thread at a time; no locks.
class CZipEntryList {
 public:
  CZipEntryList();
  virtual ~CZipEntryList();
  CZipEntryList(const CZipEntryList&) = delete;
  CZipEntryList& operator=(const CZipEntryList&) = delete;

  // Empties the list and reads the archive in `stream`; `encoding` converts
  // entry comments whose UTF-8 flag is clear. A 0-byte stream is an empty
  // archive. On success the list keeps the stream; on failure it is empty.
  virtual int initFromStream(IDataStream* stream, tMultiByteEncoding encoding);
  // A copy of the entry at a zero-based index.
  virtual int get(u64 index, tZipEntry* out);
  // Destroys every entry and drops the archive stream.
  virtual int removeAll();
  virtual int append(const tZipEntry& entry, int unused);
  // Before the entry at `index`; `index` equal to the count appends.
  virtual int insert(u64 index, const tZipEntry& entry);
  // Writes the entries not deleted, their central directory and the end
  // records to `dst`. Onto the list's own stream the archive is written to
  // a temporary file first, flushed whole, then copied back; when the copy
  // back fails the temporary file is kept and its path is the failure's
  // parameter. Afterwards the entries' windows address the old layout: the
  // list is to be discarded.
  virtual int writeToStream(IDataStream* dst);
  virtual int setComment(const CXString& comment);
  virtual int getComment(CXString* comment);
  // True when an entry marked deleted has been completed.
  virtual int needsToWrite();
  virtual int getEntryByName(const CXString& name, tZipEntry* out);
  // The first entry not deleted whose stored name read as UTF-8 equals
  // `name` exactly; with `complete` it is completed first (the result of
  // the completion is the result; the copy is made either way).
  virtual int getEntryByName(const CXString& name, int complete, tZipEntry* out);
  virtual int deleteEntryByName(const CXString& name);
  // Writes `entry` (sizes, CRC, method, flags, dates and name set by the
  // caller) and the bytes of `data` behind the last entry of the archive
  // stream and adds it at the tail.
  virtual int appendToStream(const tZipEntry& entry, IDataStream* data);
  // Writes the central directory and end records behind the last entry.
  virtual int finishAppendEntriesToStream();
  // The list's own entry object at a zero-based index. Its name must not be
  // changed through the pointer: lookups by name find an entry by the name
  // it was listed with.
  virtual int getPtr(u64 index, tZipEntry** out);

  u64 count() const { return m_entries.size(); }
  IDataStream* archiveStream() const { return m_stream; }

  // Reads the local header of `entry` in `stream` and gives it its window,
  // encryption header and, when the central directory had none, its name
  // and extra field. Fails when the window of an encrypted entry is below
  // its 12 header bytes or the window does not lie inside the stream.
  int completeEntry(IDataStream* stream, tZipEntry* entry);
  // Finds the local header at the stored offset, or 4 GiB steps above it in
  // archives past 4 GiB written without ZIP64 records.
  int validateOffsetToLocalFileHeader(IDataStream* stream, tZipEntry* entry);
  int getLastEntry(tZipEntry** out);
  int setStreamPosBehindLastEntry();
  // The central headers of the entries not deleted that can be completed;
  // their number into `written` when given.
  int writeCentralDirectoryStructure(IDataStream* dst, u64* written = nullptr);
  int writeEndOfCentralDirectoryStructure(u64 cdStart, u64 count, IDataStream* dst);
  // Copies the whole of `src` from its start to the position of `dst`.
  static int copyStream(IDataStream* src, IDataStream* dst);

 private:
  int readDirectory(IDataStream* stream, tMultiByteEncoding encoding);
  int readCentralDirectory(IDataStream* stream, u64 offset, u64 size, u64 count, bool zip64,
                           tMultiByteEncoding encoding);
  int writeEntries(IDataStream* dst);
  int writeThroughTempFile();
  int positionBehindLastEntry(u64* position);
  // The first entry not deleted whose name equals `name` exactly, or null.
  tZipEntry* findByName(const CXString& name);
  // Lists the entry at `index` in the index of names; indexNames lists
  // them all anew.
  void indexName(u64 index);
  void indexNames();

  CInterfacePtr<IDataStream> m_stream;
  CXString m_comment;
  std::vector<std::unique_ptr<tZipEntry>> m_entries;
  // Each entry's index by a hash of its stored name, for the names that
  // are plain UTF-8 (found by comparing bytes with the UTF-8 of the name
  // sought), and the entries of other names, compared one by one as they
  // read: a lookup decodes none of the plain names, rather than every
  // name before the one it finds (an archive's members look up their own
  // entry by name many times each).
  std::unordered_multimap<u64, u64> m_byName;
  std::vector<u64> m_oddNames;
};

// Whether the asset's data look like a ZIP archive (a local header or an
// empty archive at the start; with `checkSelfExtracting`, also a program
// file carrying an archive). The result is the success of the reads; the
// answer goes to `isZip`.
int isZipArchive(IAssetAccess* asset, int checkSelfExtracting, int* isZip);
// The same over a stream.
int isZipArchiveStream(IDataStream* stream, int checkSelfExtracting, int* isZip);

// Seconds since 1970 as a local DOS date and time (odd seconds written as
// the even second below); times before 1980 are written as 1 January 1980.
void dateToDOS(u32 seconds, u16* date, u16* time);
// A local DOS date and time as seconds since 1970.
void dosToDate(u16 date, u16 time, u32* seconds);

// Walks an extra field, calling `procedure(tag, size, data, context,
// &continue)` per block (the size cut to the bytes left) until it fails or
// clears the continue flag. The procedure's last result (1 when never
// called).
typedef int (*tExtraFieldProc)(u16 tag, u16 size, const u8* data, void* context, int* more);
int parseExtraFieldData(const u8* data, u64 length, tExtraFieldProc procedure, void* context);
// Every block of `extra` but ZIP64 blocks, then `zip64Block` when not empty.
int buildExtraFieldHandle(const std::vector<u8>& extra, const CZip64ExtraFieldBlock& zip64Block, std::vector<u8>* out);
// Writes the entry's local header at the position of `dst` (which becomes
// the entry's local header offset), its name, extra field and encryption
// header.
int writeEntryAsLocalFileHeader(tZipEntry& entry, IDataStream* dst);

#endif  // ZIP_UTILS_H
