// CZipAssetRef: the level of an asset reference that names one entry
// inside its host; the level above names the host through the host's own
// store. Its saved bytes are a record pack in the pack's stream form
// (big-endian, CPackUtils.h) holding one item:
//   'ZIPC', type 'Byte': the entry's stored path bytes, exactly as they
//           stand in the archive's directory, without a terminator.
// References of earlier versions hold instead
//   'ZIPP': the path as text ('UChr' or 'text'),
// which resolves in archives whose names are cp437 or plain ASCII. When
// both stand, 'ZIPC' is used.
//
// Resolving opens the host anew as an archive (ZipArchive.h) with the
// store's options and finds the entry by its stored bytes read as UTF-8, so
// a 'ZIPC' path finds its entry whatever encoding the archive uses.
//
// Operations answer 0 or 0x80000008 (isSameAsset 0x80000001). One thread
// at a time.

#ifndef ZIP_ASSET_REF_H
#define ZIP_ASSET_REF_H

#include <string>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetRef.h"
#include "IZipStore.h"

class CZipAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CZipAssetRef();
  ~CZipAssetRef() override;
  CZipAssetRef(const CZipAssetRef&) = delete;
  CZipAssetRef& operator=(const CZipAssetRef&) = delete;
  // Disposes of the pack and lets go of the store.
  void OnFinalRelease() override;

  // A new reference bound to `store`, showing paths in the store's name
  // encoding, holding the 'ZIPC' item of `path` (stored bytes, NUL-ended);
  // without a path it has no pack until loadFromStream. Success flag; out
  // of memory records error 1000.
  static int createZipAssetRef(IZipStore* store, const char* path, IAssetRef** out);

  // Writes the saved form from position 0 and cuts the stream to it; fails
  // without a pack.
  tResultCode saveToStream(IDataStream* stream);
  // Takes the stream's pack only when it holds 'ZIPC' or 'ZIPP'; otherwise
  // the reference keeps the pack it had.
  tResultCode loadFromStream(IDataStream* stream);
  // The module's text 103 (what a ZIP archive is called) and the path:
  // 'ZIPC' decoded with the store's name encoding, else the 'ZIPP' text.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** path);
  // The entry of the archive that `host` holds; `decrypt` asks the store
  // for the key of an encrypted entry.
  tResultCode getAccess(int decrypt, IAssetAccess* host, IAssetAccess** out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 private:
  // Keeps the store and takes its name encoding.
  bool initialize(IZipStore* store);
  // The 'ZIPC' bytes, or false without them.
  bool storedPath(std::string* bytes) const;
  // The 'ZIPP' text, or false without it.
  bool textPath(CXString* text) const;
  // The name that the archive matches: the 'ZIPC' bytes, else the 'ZIPP'
  // text in cp437.
  bool archiveName(std::string* bytes) const;

  unsigned char** m_pack = nullptr;
  CInterfacePtr<IZipStore> m_store;
  tMultiByteEncoding m_encoding = 10437;
};

#endif  // ZIP_ASSET_REF_H
