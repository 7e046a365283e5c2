// The format list of an asset-handling set (CPrefsAssetFormats.h).

#include "CPrefsAssetFormats.h"

#include <new>

#include "FourCharCode.h"
#include "uerErrors.h"

namespace {

// Reads the format list stored in an asset-handling set: initialize takes the list pack out of the
// set, and the other methods count its entries, fetch one by index or tell whether it is active.
constexpr char kTypeName[] = "PreferencesAssetFormats";
constexpr unsigned kFormats = "AHFo"_4cc;
constexpr unsigned kActive = "FAct"_4cc;

}  // namespace

CPrefsAssetFormats::CPrefsAssetFormats() : CObjectHeap(kTypeName), CBasePrefs(kTypeName) {}

int CPrefsAssetFormats::createAssetFormats(CVelmoraSession* session, int childReference, IPack* setPack,
                                           CPrefsAssetFormats** out) {
  return handOutInitialized(new (std::nothrow) CPrefsAssetFormats, out, session, childReference, setPack);
}

int CPrefsAssetFormats::initialize(CVelmoraSession* session, int childReference, IPack* setPack) {
  int has = 0;
  CInterfacePtr<IPack> list;
  if (!CBasePrefs::initialize(session, childReference) || !setPack || comFailed(setPack->hasKey(kFormats, &has))) {
    return 0;
  }
  // A set without the list key still initializes, only without calling setIPack. A key that is
  // there but cannot be read is a failure.
  return !has || (!comFailed(setPack->getPack(kFormats, &list)) && setIPack(list));
}

int CPrefsAssetFormats::countFormats(unsigned int* count) { return pack() && !comFailed(pack()->countItems(count)); }

int CPrefsAssetFormats::getIndFormatEntry(unsigned int index, IPack** entry) {
  return getIndSetPackLocal(pack(), index, entry);
}

int CPrefsAssetFormats::isIndFormatActive(unsigned int index, int* active) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> entry;
  int has = 0;
  int value = 0;
  // A missing flag makes the call fail with `*active` untouched, so the caller can tell it from an
  // inactive format, which returns 1 and stores 0.
  if (!getIndFormatEntry(index, &entry) || comFailed(entry->hasKey(kActive, &has)) || !has ||
      comFailed(entry->getLong(kActive, &value))) {
    return 0;
  }
  *active = value != 0;
  return 1;
}
