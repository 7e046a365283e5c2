// The OPI plug-in (OpiConverter.h): commands and cataloging over the OPI
// role of an asset (OPIAsset.h), the high-resolution file's header read
// by the EPS header parser (flt_EPS.h).

#include "OpiConverter.h"

#include <strings.h>

#include <new>

#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetRef.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IPackSDK.h"
#include "ModuleIdentity.h"
#include "OPIAsset.h"
#include "PhotoshopResources.h"
#include "comsComponentsFactory.h"
#include "flt_EPS.h"
#include "flt_PostScript.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr unsigned kDefaultCategoryString = 101;
// readAssetInformation raises this one for a HELIOS layout file while layoutsOnly is off, and the
// next one for the high-resolution file while it is on.
constexpr int kErrLayoutNotCataloged = 2005;
constexpr int kErrHiResNotCataloged = 2006;
constexpr int kErrBadCommand = 51012;
constexpr int kErrOutOfMemory = 1000;
constexpr u32 kUseHiResKey = "UHRs"_4cc;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// The fields that m_fields describes to the host. The constructor computes the row count from the
// array, so an added row is picked up there without another change.
const tFieldEntry3 kFieldTable[] = {
    {g_fidNotes, 0, 0x2D, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOPISystem, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOPIHiResPathname, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

enum class tCommand { kHiRes, kLowRes, kUnknown };

// The whole text must match, apart from case: "gethires" is kHiRes, while an empty text or one
// with a trailing blank is kUnknown.
tCommand commandOf(const std::string& command) {
  if (strcasecmp(command.c_str(), "GetHiRes") == 0) return tCommand::kHiRes;
  if (strcasecmp(command.c_str(), "GetLowRes") == 0) return tCommand::kLowRes;
  return tCommand::kUnknown;
}

// Raises the error with the command's text as its parameter and gives the failure code, so that
// callers can return the result directly.
tResultCode badCommand(const std::string& command) {
  CXString text(command.c_str());
  uerNoErrorParam(kErrBadCommand, &text);
  return kcomFailure;
}

// Null becomes an empty text, which commandOf then treats as an unknown command.
std::string textOf(const unsigned short* units) { return units ? CXString(units).getUTF8String() : std::string(); }

// A failed query counts as "cannot be set".
bool canSet(IAssetInformation* info, const _GUID& field) {
  int can = 0;
  return info->canSetFieldValue(field, &can) == kcomSuccess && can;
}

// An empty text, or a field the record cannot take, writes nothing and
// counts as done.
int setStringValue(IAssetInformation* info, const _GUID& field, const CXString& text) {
  if (text.isEmpty() || !canSet(info, field)) return 1;
  unsigned short* units = nullptr;
  // The new string is owned here, so it is disposed before the result is looked at, whether the
  // record took the value or not.
  if (!text.getNewUString(&units)) return 0;
  const tResultCode result = info->setFieldStringValue(field, units);
  uStringDispose(units);
  return result == kcomSuccess;
}

}  // namespace

// Each interface listed here also needs its part in the class declaration and its
// ORVAN_IMPLEMENT_IUNKNOWN line further down; the three lists have to change together.
ORVAN_BEGIN_INTERFACE_MAP(COpiConverter, COrvanTarget)
ORVAN_INTERFACE_PART(COpiConverter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COpiConverter, IID_IAssetConvert, IAssetConvert)
ORVAN_INTERFACE_PART(COpiConverter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(COpiConverter, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(COpiConverter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(COpiConverter, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(COpiConverter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(COpiConverter, IID_IOPIAssetProcessor, IOPIAssetProcessor)
ORVAN_INTERFACE_PART(COpiConverter, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(COpiConverter, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(COpiConverter, CLSID_OpiConverter, "Orvan.AssetStore.OPI.1", "Orvan OPI AssetStore", 1,
                          kStoreCategories)

COpiConverter::COpiConverter()
    : m_fields(new (std::nothrow) CFieldSupport(sizeof kFieldTable / sizeof kFieldTable[0], kFieldTable)) {
  // The allocation above does not throw: when it fails, m_fields is null, the object still exists,
  // and the forwarded field calls answer kcomFailure. The module usage raised here is given back
  // by the destructor.
  increaseModuleUsage(__FILE__, __LINE__);
}

COpiConverter::~COpiConverter() {
  // m_fields is a plain pointer, so its reference is released by hand; the CInterfacePtr members
  // look after their own.
  if (m_fields) m_fields->ExternalRelease();
  decreaseModuleUsage(__FILE__, __LINE__);
}

// Although const, this can change the host's options: settings they lack are written there with
// their defaults. The default category comes from the module's string resources.
COPISetupValues COpiConverter::loadSettings() const {
  COPISetupValues settings;
  settings.loadSettings(m_options, getModuleString(kDefaultCategoryString, 0).getUTF8String());
  return settings;
}

COPISetupValues COpiConverter::loadFileTestSettings() {
  // The exchange lets exactly one caller after initialize see false and do the full load, even
  // when several threads catalog at once. The flag is already set while that load runs, so another
  // thread may go on to the short read, which supplies the two defaults it needs by itself.
  if (!m_defaultsWritten.exchange(true)) return loadSettings();
  COPISetupValues settings;
  settings.loadFileTestSettings(m_options);
  return settings;
}

// The command is checked before the asset is touched, so an unknown one raises its error whatever
// the asset is. After that, a file that setAsset does not accept and a partner that is not found
// both end in the same plain failure.
tResultCode COpiConverter::convert(IAssetAccess* asset, const std::string& command, IAssetAccess** out) {
  *out = nullptr;
  const COPISetupValues settings = loadSettings();
  const tCommand which = commandOf(command);
  if (which == tCommand::kUnknown) return badCommand(command);
  COPIAsset opi(m_storeMgr);
  if (!opi.setAsset(asset, settings.heliosAware, settings.layoutExtension)) return kcomFailure;
  const int found = which == tCommand::kHiRes ? opi.getHiRes(out) : opi.getLayout(out);
  return found ? kcomSuccess : kcomFailure;
}

// Works from the path text alone: it is split at the last slash, only the folder is opened, and
// the partner is looked up there by name. For "/jobs/a/pic.lay" the folder is "/jobs/a" and the
// name "pic.lay".
tResultCode COpiConverter::convertReference(IAssetRef* reference, const std::string& command, IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IUnixFileAssetRef> fileRef;
  unsigned short* units = nullptr;
  // A reference that does not offer IUnixFileAssetRef has no path to work from and fails here.
  if (!reference ||
      reference->QueryInterface(IID_IUnixFileAssetRef, reinterpret_cast<void**>(&fileRef)) != kcomSuccess || !fileRef ||
      fileRef->getPathname(&units) != kcomSuccess) {
    return kcomFailure;
  }
  // The path is copied before the units are disposed, so the early returns below have nothing to
  // free.
  const std::string path = textOf(units);
  uStringDispose(units);
  const COPISetupValues settings = loadSettings();
  // Without HELIOS awareness there is no naming rule to apply. This test and the path's come
  // before the command's, so error 51012 is raised only when a search could have followed.
  if (!settings.heliosAware) return kcomFailure;
  const size_t slash = path.rfind('/');
  // A slash at position 0 would leave an empty folder path, so "/pic.lay" is refused, as is
  // "pic.lay" without a slash. "/a/pic.lay" has its last slash at 2 and gives the folder "/a".
  if (slash == std::string::npos || slash == 0 || !m_storeMgr) return kcomFailure;
  const std::string name = path.substr(slash + 1);
  const tCommand which = commandOf(command);
  if (which == tCommand::kUnknown) return badCommand(command);
  osFileSpec folderPath(CXString(path.substr(0, slash).c_str()));
  CInterfacePtr<IAssetAccess> folder;
  if (m_storeMgr->createNativeFileAssetAccess(&folderPath, &folder) != kcomSuccess || !folder) return kcomFailure;
  // Both lookups are static and take the opened folder, so no COPIAsset is set up for the file
  // itself.
  const int found = which == tCommand::kHiRes
                        ? COPIAsset::getHeliosHiResFileInContainer(folder, name, settings.layoutExtension, out)
                        : COPIAsset::getHeliosLayoutFileInContainer(folder, name, settings.layoutExtension, out);
  return found ? kcomSuccess : kcomFailure;
}

tResultCode COpiConverter::process(IAssetAccess* asset, IPackSDK* options, int quiet, int* created,
                                   IAssetAccess** out) {
  *out = nullptr;
  // This default stands when there is no options pack or when the pack lacks the key.
  int useHiRes = 1;
  int has = 0;
  // A pack that cannot be asked, or that holds the key but does not give it as a boolean, is an
  // error; a missing key is not. `quiet` silences just this error, and convert cannot raise its
  // bad-command error here because it gets one of two fixed commands.
  if (options && (options->hasKey(kUseHiResKey, &has) != kcomSuccess ||
                  (has && options->getBool(kUseHiResKey, &useHiRes) != kcomSuccess))) {
    if (!quiet) uerNoError(kErrBadCommand);
    return kcomFailure;
  }
  if (convert(asset, useHiRes ? "GetHiRes" : "GetLowRes", out) != kcomSuccess) return kcomFailure;
  // `created` may be null, and on failure it is left untouched.
  if (created) *created = 0;
  return kcomSuccess;
}

// Success means "go on cataloging", so a file that is not an OPI file returns it with nothing
// written. The one failure is a HELIOS pair member that the settings keep out; fields that cannot
// be filled do not stop the asset.
tResultCode COpiConverter::readAssetInformation(IAssetAccess* asset, IAssetInformation* info) {
  COPISetupValues settings = loadFileTestSettings();
  COPIAsset opi(m_storeMgr);
  if (!info || !opi.setAsset(asset, settings.heliosAware, settings.layoutExtension)) return kcomSuccess;
  // Only an OPI file gets this far, so the cost of reading all settings is spent on few files. The
  // first load may have held just the two file test values, with defaults in the other members.
  settings = loadSettings();
  // These start values match none of the branches below, so an answer that COPIAsset cannot give
  // leads to no refusal, no path and no category.
  tOPISystem system = kopiUndetermined;
  tFileTypeOPI type = kopiUnknownFile;
  opi.getOPISystem(&system);
  opi.getFileType(&type);
  // The refusal comes before the first field is written, so a refused asset leaves the record as
  // it was. With layoutsOnly at 1 a high-resolution file gives 2006 and a layout file passes; at 0
  // a layout file gives 2005 and a high-resolution file passes. An unknown type passes in both
  // cases.
  if (settings.heliosAware && system == kopiHelios) {
    // Of a HELIOS pair only one member is cataloged.
    const int refused = type == kopiHiResFile && settings.layoutsOnly     ? kErrHiResNotCataloged
                        : type == kopiLayoutFile && !settings.layoutsOnly ? kErrLayoutNotCataloged
                                                                          : 0;
    if (refused) {
      uerNoError(refused);
      return kcomFailure;
    }
  }
  unsigned nameString = 0;
  if (opi.getOPIRscrID(&nameString)) setStringValue(info, g_fidOPISystem, getModuleString(nameString, 0));
  std::string hiResPath;
  // Only a layout file points to another image, so the path is not asked for with any other type.
  if (type == kopiLayoutFile && opi.getOriginalHiResPath(&hiResPath)) {
    setStringValue(info, g_fidOPIHiResPathname, CXString(hiResPath.c_str()));
  }
  if (settings.ccAware && system == kopiCompFile) {
    CInterfacePtr<IAssetAccess> hiRes;
    if (opi.getHiRes(&hiRes)) readHiRes(hiRes, info);
    // This stands outside the test above on purpose of order: the category is assigned even when
    // the high-resolution file is not found or does not parse.
    if (settings.ccAddCategory) setCategory(info, settings.ccCategory);
  }
  return kcomSuccess;
}

// A file that parses but has no Photoshop resources, or no IPTC record among them, counts as done
// and gives 1. Otherwise the result is that of the filter manager's read.
int COpiConverter::readHiRes(IAssetAccess* hiRes, IAssetInformation* info) {
  CPSData reader;
  epsInfoRec eps;
  // The parse stops at the 21st line that is no comment: Photoshop writes
  // its image resources as comment lines ahead of the image data.
  eps.scanToEnd = 0;
  // Declared after `reader` and `eps`, the scope is destroyed before them on every return path,
  // while both still exist.
  const CEpsParseScope scope(&reader, &eps);
  if (!reader.openStream(hiRes, 0) || epsGetInfo(&reader, &eps) != kcomSuccess) return 0;
  if (!eps.photoshopResources) return 1;
  // photoshopGetAnpaHdl fills a handle that this function then owns. It is disposed only after
  // callSubFilterIPTC has used the bytes it points to.
  unsigned char** iptc = nullptr;
  if (!photoshopGetAnpaHdl(*eps.photoshopResources, ommGetHdlSize(eps.photoshopResources), &iptc)) return 1;
  const int read = callSubFilterIPTC(*iptc, ommGetHdlSize(iptc), info);
  ommDisposeHdl(iptc);
  return read;
}

// Makes the bare record look like a file of its own: the header and the record go into a memory
// stream, the stream becomes a temporary asset, and the filter manager reads that asset as it
// would any other.
int COpiConverter::callSubFilterIPTC(const u8* record, u32 size, IAssetInformation* info) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetAccess> temporary;
  // The order in this chain matters: the header is written before the record, and the stream is
  // set back to 0 before it is handed over. Either manager may be null after a failed initialize.
  // A record of size 0 skips its write and leaves a stream with the header alone.
  if (!m_storeMgr || !m_filterMgr || createMemoryStreamInstance(&stream) != kcomSuccess || !stream ||
      stream->write(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader) != kcomSuccess ||
      (size && stream->write(record, size) != kcomSuccess) || stream->setPos(0) != kcomSuccess ||
      m_storeMgr->createTempAssetAccessFromData(nullptr, stream, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                &temporary) != kcomSuccess ||
      !temporary) {
    return 0;
  }
  // The filter writes into the same record that is being cataloged, so the IPTC values join the
  // OPI fields set earlier.
  return m_filterMgr->readAssetInformation(temporary, info) == kcomSuccess;
}

// Finds the category by name, adds it when it is not there, and stores its id in the record. An
// empty name or a record that cannot take categories counts as done.
int COpiConverter::setCategory(IAssetInformation* info, const std::string& name) {
  if (name.empty() || !canSet(info, g_fidCategories)) return 1;
  CInterfacePtr<ICategoryList> categories;
  // The category list is an interface of the record object itself, so a record without it cannot
  // be given a category.
  if (info->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&categories)) != kcomSuccess || !categories) {
    return 0;
  }
  unsigned short* units = nullptr;
  if (!CXString(name.c_str()).getNewUString(&units)) {
    uerNoError(kErrOutOfMemory);
    return 0;
  }
  int id = 0;
  // An id of 0 counts as not found even when the call succeeds. If the search gives 7, 7 is used
  // and nothing is added; if it gives 0, addCategory is called and fills `id`.
  const bool known = categories->findCategory(units, &id) == kcomSuccess && id != 0;
  const bool added = known || categories->addCategory(units, 0, &id) == kcomSuccess;
  // Both the search and the addition use the string, so it can be disposed only now.
  uStringDispose(units);
  return added && info->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess;
}

// Forwards an interface call to the enclosing converter, which the prologue makes available as
// pThis. It expands to more than one statement and ends in a return, so it must be the whole body
// of a method and cannot stand under an if without braces.
#define OPI_CONVERTER_CALL(Part, call)        \
  ORVAN_METHOD_PROLOGUE(COpiConverter, Part); \
  return pThis->call

// The same for calls that the field table answers; without m_fields they give kcomFailure.
#define OPI_FIELDS_CALL(Part, call)           \
  ORVAN_METHOD_PROLOGUE(COpiConverter, Part); \
  return pThis->m_fields ? pThis->m_fields->call : kcomFailure

ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IAssetConvert)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IFieldSupport2)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IFieldSupport3)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IFieldSupport4)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IOPIAssetProcessor)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(COpiConverter, IAssetProcessor)

