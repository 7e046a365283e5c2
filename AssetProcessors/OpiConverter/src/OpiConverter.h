// COpiConverter: the plug-in of images in an OPI (Open Prepress Interface)
// workflow, where a page layout places a low-resolution layout file and
// the output replaces it with the high-resolution image. Through
// IAssetConvert, IAssetProcessor and IOPIAssetProcessor it finds the
// partner of an asset: its high-resolution file ("GetHiRes") or its layout
// file ("GetLowRes"), as COPIAsset resolves them. Called as an asset store
// while an asset is cataloged, it writes the OPI system and the path of
// the high-resolution image into the record, keeps the member of a HELIOS
// pair out that the settings do not catalog, and for OPI system 4 hands the
// high-resolution EPS file's IPTC data to the filter manager and assigns a
// category. Settings are read afresh for every call; nothing else is kept
// between calls but the host's options and managers.

#ifndef OPI_CONVERTER_H
#define OPI_CONVERTER_H

#include <atomic>
#include <string>

#include "CFieldSupport.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IFieldSupport.h"
#include "IFilterMgr.h"
#include "IOPIAssetProcessor.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "OPISetupValues.h"
#include "intf_IOptions.h"

class COPIAsset;

class COpiConverter : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COpiConverter)
 public:
  COpiConverter();
  ~COpiConverter() override;
  COpiConverter(const COpiConverter&) = delete;
  COpiConverter& operator=(const COpiConverter&) = delete;

  // The partner that `command` ("GetHiRes" or "GetLowRes", in any case)
  // names, with one reference. 0x80000008 when there is none; an unknown
  // command also raises module error 51012 with its text.
  tResultCode convert(IAssetAccess* asset, const std::string& command, IAssetAccess** out);
  // The same for the file a POSIX file reference names, by the HELIOS
  // naming rules only (the file itself need not be readable).
  tResultCode convertReference(IAssetRef* reference, const std::string& command, IAssetAccess** out);
  // "GetHiRes" unless the options pack holds 'UHRs' false.
  tResultCode process(IAssetAccess* asset, IPackSDK* options, int quiet, int* created, IAssetAccess** out);
  // Fills the OPI fields of a cataloged asset; see the class comment.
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

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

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

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport2, IFieldSupport2)
  tResultCode getFieldFlags(_GUID field, unsigned* flags) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport2)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport3, IFieldSupport3)
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport3)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport4, IFieldSupport4)
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport4)

  ORVAN_BEGIN_INTERFACE_PART(IOPIAssetProcessor, IOPIAssetProcessor)
  tResultCode convertAsset(IAssetRef* fileReference, unsigned short* command, int flags,
                           IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IOPIAssetProcessor)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int flags,
                           IAssetAccess* destination, int quiet, int* created, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 private:
  COPISetupValues loadSettings() const;
  // The settings a record's read needs before it knows the file is an OPI
  // file: every setting at the first read after the options were set,
  // which writes the defaults they lack, then only the file test's two.
  // Both walks of the stores ask for every file cataloged, and few are
  // OPI files.
  COPISetupValues loadFileTestSettings();
  // The high-resolution EPS file's IPTC record, read into `info` by the
  // filter manager; 0 when the file does not parse as EPS.
  int readHiRes(IAssetAccess* hiRes, IAssetInformation* info);
  int callSubFilterIPTC(const u8* record, u32 size, IAssetInformation* info);
  int setCategory(IAssetInformation* info, const std::string& name);

  CInterfacePtr<IOptions> m_options;
  std::atomic<bool> m_defaultsWritten{false};
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
  CInterfacePtr<IFilterMgr> m_filterMgr;
  CFieldSupport* m_fields = nullptr;
};

#endif  // OPI_CONVERTER_H
