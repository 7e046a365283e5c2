// COPIAsset: what one asset is in an OPI workflow, and its partner file.
// An asset is a layout file when it carries an OPI reference to its
// high-resolution image (OPIReferences.h); with HELIOS awareness on, an
// asset without one is a high-resolution file when a HELIOS layout file
// for it lies beside it. The partner is found through the reference's path
// or by the naming rules of HELIOS layout folders: a "layouts" sub-folder
// holding layout files of the high-resolution files of its parent, or a
// layout file beside its image, named as the image with the layout
// extension behind.
//
// One object serves one query; lookups run with error reporting silenced
// and report failure by their result only.

#ifndef OPI_ASSET_H
#define OPI_ASSET_H

#include <string>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "OPIReferences.h"

class COPIAsset {
 public:
  explicit COPIAsset(IAssetStoreMgr* manager) : m_storeMgr(manager) {}
  COPIAsset(const COPIAsset&) = delete;
  COPIAsset& operator=(const COPIAsset&) = delete;

  // Classifies `asset`: 1 when it is a layout or high-resolution file of
  // an OPI workflow, else 0. Every later query answers for this asset.
  int setAsset(IAssetAccess* asset, int heliosAware, const std::string& layoutExtension);

  // The high-resolution file (the asset itself for one) and the layout
  // file (likewise), with one reference added; 0 when there is none or
  // setAsset did not succeed. A partner found is kept for later calls.
  int getHiRes(IAssetAccess** out);
  int getLayout(IAssetAccess** out);

  // 1 and the value after a successful setAsset, else 0.
  int getOPISystem(tOPISystem* system) const;
  int getFileType(tFileTypeOPI* type) const;
  // The module resource string of the system's name; answers whether
  // setAsset succeeded.
  int getOPIRscrID(unsigned* stringID) const;
  // 1 and the path the reference holds, when valid and not empty.
  int getOriginalHiResPath(std::string* path) const;

  // The HELIOS naming rules, with one reference on the file found. The
  // layout file of the high-resolution file `name` in `container`: in its
  // "layouts" sub-folder by the name or the base name with one of the
  // layout extensions of images, else the name with `layoutExtension`
  // beside it.
  static int getHeliosLayoutFileInContainer(IAssetAccess* container, const std::string& name,
                                            const std::string& layoutExtension, IAssetAccess** out);
  // The high-resolution file of the layout file `name` in `container`: in
  // the parent of a "layouts" folder by the name or the base name with one
  // of the image extensions, else the name without `layoutExtension`
  // beside it.
  static int getHeliosHiResFileInContainer(IAssetAccess* container, const std::string& name,
                                           const std::string& layoutExtension, IAssetAccess** out);

 private:
  void resetMembers();
  int getHeliosLayoutFile(IAssetAccess** out);
  int getHeliosHiResFile(IAssetAccess** out);
  int getHiResFileFromLayoutTag(IAssetAccess** out);

  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IAssetAccess> m_partner;
  std::string m_hiResPath;
  tFileTypeOPI m_fileType = kopiUnknownFile;
  tOPISystem m_system = kopiUndetermined;
  int m_row = -1;
  tLayoutType m_format = kopiUnknownFormat;
  int m_valid = 0;
  int m_heliosAware = 0;
  std::string m_layoutExtension;
};

#endif  // OPI_ASSET_H
