// IPlugInModule: what every plug-in module (filter, asset store, processor,
// metadata bridge) answers; IFilter1 to IFilter4: the formats of a filter
// module, its per-format setup, reading and writing; ISubFilter: a filter
// called by another filter (FilterModule.h is their base implementation). The managers of IAssetStoreMgr.h and
// IFilterMgr.h load the modules and hand them out.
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
// {A84BD860-1ECA-11D5-A096-0080AD783050}
inline constexpr _GUID IID_IFilter2 = {0xA84BD860, 0x1ECA, 0x11D5, {0xA0, 0x96, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {AFD02511-9ABF-11D5-B594-0050BAEBA6C7}
inline constexpr _GUID IID_IFilter3 = {0xAFD02511, 0x9ABF, 0x11D5, {0xB5, 0x94, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {8D9D7411-8413-4D09-A1F6-94C239F883D5}
inline constexpr _GUID IID_IFilter4 = {0x8D9D7411, 0x8413, 0x4D09, {0xA1, 0xF6, 0x94, 0xC2, 0x39, 0xF8, 0x83, 0xD5}};
// {AE386331-D4F2-4D15-A30F-D9AC43DBD299}
inline constexpr _GUID IID_ISubFilter = {0xAE386331, 0xD4F2, 0x4D15, {0xA3, 0x0F, 0xD9, 0xAC, 0x43, 0xDB, 0xD2, 0x99}};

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

class IFilter2 : public IUnknown {
 public:
  // A non-zero *priority puts the format at the head of the format list
  // when the list first meets it; 0 appends it.
  virtual tResultCode getIndSupportedFormatPriority(unsigned int index, int* priority) = 0;

 protected:
  ~IFilter2() = default;
};

// The form of metadata write-back that the filter manager prefers over
// IFilter1's: it names the format.
class IFilter3 : public IUnknown {
 public:
  virtual tResultCode writeAssetInformation(IAssetInformation* info, unsigned int formatIndex, IAssetAccess* asset) = 0;

 protected:
  ~IFilter3() = default;
};

class IFilter4 : public IUnknown {
 public:
  // The format's MIME-style identifier ("image/jpeg"); an empty text when
  // the format has none.
  virtual tResultCode getIndSupportedFormatIdentifier(unsigned int index, unsigned short** identifier) = 0;

 protected:
  ~IFilter4() = default;
};

// How one filter calls another to read or write a part of an asset (an
// embedded IPTC or XMP block), with the called filter's format index.
class ISubFilter : public IUnknown {
 public:
  virtual tResultCode readAssetInformation(IAssetAccess* asset, unsigned int formatIndex, IAssetInformation* info) = 0;
  virtual tResultCode writeAssetInformation(IAssetInformation* info, unsigned int formatIndex, IAssetAccess* asset) = 0;

 protected:
  ~ISubFilter() = default;
};

#endif  // I_PLUG_IN_MODULE_H
