// The ImageServer processor (ImageServerProcessor.h): parameter completion,
// destination naming, the copy into the destination, the server halves and
// the nested interface parts.

#include "ImageServerProcessor.h"

#include <sys/stat.h>

#include <string>

#include "CCthLockGuard.h"
#include "ComponentCategories.h"
#include "ConversionTransfer.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "HELIOSUtils.h"
#include "HeliosTools.h"
#include "ICCProfileList.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPackSDK.h"
#include "ImageServerProcessorIDs.h"
#include "LocalConversion.h"
#include "ModuleIdentity.h"
#include "XPVReader.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr int kErrConversion = 14;
constexpr int kErrBadParameter = 51012;
constexpr int kErrXPVNotCataloged = 8;
constexpr u32 kKeyParameters = "Parm"_4cc;
constexpr u32 kKeyMessage = "Mess"_4cc;
constexpr u32 kMessageConvert = "CvLo"_4cc;
constexpr u32 kMessageProfiles = "GPLi"_4cc;
constexpr u32 kFormatScitex = 10;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

const struct {
  int model;
  u32 colorSpace;
} kColorModels[] = {
    {0, kheliosGrayscale}, {1, kheliosRGB},    {2, kheliosCMY},    {3, kheliosCMYK}, {4, kheliosCIELab},
    {5, kheliosCIEXYZ},    {6, kheliosCIELuv}, {7, kheliosHSV},    {8, kheliosHLS},  {9, kheliosYCbCr},
};

CXString textOf(const unsigned short* units) { return units ? CXString(units) : CXString(); }

bool isSet(IAssetInformation* info, const _GUID& field, bool* set) {
  int value = 0;
  if (info->isFieldValueSet(field, &value) != kcomSuccess) return false;
  *set = value != 0;
  return true;
}

// The source's pixel count along one axis: the pixel field, else the
// physical size times the resolution. 0 when neither is known.
u32 sourcePixels(IAssetInformation* info, const _GUID& pixels, const _GUID& size, const _GUID& resolution) {
  bool set = false;
  int count = 0;
  if (isSet(info, pixels, &set) && set && info->getFieldIntegerValue(pixels, &count) == kcomSuccess) return u32(count);
  bool sizeSet = false;
  bool resolutionSet = false;
  double inches = 0;
  double perInch = 0;
  if (!isSet(info, size, &sizeSet) || !sizeSet || !isSet(info, resolution, &resolutionSet) || !resolutionSet ||
      info->getFieldRealValue(size, &inches) != kcomSuccess ||
      info->getFieldRealValue(resolution, &perInch) != kcomSuccess || !(perInch > 0)) {
    return 0;
  }
  const double product = inches * perInch;
  return product >= 1 && product < 4294967296.0 ? u32(product) : 0;
}

// A size in percent made pixels; error 51012 when the source has none.
bool resolveSize(IAssetInformation* info, const _GUID& pixels, const _GUID& size, const _GUID& resolution, u32* value,
                 int32* absolute) {
  const u32 source = sourcePixels(info, pixels, size, resolution);
  if (source == 0) {
    uerNoError(kErrBadParameter);
    return false;
  }
  *value = u32(u64(source) * *value / 100);
  *absolute = 1;
  return true;
}

bool colorSpaceOfRecord(IAssetInformation* info, u32* colorSpace) {
  bool set = false;
  int value = 0;
  *colorSpace = kheliosRGB;
  if (!isSet(info, g_fidColorModel, &set)) return false;
  if (set) {
    if (info->getFieldEnumValue(g_fidColorModel, &value) != kcomSuccess) return false;
    for (const auto& row : kColorModels) {
      if (row.model == value) *colorSpace = row.colorSpace;
    }
    return true;
  }
  if (!isSet(info, g_fidColorMode, &set)) return false;
  if (set) {
    if (info->getFieldEnumValue(g_fidColorMode, &value) != kcomSuccess) return false;
    *colorSpace = value == 0 || value == 1 ? kheliosGrayscale : kheliosRGB;
  }
  return true;
}

// The source's name with the last extension of at most three characters
// replaced by `extension`.
std::u16string destinationName(const std::u16string& source, const char* extension) {
  const size_t dot = source.rfind(u'.');
  if (dot == std::u16string::npos || dot + 4 < source.size()) return source;
  std::u16string name = source.substr(0, dot + 1);
  for (const char* c = extension; *c; ++c) name += char16_t(u8(*c));
  return name;
}

