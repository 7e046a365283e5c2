// Connections to a catalog server: the login over the recording doubles of
// the connection manager, the user information and the server root, the
// members of a connection, module messages with their reply cache and the
// activity events. Every case starts the library, which stays started for
// good, so each runs in a child process of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CAuthenticationManager.h"
#include "CObjectHeap.h"
#include "CUserContext.h"
#include "ChildProcess.h"
#include "IPack.h"
#include "session/ServerTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "intf_IActivityListener.h"
#include "intf_IClosingListener.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kMissingMember = 54;
// Recorded when the server root is missing or does not offer the interface that an operation asks
// for.
constexpr unsigned kNoInterface = unsigned(kcomNoInterface);
// Recorded when the login reaches the server root but no session can be made from it.
constexpr unsigned kNotInitialised = 45251;

// The calls of a login up to the session, the client GUID's text left out.
const std::vector<std::string> kLoginCalls = {"setLoginName clerk",
                                              "setName clerk",
                                              "setPassword s3cret",
                                              "setAddressString server.example:9287",
                                              "setGUID",
                                              "createConnection server.example:9287",
                                              "rememberUserInfo clerk",
                                              "connectedAsAdmin",
                                              "setLoggedIn 0"};

// The client identifiers the logins of the script sent.
std::vector<std::string> sentIdentifiers(const tLoginScript& script) {
  std::vector<std::string> identifiers;
  // Reads the raw calls, since the expected login lists leave the GUID's text out. The prefix
  // "setGUID " with its blank is 8 characters long, so the rest from there is the identifier.
  for (const std::string& call : script.calls)
    if (call.rfind("setGUID ", 0) == 0) identifiers.push_back(call.substr(8));
  return identifiers;
}

// The array is sized first and then filled in place. An empty request gives an array with count 0.
void fill(CStdArray<unsigned char>* array, const std::vector<unsigned char>& values) {
  array->initialize(u32(values.size()));
  std::copy(values.begin(), values.end(), array->elements);
}

std::vector<unsigned char> contentOf(const CStdArray<unsigned char>& array) {
  return std::vector<unsigned char>(array.elements, array.elements + array.count);
}

// An activity listener that keeps every event it gets.
class ActivityRecorder : public CStackCounted<IActivityListener> {
 public:
  // The object lives on the stack, so whoever registers it must give it up before the scope ends.
  // The tests check this by expecting held() to be 0.
  ActivityRecorder() : CStackCounted(IID_IActivityListener) {}
  tResultCode activityChanged(long long source, double activity) override {
    events.emplace_back(source, activity);
    return kcomSuccess;
  }
  std::vector<std::pair<long long, double>> events;
};

TEST(ServerLogin, FillsTheUserInformationInOrderAndMakesTheRemoteSession) {
  for (const int admin : {0, 1}) {
    SCOPED_TRACE(admin);
    // The admin flag has to be set before the login, because the login itself asks the server for
    // it and passes the answer on.
    withConnection([admin](ServedLogins& logins) { logins.root.admin = admin; },
                   [admin](ServedLogins& logins, CServer* server) {
                     std::vector<std::string> expected = kLoginCalls;
                     // The last call carries the server's answer, so only this entry differs
                     // between the two rounds.
                     expected.back() = "setLoggedIn " + std::to_string(admin);
                     EXPECT_EQ(expected, callsFrom(logins.script));

                     CInterfacePtr<CVelmoraSession> session;
                     ASSERT_EQ(1, server->getVelmoraSession(&session));
                     int remote = 0;
                     EXPECT_EQ(1, session->isRemoteSession(&remote));
                     EXPECT_EQ(1, remote);
                     CInterfacePtr<CUserContext> context;
                     ASSERT_EQ(1, session->getUserContext(&context));
                     // Neither 0 nor 1, so a call that succeeds without writing its answer would
                     // show.
                     int isAdmin = -1;
                     EXPECT_EQ(1, context->isAdmin(&isAdmin));
                     EXPECT_EQ(admin, isAdmin);
                     CXString address;
                     EXPECT_EQ(1, server->getServerAddress(&address));
                     EXPECT_EQ(kServerAddress, utf8Of(address));
                   });
  }
}

