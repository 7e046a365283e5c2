// CTarAssetAccess: one regular file inside a TAR archive, as an asset in
// the archive (its host). It keeps a copy of the entry's header, its
// relative path, where its data start in the archive stream, and the
// archive stream itself (which it keeps alive); its data stream is a window
// onto that stream. Names are decoded with the store's name encoding.
//
// Operations answer 0, or 0x80000008 on failure (getDataStream in another
// mode than 0: 0x80000001); what an entry cannot do (delete, copy, parse)
// is the base's 0x80000001. An access belongs to one caller at a time.

#ifndef TAR_STORE_TAR_ASSET_ACCESS_H
#define TAR_STORE_TAR_ASSET_ACCESS_H

#include <string>

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "ITarAssetAccess.h"
#include "TarHeader.h"

class CTarAssetAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  void OnFinalRelease() override;

  // A new access to `entry` of the archive stream `archive` of the asset
  // `host`, handed out as IAssetAccess. 1, or 0 without host or stream, or
  // when memory runs short (error 1000).
  static int createAssetAccess(IAssetAccess* host, IDataStream* archive, const tTarEntry& entry,
                               tMultiByteEncoding encoding, IAssetAccess** out);

  // The path's last component.
  tResultCode getNameInContainer(unsigned short** name) override;
  // The last component's text after its last "." (no dot), or empty.
  tResultCode getFileNameExtension(unsigned short** extension) override;
  int hasDataStream() override { return kcomSuccess; }
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  // The host's dates, the modification date the header's when it holds
  // one between 1 and 0xFFFFFFFE; 0x80000008 without host.
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override;
  // 1 for an entry of the same path in the same host asset; else 0.
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;

  tResultCode getPathname(char* buffer, int size);
  // The entry's size; one not known yet (kTarEntrySizeUnknown, TarArchive.h)
  // is the archive stream's from the data offset on, asked now: 0x80000008
  // when the stream cannot be read to its end.
  tResultCode getStreamSize(u64* size);

  // `bytes` of a path as text in `encoding`; false for an encoding the
  // base library does not list.
  static bool getUStringFromPathname(const std::string& bytes, tMultiByteEncoding encoding, CXString* text);

  // The path's folders, without the last "/".
  tResultCode getFolderInHost(unsigned short** folder);

  ORVAN_BEGIN_INTERFACE_PART(IAssetFolderInAsset, IAssetFolderInAsset)
  tResultCode getFolderInHost(unsigned short** folder) override;
  ORVAN_END_INTERFACE_PART(IAssetFolderInAsset)

  ORVAN_BEGIN_INTERFACE_PART(ITarAssetAccess, ITarAssetAccess)
  tResultCode getPathname(char* buffer, int size) override;
  tResultCode getStreamSize(u64* size) override;
  ORVAN_END_INTERFACE_PART(ITarAssetAccess)

 private:
  // `bytes` decoded with the name encoding, as a new text in *out.
  tResultCode handOutDecoded(const std::string& bytes, unsigned short** out) const;
  std::string lastComponent() const;
  // Takes the size from the archive stream when it is not known yet.
  bool knowSize();

  tTarHeader m_header = {};
  std::string m_path;
  u64 m_dataOffset = 0;
  u64 m_size = 0;
  CInterfacePtr<IDataStream> m_archive;
  tMultiByteEncoding m_encoding = 20200;
};

#endif  // TAR_STORE_TAR_ASSET_ACCESS_H
