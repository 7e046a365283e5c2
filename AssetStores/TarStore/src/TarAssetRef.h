// CTarAssetRef: the level of an asset reference that names one file inside
// a TAR archive; the level above names the archive through its own store.
// Its saved bytes are a record pack in the pack's stream form (big-endian,
// Core/OrvanLib/doc/pack_format.md) holding one item:
//   'TarP', type 'Byte': the file's path bytes within the archive (as the
//           entry access gives them), without a terminator.
// Resolving walks the archive from its start for the file of exactly that
// path (the one file of a compressed file is found by its name, and
// decoded only when read). Operations answer 0 or 0x80000008 (isSameAsset 0x80000001). One
// thread at a time.

#ifndef TAR_STORE_TAR_ASSET_REF_H
#define TAR_STORE_TAR_ASSET_REF_H

#include <string>

#include "CBaseAssetRef.h"
#include "CXString.h"

class CTarAssetRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new reference from `source` (a TAR entry access, or a stream holding
  // a saved reference), decoding paths with `encoding`, handed out as
  // IAssetRef. 0x80000008 (out of memory: error 1000).
  static tResultCode createAssetRef(IUnknown* source, tMultiByteEncoding encoding, IAssetRef** out);

  // An entry access (ITarAssetAccess): a new pack of its path; anything
  // else must be a stream the base loads from.
  tResultCode open(IUnknown* source, tMultiByteEncoding encoding);

  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  // The module's string 103 (what a TAR archive is called) and the path.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** path) override;
  // The file of the archive `archive` whose path equals the stored one
  // byte for byte.
  tResultCode getAccess(int flags, IAssetAccess* archive, IAssetAccess** out) override;

 private:
  // The 'TarP' bytes, or false without them.
  bool storedPath(std::string* bytes) const;

  tMultiByteEncoding m_encoding = 20200;
};

#endif  // TAR_STORE_TAR_ASSET_REF_H