TEST(ServerLogin, SendsAGivenClientIdentifierAsItIs) {
  inChildProcess([] {
    ServedLogins logins;
    CInterfacePtr<CServer> server;
    const CXString identifier("{00000000-0000-0000-0000-00000000002A}");
    ASSERT_EQ(1, CServer::openConnection(CXString(kServerAddress), CXString(kLogin), CXString(kPassword), &identifier,
                                         &server));
    EXPECT_EQ(std::vector<std::string>{"{00000000-0000-0000-0000-00000000002A}"}, sentIdentifiers(logins.script));
  });
}

// Whichever step fails, the connection is released, the proxy closed once
// it was set, and the step's own error stays the thread's.
class FailingLoginStep : public ::testing::TestWithParam<const char*> {};

TEST_P(FailingLoginStep, ReleasesTheConnectionAndLeavesTheStepsError) {
  inChildProcess([] {
    ServedLogins logins;
    const std::string step = GetParam();
    // The script fails the call of this name with an error that carries the name as its parameter.
    // The call is still recorded, so the failing step is the last of the login steps to be seen.
    logins.script.failing = {step};
    takeError();
    // Counted after the doubles are made and compared after the failure, so an object the login
    // left behind would show as a difference.
    const int before = CObjectHeap::countObjects();
    CServer* server = nullptr;
    EXPECT_EQ(
        0, CServer::openConnection(CXString(kServerAddress), CXString(kLogin), CXString(kPassword), nullptr, &server));
    EXPECT_EQ(nullptr, server);
    // Read before takeError, which takes the error from the thread. The releasing that follows a
    // failed step must not have replaced the step's own error.
    EXPECT_EQ(step, pendingErrorParam());
    EXPECT_EQ(unsigned(kScriptedFailure), takeError());

    // The expected calls run up to and including the failing one. For setPassword these are the
    // first three entries. Each name of the suite begins an entry of kLoginCalls, so the search
    // finds one and the + 1 stays within the list.
    std::vector<std::string> expected(kLoginCalls.begin(),
                                      std::find_if(kLoginCalls.begin(), kLoginCalls.end(), [&](const std::string& c) {
                                        return c.rfind(step, 0) == 0;
                                      }) + 1);
    // There is something to close only if createConnection was reached and succeeded. So
    // rememberUserInfo, connectedAsAdmin and setLoggedIn are followed by close, while
    // createConnection and the steps before it are not.
    const bool proxySet =
        std::find(expected.begin(), expected.end(), "createConnection server.example:9287") != expected.end() &&
        step != "createConnection";
    if (proxySet) expected.push_back("close");
    EXPECT_EQ(expected, callsFrom(logins.script));
    EXPECT_EQ(before, CObjectHeap::countObjects());
    EXPECT_EQ(0u, logins.root.held());
  });
}

// The names must match the start of the entries in kLoginCalls, without their arguments; a step
// added there needs its name here as well.
INSTANTIATE_TEST_SUITE_P(EachStep, FailingLoginStep,
                         ::testing::Values("setLoginName", "setName", "setPassword", "setAddressString", "setGUID",
                                           "createConnection", "rememberUserInfo", "connectedAsAdmin", "setLoggedIn"));

TEST(ServerLogin, FailsWhenTheConnectionGivesNoServerRootOrNoSession) {
  inChildProcess([] {
    ServedLogins logins;
    const int before = CObjectHeap::countObjects();
    CServer* server = nullptr;
    // Clears the thread's error before each attempt, so the second failure cannot be mistaken for
    // the first.
    const auto login = [&] {
      takeError();
      return CServer::openConnection(CXString(kServerAddress), CXString(kLogin), CXString(kPassword), nullptr, &server);
    };
    logins.script.root = nullptr;
    EXPECT_EQ(0, login());
    EXPECT_EQ(kNoInterface, takeError());

    // Puts the root back, so that the second attempt gets past the first check and fails only
    // because the root gives no options.
    logins.script.root = static_cast<IServerDatabases*>(&logins.root);
    logins.root.givesOptions = false;
    // Starts the record anew, so that the last call looked at below belongs to the second attempt.
    logins.script.calls.clear();
    EXPECT_EQ(0, login());
    EXPECT_EQ(kNotInitialised, takeError());
    EXPECT_EQ("close", logins.script.calls.back()) << "the connection made is closed again";
    EXPECT_EQ(nullptr, server);
    EXPECT_EQ(before, CObjectHeap::countObjects());
    EXPECT_EQ(0u, logins.root.held());
  });
}

