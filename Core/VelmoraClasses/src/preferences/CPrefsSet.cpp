// One named set of a set list (CPrefsSet.h).

#include "CPrefsSet.h"

#include "FourCharCode.h"

namespace {

constexpr unsigned kName = "SNam"_4cc;
constexpr unsigned kDefault = "IDEF"_4cc;
constexpr unsigned kExpiry = "ExpD"_4cc;

}  // namespace

CPrefsSet::CPrefsSet(const char* typeName) : CObjectHeap(typeName), CBasePrefs(typeName) {}

// The pack becomes the object's own set, which the getters and the setter below work on.
int CPrefsSet::initialize(CVelmoraSession* session, int childReference, IPack* set) {
  return CBasePrefs::initialize(session, childReference) && setIPack(set);
}

int CPrefsSet::getSetName(CXString* name) { return getStringItem(pack(), kName, name); }

// Always succeeds: no pack, no 'IDEF' and an unreadable value all give 0, like a stored 0.
int CPrefsSet::isDefaultSet(int* isDefault) {
  int has = 0;
  int value = 0;
  *isDefault = pack() && !comFailed(pack()->hasKey(kDefault, &has)) && has &&
               !comFailed(pack()->getLong(kDefault, &value)) && value != 0;
  return 1;
}

// The time is stored as a signed number: 3000000000 goes in as -1294967296, so a reader must cast
// it back to unsigned.
int CPrefsSet::setExpirationDate(const unsigned& time) {
  return pack() && !comFailed(pack()->putLong(kExpiry, int(time)));
}