// The first failing query's result, else the second's.
tResultCode COpiConverter::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  ORVAN_METHOD_PROLOGUE(COpiConverter, IPlugInModule);
  pThis->m_options = options;
  // New options may lack the defaults, so the next file test has to load, and thereby write, every
  // setting again.
  pThis->m_defaultsWritten = false;
  // Both managers are cleared first, so a repeated call that fails partway does not keep one from
  // an earlier host. When the store manager's query fails, the filter manager stays null.
  pThis->m_storeMgr = nullptr;
  pThis->m_filterMgr = nullptr;
  if (!host) return kcomFailure;
  const tResultCode store = host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&pThis->m_storeMgr));
  if (store != kcomSuccess) return store;
  return host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&pThis->m_filterMgr));
}
tResultCode COpiConverter::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  const CXString text = getModuleString(kNameString, language);
  // A missing resource string is reported as a failure rather than as an empty name.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode COpiConverter::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode COpiConverter::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode COpiConverter::XIPlugInModule::hasSetup() { return 1; }
tResultCode COpiConverter::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode COpiConverter::XIAssetConvert::showConversionParameterDialog(IAssetAccess*, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetConvert::convertAsset(IAssetAccess* asset, int, unsigned short* parameters,
                                                        IAssetAccess** converted) {
  // The parameter text is the command itself. Null parameters therefore end as an unknown command
  // with error 51012.
  OPI_CONVERTER_CALL(IAssetConvert, convert(asset, textOf(parameters), converted));
}

tResultCode COpiConverter::XIFieldSupport::countFields(unsigned* count) {
  OPI_FIELDS_CALL(IFieldSupport, countFields(count));
}
tResultCode COpiConverter::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  OPI_FIELDS_CALL(IFieldSupport, getIndFieldID(index, field));
}
tResultCode COpiConverter::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                        unsigned short** name) {
  OPI_FIELDS_CALL(IFieldSupport, getFieldName(field, language, found, name));
}
tResultCode COpiConverter::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  OPI_FIELDS_CALL(IFieldSupport, getFieldType(field, type));
}
tResultCode COpiConverter::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  OPI_FIELDS_CALL(IFieldSupport, countStringEnumValues(field, count));
}
tResultCode COpiConverter::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                 unsigned* valueID, unsigned short** name, int* found) {
  OPI_FIELDS_CALL(IFieldSupport, getIndStringEnumValue(field, language, index, valueID, name, found));
}
tResultCode COpiConverter::XIFieldSupport2::getFieldFlags(_GUID field, unsigned* flags) {
  OPI_FIELDS_CALL(IFieldSupport2, getFieldFlags(field, flags));
}
tResultCode COpiConverter::XIFieldSupport3::getDefaultMasterCategoryName(unsigned short** name) {
  // Answered here and not through m_fields. The caller receives a newly made string.
  return CXString("$Categories").getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode COpiConverter::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  OPI_FIELDS_CALL(IFieldSupport4, getValueInterpretation(field, interpretation));
}