// The static change of a password logs in once with the command and leaves
// no connection open, whether it succeeded or not.
TEST(ServerLogin, ChangingThePasswordLeavesNoConnectionOpen) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    inChildProcess([refused] {
      ServedLogins logins;
      // This step comes after the connection was made with the command, so a refusal here still
      // has a connection to close.
      if (refused) logins.script.failing = {"connectedAsAdmin"};
      const int before = CObjectHeap::countObjects();
      EXPECT_EQ(refused ? 0 : 1, CServer::changePassword(CXString(kServerAddress), CXString(kLogin),
                                                         CXString(kPassword), CXString("n3w")));
      // The command with the old and the new password is set only for making the connection.
      // Afterwards it is cleared and the new password takes the old one's place, before the user
      // information is remembered. Left set, the command would go out again with a later
      // connection.
      std::vector<std::string> expected = {"setLoginName clerk",
                                           "setName clerk",
                                           "setPassword s3cret",
                                           "setAddressString server.example:9287",
                                           "setGUID",
                                           "setCommand 1 s3cret n3w",
                                           "createConnection server.example:9287",
                                           "setCommand 0 - -",
                                           "setPassword n3w",
                                           "rememberUserInfo clerk",
                                           "connectedAsAdmin"};
      // A refusal ends the login before this call, but close follows in both cases.
      if (!refused) expected.push_back("setLoggedIn 0");
      expected.push_back("close");
      EXPECT_EQ(expected, callsFrom(logins.script));
      EXPECT_EQ(before, CObjectHeap::countObjects());
      EXPECT_EQ(0u, logins.root.held());
    });
  }
}

// The identifier is made once per process, except in the Java bridge,
// where each login makes its own; the process's product information
// decides.
struct tIdentifierCase {
  const char* name;
  const char* product;  // none for null
  // The name alone does not make a process the bridge: the case with the bridge's name and another
  // kind keeps one identifier for both logins.
  u16 kind;
  bool eachLoginItsOwn;
};

class ClientIdentifier : public ::testing::TestWithParam<tIdentifierCase> {};

