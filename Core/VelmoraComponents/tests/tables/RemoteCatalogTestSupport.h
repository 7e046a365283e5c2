// What the tests of the remote table forms share: real engine catalogs
// opened in-process through the local catalog kit, a threaded server and
// client connection manager joined by one loopback TCP connection, and a
// test server object on the server that hands out server sinks over the
// engine catalog's objects as new targets. The sinks are made by the test
// server object itself, with a table-server owner of its own, or handed
// out by a catalog server object bound to the engine catalog through the
// requests a client sends it ('GTBL', 'GTST', 'NRBW'), for the case's time
// in a process with the class library's local session, which that object
// needs. Every sink it hands out sits behind a recorder that keeps the
// codes of the requests that reach it and may refuse chosen codes, as an
// older server would.

#ifndef VELMORACOMPONENTS_TESTS_REMOTE_CATALOG_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_REMOTE_CATALOG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IMessageSink.h"
#include "ITarget.h"
#include "RecordingOptionsStore.h"
#include "SessionFakes.h"
#include "tables/LocalCatalogTestSupport.h"
#include "transport/ConnectionManagerTestSupport.h"

// The local catalog kit, run as a part of a transport fixture.
class tCatalogKit : public LocalCatalogTest {
 public:
  using LocalCatalogTest::SetUp;
  using LocalCatalogTest::TearDown;
  using LocalCatalogTest::engineOf;
  using LocalCatalogTest::engineTableOf;
  using LocalCatalogTest::tableOf;
  using LocalCatalogTest::listen;
  using LocalCatalogTest::stopListening;
  using LocalCatalogTest::addAsset;
  using LocalCatalogTest::listOf;
  using LocalCatalogTest::newLocalCatalog;
  using LocalCatalogTest::nameField;
  void TestBody() override {}
};

// What a recorded sink does instead of its server sink for chosen codes.
struct tServerQuirks {
  // Refused as by a server that does not know them: the server sink gets
  // a code that it does not serve instead, and answers as it answers any
  // such code (error 42).
  std::set<unsigned> refused;
  // Answered with success but no reply pack.
  std::set<unsigned> unanswered;
};

// A server sink seen from the wire: forwards every message to `sink`,
// recording its code (and the command of a listener-list request), but
// for the codes its quirks name.
class tRecordedSink final : public IMessageSink {
 public:
  tRecordedSink(IMessageSink* sink, tServerQuirks quirks);
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override;
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* data, ITarget* callback, IPack** reply,
                            IUnknown** object) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;

  // The server sink itself, for the calls only the transport or the
  // engine make.
  IMessageSink* served() const { return m_sink; }
  // The request codes so far, a listener-list request as its command
  // ('REGS', 'UNRG', ...), which are then forgotten.
  std::vector<unsigned> take();

 private:
  CInterfacePtr<IMessageSink> m_sink;
  const tServerQuirks m_quirks;
  std::mutex m_lock;
  std::vector<unsigned> m_codes;
  std::atomic<u32> m_references{0};
};

// The messages of the test server object: each opens one server sink.
constexpr unsigned kOpenTable = "OpTb"_4cc;       // the table server of "AssetRecords"
constexpr unsigned kOpenStringList = "OpSL"_4cc;  // the string-list table of the label field
constexpr unsigned kOpenBrowser = "OpRB"_4cc;     // a browser over the asset records named kBrowsedName
constexpr char kBrowsedName[] = "Browsed";

// Who makes the server sinks that the test server object hands out.
enum class tSinkMaker {
  kTestObject,     // the test server object itself
  kCatalogServer,  // a catalog server object bound to the engine catalog
};
// Both, for the cases that run over either, named by `sinkMakerName`.
inline auto allSinkMakers() { return ::testing::Values(tSinkMaker::kTestObject, tSinkMaker::kCatalogServer); }
std::string nameOf(tSinkMaker maker);
std::string sinkMakerName(const ::testing::TestParamInfo<tSinkMaker>& info);

class RemoteCatalogTest : public ConnectionManagerTest {
 protected:
  explicit RemoteCatalogTest(tSinkMaker maker = tSinkMaker::kTestObject) : sinkMaker(maker) {}
  void SetUp() override;
  void TearDown() override;

  // The target of a new server sink of `code`, its recorder in *recorded.
  CInterfacePtr<ITarget> open(unsigned code, tRecordedSink** recorded, tServerQuirks quirks = {});

  // The asset records named kBrowsedName.
  CInterfacePtr<IQuery> browsedQuery();
  // The asset records named `name`.
  CInterfacePtr<IQuery> nameQuery(const char* name);
  // A new asset record named `name`.
  CInterfacePtr<IRecord> namedRecord(const char* name);

  tCatalogKit kit;
  CInterfacePtr<IDatabaseClient> catalog;
  CInterfacePtr<IDatabase> engine;
  // The engine's string-list table of the label field.
  CInterfacePtr<IStringListTable> engineList;
  const tSinkMaker sinkMaker;

 private:
  class tServerObject;
  // The class library's local session, for the catalog server object.
  void startSession();
  void endSession();
  RecordingOptionsStore m_sessionOptions;
  bool m_sessionStarted = false;
  // The user of the connection's session on the server.
  FakeUserContext userContext{"ann-uid"};
  FakeUserInfo user;
  tManagerRef m_server;
  tManagerRef m_client;
  tChannelRef m_channel;
  tChannelRef m_serverChannel;
  std::vector<tChannelRef> m_accepted;
  CInterfacePtr<ITarget> m_serverObject;
  tServerObject* m_object = nullptr;
};

#endif  // VELMORACOMPONENTS_TESTS_REMOTE_CATALOG_TEST_SUPPORT_H
