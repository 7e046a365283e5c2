// One frame of the records of an engine collection (RecordFrame.h).

#include "remotecatalogs/RecordFrame.h"

#include "CInterfacePtr.h"
#include "ICollectionRecordBatch.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "uerErrors.h"

namespace {

int dataBytesOf(IRecord* record, unsigned* bytes) {
  CInterfacePtr<IPack> data;
  *bytes = 0;
  return !record || (succeeded(record->getDataPack(&data)) && (!data || succeeded(data->getSize(bytes))));
}

}  // namespace

int gdbReadOrGone(const std::function<tResultCode(IRecord** record)>& read, IRecord** record) {
  *record = nullptr;
  if (succeeded(read(record))) return 1;
  unsigned number = 0;
  uerGetError(&number);
  if (number != kgdbEngineErrNoRecord) return 0;
  uerIgnoreError();
  return 1;
}

int gdbReadRecordFrame(ICollection* collection, const int* ids, unsigned count, IIDList* fields,
                       const tRecordFrameTake& take, unsigned* answered) {
  *answered = 0;
  unsigned long long used = 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IRecord> record;
    unsigned bytes = 0;
    const auto read = [&](IRecord** out) { return collection->getRecordByID(ids[index], fields, out); };
    if (!gdbReadOrGone(read, &record) || !dataBytesOf(record, &bytes)) {
      if (index == 0) return 0;
      // The caller asks for this ID again, and then meets the failure.
      uerIgnoreError();
      return 1;
    }
    if (index > 0 && used + bytes > kCollectionRecordFrameBytes) return 1;
    used += bytes;
    if (!take(index, record)) return 0;
    *answered = index + 1;
  }
  return 1;
}
