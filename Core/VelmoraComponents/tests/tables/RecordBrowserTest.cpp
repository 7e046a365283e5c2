// Record browsers served over loopback TCP: a client walks every record of
// a real catalog through the proxy and the server sink, made by the test or
// handed out by the catalog server.

#include <gtest/gtest.h>

#include <vector>

#include "IPack.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "tables/RecordBrowserClient.h"
#include "tables/RecordBrowserProtocol.h"
#include "tables/RemoteCatalogTestSupport.h"

namespace {

class RecordBrowserRemoteTest : public RemoteCatalogTest, public ::testing::WithParamInterface<tSinkMaker> {
 protected:
  RecordBrowserRemoteTest() : RemoteCatalogTest(GetParam()) {}
  void SetUp() override {
    RemoteCatalogTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    kit.addAsset(kit.engineTableOf(catalog), "NotBrowsed");
    for (int i = 0; i < 3; ++i) ids.push_back(kit.addAsset(kit.engineTableOf(catalog), kBrowsedName));
    target = open(kOpenBrowser, &server);
    ASSERT_TRUE(target);
    CRecordBrowserClient* const made = new CRecordBrowserClient;
    ASSERT_EQ(1, made->init(target));
    ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IRecordBrowser, reinterpret_cast<void**>(&browser)));
    made->ExternalRelease();
    // Making the catalog and its records may leave a silenced error on the
    // thread; the walk's errors are the test's.
    uerResetError();
  }

  void TearDown() override {
    browser = nullptr;
    target = nullptr;
    RemoteCatalogTest::TearDown();
  }

  // The IDs of a walk from the first record to the end, which must fail.
  std::vector<int> walk() {
    std::vector<int> walked;
    CInterfacePtr<IRecord> record;
    tResultCode result = browser->getFirstRecord(&record);
    while (result == kcomSuccess) {
      EXPECT_EQ(0u, takeError());  // a record read leaves no error behind
      int id = 0;
      EXPECT_EQ(kcomSuccess, record->getID(&id));
      CInterfacePtr<IPack> items;
      int hasID = 1;
      EXPECT_EQ(kcomSuccess, record->getIPack(&items));
      EXPECT_EQ(kcomSuccess, items->hasKey(kgdbRBRecordIDKey, &hasID));
      EXPECT_EQ(0, hasID);
      EXPECT_EQ(0u, takeError());
      walked.push_back(id);
      result = browser->getNextRecord(&record);
    }
    EXPECT_EQ(kcomFailure, result);
    end = takeError();
    return walked;
  }

  // The error of the engine's next record at the end, as the transport
  // carries it to a caller that sends the request itself.
  unsigned carriedEnd() {
    CInterfacePtr<IPack> reply;
    EXPECT_EQ(kcomFailure, target->sendAndWait(kgdbRBNextRecord, nullptr, nullptr, &reply, nullptr, 10000));
    return takeError();
  }

  std::vector<int> ids;
  CInterfacePtr<ITarget> target;
  tRecordedSink* server = nullptr;
  CInterfacePtr<IRecordBrowser> browser;
  unsigned end = 0;
};

TEST_P(RecordBrowserRemoteTest, AWalkReachesEveryRecordInOrderEndsWithTheEnginesErrorAndStartsAgain) {
  int count = 0;
  EXPECT_EQ(kcomSuccess, browser->countRecords(&count)) << takeError();
  EXPECT_EQ(3, count);
  EXPECT_EQ(ids, walk());
  EXPECT_EQ(8008u, end);  // the engine's end of a walk
  EXPECT_EQ(carriedEnd(), end);
  EXPECT_EQ(ids, walk());
}

TEST_P(RecordBrowserRemoteTest, ARecordArrivesWithItsFieldsAndTheServersID) {
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, browser->getFirstRecord(&record)) << takeError();
  int id = 0;
  EXPECT_EQ(kcomSuccess, record->getID(&id));
  EXPECT_EQ(ids[0], id);
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, kit.engineTableOf(catalog)->getRecord(ids[0], nullptr, &stored)) << takeError();
  int fields = 0, storedFields = 0;
  EXPECT_EQ(kcomSuccess, record->countEntries(&fields));
  EXPECT_EQ(kcomSuccess, stored->countEntries(&storedFields));
  EXPECT_EQ(storedFields, fields);
}

TEST_P(RecordBrowserRemoteTest, AfterThePeerGoneCodeTheServerIsUnboundAndUnknownCodesFail) {
  CInterfacePtr<IPack> reply;
  EXPECT_EQ(kcomFailure, server->served()->handleMessage(nullptr, 99, nullptr, nullptr, &reply, nullptr));
  EXPECT_EQ(42u, takeError());
  EXPECT_EQ(kcomSuccess, server->served()->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr));
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomFailure, browser->getFirstRecord(&record));
  EXPECT_EQ(14u, takeError());
}

INSTANTIATE_TEST_SUITE_P(Sinks, RecordBrowserRemoteTest, allSinkMakers(), sinkMakerName);

}  // namespace
