// CConfigurableImport: the configurable filter (the ConfigurableImport
// plug-in), whose formats are the definitions an administrator makes
// (GenericFormat.h): format i is definition i of the list kept in the
// filter's options. An asset matches a definition by its name extension
// (ignoring case) or else by its Macintosh file type (exactly); format
// index -1 matches every asset without a definition, as the filter manager
// calls it for assets no other format took.
//
// A read gives the file format, a thumbnail, and the notes ('TEXT'),
// categories ('STR#') and creating software ('STR ' -16396) of the asset's
// resource fork. The thumbnail is the preview the definition's external
// command writes, or else the first of: the fork's 'PICT', the
// definition's own picture, the system icon, the etc folder's
// "ConfigurableImport_Thumbnails/Extensions/<EXT>.jpg",
// ".../MacFileTypes/<TYPE>.jpg" (blanks as "%20"), ".../default.jpg", and
// the built-in icon (DefaultFileIcon.h).

#ifndef CONFIGURABLE_IMPORT_H
#define CONFIGURABLE_IMPORT_H

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"
#include "GenericFormat.h"

class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IPixmap;

class CConfigurableImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CConfigurableImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CConfigurableImport();

  // The framework's; then the list is read from the options and the host's
  // asset-store manager kept (the result of asking for it).
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

  tResultCode countSupportedFormats(unsigned* count) override;
  tResultCode getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name) override;
  tResultCode getIndDefaultExtension(unsigned index, unsigned short** text) override;
  tResultCode getIndDefaultMacType(unsigned index, unsigned short** text) override;
  tResultCode getIndDefaultMacSignature(unsigned index, unsigned short** text) override;
  tResultCode getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) override;

  // 0, or 0x80000008 when the asset matches no definition or no picture
  // can be had at all.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // An IPixmap only (0x80000001 for another type): the external
  // command's preview, or the fork's 'PICT'.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

 protected:
  ~CConfigurableImport() override = default;
  // Marks the list to be read again by the next filter object and lets the
  // manager and the list go, before the framework releases the rest.
  void OnFinalRelease() override;

 private:
  // Definition `index` matched by the asset, with a reference (null for
  // index -1); 0 when it does not match.
  int matchFormat(IAssetAccess* asset, unsigned index, CGenericFormat** format);
  // A text of definition `index` handed out.
  tResultCode definitionText(unsigned index, CXString (CGenericFormat::*text)(), unsigned short** out);
  // The preview the definition's command writes (JPEG or PNG).
  int externalPreview(IAssetAccess* asset, CGenericFormat* format, bool withMetadata, IPixmap** pixmap);
  // The first picture of the thumbnail chain.
  int fallbackThumbnail(IAssetAccess* asset, CGenericFormat* format, IPixmap** pixmap);
  // A new empty temporary asset with the name extension `type`.
  int createTempAsset(const CXString& type, IAssetAccess** asset);
  void readResources(IAssetAccess* asset, IAssetInformation* info);

  CGenericFormatList m_formats;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // CONFIGURABLE_IMPORT_H
