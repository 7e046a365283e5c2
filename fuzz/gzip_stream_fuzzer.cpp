// Arbitrary bytes as a gzip file: the member header through the bounded
// reader, then the decoding stream over them. A header that is found lies
// inside the bytes; the stream's size, when it has one, reads whole, and
// pieces of it read again alike; a stream that fails keeps failing without
// hanging.
//
// The zlib codec is made by class ID from the built module
// (GZIP_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CGZipStream.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// The most decoded bytes read back whole.
constexpr u64 kMostRead = 1 << 22;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(GZIP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readDecoded(IDataStream* stream) {
  u64 size = 0;
  if (comFailed(stream->getSize(&size))) {
    char byte = 0;
    fuzzCheck(stream->setPos(0) == kcomSuccess);
    (void)stream->read(&byte, 1);
    fuzzCheck(comFailed(stream->getSize(&size)));
    return;
  }
  if (size > kMostRead) return;
  std::string whole(size_t(size), '\0'), piece(size_t(size / 2), '\0');
  fuzzCheck(stream->setPos(0) == kcomSuccess && stream->read(whole.data(), size) == kcomSuccess);
  fuzzCheck(stream->setPos(size - piece.size()) == kcomSuccess &&
            stream->read(piece.data(), piece.size()) == kcomSuccess);
  fuzzCheck(whole.compare(size_t(size) - piece.size(), piece.size(), piece) == 0);
  char past[2];
  fuzzCheck(stream->setPos(size - 1) == kcomSuccess && comFailed(stream->read(past, 2)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  u64 offset = 0;
  const tGZipHeader header = CGZipStream::deflateOffset(CByteReader(data, size), &offset);
  fuzzCheck(header != tGZipHeader::kValid || (offset >= 10 && offset <= size));
  CInterfacePtr<IDataStream> source;
  fuzzCheck(createMemoryStreamInstance(&source) == kcomSuccess && source);
  fuzzCheck(size == 0 || source->write(data, size) == kcomSuccess);
  CInterfacePtr<IDataStream> decoded;
  const int made = CGZipStream::newObject(source, &decoded);
  fuzzCheck(made == (decoded != nullptr));
  fuzzCheck(!made || header == tGZipHeader::kValid);
  if (made) readDecoded(decoded);
  uerResetError();
  return 0;
}
