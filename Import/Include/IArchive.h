// IArchive: one opened ZIP archive, as the ZIP store's archive objects
// serve it to their entry accesses, folder containers, parsers and to the
// package readers of other deliverables. The archive's central directory is
// read once when the object is made; entries are named by their stored name
// read as UTF-8 and matched exactly.
//
// Every operation answers 0, or 0x80000008 when the entry is not found,
// cannot be completed or a result cannot be made. Texts are handed out new
// (uStringDispose), interfaces with one reference for the caller.

#ifndef I_ARCHIVE_H
#define I_ARCHIVE_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CXString;
class IAssetAccess;
class IDataStream;

// An identifier of this system's own: the interface had none before.
// {9A91EBDC-4008-49DF-88E7-9BC327663C57}
inline constexpr _GUID IID_IArchive = {0x9A91EBDC, 0x4008, 0x49DF, {0x88, 0xE7, 0x9B, 0xC3, 0x27, 0x66, 0x3C, 0x57}};

class IArchive : public IUnknown {
 public:
  // The listed entries (folder entries and nameless entries are not).
  virtual tResultCode getEntriesCount(u64* count) = 0;
  // The access of the entry at a zero-based index; `decrypt` non-zero asks
  // the store for the key of an encrypted entry. Encrypted entries are
  // refused here when the archive ignores them.
  virtual tResultCode getAccessByIndex(int decrypt, u64 index, IAssetAccess** out) = 0;
  // The same by name; encrypted entries are always handed out.
  virtual tResultCode getAccessByName(int decrypt, const CXString& name, IAssetAccess** out) = 0;
  // The asset that holds the archive.
  virtual tResultCode getHostAsset(IAssetAccess** out) = 0;
  // A window onto the entry's stored bytes, behind any encryption header.
  virtual tResultCode getCompressedStreamByName(const CXString& name, IDataStream** out) = 0;
  // 1 into `compressed` when the entry's method is not stored.
  virtual tResultCode isCompressedStreamByName(const CXString& name, int* compressed) = 0;
  virtual tResultCode getUncompressedSizeByName(const CXString& name, u64* size) = 0;
  virtual tResultCode getCommentByName(const CXString& name, u16** comment) = 0;
  // Seconds since 1970: the DOS date, and the creation time of the extra
  // field (the DOS date without one).
  virtual tResultCode getDatesByName(const CXString& name, u32* created, u32* modified) = 0;
  // A copy of the entry's extra field in a memory block (ommDisposePtr) and
  // its size; 0x80000008 when it has none.
  virtual tResultCode getExtraFieldByName(const CXString& name, u8** field, u32* size) = 0;
  // Hides the entry from this object only; the archive file is not changed.
  virtual tResultCode deleteEntryByName(const CXString& name) = 0;
  virtual tResultCode getArchiveComment(CXString* comment) = 0;

 protected:
  ~IArchive() = default;
};

#endif  // I_ARCHIVE_H
