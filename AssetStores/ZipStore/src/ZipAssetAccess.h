// CZipAssetAccess: the asset of one entry of a ZIP archive, made only by an
// archive object (ZipArchive.h), which it keeps alive. It answers the
// entry's names, path, comment, dates and sizes, its decoded data as a
// stream (CZipDataStream.h; compressed or encrypted entries decoded once per
// access, into memory when they hold at most CZipDataStream::kMemoryBound
// bytes and else into a temporary file, stored ones read straight from the
// archive file), its first bytes for the format tests without keeping the
// decoded data, its folder as a container (ZipContainer.h), the Macintosh
// type, creator, Finder flags and resource fork from the extra field or
// from an AppleDouble companion entry, and it deletes the entry from the
// archive file.
//
// Module errors: 2000 when the access has given up its archive (after
// deleteAsset), 13 for the data of an encrypted entry without a key, 1000
// out of memory; every other failure answers 0x80000008 unrecorded, and
// operations an entry does not offer 0x80000001. getDataStream runs under
// the data lock; everything else belongs to one thread at a time.

#ifndef ZIP_ASSET_ACCESS_H
#define ZIP_ASSET_ACCESS_H

#include <string>
#include <vector>

#include "CAppleDoubleUtils.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IArchive.h"
#include "IAssetAccess.h"
#include "IAssetLeadingBytes.h"
#include "IMacFileAssetAccess2.h"
#include "IZipAssetAccess.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"

// What the walk over an entry's extra field finds of Macintosh data.
struct CMacFileInfo {
  char type[5];
  char creator[5];
  u16 finderFlags;
};

// Fills `info` (zeroed first) from the Macintosh blocks of an extra field; a
// later block overwrites an earlier one.
void zipMacFileInfoFromExtraField(const u8* extra, u32 size, CMacFileInfo* info);

class CZipAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CZipAssetAccess();
  ~CZipAssetAccess() override;
  CZipAssetAccess(const CZipAssetAccess&) = delete;
  CZipAssetAccess& operator=(const CZipAssetAccess&) = delete;

  // A new access of the entry stored as `path` of `archive`, handed out as
  // IAssetAccess; `encoding` decodes the stored path, `crc32` is the entry's
  // checksum that its decoded data are checked against. Success flag.
  static int createZipAssetAccess(IArchive* archive, const char* path, tMultiByteEncoding encoding,
                                  tCompressionMethod method, int encrypted, const tDecryptionKey& key, u32 crc32,
                                  IAssetAccess** out);

  // The names under which Macintosh archivers store the AppleDouble
  // companion of the entry stored as `path`, in the order they are looked
  // for, read as UTF-8.
  static std::vector<CXString> companionNames(const std::string& path);

  // ---- Names: these work without the archive.

  // The last path component.
  virtual tResultCode getNameInContainer(u16** name);
  // Behind the last "." of the last path component; empty without one.
  virtual tResultCode getFileNameExtension(u16** extension);
  virtual tResultCode getPathname(u16** path);
  // The path's folders, without the last "/".
  virtual tResultCode getFolderInHost(u16** folder);
  virtual tResultCode getPathnameLength(unsigned* length);
  virtual tResultCode getPathname(void* buffer, unsigned size);
  virtual tResultCode isCrypted(int* crypted);

  // ---- Facts asked of the archive

  virtual tResultCode getComment(u16** comment);
  virtual tResultCode getSizes(u64* compressed, u64* uncompressed);
  virtual tResultCode getAssetDates(u32* created, u32* modified);
  virtual tResultCode getHostAsset(IAssetAccess** host);
  // The folder of the entry; the archive's top level for a top-level entry.
  virtual tResultCode getContainer(IAssetAccess** container);

  // ---- Data and changes

  // Mode 0 only: a window of its own over the entry's decoded data.
  virtual tResultCode getDataStream(int mode, IDataStream** out);
  // Removes the entry and its companions from the archive file; afterwards
  // the access has no archive, only its path.
  virtual tResultCode deleteAsset();
  // The same path, exactly, of an entry of the same host.
  virtual tResultCode isSameAsset(IAssetAccess* other, int* same);
  // The first bytes of the decoded data. Before the data stream is made,
  // an entry decoded into memory is decoded only as far as the ask (at
  // least kAssetLeadingBytesKept bytes, which the access keeps) through a
  // stream it then lets go: the stores ask every entry the listing looks
  // ahead to for its signature, and those accesses wait in the queue, each
  // with the memory of its whole entry had its data been made.
  virtual tResultCode readLeadingBytes(void* buffer, u64 size, u64* got);

  // ---- Macintosh data (ZipAssetAccessMac.cpp)

  // Two empty texts when neither extra field nor companion gives them.
  virtual tResultCode getMacFileInfo(u16** type, u16** creator);
  virtual tResultCode getFinderFlags(u16* flags);
  // Mode 0 only: the companion's resource fork.
  virtual tResultCode getRsrcStream(int mode, IDataStream** out);

  ORVAN_BEGIN_INTERFACE_PART(IZipAssetAccess, IZipAssetAccess)
  tResultCode isCrypted(int* crypted) override;
  tResultCode getSizes(u64* compressed, u64* uncompressed) override;
  tResultCode getPathname(u16** path) override;
  tResultCode getComment(u16** comment) override;
  tResultCode getHostAsset(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IZipAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IZipAssetAccess2, IZipAssetAccess2)
  tResultCode getPathnameLength(unsigned* length) override;
  tResultCode getPathname(void* buffer, unsigned size) override;
  ORVAN_END_INTERFACE_PART(IZipAssetAccess2)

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IAssetLeadingBytes, IAssetLeadingBytes)
  tResultCode readLeadingBytes(void* buffer, u64 size, u64* got) override;
  ORVAN_END_INTERFACE_PART(IAssetLeadingBytes)

  ORVAN_BEGIN_INTERFACE_PART(IAssetFolderInAsset, IAssetFolderInAsset)
  tResultCode getFolderInHost(unsigned short** folder) override;
  ORVAN_END_INTERFACE_PART(IAssetFolderInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IMacFileAssetAccess2, IMacFileAssetAccess2)
  tResultCode getFinderFlags(unsigned short* flags) override;
  ORVAN_END_INTERFACE_PART(IMacFileAssetAccess2)

 private:
  // Records error 2000 when the access has no archive.
  bool requireArchive();
  // The stored path read as UTF-8: how the archive matches names.
  CXString archiveName() const;
  CXString decoded(const std::string& bytes) const;
  // The folder part of the path, with its "/" (empty at the top level), and
  // the last component.
  std::string folderPart() const;
  std::string lastComponent() const;
  // A new decoded data stream, one reference in *made (under the data
  // lock): m_data on first use, or one for the leading bytes alone.
  tResultCode makeDataStream(int mode, IDataStream** made);
  // A decoding stream over the entry's stored bytes, with a temporary file
  // as its cache for an entry of more than CZipDataStream::kMemoryBound
  // bytes.
  tResultCode makeDecodingStream(int mode, IDataStream* stored, IDataStream** made);
  // Whether the entry's data are decoded into memory of their own when made:
  // a compressed or encrypted entry of at most CZipDataStream::kMemoryBound
  // bytes.
  bool decodesIntoMemory();
  // readLeadingBytes of such an entry before its data stream is made,
  // through a stream of its own that goes when it returns.
  tResultCode readLeadingBytesAlone(void* buffer, u64 size, u64* got);
  // Searches the companion entry once per access; true when it is open.
  bool openCompanion();
  // The Macintosh blocks of the entry's extra field.
  void readExtraFieldMacInfo(CMacFileInfo* info);

  CInterfacePtr<IArchive> m_archive;
  std::string m_path;
  int m_encrypted = 0;
  tCompressionMethod m_method = kzipDeflated;
  tDecryptionKey m_key = {};
  u32 m_crc32 = 0;
  tMultiByteEncoding m_encoding = 10437;
  CInterfacePtr<IDataStream> m_data;
  // The first bytes read before m_data was made, and whether they are all
  // the data.
  std::vector<u8> m_leadingBytes;
  bool m_leadingBytesWhole = false;
  CCthSimpleLock m_dataLock;
  CAppleDoubleUtils m_companion;
  int m_companionNotSearched = 1;
};

#endif  // ZIP_ASSET_ACCESS_H
