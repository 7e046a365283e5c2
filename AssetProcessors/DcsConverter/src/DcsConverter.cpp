// The DCS 1.0 plug-in (DcsConverter.h): commands over the set's header
// names (DcsPlateHeader.h) and the name rules of its files
// (DcsPartners.h), packing through the ZIP packer of the asset-store
// manager.

#include "DcsConverter.h"

#include <strings.h>

#include "CActionManager.h"
#include "CAssetAccessCollections.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "DcsPartners.h"
#include "DcsPlateHeader.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr int kErrPlateNotCataloged = 204;
constexpr int kErrRefusedCommand = 51012;
// The key in the packer's parameter pack under which packerParameters stores the text that
// zipFileItem builds.
constexpr u32 kPackerParametersKey = "Parm"_4cc;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// The index ties three tables together: entry n here goes with header.plates[n] and
// g_dcsPlateSuffixes[n], so the order cyan, magenta, yellow, black has to stay the same in all of
// them. "GetYellow" is entry 2, for example, and looks up header.plates[2].
const char* const kPlateCommands[kdcsPlateCount] = {"GetCyan", "GetMagenta", "GetYellow", "GetBlack"};

// Posts module error 51012 with the command's text as its parameter and hands back kcomFailure, so
// that a caller can report and leave in one return statement.
tResultCode refused(const std::string& command) {
  CXString text(command.c_str());
  uerNoErrorParam(kErrRefusedCommand, &text);
  return kcomFailure;
}

// The packer's parameter text: the archive's name as its "ZipFile" item,
// quoted, with the quote and the backslash escaped so that the packer's
// parameter parser reads the name back as it is.
std::string zipFileItem(const std::string& zipName) {
  std::string item = "ZipFile=\"";
  for (char c : zipName) {
    // The escape goes in ahead of the character itself: the name a"b.zip ends up as
    // ZipFile="a\"b.zip", and the quote within the name does not end the item.
    if (c == '"' || c == '\\') item += '\\';
    item += c;
  }
  return item + "\"";
}

// Whether `made` is the asset `earlier` was, which is none when no asset
// had the archive's name before.
bool isSameAsset(IAssetAccess* earlier, IAssetAccess* made) {
  int same = 0;
  // A null on either side, or a comparison that does not succeed, gives false. `same` starts at 0
  // and counts only after a successful call.
  return earlier && made && earlier->isSameAsset(made, &same) == kcomSuccess && same;
}

// Builds the pack through IPack, which has the putString used here, and returns the same object
// through IPackSDK, the interface packageAssets is given. The reference in *out belongs to the
// caller; the local pointer holds its own.
tResultCode packerParameters(const std::string& zipName, IPackSDK** out) {
  CInterfacePtr<IPack> parameters;
  // The order of the two tests matters: putString goes through the pointer that the first call
  // fills in.
  if (createRecPackInstance(&parameters) != kcomSuccess ||
      parameters->putString(kPackerParametersKey, CXString(zipFileItem(zipName).c_str())) != kcomSuccess) {
    return kcomFailure;
  }
  return parameters->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(out));
}

}  // namespace

// An interface of this class appears in three places that have to agree: an entry in this map, its
// nested part in the class declaration, and an ORVAN_IMPLEMENT_IUNKNOWN line further down.
ORVAN_BEGIN_INTERFACE_MAP(CDcsConverter, COrvanTarget)
ORVAN_INTERFACE_PART(CDcsConverter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CDcsConverter, IID_IAssetConvert, IAssetConvert)
ORVAN_INTERFACE_PART(CDcsConverter, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CDcsConverter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CDcsConverter, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CDcsConverter, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CDcsConverter, CLSID_DcsConverter, "Orvan.AssetStore.DCS.1", "Orvan DCS 1.0 AssetStore", 1,
                          kStoreCategories)

CDcsConverter::CDcsConverter() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the increase in the constructor, so the module counts as in use for as long as a
// converter object lives.
CDcsConverter::~CDcsConverter() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CDcsConverter::convert(IAssetAccess* asset, const std::string& command, IAssetAccess* destination,
                                   int* created, IAssetAccess** out) {
  // `created` may be null, as convertAsset passes it, but `out` must be valid. Both are cleared
  // before the first return, so a failure found here leaves no stale pointer or flag with the
  // caller.
  if (created) *created = 0;
  *out = nullptr;
  if (!asset) return kcomFailure;
  tDcsHeader header;
  // The result is not tested, so a header that cannot be read does not end the command here. The
  // lookups below get whatever name the header then holds, together with the suffix lists.
  readPostScriptHeader(asset, &header);
  // Commands compare without regard to case, so "getmain" works as well.
  if (strcasecmp(command.c_str(), "GetMain") == 0) {
    int isPlate = 0;
    // GetMain makes sense for a plate file alone; for other files, or when the check itself fails,
    // the command is refused. The lookup then goes from any plate suffix to a main suffix, the
    // reverse of the plate commands below.
    if (checkSeparationFile(asset, &isPlate) != kcomSuccess || !isPlate) return refused(command);
    return mapAssetByName(asset, header.title, g_dcsAnyPlateSuffixes, g_dcsMainSuffixes, out);
  }
  for (unsigned plate = 0; plate < kdcsPlateCount; ++plate) {
    if (strcasecmp(command.c_str(), kPlateCommands[plate]) == 0) {
      return mapAssetByName(asset, header.plates[plate], g_dcsMainSuffixes, g_dcsPlateSuffixes[plate], out);
    }
  }
  // Without a destination the test fails and control falls through to the refusal at the end, the
  // same as for an unknown command.
  if (strcasecmp(command.c_str(), "GetAllPlatesAsZIP") == 0 && destination) {
    return packSet(asset, header.plates, destination, created, out);
  }
  return refused(command);
}

