// CPDFAssetRef: the stored reference of a page or of a collection member,
// a small record pack (upkPack.h) of one of two forms:
//
//   page      'PNum' "Long"  page number (from 1) when the reference was made
//             'POID' "Lo64"  identity of the page object (object number in
//                            the upper 32 bits, generation in the lower)
//   member    'DOID' "Lo64"  identity of the member's embedded file stream
//             'DNam' "UChr"  the member's name in its collection
//
// A record with 'PNum' must have 'POID'; one without must have 'DOID' and
// 'DNam'. Older references store 'POID' as a "Long" page key (object
// number in its upper 16 bits taken unsigned, generation in its lower 16).
// The stored bytes are exactly the pack in its stream byte order, from
// offset 0; the store's class (getAssetStoreCLSID) is kept beside them by
// whoever keeps the bytes.
//
// A page reference resolves by its object identity, wherever the page
// now stands; the stored page number is only shown. The display string is
// made from the record alone. Operations answer 0 or 0x80000008 (0x80000001
// for comparing references). One thread at a time.

#ifndef PDF_ASSET_REF_H
#define PDF_ASSET_REF_H

#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IDataStream.h"

class CPDFAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFAssetRef();
  ~CPDFAssetRef() override;
  CPDFAssetRef(const CPDFAssetRef&) = delete;
  CPDFAssetRef& operator=(const CPDFAssetRef&) = delete;

  // A new reference of `source` handed out as IAssetRef with one reference:
  // of a page access, of a member access, or loaded from a data stream of
  // stored bytes. Anything else records error 51012; error 1000 when the
  // object cannot be made.
  static tResultCode createInstance(IUnknown* source, IAssetRef** out);

  void OnFinalRelease() override;

  // The record of a page or member access; kcomNoInterface for anything
  // else.
  tResultCode recordAccess(IUnknown* source);

  // ---- IAssetRef, IAssetRef4
  tResultCode getAssetStoreCLSID(_GUID* classID);
  // The record's bytes as the stream's whole contents.
  tResultCode saveToStream(IDataStream* stream);
  // Replaces the record by the stream's whole contents when they pass the
  // pack check and hold one of the two forms; otherwise the old record
  // stays.
  tResultCode loadFromStream(IDataStream* stream);
  // The store's name (string 103) and the item: string 508 with the page
  // number, or the member's name.
  tResultCode getDisplayString(unsigned short** storeText, unsigned short** itemText);
  // The page or member in `host`, a PDF file that is no page itself.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** access);
  // guidAssetTypePage for a page record, else NULL_GUID.
  tResultCode getAssetType(_GUID* type);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef4, IAssetRef4)
  tResultCode getAssetType(_GUID* type) override;
  ORVAN_END_INTERFACE_PART(IAssetRef4)

 private:
  // The page identity of the record's 'POID', either form.
  bool pageIdentity(unsigned long long* identity);
  tResultCode resolvePage(IAssetAccess* host, IAssetAccess** access);
  tResultCode resolveMember(IAssetAccess* host, IAssetAccess** access);
  bool hasKey(u32 key);

  unsigned char** m_record = nullptr;
};

#endif  // PDF_ASSET_REF_H
