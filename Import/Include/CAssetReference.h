// CAssetReference: the stored reference of an asset, as an item's asset
// reference field holds it, resolved through the session's asset handling.
// It comes with the asset references; until then each operation declared
// here fails as not implemented (error 0x80000001).

#ifndef C_ASSET_REFERENCE_H
#define C_ASSET_REFERENCE_H

#include "CObjectHeap.h"
#include "CStdArray.h"
#include "OrvanGUID.h"

class CAsset;
class CCatalog;
class CItem;
class CVelmoraSession;
class CXString;

class CAssetReference : public virtual CObjectHeap {
 public:
  // The reference stored in the item's `field`, resolved through the set
  // `setName` (empty: the session's default), with a reference for the
  // caller.
  static int newObject(CVelmoraSession* session, CItem* item, const _GUID& field, const CXString& setName,
                       CAssetReference** out);
  // A reference read from an XML asset-reference text (or a path) within
  // the set `setName`.
  static int newObject(CVelmoraSession* session, const CXString& text, const CXString& setName, CAssetReference** out);
  // The reference of `asset`, built by the set's active stores; `flag` goes
  // to the stores that take one.
  static int newObject(CVelmoraSession* session, CAsset* asset, int flag, const CXString& setName,
                       CAssetReference** out);
  // Whether the reference holds any part.
  virtual int hasValue(int* has);
  // The bytes to store in an asset reference field.
  int getCoreValue(CStdArray<unsigned char>* bytes);
  // A reference from the bytes an asset reference field stores (no bytes:
  // a reference without levels), resolved with the asset-handling set
  // `setName`.
  static int newObject(CVelmoraSession* session, CCatalog* catalog, const CStdArray<unsigned char>& bytes,
                       const CXString& setName, CAssetReference** out);
  // 1 for an asset directly in a store, more for one inside containers.
  int countLevels(unsigned* levels);
  // Rebuilds this reference as the levels of `newHost` followed by its own
  // levels below those of `oldHost`.
  int replaceHostAssetReference(CAssetReference* oldHost, CAssetReference* newHost);
  // The asset the reference names, with a reference for the caller; 1 on
  // success, else 0.
  int getAsset(int first, int second, int third, CAsset** asset);

 protected:
  CAssetReference();
};

#endif  // C_ASSET_REFERENCE_H
