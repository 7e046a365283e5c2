// The presentation application wrapper: the recognition of binary
// presentations over compound files of the compound-file tests' writer and
// streams of the tests' own, and the application operations without a
// binding, each with the answer its callers survive and the process-wide
// lock it holds (another thread holding g_lock makes a locked call wait).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "CompoundFileBuilder.h"
#include "PowerPointApp.h"
#include "PptStoreTestAssets.h"
#include "TestErrors.h"
#include "TestStreams.h"

namespace {

// These three root classes are enough for recognition by themselves, without the signature check.
constexpr _GUID kPowerPointClass = {0x64818D10, 0x4F9B, 0x11CF, {0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}};
constexpr _GUID kPowerPoint97Class = {0xEA7BAE70, 0xFB3B, 0x11CD, {0xA9, 0x03, 0x00, 0xAA, 0x00, 0x51, 0x0E, 0xA3}};
constexpr _GUID kPowerPointSecondClass = {0x00044851, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// An asset whose data stream is `stream`, which the test keeps.
class CStreamAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  // The pointer is stored without taking a reference, so the stream has to outlive the asset.
  explicit CStreamAsset(IDataStream* stream) : CTestCounted(IID_IAssetAccess), m_stream(stream) {}
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    // A null stream plays the asset whose data cannot be opened.
    if (!m_stream) return kcomFailure;
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  // The tests keep this asset on the stack, so dropping a reference must not delete it.
  void released(u32) override {}
  IDataStream* m_stream;
};

// Each case goes under the name a.ppt, Word document and plain text included, so the extension
// cannot be what decides the answer.
int recognised(const std::string& bytes, int checkSignature) {
  CContainerAsset asset("a.ppt", bytes);
  return CPowerPoint::isPowerPoint(&asset, checkSignature);
}

TEST(PowerPointRecognition, ByRootClassThenBySignature) {
  // Both signatures are given with their length of 8, since the first contains NULs that would
  // otherwise end the string early.
  const std::string oldSignature("\x0B\xAD\xDE\xED\x00\x00\x00\x03", 8);
  const std::string compoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // Without the check only a known root class counts. With it a signature can decide too, but only
  // where no other class speaks against it: the Word document stays at 0, the null class turns to
  // 1. Eight bytes of signature alone are not enough for either kind, while 8 + 504 = 512 bytes
  // are, even though they do not open as a compound file.
  const struct {
    const char* name;
    std::string bytes;
    int withoutCheck, withCheck;
  } cases[] = {
      {"PowerPoint class", compoundFileOfClass(kPowerPointClass), 1, 1},
      {"PowerPoint 97-2000 class", compoundFileOfClass(kPowerPoint97Class), 1, 1},
      {"second PowerPoint class", compoundFileOfClass(kPowerPointSecondClass), 1, 1},
      {"a built presentation (null class)", presentationFile(threeSlides()), 0, 1},
      {"null class", compoundFileOfClass(_GUID{}), 0, 1},
      {"Word document", compoundFileOfClass(kWordClass), 0, 0},
      {"old signature, no compound file", oldSignature + "rest of the file", 0, 1},
      {"old signature alone (8 bytes)", oldSignature, 0, 0},
      {"compound signature alone (8 bytes)", compoundSignature, 0, 0},
      {"compound signature and 504 bytes that are no header", compoundSignature + std::string(504, '\0'), 0, 1},
      {"plain text", "Quarterly results, not a presentation", 0, 0},
      {"empty", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.withoutCheck, recognised(c.bytes, 0));
    EXPECT_EQ(c.withCheck, recognised(c.bytes, 1));
  }
}

TEST(PowerPointRecognition, StreamErrorsAnswerNo) {
  CStreamAsset noStream(nullptr);
  EXPECT_EQ(0, CPowerPoint::isPowerPoint(&noStream, 1));
  EXPECT_EQ(0, CPowerPoint::isPowerPoint(nullptr, 1));
  // getSize and read, by their slots.
  for (int failAt : {1, 6}) {
    SCOPED_TRACE(failAt);
    MemoryStream stream;
    // The same bytes are recognised in the table above, so a 0 here comes from the failing call
    // and not from the content.
    stream.bytes = std::string("\x0B\xAD\xDE\xED\x00\x00\x00\x03", 8) + "rest of the file";
    stream.failAt = failAt;
    CStreamAsset asset(&stream);
    EXPECT_EQ(0, CPowerPoint::isPowerPoint(&asset, 1));
  }
}

// Whether another thread can take g_lock now.
bool lockIsFree() {
  bool free = false;
  // The probe needs a thread of its own: g_lock is recursive, so tryLock on a thread that already
  // holds it would succeed and hide a lock left behind. The probe unlocks on the thread that
  // locked, and join makes `free` ready to read.
  std::thread([&] {
    free = g_lock.tryLock() == 1;
    if (free) g_lock.unlock();
  }).join();
  return free;
}

// Runs `call` on another thread while this one holds g_lock: whether it
// stayed inside while the lock was held and returned once it was free.
bool waitsForTheLock(const std::function<void()>& call) {
  EXPECT_EQ(1, g_lock.lock());
  // The latch keeps the yields below from being spent before the other thread has even started.
  std::latch started(1);
  std::atomic<bool> done{false};
  std::thread caller([&] {
    started.count_down();
    call();
    done = true;
  });
  started.wait();
  // Gives the call up to 2000 yields to finish. One that does not take the lock gets the chance to
  // set `done` here and ends the loop early.
  for (int i = 0; i < 2000 && !done; ++i) std::this_thread::yield();
  // This has to be read before the unlock, because afterwards a waiting call may finish at any
  // moment.
  const bool waited = !done;
  g_lock.unlock();
  caller.join();
  // After the join `done` shows that the call came back once the lock was free.
  return waited && done;
}

TEST(PowerPointWithoutBinding, EveryOperationAnswersItsFailureUnderTheLock) {
  const unsigned short path[] = {'/', 'a', '.', 'p', 'p', 't', 0};
  const unsigned short other[] = {'/', 'b', '.', 'p', 'p', 't', 0};
  const CXString name("/c.ppt");
  const tResultCode failure = kcomFailure;
  // These values, like the ones in the locals below, are markers: the checks after the loop expect
  // them unchanged. The list holds one slide so that clearing it would show as well as appending
  // to it.
  CXString text("kept"), notes("kept");
  CListOf<CSlide> slides;
  slides.append(CSlide(256, 1));
  double height = 7.5, width = 10, version = 2.5;
  long count = 9, checked = 9;
  CSlide slide(5, 6);
  // The operations do not share one failure answer: it is 0, -1 or kcomFailure, while QuitApp and
  // SaveAs answer 1. The long long return lets one table hold the int and tResultCode results
  // alike. `locked` is false just for IsRunning and ConvertPresentation.
  const struct {
    const char* name;
    std::function<long long(CPowerPoint&)> call;
    long long expected;
    bool locked;
  } cases[] = {
      {"StartApp", [](CPowerPoint& p) { return p.StartApp(); }, 0, true},
      {"QuitApp", [](CPowerPoint& p) { return p.QuitApp(); }, 1, true},
      {"IsRunning", [](CPowerPoint& p) { return p.IsRunning(); }, 0, false},
      {"GetVersion(text)", [&](CPowerPoint& p) { return p.GetVersion(&text); }, 0, true},
      {"GetVersion(number)", [&](CPowerPoint& p) { return p.GetVersion(&version); }, 0, true},
      {"GetVersion(null)", [](CPowerPoint& p) { return p.GetVersion(static_cast<double*>(nullptr)); }, 0, true},
      {"GetVersion()", [](CPowerPoint& p) { return p.GetVersion(); }, -1, true},
      {"Open", [&](CPowerPoint& p) { return p.Open(path, 1); }, 0, true},
      {"Save", [](CPowerPoint& p) { return p.Save(); }, 0, true},
      {"SaveAs", [&](CPowerPoint& p) { return p.SaveAs(name, 0, 0); }, 1, true},
      {"Close", [](CPowerPoint& p) { return p.Close(); }, 0, true},
      {"GetSlideCount", [&](CPowerPoint& p) { return p.GetSlideCount(&count); }, 0, true},
      {"GetSlideIDs", [&](CPowerPoint& p) { return p.GetSlideIDs(&slides); }, 0, true},
      {"DeleteSlide", [](CPowerPoint& p) { return p.DeleteSlide(256); }, 0, true},
      {"CheckSlide", [&](CPowerPoint& p) { return p.CheckSlide(path, 256, &checked); }, 0, true},
      {"ShowSlide", [&](CPowerPoint& p) { return p.ShowSlide(path, 256); }, 0, true},
      {"GetSlideTextInfo", [&](CPowerPoint& p) { return p.GetSlideTextInfo(1, &text, &notes); }, failure, true},
      {"GetJPEG", [&](CPowerPoint& p) { return p.GetJPEG(path, 256); }, failure, true},
      {"GetSize", [&](CPowerPoint& p) { return p.GetSize(1, &height, &width); }, failure, true},
      {"GetFontNames", [&](CPowerPoint& p) { return p.GetFontNames(1, &text); }, failure, true},
      {"GetLinks", [&](CPowerPoint& p) { return p.GetLinks(1, &text); }, failure, true},
      {"CreateSlideAsFile", [&](CPowerPoint& p) { return p.CreateSlideAsFile(path, 256, other); }, 0, true},
      {"AddImageSlide",
       [&](CPowerPoint& p) { return p.AddImageSlide(path, other, 1, 1, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0); }, 0, true},
      {"AddObjectSlide", [&](CPowerPoint& p) { return p.AddObjectSlide(256, path, other); }, failure, true},
      {"NewEmptyPresentation", [&](CPowerPoint& p) { return p.NewEmptyPresentation(path); }, 0, true},
      {"ConvertPresentation", [&](CPowerPoint& p) { return p.ConvertPresentation(name, name, 0); }, 0, false},
      {"CopySlide", [&](CPowerPoint& p) { return p.CopySlide(256, path, other, name, 1, 0, name, &slide); }, 0, true},
      {"CopySlide keeping the design",
       [&](CPowerPoint& p) { return p.CopySlide(0, path, other, name, 1, 1, name, &slide); }, 0, true},
  };
  // One object serves all rows, and each row calls it twice, so an answer must not depend on the
  // operations that failed before it.
  CPowerPoint application;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.call(application));
    // A call that returned without unlocking would leave g_lock with this thread, which only a
    // look from another thread can reveal.
    EXPECT_TRUE(lockIsFree());
    if (c.locked) {
      EXPECT_TRUE(waitsForTheLock([&] { c.call(application); }));
    } else {
      // The opposite check for rows that take no lock: the call has to finish although g_lock is
      // held elsewhere.
      EXPECT_TRUE(runsWhileTheLockIsHeld([&] { c.call(application); }));
    }
  }
  // Nothing an operation was handed was written.
  EXPECT_EQ("kept", text.getUTF8String());
  EXPECT_EQ("kept", notes.getUTF8String());
  ASSERT_EQ(1u, slides.count);
  EXPECT_EQ(CSlide(256, 1), slides.elements[0]);
  EXPECT_EQ(7.5, height);
  EXPECT_EQ(10, width);
  EXPECT_EQ(2.5, version);
  EXPECT_EQ(9, count);
  EXPECT_EQ(9, checked);
  EXPECT_EQ(CSlide(5, 6), slide);
}