tResultCode CDcsConverter::packSet(IAssetAccess* main, const std::string* plateNames, IAssetAccess* destination,
                                   int* created, IAssetAccess** out) {
  // All plates are looked up before the packer is touched, so a set with a missing plate returns
  // that lookup's error and no archive is begun.
  CInterfacePtr<IAssetAccess> plates[kdcsPlateCount];
  for (unsigned plate = 0; plate < kdcsPlateCount; ++plate) {
    const tResultCode found =
        mapAssetByName(main, plateNames[plate], g_dcsMainSuffixes, g_dcsPlateSuffixes[plate], &plates[plate]);
    if (found != kcomSuccess) return found;
  }
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetPackaging> packer;
  // The manager is null until initialize has succeeded. Packing depends on it; GetMain and the
  // single plate commands do not and work without it.
  if (!m_storeMgr) return kcomFailure;
  tResultCode result = m_storeMgr->getModule(CLSID_ZipPacker, &module);
  if (result != kcomSuccess) return result;
  result = module->QueryInterface(IID_IAssetPackaging, reinterpret_cast<void**>(&packer));
  if (result != kcomSuccess) return result;
  CInterfacePtr<IAssetAccessCollection2> set;
  if (!CAssetCollection2::newObject(&set)) return kcomFailure;
  // The main file goes in first, then the plates in the order of kPlateCommands. The loop stops at
  // the first append that fails, and its code is what is returned.
  result = set->append(main);
  for (unsigned plate = 0; plate < kdcsPlateCount && result == kcomSuccess; ++plate) result = set->append(plates[plate]);
  if (result != kcomSuccess) return result;
  // One name serves both the packer's parameter and the lookup below; if the two differed, the
  // test for a new archive would compare the wrong assets.
  const std::string zipName = dcsZipName(main);
  CInterfacePtr<IPackSDK> parameters;
  result = packerParameters(zipName, &parameters);
  if (result != kcomSuccess) return result;
  // An archive of the name that is there already is extended, not made.
  CInterfacePtr<IAssetAccess> earlier;
  {
    // Finding nothing is the normal case for a new archive, so the lookup's errors are silenced
    // and its result is not tested; `earlier` then stays null. The lookup has to come before
    // packing, because afterwards the name exists either way.
    CuerSilentScope silent;
    dcsFindInFolder(destination, nullptr, zipName, &earlier);
  }
  // The packer's flag answers a cancel, which cannot come without a
  // progress object; the caller's flag tells whether the archive is new.
  int cancelled = 0;
  result = packer->packageAssets(set, parameters, destination, 0, nullptr, &cancelled, out);
  // With no earlier archive, isSameAsset is false and the flag becomes 1. If the packer extended
  // an archive that was there, both pointers name the same asset and the flag is 0.
  if (created) *created = result == kcomSuccess && *out && !isSameAsset(earlier, *out);
  return result;
}

// Every asset that is cataloged comes here: the name is tested first, so
// that only a plate's header is read, and the tests leave no error behind.
tResultCode CDcsConverter::readAssetInformation(IAssetAccess* asset, IAssetInformation*) {
  if (!asset) return kcomSuccess;
  {
    CuerSilentScope silent;
    int isPlate = 0;
    tDcsHeader header;
    // The tests run from left to right and stop at the first that settles it. A plate's name alone
    // is not enough: a file whose PostScript header cannot be read is let through to the catalog.
    if (checkSeparationFile(asset, &isPlate) != kcomSuccess || !isPlate ||
        readPostScriptHeader(asset, &header) != kcomSuccess) {
      return kcomSuccess;
    }
  }
  // Posted after the block above has closed, since inside the silent scope this error would be
  // suppressed too.
  uerNoError(kErrPlateNotCataloged);
  return kcomFailure;
}

// Expands to the prologue, which supplies pThis, and a return statement, so it has to be the whole
// body of a part's method.
#define DCS_CONVERTER_CALL(Part, call)        \
  ORVAN_METHOD_PROLOGUE(CDcsConverter, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CDcsConverter, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CDcsConverter, IAssetConvert)
