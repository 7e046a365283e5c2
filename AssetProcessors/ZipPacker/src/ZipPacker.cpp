// The ZIP packer plug-in (ZipPacker.h).

#include "ZipPacker.h"

#include "CActionManager.h"
#include "ComponentCategories.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IProgress.h"
#include "IProgressSDK.h"
#include "ModuleIdentity.h"
#include "ZipDestinationArchive.h"
#include "ZipEntryEncoder.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
// Key under which a pack holds the parameter string; parametersOf looks it up.
constexpr u32 kParametersKey = "Parm"_4cc;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

bool failed(int32 result) { return comFailed(result); }

// Takes a collection or a single asset. Each source is packed at the root of the archive with its
// companion right after it. A cancel ends the loop with a result of 1, so convert has to ask the
// encoder as well.
int packSources(CZipEntryEncoder* encoder, IUnknown* source, IAssetInformation* info) {
  CInterfacePtr<IAssetAccessCollection2> collection;
  if (!failed(source->QueryInterface(IID_IAssetAccessCollection2, reinterpret_cast<void**>(&collection))) &&
      collection) {
    int count = 0;
    if (failed(collection->getCount(&count))) return 0;
    for (int index = 0; index < count && !encoder->cancelled(); ++index) {
      CInterfacePtr<IAssetAccess> asset;
      if (failed(collection->get(index, &asset)) || !encoder->convertLocalAsset(asset, CXString(), info) ||
          !encoder->packCompanion(asset, CXString())) {
        return 0;
      }
    }
    return 1;
  }
  CInterfacePtr<IAssetAccess> asset;
  return !failed(source->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&asset))) && asset &&
         encoder->convertLocalAsset(asset, CXString(), info) && encoder->packCompanion(asset, CXString());
}

// Without a default name in the resources the archive is named after the
// first source, as the destination information names it.
CXString firstSourceName(IUnknown* source) {
  CInterfacePtr<IAssetAccessCollection2> collection;
  CInterfacePtr<IAssetAccess> asset;
  if (!failed(source->QueryInterface(IID_IAssetAccessCollection2, reinterpret_cast<void**>(&collection))) &&
      collection) {
    if (failed(collection->get(0, &asset))) return CXString();
  } else if (failed(source->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&asset)))) {
    return CXString();
  }
  return getAssetName(asset);
}

// A null `out` means that the caller does not want this text, and counts as success.
int newText(const CXString& text, unsigned short** out) { return !out || text.getNewUString(out); }

// IProgress gets the total uncut, the other interface gets it narrowed to unsigned. The total
// counts steps of 64 KiB, so 32 bits still reach to 256 TiB of data.
void setMaximum(IProgressSDK* progress, u64 total) {
  CInterfacePtr<IProgress> wide;
  if (!failed(progress->QueryInterface(IID_IProgress, reinterpret_cast<void**>(&wide))) && wide) {
    wide->setMaxValue(total);
  } else {
    progress->setMaxValue(static_cast<unsigned>(total));
  }
}

}  // namespace

