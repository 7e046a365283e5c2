// CPackSideCarBridge: the frame of the metadata bridges that keep an
// asset's catalog values as one metadata pack (CMetadataPackUtils.h) in a
// side-car beside it (photo.jpg -> photo.jpg<ending>, in the asset's
// side-car container) and a category's in a side-car of fixed name inside
// a folder the caller names. A bridge gives the side-car's form (how a
// pack is read from and written into a side-car), its names and its write
// option; the frame finds, makes, reads, writes and removes.
//
// Side-cars are outside bytes: one whose content does not read as a pack
// is read as nothing and never written over; every rewrite replaces the
// content whole (replaceSideCarContent), so a crash leaves either the old
// or the new pack.

#ifndef C_PACK_SIDE_CAR_BRIDGE_H
#define C_PACK_SIDE_CAR_BRIDGE_H

#include "CInterfacePtr.h"
#include "CMetadataBridgeFrame.h"
#include "CMetadataPackUtils.h"
#include "IAssetMetadata.h"
#include "IAssetStoreMgr.h"
#include "intf_IOptions.h"

class ICategoryInformation;
class IPack;

// What tells one bridge's side-cars from another's.
struct tPackSideCarKind {
  const char* ending;        // appended to the asset's name (".xmd")
  const char* categoryName;  // the category side-car of a folder
  // What a new side-car is made as (UTF-16 texts for the manager).
  const char* macType;
  const char* macCreator;
  const char* newExtension;
  // Whether initialize fails without options.
  bool needsOptions;
  // Whether getExternalMetadata without `create` records the errors of
  // its look-up (a missing side-car then leaves one on the thread).
  bool recordsLookupErrors;
};

class CPackSideCarBridge : public CMetadataBridgeFrame {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  enum tWriteOption { kWriteExisting = 0, kWriteCreate = 1, kWriteNever = 2 };

  explicit CPackSideCarBridge(const tPackSideCarKind& kind);
  ~CPackSideCarBridge() override;
  void OnFinalRelease() override;

  // IPlugInModule. initialize releases what an earlier call kept and
  // fails (0x80000008) without a host answering IAssetStoreMgr (or,
  // where the kind asks, without options); settings are read at each use.
  tResultCode initialize(IUnknown* host, IOptions* options) override;

  using CMetadataBridgeFrame::readAssetInformation;
  using CMetadataBridgeFrame::writeAssetInformation;

  // IAssetMetadata. The read sets nothing (0) when the asset has no
  // side-car or its side-car does not read as a pack. The write follows
  // the write option; a side-car that exists but does not read fails it
  // (0x80000008) and stays as it was, and one made for the write is
  // deleted again when the write fails.
  tResultCode readAssetInformation(IAssetAccess* asset, void* reference, unsigned length, int recordID,
                                   IAssetInformation* info) override;
  tResultCode writeAssetInformation(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                    IAssetAccess* asset) override;

  // IAssetMetadata2. A category maps to no folder, so the category read,
  // write and removal have no effect (0); writeCategoryInformationTo
  // writes the category side-car of the folder it is given. A removal that
  // removes nothing leaves the side-car untouched.
  virtual tResultCode getRecordReferences(IAssetAccess* asset, IPack** references);
  virtual tResultCode readCategoryInformation(void* reference, unsigned length, int categoryID,
                                              ICategoryInformation* category);
  virtual tResultCode writeCategoryInformation(void* reference, unsigned length, int categoryID,
                                               ICategoryInformation* category);
  virtual tResultCode writeCategoryInformationTo(void* reference, unsigned length, int categoryID,
                                                 ICategoryInformation* category, IAssetAccess* folder);
  virtual tResultCode removeRecordReference(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                            IAssetAccess* asset);
  virtual tResultCode removeCategoryReference(void* reference, unsigned length, int categoryID,
                                              ICategoryInformation* category);

  // IExternalMetadata. getExternalMetadata with `create` makes a missing
  // side-car whatever the write option.
  tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) override;

  // A side-car of this bridge: its name ends in the kind's ending (any
  // case) and its content reads as a pack with 'CMet'.
  int isMetadataAsset(IAssetAccess* asset) override;

  ORVAN_BEGIN_INTERFACE_PART(IAssetMetadata2, IAssetMetadata2)
  tResultCode getRecordReferences(IAssetAccess* access, IPack** references) override;
  tResultCode readCategoryInformation(void* context, unsigned int length, int mode,
                                      ICategoryInformation* category) override;
  tResultCode writeCategoryInformation(void* context, unsigned int length, int mode,
                                       ICategoryInformation* category) override;
  tResultCode writeCategoryInformationTo(void* context, unsigned int length, int mode, ICategoryInformation* category,
                                         IAssetAccess* access) override;
  tResultCode removeRecordReference(void* context, unsigned int length, int mode, IAssetInformation* info,
                                    IAssetAccess* access) override;
  tResultCode removeCategoryReference(void* context, unsigned int length, int mode,
                                      ICategoryInformation* category) override;
  ORVAN_END_INTERFACE_PART(IAssetMetadata2)

 protected:
  // The side-car's form. readSideCarPack gives a new record pack (one
  // reference) of the side-car's content, a zero-byte side-car giving an
  // empty one, and fails on content that is no pack; writeSideCarPack
  // replaces the content with the pack whole. Both return 1 on success.
  virtual int readSideCarPack(IAssetAccess* sideCar, IPack** pack) = 0;
  virtual int writeSideCarPack(IPack* pack, IAssetAccess* sideCar) = 0;
  // The write option as the settings give it now.
  virtual int writeOption() = 0;

  IOptions* options() const { return m_options; }

 private:
  // The side-car of `asset` in its side-car container, or failure.
  int getMetadataAsset(IAssetAccess* asset, IAssetAccess** sideCar);
  // A new empty side-car for `asset`, mode 0666 less the umask, with the
  // asset's owner and group where the process may give them.
  int createMetadataAsset(IAssetAccess* asset, IAssetAccess** sideCar);
  int getCategoryMetadataAsset(IAssetAccess* folder, IAssetAccess** sideCar);
  int createCategoryMetadataAsset(IAssetAccess* folder, IAssetAccess** sideCar);
  // The pack of the asset's side-car; fails without side-car or when it
  // does not read.
  int readMetadataPack(IAssetAccess* asset, IPack** pack);
  // The folder of a category's side-car: none (see the header of the
  // source).
  int getCategoryMetadataAssetContainer(ICategoryInformation* category, int categoryID, IAssetAccess** container);
  // The common steps of a record or category write into `sideCar`:
  // `created` says it was made by this call (and is deleted again when the
  // write fails).
  template <typename tWrite>
  tResultCode writeSideCar(IAssetAccess* sideCar, bool created, tWrite write);
  template <typename tRemove>
  tResultCode removeFromSideCar(IAssetAccess* sideCar, tRemove remove);
  void exitMembers();

  const tPackSideCarKind& m_kind;
  CInterfacePtr<IAssetStoreMgr> m_assetStoreMgr;
  CInterfacePtr<IOptions> m_options;
  CMetadataPackUtils* m_utils = nullptr;
};

#endif  // C_PACK_SIDE_CAR_BRIDGE_H
