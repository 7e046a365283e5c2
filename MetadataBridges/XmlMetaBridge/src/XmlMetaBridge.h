// CXmlMetaBridge: the metadata bridge that keeps an asset's catalog values
// in an XML side-car beside it (photo.jpg -> photo.jpg.xmd, in the asset's
// side-car container) and a category's in " VelmoraXMLMetadata.xmd" in a
// folder the caller names. Each side-car holds one metadata pack
// (CMetadataPackUtils.h) in the XML form of packs, after a style-sheet
// processing instruction (XmdSideCarFormat.h). The asset-store manager loads
// it by category, initialises it with itself as host and forwards every
// metadata read and write of a handling set that lists it.
//
// Side-cars are outside bytes: one that does not parse is read as nothing
// and never written over; every rewrite replaces the file whole, so a
// crash leaves either the old or the new document.

#ifndef XML_META_BRIDGE_H
#define XML_META_BRIDGE_H

#include "CInterfacePtr.h"
#include "CMetadataBridgeFrame.h"
#include "CMetadataPackUtils.h"
#include "COrvanObjectFactory.h"
#include "IAssetMetadata.h"
#include "IAssetStoreMgr.h"
#include "intf_IOptions.h"

// {8A631A61-0248-11D5-B509-0050BAEBA6C7}: 0 write only into side-cars that
// exist, 1 also create missing ones, 2 never write, change or remove.
inline constexpr _GUID OID_WriteXMLMetadata = {
    0x8A631A61, 0x0248, 0x11D5, {0xB5, 0x09, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {81D84CEB-241D-4B74-87CE-748360300AF5}: a string, the path of the style
// sheet that written side-cars name; without it, the viewer beside the
// module.
inline constexpr _GUID OID_StyleSheetLocation = {
    0x81D84CEB, 0x241D, 0x4B74, {0x87, 0xCE, 0x74, 0x83, 0x60, 0x30, 0x0A, 0xF5}};

// The name of a folder's category side-car; the leading blank is part of it.
inline constexpr char g_szMetadataXMDFileName[] = " VelmoraXMLMetadata.xmd";

class CXmlMetaBridge : public CMetadataBridgeFrame {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CXmlMetaBridge)

 public:
  enum tWriteOption { kWriteExisting = 0, kWriteCreate = 1, kWriteNever = 2 };

  CXmlMetaBridge();
  ~CXmlMetaBridge() override;
  void OnFinalRelease() override;

  // IPlugInModule. initialize releases what an earlier call kept and
  // fails (0x80000008) on a host without IAssetStoreMgr; settings are read
  // at each use, not here. showSetupDialog loads the settings and answers
  // 0x80000001.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode showSetupDialog(int* changed) override;

  // The store reading operation of the frame, beside the metadata one.
  using CMetadataBridgeFrame::readAssetInformation;
  using CMetadataBridgeFrame::writeAssetInformation;

  // IAssetMetadata. The read sets nothing (0) when the asset has no
  // side-car or its side-car does not parse. The write follows the write
  // option; a side-car that exists but does not parse fails it
  // (0x80000008) and stays as it was.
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

  // A side-car of this bridge: its name ends in ".xmd" (any case) and its
  // content reads as a pack with 'CMet'.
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

 private:
  // The side-car of `asset` in its side-car container, or failure.
  int getMetadataAsset(IAssetAccess* asset, IAssetAccess** sideCar);
  // A new empty side-car for `asset`, mode 0666 less the umask, with the
  // asset's owner and group where the process may give them.
  int createMetadataAsset(IAssetAccess* asset, IAssetAccess** sideCar);
  int getCategoryMetadataAsset(IAssetAccess* folder, IAssetAccess** sideCar);
  int createCategoryMetadataAsset(IAssetAccess* folder, IAssetAccess** sideCar);
  // The pack of the asset's side-car; fails without side-car or when it
  // does not parse.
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
  void loadSettings();
  void exitMembers();

  int m_writeOption = kWriteExisting;
  CXString m_styleSheetPath;
  CInterfacePtr<IAssetStoreMgr> m_assetStoreMgr;
  CInterfacePtr<IOptions> m_options;
  CMetadataPackUtils* m_utils = nullptr;
};

#endif  // XML_META_BRIDGE_H
