// String-list tables served over loopback TCP: the client proxy with its
// copy of all entries, and the server sink over the engine's table with
// its listeners, made by the test or handed out by the catalog server.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "IPack.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IClosingListener.h"
#include "tables/ClientTargetList.h"
#include "tables/RemoteCatalogTestSupport.h"
#include "tables/StringListTableClient.h"
#include "tables/StringListTableProtocol.h"

namespace {

// Drives a string-list proxy against a server sink across the loopback connection and judges it by
// two things: the results the caller gets and the request codes the recorder saw. connect() binds
// the proxy and empties the recorder; a test then reads through the proxy, or changes the engine's
// list behind it, and compares what server->take() returns. Events come from the connection on
// their own time, so the tests poll for them with eventually(). Tests of the sink alone skip the
// proxy and send codes through the target.
constexpr unsigned kTimeoutMs = 10000;

// A registration of the test's own, timing out after 10 s.
class tRegistration : public CClientTargetList {
 public:
  tRegistration() { m_replyTimeout = kTimeoutMs; }
};

// Takes the sink maker as a constructor argument, not as a test parameter, so that suites with
// different parameter types can derive from it.
class StringListTest : public RemoteCatalogTest {
 protected:
  explicit StringListTest(tSinkMaker maker) : RemoteCatalogTest(maker) {}
  void TearDown() override {
    // The proxy is closed and released while the connection still stands; the base class takes
    // that down last. Tests that only call open() leave the proxy null.
    if (proxy) proxy->close();
    proxy = nullptr;
    target = nullptr;
    RemoteCatalogTest::TearDown();
  }

  // A proxy bound as the catalog proxy binds it, over a server sink that
  // refuses `refused`.
  void connect(std::set<unsigned> refused = {}) {
    target = open(kOpenStringList, &server, {refused, {}});
    ASSERT_TRUE(target);
    // The new object is held by a raw pointer until the interface query gives `proxy` a reference
    // of its own; the release below then drops the first one and leaves the proxy as the holder.
    CStringListTableClient* const made = new CStringListTableClient;
    ASSERT_EQ(1, made->initialize(catalog));
    ASSERT_EQ(1, made->init(target));
    ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&proxy)));
    // Taken while the class pointer is at hand; the event recorders know the proxy by this number.
    proxySource = CUpdateSource::sourceOf(made);
    made->ExternalRelease();
    // Forgets whatever the binding itself sent, so that a test's first take() starts with its own
    // first request.
    server->take();
  }

  int count() {
    // Starts at -1, which no list can count, so a call that writes nothing shows up in the
    // comparisons.
    int entries = -1;
    EXPECT_EQ(kcomSuccess, proxy->countEntries(&entries)) << takeError();
    return entries;
  }

  // Adds through the engine's table and not through the proxy, which therefore learns of the entry
  // only from the server's notification.
  int appendToEngine(const char* text) {
    const CXString entry(text);
    int id = 0;
    EXPECT_EQ(kcomSuccess, engineList->appendEntry(0, &entry, &id)) << takeError();
    return id;
  }

  // Filled by open(); a plain pointer that holds no reference.
  tRecordedSink* server = nullptr;
  // The server sink's target, which the proxy is bound to.
  CInterfacePtr<ITarget> target;
  CInterfacePtr<IStringListTable> proxy;
  long long proxySource = 0;
  // A sink of the test's own; the client manager may call it until it shuts
  // down.
  tRecordingSink listener;
};

class StringListRemoteTest : public StringListTest, public ::testing::WithParamInterface<tSinkMaker> {
 protected:
  StringListRemoteTest() : StringListTest(GetParam()) {}
};

