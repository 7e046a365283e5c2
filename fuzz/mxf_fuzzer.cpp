// Walks arbitrary bytes as an MXF file: the essence walk, the metadata walk
// into a table of five rows, the essence copy from the offset the walk
// found, and the demultiplexing stream over its MPEG essence read to the
// end. Besides running clean it checks that the essence offset lies inside
// the file and that the copy never writes more than the file holds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "MXFReader.h"
#include "MetadataStrings.h"
#include "TestStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBytesStream source(data, size);
  u64 fileSize = 0, offset = 0;
  int isMPEG2 = 0;
  u32 firstWord = 0;
  u8 key[16] = {};
  if (CMXFReader::getVideoStreamInfo(nullptr, &source, &fileSize, &offset, &isMPEG2, &firstWord, key)) {
    fuzzCheck(fileSize == size && offset + 16 <= size);
    MemoryStream out;
    u32 hash = 1;
    u64 length = 0;
    if (CMXFReader::copyEssence(&source, offset, key, &out, &hash, &length)) fuzzCheck(length == out.bytes.size());
    fuzzCheck(out.bytes.size() <= size);
    IDataStream* demux = nullptr;
    if (CMXFReader::getTransportStream(&source, size, &demux)) {
      std::vector<uint8_t> buffer(65536);
      u64 total = 0;
      for (u64 estimate = 0; demux->getSize(&estimate) == kcomSuccess && total < estimate;) {
        const u64 piece = std::min<u64>(estimate - total, buffer.size());
        if (demux->read(buffer.data(), piece) != kcomSuccess) break;
        total += piece;
      }
      fuzzCheck(total <= size);
      demux->Release();
    }
  }
  CMetadataStrings strings(5, 1);
  CXString toolkit;
  u64 date = 0;
  u32 sound[4] = {};
  CMXFReader::getMetadata(nullptr, &source, &strings, &toolkit, &date, sound, &fileSize, &offset, &firstWord, key);
  return 0;
}