TEST_P(ClientIdentifier, IsTheProcesssOwnOutsideTheJavaBridge) {
  inChildProcess([] {
    const tIdentifierCase& c = GetParam();
    ServedLogins logins;
    // With a null product nothing is set, which is the case of a process without product
    // information.
    if (c.product) {
      tProductInfo product = {};
      std::strcpy(product.productName, c.product);
      product.productKind = c.kind;
      product.isAnyClient = 1;
      // Set before the first login, because this information decides how the identifier is made.
      updSetInfo(&product);
    }
    // Two logins in one process are enough to tell an identifier made once from one made for each
    // login.
    for (int i = 0; i < 2; ++i) {
      // A process with product information cannot make its session yet;
      // the identifier is sent all the same.
      CInterfacePtr<CServer> server;
      CServer::openConnection(CXString(kServerAddress), CXString(kLogin), CXString(kPassword), nullptr, &server);
    }
    takeError();
    const std::vector<std::string> sent = sentIdentifiers(logins.script);
    // Must end the test if it fails, since both entries are indexed below.
    ASSERT_EQ(2u, sent.size());
    for (const std::string& identifier : sent) {
      // The text of a GUID has 36 characters, 32 digits and 4 hyphens, and the two braces make 38.
      EXPECT_EQ(38u, identifier.size());
      EXPECT_EQ('{', identifier.front());
    }
    // Compares two truths: the identifiers must differ in the bridge and be equal in the other
    // cases.
    EXPECT_EQ(c.eachLoginItsOwn, sent[0] != sent[1]);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Processes, ClientIdentifier,
    ::testing::Values(tIdentifierCase{"NoProductInformation", nullptr, 0, false},
                      tIdentifierCase{"DesktopClient", "VelmoraClient", kupdKindDesktopClient, false},
                      tIdentifierCase{"BridgeNameOfAnotherKind", kJavaBridgeProduct.name, kupdKindPellarClient, false},
                      tIdentifierCase{"JavaBridge", kJavaBridgeProduct.name, kJavaBridgeProduct.kind, true}),
    [](const ::testing::TestParamInfo<tIdentifierCase>& info) { return std::string(info.param.name); });

// A reset connection holds nothing: every operation fails with 54 and asks
// the server nothing.
TEST(ServerConnection, EveryOperationOfAResetConnectionFailsWith54) {
  withConnection([](ServedLogins& logins, CServer* server) {
    server->reset();
    EXPECT_EQ("close", logins.script.calls.back());
    EXPECT_EQ(0u, logins.root.held());
    // Taken after the reset, whose own close is already recorded. The same number at the end shows
    // that no operation reached the server.
    const size_t calls = logins.script.calls.size();

    CInterfacePtr<CVelmoraSession> session;
    CXString text;
    int number = 0;
    // The plain pointers receive no object, because the operations they are passed to all fail; so
    // there is nothing to release.
    IPack* pack = nullptr;
    CStdArray<unsigned char> reply;
    CStdSet<int> ids;
    CStdSet<CXString> names;
    CCatalog* catalog = nullptr;
    CAuthenticationManager* manager = nullptr;
    CMultiItemCollection* multi = nullptr;
    CMultiRecordItemCollection* records = nullptr;
    const std::vector<std::pair<const char*, std::function<int()>>> operations = {
        {"getVelmoraSession", [&] { return server->getVelmoraSession(&session); }},
        {"getParent", [&] { return server->getParent(&session); }},
        {"getServerAddress", [&] { return server->getServerAddress(&text); }},
        {"forceCloseConnection", [&] { return server->forceCloseConnection(); }},
        {"changePassword", [&] { return server->changePassword(CXString("a"), CXString("b")); }},
        {"sendServerModuleMessage",
         [&] {
           // The ID carries the marker of cached messages, so this also shows that the missing
           // connection is noticed on the path that could answer from the cache.
           return server->sendServerModuleMessage(CXString("{88C6A17D-6D6C-456c-B138-6DA93350D449}x"), reply, &reply);
         }},
        {"showRemoteFileChooser", [&] { return server->showRemoteFileChooser(text, text, &number, &text); }},
        {"getAuthenticationManager", [&] { return server->getAuthenticationManager(&manager); }},
        {"getBaseWebURLs", [&] { return server->getBaseWebURLs(&pack); }},
        {"getContentOfVersionsTxt", [&] { return server->getContentOfVersionsTxt(&text); }},
        {"getCatalogIDs", [&] { return server->getCatalogIDs(0, 0, &ids); }},
        {"getCatalogInfo",
         [&] { return server->getCatalogInfo(3, &text, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"findCatalogIDByLocation", [&] { return server->findCatalogIDByLocation(text, &number); }},
        {"openCatalog", [&] { return server->openCatalog(3, &catalog); }},
        {"addNewCatalog", [&] { return server->addNewCatalog(text, text, &number); }},
        {"removeCatalog", [&] { return server->removeCatalog(3, 0, text); }},
        {"setSharing", [&] { return server->setSharing(3, 1, 0); }},
        {"newMultiItemCollection", [&] { return server->newMultiItemCollection(CXString("Keywords"), &multi); }},
        {"openMultiRecordItemCollection",
         [&] { return server->openMultiRecordItemCollection(CXString("Set"), &records, nullptr); }},
        {"getCollectionNames", [&] { return server->getCollectionNames(&names); }},
    };
    for (const auto& [name, operation] : operations) {
      EXPECT_EQ(0, operation()) << name;
      // Taking the error after each operation makes sure that every one of them records its own
      // 54.
      EXPECT_EQ(kMissingMember, takeError()) << name;
    }
    EXPECT_EQ(calls, logins.script.calls.size()) << "nothing reached the server";
  });
}

TEST(ServerConnection, IsAliveAsksTheServerSilentlyAndFailsOnlyWithoutAProxy) {
  withConnection([](ServedLogins& logins, CServer* server) {
    // The odd start value shows whether the call wrote an answer: it does here, and after the
    // reset further down it does not.
    int alive = -7;
    EXPECT_EQ(1, server->isAlive(&alive));
    EXPECT_EQ(1, alive);
    logins.script.failing = {"isAlive"};
    // A server that fails to answer is a valid result: the call succeeds, says 0 and leaves no
    // error.
    EXPECT_EQ(1, server->isAlive(&alive));
    EXPECT_EQ(0, alive);
    EXPECT_EQ(0u, takeError()) << "the server's error is silenced";

    server->reset();
    alive = -7;
    // Without a proxy there is nobody to ask, so the call fails. It differs from the other
    // operations of a reset connection in that it records no error instead of 54.
    EXPECT_EQ(0, server->isAlive(&alive));
    EXPECT_EQ(-7, alive);
    EXPECT_EQ(0u, takeError());
  });
}

TEST(ServerConnection, ForwardsToTheServerRoot) {
  withConnection([](ServedLogins& logins, CServer* server) {
    // Marks the end of the login's calls, so that the comparison below sees only what the
    // operations sent.
    const size_t from = logins.script.calls.size();
    EXPECT_EQ(1, server->forceCloseConnection());
    EXPECT_EQ(1, server->changePassword(CXString("old"), CXString("new")));
    CInterfacePtr<IPack> urls;
    EXPECT_EQ(1, server->getBaseWebURLs(&urls));
    CXString versions;
    EXPECT_EQ(1, server->getContentOfVersionsTxt(&versions));
    EXPECT_EQ("server 8.5.2", utf8Of(versions));
    // A new user administration of the server, wrapped; the last release
    // of the wrapper closes it.
    CInterfacePtr<CAuthenticationManager> manager;
    EXPECT_EQ(1, server->getAuthenticationManager(&manager));
    // Drops the only reference. The wrapper registered itself with the server's object when it was
    // made, so it unregisters first and then closes; these are the last two calls expected below.
    manager = nullptr;
    int chosen = -1;
    CXString path;
    EXPECT_EQ(1, server->showRemoteFileChooser(CXString("Pick"), CXString("/"), &chosen, &path));
    // The chooser succeeds with nothing chosen and does not ask the server, which is why the
    // expected calls have no entry for it.
    EXPECT_EQ(0, chosen);
    EXPECT_EQ(
        (std::vector<std::string>{"forceCloseConnection", "changePassword old new", "getBaseWebURLs",
                                  "getContentOfVersionsTxt", "getAuthenticationManager", "auth.registerUpdateInterface",
                                  "auth.unregisterUpdateInterface", "auth.close"}),
        callsFrom(logins.script, from));

    logins.script.failing = {"forceCloseConnection"};
    EXPECT_EQ(0, server->forceCloseConnection());
    // Looked at before the error is taken; the server's own failure is passed on with its
    // parameter.
    EXPECT_EQ("forceCloseConnection", pendingErrorParam());
    takeError();
    // The text comes from an interface that the root can withhold. Without it the call fails with
    // the no-interface error, while the connection stays open.
    logins.root.tellsInfo = false;
    EXPECT_EQ(0, server->getContentOfVersionsTxt(&versions));
    EXPECT_EQ(kNoInterface, takeError());
  });
}

// Module messages: which ID is sent, and which reply comes from the cache.
struct tMessage {
  std::string id;
  std::vector<unsigned char> request;
  // Null and the empty string differ here: the bare marker does send a message, with an empty ID,
  // whereas null means that no call is made.
  const char* sent;  // the ID the server gets; null when served from the cache
  // The double numbers its replies and appends the request. Request 9 sent twice gives {1, 9} and
  // then {2, 9}, so a repeated number gives away a reply from the cache.
  std::vector<unsigned char> reply;
};

// An ID that begins with exactly this text, upper and lower case included, asks for a cached
// reply. The marker itself is cut off before sending.
const std::string kMarker = "{88C6A17D-6D6C-456c-B138-6DA93350D449}";
const std::string kModule = "{A1B2C3D4-0000-4000-8000-00000000BEEF}";

TEST(ServerModuleMessages, MarkedIDsAreSentShortenedAndAnsweredOncePerKey) {
  withConnection([](ServedLogins& logins, CServer* server) {
    // The cache goes by the whole ID and ignores the request: "first" sent again with {6, 6} still
    // gets {3, 5}. "second" goes to the same module but has its own entry, and so has the ID
    // without a suffix. The order of the rows matters, as the reply numbers count on through them.
    const std::vector<tMessage> messages = {
        // Plain IDs go as they are, every time.
        {"{plain}", {9}, "{plain}", {1, 9}},
        {"{plain}", {9}, "{plain}", {2, 9}},
        // A marked ID sends the module GUID only; the rest tells cache
        // entries apart.
        {kMarker + kModule + "first", {5}, kModule.c_str(), {3, 5}},
        {kMarker + kModule + "first", {6, 6}, nullptr, {3, 5}},
        {kMarker + kModule + "second", {7}, kModule.c_str(), {4, 7}},
        {kMarker + kModule, {}, kModule.c_str(), {5}},
        // Shorter than a GUID: what follows the marker is sent.
        {kMarker + "{A1B2", {}, "{A1B2", {6}},
        {kMarker, {}, "", {7}},
        {kMarker, {1}, nullptr, {7}},
        // The marker in lower case is no marker.
        {"{88c6a17d-6d6c-456c-b138-6da93350d449}x", {}, "{88c6a17d-6d6c-456c-b138-6da93350d449}x", {8}},
        {"{88c6a17d-6d6c-456c-b138-6da93350d449}x", {}, "{88c6a17d-6d6c-456c-b138-6da93350d449}x", {9}},
    };
    for (const tMessage& m : messages) {
      SCOPED_TRACE(m.id);
      // Taken anew for each message, so that a reply from the cache shows as an empty list of
      // calls.
      const size_t from = logins.script.calls.size();
      CStdArray<unsigned char> request;
      fill(&request, m.request);
      CStdArray<unsigned char> reply;
      ASSERT_EQ(1, server->sendServerModuleMessage(CXString(m.id.c_str()), request, &reply));
      EXPECT_EQ(m.reply, contentOf(reply));
      std::vector<std::string> expected;
      // An empty ID is recorded as the bare name of the call, without the blank that otherwise
      // separates the two.
      if (m.sent)
        expected.push_back(*m.sent ? std::string("sendServerModuleMessage ") + m.sent : "sendServerModuleMessage");
      EXPECT_EQ(expected, callsFrom(logins.script, from));
    }
  });
}

TEST(ServerModuleMessages, RepliesAreCachedPerConnectionAndOnlyWhenReceived) {
  withConnection([](ServedLogins& logins, CServer* first) {
    // Both connections run over the same script and root, so their calls land in one record and
    // the reply numbers run across them.
    CInterfacePtr<CServer> second = logins.open();
    ASSERT_TRUE(second);
    const CXString id((kMarker + kModule + "key").c_str());
    CStdArray<unsigned char> request;
    fill(&request, {1});
    CStdArray<unsigned char> reply;

    // A failed message must leave no entry behind, or the next call with this ID would be answered
    // without asking the server.
    logins.script.failing = {"sendServerModuleMessage"};
    EXPECT_EQ(0, first->sendServerModuleMessage(id, request, &reply));
    EXPECT_EQ(unsigned(kScriptedFailure), takeError());
    logins.script.failing.clear();
    // Taken after the failed attempt, so neither that call nor the two logins are counted below.
    const size_t from = logins.script.calls.size();
    ASSERT_EQ(1, first->sendServerModuleMessage(id, request, &reply));
    // Answered from the first connection's cache. The same ID on the second connection is sent
    // again, which makes two calls for three messages and gives the second connection reply number
    // 2.
    ASSERT_EQ(1, first->sendServerModuleMessage(id, request, &reply));
    ASSERT_EQ(1, second->sendServerModuleMessage(id, request, &reply));
    EXPECT_EQ((std::vector<unsigned char>{2, 1}), contentOf(reply)) << "the second connection's own reply";
    EXPECT_EQ(2u, logins.script.calls.size() - from);
  });
}

// The connection listens to the server while it has listeners of its own,
// and fires each event again with itself as the source.
TEST(ServerActivity, EventsReachTheConnectionsListenersWithTheConnectionAsSource) {
  withConnection([](ServedLogins& logins, CServer* server) {
    ActivityRecorder first;
    ActivityRecorder second;
    ActivityRecorder closing;
    // Merely opening a connection registers nothing with the server; that waits for the first
    // listener.
    EXPECT_TRUE(logins.root.activityListeners.empty());
    ASSERT_EQ(1, server->registerUpdateInterface(IID_IActivityListener, &first));
    ASSERT_EQ(1, server->registerUpdateInterface(IID_IActivityListener, &second));
    // A connection has no closing channel. Asking for one succeeds but takes no reference to the
    // listener, as held() shows two lines on.
    EXPECT_EQ(1, server->registerUpdateInterface(IID_IClosingListener, &closing)) << "no such channel: nothing";
    EXPECT_EQ(1u, logins.root.activityListeners.size()) << "the connection listens once";
    EXPECT_EQ(0u, closing.held());

    // The source 99 must not get through: the listeners receive the activity unchanged but the
    // connection in its place.
    logins.root.fireActivity(99, 0.25);
    // The source is the address of the connection as a number, so a listener can tell several
    // connections apart.
    const long long source = reinterpret_cast<long long>(server);
    const std::vector<std::pair<long long, double>> expected = {{source, 0.25}};
    EXPECT_EQ(expected, first.events);
    EXPECT_EQ(expected, second.events);

    // One listener remains, so the connection has to go on listening to the server. Only when the
    // second one leaves does it unregister there.
    EXPECT_EQ(1, server->unregisterUpdateInterface(IID_IActivityListener, &first));
    EXPECT_EQ(1u, logins.root.activityListeners.size());
    EXPECT_EQ(1, server->unregisterUpdateInterface(IID_IActivityListener, &second));
    EXPECT_TRUE(logins.root.activityListeners.empty()) << "the last listener went";
    logins.root.fireActivity(99, 0.5);
    // Still the one event from before: what the server fires after the last listener has gone does
    // not arrive.
    EXPECT_EQ(1u, second.events.size());
    EXPECT_EQ(0u, first.held());
    EXPECT_EQ(0u, second.held());
  });
}

TEST(ServerActivity, AConnectionWithListenersStillGoesWithItsLastReference) {
  inChildProcess([] {
    ServedLogins logins;
    // Declared outside the inner scope, so it outlives the connection and its references can be
    // counted afterwards.
    ActivityRecorder listener;
    const int before = CObjectHeap::countObjects();
    {
      CInterfacePtr<CServer> server = logins.open();
      ASSERT_TRUE(server);
      // The listener is left registered on purpose. Listening to the server must not keep the
      // connection alive, or the two would hold each other and the end of this scope would release
      // nothing.
      ASSERT_EQ(1, server->registerUpdateInterface(IID_IActivityListener, &listener));
    }
    EXPECT_EQ(before, CObjectHeap::countObjects());
    // Going away, the connection has taken itself off the server's list and released the listener
    // and the root, without an unregister call from outside.
    EXPECT_TRUE(logins.root.activityListeners.empty());
    EXPECT_EQ(0u, listener.held());
    EXPECT_EQ(0u, logins.root.held());
  });
}

}  // namespace
