// What a cataloging run reports: the error list merged from its threads,
// and the delivery of its events to listeners.

#include "ThreadErrorManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "CatalogingListener.h"
#include "CInterfacePtr.h"
#include "TestErrors.h"
#include "fixtures/TestUnknown.h"
#include "uerErrors.h"

namespace {

// A list of the errors `numbers`, raised and collected on this thread.
CInterfacePtr<IOrvanErrorList> collected(const std::vector<int>& numbers) {
  CInterfacePtr<IOrvanErrorList> list;
  uerResetError();
  EXPECT_EQ(1, uerBeginCollectingErrors());
  for (int number : numbers) {
    uerNoError(number);
    CXString label("asset");
    uerCollectLastError(&label);
  }
  EXPECT_EQ(1, uerGetCollectedErrors(&list));
  const int show = uerSetShow(kuerShowNever);
  uerEndCollectingErrors();
  uerSetShow(show);
  return list;
}

std::vector<unsigned> numbersOf(IOrvanErrorList* list) {
  std::vector<unsigned> numbers;
  unsigned count = 0;
  list->countErrors(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IOrvanErrorInfo> error;
    unsigned number = 0;
    if (comFailed(list->getIndError(i, nullptr, &error)) || !error) continue;
    error->getNumber(&number);
    numbers.push_back(number);
  }
  return numbers;
}

}  // namespace

// A run without errors has no list; null and empty lists add nothing.
TEST(ThreadErrorManager, NoErrorsGiveNoList) {
  CThreadErrorManager errors;
  EXPECT_EQ(1, errors.addErrors(nullptr));
  EXPECT_EQ(1, errors.addErrors(collected({})));
  IOrvanErrorList* list = reinterpret_cast<IOrvanErrorList*>(1);
  EXPECT_EQ(0, errors.getErrorList(&list));
  EXPECT_EQ(nullptr, list);
}

// Two threads adding three errors each: six in the run's list, each
// thread's three together and in their order.
TEST(ThreadErrorManager, ThreadsAddTheirErrorsTogetherAndInOrder) {
  CThreadErrorManager errors;
  auto add = [&](int first) {
    CInterfacePtr<IOrvanErrorList> list = collected({first, first + 1, first + 2});
    EXPECT_EQ(1, errors.addErrors(list));
  };
  std::thread one(add, 1001), two(add, 2001);
  one.join();
  two.join();
  CInterfacePtr<IOrvanErrorList> list;
  ASSERT_EQ(1, errors.getErrorList(&list));
  const std::vector<unsigned> numbers = numbersOf(list);
  const std::vector<unsigned> oneFirst = {1001, 1002, 1003, 2001, 2002, 2003};
  const std::vector<unsigned> twoFirst = {2001, 2002, 2003, 1001, 1002, 1003};
  EXPECT_TRUE(numbers == oneFirst || numbers == twoFirst) << ::testing::PrintToString(numbers);
}

namespace {

class CTestCataloger {};

// A listener that logs the assetAdded and assetFailed it receives under its
// name and answers `result`.
class LoggingCatalogingListener : public CTestCounted<ICatalogingListener> {
 public:
  LoggingCatalogingListener(std::string name, std::vector<std::string>* log)
      : CTestCounted(IID_ICatalogingListener), name(std::move(name)), log(log) {}

  tResultCode catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose) override { return 0; }
  tResultCode catalogingFinished(const long long&, const _GUID&, int32) override { return 0; }
  tResultCode countingAssets(const long long&, const _GUID&, unsigned) override { return 0; }
  tResultCode assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32 recordID) override {
    log->push_back(name + " added " + std::to_string(recordID));
    return result;
  }
  tResultCode assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32) override { return 0; }
  tResultCode assetIgnored(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override { return 0; }
  tResultCode assetFailed(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    log->push_back(name + " failed");
    return 0;
  }
  tResultCode assetWarned(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    return 0;
  }

  tResultCode result = 0;

 private:
  void released(u32) override {}

  const std::string name;
  std::vector<std::string>* const log;
};

}  // namespace

// A listener that fails assetAdded keeps the later ones from that event
// only.
TEST(CatalogingEvents, AFailingListenerStopsThatEventOnly) {
  std::vector<std::string> log;
  LoggingCatalogingListener a("A", &log), b("B", &log), c("C", &log);
  CTestCataloger cataloger;
  CUpdateSourceCataloging<CTestCataloger> channel;
  for (auto* listener : {&a, &b, &c}) ASSERT_EQ(1, channel.registerUpdateInterface(listener));
  b.result = kcomFailure;
  const _GUID run = {7, 0, 0, {}};
  channel.notifyAssetAdded(&cataloger, run, 1, CXString("a.tif"), 5);
  channel.notifyAssetFailed(&cataloger, run, 2, CXString("b.tif"), CXString("unreadable"));
  EXPECT_EQ((std::vector<std::string>{"A added 5", "B added 5", "A failed", "B failed", "C failed"}), log);
  for (auto* listener : {&a, &b, &c}) channel.unregisterUpdateInterface(listener);
}
