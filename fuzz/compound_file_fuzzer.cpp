// Arbitrary bytes as a compound file in a memory stream: the header probes,
// then the root opened read-only and its whole tree walked through the
// directory, each storage opened by its entry's name and stat-ed, each
// stream read whole, in odd pieces from the far end, and past its end.
// The same bytes opened writable get every stream's bytes written back in
// place and the root's class set to the one it has: the file must not
// change by a byte.
//
// Streams come from the built module (COMPOUND_FILE_FUZZER_COMPONENTS_MODULE).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "IInternalStorage.h"
#include "IStructPropertySetStorage.h"
#include "SSTEntryPoints.h"
#include "StructDirectory.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostStreamBytes = 1 << 22;
constexpr unsigned kMostDepth = 16;
constexpr unsigned kMostElements = 512;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(COMPOUND_FILE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> memoryFile(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (!bytes.empty()) fuzzCheck(stream->write(bytes.data(), bytes.size()) == kcomSuccess);
  fuzzCheck(stream->setPos(0) == kcomSuccess);
  return stream;
}

std::string fileBytes(IDataStream* file) {
  u64 size = 0;
  fuzzCheck(file->getSize(&size) == kcomSuccess && file->setPos(0) == kcomSuccess);
  std::string bytes(size_t(size), '\0');
  if (size) fuzzCheck(file->read(bytes.data(), size) == kcomSuccess);
  return bytes;
}

// The entry's name as a terminated text, whatever its length field says.
std::u16string entryName(const tSST_DirEntry& entry) {
  std::u16string name;
  for (u32 i = 0; i < kSSTNameUnits && entry.name[i]; ++i) name += char16_t(entry.name[i]);
  return name;
}

const unsigned short* units(const std::u16string& name) {
  return reinterpret_cast<const unsigned short*>(name.c_str());
}

// Reads the stream whole and in pieces; with `writeBack` writes what it
// read over itself. The stream never hands out more than its size.
void visitStream(IDataStream* stream, bool writeBack) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess);
  fuzzCheck(stream->setPos(size + 1) != kcomSuccess);
  if (size > kMostStreamBytes) return;
  std::vector<u8> whole(size_t(size) + 1), piece(7);
  if (stream->setPos(0) != kcomSuccess || stream->read(whole.data(), size) != kcomSuccess) return;
  u64 position = 0;
  fuzzCheck(stream->getPos(&position) == kcomSuccess && position == size);
  fuzzCheck(stream->read(whole.data() + size, 1) != kcomSuccess);
  fuzzCheck(stream->getPos(&position) == kcomSuccess && position == size);
  for (u64 at = size; at > 0;) {
    const u64 count = at < 7 ? at : 7;
    at -= count;
    fuzzCheck(stream->setPos(at) == kcomSuccess && stream->read(piece.data(), count) == kcomSuccess);
    fuzzCheck(std::equal(piece.begin(), piece.begin() + count, whole.begin() + at));
    at = at > 4093 ? at - 4093 : 0;
  }
  if (writeBack && size && stream->setPos(0) == kcomSuccess) {
    stream->write(whole.data(), size);
    stream->flush();
  }
}

struct Walk {
  CStructDirectory* directory;
  bool writable;
  unsigned elements = 0;
};

// The storage of directory entry `index`, opened as `storage`.
void visitStorage(Walk& walk, IStructStorage* storage, u32 index, unsigned depth) {
  CStatStg stat;
  storage->stat(&stat, 0);
  tSST_DirEntry own;
  CListOf<unsigned int> children;
  int hasProperties = 0;
  if (depth > kMostDepth || !walk.directory->getEntry(index, &own) ||
      !walk.directory->hasPropertyChilds(index, &hasProperties) || own.child == kSSTNoEntry ||
      !walk.directory->getChilds(own.child, &children)) {
    return;
  }
  for (u32 i = 0; i < children.count && walk.elements < kMostElements; ++i, ++walk.elements) {
    tSST_DirEntry entry;
    if (!walk.directory->getEntry(children.elements[i], &entry)) continue;
    const std::u16string name = entryName(entry);
    if (entry.type == kSSTTypeStream) {
      CInterfacePtr<IDataStream> stream;
      if (storage->openStream(units(name), nullptr, walk.writable ? kSSTModeReadWrite : 0, 0, &stream) == kcomSuccess) {
        visitStream(stream, walk.writable);
      }
    } else if (entry.type == kSSTTypeStorage) {
      CInterfacePtr<IStructStorage> child;
      if (storage->openStorage(units(name), nullptr, 0, nullptr, 0, &child) == kcomSuccess) {
        visitStorage(walk, child, children.elements[i], depth + 1);
      }
    }
  }
}

void visitRoot(IDataStream* file, bool writable) {
  CInterfacePtr<IStructStorage> root;
  if (sstOpenStorage(file, nullptr, writable ? kSSTModeReadWrite : 0, nullptr, 0, &root) != kcomSuccess) {
    fuzzCheck(!root);
    return;
  }
  CInterfacePtr<IInternalStorage> internal;
  CStructDirectory* directory = nullptr;
  tSST_DirEntry rootEntry;
  fuzzCheck(root->QueryInterface(IID_IInternalStorage, reinterpret_cast<void**>(&internal)) == kcomSuccess);
  fuzzCheck(internal->getDirectory(&directory) == kcomSuccess && directory);
  fuzzCheck(directory->getEntry(0, &rootEntry));
  CInterfacePtr<IStructPropertySetStorage> properties;
  if (root->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&properties)) == kcomSuccess) {
    CInterfacePtr<IUnknown> set;
    fuzzCheck(properties->open(rootEntry.clsid, 0, &set) == kcomNotImplemented);
  }
  Walk walk{directory, writable};
  visitStorage(walk, root, 0, 0);
  if (writable) root->setClass(rootEntry.clsid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    CInterfacePtr<IDataStream> file = memoryFile(bytes);
    unsigned isStorage = 0;
    _GUID clsid{};
    sstIsStructuredStorage(file, &isStorage);
    sstGetClassStorage(file, &clsid);
    visitRoot(file, false);
    fuzzCheck(fileBytes(file) == bytes);
  }
  CInterfacePtr<IDataStream> file = memoryFile(bytes);
  visitRoot(file, true);
  fuzzCheck(fileBytes(file) == bytes);
  uerResetError();
  return 0;
}