TEST_P(StringListRemoteTest, TheFirstReadFetchesAllEntriesAndLaterReadsSendNothingUntilAChange) {
  ASSERT_NO_FATAL_FAILURE(connect());
  EventRecorder events;
  events.name(proxySource, "proxy");
  tCatalogKit::listen(proxy, IID_IStringListTableListener, events);
  const int before = count();
  // The comparison is exact: one request for the count, and none for the listener added above.
  EXPECT_EQ(std::vector<unsigned>{kgdbSLGetAllEntries}, server->take());

  int id = 0;
  CXString text;
  int found = 0;
  EXPECT_EQ(kcomSuccess, proxy->getIndEntry(0, 0, &id, &text, &found)) << takeError();
  EXPECT_EQ(kcomSuccess, proxy->getEntryByID(id, 0, &text, &found)) << takeError();
  EXPECT_EQ(before, count());
  // Reading by index, by ID and the count again were all answered from the copy.
  EXPECT_TRUE(server->take().empty());

  const int added = appendToEngine("Violet");
  // The new entry goes to the end, so its position is the old count: with 3 entries before, the
  // event ends in 3.
  const std::string heard = "entryAdded proxy " + std::to_string(added) + " " + std::to_string(before);
  std::vector<std::string> told;
  ASSERT_TRUE(eventually([&] {
    // take() empties the recorder, so what each poll finds is gathered in `told`.
    for (const std::string& event : events.take()) told.push_back(event);
    return !told.empty();
  }));
  EXPECT_EQ(std::vector<std::string>{heard}, told);
  EXPECT_EQ(before + 1, count());
  // The change made the copy stale, so the next count fetched all entries once more.
  EXPECT_EQ(std::vector<unsigned>{kgdbSLGetAllEntries}, server->take());
  tCatalogKit::stopListening(proxy, IID_IStringListTableListener, events);
}

// The refusal is remembered: the first count tries for all entries and falls back to the count
// request, the second sends the count request at once.
TEST_P(StringListRemoteTest, AServerThatRefusesAllEntriesIsAskedEachReadItself) {
  ASSERT_NO_FATAL_FAILURE(connect({kgdbSLGetAllEntries}));
  const int first = count();
  EXPECT_EQ((std::vector<unsigned>{kgdbSLGetAllEntries, kgdbSLCountEntries}), server->take());
  EXPECT_EQ(first, count());
  EXPECT_EQ(std::vector<unsigned>{kgdbSLCountEntries}, server->take());
}

// The same reads from the copy of all entries and from the server itself.
class StringListReadTest : public StringListTest, public ::testing::WithParamInterface<std::tuple<tSinkMaker, bool>> {
 protected:
  StringListReadTest() : StringListTest(std::get<0>(GetParam())) {}
  // True lets the proxy keep its copy; false has the server refuse the request for all entries, so
  // each read goes to the server.
  bool fromCopy() const { return std::get<1>(GetParam()); }
};

