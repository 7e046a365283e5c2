// The TIFF filter (Filters/TiffImport), created by class ID from the built
// plug-in, reading files on disk beside programs of the field reading the
// same files, in turns, each figure the median of five rounds:
//
// - field values with a 256-pixel thumbnail, of a corpus of twelve kinds
//   at 1200 x 900 (written by ImageMagick: fax, Group 4, grey LZW,
//   palette, RGB, 16-bit RGB, CMYK, tiled, JPEG, alpha, separate planes,
//   three pages) and of a 10,000 x 10,000 LZW photo (written here by
//   libtiff, strips of 16 rows, horizontal predictor), beside vipsthumbnail
//   (libvips-tools) making 256-pixel thumbnails of the same files, one
//   process for them all and one thread (VIPS_CONCURRENCY=1), as the filter
//   works on one; the filter is to take at most 1.3 times its time;
// - field values alone (an information that refuses the thumbnail), beside
//   tiffinfo listing the same files in one process; at most 1.5 times;
// - the peak memory of a fresh process (this program run again) making
//   the thumbnail of a 20,000 x 20,000 RGB LZW photo through the filter,
//   beside vipsthumbnail's making its own; the filter's process is to stay
//   below 200 MB.
//
// The files are written once into the bench folder (BenchFolder.h) and
// removed at the end.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchFilterPlugIn.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "BenchMedian.h"
#include "BenchPrograms.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "RecordingAssetInformation.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr const char* kThumbnailSize = "256";
constexpr u32 kPhotoSide = 10000, kPosterSide = 20000;

fs::path folder() { return catalogBenchFolder() / "tiff-filter-bench"; }

const struct {
  const char* name;
  const char* options;
} kCorpus[] = {
    {"fax.tif", "-monochrome -compress Fax"},
    {"group4.tif", "-monochrome -compress Group4"},
    {"grey.tif", "-colorspace Gray -compress LZW"},
    {"palette.tif", "-colors 64 -type Palette -compress Zip"},
    {"rgb.tif", "-compress None"},
    {"rgb16.tif", "-depth 16 -compress LZW"},
    {"cmyk.tif", "-colorspace CMYK -compress LZW"},
    {"tiled.tif", "-define tiff:tile-geometry=256x256 -compress Zip"},
    {"jpeg.tif", "-compress JPEG"},
    {"alpha.tif", "-alpha set -channel A -evaluate set 60% +channel -compress LZW"},
    {"planar.tif", "-interlace Plane -compress RLE"},
    {"pages.tif", "\\( +clone -negate \\) \\( +clone -flip \\) -compress LZW"},
};

// An RGB photo of `side` x `side` pixels written by libtiff with LZW and
// the horizontal predictor: gradients with `noise` levels of noise.
bool writePhoto(const fs::path& path, u32 side, u32 noise) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<u8> row(size_t(side) * 3);
  u32 random = 7;
  bool written = true;
  for (u32 y = 0; y < side && written; ++y) {
    for (u32 x = 0; x < side; ++x) {
      random ^= random << 13, random ^= random >> 17, random ^= random << 5;
      const u32 jitter = noise ? random % noise : 0;
      row[3 * x] = u8(x * 255 / side + jitter);
      row[3 * x + 1] = u8(y * 255 / side + jitter);
      row[3 * x + 2] = u8((x + y) * 127 / side);
    }
    written = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
  }
  TIFFClose(tiff);
  return written;
}

// The corpus, the photo and the poster, written on the first call.
struct tFiles {
  std::vector<std::string> corpus;
  std::string photo, poster;
  bool ok = false;
};

const tFiles& files() {
  static const tFiles made = [] {
    tFiles files;
    fs::create_directories(folder());
    for (const auto& kind : kCorpus) {
      const std::string path = (folder() / kind.name).string();
      if (!fs::exists(path) &&
          std::system((std::string(CONVERT_PROGRAM) + " -size 1200x900 gradient:orange-navy -attenuate 0.3 +noise Uniform"
                       " -depth 8 " + kind.options + " '" + path + "'").c_str()) != 0) {
        return files;
      }
      files.corpus.push_back(path);
    }
    files.photo = (folder() / "photo.tif").string();
    files.poster = (folder() / "poster.tif").string();
    files.ok = (fs::exists(files.photo) || writePhoto(files.photo, kPhotoSide, 24)) &&
               (fs::exists(files.poster) || writePhoto(files.poster, kPosterSide, 0));
    return files;
  }();
  return made;
}

IFilter1* filter() {
  static IFilter1* const made =
      benchFilterPlugIn(TIFF_FILTER_BENCH_COMPONENTS_MODULE, TIFF_FILTER_BENCH_MODULE, CLSID_TiffImport);
  return made;
}

