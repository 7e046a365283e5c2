// The ZIP packer's entry encoder beside libzip on the same 270 MB of text
// files (27 of 10 MB, made once per run in a folder of their own), both at
// deflate level 6 into a new archive on the file system: our encoder and
// entry list over file streams against zip_file_add with
// zip_set_file_compression and zip_close. A third case packs one 270 MB
// file and reports how much the resident set's high-water mark grew
// ("peak_growth_MB"), which must stay below 64 MB: the file is never held
// whole in memory.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "TestPaths.h"
#include "ZipEntryEncoder.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

namespace fs = std::filesystem;

constexpr u64 kTotalSize = 270ull << 20;
constexpr unsigned kFileCount = 27;

struct tSources {
  fs::path folder;
  std::vector<std::string> names;
  std::string single;
  ~tSources() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

// Text-like lines with varying numbers: compresses about 4:1.
void writeText(const fs::path& file, u64 size, u64 seed) {
  std::ofstream out(file, std::ios::binary);
  std::string line;
  for (u64 n = seed, written = 0; written < size; ++n) {
    line = "record " + std::to_string(n * 2654435761u % 1000003) + " of the bench data, field " +
           std::to_string(n % 977) + "\n";
    const u64 take = std::min<u64>(line.size(), size - written);
    out.write(line.data(), std::streamsize(take));
    written += take;
  }
}

const tSources& sources() {
  static const tSources made = [] {
    tSources files;
    files.folder = fs::temp_directory_path() / ("velmora-zip-packer-bench-" + std::to_string(getpid()));
    fs::create_directories(files.folder);
    for (unsigned index = 0; index < kFileCount; ++index) {
      files.names.push_back("text" + std::to_string(index) + ".txt");
      writeText(files.folder / files.names.back(), kTotalSize / kFileCount, index * 1000003u);
    }
    files.single = "single.txt";
    writeText(files.folder / files.single, kTotalSize, 7);
    return files;
  }();
  return made;
}

CInterfacePtr<IDataStream> fileStream(const std::string& path, int writable) {
  osFileSpec file(path.c_str());
  CInterfacePtr<IDataStream> stream;
  createFileStreamInstance(&file, 0, writable, &stream);
  return stream;
}

// A file of the folder as the packer sees an asset: its name and its data.
class BenchFile final : public CAssetAccessStub {
 public:
  BenchFile(std::string folder, std::string name) : m_folder(std::move(folder)), m_name(std::move(name)) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** out) override {
    return CXString(m_name.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    CInterfacePtr<IDataStream> stream = fileStream(m_folder + "/" + m_name, 0);
    if (mode != 0 || !stream) return kcomFailure;
    *out = stream;
    (*out)->AddRef();
    return kcomSuccess;
  }

 private:
  std::string m_folder;
  std::string m_name;
};

bool packOurs(const std::vector<std::string>& names, const std::string& archive) {
  const std::string folder = sources().folder.string();
  // A new, empty file: file streams open existing files only.
  std::ofstream(archive, std::ios::trunc).close();
  CInterfacePtr<IDataStream> out = fileStream(archive, 1);
  CZipEntryList list;
  CZipPackerParams params;
  params.compressionRate = 6;
  if (!out || !list.initFromStream(out, 20200)) return false;
  CZipEntryEncoder encoder(params, &list, nullptr, nullptr);
  for (const std::string& name : names) {
    BenchFile file(folder, name);
    if (!encoder.convertLocalAsset(&file, CXString(), nullptr)) return false;
  }
  return list.finishAppendEntriesToStream() && !comFailed(out->flush());
}

bool packLibzip(const std::vector<std::string>& names, const std::string& archive) {
  int error = 0;
  zip_t* const zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  for (const std::string& name : names) {
    zip_source_t* const source = zip_source_file(zip, (sources().folder / name).c_str(), 0, -1);
    const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0) {
      if (source && index < 0) zip_source_free(source);
      zip_discard(zip);
      return false;
    }
  }
  if (zip_close(zip) == 0) return true;
  zip_discard(zip);
  return false;
}

bool ready(benchmark::State& state) {
  if (!benchComponentsStarted(ZIP_PACKER_BENCH_COMPONENTS_MODULE) || sources().names.size() != kFileCount) {
    state.SkipWithError("no sources");
    return false;
  }
  return true;
}

void BM_ZipPackerText(benchmark::State& state) {
  if (!ready(state)) return;
  const std::string archive = (sources().folder / "ours.zip").string();
  for (auto _ : state) {
    if (!packOurs(sources().names, archive)) state.SkipWithError("pack");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalSize));
}
BENCHMARK(BM_ZipPackerText)->Unit(benchmark::kMillisecond);

void BM_LibzipPackText(benchmark::State& state) {
  if (!ready(state)) return;
  const std::string archive = (sources().folder / "libzip.zip").string();
  for (auto _ : state) {
    if (!packLibzip(sources().names, archive)) state.SkipWithError("libzip");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalSize));
}
BENCHMARK(BM_LibzipPackText)->Unit(benchmark::kMillisecond);

// A field of this process's status in KiB.
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

void BM_ZipPackerOneBigFilePeakMemory(benchmark::State& state) {
  if (!ready(state)) return;
  const std::string archive = (sources().folder / "single.zip").string();
  double growth = 0;
  for (auto _ : state) {
    // Resets the high-water mark to the current resident set.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS:");
    if (!packOurs({sources().single}, archive)) state.SkipWithError("pack");
    growth = std::max(growth, double(statusKiB("VmHWM:") - before) / 1024.0);
  }
  state.counters["peak_growth_MB"] = growth;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalSize));
}
BENCHMARK(BM_ZipPackerOneBigFilePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
