// Today's picture and sound filters (Filters/WebpImport, HeifImport,
// JxlImport, AudioImport), each created by class ID from its built
// plug-in, reading files on disk beside programs of the field reading the
// same files, in turns, each figure the median of five rounds:
//
// - field values with a 256-pixel thumbnail of a 2400 x 1600 photo in
//   WebP, HEIC, AVIF and JPEG XL (written here by cwebp, heif-enc and
//   cjxl from one PNG), beside vipsthumbnail (libvips-tools, which reads
//   the four through the same libraries) making 256-pixel thumbnails of
//   the same files, one process for them all and one thread
//   (VIPS_CONCURRENCY=1); the filters are to take at most 1.2 times its
//   time;
// - field values of ten-second sound files of six kinds the sound filter
//   reads (written here by ffmpeg, tagged; not Sun audio, which exiftool
//   does not read), beside exiftool -fast2 listing the same files in one
//   process; at most 1.0 times its time.
//
// The files are written once into the bench folder (BenchFolder.h) and
// removed at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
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
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr const char* kThumbnailSize = "256";

// {6E2A9C41-3D85-4F1B-B7A0-5C9E12D4F863}
constexpr _GUID kWebpImportClass = {0x6E2A9C41, 0x3D85, 0x4F1B, {0xB7, 0xA0, 0x5C, 0x9E, 0x12, 0xD4, 0xF8, 0x63}};
// {A41F7D26-95C3-4E08-8B6D-0F3C27E9B514}
constexpr _GUID kHeifImportClass = {0xA41F7D26, 0x95C3, 0x4E08, {0x8B, 0x6D, 0x0F, 0x3C, 0x27, 0xE9, 0xB5, 0x14}};
// {C7D3E58A-1B64-4F92-A0E7-83B5D2916C4F}
constexpr _GUID kJxlImportClass = {0xC7D3E58A, 0x1B64, 0x4F92, {0xA0, 0xE7, 0x83, 0xB5, 0xD2, 0x91, 0x6C, 0x4F}};
// {3F0C5D52-7B1E-4C38-9A57-2E6B8D41C0A3}
constexpr _GUID kAudioImportClass = {0x3F0C5D52, 0x7B1E, 0x4C38, {0x9A, 0x57, 0x2E, 0x6B, 0x8D, 0x41, 0xC0, 0xA3}};

fs::path folder() { return catalogBenchFolder() / "modern-formats-bench"; }

enum class tFilter { kWebp, kHeif, kJxl, kAudio };

// A file of the corpus: its name, the shell line that writes it in the
// folder, the filter and the format index that read it.
struct tKind {
  const char* name;
  const char* command;
  tFilter filter;
  unsigned format;
};

const tKind kPictures[] = {
    {"photo.webp", "cwebp -quiet -q 80 photo.png -o photo.webp", tFilter::kWebp, 0},
    {"photo.heic", "heif-enc -q 60 photo.png -o photo.heic", tFilter::kHeif, 0},
    {"photo.avif", "heif-enc -A -q 60 photo.png -o photo.avif", tFilter::kHeif, 2},
    {"photo.jxl", "cjxl photo.png photo.jxl -d 1", tFilter::kJxl, 0},
};

#define VELMORA_BENCH_TONE                                                                                        \
  "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=10:sample_rate=44100 -ac 2 -metadata title=Tide " \
  "-metadata artist=Anna -metadata album=Shore -metadata track=3 "
const tKind kSounds[] = {
    {"tone.wav", VELMORA_BENCH_TONE "tone.wav", tFilter::kAudio, 0},
    {"tone.aiff", VELMORA_BENCH_TONE "-write_id3v2 1 tone.aiff", tFilter::kAudio, 1},
    {"tone.flac", VELMORA_BENCH_TONE "tone.flac", tFilter::kAudio, 3},
    {"tone.ogg", VELMORA_BENCH_TONE "-c:a libvorbis tone.ogg", tFilter::kAudio, 4},
    {"tone.opus", VELMORA_BENCH_TONE "-c:a libopus tone.opus", tFilter::kAudio, 5},
    {"tone.m4a", VELMORA_BENCH_TONE "-c:a aac tone.m4a", tFilter::kAudio, 6},
};
#undef VELMORA_BENCH_TONE

