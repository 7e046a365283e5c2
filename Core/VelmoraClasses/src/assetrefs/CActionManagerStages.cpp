// The three stages of an asset action (CActionManager.h) and the module
// application behind each: every record runs through the whole processor
// chain before the next starts, the packers then package all processed
// assets, and one saver delivers the result.

#include <memory>

#include "CActionCataloger.h"
#include "CActionManager.h"
#include "CAssetAccessCollections.h"
#include "CAssetHelper.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCollectionAssetAccess.h"
#include "CItemCollection.h"
#include "CStdMap.h"
#include "CStdPtrVector.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetAction.h"
#include "IAssetInformation.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "IProgress.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The selector's titles, resource strings of this library.
constexpr int kChooseProcessorTitle = 51005;
// The title codes are handed to AskForModule, which runs when a level names CLSID_ANY_MODULE
// instead of a fixed module.
constexpr int kChoosePackerTitle = 51006;
constexpr int kChooseSaverTitle = 51007;

// What the file format filter does with a record that does not match: it
// goes to the saver beside the package.
constexpr int kMismatchBesidePackage = 3;

// Reports a component's result code through uerNoError and passes on its return value, which the
// callers here use as their own failure result 0.
int moduleFailed(tResultCode result) { return uerNoError(int(result)); }

// An empty record pack for a level without parameters.
int createRecPackSDKInstance(IPackSDK** out) {
  CInterfacePtr<IPack> pack;
  // The pack is created through its IPack interface and handed out as IPackSDK. The local pointer
  // drops its own reference on return, so the caller holds the one that QueryInterface gave it.
  return !comFailed(createRecPackInstance(&pack)) &&
         !comFailed(pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(out)));
}

int accessOf(const tSingleAssetData& entry, IAssetAccess** access) {
  // An entry without an asset is an error here. ApplyThisProcessor allows such entries and
  // therefore tests for the asset before it calls this.
  if (!entry.asset) return uerNoError(kBadArgument);
  // A passed check is not enough, because the access itself must also have been delivered. Callers
  // may use it without a null test after a result of 1.
  return entry.asset->checkConsistency(nullptr, access) && *access;
}

// The members of a container asset, or none.
CInterfacePtr<IAssetAccessCollection> membersOf(IAssetAccess* access) {
  CInterfacePtr<IAssetAccessCollection> members;
  // A failed query means that the asset is no container, which is an ordinary answer and not an
  // error. Callers test the returned pointer.
  if (comFailed(access->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&members))))
    return CInterfacePtr<IAssetAccessCollection>();
  return members;
}

// The asset with its side-cars and, recursively, its contained assets with
// theirs, as one access: the asset itself when it has neither.
int createCollectionAssetAccess(IAssetAccess* access, CAppEnv* env, IAssetAccess** out) {
  CStdPtrVector<IAssetAccess*> bundle;
  // Side-cars go into the bundle first and the members follow, so the order is fixed: side-cars,
  // then contained assets in their container's order.
  if (!CAssetHelper::getAllSideCars(env, access, &bundle)) return 0;
  if (CInterfacePtr<IAssetAccessCollection> members = membersOf(access)) {
    unsigned count = 0;
    if (comFailed(members->getCount(&count))) return 0;
    for (unsigned index = 0; index < count; ++index) {
      CInterfacePtr<IAssetAccess> member;
      CInterfacePtr<IAssetAccess> bundled;
      // Each member is bundled by the same method before it is added, so nesting of any depth ends
      // up as accesses within accesses. A member that has side-cars of its own arrives here as one
      // access that already holds them.
      if (comFailed(members->get(index, &member)) || !createCollectionAssetAccess(member, env, &bundled) ||
          !bundle.add(bundled))
        return 0;
    }
  }
  if (bundle.isEmpty()) {
    *out = access;
    // The caller releases what it receives, whether that is a new bundle or the asset itself, so
    // the shared pointer needs a reference of its own.
    access->AddRef();
    return 1;
  }
  // The bundle holds the side-cars and bundled members, while the asset they belong to is passed
  // separately as the main access.
  return CCollectionAssetAccess::newObject(access, bundle, out);
}