// As an asset store the plug-in only fills the OPI fields of what is
// cataloged.
tResultCode COpiConverter::XIAssetStore::countSupportedRelations(unsigned int*) { return kcomNotImplemented; }
tResultCode COpiConverter::XIAssetStore::getIndSupportedRelation(unsigned int, _GUID*) { return kcomNotImplemented; }
tResultCode COpiConverter::XIAssetStore::getRelationNames(_GUID, unsigned int, unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  OPI_CONVERTER_CALL(IAssetStore, readAssetInformation(access, info));
}
tResultCode COpiConverter::XIAssetStore::createAssetRef(IAssetAccess*, IAssetRef**) { return kcomNotImplemented; }
tResultCode COpiConverter::XIAssetStore::createAssetRefFromStream(IDataStream*, IAssetRef**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetStore::createAssetAccess(_GUID, unsigned int, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetStore::browseForAsset(unsigned int, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetStore::browseForMultipleAssets(unsigned int, unsigned short*,
                                                                 IAssetAccessCollection**) {
  return kcomNotImplemented;
}
// As in hasSetup, 1 is the answer "no", which agrees with the browse methods above being not
// implemented.
tResultCode COpiConverter::XIAssetStore::canBrowseForAsset(unsigned int) { return 1; }
tResultCode COpiConverter::XIAssetStore::canBrowseForMultipleAssets(unsigned int) { return 1; }
tResultCode COpiConverter::XIAssetStore::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetStore::canCreateAssetRef() { return 1; }
// Here the answer travels in `can`, and the result code only says that the question was answered.
tResultCode COpiConverter::XIAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode COpiConverter::XIAssetStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode COpiConverter::XIAssetStore::writeAssetInformation(IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode COpiConverter::XIOPIAssetProcessor::convertAsset(IAssetRef* fileReference, unsigned short* command, int,
                                                             IAssetAccess** access) {
  // Takes the route by path and HELIOS names, whereas the other two conversion interfaces go
  // through convert and so through the asset's data or role.
  OPI_CONVERTER_CALL(IOPIAssetProcessor, convertReference(fileReference, textOf(command), access));
}

tResultCode COpiConverter::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode COpiConverter::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) { return kcomNotImplemented; }

// The record, the flags and the destination are not used; the command comes from the parameters
// pack alone.
tResultCode COpiConverter::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation*,
                                                          IPackSDK* parameters, int, IAssetAccess*, int quiet,
                                                          int* created, IAssetAccess** result) {
  OPI_CONVERTER_CALL(IAssetProcessor, process(source, parameters, quiet, created, result));
}
// The source has to be supplied as an asset, because process hands it on to COPIAsset.
tResultCode COpiConverter::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

#undef OPI_FIELDS_CALL
#undef OPI_CONVERTER_CALL
