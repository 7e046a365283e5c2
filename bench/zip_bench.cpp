// The ZIP format beside libzip on the same archives, made once per run by
// Info-ZIP zip and Python's zipfile in a folder of their own: inflating a
// 270 MB deflated entry through the entry data stream (its cache a
// temporary file, as the entry access supplies) against zip_fread of that
// entry, and loading the central directory of a 100,000-entry archive
// against zip_open with zip_get_num_entries. Both read the archive from
// the file system through its page cache.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CZipDataStream.h"
#include "IFileRef.h"
#include "TestPaths.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

namespace fs = std::filesystem;

// 283,115,520 bytes, which is exactly 4,320 reads of kReadSize.
constexpr u64 kEntrySize = 270ull << 20;
// More than the 65,535 entries that the classic end record can count, so the archive needs the
// ZIP64 records. Both directory benchmarks check for this number.
constexpr unsigned kDirectoryEntries = 100000;
constexpr u64 kReadSize = 1 << 16;

// The archives' folder goes with the process.
struct tArchives {
  fs::path folder;
  // Both paths stay empty when the archives could not be made, which ready() turns into a skipped
  // benchmark.
  std::string big;
  std::string many;
  // Runs when the static in archives() is destroyed at exit. The error code overload keeps a
  // failed removal from throwing out of the destructor.
  ~tArchives() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

// Text-like lines with varying numbers: compresses about 4:1.
void writeBigEntry(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  std::string line;
  u64 written = 0;
  for (u64 n = 0; written < kEntrySize; ++n) {
    line = "record " + std::to_string(n * 2654435761u % 1000003) + " of the bench data, field " +
           std::to_string(n % 977) + "\n";
    // The last line is cut so that the file ends at exactly kEntrySize.
    const u64 take = std::min<u64>(line.size(), kEntrySize - written);
    out.write(line.data(), std::streamsize(take));
    written += take;
  }
}

const tArchives& archives() {
  static const tArchives made = [] {
    const fs::path folder = fs::temp_directory_path() / ("velmora-zip-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    writeBigEntry(folder / "big.bin");
    // Changing into the folder first makes zip store the bare name "big.bin", under which both
    // inflating benchmarks look the entry up.
    const std::string in = "cd '" + folder.string() + "' && ";
    // The raw file is deleted once it is packed. The second command runs only if the first
    // succeeded.
    if (std::system((in + "zip -q big.zip big.bin && rm big.bin").c_str()) != 0 ||
        std::system((in +
                     "/usr/bin/python3 -c \"import zipfile\nwith zipfile.ZipFile('many.zip', 'w') as z:\n"
                     "    for i in range(" +
                     std::to_string(kDirectoryEntries) + "): z.writestr('folder/entry%06d.txt' % i, b'x')\"")
                        .c_str()) != 0) {
      // The folder is still recorded on failure, so whatever was written there is removed at exit.
      return tArchives{folder, "", ""};
    }
    // The object is built directly in the static. A temporary copy would delete the folder in its
    // own destructor.
    return tArchives{folder, (folder / "big.zip").string(), (folder / "many.zip").string()};
  }();
  return made;
}

// The creation result is not looked at here; callers test the returned pointer before using it.
CInterfacePtr<IDataStream> openFile(const std::string& path) {
  osFileSpec file(path.c_str());
  CInterfacePtr<IDataStream> stream;
  createFileStreamInstance(&file, 0, 0, &stream);
  return stream;
}

// The libzip benchmarks go through this check too, so all four are skipped under the same
// conditions. A caller must return at once when it gives false.
bool ready(benchmark::State& state, const std::string& path) {
  if (!benchComponentsStarted(ZIP_BENCH_COMPONENTS_MODULE) || path.empty()) {
    state.SkipWithError("no archive");
    return false;
  }
  return true;
}

void BM_ZipDataStreamInflate(benchmark::State& state) {
  const std::string& path = archives().big;
  if (!ready(state, path)) return;
  std::vector<u8> buffer(kReadSize);
  for (auto _ : state) {
    CInterfacePtr<IDataStream> archive = openFile(path);
    CZipEntryList list;
    tZipEntry entry;
    CInterfacePtr<IFileRef> temp;
    CInterfacePtr<IDataStream> cache;
    // The steps depend on each other from left to right, and the first failure stops the chain.
    // Opening the archive, loading its directory and creating a new cache file are all timed, and
    // no iteration finds data inflated by an earlier one.
    if (!archive || !list.initFromStream(archive, 20100) || !list.getEntryByName(CXString("big.bin"), &entry) ||
        comFailed(createFileRefInstance(&temp)) || comFailed(temp->createAsTempFile(nullptr)) ||
        comFailed(temp->openFile(kFileAccessWrite, &cache))) {
      state.SkipWithError("archive");
      return;
    }
    CZipDataStream* const made = new CZipDataStream;
    CInterfacePtr<IDataStream> data;
    if (made->initialize(0, entry.method(), entry.dataStream, entry.uncompressedSize, entry.crc32(), cache, 0,
                         tDecryptionKey()) == kcomSuccess) {
      // The query gives the smart pointer a reference of its own, so the one from creation can be
      // released below while the stream stays alive until the end of the iteration.
      made->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&data));
    }
    made->ExternalRelease();
    for (u64 at = 0; data && at < entry.uncompressedSize; at += kReadSize) {
      // The minimum keeps the last read within the entry should the size stop being a multiple of
      // kReadSize.
      if (comFailed(data->read(buffer.data(), std::min(kReadSize, entry.uncompressedSize - at)))) {
        state.SkipWithError("read");
        return;
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // Both inflating benchmarks count uncompressed bytes, which makes their rates directly
  // comparable.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntrySize));
}
BENCHMARK(BM_ZipDataStreamInflate)->Unit(benchmark::kMillisecond);

void BM_LibzipFread(benchmark::State& state) {
  const std::string& path = archives().big;
  if (!ready(state, path)) return;
  std::vector<u8> buffer(kReadSize);
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    zip_file_t* file = archive ? zip_fopen(archive, "big.bin", 0) : nullptr;
    if (!file) {
      state.SkipWithError("libzip");
      if (archive) zip_discard(archive);
      return;
    }
    // zip_fread gives zero at the end of the entry, so the size need not be known here.
    while (zip_fread(file, buffer.data(), kReadSize) > 0) {
    }
    benchmark::DoNotOptimize(buffer.data());
    zip_fclose(file);
    // The archive was only read, so it is discarded rather than closed with a write-back. The
    // entry has to be closed before it.
    zip_discard(archive);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntrySize));
}
BENCHMARK(BM_LibzipFread)->Unit(benchmark::kMillisecond);

void BM_ZipLoadDirectory(benchmark::State& state) {
  const std::string& path = archives().many;
  if (!ready(state, path)) return;
  for (auto _ : state) {
    CInterfacePtr<IDataStream> archive = openFile(path);
    CZipEntryList list;
    // Comparing the count confirms that the whole directory was loaded. Opening the file and
    // destroying the list are timed as well.
    if (!archive || !list.initFromStream(archive, 20100) || list.count() != kDirectoryEntries) {
      state.SkipWithError("directory");
      return;
    }
  }
}
BENCHMARK(BM_ZipLoadDirectory)->Unit(benchmark::kMillisecond);

void BM_LibzipOpen(benchmark::State& state) {
  const std::string& path = archives().many;
  if (!ready(state, path)) return;
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // zip_open has already read the central directory; asking for the count checks the result, as
    // the other directory benchmark does.
    if (!archive || zip_get_num_entries(archive, 0) != kDirectoryEntries) {
      state.SkipWithError("libzip");
      if (archive) zip_discard(archive);
      return;
    }
    zip_discard(archive);
  }
}
BENCHMARK(BM_LibzipOpen)->Unit(benchmark::kMillisecond);

}  // namespace