bool newUText(const std::u16string& text, unsigned short** out) {
  std::u16string terminated = text;
  return CXString(reinterpret_cast<const unsigned short*>(terminated.c_str())).getNewUString(out);
}

void disposeAll(unsigned short** a, unsigned short** b, unsigned short** c, unsigned short** d) {
  for (unsigned short** text : {a, b, c, d}) {
    uStringDispose(*text);
    *text = nullptr;
  }
}

bool readRequest(IDataStream* request, unsigned char*** pack, u32* message) {
  int32 code = 0;
  if (!request || request->setPos(0) != kcomSuccess || !CXPVReader::streamToPack(request, pack)) return false;
  if (!upkRecGetLong(*pack, kKeyMessage, &code)) return false;
  *message = u32(code);
  return true;
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CImageServerProcessor, COrvanTarget)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IRemoteHandler2, IRemoteHandler2)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IAssetMetadata, IAssetMetadata)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IExternalMetadata, IExternalMetadata)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CImageServerProcessor, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CImageServerProcessor, CLSID_ImageServerProcessor, "Orvan.AssetProcessor.Helios.1",
                          "Orvan Helios AssetProcessor", 1, kStoreCategories)

CImageServerProcessor::CImageServerProcessor() { increaseModuleUsage(__FILE__, __LINE__); }

CImageServerProcessor::~CImageServerProcessor() { decreaseModuleUsage(__FILE__, __LINE__); }

void CImageServerProcessor::OnFinalRelease() {
  m_options = nullptr;
  m_storeMgr = nullptr;
  m_remoteModule = nullptr;
  m_remoteStreams = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CImageServerProcessor::initialize(IUnknown* host, IOptions* options) {
  if (!host || !options) return kcomFailure;
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IRemoteModule> remote;
  CInterfacePtr<IRemoteModule4> streams;
  if (host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess || !manager ||
      host->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&remote)) != kcomSuccess || !remote ||
      host->QueryInterface(IID_IRemoteModule4, reinterpret_cast<void**>(&streams)) != kcomSuccess || !streams) {
    return kcomFailure;
  }
  m_storeMgr = manager;
  m_remoteModule = remote;
  m_remoteStreams = streams;
  m_options = options;
  return kcomSuccess;
}

tResultCode CImageServerProcessor::processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* options,
                                                IAssetAccess* destination, int dialogAllowed, int* done,
                                                IAssetAccess** result) {
  *result = nullptr;
  int has = 0;
  if (!options || options->hasKey(kKeyParameters, &has) != kcomSuccess) return kcomFailure;
  CXString parameters;
  if (has) {
    unsigned short* units = nullptr;
    if (options->getString(kKeyParameters, &units) != kcomSuccess) return kcomFailure;
    parameters = textOf(units);
    uStringDispose(units);
  }
  if (parameters.isEmpty()) {
    // The defaults name no format: the conversion ends with error 51012,
    // the default string still written back for the caller to edit.
    tParameters defaults;
    if (parseParameterString(CXString(), &defaults)) createParameterString(defaults, &parameters);
  }
  if (convertAssetInContainer(source, info, parameters, destination, dialogAllowed, result) != kcomSuccess) {
    return kcomFailure;
  }
  if (done) *done = 1;
  return kcomSuccess;
}

bool CImageServerProcessor::completeParameters(IAssetInformation* info, tParameters* p) {
  bool resolved = true;
  // A size given by resolution needs no pixel count of the source.
  if (p->sizeGiven && !p->widthAbsolute) {
    resolved = resolveSize(info, g_fidPixelX, g_fidWidth, g_fidHorizontalResolution, &p->width, &p->widthAbsolute);
  }
  if (p->sizeGiven && !p->heightAbsolute) {
    resolved = resolveSize(info, g_fidPixelY, g_fidHeight, g_fidVerticalResolution, &p->height, &p->heightAbsolute) &&
               resolved;
  }
  if (p->colorSpace == kheliosNone) {
    if (p->format == kFormatScitex) {
      p->colorSpace = kheliosCMYK;
    } else if (!colorSpaceOfRecord(info, &p->colorSpace)) {
      return false;
    }
  }
  return resolved;
}