TEST(PowerPointWithoutBinding, CopyingAFileIntoItselfFailsBeforeTheLock) {
  // Two arrays with equal text at different addresses, so the paths have to be compared by content
  // and not by pointer.
  const unsigned short path[] = {'/', 'a', '.', 'p', 'p', 't', 0};
  const unsigned short same[] = {'/', 'a', '.', 'p', 'p', 't', 0};
  // -1 is not the expected answer, so a call that never ran cannot pass for a failed one.
  int result = -1;
  unsigned error = 0;
  EXPECT_TRUE(runsWhileTheLockIsHeld([&] {
    CPowerPoint application;
    result = application.CopySlide(256, path, same, CXString(), 1, 1, CXString(), nullptr);
    // Taken inside the lambda, so that the error is read on the same thread as the call and right
    // after it.
    error = takeError();
  }));
  EXPECT_EQ(0, result);
  EXPECT_EQ(unsigned(kPowerPointSameFileError), error);
}

TEST(PowerPointWithoutBinding, TheLockIsRecursive) {
  CPowerPoint application;
  // With the lock already held here, QuitApp and SaveAs take it a second time on the same thread.
  // A lock that is not recursive would hang the test at that point.
  ASSERT_EQ(1, g_lock.lock());
  EXPECT_EQ(1, application.QuitApp());
  EXPECT_EQ(1, application.SaveAs(CXString("/a.ppt"), 0, 0));
  g_lock.unlock();
  // One unlock is enough to free it only if both operations gave back what they took.
  EXPECT_TRUE(lockIsFree());
}

}  // namespace
