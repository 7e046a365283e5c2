// The full image of Photoshop EPS files of 1, 10 and 50 megapixels
// (epsGetPixmap kind 0 from the file on disk: the header parse, then the
// image data into an RGB memory pixmap) beside Ghostscript rendering the
// same file at 72 dpi into a PNG file (gs -q -dNOPAUSE -dBATCH -dEPSCrop
// -sDEVICE=png16m -r72), in turns, three rounds. The files are written
// once into the bench folder: RGB JPEG data in binary and in ASCII85 form
// (cjpeg at quality 90), and greyscale hex image data. The counters give
// the median time per file of each and their ratio (ours over gs's).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMedian.h"
#include "BenchPrograms.h"
#include "CInterfacePtr.h"
#include "EpsPreview.h"
#include "IDataStream.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "flt_EPS.h"
#include "flt_PostScript.h"
#include "osFileSpec.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
enum tForm : int { kBinaryJPEG = 0, kAscii85JPEG = 1, kHexImage = 2 };
const char* const kFormNames[] = {"jpeg", "ascii85", "hex"};

// Pixels of a picture with detail, so that JPEG data have some size.
u8 sample(u32 x, u32 y, u32 channel) { return u8((x * 3 + y * 5 + channel * 85 + ((x * y) >> 7)) & 0xFF); }

void writeAscii85(std::ofstream& out, const std::string& bytes) {
  std::string line;
  for (size_t at = 0; at < bytes.size(); at += 4) {
    const size_t count = std::min<size_t>(4, bytes.size() - at);
    u32 value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | (i < count ? u8(bytes[at + i]) : 0);
    char digits[5];
    for (int i = 4; i >= 0; --i, value /= 85) digits[i] = char('!' + value % 85);
    line.append(digits, count + 1);
    if (line.size() >= 75) {
      out << line << '\n';
      line.clear();
    }
  }
  out << line << "~>\n";
}

std::string jpegOf(const fs::path& folder, u32 width, u32 height) {
  const fs::path ppm = folder / "picture.ppm", jpeg = folder / "picture.jpg";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::string row(size_t(width) * 3, '\0');
    for (u32 y = 0; y < height; ++y) {
      for (u32 x = 0; x < width; ++x) {
        for (u32 c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = char(sample(x, y, c));
      }
      out << row;
    }
  }
  const bool made = benchRunProgram({"cjpeg", "-quality", "90", "-outfile", jpeg.string(), ppm.string()});
  fs::remove(ppm);
  if (!made) return std::string();
  std::ifstream in(jpeg, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(jpeg);
  return bytes;
}

// The file of `megapixels` in `form`, written once; empty when it cannot
// be made.
std::string epsFile(int megapixels, tForm form) {
  const fs::path folder = catalogBenchFolder() / "eps_preview_corpus";
  fs::create_directories(folder);
  const fs::path path = folder / (std::to_string(megapixels) + "mp-" + kFormNames[form] + ".eps");
  if (fs::exists(path)) return path.string();
  const u32 width = u32(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3))), height = u32(megapixels * 1e6 / width);
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  const bool isJPEG = form != kHexImage;
  const std::string jpeg = isJPEG ? jpegOf(folder, width, height) : std::string();
  if (isJPEG && jpeg.empty()) return std::string();
  std::ofstream out(path, std::ios::binary);
  out << "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: eps_preview_bench\n%%BoundingBox: 0 0 " << size << "\n";
  out << "%ImageData: " << size << " 8 " << (isJPEG ? 3 : 1) << " 0 1 "
      << (form == kBinaryJPEG ? 3 : form == kAscii85JPEG ? 5 : 2) << " \"beginimage\"\n%%EndComments\n";
  const std::string source = form == kBinaryJPEG    ? "currentfile /DCTDecode filter false 3 colorimage"
                             : form == kAscii85JPEG ? "currentfile /ASCII85Decode filter /DCTDecode filter false 3 colorimage"
                                                    : "currentfile /ASCIIHexDecode filter image";
  out << "/beginimage { " << size << " scale " << size << " 8 [" << width << " 0 0 -" << height << " 0 " << height
      << "] " << source << " } bind def\nbeginimage\n";
  if (form == kBinaryJPEG) out << jpeg << "\n";
  if (form == kAscii85JPEG) writeAscii85(out, jpeg);
  if (form == kHexImage) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line;
    for (u32 y = 0; y < height; ++y) {
      line.clear();
      for (u32 x = 0; x < width; ++x) {
        const u8 grey = sample(x, y, 1);
        line += kDigits[grey >> 4];
        line += kDigits[grey & 15];
      }
      out << line << '\n';
    }
    out << ">\n";
  }
  out << "%%EOF\n";
  return out ? path.string() : std::string();
}

// The full image of the file: its pixel count, 0 when it fails.
u64 fullImage(const std::string& path) {
  osFileSpec location{CXString(path.c_str())};
  CInterfacePtr<IDataStream> stream;
  if (createFileStreamInstance(&location, 0, 0, &stream) != 0) return 0;
  CPSData* const reader = new CPSData;
  u64 pixels = 0;
  epsInfoRec info;
  CInterfacePtr<IPixmap> pixmap;
  if (reader->setStream(stream) && epsGetInfo(reader, &info) == 0 &&
      epsGetPixmap(&info, reader, kepsPreviewFull, 0, 0, 0, &pixmap) == 0) {
    unsigned bits = 0, width = 0, height = 0;
    pixmap->getInfo(&bits, &width, &height);
    pixels = u64(width) * height;
  }
  pixmap = nullptr;
  epsDisposeInfo(&info);
  reader->ExternalRelease();
  return pixels;
}

double secondsOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EpsFullImage(benchmark::State& state) {
  if (!benchComponentsStarted(EPS_PREVIEW_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("no components");
  const int megapixels = int(state.range(0));
  const std::string path = epsFile(megapixels, tForm(state.range(1)));
  if (path.empty()) return state.SkipWithError("the file could not be made");
  const std::string png = (catalogBenchFolder() / "eps_preview_corpus" / "gs.png").string();
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      ours.push_back(secondsOf([&] { return fullImage(path) >= u64(megapixels) * 999000; }));
      theirs.push_back(secondsOf([&] {
        return benchRunProgram({GS_PROGRAM, "-q", "-dNOPAUSE", "-dBATCH", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
                                "-sOutputFile=" + png, path});
      }));
      if (ours.back() < 0 || theirs.back() < 0) return state.SkipWithError("a side failed");
    }
  }
  fs::remove(png);
  state.counters["ours ms"] = median(ours) * 1000;
  state.counters["gs ms"] = median(theirs) * 1000;
  state.counters["ours/gs"] = median(ours) / median(theirs);
}

BENCHMARK(BM_EpsFullImage)
    ->ArgsProduct({{1, 10, 50}, {kBinaryJPEG, kAscii85JPEG, kHexImage}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
