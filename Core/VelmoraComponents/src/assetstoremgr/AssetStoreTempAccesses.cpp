// Temporary accesses over data in memory that the asset-store manager makes
// for its callers (AssetStoreMgr.h), each an in-memory access
// (AssetAccess.h).

#include "assetstoremgr/AssetAccess.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "comsComponentsFactory.h"

// Makes a CAssetAccess over streams and properties held in memory and hands it out as an
// IAssetAccess. What a null data stream means depends on emptyData: with 1 an empty memory stream
// takes its place, with 0 the access stays without data. The interface methods do no more than
// choose that flag and forward.
tResultCode CAssetStoreFilterMgr::createTempAssetAccessFromData(unsigned short** name, IDataStream* data,
                                                                IDataStream* resource, unsigned short** macType,
                                                                unsigned short** macCreator, unsigned short** extension,
                                                                unsigned int* created, unsigned int* modified,
                                                                int emptyData, IAssetAccess** access) {
  // Starts as the caller's stream and is replaced only when there is none, so that initFromData
  // gets the right stream in either case.
  CInterfacePtr<IDataStream> dataStream(data);
  CAssetAccess* const made = new (std::nothrow) CAssetAccess;
  if (!made) {
    uerNoError(kgdbErrCannotAllocate);
    return kcomFailure;
  }
  tResultCode result = kcomSuccess;
  if (!data && emptyData) result = createMemoryStreamInstance(&dataStream);
  if (!comFailed(result)) {
    made->initFromData(name, dataStream, resource, macType, macCreator, extension, created, modified);
    // The query gives the caller a reference of its own, which has to exist before the release
    // below.
    result = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access));
  }
  // Gives up the reference from making the object. After a success the caller's reference keeps it
  // alive; after a failed stream or query this release frees it, so no path leaks it.
  made->ExternalRelease();
  return result;
}

// The interface forms, of both interfaces, give an access without data an
// empty data stream of its own.
#define ASM_FORWARD_TEMP_ACCESS_FROM_DATA(Part)                                                                \
  tResultCode CAssetStoreFilterMgr::X##Part::createTempAssetAccessFromData(                                    \
      unsigned short** name, IDataStream* data, IDataStream* resource, unsigned short** macType,               \
      unsigned short** macCreator, unsigned short** extension, unsigned int* created, unsigned int* modified,  \
      IAssetAccess** access) {                                                                                 \
    ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, Part);                                                         \
    return pThis->createTempAssetAccessFromData(name, data, resource, macType, macCreator, extension, created, \
                                                modified, 1, access);                                          \
  }
// Both interfaces pass 1 for emptyData. A null data stream given through them therefore yields an
// asset of zero bytes, not one without data.
ASM_FORWARD_TEMP_ACCESS_FROM_DATA(IAssetStoreMgr)
ASM_FORWARD_TEMP_ACCESS_FROM_DATA(IAssetStoreMgrSDK)
#undef ASM_FORWARD_TEMP_ACCESS_FROM_DATA

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::createTempContainerAssetAccess(unsigned short** name,
                                                                                  unsigned int* created,
                                                                                  unsigned int* modified,
                                                                                  IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // Passes 0 for emptyData, the one difference that matters here: the access keeps no data stream
  // at all, as a container needs. Streams, types and extension are null too, so only the name and
  // the two dates are set.
  return pThis->createTempAssetAccessFromData(name, nullptr, nullptr, nullptr, nullptr, nullptr, created, modified, 0,
                                              access);
}
