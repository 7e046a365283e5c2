#include "comsComponentsFactory.h"
#include "runtime/comsComponentsFactoryInternal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ComponentTestSupport.h"
#include "FixtureInterfaces.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "comRegistry.h"
#include "uisString.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// Every test starts before OrvanComponents is registered.
class ComponentsFactory : public ::testing::Test {
 protected:
  void SetUp() override { forget(); }
  void TearDown() override { forget(); }
  static void forget() {
    comsForgetComponentsFactory();
    comregUnregister(&CLSID_CComponentsFactory);
  }
};

TEST_F(ComponentsFactory, FailsUntilOrvanComponentsIsRegistered) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    tPackRef pack;
    EXPECT_EQ(kcomFailure, createRecPackInstance(&pack));
    EXPECT_EQ(nullptr, static_cast<IPack*>(pack));
    unsigned number = 0;
    uisString255 param;
    uerGetError_func(&number, sizeof param, &param, __FILE__, __LINE__);
    EXPECT_EQ(2009u, number);
    EXPECT_EQ(CXString("OrvanComponents"), CXString(&param));
    takeError();
  }

  registerFakeComponents();
  tPackRef pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  unsigned type = 0;
  EXPECT_EQ(kcomSuccess, pack->getType(&type));
  EXPECT_EQ("reco"_4cc, type);
  EXPECT_EQ(0u, takeError());
  // The factory's own failures pass through.
  IDataStream* stream = reinterpret_cast<IDataStream*>(&stream);
  EXPECT_EQ(kcomFailure, createMemoryStreamInstance(&stream));
  EXPECT_EQ(nullptr, stream);
}

TEST_F(ComponentsFactory, ThePackTemplateTakesItsValuesInOrder) {
  registerFakeComponents();
  const tPackPart parts[] = {{"abcd"_4cc, "Long"_4cc}, {"efgh"_4cc, "Long"_4cc}, {0, 0}};
  tPackRef pack;
  ASSERT_EQ(kcomSuccess, comsCreatePack(&pack, parts, 7, -3));
  int first = 0, second = 0;
  EXPECT_EQ(kcomSuccess, pack->getLong("abcd"_4cc, &first));
  EXPECT_EQ(kcomSuccess, pack->getLong("efgh"_4cc, &second));
  EXPECT_EQ(7, first);
  EXPECT_EQ(-3, second);
}

TEST_F(ComponentsFactory, CallsAtTheSameMomentMakeOneFactory) {
  registerFakeComponents();
  // A factory of the stand-in module of our own, which counts the factories
  // the module makes.
  CInterfacePtr<ITestObject> counter;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CComponentsFactory, IID_ITestObject,
                                                             reinterpret_cast<void**>(&counter)));
  const unsigned before = counter->objectsMade();
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&waiting] {
      --waiting;
      while (waiting > 0) std::this_thread::yield();  // all start at once
      tPackRef pack;
      EXPECT_EQ(kcomSuccess, createListPackInstance(&pack));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(before + 1, counter->objectsMade());
}

}  // namespace
