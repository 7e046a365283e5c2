// The compound-file library beside libgsf on the same 100 MB file in
// memory, made once per run by the tests' compound-file writer: ten
// storages, each with a nested storage, streams of about a megabyte in
// sectors and small streams in the mini stream. Each iteration opens the
// root, walks every storage and reads every stream whole into one buffer;
// libgsf does the same through gsf_infile_msole_new, every child opened
// and read whole. MB/s counts the streams' bytes.

#include <benchmark/benchmark.h>
#include <gsf/gsf.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CompoundFileBuilder.h"
#include "IDataStream.h"
#include "IInternalStorage.h"
#include "SSTEntryPoints.h"
#include "StructDirectory.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kStorages = 10;
constexpr unsigned kLargePerStorage = 9;
constexpr unsigned kSmallPerStorage = 40;
constexpr u64 kLargeSize = 1u << 20;

// Bytes that differ from stream to stream and position to position.
std::string streamBytes(u64 size, unsigned seed) {
  std::string bytes(size_t(size), '\0');
  u32 state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = char(state >> 24);
  }
  return bytes;
}

// Every 4093rd byte, summed: what a walk must have read.
u64 sampleSum(const void* bytes, u64 size) {
  u64 sum = 0;
  for (u64 i = 0; i < size; i += 4093) sum += static_cast<const u8*>(bytes)[i];
  return sum;
}

// Sizes off every block boundary: large ones around a megabyte, small
// ones below the mini stream's cut-off.
std::vector<CompoundNode> storageChildren(unsigned storage) {
  std::vector<CompoundNode> children;
  unsigned seed = storage * 1000;
  for (unsigned i = 0; i < kLargePerStorage; ++i, ++seed) {
    children.push_back(compoundStream(u"Large" + std::u16string(1, char16_t(u'A' + i)),
                                      streamBytes(kLargeSize + 4099 * i + 17, seed)));
  }
  std::vector<CompoundNode> nested;
  for (unsigned i = 0; i < kSmallPerStorage; ++i, ++seed) {
    const std::u16string name =
        u"Small" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
    (i % 2 ? nested : children).push_back(compoundStream(name, streamBytes(97 * i + 31, seed)));
  }
  nested.push_back(compoundStream(u"NestedLarge", streamBytes(kLargeSize + 333, seed)));
  children.push_back(compoundStorage(u"Nested", std::move(nested)));
  return children;
}

struct tCompoundFile {
  std::string bytes;
  u64 streamBytes = 0;
  unsigned streams = 0;
  u64 sum = 0;
};

const tCompoundFile& compoundFile() {
  static const tCompoundFile file = [] {
    std::vector<CompoundNode> root;
    for (unsigned s = 0; s < kStorages; ++s) {
      root.push_back(compoundStorage(u"Storage" + std::u16string(1, char16_t(u'0' + s)), storageChildren(s)));
    }
    tCompoundFile made;
    made.bytes = CompoundFileBuilder().build(root);
    for (const CompoundNode& storage : root) {
      for (const CompoundNode& child : storage.children) {
        for (const CompoundNode& node : child.type == 1 ? child.children : std::vector<CompoundNode>{child}) {
          made.streamBytes += node.data.size();
          ++made.streams;
          made.sum += sampleSum(node.data.data(), node.data.size());
        }
      }
    }
    return made;
  }();
  return file;
}

// What a walk reached: a wrong figure means the two sides did not read
// the same file.
struct tWalked {
  u64 bytes = 0;
  unsigned streams = 0;
  u64 sum = 0;
  bool failed = false;

  void read(const std::vector<u8>& buffer, u64 size) {
    bytes += size;
    ++streams;
    sum += sampleSum(buffer.data(), size);
  }
};

bool walkedAll(benchmark::State& state, const tWalked& walked) {
  const tCompoundFile& file = compoundFile();
  if (walked.failed || walked.bytes != file.streamBytes || walked.streams != file.streams || walked.sum != file.sum) {
    state.SkipWithError("the walk did not read every stream of the file");
    return false;
  }
  return true;
}

// ---- The compound-file library

CInterfacePtr<IDataStream> memoryFile(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  if (createMemoryStreamInstance(&stream) != kcomSuccess || stream->write(bytes.data(), bytes.size()) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess) {
    return {};
  }
  return stream;
}

std::u16string entryName(const tSST_DirEntry& entry) {
  std::u16string name;
  for (u32 i = 0; i < kSSTNameUnits && entry.name[i]; ++i) name += char16_t(entry.name[i]);
  return name;
}

const unsigned short* units(const std::u16string& name) {
  return reinterpret_cast<const unsigned short*>(name.c_str());
}

