// A read-only reader of Macintosh resource forks over any data stream, so
// that filters find the resources of assets that are not local files (IPTC
// data in an 'ANPA' resource, previews, icons). CMacResFile reads one fork;
// CMacResMgr keeps one current CMacResFile behind calls in the manner of the
// classic Resource Manager.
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

  // Reads the resource fork of `asset` (IAssetAccess::getRsrcStream), with
  // the thread's errors silenced, and keeps a reference to the asset.
  int open(IAssetAccess* asset, int writeMode);
  // Closes what is open and reads the map of `stream`, keeping a reference
  // to it. A nonzero writeMode fails: this reader does not write. On
  // failure nothing stays open or allocated.
  int use(IDataStream* stream, int writeMode);
  // Frees the data still owned, the tables, the stream and the asset.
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

  IAssetAccess* m_asset = nullptr;
  IDataStream* m_stream = nullptr;
  tMacResHeader m_header{};
  u16 m_fileAttributes = 0;
  bool m_open = false;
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

 private:
  // Makes `opened` current when it opened.
  int replaceCurrent(std::unique_ptr<CMacResFile> opened, int result);

  std::unique_ptr<CMacResFile> m_current;
};

#endif  // MAC_RES_MGR_H