// The interfaces of this object. Each one listed here also has an ORVAN_IMPLEMENT_IUNKNOWN line
// below, and the two lists have to stay in step when an interface is added or removed.
ORVAN_BEGIN_INTERFACE_MAP(CZipPacker, COrvanTarget)
ORVAN_INTERFACE_PART(CZipPacker, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CZipPacker, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CZipPacker, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CZipPacker, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(CZipPacker, IID_IAssetPackaging, IAssetPackaging)
ORVAN_INTERFACE_PART(CZipPacker, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CZipPacker, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CZipPacker, CLSID_ZipPacker, "Orvan.AssetProcessor.Zip.1", "Orvan Zip AssetProcessor", 1,
                          kStoreCategories)

CZipPacker::CZipPacker() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the increase in the constructor, so the object leaves the module's usage count as it
// found it.
CZipPacker::~CZipPacker() { decreaseModuleUsage(__FILE__, __LINE__); }

// The one path behind convertAssetInContainer, packageAssets and processAsset: parse the
// parameters, open the destination, pack the sources, then finish or undo. `packed` carries the
// success from step to step, so a failure skips the later steps and ends at the undo. The output
// pointers, `info` and `progress` may be null.
tResultCode CZipPacker::convert(IUnknown* source, IAssetInformation* info, const CXString& parameters,
                                IAssetAccess* destination, int* created, IAssetAccess** archive,
                                IProgressSDK* progress, int* cancelled) {
  // Cleared before the first check, so that an early return leaves them defined too; `archive`
  // stays null on a failure or cancel.
  if (created) *created = 0;
  if (cancelled) *cancelled = 0;
  if (archive) *archive = nullptr;
  // An empty parameter string is refused. parametersOf fills in the defaults for its callers
  // beforehand, while convertAssetInContainer passes on what it was given.
  if (parameters.isEmpty() || !source || !destination) return kcomFailure;
  // Held until the method returns, so one object does one packing run at a time and further
  // callers wait.
  std::lock_guard<std::mutex> hold(m_lock);
  CZipPackerParams params;
  // Has to outlive the encoder, which keeps a pointer to its list.
  CZipDestinationArchive target;
  int packed = params.parseParameterString(parameters);
  // Switching resource support off overrides the Macintosh format, so neither MacBinary entries
  // nor companions are made.
  if (!params.macResourceSupport) params.macFormat = kzipMacNone;
  const CXString base = params.zipFileName.isEmpty() ? firstSourceName(source) : params.zipFileName;
  // assure gets the file name as the parameters give it, which may be empty, and separately the
  // name made from `base`, which falls back on the first source.
  packed = packed && !base.isEmpty() &&
           target.assure(m_storeMgr, destination, params.zipFileName, zipArchiveName(base, 0));
  // Made even after a failure, because cancelled() is asked below in either case.
  CZipEntryEncoder encoder(params, &target.list, m_storeMgr, progress);
  packed = packed && packSources(&encoder, source, info);
  // A cancel leaves `packed` at 1 and so needs its own test; finishing then would complete an
  // archive that lacks some of its sources.
  if (packed && !encoder.cancelled()) packed = target.finish();
  if (!packed || encoder.cancelled()) {
    target.undo();
    if (cancelled) *cancelled = encoder.cancelled();
    // A cancel is not an error: the caller gets success, with `cancelled` set and a null archive.
    if (packed) return kcomSuccess;
    uerNoError(kzipErrPackingFailed);
    return kcomFailure;
  }
  // 1 only when this run made a new asset; filling an empty file or extending an existing archive
  // gives 0.
  if (created) *created = target.mode == kzipNewArchive;
  // The added reference belongs to the caller, as `target` gives up its own when the method
  // returns.
  if (archive) {
    *archive = target.asset;
    (*archive)->AddRef();
  }
  target.list.removeAll();
  return kcomSuccess;
}

// Tells the name, extension, type and creator without packing anything. The base name is chosen as
// in convert: the file name from the parameters first, else the asset's name; with neither the
// call fails.
tResultCode CZipPacker::destinationInfo(const CXString& assetName, const CXString& parameters, unsigned short** name,
                                        unsigned short** extension, unsigned short** type,
                                        unsigned short** creator) {
  CZipPackerParams params;
  if (!params.parseParameterString(parameters)) return kcomFailure;
  const CXString base = params.zipFileName.isEmpty() ? assetName : params.zipFileName;
  if (base.isEmpty()) return kcomFailure;
  return newText(zipArchiveName(base, 0), name) && newText(CXString("zip"), extension) &&
                 newText(CXString("ZIP "), type) && newText(CXString("SITx"), creator)
             ? kcomSuccess
             : kcomFailure;
}

// Gets the parameter string for convert out of a pack. No pack, no such key and an empty text all
// lead to the defaults; 0 is kept for a pack that cannot be read.
int CZipPacker::parametersOf(IPackSDK* pack, CXString* out) {
  *out = CXString();
  if (pack) {
    CInterfacePtr<IPack> readable;
    if (failed(pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable))) || !readable) return 0;
    CuerSilentScope silent;
    int has = 0;
    // A parameter item that is not text is a pack this packer cannot read,
    // not one without parameters: packing it with the defaults would
    // silently ignore what the caller asked for.
    if (failed(readable->hasKey(kParametersKey, &has))) return 0;
    if (has && failed(readable->getString(kParametersKey, out))) return 0;
  }
  // Parsing an empty string sets the defaults, and createParametersString writes them out as text;
  // the empty string itself would be refused by convert.
  if (out->isEmpty()) {
    CZipPackerParams defaults;
    defaults.parseParameterString(CXString());
    defaults.createParametersString(out);
  }
  return 1;
}

