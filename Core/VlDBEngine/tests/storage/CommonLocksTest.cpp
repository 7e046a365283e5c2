/*
 * Checks how the engine's lock wrappers pass on and report what their base locks answer. A
 * scripted base, whose answer the test sets, stands in first: an operation must return 1 and raise
 * nothing over a base that answers 1, and return 0 with error 8017 over one that answers 0. The
 * recursive unlock has a test of its own, since it answers 1 in both cases. The last test runs the
 * wrappers over their real bases. The pending error outlives a single call, so the scripted tests
 * reset it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "COrvanCOM.h"
#include "CXString.h"
#include "storage/CommonLocks.h"
#include "IOrvanErrorInfo.h"
#include "TestErrors.h"
#include "uisString.h"

namespace {

// A base lock whose every operation answers `result`.
struct ScriptedLock {
  explicit ScriptedLock(unsigned = 0) {}
  // Tests set this through the wrapper object, so the wrappers must leave the base's members
  // reachable.
  int result = 1;
  int lock() { return result; }
  int unlock() { return result; }
  int readlock() { return result; }
  int readunlock() { return result; }
  int writelock() { return result; }
  int writeunlock() { return result; }
};

typedef CCommonSimpleLockOf<ScriptedLock> SimpleOverScript;
typedef CCommonRecursiveLockOf<ScriptedLock> RecursiveOverScript;
typedef CCommonReadWriteLockOf<ScriptedLock> ReadWriteOverScript;

// The source unit of the pending error, which stays pending.
std::string pendingErrorUnit() {
  // The error is handed back before this reference is released, so that a takeError afterwards
  // still finds its number.
  IOrvanErrorInfo* error = nullptr;
  if (comFailed(comGetFramework()->GetErrorInfo(&error)) || !error) return "";
  uisString255 text = {};
  error->getFileName(&text, sizeof text);
  comGetFramework()->SetErrorInfo(error);
  error->Release();
  return CXString(&text).getCharBuf();
}

struct LockCase {
  const char* name;
  std::function<int(int baseResult)> call;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the raw bytes
// of the struct.
void PrintTo(const LockCase& lockCase, std::ostream* out) { *out << lockCase.name; }

class EngineLocks : public testing::TestWithParam<LockCase> {
 protected:
  void SetUp() override { uerResetError(); }
};

TEST_P(EngineLocks, AFailingBaseRaises8017AndSucceedingOneNothing) {
  EXPECT_EQ(1, GetParam().call(1));
  EXPECT_EQ(0u, takeError());
  // The unit is read before the number, as pendingErrorUnit leaves the error in place.
  EXPECT_EQ(0, GetParam().call(0));
  EXPECT_EQ("CommonLocks", pendingErrorUnit());
  EXPECT_EQ(8017u, takeError());
}

// `Lock` is deduced from the class that declares the operation. One that a wrapper merely
// inherited would give ScriptedLock here, and the test would call the bare base, which raises no
// error.
template <class Lock>
std::function<int(int)> calling(int (Lock::*operation)()) {
  return [operation](int baseResult) {
    Lock lock;
    lock.result = baseResult;
    return (lock.*operation)();
  };
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EveryWrappedOperation, EngineLocks,
                         testing::Values(LockCase{"SimpleLock", calling(&SimpleOverScript::lock)},
                                         LockCase{"SimpleUnlock", calling(&SimpleOverScript::unlock)},
                                         LockCase{"RecursiveLock", calling(&RecursiveOverScript::lock)},
                                         LockCase{"ReadLock", calling(&ReadWriteOverScript::readlock)},
                                         LockCase{"ReadUnlock", calling(&ReadWriteOverScript::readunlock)},
                                         LockCase{"WriteLock", calling(&ReadWriteOverScript::writelock)},
                                         LockCase{"WriteUnlock", calling(&ReadWriteOverScript::writeunlock)}),
                         [](const testing::TestParamInfo<LockCase>& info) { return info.param.name; });

TEST(EngineLocksRelease, TheRecursiveUnlockSucceedsWhateverTheBaseSays) {
  uerResetError();
  RecursiveOverScript lock;
  lock.result = 0;
  EXPECT_EQ(1, lock.unlock());
  EXPECT_EQ(0u, takeError());
}

TEST(EngineLocksOverTheBaseLibrary, BehaveAsTheirBases) {
  CCommonSimpleLock simple;
  EXPECT_EQ(1, simple.lock());
  // Refused although the same thread holds the lock.
  EXPECT_EQ(0, simple.tryLock());
  EXPECT_EQ(1, simple.unlock());

  CCommonRecursiveLock recursive;
  EXPECT_EQ(1, recursive.lock());
  EXPECT_EQ(1, recursive.lock());
  EXPECT_EQ(1, recursive.unlock());
  EXPECT_EQ(1, recursive.unlock());
  // Not held any more: the base refuses, the wrapper still says 1.
  EXPECT_EQ(1, recursive.unlock());

  CCommonReadWriteLock readWrite;
  EXPECT_EQ(1, readWrite.readlock());
  EXPECT_EQ(1, readWrite.readunlock());
  EXPECT_EQ(1, readWrite.writelock());
  // The read lock taken inside the write lock is given back first.
  EXPECT_EQ(1, readWrite.readlock());  // the writer may read
  EXPECT_EQ(1, readWrite.readunlock());
  EXPECT_EQ(1, readWrite.writeunlock());
  EXPECT_EQ(0u, takeError());
}

}  // namespace