tResultCode CImageServerProcessor::convertAssetInContainer(IAssetAccess* source, IAssetInformation* info,
                                                           const CXString& parameters, IAssetAccess* destination,
                                                           int dialogAllowed, IAssetAccess** result) {
  *result = nullptr;
  // No dialog offers parameters on this system: without a string there is
  // nothing to convert to.
  if (parameters.isEmpty()) {
    if (!dialogAllowed) uerNoError(kErrBadParameter);
    return kcomFailure;
  }
  tParameters parsed;
  if (!parseParameterString(parameters, &parsed)) return kcomFailure;
  CXString completed = parameters;
  if (info && ((parsed.sizeGiven && (!parsed.widthAbsolute || !parsed.heightAbsolute)) ||
               parsed.colorSpace == kheliosNone)) {
    if (!completeParameters(info, &parsed)) return kcomFailure;
    createParameterString(parsed, &completed);
  }
  CInterfacePtr<IAssetAccess> created;
  if (!source || !destination || !createDestinationAsset(source, completed, destination, &created)) return kcomFailure;
  CInterfacePtr<IDataStream> converted;
  CInterfacePtr<IDataStream> target;
  const bool copied = convertedStream(source, info, completed, &converted) &&
                      created->getDataStream(1, &target) == kcomSuccess && target &&
                      converted->setPos(0) == kcomSuccess && target->setPos(0) == kcomSuccess &&
                      target->setSize(0) == kcomSuccess && copyStream(converted, target);
  target = nullptr;
  if (!copied) {
    uerNoError(kErrConversion);
    CuerSilentScope silent;
    created->deleteAsset();
    return kcomFailure;
  }
  *result = created.detach();
  return kcomSuccess;
}

bool CImageServerProcessor::convertedStream(IAssetAccess* source, IAssetInformation* info, const CXString& parameters,
                                            IDataStream** result) {
  *result = nullptr;
  if (!isLocalAsset(source, m_storeMgr)) {
    CInterfacePtr<IDataStream> reply;
    if (callRemoteModule(m_remoteModule, m_remoteStreams, info, parameters, &reply) && setErrorFromStream(reply, 1)) {
      *result = reply.detach();
      return true;
    }
  }
  CInterfacePtr<IDataStream> errors;
  if (convertLocalAsset(source, parameters, m_storeMgr, heliosToolTimeLimit(m_options), &errors)) {
    *result = errors.detach();
    return true;
  }
  if (errors) setErrorFromStream(errors, 0);
  return false;
}

bool CImageServerProcessor::createDestinationAsset(IAssetAccess* source, const CXString& parameters,
                                                   IAssetAccess* destination, IAssetAccess** asset) {
  *asset = nullptr;
  unsigned short* name = nullptr;
  unsigned short* extension = nullptr;
  unsigned short* macType = nullptr;
  unsigned short* macCreator = nullptr;
  CInterfacePtr<IAssetAccess> temporary;
  if (!m_storeMgr ||
      getDestinationInfo(source, parameters, &name, &extension, &macType, &macCreator) != kcomSuccess ||
      m_storeMgr->createTempAssetAccessFromData(&name, nullptr, nullptr, &macType, &macCreator, &extension, nullptr,
                                                nullptr, &temporary) != kcomSuccess ||
      !temporary) {
    disposeAll(&name, &extension, &macType, &macCreator);
    return false;
  }
  disposeAll(&name, &extension, &macType, &macCreator);
  const bool created =
      destination->createRelatedAsset(ID_AssetRelationContains, 0, temporary, asset) == kcomSuccess && *asset;
  temporary->deleteAsset();
  return created;
}

tResultCode CImageServerProcessor::getDestinationInfo(IAssetAccess* source, const CXString& parameters,
                                                      unsigned short** name, unsigned short** extension,
                                                      unsigned short** macType, unsigned short** macCreator) {
  unsigned short* sourceName = nullptr;
  CInterfacePtr<IAssetAccess2> original;
  if (!source) return kcomFailure;
  if (source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original)) != kcomSuccess || !original ||
      original->getAssetOriginalName(&sourceName) != kcomSuccess || !sourceName) {
    uStringDispose(sourceName);
    sourceName = nullptr;
    if (source->getNameInContainer(&sourceName) != kcomSuccess || !sourceName) return kcomFailure;
  }
  const CXString text(sourceName);
  uStringDispose(sourceName);
  return getDestinationInfoByName(text, parameters, name, extension, macType, macCreator);
}

