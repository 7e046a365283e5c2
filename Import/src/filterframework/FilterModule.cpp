// The filter base class (FilterModule.h): its state, the default answers of
// the filter contract and the interface parts. The services for derived
// filters are in FilterModuleHelpers.cpp.

#include "FilterModule.h"

#include <cassert>

#include "ModuleIdentity.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"

ORVAN_BEGIN_INTERFACE_MAP(CFilterModule, COrvanTarget)
ORVAN_INTERFACE_PART(CFilterModule, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFilter3, IFilter3)
ORVAN_INTERFACE_PART(CFilterModule, IID_IFilter4, IFilter4)
ORVAN_INTERFACE_PART(CFilterModule, IID_ISubFilter, ISubFilter)
ORVAN_INTERFACE_PART(CFilterModule, IID_ICategoryFieldSupport, ICategoryFieldSupport)
ORVAN_END_INTERFACE_MAP()

CFilterModule::CFilterModule() : CFilterModule(0, 0, nullptr, 0, nullptr) {}

CFilterModule::CFilterModule(u32 version, unsigned long fieldCount, const tFieldEntry3* fields,
                             unsigned long formatCount, const tFilterFormatEntry* formats)
    : CFilterModule(version, fieldCount, fields, formatCount, formats, 0, nullptr) {}

CFilterModule::CFilterModule(u32 version, unsigned long fieldCount, const tFieldEntry3* fields,
                             unsigned long formatCount, const tFilterFormatEntry* formats,
                             unsigned long categoryFieldCount, const tFieldEntry3* categoryFields)
    : m_fieldSupport(fieldCount, fields),
      m_categoryFieldSupport(categoryFieldCount, categoryFields),
      m_formatCount(formatCount),
      m_formats(formats),
      m_version(version) {
  assert(formats || formatCount == 0);
  increaseModuleUsage(__FILE__, __LINE__);
}

CFilterModule::~CFilterModule() { decreaseModuleUsage(__FILE__, __LINE__); }

void CFilterModule::OnFinalRelease() {
  if (m_options) m_options->Release();
  m_options = nullptr;
  if (m_host) m_host->Release();
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CFilterModule::setSupportedFormats(const tFilterFormatEntry* formats, unsigned long count) {
  assert(formats || count == 0);
  m_formats = formats;
  m_formatCount = count;
  return kcomSuccess;
}

const tFilterFormatEntry* CFilterModule::formatAt(unsigned index) const {
  return index < m_formatCount ? &m_formats[index] : nullptr;
}

tResultCode CFilterModule::handOutFormatText(unsigned index, const char* tFilterFormatEntry::*text,
                                             unsigned short** out) const {
  const tFilterFormatEntry* const row = formatAt(index);
  if (!row) return kcomIndexOutOfRange;
  const char* const value = row->*text;
  return tResultCode(uStringNewFromCharString(value ? value : "", out));
}

// ---- IPlugInModule

int CFilterModule::is76orLaterVersion() { return 1; }

tResultCode CFilterModule::initialize(IUnknown* host, IOptions* options) {
  // The helpers reach the filter manager through the host; without one
  // they would have nothing to call.
  if (!host) return kcomFailure;
  // The new references are taken before the old ones go, since they may
  // be the same objects.
  host->AddRef();
  if (options) options->AddRef();
  if (m_host) m_host->Release();
  if (m_options) m_options->Release();
  m_host = host;
  m_options = options;
  return kcomSuccess;
}

tResultCode CFilterModule::getUIName(unsigned, unsigned short**) { return kcomNotImplemented; }

tResultCode CFilterModule::getVersion(unsigned* version) {
  *version = m_version;
  return kcomSuccess;
}

tResultCode CFilterModule::showAboutDialog() { return kcomNotImplemented; }

tResultCode CFilterModule::hasSetup() { return 1; }

tResultCode CFilterModule::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomNotImplemented;
}

tResultCode CFilterModule::getUIName(unsigned language, unsigned stringID, unsigned short** name) {
  CXString text = getModuleString(stringID, language);
  return comResultOf(text.getNewUString(name));
}

// ---- The fields

tResultCode CFilterModule::countFields(unsigned* count) { return m_fieldSupport.countFields(count); }

tResultCode CFilterModule::getIndFieldID(unsigned index, _GUID* field) {
  return m_fieldSupport.getIndFieldID(index, field);
}

tResultCode CFilterModule::getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) {
  return m_fieldSupport.getFieldName(field, language, found, name);
}

tResultCode CFilterModule::getFieldType(_GUID field, unsigned* type) {
  return m_fieldSupport.getFieldType(field, type);
}

tResultCode CFilterModule::countStringEnumValues(_GUID field, unsigned* count) {
  return m_fieldSupport.countStringEnumValues(field, count);
}

