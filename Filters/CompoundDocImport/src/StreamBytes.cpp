// Streams read whole (StreamBytes.h).

#include "StreamBytes.h"

#include <new>

#include "IDataStream.h"
#include "uerErrors.h"

namespace {

constexpr u64 kLargestStream = 0x7FFFFFFF;

}  // namespace

bool readStreamBytes(IDataStream* stream, std::vector<u8>* bytes) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size > kLargestStream) return false;
  try {
    bytes->resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  // A size of zero needs only the seek: the read is skipped and an empty vector with true is the
  // result. After a failed read the vector keeps its new size.
  return stream->setPos(0) == kcomSuccess && (!size || stream->read(bytes->data(), size) == kcomSuccess);
}
