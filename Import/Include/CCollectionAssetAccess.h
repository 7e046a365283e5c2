// CCollectionAssetAccess: an asset together with the accesses that belong
// to it (its side-cars, the members of a container, the further results of
// one conversion), so that a packer or processor asking for a collection
// receives all of them.
//
// As IAssetAccess it is the main asset: every operation is the main
// access's, its result unchanged. As IAssetAccessCollection it is the list
// alone, in the order given, without the main asset. Live wrappers keep the
// class library loaded.

#ifndef C_COLLECTION_ASSET_ACCESS_H
#define C_COLLECTION_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdPtrVector.h"
#include "IAssetAccess.h"

class CCollectionAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The wrapper of `main` with the accesses of `list`, each held with a
  // reference of its own: 1 with its IAssetAccess (one reference), or 0
  // (error 1000 when memory runs out).
  // REQUIRES: `main` is not null.
  static int newObject(IAssetAccess* main, const CStdPtrVector<IAssetAccess*>& list, IAssetAccess** out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** out) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection, IAssetAccessCollection)
  // The number of accesses in the list; answers 0.
  tResultCode getCount(unsigned int* count) override;
  // The access at `index` with one reference; 0x80000008 past the end.
  tResultCode get(unsigned int index, IAssetAccess** asset) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection)

 private:
  explicit CCollectionAssetAccess(IAssetAccess* main);
  ~CCollectionAssetAccess() override;
  void OnFinalRelease() override;

  CInterfacePtr<IAssetAccess> m_main;
  CStdPtrVector<IAssetAccess*> m_list;
};

#endif  // C_COLLECTION_ASSET_ACCESS_H
