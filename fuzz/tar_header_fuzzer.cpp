// Arbitrary bytes as a TAR archive: the first block through the header
// check and its numeric fields, then the walk through every block. The
// walk's promises are checked for every entry it hands out: its data lie
// inside the archive, past its header, and its path stays inside the
// archive (relative, no ".." component) and is no hidden file or folder.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "TarHeader.h"

namespace {

void checkContained(const std::string& path) {
  fuzzCheck(!path.empty() && path[0] != '/' && path[0] != '.' && path.back() != '/');
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find('/', at), path.size());
    fuzzCheck(path.compare(at, end - at, "..") != 0 || end - at != 2);
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= kTarBlockSize) {
    tTarHeader first;
    std::memcpy(first.bytes, data, kTarBlockSize);
    tarIsArchiveHeader(first);
    tarPathFromHeader(first);
    u64 value = 0;
    tarModificationTime(first, &value);
  }
  CTarWalker walker(size, [data, size](u64 offset, void* out, u32 count) {
    if (offset > size || size - offset < count) return false;
    std::memcpy(out, data + offset, count);
    return true;
  });
  tTarEntry entry;
  u64 previous = 0;
  while (walker.next(&entry)) {
    fuzzCheck(entry.dataOffset >= kTarBlockSize && entry.dataOffset <= size && entry.size <= size - entry.dataOffset);
    fuzzCheck(walker.nextOffset() > previous);
    previous = walker.nextOffset();
    checkContained(entry.path);
  }
  return 0;
}
