// IFilterMgr: the filter side of the asset-store manager component
// (IAssetStoreMgr.h): the loaded filter modules, the format list built from
// them, and reading and writing asset information through the filters. The
// component is initialised through IAssetStoreMgr::initialize.
//
// The slot order is the interfaces' contract. Every operation returns a
// result code (0 success); interfaces handed out carry one reference.
//
// Reading offers the asset to the filter of every active format entry in
// list order, each filter marked as the sink's information source while it
// runs; the generic filter (CLSID_ConfigurableImport) adds its values
// afterwards and, when the filter options' catalogAllFormatsID is set,
// catches assets that no filter recognised. No filter for the asset:
// error 89, 0x80000008; no filter of a class ID: error 85, 0x80000008.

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

// The configurable generic filter, called with format index 0xFFFFFFFF.
// {1438AB30-0E87-11D3-A015-0000C0E166DC}
inline constexpr _GUID CLSID_ConfigurableImport = {
    0x1438AB30, 0x0E87, 0x11D3, {0xA0, 0x15, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// Integer option of the filter options: non-zero catalogs assets of unknown
// formats through the generic filter.
// {C50D5C43-68B5-11D2-8F2A-0000C0E166DC}
inline constexpr _GUID catalogAllFormatsID = {
    0xC50D5C43, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// {528EAFEC-02A4-4CC6-954D-27732B423CC8}
inline constexpr _GUID IID_IFilterMgr = {0x528EAFEC, 0x02A4, 0x4CC6, {0x95, 0x4D, 0x27, 0x73, 0x2B, 0x42, 0x3C, 0xC8}};
// {39CA0B23-1D4F-4F99-B058-A7D2A9E7D56E}
inline constexpr _GUID IID_IFilterMgr2 = {0x39CA0B23, 0x1D4F, 0x4F99, {0xB0, 0x58, 0xA7, 0xD2, 0xA9, 0xE7, 0xD5, 0x6E}};
// {A27576F1-4A2C-480C-996C-91DC90896748}
inline constexpr _GUID IID_IFilterMgr3 = {0xA27576F1, 0x4A2C, 0x480C, {0x99, 0x6C, 0x91, 0xDC, 0x90, 0x89, 0x67, 0x48}};
// {DC5DF4FB-CEBC-46EE-A88A-2677F56FFDB8}
inline constexpr _GUID IID_IFilterMgr4 = {0xDC5DF4FB, 0xCEBC, 0x46EE, {0xA8, 0x8A, 0x26, 0x77, 0xF5, 0x6F, 0xFD, 0xB8}};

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
  // Lets the generic filter's setup dialog add a format; the list is
  // rebuilt on its next use when it did. The last call's result.
  virtual tResultCode newFormatEntry() = 0;
  // Writes the sink's values back through the filters of the format list:
  // 0 when a filter wrote, or when none failed (0x80000001 is not a
  // failure); else error 89 and 0x80000008.
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) = 0;

 protected:
  ~IFilterMgr() = default;
};

class IFilterMgr2 : public IUnknown {
 public:
  // 0x80000001: the component is initialised through IAssetStoreMgr.
  virtual tResultCode initialize2(IAssetStoreMgr* assetStoreMgr, IOptions* options) = 0;

 protected:
  ~IFilterMgr2() = default;
};

// The filter manager without the generic filter, for callers that want
// only what the format's own filters know.
class IFilterMgr3 : public IUnknown {
 public:
  virtual tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) = 0;
  virtual tResultCode getPreview(IAssetAccess* asset, _GUID type, unsigned int width, unsigned int height,
                                 void** preview, IAssetAccess** source) = 0;
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) = 0;
  // 0x80000001: the saved list belongs to the asset-handling set.
  virtual tResultCode removeFormatEntry(unsigned int index) = 0;

 protected:
  ~IFilterMgr3() = default;
};

class IFilterMgr4 : public IUnknown {
 public:
  // Reading with the generic filter; the filters get an asset that answers
  // the interfaces of `asset` and, failing those, of `alternate`.
  virtual tResultCode readAssetInformation(IAssetAccess* asset, IAssetAccess* alternate, IAssetInformation* info) = 0;

 protected:
  ~IFilterMgr4() = default;
};

#endif  // I_FILTER_MGR_H
