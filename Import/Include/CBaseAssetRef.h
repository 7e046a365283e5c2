// CBaseAssetRef: the base of a stored reference to a page inside a host
// asset. Its bytes are the record pack below in the pack's stream form
// (big-endian, Core/OrvanLib/doc/pack_format.md), nothing else:
//
//   'HAsN'  'UChr'  the host asset's name (CBaseAssetAccess::getAssetName)
//   'PIdx'  'Long'  the page index
//
// The level above names the host through its own store. A derived
// reference lists the nested part in its own interface map (the base
// declares none) and answers getAssetStoreCLSID, getDisplayString and
// getAccess; one that keeps fields of its own overrides initialize,
// saveToStream and loadFromStream and may still use packToStream and
// streamToPack.
//
// Compiled into each deriving plug-in: string 508, formatted with the page
// index, is the plug-in's own. Used by one thread at a time.

#ifndef C_BASE_ASSET_REF_H
#define C_BASE_ASSET_REF_H

#include "COrvanTarget.h"
#include "FourCharCode.h"
#include "IAssetRef.h"

class IAssetAccess;

class CBaseAssetRef : public COrvanTarget {
 public:
  static constexpr u32 kHostNameKey = "HAsN"_4cc;
  static constexpr u32 kPageIndexKey = "PIdx"_4cc;

  CBaseAssetRef();
  ~CBaseAssetRef() override;
  CBaseAssetRef(const CBaseAssetRef&) = delete;
  CBaseAssetRef& operator=(const CBaseAssetRef&) = delete;
  // Frees the pack.
  void OnFinalRelease() override;

  // Writes `pack` (a pack handle in host order, left so) as the whole of
  // `stream`: exactly its bytes from position 0, a longer previous content
  // cut. 1, or 0 when a conversion or a stream call failed.
  static int packToStream(unsigned char** pack, IDataStream* stream);
  // A new pack in host order from the whole of `stream`, refused before
  // anything is allocated when the stream is empty or larger than
  // 0xFFFFFFFE bytes. 1, or 0 with *pack null.
  static int streamToPack(IDataStream* stream, unsigned char*** pack);

  // From a stream (IDataStream): loadFromStream. From a page access
  // (IMultiPageAssetAccess and IAssetAccessInAsset): a new pack of the
  // host's name and the page index. 0x80000008, and the reference as it
  // was, when neither works.
  virtual tResultCode initialize(IUnknown* source);
  // String 508 with the page index; getPageIndex's failure, or 0x80000008
  // when the text cannot be made.
  virtual tResultCode getBaseDisplayString(unsigned short** text);
  // The pack's 'PIdx' item; 0x80000008 without pack or without a 'Long'
  // item of four bytes under that key.
  virtual tResultCode getPageIndex(unsigned* index);

  // ---- IAssetRef
  virtual tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same);
  virtual tResultCode getAssetStoreCLSID(_GUID* classID);
  // 0x80000001 without pack; packToStream's outcome (0 or 0x80000008).
  virtual tResultCode saveToStream(IDataStream* stream);
  // Replaces the pack by the stream's; 0x80000008, and the old pack kept,
  // when the stream holds no pack.
  virtual tResultCode loadFromStream(IDataStream* stream);
  virtual tResultCode getDisplayString(unsigned short** first, unsigned short** second);
  virtual tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 protected:
  // The reference pack (host order), or null; the reference owns it.
  unsigned char** pack() const { return m_pack; }
  // Frees the pack held and holds `pack` instead.
  void replacePack(unsigned char** pack);

 private:
  unsigned char** m_pack = nullptr;
};

#endif  // C_BASE_ASSET_REF_H
