// The JPEG filter (Filters/JpegImport) reading files, beside libjpeg doing
// the least the same work needs, per file and in the same run:
//
// - field values with a 256-pixel thumbnail, beside libjpeg decoding the
//   file at 1/8 scale (the scale the filter picks for 256 pixels here);
// - field values with the thumbnail refused, metadata only, beside
//   jpeg_read_header with every APPn and COM segment saved;
// - a full-size preview read whole through getPixelsInRect, beside libjpeg
//   decoding the file at full size.
//
// The corpus, made by the benchmark in memory with libjpeg: a 6000 x 4000
// baseline file at quality 90 with EXIF, XMP and an ICC profile; a
// 4000 x 3000 progressive file; a 1600 x 1200 file with a 80 x 60 JFIF
// thumbnail. Both sides read the same bytes from memory: the filter
// through a memory stream of the built OrvanComponents
// (JPEG_FILTER_BENCH_COMPONENTS_MODULE), libjpeg through jpeg_mem_src.
// The filter's sub-filter calls answer not implemented, as without a
// filter manager: the blocks are still found.

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JpegImport.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {

struct tCorpusFile {
  const char* name;
  u32 width, height;
  bool progressive;
  bool metadata;
  bool jfifThumbnail;
};

const tCorpusFile kCorpus[] = {
    {"6000x4000 baseline, EXIF, XMP, ICC", 6000, 4000, false, true, false},
    {"4000x3000 progressive", 4000, 3000, true, false, false},
    {"1600x1200 with JFIF thumbnail", 1600, 1200, false, false, true},
};

void startComponents() {
  if (!benchComponentsStarted(JPEG_FILTER_BENCH_COMPONENTS_MODULE)) std::abort();
}

std::string exifBlock() {
  // Little-endian TIFF: orientation 1, resolution 300 / 1 per inch.
  std::string tiff("II*\0\x08\0\0\0\x04\0", 10);
  const auto entry = [&](u16 tag, u16 type, u32 value) {
    tiff += std::string{char(tag), char(tag >> 8), char(type), 0, 1, 0, 0, 0};
    tiff += std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
  };
  entry(0x0112, 3, 1);
  entry(0x011A, 5, 62);
  entry(0x011B, 5, 62);
  entry(0x0128, 3, 2);
  tiff += std::string(4, '\0');
  tiff += std::string("\x2C\x01\0\0\x01\0\0\0", 8);  // 300 / 1 at 62
  return std::string("Exif\0\0", 6) + tiff;
}

std::string iccProfile() {
  std::string profile(128, '\0');
  const u32 size = 128 + 4;
  profile[0] = char(size >> 24), profile[3] = char(size);
  profile.replace(36, 4, "acsp");
  profile[8] = 4;
  return std::string("ICC_PROFILE\0\x01\x01", 14) + profile + std::string(4, '\0');
}

// Pixels of gradients with noise, encoded by libjpeg at quality 90.
std::string encode(const tCorpusFile& file) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = file.width;
  info.image_height = file.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (file.progressive) jpeg_simple_progression(&info);
  info.write_JFIF_header = !file.jfifThumbnail;
  jpeg_start_compress(&info, TRUE);
  if (file.jfifThumbnail) {
    std::string jfif("JFIF\0\x01\x02\x01\0\x48\0\x48\x50\x3C", 14);
    jfif += std::string(80 * 60 * 3, '\x80');
    jpeg_write_marker(&info, JPEG_APP0, reinterpret_cast<const JOCTET*>(jfif.data()), unsigned(jfif.size()));
  }
  if (file.metadata) {
    const std::string exif = exifBlock();
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" +
                            std::string(4000, ' ') + "</x:xmpmeta>";
    const std::string icc = iccProfile();
    for (const auto& [marker, payload] : {std::pair{JPEG_APP0 + 1, &exif}, {JPEG_APP0 + 1, &xmp}, {JPEG_APP0 + 2, &icc}}) {
      jpeg_write_marker(&info, marker, reinterpret_cast<const JOCTET*>(payload->data()), unsigned(payload->size()));
    }
  }
  std::mt19937 rng(7);
  std::vector<JSAMPLE> row(size_t(file.width) * 3);
  while (info.next_scanline < info.image_height) {
    const u32 y = info.next_scanline;
    for (u32 x = 0; x < file.width; ++x) {
      row[3 * x] = JSAMPLE(x * 250 / file.width + rng() % 8);
      row[3 * x + 1] = JSAMPLE(y * 250 / file.height + rng() % 8);
      row[3 * x + 2] = JSAMPLE((x + y) * 150 / (file.width + file.height));
    }
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&info, &rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

const std::string& corpusFile(size_t index) {
  static std::vector<std::string> files(std::size(kCorpus));
  if (files[index].empty()) files[index] = encode(kCorpus[index]);
  return files[index];
}

// An asset whose data stream is one memory stream over the file's bytes.
class CMemoryAsset final : public CAssetAccessStub {
 public:
  explicit CMemoryAsset(const std::string& bytes) {
    if (createMemoryStreamInstance(&m_stream) != kcomSuccess ||
        m_stream->write(bytes.data(), bytes.size()) != kcomSuccess) {
      std::abort();
    }
  }
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    m_stream->AddRef();
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  CInterfacePtr<IDataStream> m_stream;
};

CInterfacePtr<IAssetInformation> information(bool withThumbnail) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : {&g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidWidth, &g_fidHeight,
                             &g_fidColorMode, &g_fidColorModel, &g_fidCompression, &g_fidFileFormat,
                             &g_fidFormatIdentifier, &g_fidICCProfileName, &g_fidCreatingSoftware}) {
    fields.add(*field);
  }
  if (withThumbnail) fields.add(g_fidThumbnail);
  CInterfacePtr<IAssetInformation> made;
  if (!CMemoryAssetInformation::newObject(fields, &made)) std::abort();
  return made;
}

