// A memory stream with one failure, for the tests of edits that must leave
// a stream as it was when a write fails part way: the write that passes
// `writableBytes`, or the next flush when `failFlush` is set. Later calls
// succeed, as after a full disk was given room again, so that the edit can
// put the old bytes back.

#ifndef IMPORT_TESTS_FAILING_STREAM_H
#define IMPORT_TESTS_FAILING_STREAM_H

#include <cstdint>
#include <string>
#include <utility>

#include "TestStreams.h"

class CFailingStream : public MemoryStream {
 public:
  explicit CFailingStream(std::string content = "") { bytes = std::move(content); }
  int32 write(const void* buffer, u64 count) override {
    if (count > writableBytes) {
      writableBytes = UINT64_MAX;
      return int32(kcomFailure);
    }
    writableBytes -= count;
    return MemoryStream::write(buffer, count);
  }
  int32 flush() override {
    const bool fail = failFlush;
    failFlush = false;
    return fail ? int32(kcomFailure) : MemoryStream::flush();
  }

  u64 writableBytes = UINT64_MAX;
  bool failFlush = false;
};

#endif  // IMPORT_TESTS_FAILING_STREAM_H
