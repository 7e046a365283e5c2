// Walks arbitrary bytes as a Vivo file into a full table of texts and into
// one of a single row, and presents them as a program stream. Besides
// running clean it checks what the reader promises: a stream is handed out
// exactly when the walk succeeds, it holds no more bytes than the file and
// reads whole, and the file is Vivo or not (1 or 0); and the
// program-stream wrapper, when it takes the bytes, presents the size its
// layout gives and reads at both ends.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "MetadataStrings.h"
#include "ProgramStreamWrappers.h"
#include "VIVOReader.h"

namespace {

void walk(const uint8_t* data, size_t size) {
  CBytesStream source(data, size);
  CVIVOReader::isVivo(&source);
  CVIVOReader reader(&source);
  IDataStream* video = nullptr;
  int isVivo = -1;
  double values[CVIVOReader::kValues];
  double audioRate = -1;
  CMetadataStrings strings(CVIVOReader::kRows, 0);
  const int walked = reader.getH263ElementaryStream(&video, &isVivo, values, &strings, &audioRate);
  fuzzCheck(walked == (video != nullptr));
  fuzzCheck(!walked || isVivo == 0 || isVivo == 1);
  if (!video) return;
  u64 length = 0;
  fuzzCheck(video->getSize(&length) == kcomSuccess && length <= size);
  std::vector<u8> bytes(length);
  fuzzCheck(video->setPos(0) == kcomSuccess && (length == 0 || video->read(bytes.data(), length) == kcomSuccess));
  video->Release();
  CMetadataStrings one(1, 0);
  CVIVOReader again(&source);
  if (again.getH263ElementaryStream(&video, &isVivo, values, &one, nullptr)) video->Release();
}

void wrap(const uint8_t* data, size_t size) {
  CBytesStream source(data, size);
  CTransportDataStream2* const wrapper = CTransportDataStream2::create();
  if (wrapper->initialize(&source)) {
    u64 presented = 0;
    wrapper->stream()->getSize(&presented);
    fuzzCheck(presented == CProgramStreamWrapper::presentedSize(size));
    u8 piece[64];
    fuzzCheck(wrapper->stream()->setPos(presented - sizeof piece) == kcomSuccess &&
              wrapper->stream()->read(piece, sizeof piece) == kcomSuccess);
    fuzzCheck(wrapper->stream()->setPos(CProgramStreamWrapper::kLeadInSize) == kcomSuccess &&
              wrapper->stream()->read(piece, sizeof piece) == kcomSuccess);
  }
  wrapper->ExternalRelease();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walk(data, size);
  wrap(data, size);
  return 0;
}
