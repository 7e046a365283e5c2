// The record view sets (CRecordViewSets.h).

#include "CRecordViewSets.h"

#include <new>

#include "CRecordViewSet.h"
#include "FourCharCode.h"

namespace {

constexpr char kOwnTable[] = "AssetRecords";

}  // namespace

CRecordViewSets::CRecordViewSets() : CObjectHeap("RecordViewSets"), CPrefsSetList("RecordViewSets") {}

int CRecordViewSets::createRecordViewSets(CVelmoraSession* session, int childReference, CRecordViewSets** out) {
  return handOutInitialized(new (std::nothrow) CRecordViewSets, out, session, childReference, "RCVW"_4cc, 1);
}

int CRecordViewSets::getSet(const CXString& name, const CXString& tableName, CRecordViewSet** set) {
  CInterfacePtr<IPack> pack;
  return getViewPackForSet(name, tableName, kOwnTable, &pack) &&
         (!set || CRecordViewSet::createRecordViewSet(peekVelmoraSession(), childReference(), pack, set));
}

int CRecordViewSets::createDefaultSetPack(const CXString&, IPack** out) { return createDefaultViewSetPack(out); }
