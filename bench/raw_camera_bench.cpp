// The camera raw filter (Filters/RawCameraImport), created by class ID
// from the built plug-in, reading raws on disk beside programs of the
// field reading the same files, in turns, each figure the median of five
// rounds:
//
// - field values with a 256-pixel thumbnail of a corpus of eight raws of
//   the filter's tests' kinds (RawTestFiles.h) at 4000 x 3000 with a JPEG
//   preview of 1600 x 1200: DNG with a colour filter array and linear
//   raw, and TIFF raws of a Nikon, a Canon, a Sony, a Pentax, an Olympus
//   and a Panasonic; beside exiftool taking the previews out
//   (-b -PreviewImage, one process for them all) and dcraw doing the same
//   (dcraw -e, one process); the filter is to take at most the time of
//   exiftool;
// - the peak memory of a fresh process (this program run again) reading
//   the fields and the preview's thumbnail of a 60-megapixel DNG (9504 x
//   6336, 115 MB of sensor data) through the filter, beside exiftool's
//   taking out its preview; the filter's process is to stay below 300 MB.
//
// The files are written once into the bench folder (BenchFolder.h) and
// removed at the end.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "BenchMedian.h"
#include "BenchPrograms.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "ICameraRawFilter.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "RawTestFiles.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr u32 kSensorWidth = 4000, kSensorHeight = 3000;
constexpr u32 kPosterWidth = 9504, kPosterHeight = 6336;

fs::path folder() { return catalogBenchFolder() / "raw-camera-bench"; }

tRawFileLayout tiffRaw(const char* make, const char* model, const char* mark = "") {
  tRawFileLayout layout;
  layout.dng = false;
  layout.make = make;
  layout.model = model;
  layout.mark = std::string(mark, std::strlen(mark) ? 4 : 0);
  return layout;
}

struct tCorpusFile {
  const char* name;
  tRawFileLayout layout;
};

std::vector<tCorpusFile> corpus() {
  tRawFileLayout linear;
  linear.linear = true;
  return {
      {"cfa.dng", tRawFileLayout()},
      {"linear.dng", linear},
      {"nikon.nef", tiffRaw("NIKON CORPORATION", "NIKON D70")},
      {"canon.cr2", tiffRaw("Canon", "Canon EOS 350D DIGITAL")},
      {"sony.arw", tiffRaw("SONY", "DSLR-A700")},
      {"pentax.pef", tiffRaw("PENTAX Corporation", "PENTAX K10D")},
      {"olympus.orf", tiffRaw("OLYMPUS IMAGING CORP.", "E-500", "IIRO")},
      {"panasonic.rw2", tiffRaw("Panasonic", "DMC-GH1", "IIU\0")},
  };
}

struct tFiles {
  std::vector<std::string> corpus;
  std::string poster;
  bool ok = false;
};

tFiles filePaths() {
  tFiles files;
  for (const tCorpusFile& file : corpus()) files.corpus.push_back((folder() / file.name).string());
  files.poster = (folder() / "poster.dng").string();
  return files;
}

// Writes the files missing from the folder; whether all are there.
bool writeFiles() {
  fs::create_directories(folder());
  const tFiles paths = filePaths();
  const std::vector<tCorpusFile> kinds = corpus();
  for (size_t i = 0; i < kinds.size(); ++i) {
    tRawFileLayout layout = kinds[i].layout;
    layout.width = kSensorWidth;
    layout.height = kSensorHeight;
    layout.previewWidth = 1600;
    layout.previewHeight = 1200;
    if (!fs::exists(paths.corpus[i]) && !writeRawFile(paths.corpus[i], layout)) return false;
  }
  tRawFileLayout poster;
  poster.width = kPosterWidth;
  poster.height = kPosterHeight;
  poster.previewWidth = 1620;
  poster.previewHeight = 1080;
  return fs::exists(paths.poster) || writeRawFile(paths.poster, poster);
}

std::string g_self;

// The files, written on the first call by a run of this program of its
// own, so that this process, whose children's peaks are measured, never
// holds a 60-megapixel picture.
const tFiles& files() {
  static const tFiles made = [] {
    tFiles files = filePaths();
    files.ok = benchRunProgram({g_self, "--write-files"});
    return files;
  }();
  return made;
}

// An asset over a file on disk, named as the file, as the file store names
// it.
class CFileAsset final : public CAssetAccessStub {
 public:
  explicit CFileAsset(const std::string& path) : m_path(path) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    osFileSpec file(m_path.c_str());
    return createFileStreamInstance(&file, 0, mode, out);
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    const std::string ending = fs::path(m_path).extension().string();
    return uStringNewFromCharString(ending.empty() ? "" : ending.c_str() + 1, extension) == 0 ? kcomSuccess
                                                                                              : kcomFailure;
  }

 private:
  const std::string m_path;
};