tResultCode CImageServerProcessor::getDestinationInfoByName(const CXString& sourceName, const CXString& parameters,
                                                            unsigned short** name, unsigned short** extension,
                                                            unsigned short** macType, unsigned short** macCreator) {
  *name = *extension = *macType = *macCreator = nullptr;
  tParameters parsed;
  unsigned short* units = nullptr;
  if (!parseParameterString(parameters, &parsed) || parsed.format >= kheliosImageTypeCount ||
      !sourceName.getNewUString(&units)) {
    return kcomFailure;
  }
  const std::u16string source(reinterpret_cast<const char16_t*>(units));
  uStringDispose(units);
  const tImageTypeEntry& row = g_imageTypeMap[parsed.format];
  if (!newUText(destinationName(source, row.extension), name) || !CXString(row.extension).getNewUString(extension) ||
      !CXString(row.macType).getNewUString(macType) || !CXString(row.macCreator).getNewUString(macCreator)) {
    disposeAll(name, extension, macType, macCreator);
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CImageServerProcessor::handleMessage(const _GUID& module, IDataStream* request, IDataStream* reply) {
  if (module != CLSID_ImageServerProcessor) return kcomFailure;
  unsigned char** pack = nullptr;
  u32 message = 0;
  const bool read = readRequest(request, &pack, &message);
  upkDispose(pack);
  if (!read) return kcomFailure;
  if (message != kMessageProfiles) {
    uerNoError(kErrBadParameter);
    return kcomFailure;
  }
  return handleGetICCProfileList(reply) ? kcomSuccess : kcomFailure;
}

int CImageServerProcessor::handleGetICCProfileList(IDataStream* reply) {
  CCthLockGuard<CCthSimpleLock> guard(m_profileListLock);
  CXString installation;
  if (!reply || !getHeliosInstallPath(&installation) || !isFolder(installation.getUTF8String())) return 0;
  const std::string profiles = installation.getUTF8String() + "/var/ICC-Profiles";
  if (!isFolder(profiles)) return 0;
  unsigned char** list = nullptr;
  if (!upkNewRec(&list)) return 0;
  CICCProfileList(m_fileSharing).parseDir(profiles.c_str(), list);
  const bool written = CXPVReader::packToStream(list, reply);
  upkDispose(list);
  return written;
}

tResultCode CImageServerProcessor::handleOpenDataStream(const _GUID& module, IDataStream* request,
                                                        IDataStream** reply) {
  *reply = nullptr;
  if (module != CLSID_ImageServerProcessor) return kcomFailure;
  CCthLockGuard<CCthSimpleLock> guard(m_conversionLock);
  unsigned char** pack = nullptr;
  u32 message = 0;
  tResultCode answer = kcomFailure;
  if (readRequest(request, &pack, &message)) {
    if (message != kMessageConvert) {
      uerNoError(kErrBadParameter);
    } else if (handleConvertLocal(pack, m_storeMgr, heliosToolTimeLimit(m_options), request, reply)) {
      answer = kcomSuccess;
    }
  }
  upkDispose(pack);
  return answer;
}

tResultCode CImageServerProcessor::readAssetInformation(IAssetAccess* asset, IAssetInformation*) {
  if (!CXPVReader::isXPVAsset(asset)) return kcomSuccess;
  uerNoError(kErrXPVNotCataloged);
  return kcomFailure;
}

#define IMAGE_SERVER_CALL(Part, call)                 \
  ORVAN_METHOD_PROLOGUE(CImageServerProcessor, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IRemoteHandler)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IRemoteHandler2)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IAssetMetadata)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IExternalMetadata)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CImageServerProcessor, IAssetProcessor)

tResultCode CImageServerProcessor::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  IMAGE_SERVER_CALL(IPlugInModule, initialize(host, options));
}
tResultCode CImageServerProcessor::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  return getModuleString(kNameString, language).getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CImageServerProcessor::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CImageServerProcessor::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
tResultCode CImageServerProcessor::XIPlugInModule::hasSetup() { return 1; }
tResultCode CImageServerProcessor::XIPlugInModule::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}

tResultCode CImageServerProcessor::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset,
                                                                           IAssetInformation* info,
                                                                           unsigned short* parameters,
                                                                           IAssetAccess* container,
                                                                           IAssetAccess** converted) {
  IMAGE_SERVER_CALL(IAssetConvert2, convertAssetInContainer(asset, info, textOf(parameters), container, 1, converted));
}

// No dialog chooses parameters on this system.
tResultCode CImageServerProcessor::XIAssetConvert3::getParameters(unsigned short** parameters) {
  *parameters = nullptr;
  return kcomFailure;
}