ORVAN_IMPLEMENT_IUNKNOWN(CDcsConverter, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CDcsConverter, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CDcsConverter, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CDcsConverter, IAssetProcessor)

tResultCode CDcsConverter::XIPlugInModule::initialize(IUnknown* host, IOptions*) {
  ORVAN_METHOD_PROLOGUE(CDcsConverter, IPlugInModule);
  // Cleared first, so that a repeated call with a null host does not leave the manager of an
  // earlier host in place.
  pThis->m_storeMgr = nullptr;
  if (!host) return kcomFailure;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&pThis->m_storeMgr));
}
tResultCode CDcsConverter::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  // A text that is missing for the language comes back empty and fails here, before `name` is
  // written.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CDcsConverter::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CDcsConverter::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CDcsConverter::XIPlugInModule::hasSetup() { return 1; }
tResultCode CDcsConverter::XIPlugInModule::showSetupDialog(int* changed) {
  *changed = 0;
  return 1;
}

tResultCode CDcsConverter::XIAssetConvert::showConversionParameterDialog(IAssetAccess*, unsigned short**) {
  return kcomNotImplemented;
}
// Without a destination: packing the set is refused here.
tResultCode CDcsConverter::XIAssetConvert::convertAsset(IAssetAccess* asset, int, unsigned short* parameters,
                                                        IAssetAccess** converted) {
  ORVAN_METHOD_PROLOGUE(CDcsConverter, IAssetConvert);
  // Null parameters become an empty command, which matches none of the names and is refused by
  // convert.
  const std::string command = parameters ? CXString(parameters).getUTF8String() : std::string();
  return pThis->convert(asset, command, nullptr, nullptr, converted);
}

// As an asset store the plug-in only keeps plates out of the catalog.
tResultCode CDcsConverter::XIAssetStore::countSupportedRelations(unsigned int* count) {
  *count = 0;
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::getIndSupportedRelation(unsigned int, _GUID*) { return kcomNotImplemented; }
tResultCode CDcsConverter::XIAssetStore::getRelationNames(_GUID, unsigned int, unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  DCS_CONVERTER_CALL(IAssetStore, readAssetInformation(access, info));
}
tResultCode CDcsConverter::XIAssetStore::createAssetRef(IAssetAccess*, IAssetRef**) { return kcomNotImplemented; }
tResultCode CDcsConverter::XIAssetStore::createAssetRefFromStream(IDataStream*, IAssetRef**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::createAssetAccess(_GUID, unsigned int, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::browseForAsset(unsigned int, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::browseForMultipleAssets(unsigned int, unsigned short*,
                                                                 IAssetAccessCollection**) {
  return kcomNotImplemented;
}
// 1 is the same "no" that hasSetup gives, an answer and not an error; canCreateAssetRef uses it as
// well.
tResultCode CDcsConverter::XIAssetStore::canBrowseForAsset(unsigned int) { return 1; }
tResultCode CDcsConverter::XIAssetStore::canBrowseForMultipleAssets(unsigned int) { return 1; }
tResultCode CDcsConverter::XIAssetStore::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::canCreateAssetRef() { return 1; }
// Here the answer travels in *can and the return value says that the question was answered.
tResultCode CDcsConverter::XIAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode CDcsConverter::XIAssetStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIAssetStore::writeAssetInformation(IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

// Zero fields with success: a caller that loops up to the count never reaches the unimplemented
// methods below.
tResultCode CDcsConverter::XIFieldSupport::countFields(unsigned* count) {
  *count = 0;
  return kcomSuccess;
}
tResultCode CDcsConverter::XIFieldSupport::getIndFieldID(unsigned, _GUID*) { return kcomNotImplemented; }
tResultCode CDcsConverter::XIFieldSupport::getFieldName(_GUID, unsigned, int*, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CDcsConverter::XIFieldSupport::getFieldType(_GUID, unsigned*) { return kcomNotImplemented; }
tResultCode CDcsConverter::XIFieldSupport::countStringEnumValues(_GUID, unsigned*) { return kcomNotImplemented; }
tResultCode CDcsConverter::XIFieldSupport::getIndStringEnumValue(_GUID, unsigned, unsigned, unsigned*,
                                                                 unsigned short**, int*) {
  return kcomNotImplemented;
}

tResultCode CDcsConverter::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CDcsConverter::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) {
  return kcomNotImplemented;
}

tResultCode CDcsConverter::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation*, IPackSDK*, int,
                                                          IAssetAccess* destination, int, int* created,
                                                          IAssetAccess** result) {
  // The command is fixed, so the caller's parameters play no part. A null destination is refused
  // by convert, and `created` goes through to packSet.
  DCS_CONVERTER_CALL(IAssetProcessor, convert(source, "GetAllPlatesAsZIP", destination, created, result));
}
// Answers yes because convert works on the source itself and fails at once when it is null.
tResultCode CDcsConverter::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

#undef DCS_CONVERTER_CALL