tResultCode CFilterModule::getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                                 unsigned short** name, int* found) {
  // The answer says "not found" also when the field or the index is not
  // there, which the field support leaves to its caller.
  *found = 0;
  return m_fieldSupport.getIndStringEnumValue(field, language, index, valueID, name, found);
}

tResultCode CFilterModule::getFieldFlags(_GUID field, unsigned* flags) {
  return m_fieldSupport.getFieldFlags(field, flags);
}

tResultCode CFilterModule::getDefaultMasterCategoryName(unsigned short**) { return kcomNotImplemented; }

tResultCode CFilterModule::getValueInterpretation(_GUID field, unsigned* interpretation) {
  return m_fieldSupport.getValueInterpretation(field, interpretation);
}

tResultCode CFilterModule::getCategoryFieldSupport(IFieldSupport** support) {
  return m_categoryFieldSupport.ExternalQueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(support));
}

// ---- The formats

tResultCode CFilterModule::countSupportedFormats(unsigned* count) {
  *count = unsigned(m_formatCount);
  return kcomSuccess;
}

tResultCode CFilterModule::getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name) {
  const tFilterFormatEntry* const row = formatAt(index);
  if (!row) return kcomIndexOutOfRange;
  return getUIName(language, row->uiNameString, name);
}

tResultCode CFilterModule::getIndDefaultExtension(unsigned index, unsigned short** text) {
  return handOutFormatText(index, &tFilterFormatEntry::extension, text);
}

tResultCode CFilterModule::getIndDefaultMacType(unsigned index, unsigned short** text) {
  return handOutFormatText(index, &tFilterFormatEntry::macType, text);
}

tResultCode CFilterModule::getIndDefaultMacSignature(unsigned index, unsigned short** text) {
  return handOutFormatText(index, &tFilterFormatEntry::macCreator, text);
}

tResultCode CFilterModule::getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) {
  return handOutFormatText(index, &tFilterFormatEntry::formatIdentifier, identifier);
}

tResultCode CFilterModule::getIndSupportedFormatPriority(unsigned, int* priority) {
  *priority = 0;
  return kcomSuccess;
}

tResultCode CFilterModule::hasSetup(unsigned) { return hasSetup(); }

tResultCode CFilterModule::showSetupDialog(unsigned, int* changed) { return showSetupDialog(changed); }

// ---- Reading, writing, converting and previews

tResultCode CFilterModule::readAssetInformation(IAssetAccess*, unsigned, IAssetInformation*) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::saveAssetInformation(IAssetAccess*, IAssetInformation*) { return kcomNotImplemented; }

tResultCode CFilterModule::convertTo(IAssetAccess*, unsigned, IAssetAccess*) { return kcomNotImplemented; }

tResultCode CFilterModule::getPreview(IAssetAccess*, unsigned, _GUID, unsigned, unsigned, void**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::writeAssetInformation(IAssetInformation*, IAssetAccess*) { return kcomNotImplemented; }

tResultCode CFilterModule::writeAssetInformation(IAssetInformation*, unsigned, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::readAssetInformationSubFilter(IAssetAccess*, unsigned, IAssetInformation*) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::writeAssetInformationSubFilter(IAssetInformation*, unsigned, IAssetAccess*) {
  return kcomNotImplemented;
}

int CFilterModule::canShowUI() { return 0; }

// ---- The parts

ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFieldSupport2)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFieldSupport3)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFieldSupport4)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFilter1)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFilter2)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFilter3)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, IFilter4)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, ISubFilter)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterModule, ICategoryFieldSupport)

// Each operation of a part calls the filter's virtual of the same name.
#define FILTER_PART_CALL(Part, call)          \
  ORVAN_METHOD_PROLOGUE(CFilterModule, Part); \
  return pThis->call

tResultCode CFilterModule::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  FILTER_PART_CALL(IPlugInModule, initialize(host, options));
}
tResultCode CFilterModule::XIPlugInModule::getUIName(unsigned language, unsigned short** name) {
  FILTER_PART_CALL(IPlugInModule, getUIName(language, name));
}
tResultCode CFilterModule::XIPlugInModule::getVersion(unsigned* version) {
  FILTER_PART_CALL(IPlugInModule, getVersion(version));
}
tResultCode CFilterModule::XIPlugInModule::showAboutDialog() { FILTER_PART_CALL(IPlugInModule, showAboutDialog()); }
tResultCode CFilterModule::XIPlugInModule::hasSetup() { FILTER_PART_CALL(IPlugInModule, hasSetup()); }
tResultCode CFilterModule::XIPlugInModule::showSetupDialog(int* changed) {
  FILTER_PART_CALL(IPlugInModule, showSetupDialog(changed));
}