// Reads the file's fields, with the thumbnail when `thumbnail`; whether it
// was read (and the thumbnail made).
bool readFile(const std::string& path, bool thumbnail) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : {&g_fidFileFormat, &g_fidWidth, &g_fidHeight, &g_fidHorizontalResolution,
                             &g_fidColorMode, &g_fidCompression, &g_fidNumberOfPages, &g_fidICCProfileName,
                             &g_fidCaption, &g_fidCameraModel}) {
    fields.add(*field);
  }
  if (thumbnail) fields.add(g_fidThumbnail);
  CRecordingAssetInformation info(fields);
  CBenchFileAsset asset(path);
  return filter()->readAssetInformation(&asset, 0, &info) == kcomSuccess && (!thumbnail || info.pixmap(g_fidThumbnail));
}

double secondsOf(const std::function<bool()>& work, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> vipsthumbnail(const std::vector<std::string>& paths) {
  std::vector<std::string> command = {"env", "VIPS_CONCURRENCY=1", VIPSTHUMBNAIL_PROGRAM, "-s", kThumbnailSize,
                                      "-o", (folder() / "%s-vips.jpg").string()};
  command.insert(command.end(), paths.begin(), paths.end());
  return command;
}

std::vector<std::string> tiffinfo(const std::vector<std::string>& paths) {
  std::vector<std::string> command = {TIFFINFO_PROGRAM};
  command.insert(command.end(), paths.begin(), paths.end());
  return command;
}

// The filter over `paths` and the program, in turns; counters in seconds
// for the files, and the ratio of the filter's median to the program's.
void inTurns(benchmark::State& state, const std::vector<std::string>& paths, bool thumbnail,
             const std::vector<std::string>& program) {
  if (!files().ok || !filter()) {
    state.SkipWithError("the files or the filter are missing");
    return;
  }
  std::vector<double> ours, theirs;
  bool ok = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && ok; ++round) {
      ours.push_back(secondsOf(
          [&] {
            bool read = true;
            for (const std::string& path : paths) read = readFile(path, thumbnail) && read;
            return read;
          },
          &ok));
      theirs.push_back(secondsOf([&] { return benchRunProgram(program); }, &ok));
    }
  }
  if (!ok) {
    state.SkipWithError("a file was not read");
    return;
  }
  state.counters["filter_s"] = median(ours);
  state.counters["program_s"] = median(theirs);
  state.counters["ratio"] = median(ours) / median(theirs);
}

void BM_ThumbnailsOfTheCorpus(benchmark::State& state) {
  inTurns(state, files().corpus, true, vipsthumbnail(files().corpus));
}
BENCHMARK(BM_ThumbnailsOfTheCorpus)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ThumbnailOfTheLzwPhoto(benchmark::State& state) {
  inTurns(state, {files().photo}, true, vipsthumbnail({files().photo}));
}
BENCHMARK(BM_ThumbnailOfTheLzwPhoto)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FieldsOfTheCorpus(benchmark::State& state) {
  std::vector<std::string> all = files().corpus;
  all.push_back(files().photo);
  inTurns(state, all, false, tiffinfo(all));
}
BENCHMARK(BM_FieldsOfTheCorpus)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peak resident set of `arguments` run as a process, in MB; 0 when
// it failed.
double peakMegabytes(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  struct rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return usage.ru_maxrss / 1024.0;
}

std::string g_self;

void BM_PeakMemoryOfAPosterThumbnail(benchmark::State& state) {
  if (!files().ok) {
    state.SkipWithError("the files are missing");
    return;
  }
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours = peakMegabytes({g_self, "--thumbnail-of", files().poster});
    theirs = peakMegabytes(vipsthumbnail({files().poster}));
  }
  if (ours == 0 || theirs == 0) state.SkipWithError("a thumbnail was not made");
  state.counters["filter_MB"] = ours;
  state.counters["vipsthumbnail_MB"] = theirs;
}
BENCHMARK(BM_PeakMemoryOfAPosterThumbnail)->Iterations(1)->Unit(benchmark::kMillisecond);

void removeFiles() { fs::remove_all(folder()); }

}  // namespace

// Run with "--thumbnail-of <file>", the process whose peak memory
// BM_PeakMemoryOfAPosterThumbnail measures: the filter makes the file's
// thumbnail; status 0 when it did.
int main(int argc, char** argv) {
  g_self = fs::absolute(argv[0]).string();
  if (argc == 3 && std::strcmp(argv[1], "--thumbnail-of") == 0) return filter() && readFile(argv[2], true) ? 0 : 1;
  return benchMainThen(argc, argv, removeFiles);
}
