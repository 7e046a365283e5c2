// CFilterSideCarBridge: a metadata bridge whose side-cars are files the
// filters read: it finds the side-car beside an asset (in the asset's
// side-car container) and hands it, with the asset's information, to the
// host's filter manager, whose filter for that file reads or writes the
// values. The bridge itself never reads the side-car's format; it only
// names, recognises, finds and makes side-cars.
//
// A bridge of this kind derives from it with its registration, its naming
// (sideCarNameOf) and a tSideCarKind: the name's ending and the bytes at
// the start of the data that make a file one of its side-cars.
//
// Reading and writing never fail: the side-car is the asset's extra, so a
// missing or broken one, or a filter that cannot read it, leaves the
// information as it was and no error on the thread.

#ifndef C_FILTER_SIDE_CAR_BRIDGE_H
#define C_FILTER_SIDE_CAR_BRIDGE_H

#include <string_view>

#include "CInterfacePtr.h"
#include "CMetadataBridgeFrame.h"
#include "CXString.h"

class CFilterSideCarBridge : public CMetadataBridgeFrame {
 public:
  // What makes a file a side-car of the bridge: its name ends with `ending`
  // (any case), its data holds at least `leadSize` bytes, and those begin
  // with one of `signatures` (byte for byte; an empty one matches
  // nothing). A side-car the bridge makes gets the extension text
  // `newExtension`.
  struct tSideCarKind {
    const char* ending;
    unsigned leadSize;
    std::string_view signatures[2];
    const char* newExtension;
  };

  // REQUIRES: `kind` outlives the object; leadSize is at most kMaxLead and
  // no signature is longer than leadSize.
  explicit CFilterSideCarBridge(const tSideCarKind& kind);
  void OnFinalRelease() override;

  static constexpr unsigned kMaxLead = 16;

  // IPlugInModule: keeps `host` (null allowed) with a reference, releasing
  // the one kept before; the options are not used. Answers 0.
  tResultCode initialize(IUnknown* host, IOptions* options) override;

  // IAssetStore: the conversion raises module error 507 and answers
  // 0x80000008.
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  using CMetadataBridgeFrame::readAssetInformation;
  using CMetadataBridgeFrame::writeAssetInformation;

  // IAssetMetadata. With a host kept and a side-car beside `asset`, the
  // side-car and `info` go to the host's IFilterMgr3 (else IFilterMgr)
  // readAssetInformation or writeAssetInformation; the catalog reference
  // and record are not used. Both answer 0 whatever happens, with error
  // recording off throughout; a missing side-car is never made here.
  tResultCode readAssetInformation(IAssetAccess* asset, void* reference, unsigned length, int recordID,
                                   IAssetInformation* info) override;
  tResultCode writeAssetInformation(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                    IAssetAccess* asset) override;

  // IExternalMetadata. With `create`, an empty side-car is made where no
  // file of its name exists, never in place of a file of other content.
  tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) override;

  int isMetadataAsset(IAssetAccess* asset) override;

 protected:
  // The name of the side-car of an asset named `name`; 0 when such an
  // asset has none.
  virtual int sideCarNameOf(const CXString& name, CXString* sideCarName) = 0;

 private:
  // Hands the side-car of `asset` and `info` to the host's filter manager,
  // reading or writing; does nothing without a host or a side-car.
  void passSideCarToFilters(IAssetAccess* asset, bool write, IAssetInformation* info);
  // The side-car of `asset`, made empty with `create` where no file of its
  // name exists; 0 when there is none.
  int lookUpSideCar(IAssetAccess* asset, int create, IAssetAccess** sideCar);
  // Whether the data of `asset` begins as the kind's side-cars do; reads
  // leadSize bytes at most.
  int hasSideCarLead(IAssetAccess* asset);

  const tSideCarKind& m_kind;
  CInterfacePtr<IUnknown> m_host;
};

#endif  // C_FILTER_SIDE_CAR_BRIDGE_H