// Hands an interface call on to the CZipPacker that the interface part belongs to, reached as
// pThis.
#define ZIP_PACKER_CALL(Part, call)        \
  ORVAN_METHOD_PROLOGUE(CZipPacker, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IAssetPackaging)
ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CZipPacker, IAssetProcessor)

tResultCode CZipPacker::XIPlugInModule::initialize(IUnknown* host, IOptions*) {
  ORVAN_METHOD_PROLOGUE(CZipPacker, IPlugInModule);
  // Drops the manager of an earlier call first, so that a failed initialize does not leave the old
  // one in use.
  pThis->m_storeMgr = nullptr;
  if (!host) return kcomFailure;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&pThis->m_storeMgr));
}
tResultCode CZipPacker::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CZipPacker::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CZipPacker::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CZipPacker::XIPlugInModule::hasSetup() { return 1; }
tResultCode CZipPacker::XIPlugInModule::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}

// Passes no progress object, so a run started here cannot be cancelled, and `created` is not asked
// for.
tResultCode CZipPacker::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info,
                                                                 unsigned short* parameters, IAssetAccess* container,
                                                                 IAssetAccess** converted) {
  ZIP_PACKER_CALL(IAssetConvert2, convert(asset, info, CXString(parameters), container, nullptr, converted, nullptr,
                                          nullptr));
}

tResultCode CZipPacker::XIAssetConvert3::getParameters(unsigned short**) { return kcomFailure; }

tResultCode CZipPacker::XIAssetConvert4::getDestinationInfo(IAssetAccess* asset, unsigned short* parameters,
                                                            unsigned short** name, unsigned short** extension,
                                                            unsigned short** type, unsigned short** creator) {
  ZIP_PACKER_CALL(IAssetConvert4,
                  destinationInfo(getAssetName(asset), CXString(parameters), name, extension, type, creator));
}
tResultCode CZipPacker::XIAssetConvert4::getDestinationInfoByName(unsigned short* assetName, unsigned short* parameters,
                                                                  unsigned short** name, unsigned short** extension,
                                                                  unsigned short** type, unsigned short** creator) {
  ZIP_PACKER_CALL(IAssetConvert4,
                  destinationInfo(CXString(assetName), CXString(parameters), name, extension, type, creator));
}

tResultCode CZipPacker::XIAssetPackaging::packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                                        IAssetAccess* destination, int, IProgressSDK* progress,
                                                        int* cancelled, IAssetAccess** archive) {
  ORVAN_METHOD_PROLOGUE(CZipPacker, IAssetPackaging);
  int count = 0;
  CXString text;
  // An empty collection is refused here, before the destination is touched.
  if (!assets || failed(assets->getCount(&count)) || count < 1 || !CZipPacker::parametersOf(parameters, &text)) {
    return kcomFailure;
  }
  if (progress) {
    u64 total = 0;
    for (int index = 0; index < count; ++index) {
      CInterfacePtr<IAssetAccess> asset;
      // An asset that cannot be had is left out of the total without an error; packSources fetches
      // it again and fails the run if it still cannot. Files of 10 and 200000 bytes make a total
      // of 1 + 4 = 5.
      if (!failed(assets->get(index, &asset)) && asset) total += calculateProgressSize(asset);
    }
    setMaximum(progress, total);
  }
  return pThis->convert(assets, nullptr, text, destination, nullptr, archive, progress, cancelled);
}

tResultCode CZipPacker::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
// Fails in keeping with hasParametersDialog, which answers that there is no dialog.
tResultCode CZipPacker::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) { return kcomFailure; }

// Unlike packageAssets it reports `created` but has no progress object to pass on, so the run goes
// through without a cancel. Unreadable parameters end the call before the destination is opened.
tResultCode CZipPacker::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation* info,
                                                       IPackSDK* parameters, int, IAssetAccess* destination,
                                                       int quiet, int* created, IAssetAccess** archive) {
  ORVAN_METHOD_PROLOGUE(CZipPacker, IAssetProcessor);
  CXString text;
  if (!CZipPacker::parametersOf(parameters, &text)) {
    if (!quiet) uerNoError(kzipErrBadParameter);
    return kcomFailure;
  }
  return pThis->convert(source, info, text, destination, created, archive, nullptr, nullptr);
}
tResultCode CZipPacker::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

#undef ZIP_PACKER_CALL
