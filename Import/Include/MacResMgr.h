// A reader and writer of Macintosh resource forks over any data stream, so
// that filters find the resources of assets that are not local files (IPTC
// data in an 'ANPA' resource, previews, icons) and keep them in step with
// what they write back. CMacResFile reads one fork, and in write mode
// changes its map and rewrites it; CMacResMgr keeps one current CMacResFile
// behind calls in the manner of the classic Resource Manager.
//
// The fork, all numbers big-endian:
//
//   header (16)      data-area offset u32, map offset u32,
//                    data-area length u32, map length u32
//   map header (30)  copy of the header (16, ignored), next map u32,
//                    file reference u16, file attributes u16,
//                    type-list offset i16, name-list offset i16 (both from
//                    the map's start), number of types minus one i16
//   type list        number of types minus one i16 (equal to the map
//                    header's), then per type: type u32, number of
//                    resources minus one i16, reference-list offset u16
//                    (from the type list's start)
//   reference (12)   ID i16, name offset i16 (in the name list, -1 for
//                    none), attributes u8, data offset u24 (in the data
//                    area), reserved u32
//   name list        Pascal strings
//   resource data    length u32, then that many bytes
//
// Fork bytes are untrusted: the map is read at opening, and every part of it
// must lie inside the map area given by the header, every resource's data
// inside the data area; a fork that breaks this does not open, or the
// resource does not load. Operations answer 1 on success and 0 otherwise.
// Handles are the base library's (ommMemory.h). A reader belongs to one
// thread at a time.
//
// Writing (MacResFileWriter.cpp): a fork opened in write mode (1) has the
// data of every resource loaded at opening, so that it can be rewritten
// from memory. The rewrite keeps the header and whatever lies between it
// and the first of data area and map, then writes the data area (each
// resource's length and bytes, type by type in table order) and the map
// right behind it: a fork whose map lay in front of its data comes out data
// first, its header offsets set to match. Until the rewrite has been
// flushed the fork's old bytes are kept; a failed rewrite puts them back.

#ifndef MAC_RES_MGR_H
#define MAC_RES_MGR_H

#include <cstdint>
#include <memory>
#include <vector>

#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;

// The fork's header, in host byte order.
struct tMacResHeader {
  u32 dataOffset;
  u32 mapOffset;
  u32 dataLength;
  u32 mapLength;
};

// A type of the fork.
struct tResTypeListEntry {
  u32 type;
  int16_t countMinusOne;
  // The index of the type's first entry in the reference table.
  u32 refOffset;
};

// A resource of the fork.
struct tRefListEntry {
  int16_t id;
  // The offset of the name's length byte in the name table, or -1.
  int32_t nameOffset;
  u8 attributes;
  // From the start of the data area; 24 bits.
  u32 dataOffset;
  // The resource's data once loaded and while the reader owns it.
  unsigned char** data;
};

// Called by CMacResFile::traverse for each resource with its type, entry,
// name (a Pascal string, or null) and the caller's context. Answers 0 to
// report a failure, which ends the walk; sets *stop to end it otherwise.
typedef int (*tMacResTraverseProc)(u32 type, tRefListEntry* entry, const u8* name, void* context, int* stop);

class CMacResFile {
 public:
  CMacResFile() = default;
  ~CMacResFile();
  CMacResFile(const CMacResFile&) = delete;
  CMacResFile& operator=(const CMacResFile&) = delete;

  // Reads the resource fork of `asset` (IAssetAccess::getRsrcStream in
  // `writeMode`), with the thread's errors silenced, and keeps a reference
  // to the asset.
  int open(IAssetAccess* asset, int writeMode);
  // Closes what is open and reads the map of `stream`, keeping a reference
  // to it. writeMode 1 also loads the data of every resource, and fails
  // when one does not load; other modes than 0 and 1 fail. On failure
  // nothing stays open or allocated.
  int use(IDataStream* stream, int writeMode);
  // Writes a changed fork back (updateResFile, whose failure loses the
  // change), then frees the data still owned, the tables, the stream and
  // the asset.
  void close();
  bool isOpen() const { return m_open; }

  int count1Types(int16_t* count) const;
  // 0-based.
  int get1IndType(int16_t index, u32* type) const;
  // 0 for a type the fork does not have.
  int count1Resources(u32 type, int16_t* count) const;

  // The resource's data, loaded on the first request; every later request
  // gives the same handle until it is released or detached. The handle
  // belongs to the reader.
  int get1Resource(u32 type, int16_t id, unsigned char*** data);
  // `index` is 0-based within the type.
  int get1IndResource(u32 type, int16_t index, unsigned char*** data);
  // Fails for an empty name; resources without a name never match.
  int get1NamedResource(u32 type, const u8* name, unsigned char*** data);
  // Frees the handle; a later request loads the data anew.
  int releaseResource(unsigned char** data);
  // Hands the handle to the caller, who then frees it.
  int detachResource(unsigned char** data);

  // Facts of the resource that owns `data`. The name, an empty one for a
  // resource without name, is cut to fit a buffer of `bufferSize` bytes.
  int getResInfo(unsigned char** data, u32* type, int16_t* id, u8* name, u32 bufferSize) const;
  int getResAttrs(unsigned char** data, int16_t* attributes) const;
  int sizeResource(unsigned char** data, u32* size) const;
  int getResFileAttrs(int16_t* attributes) const;
  // The lowest ID from 128 on that no resource of `type` has.
  int unique1ID(u32 type, int16_t* id) const;