IFilter1* filter() {
  static IFilter1* const made = []() -> IFilter1* {
    if (!benchComponentsStarted(RAW_CAMERA_BENCH_COMPONENTS_MODULE)) return nullptr;
    const osFileSpec plugIn(RAW_CAMERA_BENCH_MODULE);
    IFilter1* filter = nullptr;
    if (comregRegisterModule(&plugIn) != 1 ||
        comGetFramework()->CoCreateInstance(CLSID_CameraRawFilter, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
            kcomSuccess) {
      return nullptr;
    }
    return filter;
  }();
  return made;
}

// Reads the raw's fields with its thumbnail under every format, as the
// filter manager asks; whether one format read it with a thumbnail.
bool readFile(const std::string& path) {
  CStdSet<_GUID> fields;
  for (const _GUID* field :
       {&g_fidFileFormat, &g_fidWidth, &g_fidHeight, &g_fidCameraManufacturer, &g_fidCameraModel,
        &g_fidDateTimeOriginal, &g_fidISOSpeed, &g_fidRawWidth, &g_fidCFAPattern, &g_fidThumbnail}) {
    fields.add(*field);
  }
  unsigned formats = 0;
  filter()->countSupportedFormats(&formats);
  bool read = false;
  for (unsigned format = 0; format < formats; ++format) {
    CRecordingAssetInformation info(fields);
    CFileAsset asset(path);
    read =
        (filter()->readAssetInformation(&asset, format, &info) == kcomSuccess && info.pixmap(g_fidThumbnail)) || read;
  }
  return read;
}

double secondsOf(const std::function<bool()>& work, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// exiftool writes over the previews of the round before (-w!).
std::vector<std::string> exiftoolPreviews(const std::vector<std::string>& paths) {
  std::vector<std::string> command = {
      EXIFTOOL_PROGRAM, "-q", "-q", "-b", "-PreviewImage", "-w!", (folder() / "%f-exiftool.jpg").string()};
  command.insert(command.end(), paths.begin(), paths.end());
  return command;
}

std::vector<std::string> dcrawPreviews(const std::vector<std::string>& paths) {
  std::vector<std::string> command = {DCRAW_PROGRAM, "-e"};
  command.insert(command.end(), paths.begin(), paths.end());
  return command;
}

void BM_FieldsAndThumbnailsOfTheCorpus(benchmark::State& state) {
  if (!files().ok || !filter()) {
    state.SkipWithError("the files or the filter are missing");
    return;
  }
  std::vector<double> ours, exiftool, dcraw;
  bool ok = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && ok; ++round) {
      ours.push_back(secondsOf(
          [&] {
            bool read = true;
            for (const std::string& path : files().corpus) read = readFile(path) && read;
            return read;
          },
          &ok));
      // The anchors' status tells of the files they find no preview in
      // (dcraw knows no camera of a Lumen DNG): not the figure's concern.
      bool ran = true;
      exiftool.push_back(secondsOf([&] { return benchRunProgram(exiftoolPreviews(files().corpus)) || true; }, &ran));
      dcraw.push_back(secondsOf([&] { return benchRunProgram(dcrawPreviews(files().corpus)) || true; }, &ran));
    }
  }
  if (!ok) {
    state.SkipWithError("a file was not read");
    return;
  }
  state.counters["filter_s"] = median(ours);
  state.counters["exiftool_s"] = median(exiftool);
  state.counters["dcraw_s"] = median(dcraw);
  state.counters["ratio_exiftool"] = median(ours) / median(exiftool);
}
BENCHMARK(BM_FieldsAndThumbnailsOfTheCorpus)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peak resident set of `arguments` run as a process, in MB; 0 when
// it failed (`anyStatus`: whatever its status).
double peakMegabytes(const std::vector<std::string>& arguments, bool anyStatus = false) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  struct rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !anyStatus)) {
    return 0;
  }
  return usage.ru_maxrss / 1024.0;
}

void BM_PeakMemoryOfA60MegapixelRaw(benchmark::State& state) {
  if (!files().ok) {
    state.SkipWithError("the files are missing");
    return;
  }
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours = peakMegabytes({g_self, "--thumbnail-of", files().poster});
    theirs = peakMegabytes(exiftoolPreviews({files().poster}), true);
  }
  if (ours == 0 || theirs == 0) state.SkipWithError("a thumbnail was not made");
  state.counters["filter_MB"] = ours;
  state.counters["exiftool_MB"] = theirs;
}
BENCHMARK(BM_PeakMemoryOfA60MegapixelRaw)->Iterations(1)->Unit(benchmark::kMillisecond);

void removeFiles() { fs::remove_all(folder()); }

}  // namespace

// Run with "--thumbnail-of <file>", the process whose peak memory
// BM_PeakMemoryOfA60MegapixelRaw measures: the filter reads the raw's
// fields and makes its thumbnail; status 0 when it did. With
// "--write-files", writes the files.
int main(int argc, char** argv) {
  g_self = fs::absolute(argv[0]).string();
  if (argc == 3 && std::strcmp(argv[1], "--thumbnail-of") == 0) return filter() && readFile(argv[2]) ? 0 : 1;
  if (argc == 2 && std::strcmp(argv[1], "--write-files") == 0) return writeFiles() ? 0 : 1;
  return benchMainThen(argc, argv, removeFiles);
}