// Appends the asset (when `addSelf`), its side-cars and its contained
// assets with theirs.
int addAssetToAssetCollection(IAssetAccess* access, CAppEnv* env, bool addSelf, IAssetAccessCollection2* collection) {
  CStdPtrVector<IAssetAccess*> sideCars;
  // With `addSelf` false the caller must already have appended the asset. ApplyThisSaver does so,
  // because it may have to append it together with its record.
  if ((addSelf && comFailed(collection->append(access))) || !CAssetHelper::getAllSideCars(env, access, &sideCars))
    return 0;
  for (unsigned index = 0; index < sideCars.size(); ++index) {
    CInterfacePtr<IAssetAccess> sideCar;
    if (!sideCars.get(index, &sideCar) || comFailed(collection->append(sideCar))) return 0;
  }
  CInterfacePtr<IAssetAccessCollection> members = membersOf(access);
  unsigned count = 0;
  // For an asset that is no container `members` is null and `count` stays 0, so the loop below is
  // skipped and the call still succeeds.
  if (members && comFailed(members->getCount(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> member;
    // Members are appended with `addSelf` true, which gives a flat list in depth-first order. An
    // asset A with side-car S and members M and N, where M has side-car T, yields A, S, M, T, N. A
    // failure part way leaves the earlier entries in the collection.
    if (comFailed(members->get(index, &member)) || !addAssetToAssetCollection(member, env, true, collection))
      return 0;
  }
  return 1;
}

// A stage without work passes its inputs on as they are.
int passOn(const CStdVector<tSingleAssetData>& in, CStdVector<tSingleAssetData>* out) {
  // The output is emptied before the input is read, so `in` and `out` must not be the same vector.
  if (!out->clear()) return 0;
  for (unsigned index = 0; index < in.size(); ++index) {
    tSingleAssetData entry;
    if (!in.get(index, &entry) || !out->add(entry)) return 0;
  }
  return 1;
}

// Looks up the active module for an ID and type and hands it out as the interface `iid`, which
// must be the interface ID of T because the result is written through a cast pointer. On success
// the caller owns one reference.
template <typename T>
int activeModule(CAppEnv* env, const _GUID& moduleID, tASMModuleType type, const _GUID& iid,
                 T** out) {
  CInterfacePtr<IPlugInModule> module;
  if (!env || !env->assetStoreMgr) return uerNoError(kBadArgument);
  const tResultCode found = env->assetStoreMgr->getActiveModule(moduleID, type, &module);
  // A lookup can succeed and still deliver no module. That case has no failure code of its own, so
  // kcomFailure is reported in its place.
  if (comFailed(found) || !module) return moduleFailed(comFailed(found) ? found : kcomFailure);
  const tResultCode asked = module->QueryInterface(iid, reinterpret_cast<void**>(out));
  return comFailed(asked) ? moduleFailed(asked) : 1;
}

// Wraps a module's result as an asset of `session`; a result that cannot be
// wrapped is deleted when it is temporary.
int wrapResult(CVelmoraSession* session, IAssetAccess* result, int temporary, CAsset** out) {
  // A null result skips the wrapping and the deletion, and ends in the kcomFailure report at the
  // bottom. A module that claims success without delivering an asset is thus still a failure.
  if (result && CAsset::newObject(session, session, nullptr, result, 1, out)) return 1;
  if (result && temporary) {
    // Only the cleanup runs in the silent scope. The failure that matters is that of newObject,
    // and the outcome of the deletion is not looked at.
    CuerSilentScope silent;
    result->deleteAsset();
  }
  return result ? 0 : moduleFailed(kcomFailure);
}

// The session a record's results belong to.
CInterfacePtr<CVelmoraSession> sessionOf(CItem* item, CVelmoraSession* fallback) {
  CInterfacePtr<CVelmoraSession> own;
  // A record without a session, or an entry without a record, falls back to the action's session.
  if (item && item->getVelmoraSession(&own)) return own;
  return CInterfacePtr<CVelmoraSession>(fallback);
}

// Copies the stored saver's value of `key`, when it has one.
int copyKey(IPack* from, unsigned key, IPack* to) {
  int has = 0;
  if (comFailed(from->hasKey(key, &has))) return 0;
  // A missing key counts as success, so `to` simply does not get it. Only a failing read or write
  // makes the copy fail.
  if (!has) return 1;
  // This key holds a nested pack. The other keys passed to this function are read and written as
  // booleans, so a key of another type needs a branch of its own.
  if (key == "CatS"_4cc) {
    CInterfacePtr<IPack> nested;
    return !comFailed(from->getPack(key, &nested)) && !comFailed(to->putPack(key, nested));
  }
  int value = 0;
  return !comFailed(from->getBool(key, &value)) && !comFailed(to->putBool(key, value));
}

}  // namespace

// ---- Processors

int CActionManager::applyProcessors(CAppEnv* env, const CStdVector<tSingleAssetData>& in, IProgress* progress,
                                    CStdVector<tSingleAssetData>* out, int* canceledOut) {
  // Without processors the output gets the inputs unchanged, so the packers can read it the same
  // way in both cases.
  if (in.isEmpty() || processors.isEmpty()) return passOn(in, out);
  int ownFlag = 0;
  // The loops below read the flag through this pointer, so a caller that passes null gets a local
  // flag and the code needs no further null tests.
  int* cancelFlag = canceledOut ? canceledOut : &ownFlag;
  CStdMap<int, CInterfacePtr<CAppEnv>> catalogEnvs;
  if (!out->clear()) return 0;
  for (unsigned index = 0; index < in.size() && !*cancelFlag; ++index) {
    tSingleAssetData input;
    tSingleAssetData result;
    if (!in.get(index, &input)) return failProcessors(out);
    // A record that failed the format filter skips the chain but keeps its place in the output.
    // What happens to it is decided by the later stages.
    if (!input.matchesFormatFilter) {
      result = input;
    } else if (!processRecord(env, &catalogEnvs, input, &result, cancelFlag)) {
      // With `continueOnError` the unprocessed input takes the place of the failed result, so the
      // output keeps one entry per record in the same order. If the second of three records fails,
      // the output is result 1, input 2, result 3.
      if (!continueOnError) return failProcessors(out);
      result = input;
    }
    // The result is not in `out` yet, so failProcessors would miss it and it has to be deleted
    // separately.
    if (!out->add(result)) {
      deleteAssetAndContainer(result);
      return failProcessors(out);
    }
    int progressCanceled = 0;
    // Progress advances by one per record, whether it was processed, filtered out or replaced by
    // its input. A progress object that fails either call is treated as not cancelled.
    if (progress && !comFailed(progress->addValue(1)) && !comFailed(progress->getCanceled(&progressCanceled)) &&
        progressCanceled) {
      setCanceled(cancelFlag);
      uerNoError(kUserCancelled);
      return failProcessors(out);
    }
  }
  // Whatever a cancelled chain made is of no more use.
  if (*cancelFlag) return failProcessors(out);
  return 1;
}

// The shared way out of applyProcessors on failure: the collected results are deleted before the
// vector is cleared, since clearing first would lose track of them.
int CActionManager::failProcessors(CStdVector<tSingleAssetData>* out) {
  deleteAssetsAndContainer(*out);
  out->clear();
  return 0;
}

// Finds the environment for one record. A given `env` serves every record; otherwise the record's
// catalog decides, found by way of its parent collection. The environments are kept by catalog ID,
// so 100 records from two catalogs need two getAppEnv calls.
int CActionManager::processorEnvOf(CAppEnv* env, CStdMap<int, CInterfacePtr<CAppEnv>>* catalogEnvs, CItem* item,
                                   CInterfacePtr<CAppEnv>& out) {
  if (env) {
    out = env;
    return 1;
  }
  CInterfacePtr<CItemCollection> parent;
  CInterfacePtr<CCatalog> catalog;
  int catalogID = 0;
  // Without a given environment a record is required, as the catalog is reached through it. An
  // entry without one fails here.
  if (!item || !item->getParent(&parent) || !parent->getParent(&catalog) || !catalog->getID(&catalogID)) return 0;
  // CInterfacePtr's own `&` yields the address of the raw pointer inside, while the map wants the
  // address of the smart pointer itself, hence std::addressof.
  if (catalogEnvs->contains(catalogID)) return catalogEnvs->get(catalogID, std::addressof(out));
  CXString resolved;
  return session->getAppEnv(CXString(), catalog, 0, 0, &resolved, &out) && catalogEnvs->put(catalogID, out);
}

// Sends one record through the processors in order, each one working on the result of the one
// before. With processors P1 and P2 and input A, P1 turns A into B and P2 turns B into C, which is
// handed out. A cancel between the steps ends the loop with success, and applyProcessors then
// discards the result because it tests the flag.
int CActionManager::processRecord(CAppEnv* env, CStdMap<int, CInterfacePtr<CAppEnv>>* catalogEnvs,
                                  const tSingleAssetData& input, tSingleAssetData* out, int* cancelFlag) {
  CInterfacePtr<CAppEnv> recordEnv;
  if (!processorEnvOf(env, catalogEnvs, input.item, recordEnv)) return 0;
  tSingleAssetData current = input;
  int first = 1;
  for (unsigned index = 0; index < processors.size() && !*cancelFlag; ++index) {
    tLevelActionData level;
    if (!processors.get(index, &level)) return 0;
    const tLevelActionData stored = level;
    tSingleAssetData next;
    const int applied = ApplyThisProcessor(level.moduleID, level.parameters, level.showUI, 0, recordEnv, first,
                                           current, &next, cancelFlag);
    // Later records use the module chosen and the pack made for this one.
    if (level != stored) processors.set(index, level);
    // The step's input is finished with whether or not the step succeeded, so it is handed over
    // before `applied` is tested. `next` replaces it only after that.
    deleteAssetAndContainer(current);
    if (!applied) return 0;
    current = next;
    first = 0;
  }
  *out = current;
  return 1;
}

// Runs one processor on one entry. `moduleID` and `parameters` are references because a module
// chosen by the user and a newly made pack are written back, and processRecord stores them for
// later records. A returned entry marked temporary still needs its folder, which then stays in
// place.
int CActionManager::ApplyThisProcessor(_GUID& moduleID, CInterfacePtr<IPackSDK>& parameters, int showUI, int,
                                       CAppEnv* env, int first, tSingleAssetData& in, tSingleAssetData* out,
                                       int* canceledOut) {
  if (moduleID == CLSID_ANY_MODULE && !AskForModule(kProcessorModules, kChooseProcessorTitle, moduleID, canceledOut))
    return 0;
  *out = tSingleAssetData();
  // The record and the filter result travel with the new asset. The later stages use them to
  // choose the session, to filter and to map accesses to records.
  out->item = in.item;
  out->matchesFormatFilter = in.matchesFormatFilter;
  CInterfacePtr<IAssetProcessor> processor;
  CInterfacePtr<IAssetAccess> folder;
  if (!activeModule(env, moduleID, kASMAssetProcessor, IID_IAssetProcessor, &processor) ||
      !createTemporaryFolder(env, &folder))
    return 0;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetPackaging> packaging;
  CInterfacePtr<IAssetAccess> result;
  int temporary = 0;
  // An entry without an asset is let through, and the processor is then called with a null access.
  // The pack is made first, so both branches below find one.
  int applied = (parameters || createRecPackSDKInstance(&parameters)) && (!in.asset || accessOf(in, &access));
  if (applied && access &&
      !comFailed(processor->QueryInterface(IID_IAssetPackaging, reinterpret_cast<void**>(&packaging)))) {
    // A processor that packages gets each asset alone, with what belongs
    // to it.
    CInterfacePtr<IAssetAccessCollection2> collection;
    CInterfacePtr<IAssetAccess> bundle;
    applied = CAssetCollection2::newObject(&collection) && createCollectionAssetAccess(access, env, &bundle) &&
              !comFailed(collection->append(bundle)) &&
              packageInto(packaging, moduleID, parameters, folder, showUI, collection, nullptr, &result);
    // A package is written to the temporary folder, so a successful one counts as temporary. A
    // plain processor reports this itself through processAsset.
    temporary = applied;
  } else if (applied) {
    CInterfacePtr<IAssetInformation> info;
    applied = CCatalogerAssetTag::newObject(assetHandlingSetName, CXString(), nullptr, in.item, -1,
                                            kCatalogerAssetTagReadOnly, nullptr, nullptr, IID_IAssetInformation,
                                            reinterpret_cast<void**>(&info));
    const tResultCode processed =
        applied ? processor->processAsset(access, info, parameters, first, folder, showUI, &temporary, &result)
                : kcomFailure;
    if (applied && comFailed(processed)) applied = moduleFailed(processed);
    // processAsset may have set the flag before it failed, so it is cleared to make the folder go.
    if (!applied) temporary = 0;
  }
  // wrapResult deletes a temporary result it cannot wrap. Clearing both flags afterwards sends the
  // folder the same way.
  if (applied && !wrapResult(sessionOf(in.item, session), result, temporary, &out->asset)) {
    applied = 0;
    temporary = 0;
  }
  // The folder outlives this call only when a temporary result may lie in it. A failed step, or a
  // result stored elsewhere, leaves nothing here that is still needed.
  if (!applied || !temporary) {
    deleteTemporaryFolder(folder);
  } else {
    out->isTemporary = 1;
  }
  return applied;
}

// ---- Packers

int CActionManager::packageInto(IAssetPackaging* packaging, const _GUID& moduleID, CInterfacePtr<IPackSDK>& parameters,
                                IAssetAccess* folder, int showUI, IAssetAccessCollection2* collection,
                                int* packagerCanceled, IAssetAccess** result) {
  // The parameters are checked against the module before each packaging call, also when the pack
  // was just created empty. A pack made here reaches the caller through the reference.
  if ((!parameters && !createRecPackSDKInstance(&parameters)) || !validateParameters(moduleID, parameters)) return 0;
  const tResultCode packaged =
      packaging->packageAssets(collection, parameters, folder, showUI, nullptr, packagerCanceled, result);
  return comFailed(packaged) ? moduleFailed(packaged) : 1;
}

// Packs the processed assets in a chain: the first packer gets all inputs, and each later one gets
// the package made before it. With the filter mode set to keep mismatches beside the package,
// inputs A (matching) and B (not matching) and a package P made from A give the output P, B.
int CActionManager::applyPackagers(const CStdVector<tSingleAssetData>& in, CStdVector<tSingleAssetData>* out) {
  if (canceled) return 0;
  if (in.isEmpty() || packers.isEmpty()) return passOn(in, out);
  CStdVector<tSingleAssetData> package;
  for (unsigned index = 0; index < packers.size() && !canceled; ++index) {
    tLevelActionData level;
    tSingleAssetData made;
    // While `package` is empty no packer has made anything yet, so the original inputs are used.
    // This also holds for a second packer when the first had nothing to pack.
    if (!packers.get(index, &level) ||
        !ApplyThisPacker(level.moduleID, level.parameters, level.showUI, 0, package.isEmpty() ? in : package,
                         &made)) {
      deleteAssetsAndContainer(package);
      return 0;
    }
    // A packer that found no matching input succeeds without an asset, and the current package
    // stays as it is.
    if (!made.asset) continue;
    // Each later packer packages the previous package alone.
    deleteAssetsAndContainer(package);
    // `made` belongs to no vector until the add succeeds, so a failure has to delete it here.
    if (!package.clear() || !package.add(made)) {
      deleteAssetAndContainer(made);
      return 0;
    }
  }
  if (!passOn(package, out)) return 0;
  for (unsigned index = 0; fileFormatErrorMode == kMismatchBesidePackage && index < in.size(); ++index) {
    tSingleAssetData input;
    // These inputs were skipped by ApplyThisPacker in the same mode, so they are not delivered
    // twice. In other modes the packer took them in and this loop does not run.
    if (!in.get(index, &input) || (!input.matchesFormatFilter && !out->add(input))) return 0;
  }
  return 1;
}

int CActionManager::ApplyThisPacker(_GUID& moduleID, CInterfacePtr<IPackSDK>& parameters, int showUI, int,
                                    const CStdVector<tSingleAssetData>& in, tSingleAssetData* out) {
  if (moduleID == CLSID_ANY_MODULE && !AskForModule(kPackerModules, kChoosePackerTitle, moduleID, nullptr)) return 0;
  *out = tSingleAssetData();
  CInterfacePtr<IAssetPackaging> packaging;
  CInterfacePtr<IAssetAccessCollection2> collection;
  // Packers are looked up as asset processors and differ from plain ones by supporting
  // IAssetPackaging. A module without that interface fails here.
  if (!activeModule(appEnv, moduleID, kASMAssetProcessor, IID_IAssetPackaging, &packaging) ||
      !CAssetCollection2::newObject(&collection))
    return 0;
  int count = 0;
  for (unsigned index = 0; index < in.size(); ++index) {
    tSingleAssetData input;
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<IAssetAccess> bundle;
    if (!in.get(index, &input)) return 0;
    // Only this one mode leaves mismatches out of the package. In any other mode they are packed
    // like the rest.
    if (!input.matchesFormatFilter && fileFormatErrorMode == kMismatchBesidePackage) continue;
    if (!accessOf(input, &access) || !createCollectionAssetAccess(access, appEnv, &bundle) ||
        comFailed(collection->append(bundle)))
      return 0;
    ++count;
  }
  // Success without an asset tells applyPackagers that there was nothing to pack. The folder is
  // made only after this point, so the returns above have none to remove.
  if (!count) return 1;
  CInterfacePtr<IAssetAccess> folder;
  CInterfacePtr<IAssetAccess> result;
  int packagerCanceled = 0;
  if (!createTemporaryFolder(appEnv, &folder)) return 0;
  if (!packageInto(packaging, moduleID, parameters, folder, showUI, collection, &packagerCanceled, &result) ||
      !wrapResult(session, result, 1, &out->asset)) {
    deleteTemporaryFolder(folder);
    return 0;
  }
  // The package is still handed out, but the member flag stops the remaining packers and makes
  // applySavers return 0.
  if (packagerCanceled) canceled = 1;
  out->isTemporary = 1;
  return 1;
}

// ---- The saver

int CActionManager::applySavers(const CStdVector<tSingleAssetData>& in, IAssetAccessCollection2* output,
                                CXString* targetPath) {
  // A cancelled run saves nothing. An empty input, by contrast, counts as saved, since the flag
  // below starts at 1.
  if (canceled) return 0;
  int saved = 1;
  if (!in.isEmpty()) {
    if (targetPath) {
      // ApplyThisSaver takes the module ID by non-const reference, because a selector may replace
      // it, so the constant is copied to a local first.
      _GUID store = CLSID_MultiPlatformFileStore;
      CInterfacePtr<IPackSDK> parameters;
      saved = targetParameters(*targetPath, &parameters) && ApplyThisSaver(store, parameters, 0, 0, 1, in, output);
    } else {
      // One saver per run: later saver levels are never applied.
      tLevelActionData first;
      // With no saver configured the get fails and so does the stage, unless a target path was
      // given.
      saved = savers.get(0, &first) &&
              ApplyThisSaver(first.moduleID, first.parameters, first.showUI, 0, 1, in, output);
    }
  }
  // The assets are handed over for deletion after the saver has run, whatever its outcome. The
  // saver reads from them, so this must not move up.
  deleteAssetsAndContainer(in);
  return saved;
}

// Builds file store parameters for a given path: a pack with a nested user pack that holds the
// path. Selected settings of the first stored saver are added, but only if that saver is the same
// file store, as another module's keys need not mean the same.
int CActionManager::targetParameters(const CXString& targetPath, IPackSDK** out) {
  CInterfacePtr<IPack> parameters;
  CInterfacePtr<IPack> user;
  if (comFailed(createRecPackInstance(&parameters)) || comFailed(createRecPackInstance(&user)) ||
      comFailed(user->putString("Path"_4cc, targetPath)) || comFailed(parameters->putPack("UPrm"_4cc, user)))
    return 0;
  tLevelActionData first;
  CInterfacePtr<IPack> stored;
  if (savers.get(0, &first) && first.moduleID == CLSID_MultiPlatformFileStore && first.parameters &&
      !comFailed(first.parameters->QueryInterface(IID_IPack, reinterpret_cast<void**>(&stored)))) {
    // The two cataloging keys are taken over only when `catalogingMarker` is set. Keys that the
    // stored pack lacks are left out without an error.
    if (!copyKey(stored, "OExF"_4cc, parameters) ||
        (catalogingMarker && (!copyKey(stored, "CatA"_4cc, parameters) || !copyKey(stored, "CatS"_4cc, parameters))))
      return 0;
  }
  return !comFailed(parameters->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(out)));
}

