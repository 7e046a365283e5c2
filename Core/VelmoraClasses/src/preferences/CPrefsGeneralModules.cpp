// The module lists of an asset-handling set (CPrefsGeneralModules.h).

#include "CPrefsGeneralModules.h"

#include <new>

#include "CGUIDUtils.h"
#include "FourCharCode.h"
#include "uerErrors.h"

namespace {

// The trailing blank belongs to the key, as these codes are four characters long.
constexpr unsigned kModuleID = "UID "_4cc;
constexpr unsigned kModuleName = "MNam"_4cc;
constexpr unsigned kActive = "APMA"_4cc;

constexpr char kGeneralModules[] = "PreferencesGeneralModules";
constexpr char kFilters[] = "PreferencesFilters";
constexpr char kMetadataBridges[] = "PreferencesMetadataBridges";
constexpr char kAssetProcessors[] = "PreferencesAssetProcessors";
constexpr char kAssetStorages[] = "PreferencesAssetStorages";

}  // namespace

// The derived list classes pass their own type name through here, so both bases carry the same
// name for one object. Apart from that name, they differ from this class only in the list key
// their create methods hand over.
CPrefsGeneralModules::CPrefsGeneralModules(const char* typeName) : CObjectHeap(typeName), CBasePrefs(typeName) {}

int CPrefsGeneralModules::createGeneralModules(CVelmoraSession* session, int childReference, IPack* setPack,
                                               CPrefsGeneralModules** out) {
  return handOutInitialized(new (std::nothrow) CPrefsGeneralModules(kGeneralModules), out, session, childReference,
                            setPack, "AGPM"_4cc);
}

// Takes the whole set and keeps only the list stored in it under listKey. With "AHFi", for
// example, the pack held afterwards is the filter list, not the set, and all indexes below count
// its entries. A null set or one without that key makes initialization fail, so a missing list
// isn't presented as an empty one.
int CPrefsGeneralModules::initialize(CVelmoraSession* session, int childReference, IPack* setPack, unsigned listKey) {
  int has = 0;
  CInterfacePtr<IPack> list;
  return CBasePrefs::initialize(session, childReference) && setPack && !comFailed(setPack->hasKey(listKey, &has)) &&
         has && !comFailed(setPack->getPack(listKey, &list)) && setIPack(list);
}

int CPrefsGeneralModules::countModules(unsigned int* count) { return pack() && !comFailed(pack()->countItems(count)); }

// The single access to an entry by index; the getters for name, ID and active state all go through
// it.
int CPrefsGeneralModules::getIndPack(unsigned int index, IPack** entry) {
  return getIndSetPackLocal(pack(), index, entry);
}

// A module counts as active unless its entry holds a readable 'APMA' of 0. A stored 0 gives 0; a
// stored 1 or 2, an entry without the key and an index with no entry all give 1. The call itself
// always succeeds, so a caller has to check the index with countModules if the difference matters.
int CPrefsGeneralModules::getIndModuleIsActive(unsigned int index, int* active) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> entry;
  int has = 0;
  int value = 0;
  *active = !getIndPack(index, &entry) || comFailed(entry->hasKey(kActive, &has)) || !has ||
            comFailed(entry->getLong(kActive, &value)) || value != 0;
  return 1;
}

// Unlike the active state, a text has no default: a missing entry or a text that can't be read is
// a failure.
int CPrefsGeneralModules::getIndString(unsigned int index, unsigned key, CXString* text) {
  CInterfacePtr<IPack> entry;
  return getIndPack(index, &entry) && getStringItem(entry, key, text);
}

int CPrefsGeneralModules::getIndModuleName(unsigned int index, CXString* name) {
  return getIndString(index, kModuleName, name);
}

int CPrefsGeneralModules::getIndModuleID(unsigned int index, CXString* id) {
  return getIndString(index, kModuleID, id);
}

int CPrefsGeneralModules::getIndModuleID(unsigned int index, _GUID* id) {
  CXString text;
  // The ID is stored as text, so this reads it with the string overload first; text that doesn't
  // convert to a GUID fails the call.
  return getIndModuleID(index, &text) && CGUIDUtils::convertStringToGUID(text, id);
}

CPrefsFilters::CPrefsFilters() : CObjectHeap(kFilters), CPrefsGeneralModules(kFilters) {}

int CPrefsFilters::createFilters(CVelmoraSession* session, int childReference, IPack* setPack, CPrefsFilters** out) {
  return handOutInitialized(new (std::nothrow) CPrefsFilters, out, session, childReference, setPack, "AHFi"_4cc);
}

CPrefsMetadataBridges::CPrefsMetadataBridges()
    : CObjectHeap(kMetadataBridges), CPrefsGeneralModules(kMetadataBridges) {}

int CPrefsMetadataBridges::createMetadataBridges(CVelmoraSession* session, int childReference, IPack* setPack,
                                                 CPrefsMetadataBridges** out) {
  return handOutInitialized(new (std::nothrow) CPrefsMetadataBridges, out, session, childReference, setPack,
                            "AAMD"_4cc);
}

CPrefsAssetProcessors::CPrefsAssetProcessors()
    : CObjectHeap(kAssetProcessors), CPrefsGeneralModules(kAssetProcessors) {}

int CPrefsAssetProcessors::createAssetProcessors(CVelmoraSession* session, int childReference, IPack* setPack,
                                                 CPrefsAssetProcessors** out) {
  return handOutInitialized(new (std::nothrow) CPrefsAssetProcessors, out, session, childReference, setPack,
                            "AAAP"_4cc);
}

CPrefsAssetStorages::CPrefsAssetStorages() : CObjectHeap(kAssetStorages), CPrefsGeneralModules(kAssetStorages) {}

int CPrefsAssetStorages::createAssetStorages(CVelmoraSession* session, int childReference, IPack* setPack,
                                             CPrefsAssetStorages** out) {
  return handOutInitialized(new (std::nothrow) CPrefsAssetStorages, out, session, childReference, setPack, "AAAS"_4cc);
}
