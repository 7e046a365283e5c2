// IFilterMgr: the filter side of the asset-store manager component
// (IAssetStoreMgr.h): the loaded filter modules, the format list built from
// them, and reading and writing asset information through the filters. The
// component is initialised through IAssetStoreMgr::initialize.
//
// The slot order is the interface's contract; it is declared as far as the
// system calls it so far, up to close. Every operation returns a result
// code (0 success); interfaces handed out carry one reference.

#ifndef I_FILTER_MGR_H
#define I_FILTER_MGR_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IFormatEntry;
class IOptions;
class IPlugInModule;

// {528EAFEC-02A4-4CC6-954D-27732B423CC8}
inline constexpr _GUID IID_IFilterMgr = {0x528EAFEC, 0x02A4, 0x4CC6, {0x95, 0x4D, 0x27, 0x73, 0x2B, 0x42, 0x3C, 0xC8}};

class IFilterMgr : public IUnknown {
 public:
  virtual tResultCode initialize(IAssetStoreMgr* assetStoreMgr, IOptions* options) = 0;
  virtual tResultCode countModules(unsigned int* count) = 0;
  virtual tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) = 0;
  // The loaded filter module of that class ID; fails when there is none.
  virtual tResultCode getModule(_GUID classID, IPlugInModule** module) = 0;
  virtual tResultCode loadFormatList() = 0;
  virtual tResultCode saveFormatList() = 0;
  virtual tResultCode updateFormatList() = 0;
  virtual tResultCode getFilterModuleByClassID(_GUID classID, IPlugInModule** module) = 0;
  // The filter's display name in a language; the caller frees the text.
  virtual tResultCode getFilterName(_GUID classID, unsigned int language, unsigned short** name) = 0;
  virtual tResultCode countFormatEntries(unsigned int* count) = 0;
  virtual tResultCode getIndFormatEntry(unsigned int index, IFormatEntry** entry) = 0;
  virtual tResultCode moveFormatEntry(unsigned int from, unsigned int to) = 0;
  virtual tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) = 0;
  virtual tResultCode getPreview(IAssetAccess* asset, _GUID type, unsigned int width, unsigned int height,
                                 void** preview, IAssetAccess** source) = 0;
  // Closes the component; its holder releases it afterwards.
  virtual tResultCode close() = 0;

 protected:
  ~IFilterMgr() = default;
};

#endif  // I_FILTER_MGR_H
