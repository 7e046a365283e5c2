// CDcsConverter: the plug-in that knows the files of a DCS 1.0 set, a main
// EPS file and its four plate files side by side. Through IAssetConvert it
// finds a plate's main file ("GetMain") and a main file's plates
// ("GetCyan", "GetMagenta", "GetYellow", "GetBlack"), as the EPS filter and
// the asset helper's side-car road ask it; as a processor it packs the
// whole set into a ZIP file through the ZIP packer ("GetAllPlatesAsZIP");
// as an asset store it keeps plate files out of the catalog. It keeps no
// state between calls but the asset-store manager its host gives.

#ifndef DCS_CONVERTER_H
#define DCS_CONVERTER_H

#include <string>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IFieldSupport.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"

class CDcsConverter : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDcsConverter)
 public:
  CDcsConverter();
  ~CDcsConverter() override;
  CDcsConverter(const CDcsConverter&) = delete;
  CDcsConverter& operator=(const CDcsConverter&) = delete;

  // Runs `command` on `asset`: the partner it names with one reference in
  // *out, or, for "GetAllPlatesAsZIP" (only with a destination folder),
  // the ZIP file the packer wrote there, with *created 1 when no asset of
  // its name was there before (a new file, which a caller that gave a
  // temporary folder removes in time). Module error 51012 and 0x80000008
  // for an unknown or refused command and a partner not found.
  tResultCode convert(IAssetAccess* asset, const std::string& command, IAssetAccess* destination, int* created,
                      IAssetAccess** out);
  // 0x80000008 with module error 204 for a plate file in PostScript, which
  // is cataloged with its main file only; 0 and nothing written otherwise.
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert, IAssetConvert)
  tResultCode showConversionParameterDialog(IAssetAccess* asset, unsigned short** parameters) override;
  tResultCode convertAsset(IAssetAccess* asset, int mode, unsigned short* parameters,
                           IAssetAccess** converted) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, IAssetStore)
  tResultCode countSupportedRelations(unsigned int* count) override;
  tResultCode getIndSupportedRelation(unsigned int index, _GUID* relation) override;
  tResultCode getRelationNames(_GUID relation, unsigned int language, unsigned short** name,
                               unsigned short** inverseName) override;
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override;
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  tResultCode createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                      IAssetAccessCollection** assets) override;
  tResultCode canBrowseForAsset(unsigned int flags) override;
  tResultCode canBrowseForMultipleAssets(unsigned int flags) override;
  tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** temporary) override;
  tResultCode canCreateAssetRef() override;
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) override;
  ORVAN_END_INTERFACE_PART(IAssetStore)

  // The plug-in adds no fields.
  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  // Packs the set of `source` into `destination`; the parameters are not
  // read.
  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int first,
                           IAssetAccess* destination, int second, int* created, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 private:
  tResultCode packSet(IAssetAccess* main, const std::string* plateNames, IAssetAccess* destination, int* created,
                      IAssetAccess** out);

  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
};

#endif  // DCS_CONVERTER_H
