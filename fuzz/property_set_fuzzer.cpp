// Feeds arbitrary bytes to the compound-file library's property-set reader
// as a property-set stream: opens it as the summary set and as the
// user-defined set (the second section of the document-summary stream),
// reads ids 0 to 40 one by one and all at once, takes every value through
// its accessors, and enumerates the names. Whatever the counts, lengths
// and offsets say, the reader stays inside the bytes, allocates no more
// than they can hold and never recurses without bound (the sanitizers and
// the memory limit see to that).

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "IEnumStatPropStg.h"
#include "PropVariant.h"
#include "PropertySets.h"
#include "StructPropertyStorage.h"
#include "uerErrors.h"

namespace {

constexpr u32 kIds = 41;

void touch(const CPropVariant& value) {
  CXString text;
  value.getPropertyStringValue(11252, &text);
  long long number = 0;
  value.getPropertyInt64Value(&number);
  double real = 0;
  value.getPropertyFloatValue(&real);
  const u8* data = nullptr;
  u32 size = 0;
  if (value.getDIBPreviewData(&data, &size) && size) (void)data[size - 1];
  if (value.getPICTPreviewData(&data, &size) && size) (void)data[size - 1];
  for (u32 i = 0; i < value.getVectorCount(); ++i) touch(*value.getVectorElement(i));
  for (u32 i = 0; i < value.getStringVectorCount(); ++i) value.getStringVectorElement(i, &size);
}

void readSet(IStructPropertyStorage* set) {
  CPropSpec specs[kIds];
  CPropVariant values[kIds];
  for (u32 id = 0; id < kIds; ++id) {
    specs[id].setPropSpecID(id);
    CPropVariant value;
    set->readMultiple(1, &specs[id], &value);
    touch(value);
  }
  set->readMultiple(kIds, specs, values);
  tMultiByteEncoding encoding = 0;
  getCodePage(set, &encoding);
  IEnumStatPropStg* rows = nullptr;
  if (set->enumerate(&rows) != kcomSuccess) return;
  CStatPropStg records[4];
  unsigned fetched = 0;
  while (rows->next(4, records, &fetched) == kcomSuccess) {
    const CPropSpec byName(records[0].name);
    CPropVariant value;
    set->readMultiple(1, &byName, &value);
  }
  rows->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  for (const _GUID* fmtid : {&SST_FMTID_SummaryInformation, &SST_FMTID_UserDefinedProperties}) {
    CBytesStream stream(data, size);
    IStructPropertyStorage* set = nullptr;
    if (CStructPropertyStorage::open(&stream, *fmtid, &set) != kcomSuccess) continue;
    readSet(set);
    set->Release();
  }
  uerResetError();
  return 0;
}
