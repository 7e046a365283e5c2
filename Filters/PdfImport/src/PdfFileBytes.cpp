// PDF files read whole, shared while open (PdfFileBytes.h).

#include "PdfFileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <utility>

#include "FileIdentity.h"

namespace {

// The copies some document still holds; expired ones are dropped as new
// ones come.
struct tSharedCopies {
  std::mutex lock;
  std::vector<std::pair<tFileIdentity, std::weak_ptr<const std::vector<char>>>> copies;
};

tSharedCopies& sharedCopies() {
  static tSharedCopies shared;
  return shared;
}

// Reads all `size` bytes of `file` from its start: false on a short read
// (the file shrank) or an error.
bool readWhole(int file, std::vector<char>* bytes) {
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = ::pread(file, bytes->data() + done, bytes->size() - done, off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

// The bytes of the file open as `file` under `key`, read anew.
tPdfFileBytes readCopy(int file, const tFileIdentity& key) {
  try {
    auto bytes = std::make_shared<std::vector<char>>(size_t(key.size));
    return readWhole(file, bytes.get()) ? tPdfFileBytes(std::move(bytes)) : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The copy of `key` some document still holds, or none; false when none
// is held and another copy would take the bytes held past
// kPdfMostHeldBytes. REQUIRES: shared.lock held.
bool heldCopy(tSharedCopies& shared, const tFileIdentity& key, tPdfFileBytes* bytes) {
  std::erase_if(shared.copies, [](const auto& entry) { return entry.second.expired(); });
  u64 held = 0;
  for (const auto& [identity, copy] : shared.copies) {
    if (identity == key && (*bytes = copy.lock())) return true;
    held += identity.size;
  }
  return held + key.size <= kPdfMostHeldBytes;
}

}  // namespace

tPdfFileBytes pdfFileBytes(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  struct stat status {};
  tPdfFileBytes bytes;
  if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      u64(status.st_size) <= kPdfMostFileBytes) {
    const tFileIdentity key{path, u64(status.st_size),
                            int64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    tSharedCopies& shared = sharedCopies();
    // Read under the lock: the documents of a file's pages open on several
    // threads at once, and each would otherwise read a copy of its own,
    // none of them counted in the bound until read. A file is read at most
    // once while its copy is held, from the system's cache as a rule.
    const std::lock_guard<std::mutex> hold(shared.lock);
    const bool roomForCopy = heldCopy(shared, key, &bytes);
    if (!bytes && roomForCopy && (bytes = readCopy(file, key))) {
      try {
        shared.copies.emplace_back(key, bytes);
      } catch (const std::bad_alloc&) {
        // Not shared, still read.
      }
    }
  }
  ::close(file);
  return bytes;
}
