// The asset-handling sets and the user-manager set (CAssetHandlingSets.h).

#include "CAssetHandlingSets.h"

#include <new>

#include "preferences/AssetFormatPacks.h"
#include "CAppEnv.h"
#include "CGUIDUtils.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IPlugInModule.h"
#include "comsComponentsFactory.h"

namespace {

// The user-record filter and the user-record metadata bridge.
constexpr char kUserRecordFilter[] = "{661B4FF1-DA99-11d6-B6BE-0050BAEBA6C7}";
constexpr char kUserRecordMetadataBridge[] = "{A09947F1-4D57-11d7-B71A-0050BAEBA6C7}";

constexpr unsigned kSetName = "SNam"_4cc;

int newRecord(IPack** pack) { return !comFailed(createRecPackInstance(pack)); }
int newList(IPack** pack) { return !comFailed(createListPackInstance(pack)); }

// The module with the class ID `classID` (text) that the session's default
// environment has loaded, through `manager` of the environment.
template <class tManager>
int loadedModule(CVelmoraSession* session, const char* classID, tManager manager, IPlugInModule** module) {
  CInterfacePtr<CAppEnv> env;
  _GUID id;
  return session && CGUIDUtils::convertStringToGUID(CXString(classID), &id) &&
         session->getAppEnv(CXString(), CXString(), 0, 0, nullptr, &env) && manager(env.operator->()) &&
         !comFailed(manager(env.operator->())->getModule(id, module)) && *module;
}

}  // namespace

CAssetHandlingSets::CAssetHandlingSets() : CObjectHeap("AssetHandlingSets"), CPrefsSetList("AssetHandlingSets") {}

int CAssetHandlingSets::createAssetHandlingSets(CVelmoraSession* session, int childReference,
                                                CAssetHandlingSets** out) {
  return handOutInitialized(new (std::nothrow) CAssetHandlingSets, out, session, childReference, "AHST"_4cc, 0);
}

int CAssetHandlingSets::createDefaultSetPack(IPack** out) { return CPrefsSetList::createDefaultSetPack(out); }

int CAssetHandlingSets::getSet(const CXString& name, CAssetHandlingSet** set) {
  if (name.isEmpty() && !set) return 0;
  if (name.isEmpty() && getDefaultSet(set)) return 1;
  CInterfacePtr<IPack> pack;
  const int found = name.equals(CXString(kUserManagerSetName), kStringCompareIgnoreCase)
                        ? getUserManagerSet(&pack)
                        : getPackForSet(name, kEmptyNameNewDefault, &pack, nullptr);
  return found &&
         (!set || CAssetHandlingSet::createAssetHandlingSet(peekVelmoraSession(), childReference(), pack, set));
}

int CAssetHandlingSets::getDefaultSet(CAssetHandlingSet** set) {
  CInterfacePtr<IPack> pack;
  return getDefaultSetPack(&pack) && pack &&
         CAssetHandlingSet::createAssetHandlingSet(peekVelmoraSession(), childReference(), pack, set);
}

int CAssetHandlingSets::getUserManagerSet(IPack** out) {
  CInterfacePtr<IPack> set;
  CInterfacePtr<IPack> formats;
  CInterfacePtr<IPack> modules;
  if (!newRecord(&set) || comFailed(set->putString(kSetName, CXString(kUserManagerSetName))) ||
      comFailed(set->putLong("IDEF"_4cc, 0)) || comFailed(set->putLong("CUnF"_4cc, 0)) ||
      comFailed(set->putLong("AANF"_4cc, 0)) || !getFormatList(kUserRecordFilter, &formats) ||
      comFailed(set->putPack("AHFo"_4cc, formats)) || !getModuleList(kUserRecordMetadataBridge, &modules) ||
      comFailed(set->putPack("AAMD"_4cc, modules))) {
    return 0;
  }
  *out = set.detach();
  return 1;
}

int CAssetHandlingSets::getFormatList(const char* filterClassID, IPack** out) {
  CInterfacePtr<IPack> list;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IFilter1> filter;
  unsigned count = 0;
  if (!newList(&list) ||
      !loadedModule(
          peekVelmoraSession(), filterClassID, [](CAppEnv* env) { return env->filterMgr.operator IFilterMgr*(); },
          &module) ||
      comFailed(module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&filter))) || !filter ||
      comFailed(filter->countSupportedFormats(&count))) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    if (!getIndFormatPack(filter, filterClassID, i, &entry) || comFailed(list->appendPack(entry))) return 0;
  }
  *out = list.detach();
  return 1;
}

int CAssetHandlingSets::getIndFormatPack(IFilter1* filter, const char* filterClassID, unsigned index, IPack** out) {
  CInterfacePtr<IPack> entry;
  CXString name;
  CXString extension;
  CXString macType;
  if (!newRecord(&entry) || comFailed(entry->putLong("FAct"_4cc, 1)) ||
      comFailed(entry->putLong("FIDX"_4cc, int(index))) || comFailed(entry->putLong("FSta"_4cc, 1)) ||
      comFailed(entry->putString("UID "_4cc, CXString(filterClassID))) ||
      !takeLocalizedText([&](unsigned language,
                             unsigned short** units) { return filter->getIndSupportedFormat(index, language, units); },
                         &name) ||
      !takeText([&](unsigned short** units) { return filter->getIndDefaultExtension(index, units); }, &extension) ||
      !takeText([&](unsigned short** units) { return filter->getIndDefaultMacType(index, units); }, &macType) ||
      comFailed(entry->putString("FFFN"_4cc, name)) || comFailed(entry->putString("FFFE"_4cc, extension)) ||
      comFailed(entry->putString("FFMT"_4cc, macType))) {
    return 0;
  }
  *out = entry.detach();
  return 1;
}

int CAssetHandlingSets::getModuleList(const char* moduleClassID, IPack** out) {
  CInterfacePtr<IPack> list;
  CInterfacePtr<IPack> entry;
  CInterfacePtr<IPlugInModule> module;
  CXString name;
  if (!newList(&list) || !newRecord(&entry) || comFailed(entry->putString("UID "_4cc, CXString(moduleClassID))) ||
      comFailed(entry->putLong("APMA"_4cc, 1)) ||
      !loadedModule(
          peekVelmoraSession(), moduleClassID,
          [](CAppEnv* env) { return env->assetStoreMgr.operator IAssetStoreMgr*(); }, &module) ||
      !takeLocalizedText([&](unsigned language, unsigned short** units) { return module->getUIName(language, units); },
                         &name) ||
      comFailed(entry->putString("MNam"_4cc, name)) || comFailed(list->appendPack(entry))) {
    return 0;
  }
  *out = list.detach();
  return 1;
}