// Collects the inputs with their side-cars and members in one collection and gives it to one saver
// in a single call. Records are mapped only without packers, because a package may stand for many
// records.
int CActionManager::ApplyThisSaver(_GUID& moduleID, CInterfacePtr<IPackSDK>& parameters, int showUI, int,
                                   int mapItems, const CStdVector<tSingleAssetData>& in,
                                   IAssetAccessCollection2* output) {
  // Without packers each input stands for one record.
  const int mapping = mapItems && packers.isEmpty();
  if (moduleID == CLSID_ANY_MODULE && !AskForModule(kSaverModules, kChooseSaverTitle, moduleID, nullptr)) return 0;
  CInterfacePtr<IAssetAction> action;
  CInterfacePtr<IAssetAccessCollection2> collection;
  CInterfacePtr<IAssetAccessRecordItemMap> itemMap;
  // `collection` and `itemMap` are two interfaces of the same object, so an access appended
  // through either one is in the list the saver sees.
  if (!activeModule(appEnv, moduleID, kASMAssetStore, IID_IAssetAction, &action) ||
      !CAssetCollection2::newObject(&collection) ||
      comFailed(collection->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&itemMap))))
    return 0;
  for (unsigned index = 0; index < in.size(); ++index) {
    tSingleAssetData input;
    CInterfacePtr<IAssetAccess> access;
    // The asset itself goes in first, with its record if mapping is on. Its side-cars and members
    // follow without a record, and `addSelf` is false so that the asset is not listed twice.
    if (!in.get(index, &input) || !accessOf(input, &access) ||
        comFailed(mapping ? itemMap->append(access, input.item) : collection->append(access)) ||
        !addAssetToAssetCollection(access, appEnv, false, collection))
      return 0;
  }
  // A pack made here stays local, so the caller's parameters remain unset. This differs from
  // packageInto, which writes it back.
  CInterfacePtr<IPackSDK> used = parameters;
  if (!used && !createRecPackSDKInstance(&used)) return 0;
  CInterfacePtr<IAssetActionCataloger> cataloger;
  CInterfacePtr<IAssetAction> catalogingAction;
  tResultCode done = kcomFailure;
  // Cataloging needs a target collection, `mapItems`, a saver that supports IAssetActionCataloger
  // and an action that could be made. If one of these is missing, the same collection goes through
  // the plain call below.
  if ((multiCollection || itemCollection) && mapItems &&
      !comFailed(action->QueryInterface(IID_IAssetActionCataloger, reinterpret_cast<void**>(&cataloger))) &&
      catalogingActionFor(&catalogingAction)) {
    done = cataloger->doAssetAction(collection, catalogingAction, used, showUI, output);
  } else {
    done = action->doAssetAction(collection, used, showUI, output);
  }
  return comFailed(done) ? moduleFailed(done) : 1;
}

// Creates the action that a cataloging saver runs on what it stores. A failure is no error for the
// caller, hence the silent scope.
int CActionManager::catalogingActionFor(IAssetAction** out) {
  // Without it the saver runs as a plain one.
  CuerSilentScope silent;
  return CActionCataloger::newObject(multiCollection, itemCollection, IID_IAssetAction, reinterpret_cast<void**>(out));
}
