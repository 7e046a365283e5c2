// Format entry packs and the temporary options tree of one asset-handling
// set (AssetFormatPacks.h).

#include "preferences/AssetFormatPacks.h"

#include "CBasePrefs.h"
#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "CVelmora.h"
#include "FourCharCode.h"
#include "IFormatEntry.h"
#include "IPack.h"
#include "guidToString.h"

namespace {

// The format's name in the library's language, else in language 0.
int formatName(IFormatEntry* entry, CXString* name) {
  return takeLocalizedText([&](unsigned language, unsigned short** units) { return entry->getUIName(language, units); },
                           name);
}

// The entry's active value and whether its filter has the format: an entry
// the manager counts inactive keeps its stored flag.
int activity(IFormatEntry* entry, IFormatEntry2* entry2, int* active, int* available) {
  *available = 1;
  return !comFailed(entry->getActive(active)) &&
         (*active || (!comFailed(entry2->getActiveOnly(active)) && !comFailed(entry2->getAvailable(available))));
}

// A copy of `source` to store in the tree, so that the caller's pack stays
// its own; an empty list for a null source.
int copyOrEmptyList(IPack* source, IPack** copy) {
  return source ? !comFailed(source->createCopy(copy)) : CBasePrefs::createListPack(copy);
}

}  // namespace

int newFormatPack(IFormatEntry* entry, IPack** out) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IFormatEntry2> entry2;
  CXString name;
  CXString extension;
  CXString macType;
  CXString identifier;
  CXString filter;
  int active = 0;
  int available = 0;
  unsigned index = 0;
  _GUID filterID;
  if (!entry || !CBasePrefs::createRecPack(&pack) ||
      comFailed(entry->QueryInterface(IID_IFormatEntry2, reinterpret_cast<void**>(&entry2))) || !entry2 ||
      !formatName(entry, &name) ||
      !takeText([&](unsigned short** units) { return entry->getDefaultExtension(units); }, &extension) ||
      !takeText([&](unsigned short** units) { return entry->getDefaultMacType(units); }, &macType) ||
      !activity(entry, entry2, &active, &available) || comFailed(entry->getFormatIndexInFilter(&index)) ||
      comFailed(entry2->getIdentifier(&identifier)) || comFailed(entry->getFilterClassID(&filterID)) ||
      !guidToString(filterID, &filter, 0)) {
    return 0;
  }
  const int state = (available ? 1 : 0) + (available && !comFailed(entry->hasSetup()) ? 2 : 0);
  if (comFailed(pack->putString("FFFN"_4cc, name)) || comFailed(pack->putString("FFFE"_4cc, extension)) ||
      comFailed(pack->putString("FFMT"_4cc, macType)) || comFailed(pack->putLong("FAct"_4cc, active)) ||
      comFailed(pack->putLong("FIDX"_4cc, int(index))) || comFailed(pack->putString("FFID"_4cc, identifier)) ||
      comFailed(pack->putString("UID "_4cc, filter)) || comFailed(pack->putLong("FSta"_4cc, state))) {
    return 0;
  }
  *out = pack.detach();
  return 1;
}

int createTempOptions(IPack* formatList, int addNewFormats, IPack* moduleOptions, CXString* setName, IPack** out) {
  _GUID id;
  CXString name;
  CInterfacePtr<IPack> root;
  CInterfacePtr<IPack> server;
  CInterfacePtr<IPack> sets;
  CInterfacePtr<IPack> set;
  CInterfacePtr<IPack> formats;
  CInterfacePtr<IPack> modules;
  if (!moduleOptions || !CGUIDUtils::createGUID(&id) || !guidToString(id, &name, 0) ||
      !CBasePrefs::createRecPack(&root) || !CBasePrefs::createRecPack(&server) || !CBasePrefs::createListPack(&sets) ||
      !CBasePrefs::createRecPack(&set) || !copyOrEmptyList(formatList, &formats) ||
      comFailed(moduleOptions->createCopy(&modules)) || comFailed(set->putString("SNam"_4cc, name)) ||
      comFailed(set->putLong("AANF"_4cc, addNewFormats)) || comFailed(set->putPack("AHFo"_4cc, formats)) ||
      comFailed(set->putPack("MoPr"_4cc, modules)) || comFailed(sets->appendPack(set)) ||
      comFailed(server->putPack("AHST"_4cc, sets)) || comFailed(root->putPack("SSET"_4cc, server))) {
    return 0;
  }
  *setName = name;
  *out = root.detach();
  return 1;
}