std::string readName(const ::testing::TestParamInfo<std::tuple<tSinkMaker, bool>>& info) {
  return nameOf(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Copy" : "Server");
}

TEST_P(StringListReadTest, ATextOfTheDefaultLanguageOnlyIsReadForAnyLanguageAsNotFound) {
  // An empty set refuses nothing, which leaves the copy in use.
  ASSERT_NO_FATAL_FAILURE(connect(fromCopy() ? std::set<unsigned>{} : std::set<unsigned>{kgdbSLGetAllEntries}));
  const CXString zero("Zero");
  int id = 0;
  ASSERT_EQ(kcomSuccess, proxy->appendEntry(0, &zero, &id)) << takeError();
  CXString text;
  // Starts at 5, neither of the two answers, so the 0 below must have been written by the call.
  int found = 5;
  // The text was stored for language 0 and is asked for in language 7: the call succeeds and gives
  // the text, but found is 0.
  EXPECT_EQ(kcomSuccess, proxy->getEntryByID(id, 7, &text, &found)) << takeError();
  EXPECT_EQ("Zero", utf8Of(text));
  EXPECT_EQ(0, found);
  // Indexes count from 0, so among n entries the one just appended is at n - 1. Asked for in its
  // own language, it is found.
  const int last = count() - 1;
  int atID = 0;
  EXPECT_EQ(kcomSuccess, proxy->getIndEntry(last, 0, &atID, &text, &found)) << takeError();
  EXPECT_EQ(id, atID);
  EXPECT_EQ(1, found);
}
// Two makers with two ways of reading give four runs of each test.
INSTANTIATE_TEST_SUITE_P(CopyAndServer, StringListReadTest, ::testing::Combine(allSinkMakers(), ::testing::Bool()),
                         readName);

TEST_P(StringListRemoteTest, WithoutATextAnIDIsNotLookedUpAndTheUnservedOperationsFail) {
  ASSERT_NO_FATAL_FAILURE(connect());
  int found = 5;
  // With no place for the text the call succeeds at once and leaves found at 5, whether or not the
  // ID exists.
  EXPECT_EQ(kcomSuccess, proxy->getEntryByID(12345, 7, nullptr, &found));
  EXPECT_EQ(5, found);

  CInterfacePtr<IPack> entries;
  int id = 0;
  EXPECT_EQ(kcomFailure, proxy->getEntriesPack(&entries));
  EXPECT_EQ(43u, takeError());
  EXPECT_EQ(kcomFailure, proxy->findEntryByName(CXString("Zero"), &id, &found));
  EXPECT_EQ(43u, takeError());
  EXPECT_EQ(kcomFailure, proxy->startBulkUpdate());
  EXPECT_EQ(43u, takeError());
  EXPECT_EQ(kcomFailure, proxy->endBulkUpdate());
  EXPECT_EQ(43u, takeError());
  // An entry without a text is refused as a bad argument (error 6), unlike the operations above,
  // which fail with 43 whatever they are given.
  EXPECT_EQ(kcomFailure, proxy->appendEntry(0, nullptr, &id));
  EXPECT_EQ(6u, takeError());
}

TEST_P(StringListRemoteTest, TheServerAnswersItsNameAndRefusesAnUnknownCode) {
  target = open(kOpenStringList, &server);
  CInterfacePtr<IPack> reply;
  ASSERT_EQ(kcomSuccess, target->sendAndWait(kgdbSLGetName, nullptr, nullptr, &reply, nullptr, kTimeoutMs))
      << takeError();
  CXString name, expected;
  ASSERT_EQ(kcomSuccess, engineList->getName(&expected));
  EXPECT_EQ(kcomSuccess, reply->getString(kgdbSLTextKey, &name));
  EXPECT_EQ(utf8Of(expected), utf8Of(name));

  // The failure and its error number both travel back over the connection to the waiting caller.
  EXPECT_EQ(kcomFailure, target->sendAndWait(99, nullptr, nullptr, &reply, nullptr, kTimeoutMs));
  EXPECT_EQ(42u, takeError());
}

// The engine's closing, as the engine tells the server sink.
TEST_P(StringListRemoteTest, AfterTheEngineListClosesTheProxyIsClosedAndItsListenersWereToldOnce) {
  ASSERT_NO_FATAL_FAILURE(connect());
  EventRecorder events;
  events.name(proxySource, "proxy");
  tCatalogKit::listen(proxy, IID_IClosingListener, events);
  // A second listener of the test's own, which counts what the list sends.
  tRegistration registration;
  ASSERT_EQ(1, registration.initialize(target, kgdbSLListenerList));
  ASSERT_EQ(1, registration.registerTarget(&listener));
  CInterfacePtr<IClosingListener> closing;
  // Taken from the served sink, past the recorder, because the engine calls this interface
  // directly and not by a message.
  ASSERT_EQ(kcomSuccess, server->served()->QueryInterface(IID_IClosingListener, reinterpret_cast<void**>(&closing)));
  int catalogID = 0;
  ASSERT_EQ(kcomSuccess, catalog->getID(&catalogID));
  ASSERT_EQ(kcomSuccess, closing->hasClosed(0, catalogID));
  ASSERT_EQ(kcomSuccess, closing->hasClosed(0, catalogID));  // a second report sends nothing
  const std::vector<std::string> told{"hasClosed proxy " + std::to_string(catalogID)};
  // The closing reaches the proxy over the connection, so its validity is polled.
  ASSERT_TRUE(eventually([&] {
    int valid = 1;
    return proxy->isValid(&valid) == kcomSuccess && valid == 0;
  }));
  EXPECT_EQ(told, events.take());
  // This listener has its own registration and may hear of the closing later than the proxy does.
  ASSERT_TRUE(eventually([&] { return !listener.calls().empty(); }));
  // Anything sent after '!Clo' would have come before this answer: the
  // closed sink's 17, which the transport takes as its end (no reply).
  CInterfacePtr<IPack> answer;
  EXPECT_EQ(kcomSuccess, target->sendAndWait(kgdbSLGetName, nullptr, nullptr, &answer, nullptr, kTimeoutMs));
  EXPECT_FALSE(answer);
  ASSERT_EQ(1u, listener.calls().size());
  EXPECT_EQ(kgdbSLClose, listener.calls()[0].code);
  registration.exit();
  int entries = 0;
  EXPECT_EQ(kcomFailure, proxy->countEntries(&entries));
  EXPECT_EQ(14u, takeError());
  CInterfacePtr<IPack> reply;
  // Asked directly, the sink shows its own result; through the transport the same state looked
  // like success without a reply.
  EXPECT_EQ(kmsgFinished, server->served()->handleMessage(nullptr, kgdbSLCountEntries, nullptr, nullptr, &reply,
                                                          nullptr));
  tCatalogKit::stopListening(proxy, IID_IClosingListener, events);
}

// Three entries are added but two notifications are expected: "Heard" and "HeardAgain" fall within
// a registration, "Unheard" between the two.
TEST_P(StringListRemoteTest, TheServerFollowsTheEngineListOnlyWhileASinkIsRegistered) {
  target = open(kOpenStringList, &server);
  tRecordingSink& sink = listener;
  tRegistration registration;
  ASSERT_EQ(1, registration.initialize(target, kgdbSLListenerList));
  ASSERT_EQ(1, registration.registerTarget(&sink));
  appendToEngine("Heard");
  ASSERT_TRUE(eventually([&] { return sink.calls().size() == 1; }));
  ASSERT_EQ(1, registration.unregisterTarget());
  // The unregistration is not waited for: a request behind it on the same
  // connection is served after it.
  CInterfacePtr<IPack> reply;
  ASSERT_EQ(kcomSuccess, target->sendAndWait(kgdbSLGetName, nullptr, nullptr, &reply, nullptr, kTimeoutMs));
  appendToEngine("Unheard");
  ASSERT_EQ(1, registration.registerTarget(&sink));
  appendToEngine("HeardAgain");
  // Waits for at least 2, not exactly 2, so that a surplus notification fails the count below
  // instead of this wait.
  ASSERT_TRUE(eventually([&] { return sink.calls().size() >= 2; }));
  // A notification sent before this answer arrives before it, so the count after it is final.
  ASSERT_EQ(kcomSuccess, target->sendAndWait(kgdbSLGetName, nullptr, nullptr, &reply, nullptr, kTimeoutMs));
  EXPECT_EQ(2u, sink.calls().size());
  registration.exit();
}

TEST_P(StringListRemoteTest, ThePeerGoneCodeReleasesTheEngineList) {
  target = open(kOpenStringList, &server);
  CInterfacePtr<IPack> reply;
  // Handed to the sink directly, as if the transport had reported the client gone. The sink
  // accepts it and from then on answers requests as finished.
  EXPECT_EQ(kcomSuccess, server->served()->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(kmsgFinished, server->served()->handleMessage(nullptr, kgdbSLGetName, nullptr, nullptr, &reply, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Sinks, StringListRemoteTest, allSinkMakers(), sinkMakerName);

}  // namespace
