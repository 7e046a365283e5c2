// One frame of the records of an engine collection (RecordFrame.h).

#include "remotecatalogs/RecordFrame.h"

#include <algorithm>
#include <vector>

#include "CInterfacePtr.h"
#include "ICollectionPrivate.h"
#include "ICollectionRecordBatch.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "uerErrors.h"

namespace {

// The IDs read from the engine at a time: few enough that a frame ending
// within them leaves little read for nothing, enough that the read of each
// costs a walk of the stored records and no search.
constexpr unsigned kReadChunk = 128;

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
  CInterfacePtr<ICollectionPrivate> engine;
  if (comFailed(collection->QueryInterface(IID_ICollectionPrivate, reinterpret_cast<void**>(&engine)))) {
    engine = nullptr;
  }
  std::vector<IRecord*> chunk(std::min(count, kReadChunk), nullptr);
  unsigned long long used = 0;
  for (unsigned first = 0; first < count; first += kReadChunk) {
    const unsigned size = std::min(kReadChunk, count - first);
    // A chunk that fails as a whole (a damaged record in it) is read again
    // one record at a time, which tells where the frame ends.
    const int inChunk = engine && succeeded(engine->getRecordsByID(ids + first, int(size), fields, chunk.data()));
    if (engine && !inChunk) uerIgnoreError();
    std::vector<CInterfacePtr<IRecord>> records(inChunk ? size : 0);
    for (unsigned k = 0; k < records.size(); ++k) {
      IRecord** slot = &records[k];
      *slot = chunk[k];
    }
    for (unsigned k = 0; k < size; ++k) {
      const unsigned index = first + k;
      const auto readByID = [&](IRecord** out) { return collection->getRecordByID(ids[index], fields, out); };
      CInterfacePtr<IRecord> record;
      unsigned bytes = 0;
      if (inChunk) record = records[k];
      if (!(inChunk || gdbReadOrGone(readByID, &record)) || !dataBytesOf(record, &bytes)) {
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
  }
  return 1;
}
