// CMacBinaryAssetRef: the stored reference to the file inside a MacBinary
// container, one level of an asset reference: the level above names the
// container file through its own store, this one only the contained
// file's name. Its stored bytes are the record pack {'MacB': {'FNam':
// name}} in the pack's stream form, nothing else. A container holds one
// file, so resolving opens whatever file the given container holds.
//
// Operations answer 0 or 0x80000008; a reference without a pack (made from
// a null name) can be neither saved, shown nor resolved.

#ifndef MAC_BINARY_ASSET_REF_H
#define MAC_BINARY_ASSET_REF_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetRef.h"

// What a MacBinary file is called to users (the module's string 103), in
// the default language: the kind of a reference's display and the root of
// the containers' categories.
CXString macBinaryFileLabel();

class CMacBinaryAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CMacBinaryAssetRef();
  ~CMacBinaryAssetRef() override;
  CMacBinaryAssetRef(const CMacBinaryAssetRef&) = delete;
  CMacBinaryAssetRef& operator=(const CMacBinaryAssetRef&) = delete;
  void OnFinalRelease() override;

  // A new pack naming `name`; a null name makes none. On failure the
  // reference has no pack.
  tResultCode initialize(const unsigned short* name);

  // Exactly the pack's bytes from position 0; a longer stream is cut.
  tResultCode saveToStream(IDataStream* stream);
  // Takes the stream's pack only when it is one with 'MacB'; otherwise the
  // reference keeps what it had.
  tResultCode loadFromStream(IDataStream* stream);
  // The label of MacBinary files (string 103) and the stored name.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** name);
  // The file inside `container`; the mode is not used.
  tResultCode getAccess(IAssetAccess* container, IAssetAccess** access);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 private:
  // Whether the pack holds the MacBinary part.
  static bool hasMacBinaryPart(unsigned char** pack);

  unsigned char** m_pack = nullptr;
};

#endif  // MAC_BINARY_ASSET_REF_H