void walkStorage(CStructDirectory* directory, IStructStorage* storage, u32 index, std::vector<u8>& buffer,
                 tWalked& walked) {
  tSST_DirEntry own;
  CListOf<unsigned int> children;
  if (!directory->getEntry(index, &own) || own.child == kSSTNoEntry || !directory->getChilds(own.child, &children)) {
    walked.failed = true;
    return;
  }
  for (u32 i = 0; i < children.count; ++i) {
    tSST_DirEntry entry;
    if (!directory->getEntry(children.elements[i], &entry)) {
      walked.failed = true;
      continue;
    }
    const std::u16string name = entryName(entry);
    if (entry.type == kSSTTypeStream) {
      CInterfacePtr<IDataStream> stream;
      u64 size = 0;
      if (storage->openStream(units(name), nullptr, 0, 0, &stream) != kcomSuccess ||
          stream->getSize(&size) != kcomSuccess) {
        walked.failed = true;
        continue;
      }
      if (buffer.size() < size) buffer.resize(size_t(size));
      if (size && stream->read(buffer.data(), size) != kcomSuccess) walked.failed = true;
      walked.read(buffer, size);
    } else if (entry.type == kSSTTypeStorage) {
      CInterfacePtr<IStructStorage> child;
      if (storage->openStorage(units(name), nullptr, 0, nullptr, 0, &child) != kcomSuccess) {
        walked.failed = true;
        continue;
      }
      walkStorage(directory, child, children.elements[i], buffer, walked);
    }
  }
}

tWalked walkLibrary(IDataStream* file, std::vector<u8>& buffer) {
  tWalked walked;
  CInterfacePtr<IStructStorage> root;
  CInterfacePtr<IInternalStorage> internal;
  CStructDirectory* directory = nullptr;
  if (file->setPos(0) != kcomSuccess || sstOpenStorage(file, nullptr, 0, nullptr, 0, &root) != kcomSuccess ||
      root->QueryInterface(IID_IInternalStorage, reinterpret_cast<void**>(&internal)) != kcomSuccess ||
      internal->getDirectory(&directory) != kcomSuccess) {
    walked.failed = true;
    return walked;
  }
  walkStorage(directory, root, 0, buffer, walked);
  return walked;
}

void BM_CompoundFileWalk(benchmark::State& state) {
  if (!benchComponentsStarted(COMPOUND_FILE_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  const tCompoundFile& made = compoundFile();
  CInterfacePtr<IDataStream> file = memoryFile(made.bytes);
  if (!file) {
    state.SkipWithError("no memory stream");
    return;
  }
  std::vector<u8> buffer;
  tWalked walked;
  for (auto _ : state) {
    walked = walkLibrary(file, buffer);
    benchmark::DoNotOptimize(walked.sum);
  }
  if (!walkedAll(state, walked)) return;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(made.streamBytes));
  state.counters["streams"] = walked.streams;
}
BENCHMARK(BM_CompoundFileWalk)->Unit(benchmark::kMillisecond);

// ---- libgsf

void walkGsf(GsfInfile* storage, std::vector<u8>& buffer, tWalked& walked) {
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    GsfInput* child = gsf_infile_child_by_index(storage, i);
    if (!child) {
      walked.failed = true;
      continue;
    }
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
      walkGsf(GSF_INFILE(child), buffer, walked);
    } else {
      const u64 size = u64(gsf_input_size(child));
      if (buffer.size() < size) buffer.resize(size_t(size));
      if (size && !gsf_input_read(child, gsf_off_t(size), buffer.data())) walked.failed = true;
      walked.read(buffer, size);
    }
    g_object_unref(child);
  }
}

tWalked walkGsfFile(const std::string& bytes, std::vector<u8>& buffer) {
  tWalked walked;
  GsfInput* source =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()), gsf_off_t(bytes.size()), FALSE);
  GError* error = nullptr;
  GsfInfile* root = source ? gsf_infile_msole_new(source, &error) : nullptr;
  if (root) {
    walkGsf(root, buffer, walked);
    g_object_unref(root);
  } else {
    walked.failed = true;
  }
  if (error) g_error_free(error);
  if (source) g_object_unref(source);
  return walked;
}

void BM_LibgsfWalk(benchmark::State& state) {
  gsf_init();
  const tCompoundFile& made = compoundFile();
  std::vector<u8> buffer;
  tWalked walked;
  for (auto _ : state) {
    walked = walkGsfFile(made.bytes, buffer);
    benchmark::DoNotOptimize(walked.sum);
  }
  if (!walkedAll(state, walked)) return;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(made.streamBytes));
  state.counters["streams"] = walked.streams;
}
BENCHMARK(BM_LibgsfWalk)->Unit(benchmark::kMillisecond);

}  // namespace
