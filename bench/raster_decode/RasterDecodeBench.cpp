// The harness of raster_decode_bench (RasterDecodeBench.h) and its main.

#include "RasterDecodeBench.h"

#include <magick/MagickCore.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "BenchMedian.h"
#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace fs = std::filesystem;

namespace {

// An odd number, so that the median is a time really measured.
constexpr int kRounds = 5;
constexpr unsigned kBandRows = 16;

// The work runs first and its result is combined afterwards, so it is run even when `ok` is
// already false, and one failure stays recorded through later successes.
double secondsOf(const std::function<bool()>& work, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Kept outside startMagick so that main can tell whether there is a library to shut down.
bool g_magickStarted = false;

void startMagick() {
  if (g_magickStarted) return;
  // MagickFalse keeps ImageMagick from installing its own signal handlers in the benchmark
  // process.
  MagickCoreGenesis(nullptr, MagickFalse);
  SetMagickResourceLimit(ThreadResource, 1);
  g_magickStarted = true;
}

}  // namespace

// The cache goes by the module path alone, so a module must be asked for with the same class ID
// throughout. A failure is remembered as null and not tried again. The filters are kept until the
// process ends.
IFilter1* rasterBenchFilter(const char* module, const _GUID& classID) {
  static std::map<std::string, IFilter1*> made;
  const auto known = made.find(module);
  if (known != made.end()) return known->second;
  IFilter1* filter = nullptr;
  const osFileSpec plugIn(module);
  // The order matters: the components come up first, then the plug-in is registered, and only then
  // can its class be created.
  if (!benchComponentsStarted(RASTER_DECODE_BENCH_COMPONENTS_MODULE) || comregRegisterModule(&plugIn) != 1 ||
      comGetFramework()->CoCreateInstance(classID, IID_IFilter1, reinterpret_cast<void**>(&filter)) != kcomSuccess) {
    filter = nullptr;
  }
  return made[module] = filter;
}

fs::path rasterBenchFolder() {
  const fs::path folder = catalogBenchFolder() / "raster-decode-bench";
  fs::create_directories(folder);
  return folder;
}

// A file that exists is taken as complete, so a failed write must remove what it left behind;
// otherwise the next call would return a partial file.
std::string rasterBenchFile(const std::string& name, const std::function<bool(const std::string&)>& write) {
  const std::string path = (rasterBenchFolder() / name).string();
  if (fs::exists(path) || write(path)) return path;
  fs::remove(path);
  return {};
}

// The generator starts from a fixed seed, so the same size gives the same bytes in each run.
bool writeRasterBenchPhoto(const std::string& path, u32 width, u32 height) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  std::vector<u8> row(size_t(width) * 3);
  u32 random = 7;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      random ^= random << 13, random ^= random >> 17, random ^= random << 5;
      // Noise of 0 to 23 from the middle row down. Near the right edge red wraps in its byte: 254
      // + 23 = 277 is stored as 21.
      const u32 noise = y >= height / 2 ? random % 24 : 0;
      row[3 * x] = u8(x * 255 / width + noise);
      row[3 * x + 1] = u8(y * 255 / height + noise);
      // Blue carries no noise, and as the division comes before the doubling it takes even values
      // only, up to 252.
      row[3 * x + 2] = u8((x + y) * 127 / (width + height) * 2);
    }
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
  return bool(out);
}

std::string rasterBenchPhoto() {
  return rasterBenchFile("photo.ppm", [](const std::string& path) { return writeRasterBenchPhoto(path, 4000, 3000); });
}

// The search starts again from the beginning after each replacement, so the folder's path must not
// itself contain {}.
bool rasterBenchRun(std::string command) {
  const std::string folder = rasterBenchFolder().string();
  for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, folder);
  return std::system(command.c_str()) == 0;
}

std::vector<u8> rasterBenchBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

bool decodeThroughPreview(IFilter1* filter, const std::string& path, unsigned formatIndex) {
  CTestFileAsset asset(path);
  void* out = nullptr;
  if (filter->getPreview(&asset, formatIndex, IID_IPixmap, 0, 0, &out) != kcomSuccess || !out) return false;
  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
  // Gives back the reference that came with getPreview; the smart pointer holds the pixmap from
  // here on.
  pixmap->Release();
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return false;
  const size_t rowBytes = size_t(pixmapRowBytes(width, bits));
  std::vector<u8> band(rowBytes * kBandRows);
  // Each band overwrites the one before, as only the delivery counts. A height of 3000 makes 187
  // full bands and a last one of 8 rows.
  for (unsigned top = 0; top < height; top += kBandRows) {
    const unsigned bottom = std::min(height, top + kBandRows);
    if (pixmap->getPixelsInRect(0, top, width, bottom, unsigned(band.size()), band.data()) != kcomSuccess) {
      return false;
    }
  }
  return true;
}

bool magickDecode(const std::vector<u8>& bytes, const char* magick, const char* map) {
  // The start-up falls into the first timed round that uses ImageMagick; the median keeps that
  // round from setting the figure.
  startMagick();
  ImageInfo* info = AcquireImageInfo();
  // The bytes come without a file name, so the format is named here.
  CopyMagickString(info->magick, magick, MaxTextExtent);
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = BlobToImage(info, bytes.data(), bytes.size(), exception);
  bool decoded = image != nullptr;
  if (decoded) {
    // One byte for each letter of `map`: 4096 x 4096 pixels as RGBA take 67,108,864 bytes.
    std::vector<u8> pixels(image->columns * image->rows * std::strlen(map));
    decoded = ExportImagePixels(image, 0, 0, image->columns, image->rows, map, CharPixel, pixels.data(), exception) ==
              MagickTrue;
    DestroyImage(image);
  }
  DestroyExceptionInfo(exception);
  DestroyImageInfo(info);
  return decoded;
}

// Taking turns spreads a change in the machine's load over both sides. After a failure no further
// round starts and no counters are reported.
void rasterDecodeInTurns(benchmark::State& state, const std::function<bool()>& ours,
                         const std::function<bool()>& theirs, double wanted) {
  std::vector<double> oursSeconds, theirsSeconds;
  bool ok = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && ok; ++round) {
      oursSeconds.push_back(secondsOf(ours, &ok));
      theirsSeconds.push_back(secondsOf(theirs, &ok));
    }
  }
  if (!ok) {
    state.SkipWithError("a file was not made or not decoded");
    return;
  }
  state.counters["filter_s"] = median(oursSeconds);
  state.counters["peer_s"] = median(theirsSeconds);
  // Above 1 the filter is the faster: a peer at 0.30 s and a filter at 0.20 s give 1.5.
  state.counters["speed"] = median(theirsSeconds) / median(oursSeconds);
  state.counters["wanted"] = wanted;
}

int main(int argc, char** argv) {
  // The peers run on one thread, as the filters do: libsquish and
  // ImageMagick spread their loops over OpenMP threads otherwise.
  omp_set_num_threads(1);
  return benchMainThen(argc, argv, [] {
    // The name must match the one in rasterBenchFolder, which is not called here because it would
    // create the folder again.
    fs::remove_all(catalogBenchFolder() / "raster-decode-bench");
    if (g_magickStarted) MagickCoreTerminus();
  });
}
