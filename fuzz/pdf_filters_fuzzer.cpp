// Feeds arbitrary bytes and parameters to the PDF stream filters as the
// document reader applies them: a header chooses the filter (or a
// predictor alone), the decode parameters and the image record, the rest
// is the stream's data. Every filter must answer without touching memory
// outside its buffers, and a decoded stream must stay within the filters'
// output limit (set low here, so that bombs show as failures, not as
// memory exhaustion); CCITT output is exactly rows x row bytes.
//
// Header (15 bytes, missing ones read as 0): filter, predictor, colours,
// bits per component, columns (2 bytes, big-endian), K (signed), flags
// (1 early change, 2 black is 1), rows (2), colour kind, image width (2),
// image height (2).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "CByteReader.h"
#include "DecodeParams.h"
#include "FuzzCheck.h"
#include "PDFFilters.h"
#include "PDFImage.h"
#include "PDFStream.h"
#include "uerErrors.h"

namespace {

constexpr u64 kFuzzOutputLimit = 16u << 20;
constexpr const char* kFilters[] = {"ASCII85Decode", "AHx", "LZWDecode", "Fl",    "RunLengthDecode",
                                    "CCF",           "DCT", "JPXDecode", "Crypt", "JBIG2Decode"};
constexpr int kPredictors[] = {1, 2, 10, 11, 12, 13, 15, 3};
constexpr int kBits[] = {1, 2, 4, 8, 16, 0, 3, 32};

bool start() {
  pdfSetFilterOutputLimit(kFuzzOutputLimit);
  uerSetMode(kuerModeSilent);
  return true;
}

struct tHeader {
  u32 filter;
  CDecodeParams params;
  u32 colorKind, width, height;
};

void readHeader(CByteReader* reader, tHeader* header) {
  header->filter = reader->readU8() % (std::size(kFilters) + 1);
  CDecodeParamsFlateLZW& flate = header->params.m_flateLZW;
  flate.m_predictor = kPredictors[reader->readU8() % std::size(kPredictors)];
  flate.m_colors = reader->readU8() % 6;
  flate.m_bitsPerComponent = kBits[reader->readU8() % std::size(kBits)];
  header->params.setColumns(reader->readBE16());
  header->params.m_ccittFax.m_k = int8_t(reader->readU8());
  const u8 flags = reader->readU8();
  flate.m_earlyChange = flags & 1;
  header->params.m_ccittFax.m_blackIs1 = flags & 2;
  header->params.m_ccittFax.m_rows = reader->readBE16();
  header->colorKind = reader->readU8() % 5;
  header->width = reader->readBE16();
  header->height = reader->readBE16();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  CByteReader reader(data, size);
  tHeader header;
  readHeader(&reader, &header);
  CPDFStream stream;
  fuzzCheck(stream.appendPtr(reader.current(), u32(reader.left())) == 1);
  if (header.filter == std::size(kFilters)) {
    applyParamsFlateLZW(header.params.m_flateLZW, stream.m_data);
    fuzzCheck(stream.getSize() <= reader.left());
    return 0;
  }
  CPDFImage* image = new CPDFImage;
  image->m_colorKind = header.colorKind;
  image->m_width = header.width;
  image->m_height = header.height;
  const char* name = kFilters[header.filter];
  if (stream.applyFilter(CPDFText(name), image, &header.params)) {
    fuzzCheck(stream.getSize() <= kFuzzOutputLimit);
    if (header.filter == 5) {
      const u64 columns = std::max<u64>(header.width, u64(header.params.m_ccittFax.m_columns));
      const u64 rows = std::max<u64>(header.height, u64(header.params.m_ccittFax.m_rows));
      fuzzCheck(stream.getSize() == rows * ((columns + 7) / 8));
    }
  }
  image->ExternalRelease();
  return 0;
}
