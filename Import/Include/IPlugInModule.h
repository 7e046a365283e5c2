// IPlugInModule: what every plug-in module (filter, asset store, processor,
// metadata bridge) answers; IFilter1: the formats of a filter module and
// its per-format setup. The managers of IAssetStoreMgr.h and IFilterMgr.h
// load the modules and hand them out.
//
// The slot order is the interfaces' contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, other values with the
// top bit set failures; where noted, 0 answers yes and anything else no.
// Texts handed out are UTF-16, freed by the receiver.

#ifndef I_PLUG_IN_MODULE_H
#define I_PLUG_IN_MODULE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetInformation;
class IOptions;

// {C0C98350-4C8D-11D2-8F08-0000C0E166DC}
inline constexpr _GUID IID_IPlugInModule = {
    0xC0C98350, 0x4C8D, 0x11D2, {0x8F, 0x08, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {87B9F5F0-5F4A-11D2-8F20-0000C0E166DC}
inline constexpr _GUID IID_IFilter1 = {0x87B9F5F0, 0x5F4A, 0x11D2, {0x8F, 0x20, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IPlugInModule : public IUnknown {
 public:
  // `host` is the manager that loads the module, `options` the module's own
  // view of the asset-handling set.
  virtual tResultCode initialize(IUnknown* host, IOptions* options) = 0;
  virtual tResultCode getUIName(unsigned int language, unsigned short** name) = 0;
  virtual tResultCode getVersion(unsigned int* version) = 0;
  virtual tResultCode showAboutDialog() = 0;
  // 0 when the module has a setup dialog.
  virtual tResultCode hasSetup() = 0;
  // *changed non-zero when the module's settings changed.
  virtual tResultCode showSetupDialog(int* changed) = 0;

 protected:
  ~IPlugInModule() = default;
};

class IFilter1 : public IUnknown {
 public:
  virtual tResultCode countSupportedFormats(unsigned int* count) = 0;
  virtual tResultCode getIndSupportedFormat(unsigned int index, unsigned int language, unsigned short** name) = 0;
  virtual tResultCode getIndDefaultExtension(unsigned int index, unsigned short** text) = 0;
  virtual tResultCode getIndDefaultMacType(unsigned int index, unsigned short** text) = 0;
  virtual tResultCode getIndDefaultMacSignature(unsigned int index, unsigned short** text) = 0;
  virtual tResultCode readAssetInformation(IAssetAccess* asset, unsigned int formatIndex, IAssetInformation* info) = 0;
  virtual tResultCode saveAssetInformation(IAssetAccess* asset, IAssetInformation* info) = 0;
  virtual tResultCode convertTo(IAssetAccess* source, unsigned int formatIndex, IAssetAccess* destination) = 0;
  virtual tResultCode getPreview(IAssetAccess* asset, unsigned int formatIndex, _GUID type, unsigned int width,
                                 unsigned int height, void** preview) = 0;
  // 0 when the filter has a setup dialog for the format.
  virtual tResultCode hasSetup(unsigned int formatIndex) = 0;
  // *changed non-zero when the filter's settings changed.
  virtual tResultCode showSetupDialog(unsigned int formatIndex, int* changed) = 0;
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) = 0;

 protected:
  ~IFilter1() = default;
};

#endif  // I_PLUG_IN_MODULE_H
