// Named semaphores and shared-memory segments: their names, owner-only
// creation, the limit of new keys, the lock's time-out and who removes the
// names. Their use across processes is tested with the worker program
// (CIPCProcessTest.cpp).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "CIPCMemory.h"
#include "CIPCMutex.h"
#include "cataloging/IPCSupport.h"
#include "cataloging/IPCTestSupport.h"

namespace {

constexpr unsigned kFixedKey = 0x1A2B;

}  // namespace

TEST(IPCMutex, NameOfKeyIsLowerCaseHexWithoutLeadingZeros) {
  sem_unlink("VlMut_1a2b");
  sem_t* made = sem_open("VlMut_1a2b", O_CREAT | O_EXCL, 0600, 1);
  ASSERT_NE(SEM_FAILED, made);
  sem_close(made);
  CIPCMutex mutex;
  EXPECT_EQ(1, mutex.initialize(kFixedKey));
  EXPECT_EQ(kFixedKey, mutex.getKey());
  EXPECT_EQ(0, mutex.close());
  EXPECT_FALSE(fileExists(semaphoreFile(kFixedKey)));
  // Gone: neither opened nor removed again.
  CIPCMutex missing;
  EXPECT_EQ(0, missing.initialize(kFixedKey));
  EXPECT_EQ(-1, missing.close());
}

TEST(IPCMutex, CreatedOwnerOnlyAndTakenOnceUntilUnlocked) {
  CIPCMutex mutex;
  ASSERT_EQ(1, mutex.initialize());
  EXPECT_NE(0u, mutex.getKey());
  EXPECT_EQ(0600, fileModeOf(semaphoreFile(mutex.getKey())));
  EXPECT_EQ(1, mutex.lock(0));
  EXPECT_EQ(1, mutex.unlock());
  EXPECT_EQ(1, mutex.lock(10000));
  EXPECT_EQ(0, mutex.close());
  EXPECT_FALSE(fileExists(semaphoreFile(mutex.getKey())));
}

TEST(IPCMutex, LockOnATakenSemaphoreFailsAfterTwoAttempts) {
  CIPCMutex mutex;
  ASSERT_EQ(1, mutex.initialize());
  ASSERT_EQ(1, mutex.lock(0));
  // The test clock's seconds: hurried, the lock's pauses pass in a tenth of
  // their time.
  tTestClock clock;
  clock.hurried = true;
  const double seconds = clock.secondsOf([&] { EXPECT_EQ(0, mutex.lock(10000)); });
  EXPECT_GE(seconds, 9.9);
  EXPECT_LT(seconds, 16.0);
  mutex.close();
}

TEST(IPCMutex, CreateKeyFailsOnlyAfterTwentyTakenNames) {
  // The keys that createKey draws next after srand(seed).
  const unsigned seed = unsigned(time(nullptr));
  srand(seed);
  std::vector<u32> keys;
  for (int index = 0; index < kIPCNameAttempts; ++index) keys.push_back(ipcNewKey());
  std::vector<sem_t*> taken;
  auto take = [&](u32 key) {
    char name[kIPCShortNameSize];
    ipcFormatName(name, sizeof name, kIPCMutexPrefix, key);
    taken.push_back(sem_open(name, O_CREAT, 0600, 1));
    EXPECT_NE(SEM_FAILED, taken.back());
  };

  for (size_t index = 0; index + 1 < keys.size(); ++index) take(keys[index]);
  srand(seed);
  CIPCMutex lastFree;
  EXPECT_EQ(1, lastFree.createKey());
  EXPECT_EQ(keys.back(), lastFree.getKey());
  lastFree.close();

  take(keys.back());
  srand(seed);
  CIPCMutex noneFree;
  EXPECT_EQ(0, noneFree.createKey());
  EXPECT_EQ(0u, noneFree.getKey());

  for (size_t index = 0; index < keys.size(); ++index) {
    if (taken[index] != SEM_FAILED) sem_close(taken[index]);
    CIPCMutex owner;
    owner.initialize(keys[index]);
    EXPECT_EQ(0, owner.close());
  }
  srand(unsigned(time(nullptr)));
}

TEST(IPCMemory, NameOfKeyIsLowerCaseHexWithoutLeadingZeros) {
  shm_unlink("VlMem_1a2b");
  const int made = shm_open("VlMem_1a2b", O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_NE(-1, made);
  ASSERT_EQ(0, ftruncate(made, 64));
  close(made);
  CIPCMemory segment;
  char* address = nullptr;
  EXPECT_EQ(1, segment.initialize(kFixedKey, 64, &address));
  ASSERT_NE(nullptr, address);
  address[63] = 'x';
  EXPECT_EQ(1, segment.destroy());
  EXPECT_FALSE(fileExists(segmentFile(kFixedKey)));
}

TEST(IPCMemory, CreatedOwnerOnlyWithItsSizeAndRemovedByDestroy) {
  CIPCMemory segment;
  char* address = nullptr;
  ASSERT_EQ(1, segment.initialize(4096, &address));
  ASSERT_NE(nullptr, address);
  const std::string file = segmentFile(segment.getKey());
  EXPECT_EQ(0600, fileModeOf(file));
  struct stat status = {};
  ASSERT_EQ(0, stat(file.c_str(), &status));
  EXPECT_EQ(4096, status.st_size);
  address[0] = 'a';
  address[4095] = 'z';

  // A second mapping of the same segment sees the bytes; one larger than
  // the segment is refused rather than faulting when touched.
  CIPCMemory opened;
  char* second = nullptr;
  ASSERT_EQ(1, opened.initialize(segment.getKey(), 4096, &second));
  EXPECT_EQ('a', second[0]);
  EXPECT_EQ('z', second[4095]);
  opened.close();
  CIPCMemory tooLarge;
  EXPECT_EQ(0, tooLarge.initialize(segment.getKey(), 8192, &second));
  // Closing an opened segment leaves its name.
  EXPECT_TRUE(fileExists(file));

  EXPECT_EQ(1, segment.destroy());
  EXPECT_FALSE(fileExists(file));
  CIPCMemory missing;
  EXPECT_EQ(0, missing.initialize(segment.getKey(), 4096, &second));
}
