// CZipArchive: one ZIP file (the host: any asset with a data stream) opened
// as an archive. The central directory is read once, when the object is
// made (ZipUtils.h); entries are found by index or by their stored name read
// as UTF-8, and handed out as entry accesses (ZipAssetAccess.h), which keep
// the archive alive through its IArchive. As an IAssetAccess the archive has
// no data of its own; its parser (ZipAssetParser.h) lists the entries.
//
// The archive asks the ZIP store only through IZipStore: the name encoding,
// whether encrypted entries are listed, and the keys of encrypted entries.
// There is no cache of archive objects: each operation of the store makes
// its own, and deletions made through one are forgotten with it.
//
// The entry accesses of one archive are read by several cataloging threads
// at once, and the entry list completes an entry on its first use from the
// archive file's own stream: every operation through the archive's
// interfaces runs under its lock. The entries' data streams are windows of
// that stream, which may be read from any thread, and lock themselves.

#ifndef ZIP_ARCHIVE_H
#define ZIP_ARCHIVE_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IArchive.h"
#include "IAssetAccess.h"
#include "IZipStore.h"
#include "ZipUtils.h"

// A new archive object over `host`, handed out as IAssetAccess: 0, or
// 0x80000008 when the host is not a ZIP archive (self-extracting files
// allowed) or its central directory cannot be read. Out of memory records
// error 1000.
tResultCode createArchiveAccess(IZipStore* store, IAssetAccess* host, tMultiByteEncoding encoding, int ignoreEncrypted,
                                IAssetAccess** out);
// The same with the encoding and the ignore-encrypted flag of the store.
tResultCode createArchiveAccess(IZipStore* store, IAssetAccess* host, IAssetAccess** out);

// What the archive object tells beside IArchive, for the ZIP filter's
// record of an archive: the sizes IArchive answers one name at a time, and
// by name an entry is completed from its local header first.
// {5E0C2B8D-93A4-4F61-B0E7-2D7A41C9F356}
inline constexpr _GUID IID_IZipArchiveSizes = {
    0x5E0C2B8D, 0x93A4, 0x4F61, {0xB0, 0xE7, 0x2D, 0x7A, 0x41, 0xC9, 0xF3, 0x56}};

class IZipArchiveSizes : public IUnknown {
 public:
  // The decoded sizes of the listed entries (those getEntriesCount counts),
  // summed from the central directory.
  virtual tResultCode getDecodedSizeOfEntries(u64* size) = 0;

 protected:
  ~IZipArchiveSizes() = default;
};

class CZipArchive : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CZipArchive();
  ~CZipArchive() override;
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // Opens the host's data stream for reading and reads its entry list with
  // `encoding` (names and comments without the UTF-8 flag); the host is a
  // ZIP archive, as createArchiveAccess checked.
  virtual tResultCode initialize(IZipStore* store, IAssetAccess* host, tMultiByteEncoding encoding,
                                 int ignoreEncrypted);

  // ---- IArchive (IArchive.h)

  virtual tResultCode getEntriesCount(u64* count);
  virtual tResultCode getAccessByIndex(int decrypt, u64 index, IAssetAccess** out);
  virtual tResultCode getAccessByName(int decrypt, const CXString& name, IAssetAccess** out);
  virtual tResultCode getHostAsset(IAssetAccess** out);
  virtual tResultCode getCompressedStreamByName(const CXString& name, IDataStream** out);
  virtual tResultCode isCompressedStreamByName(const CXString& name, int* compressed);
  virtual tResultCode getUncompressedSizeByName(const CXString& name, u64* size);
  virtual tResultCode getCommentByName(const CXString& name, u16** comment);
  virtual tResultCode getDatesByName(const CXString& name, u32* created, u32* modified);
  virtual tResultCode getExtraFieldByName(const CXString& name, u8** field, u32* size);
  virtual tResultCode deleteEntryByName(const CXString& name);
  virtual tResultCode getArchiveComment(CXString* comment);

  // ---- IZipArchiveSizes

  virtual tResultCode getDecodedSizeOfEntries(u64* size);

  // ---- IAssetAccess: what an archive answers beside 0x80000001

  // Another archive object over the same host (by the host's isSameAsset).
  virtual tResultCode isSameAsset(IAssetAccess* other, int* same);
  virtual tResultCode openAssetParser(IAssetParser** parser);
  // Only ID_AssetRelationContains: the entry of that name, not decrypted.
  virtual tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** related);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IArchive, IArchive)
  tResultCode getEntriesCount(u64* count) override;
  tResultCode getAccessByIndex(int decrypt, u64 index, IAssetAccess** out) override;
  tResultCode getAccessByName(int decrypt, const CXString& name, IAssetAccess** out) override;
  tResultCode getHostAsset(IAssetAccess** out) override;
  tResultCode getCompressedStreamByName(const CXString& name, IDataStream** out) override;
  tResultCode isCompressedStreamByName(const CXString& name, int* compressed) override;
  tResultCode getUncompressedSizeByName(const CXString& name, u64* size) override;
  tResultCode getCommentByName(const CXString& name, u16** comment) override;
  tResultCode getDatesByName(const CXString& name, u32* created, u32* modified) override;
  tResultCode getExtraFieldByName(const CXString& name, u8** field, u32* size) override;
  tResultCode deleteEntryByName(const CXString& name) override;
  tResultCode getArchiveComment(CXString* comment) override;
  ORVAN_END_INTERFACE_PART(IArchive)

  ORVAN_BEGIN_INTERFACE_PART(IZipArchiveSizes, IZipArchiveSizes)
  tResultCode getDecodedSizeOfEntries(u64* size) override;
  ORVAN_END_INTERFACE_PART(IZipArchiveSizes)

 private:
  // A copy of the entry at `index` among those not deleted.
  bool entryAt(u64 index, tZipEntry* entry);
  // The entry of that name, completed.
  bool completedEntry(const CXString& name, tZipEntry* entry);
  // The entry access, with the store's key when the entry is encrypted and
  // `decrypt` is set.
  tResultCode createZipAssetAccess(int decrypt, int byIndex, const tZipEntry& entry, IAssetAccess** out);

  // Held by each call through the interfaces; an entry access made inside
  // one may call back.
  std::recursive_mutex m_lock;
  CInterfacePtr<IAssetAccess> m_host;
  CInterfacePtr<IDataStream> m_stream;
  CZipEntryList m_entries;
  CInterfacePtr<IZipStore> m_store;
  tMultiByteEncoding m_encoding = 10437;
  int m_ignoreEncrypted = 0;
  u64 m_deleted = 0;
};

// The creation time that the entry's extra field gives (extended timestamp
// or Macintosh block, the last one walked standing), 0 without one.
u32 zipExtraFieldCreationTime(const std::vector<u8>& extra);

#endif  // ZIP_ARCHIVE_H