  // Calls `callback` for every resource, type by type in table order and in
  // file order within a type, until it fails or asks to stop. The last
  // answer of the callback, 1 when it was not called; 0 when not open.
  int traverse(tMacResTraverseProc callback, void* context);

  // ---- Changes, for a fork open in write mode only; every other fork
  // refuses them and stays as it is. A successful change marks the fork
  // changed, and the fork owns the handles of its resources from then on.

  // Adds `data` as a new resource of `type` with `id` and the Pascal-string
  // `name` (null or empty for none), in ID order within its type; a new
  // type goes in front of the first type with a greater code (compared as
  // signed numbers). Fails, changing nothing, when the handle already
  // belongs to the fork or the type has that ID.
  int addResource(unsigned char** data, u32 type, int16_t id, const u8* name);
  // Removes the resource that owns `data`, and its type when it was the
  // type's only one; disposes of the handle when `dispose` is nonzero.
  void removeResource(unsigned char** data, int dispose);
  // Gives the resource that owns `data` the handle `replacement`, disposing
  // of the old one when `dispose` is nonzero. Fails when no resource owns
  // `data`, or another one owns `replacement`.
  int replaceRsrcHdl(unsigned char** data, unsigned char** replacement, int dispose);
  // Rewrites a changed fork (see the top of this file) and flushes it;
  // succeeds at once for an unchanged fork or one not in write mode. A
  // failure puts the fork's old bytes back and leaves it marked changed.
  int updateResFile();

 private:
  // Reads `count` bytes at `position` of the stream when they lie inside
  // [areaStart, areaStart + areaLength).
  bool readInside(u64 areaStart, u64 areaLength, u64 position, void* buffer, u32 count);
  bool readMap();
  bool readResEntries(u64 typeList, u64 nameList, int16_t countMinusOne);
  bool readReference(u64 position, u64 nameList, tRefListEntry* entry);
  bool getNewDataHandle(tRefListEntry* entry);
  // The data of `entry`, loaded when the reader holds none.
  int handOut(tRefListEntry* entry, unsigned char*** data);
  const tResTypeListEntry* findType(u32 type) const;
  // The entry that owns `data`, and its type.
  tRefListEntry* findOwner(unsigned char** data, u32* type) const;
  bool loadAllData();
  bool canChange() const { return m_open && m_writable; }
  // The indexes of the type and of the entry that own `data`.
  bool locate(unsigned char** data, size_t* typeIndex, size_t* refIndex) const;
  // Where a new resource goes: the index of its type (of the new type entry
  // when `*typeExists` is false) and of its entry; false for an ID taken.
  bool placeFor(u32 type, int16_t id, size_t* typeIndex, size_t* refIndex, bool* typeExists) const;
  // The offset in the name table at which the name of a new entry at
  // `refIndex` goes: names are kept in reference order.
  u32 nameInsertionPoint(size_t refIndex) const;
  // The fork from the first of data area and map on, as updateResFile
  // writes it, with the new header; the new data offsets in `offsets`.
  bool buildFork(u64 dataStart, std::vector<u8>* bytes, tMacResHeader* header, std::vector<u32>* offsets) const;
  bool writeFork(u64 dataStart, const std::vector<u8>& bytes, const tMacResHeader& header);

  IAssetAccess* m_asset = nullptr;
  IDataStream* m_stream = nullptr;
  tMacResHeader m_header{};
  u16 m_fileAttributes = 0;
  // The map header's next-map handle and file reference, written back as
  // read.
  u32 m_nextMap = 0;
  u16 m_fileReference = 0;
  bool m_open = false;
  bool m_writable = false;
  bool m_changed = false;
  std::vector<tResTypeListEntry> m_types;
  // Grouped by type, in the order of the type table.
  mutable std::vector<tRefListEntry> m_refs;
  std::vector<u8> m_names;
};

class CMacResMgr {
 public:
  CMacResMgr() = default;
  CMacResMgr(const CMacResMgr&) = delete;
  CMacResMgr& operator=(const CMacResMgr&) = delete;

  // Open a new current file; on failure the current one stays.
  int openResFile(IAssetAccess* asset, int writeMode);
  int useResFile(IDataStream* stream, int writeMode);
  // Closes and deletes the current file; the reference number is ignored.
  void closeResFile(int16_t refNum);

  // As CMacResFile's, on the current file; 0 when there is none.
  int count1Types(int16_t* count) const;
  int get1IndType(int16_t index, u32* type) const;
  int count1Resources(u32 type, int16_t* count) const;
  int get1Resource(u32 type, int16_t id, unsigned char*** data);
  int get1IndResource(u32 type, int16_t index, unsigned char*** data);
  int get1NamedResource(u32 type, const u8* name, unsigned char*** data);
  int releaseResource(unsigned char** data);
  int detachResource(unsigned char** data);
  int getResInfo(unsigned char** data, u32* type, int16_t* id, u8* name, u32 bufferSize) const;
  int getResAttrs(unsigned char** data, int16_t* attributes) const;
  int sizeResource(unsigned char** data, u32* size) const;
  int unique1ID(u32 type, int16_t* id) const;
  int getResFileAttrs(int16_t* attributes) const;
  int addResource(unsigned char** data, u32 type, int16_t id, const u8* name);
  void removeResource(unsigned char** data, int dispose);
  int replaceRsrcHdl(unsigned char** data, unsigned char** replacement, int dispose);
  // The reference number is ignored: there is one current file.
  int updateResFile(int16_t refNum);

 private:
  // Makes `opened` current when it opened.
  int replaceCurrent(std::unique_ptr<CMacResFile> opened, int result);

  std::unique_ptr<CMacResFile> m_current;
};

#endif  // MAC_RES_MGR_H
