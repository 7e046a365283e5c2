// Spare descriptors below 256. Files opened by the file layer live at 256
// and above; the spares keep eight low numbers reserved for platform code
// that cannot use high ones, to be handed back one at a time around such a
// call (ofiRelease1LowDescriptor, then ofiBindLowDescriptors, under
// ofiLockLowDescriptors). Like every descriptor of the file layer, they
// close on exec.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "CCthSimpleLock.h"
#include "ofiFiles.h"

namespace {

constexpr int kSpareCount = 8;
constexpr int kFirstHighDescriptor = 256;
constexpr int kMaxRounds = 100;

int lowDescriptors[kSpareCount];
int motherDescriptor = -1;  // a temporary file at 256 or above; the spares are its duplicates

CCthSimpleLock& lowDescriptorsLock() {
  static CCthSimpleLock lock;
  return lock;
}

// A temporary file that no name refers to: made without a name where the
// file system can (O_TMPFILE, which spares creating and removing a folder
// entry at every start), else named and removed at once.
int openTemporaryFile() {
  const int unnamed = open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) return unnamed;
  char name[] = "/tmp/ofiSpareXXXXXX";
  const int temporary = mkostemp(name, O_CLOEXEC);
  if (temporary >= 0) unlink(name);
  return temporary;
}

bool createMother() {
  const int temporary = openTemporaryFile();
  if (temporary < 0) return false;
  motherDescriptor = fcntl(temporary, F_DUPFD_CLOEXEC, kFirstHighDescriptor);
  close(temporary);
  return motherDescriptor >= 0;
}

}  // namespace

int ofiBindLowDescriptors() {
  if (motherDescriptor < 0) {
    for (int& slot : lowDescriptors) slot = -1;
    if (!createMother()) return 0;
  }
  bool filled = false;
  for (int round = 0; round < kMaxRounds && !filled; ++round) {
    for (int& slot : lowDescriptors) {
      if (slot >= 0) continue;
      const int spare = fcntl(motherDescriptor, F_DUPFD_CLOEXEC, 0);
      if (spare < 0) continue;
      if (spare >= kFirstHighDescriptor) {
        close(spare);
      } else {
        slot = spare;
        filled = true;
      }
    }
  }
  return filled ? 1 : 0;
}

int ofiRelease1LowDescriptor() {
  if (motherDescriptor < 0) return 0;
  for (int& slot : lowDescriptors) {
    if (slot < 0) continue;
    close(slot);
    slot = -1;
    return 1;
  }
  return 0;
}

int ofiLockLowDescriptors() { return lowDescriptorsLock().lock(); }

int ofiUnlockLowDescriptors() { return lowDescriptorsLock().unlock(); }
