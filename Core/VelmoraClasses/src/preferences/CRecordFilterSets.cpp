// The record filter sets (CRecordFilterSets.h).

#include "CRecordFilterSets.h"

#include <new>

#include "CRecordFilterSet.h"
#include "FourCharCode.h"

CRecordFilterSets::CRecordFilterSets() : CObjectHeap("RecordFilterSets"), CPrefsSetList("RecordFilterSets") {}

int CRecordFilterSets::createRecordFilterSets(CVelmoraSession* session, int childReference, CRecordFilterSets** out) {
  return handOutInitialized(new (std::nothrow) CRecordFilterSets, out, session, childReference, "RecF"_4cc, 0);
}

int CRecordFilterSets::getSet(const CXString& name, CRecordFilterSet** set) {
  CInterfacePtr<IPack> pack;
  return getPackForSet(name, kEmptyNameDefaultSet, &pack, nullptr) &&
         (!set || CRecordFilterSet::createRecordFilterSet(peekVelmoraSession(), childReference(), pack, set));
}

int CRecordFilterSets::getDefaultSet(CRecordFilterSet** set) {
  CInterfacePtr<IPack> pack;
  return getDefaultSetPack(&pack) &&
         CRecordFilterSet::createRecordFilterSet(peekVelmoraSession(), childReference(), pack, set);
}
