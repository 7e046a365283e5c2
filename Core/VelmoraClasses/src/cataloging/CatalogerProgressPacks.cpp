// The progress packs of cataloging events (CCatalogerChannel.h): the
// worker puts exactly the items of its event, the parent reads whatever
// arrives and gives absent items their defaults.

#include "CCatalogerChannel.h"
#include "CPackOwner.h"
#include "upkPack.h"

namespace {

enum tProgressEvent { kStarted, kFinishedEvent, kCounting, kAdded, kUpdated, kIgnored, kFailed };

int putText(unsigned char** pack, u32 key, const CXString& text) {
  return text.isEmpty() || upkRecPutCXString(pack, key, text);
}

// The items of the event behind 'PMsg'.
int putEventItems(unsigned char** pack, const tCatalogingProgress& progress) {
  switch (progress.event) {
    case kFinishedEvent:
      return upkRecPutBool(pack, kccKeyCanceled, progress.canceled);
    case kCounting:
      return upkRecPutLong(pack, kccKeyTotal, progress.total);
    case kAdded:
    case kUpdated:
      return upkRecPutLong(pack, kccKeyProgressRecordID, progress.recordID) &&
             upkRecPutLong(pack, kccKeyProcessed, progress.processed) &&
             putText(pack, kccKeyAssetName, progress.name);
    case kIgnored:
    case kFailed:
      return upkRecPutLong(pack, kccKeyProcessed, progress.processed) &&
             putText(pack, kccKeyAssetName, progress.name) &&
             (progress.event != kFailed || putText(pack, kccKeyErrorMessage, progress.message));
    default:
      return 1;
  }
}

// Reads an item that may be absent: absent leaves the default in place.
template <class Value, class Get>
int readOptional(unsigned char** pack, u32 key, Value* value, Get get) {
  unsigned char present = 0;
  return upkRecHasKey(pack, key, &present) && (!present || get(pack, key, value));
}

}  // namespace

int CCatalogerChannel::buildProgressPack(const tCatalogingProgress& progress, unsigned char*** out) {
  CPackOwner pack;
  *out = nullptr;
  if (!upkNewRec(&pack.pack) || !upkRecPutLong(pack.pack, kccKeyEvent, progress.event) ||
      !putEventItems(pack.pack, progress))
    return 0;
  *out = pack.release();
  return 1;
}

int CCatalogerChannel::getFromProgressPack(unsigned char** pack, tCatalogingProgress* progress) {
  *progress = tCatalogingProgress();
  unsigned char canceled = 0;
  const int read = upkRecGetLong(pack, kccKeyEvent, &progress->event) &&
                   readOptional(pack, kccKeyProgressRecordID, &progress->recordID, upkRecGetLong) &&
                   readOptional(pack, kccKeyProcessed, &progress->processed, upkRecGetLong) &&
                   readOptional(pack, kccKeyTotal, &progress->total, upkRecGetLong) &&
                   readOptional(pack, kccKeyAssetName, &progress->name, upkRecGetCXString) &&
                   readOptional(pack, kccKeyCanceled, &canceled, upkRecGetBool) &&
                   readOptional(pack, kccKeyErrorMessage, &progress->message, upkRecGetCXString);
  progress->canceled = canceled;
  return read;
}