tResultCode CImageServerProcessor::XIAssetConvert4::getDestinationInfo(IAssetAccess* asset, unsigned short* parameters,
                                                                       unsigned short** name,
                                                                       unsigned short** extension,
                                                                       unsigned short** macType,
                                                                       unsigned short** macCreator) {
  IMAGE_SERVER_CALL(IAssetConvert4,
                    getDestinationInfo(asset, textOf(parameters), name, extension, macType, macCreator));
}
tResultCode CImageServerProcessor::XIAssetConvert4::getDestinationInfoByName(unsigned short* sourceName,
                                                                             unsigned short* parameters,
                                                                             unsigned short** name,
                                                                             unsigned short** extension,
                                                                             unsigned short** macType,
                                                                             unsigned short** macCreator) {
  IMAGE_SERVER_CALL(IAssetConvert4, getDestinationInfoByName(textOf(sourceName), textOf(parameters), name, extension,
                                                             macType, macCreator));
}

tResultCode CImageServerProcessor::XIRemoteHandler::handleMessage(_GUID module, unsigned short*,
                                                                  IDataStream* request, IDataStream* answer) {
  IMAGE_SERVER_CALL(IRemoteHandler, handleMessage(module, request, answer));
}
tResultCode CImageServerProcessor::XIRemoteHandler2::handleOpenDataStream(_GUID module, unsigned short*,
                                                                          IDataStream* request, int,
                                                                          IDataStream** stream) {
  IMAGE_SERVER_CALL(IRemoteHandler2, handleOpenDataStream(module, request, stream));
}

// As a store the processor catalogs nothing; it keeps XPV previews out.
tResultCode CImageServerProcessor::XIAssetStore::countSupportedRelations(unsigned int*) { return kcomNotImplemented; }
tResultCode CImageServerProcessor::XIAssetStore::getIndSupportedRelation(unsigned int, _GUID*) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::getRelationNames(_GUID, unsigned int, unsigned short**,
                                                                  unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  IMAGE_SERVER_CALL(IAssetStore, readAssetInformation(access, info));
}
tResultCode CImageServerProcessor::XIAssetStore::createAssetRef(IAssetAccess*, IAssetRef**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::createAssetRefFromStream(IDataStream*, IAssetRef**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::createAssetAccess(_GUID, unsigned int, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::browseForAsset(unsigned int, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::browseForMultipleAssets(unsigned int, unsigned short*,
                                                                         IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::canBrowseForAsset(unsigned int) { return 1; }
tResultCode CImageServerProcessor::XIAssetStore::canBrowseForMultipleAssets(unsigned int) { return 1; }
tResultCode CImageServerProcessor::XIAssetStore::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::canCreateAssetRef() { return 1; }
tResultCode CImageServerProcessor::XIAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode CImageServerProcessor::XIAssetStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CImageServerProcessor::XIAssetStore::writeAssetInformation(IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode CImageServerProcessor::XIAssetMetadata::readAssetInformation(IAssetAccess*, void*, unsigned int, int,
                                                                        IAssetInformation*) {
  return kcomSuccess;
}
tResultCode CImageServerProcessor::XIAssetMetadata::writeAssetInformation(void*, unsigned int, int,
                                                                         IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode CImageServerProcessor::XIExternalMetadata::isExternalMetadata(IAssetAccess* asset, int* is) {
  *is = CXPVReader::isXPVAsset(asset) ? 1 : 0;
  return kcomSuccess;
}
tResultCode CImageServerProcessor::XIExternalMetadata::getExternalMetadata(IAssetAccess* asset, int,
                                                                          IAssetAccess** sideCar) {
  return CXPVReader::getXPVAssetAccess(asset, sideCar) ? kcomSuccess : kcomFailure;
}

tResultCode CImageServerProcessor::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
// No dialog chooses parameters on this system; the output pack is left as
// it is.
tResultCode CImageServerProcessor::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) {
  return kcomFailure;
}

tResultCode CImageServerProcessor::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation* info,
                                                                  IPackSDK* parameters, int, IAssetAccess* destination,
                                                                  int dialogAllowed, int* done, IAssetAccess** result) {
  IMAGE_SERVER_CALL(IAssetProcessor,
                    processAsset(source, info, parameters, destination, dialogAllowed, done, result));
}
tResultCode CImageServerProcessor::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

#undef IMAGE_SERVER_CALL
