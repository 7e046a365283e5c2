// The field list of a view, a category view set or a metadata template
// (CPrefsFieldList.h).

#include "CPrefsFieldList.h"

#include <new>

#include "CPrefsFieldDef.h"
#include "FourCharCode.h"
#include "guidToString.h"

namespace {

// Each entry of the list is searched by this key, and its value is compared as text, so a GUID has
// to be turned into a string before the search.
constexpr unsigned kFieldID = "GUID"_4cc;

}  // namespace

CPrefsFieldList::CPrefsFieldList() : CObjectHeap("PreferencesFieldList"), CBasePrefs("PreferencesFieldList") {}

int CPrefsFieldList::createFieldList(CVelmoraSession* session, int childReference, IPack* listPack,
                                     CPrefsFieldList** out) {
  return handOutInitialized(new (std::nothrow) CPrefsFieldList, out, session, childReference, listPack);
}

int CPrefsFieldList::initialize(CVelmoraSession* session, int childReference, IPack* listPack) {
  // The base must accept the session first; when it refuses, the list pack isn't taken at all.
  return CBasePrefs::initialize(session, childReference) && setIPack(listPack);
}

// Lookups by index and by ID both end here, so each definition gets this list's own session and
// child reference.
int CPrefsFieldList::handOutDefinition(IPack* fieldPack, CPrefsFieldDef** out) {
  return CPrefsFieldDef::createFieldDef(peekVelmoraSession(), childReference(), fieldPack, out);
}

// Without a pack this fails rather than reporting zero fields, and *count isn't written.
int CPrefsFieldList::countFields(unsigned* count) { return pack() && !comFailed(pack()->countItems(count)); }

int CPrefsFieldList::getPrefsIndFieldDefinition(unsigned index, CPrefsFieldDef** out) {
  CInterfacePtr<IPack> field;
  return getIndSetPackLocal(pack(), index, &field) && handOutDefinition(field, out);
}

int CPrefsFieldList::getPrefsFieldDefinition(const _GUID& fieldID, CPrefsFieldDef** out) {
  CXString text;
  return guidToString(fieldID, &text, 1) && getPrefsFieldDefinition(text, out);
}

int CPrefsFieldList::getPrefsFieldDefinition(const CXString& fieldID, CPrefsFieldDef** out) {
  CInterfacePtr<IPack> field;
  // The 0 asks for a match that ignores case, the opposite of the 1 CPrefsSetList stores for exact
  // names.
  return getSetPackLocal(pack(), kFieldID, fieldID, 0, &field, nullptr) && handOutDefinition(field, out);
}
