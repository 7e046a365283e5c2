// CIWorkPackRef: the base of the two iWork references (AppleIWorkAssetRef.h,
// AppleIWorkPageAssetRef.h). A reference holds a record pack from creation
// or loadFromStream until its final release and stores that pack's bytes
// (stream byte order) as itself; a derived reference says which packs it
// accepts, how it describes itself and how it is resolved. It answers
// IAssetRef through the part declared here; the derived class lists that
// part in its own interface map. isSameAsset is not offered (0x80000001).

#ifndef IWORK_STORE_IWORK_PACK_REF_H
#define IWORK_STORE_IWORK_PACK_REF_H

#include <initializer_list>

#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetRef.h"
#include "OrvanTypes.h"

class IAssetAccess;

class CIWorkPackRef : public COrvanTarget {
 public:
  CIWorkPackRef();
  ~CIWorkPackRef() override;
  CIWorkPackRef(const CIWorkPackRef&) = delete;
  CIWorkPackRef& operator=(const CIWorkPackRef&) = delete;
  // Frees the pack.
  void OnFinalRelease() override;

  // 0x80000008 without a pack.
  tResultCode saveToStream(IDataStream* stream);
  // The stream's pack replaces the one held when the derived reference
  // accepts it; a refused one is freed and the call fails.
  tResultCode loadFromStream(IDataStream* stream);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 protected:
  virtual const _GUID& storeClassID() const = 0;
  virtual bool accepts(unsigned char** pack) const = 0;
  // The second text of the display; the first is module string `kind`.
  virtual CXString displayText() const = 0;
  virtual unsigned displayKind() const = 0;
  // REQUIRES: the reference holds a pack, container and out are not null.
  virtual tResultCode resolve(IAssetAccess* container, IAssetAccess** out) = 0;

  // Takes the new pack over (the old one is freed).
  void setPack(unsigned char** pack);
  unsigned char** pack() const { return m_pack; }
  // Whether the pack holds every key.
  static bool hasKeys(unsigned char** pack, std::initializer_list<u32> keys);
  // The items, nothing (no text, 0) when the pack or the item is missing.
  CXString text(u32 key) const;
  unsigned number(u32 key) const;
  // Hands the new reference out as IAssetRef (its creation reference
  // dropped): 1 when `made` and the query succeeded.
  int handOut(bool made, IAssetRef** out);

 private:
  tResultCode getDisplayString(unsigned short** kind, unsigned short** text);
  tResultCode getAccess(IAssetAccess* container, IAssetAccess** out);

  unsigned char** m_pack = nullptr;
};

#endif  // IWORK_STORE_IWORK_PACK_REF_H