bool inFolder(const std::string& command) {
  return std::system(("cd '" + folder().string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// The corpus, written on the first call; false when a file cannot be.
bool filesMade() {
  static const bool made = [] {
    fs::create_directories(folder());
    if (!fs::exists(folder() / "photo.png") &&
        !inFolder("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=2400x1600 -vf noise=alls=12 "
                  "-frames:v 1 photo.png")) {
      return false;
    }
    for (const tKind& kind : kPictures) {
      if (!fs::exists(folder() / kind.name) && !inFolder(kind.command)) return false;
    }
    for (const tKind& kind : kSounds) {
      if (!fs::exists(folder() / kind.name) && !inFolder(kind.command)) return false;
    }
    return true;
  }();
  return made;
}

IFilter1* filterOf(tFilter which) {
  const auto made = [](const char* module, const _GUID& filterClass) {
    return benchFilterPlugIn(MODERN_FORMATS_BENCH_COMPONENTS_MODULE, module, filterClass);
  };
  static IFilter1* const webp = made(MODERN_FORMATS_BENCH_WEBP_MODULE, kWebpImportClass);
  static IFilter1* const heif = made(MODERN_FORMATS_BENCH_HEIF_MODULE, kHeifImportClass);
  static IFilter1* const jxl = made(MODERN_FORMATS_BENCH_JXL_MODULE, kJxlImportClass);
  static IFilter1* const audio = made(MODERN_FORMATS_BENCH_AUDIO_MODULE, kAudioImportClass);
  switch (which) {
    case tFilter::kWebp:
      return webp;
    case tFilter::kHeif:
      return heif;
    case tFilter::kJxl:
      return jxl;
    case tFilter::kAudio:
      return audio;
  }
  return nullptr;
}

// Reads the file's fields, with the thumbnail when `thumbnail`; whether it
// was read (and the thumbnail made).
bool readFile(const tKind& kind, bool thumbnail) {
  IFilter1* const filter = filterOf(kind.filter);
  if (!filter) return false;
  CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  if (!thumbnail) fields.remove(g_fidThumbnail);
  CRecordingAssetInformation info(fields);
  CBenchFileAsset asset((folder() / kind.name).string());
  return filter->readAssetInformation(&asset, kind.format, &info) == kcomSuccess &&
         (!thumbnail || info.pixmap(g_fidThumbnail));
}

double secondsOf(const std::function<bool()>& work, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> pathsOf(const std::vector<tKind>& kinds) {
  std::vector<std::string> paths;
  for (const tKind& kind : kinds) paths.push_back((folder() / kind.name).string());
  return paths;
}

// The filters over `kinds` and the program, in turns; counters in seconds
// for the files, and the ratio of the filters' median to the program's.
void inTurns(benchmark::State& state, const std::vector<tKind>& kinds, bool thumbnail,
             const std::vector<std::string>& program) {
  if (!filesMade()) {
    state.SkipWithError("the files are missing (cwebp, heif-enc, cjxl, ffmpeg)");
    return;
  }
  std::vector<double> ours, theirs;
  bool ok = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && ok; ++round) {
      ours.push_back(secondsOf(
          [&] {
            bool read = true;
            for (const tKind& kind : kinds) read = readFile(kind, thumbnail) && read;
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
  state.counters["filters_s"] = median(ours);
  state.counters["program_s"] = median(theirs);
  state.counters["ratio"] = median(ours) / median(theirs);
}

std::vector<std::string> vipsthumbnail(const std::vector<std::string>& paths) {
  std::vector<std::string> command = {"env",
                                      "VIPS_CONCURRENCY=1",
                                      VIPSTHUMBNAIL_PROGRAM,
                                      "-s",
                                      kThumbnailSize,
                                      "-o",
                                      (folder() / "%s-vips.jpg").string()};
  command.insert(command.end(), paths.begin(), paths.end());
  return command;
}

const std::vector<tKind> kAllPictures(std::begin(kPictures), std::end(kPictures));
const std::vector<tKind> kAllSounds(std::begin(kSounds), std::end(kSounds));

void BM_ThumbnailsOfThePictures(benchmark::State& state) {
  inTurns(state, kAllPictures, true, vipsthumbnail(pathsOf(kAllPictures)));
}
BENCHMARK(BM_ThumbnailsOfThePictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each picture on its own, the argument its place in kPictures.
void BM_ThumbnailOfEachPicture(benchmark::State& state) {
  const std::vector<tKind> one = {kPictures[state.range(0)]};
  state.SetLabel(one[0].name);
  inTurns(state, one, true, vipsthumbnail(pathsOf(one)));
}
BENCHMARK(BM_ThumbnailOfEachPicture)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FieldsOfTheSounds(benchmark::State& state) {
  std::vector<std::string> command = {EXIFTOOL_PROGRAM, "-fast2", "-q"};
  const std::vector<std::string> paths = pathsOf(kAllSounds);
  command.insert(command.end(), paths.begin(), paths.end());
  inTurns(state, kAllSounds, false, command);
}
BENCHMARK(BM_FieldsOfTheSounds)->Iterations(1)->Unit(benchmark::kMillisecond);

void removeFiles() { fs::remove_all(folder()); }

}  // namespace

int main(int argc, char** argv) { return benchMainThen(argc, argv, removeFiles); }