tResultCode CFilterModule::XIFieldSupport::countFields(unsigned* count) {
  FILTER_PART_CALL(IFieldSupport, countFields(count));
}
tResultCode CFilterModule::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  FILTER_PART_CALL(IFieldSupport, getIndFieldID(index, field));
}
tResultCode CFilterModule::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                        unsigned short** name) {
  FILTER_PART_CALL(IFieldSupport, getFieldName(field, language, found, name));
}
tResultCode CFilterModule::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  FILTER_PART_CALL(IFieldSupport, getFieldType(field, type));
}
tResultCode CFilterModule::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  FILTER_PART_CALL(IFieldSupport, countStringEnumValues(field, count));
}
tResultCode CFilterModule::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                 unsigned* valueID, unsigned short** name, int* found) {
  FILTER_PART_CALL(IFieldSupport, getIndStringEnumValue(field, language, index, valueID, name, found));
}
tResultCode CFilterModule::XIFieldSupport2::getFieldFlags(_GUID field, unsigned* flags) {
  FILTER_PART_CALL(IFieldSupport2, getFieldFlags(field, flags));
}
tResultCode CFilterModule::XIFieldSupport3::getDefaultMasterCategoryName(unsigned short** name) {
  FILTER_PART_CALL(IFieldSupport3, getDefaultMasterCategoryName(name));
}
tResultCode CFilterModule::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  FILTER_PART_CALL(IFieldSupport4, getValueInterpretation(field, interpretation));
}

tResultCode CFilterModule::XIFilter1::countSupportedFormats(unsigned* count) {
  FILTER_PART_CALL(IFilter1, countSupportedFormats(count));
}
tResultCode CFilterModule::XIFilter1::getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name) {
  FILTER_PART_CALL(IFilter1, getIndSupportedFormat(index, language, name));
}
tResultCode CFilterModule::XIFilter1::getIndDefaultExtension(unsigned index, unsigned short** text) {
  FILTER_PART_CALL(IFilter1, getIndDefaultExtension(index, text));
}
tResultCode CFilterModule::XIFilter1::getIndDefaultMacType(unsigned index, unsigned short** text) {
  FILTER_PART_CALL(IFilter1, getIndDefaultMacType(index, text));
}
tResultCode CFilterModule::XIFilter1::getIndDefaultMacSignature(unsigned index, unsigned short** text) {
  FILTER_PART_CALL(IFilter1, getIndDefaultMacSignature(index, text));
}
tResultCode CFilterModule::XIFilter1::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                           IAssetInformation* info) {
  FILTER_PART_CALL(IFilter1, readAssetInformation(asset, formatIndex, info));
}
tResultCode CFilterModule::XIFilter1::saveAssetInformation(IAssetAccess* asset, IAssetInformation* info) {
  FILTER_PART_CALL(IFilter1, saveAssetInformation(asset, info));
}
tResultCode CFilterModule::XIFilter1::convertTo(IAssetAccess* source, unsigned formatIndex, IAssetAccess* destination) {
  FILTER_PART_CALL(IFilter1, convertTo(source, formatIndex, destination));
}
tResultCode CFilterModule::XIFilter1::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                                 unsigned height, void** preview) {
  FILTER_PART_CALL(IFilter1, getPreview(asset, formatIndex, type, width, height, preview));
}
tResultCode CFilterModule::XIFilter1::hasSetup(unsigned formatIndex) {
  FILTER_PART_CALL(IFilter1, hasSetup(formatIndex));
}
tResultCode CFilterModule::XIFilter1::showSetupDialog(unsigned formatIndex, int* changed) {
  FILTER_PART_CALL(IFilter1, showSetupDialog(formatIndex, changed));
}
tResultCode CFilterModule::XIFilter1::writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) {
  FILTER_PART_CALL(IFilter1, writeAssetInformation(info, asset));
}

tResultCode CFilterModule::XIFilter2::getIndSupportedFormatPriority(unsigned index, int* priority) {
  FILTER_PART_CALL(IFilter2, getIndSupportedFormatPriority(index, priority));
}
tResultCode CFilterModule::XIFilter3::writeAssetInformation(IAssetInformation* info, unsigned formatIndex,
                                                            IAssetAccess* asset) {
  FILTER_PART_CALL(IFilter3, writeAssetInformation(info, formatIndex, asset));
}
tResultCode CFilterModule::XIFilter4::getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) {
  FILTER_PART_CALL(IFilter4, getIndSupportedFormatIdentifier(index, identifier));
}

tResultCode CFilterModule::XISubFilter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                             IAssetInformation* info) {
  FILTER_PART_CALL(ISubFilter, readAssetInformationSubFilter(asset, formatIndex, info));
}
tResultCode CFilterModule::XISubFilter::writeAssetInformation(IAssetInformation* info, unsigned formatIndex,
                                                              IAssetAccess* asset) {
  FILTER_PART_CALL(ISubFilter, writeAssetInformationSubFilter(info, formatIndex, asset));
}

tResultCode CFilterModule::XICategoryFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  FILTER_PART_CALL(ICategoryFieldSupport, getCategoryFieldSupport(support));
}
