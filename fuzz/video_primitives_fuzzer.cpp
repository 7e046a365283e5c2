// Feeds arbitrary bytes to the video readers' primitives: EBML integers
// from a stream at every position and from memory with every limit, the
// decimal fields, extended floats, and the bytes as a reference file of
// the temporary-file cache. Besides running clean it checks what they
// promise: an integer's length fits its first byte and the stream stands
// after it, the memory reader never passes its limit, a failure leaves the
// outputs untouched, and a name taken from a reference file is a final name
// that reads back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DataReading.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TmpFileHandling.h"

namespace {

constexpr u64 kUntouched = 0xEEEEEEEEEEEEEEEEull;

void readStreamIntegers(const uint8_t* data, size_t size) {
  for (size_t start = 0; start < size; ++start) {
    CBytesStream stream(data, size);
    fuzzCheck(stream.setPos(start) == kcomSuccess);
    u64 value = kUntouched;
    u32 length = 0;
    if (CDataReading::getVINT(&stream, &value, &length)) {
      fuzzCheck(length >= 1 && length <= 8 && size - start >= 8);
      fuzzCheck(length == 8 || value < (u64(1) << (7 * length)));
      u64 position = 0;
      stream.getPos(&position);
      fuzzCheck(position == start + length);
    } else {
      fuzzCheck(value == kUntouched);
    }
  }
}

void readBufferedIntegers(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it shows.
  std::vector<u8> bytes(data, data + size);
  for (u64 limit = 0; limit <= size; ++limit) {
    u8* cursor = bytes.data();
    u64 position = 0, value = kUntouched;
    while (position < size && CDataReading::getVINTBuffered(&cursor, limit, &position, &value)) {
      fuzzCheck(position <= limit && cursor == bytes.data() + position);
    }
  }
}

void readFields(const uint8_t* data, size_t size) {
  for (u32 digits = 0; digits <= 5; ++digits) {
    CBytesStream stream(data, size);
    u32 value = 7;
    if (!CDataReading::readIntegerWithEndChar(&stream, digits, '/', &value)) fuzzCheck(value == 7);
    fuzzCheck(value == 7 || value < 10000);
    CBytesStream plain(data, size);
    value = 7;
    if (!CDataReading::readIntegerWithoutEndChar(&plain, digits, &value)) fuzzCheck(value == 7);
  }
  CBytesStream stream(data, size);
  double rate = -1.0;
  if (!CDataReading::moveAndReadFloat80(&stream, 0, &rate)) fuzzCheck(rate == -1.0);
}

void readReference(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CBytesAsset reference(&stream);
  CXString name("-");
  if (!CTmpFileHandling::readFileNameInReferenceFile(&reference, &name)) {
    fuzzCheck(name.getUTF8String() == "-");
    return;
  }
  u32 hash = 0;
  u64 length = 0;
  fuzzCheck(CTmpFileHandling::getFileInfoFromName(name, &hash, &length) == 1);
  fuzzCheck(name.getUTF8String().find('/') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readStreamIntegers(data, size);
  readBufferedIntegers(data, size);
  readFields(data, size);
  readReference(data, size);
  return 0;
}