// The filter object, made once, as the filter manager keeps it.
CJpegImport* filter() {
  static CJpegImport* const made = [] {
    startComponents();
    return new CJpegImport;
  }();
  return made;
}

void readFields(benchmark::State& state, bool withThumbnail) {
  const std::string& file = corpusFile(size_t(state.range(0)));
  state.SetLabel(kCorpus[state.range(0)].name);
  CJpegImport* const jpeg = filter();
  CMemoryAsset asset(file);
  for (auto _ : state) {
    const CInterfacePtr<IAssetInformation> info = information(withThumbnail);
    if (jpeg->readAssetInformation(&asset, 0, info) != kcomSuccess) {
      state.SkipWithError("the file was not read");
      break;
    }
  }
}

// (a) Field values with the 256-pixel thumbnail.
void BM_FilterFieldsWithThumbnail(benchmark::State& state) { readFields(state, true); }
// (b) Field values, the thumbnail refused.
void BM_FilterFieldsOnly(benchmark::State& state) { readFields(state, false); }

// (c) The full-size preview, read whole.
void BM_FilterPreviewWhole(benchmark::State& state) {
  const std::string& file = corpusFile(size_t(state.range(0)));
  state.SetLabel(kCorpus[state.range(0)].name);
  CJpegImport* const jpeg = filter();
  CMemoryAsset asset(file);
  std::vector<u8> pixels;
  for (auto _ : state) {
    void* out = nullptr;
    if (jpeg->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out) != kcomSuccess) {
      state.SkipWithError("no preview");
      break;
    }
    const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    static_cast<IPixmap*>(out)->Release();
    unsigned bits = 0, width = 0, height = 0;
    pixmap->getInfo(&bits, &width, &height);
    pixels.resize(size_t(width) * bits / 8 * height);
    pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}

// libjpeg from the file's bytes at 1/`denominator` scale.
void libjpegDecode(const std::string& file, unsigned denominator) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = denominator;
  jpeg_start_decompress(&info);
  std::vector<JSAMPLE> image(size_t(info.output_width) * info.output_height * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.data() + size_t(info.output_scanline) * info.output_width * info.output_components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  benchmark::DoNotOptimize(image.data());
}

// Anchor of (a).
void BM_LibjpegDecodeEighth(benchmark::State& state) {
  const std::string& file = corpusFile(size_t(state.range(0)));
  state.SetLabel(kCorpus[state.range(0)].name);
  for (auto _ : state) libjpegDecode(file, 8);
}

// Anchor of (b): the header with every APPn and COM segment kept.
void BM_LibjpegHeaderWithMarkers(benchmark::State& state) {
  const std::string& file = corpusFile(size_t(state.range(0)));
  state.SetLabel(kCorpus[state.range(0)].name);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker) jpeg_save_markers(&info, marker, 0xFFFF);
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    benchmark::DoNotOptimize(info.marker_list);
    jpeg_destroy_decompress(&info);
  }
}

// Anchor of (c).
void BM_LibjpegDecodeFull(benchmark::State& state) {
  const std::string& file = corpusFile(size_t(state.range(0)));
  state.SetLabel(kCorpus[state.range(0)].name);
  for (auto _ : state) libjpegDecode(file, 1);
}

#define CORPUS DenseRange(0, int(std::size(kCorpus)) - 1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FilterFieldsWithThumbnail)->CORPUS;
BENCHMARK(BM_LibjpegDecodeEighth)->CORPUS;
BENCHMARK(BM_FilterFieldsOnly)->DenseRange(0, int(std::size(kCorpus)) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibjpegHeaderWithMarkers)->DenseRange(0, int(std::size(kCorpus)) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterPreviewWhole)->CORPUS;
BENCHMARK(BM_LibjpegDecodeFull)->CORPUS;

}  // namespace
