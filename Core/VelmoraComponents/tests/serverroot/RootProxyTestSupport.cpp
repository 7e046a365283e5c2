// The root and catalog proxies' test kit (RootProxyTestSupport.h).

#include "serverroot/RootProxyTestSupport.h"

#include "COrvanCOM.h"
#include "CXString.h"
#include "IUserInfo.h"
#include "OrvanComponentsTestSupport.h"
#include "comsComponentsFactory.h"
#include "transport/Target.h"

// Plays the server side for the root and catalog proxy tests and joins it to a real proxy over
// loopback TCP. A proxy call travels through a client target and the channel pair to the server's
// target, which calls handleMessage on a scripted object. That call logs the request first, then
// refuses it, passes it to the listener list, lets the subclass answer, or falls back to a canned
// reply. The fixture builds managers, channels, user and session context before the proxy, because
// binding a target needs them all.
tPackRef packOfTexts(std::initializer_list<std::pair<u32, const char*>> texts) {
  tPackRef pack = newPack();
  for (const auto& [key, text] : texts) pack->putString(key, CXString(text));
  return pack;
}

// ---- tScriptedObject

tResultCode tScriptedObject::QueryInterface(const _GUID& iid, void** out) {
  // No reference is added for the caller because this object's counts are constants; its owner
  // alone decides its lifetime.
  if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
  *out = static_cast<IMessageSink*>(this);
  return kcomSuccess;
}

tResultCode tScriptedObject::handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback,
                                           IPack** reply, IUnknown** object) {
  tPackRef copy;
  int command = 0;
  // The log keeps its own copy, so a test can inspect the request after the call has ended. It
  // stays null for a request without data.
  if (data) data->createCopy(&copy);
  // A listener-list request is logged under the command in its pack, not under the list code. For
  // a catalog, 'TGLS' carrying kgdbListRegister counts as kgdbListRegister and leaves
  // count('TGLS') unchanged; without a readable command it is logged as 'TGLS'.
  const bool listed = code == m_listCode && data && data->getLong(kgdbListCommandKey, &command) == kcomSuccess;
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_requests.emplace_back(listed ? unsigned(command) : code, copy);
  }
  // Checked after logging, so refused requests still show up in codes(). The test is on the code
  // as sent: refusing the list code refuses every list command.
  if (refused.count(code)) return kcomFailure;
  if (code == m_listCode) return listeners.handleMessage(user, data, callback, reply);
  // The subclass goes first, so an entry in `replies` for a code it answers has no effect.
  if (answer(code, data, reply, object)) return kcomSuccess;
  const auto found = replies.find(code);
  // The map keeps its own reference and the caller gets another, so one pack can serve repeated
  // requests.
  if (found != replies.end() && reply) {
    *reply = found->second;
    (*reply)->AddRef();
  }
  // A code nobody handles still succeeds, with the reply left untouched.
  return kcomSuccess;
}

std::vector<unsigned> tScriptedObject::codes() {
  const std::lock_guard<std::mutex> guard(m_lock);
  std::vector<unsigned> received;
  for (const auto& request : m_requests) received.push_back(request.first);
  return received;
}

size_t tScriptedObject::count(unsigned code) {
  // codes() takes the lock itself; holding it here as well would deadlock, since std::mutex is not
  // recursive.
  const std::vector<unsigned> received = codes();
  return size_t(std::count(received.begin(), received.end(), code));
}

tPackRef tScriptedObject::request(unsigned code) {
  const std::lock_guard<std::mutex> guard(m_lock);
  for (auto request = m_requests.rbegin(); request != m_requests.rend(); ++request) {
    if (request->first == code) return request->second;
  }
  // Null can also come from the loop above, when the latest match carried no pack.
  return tPackRef();
}

// ---- tScriptedCatalog

tScriptedCatalog::~tScriptedCatalog() = default;

bool tScriptedCatalog::answer(unsigned code, IPack*, IPack** reply, IUnknown** object) {
  tPackRef made = newPack();
  switch (code) {
    case "GTNM"_4cc:
      made->putString("DBNM"_4cc, CXString(name.c_str()));
      break;
    case "GLOC"_4cc:
      made->putString("LOCT"_4cc, CXString(location.c_str()));
      break;
    case "Acce"_4cc:
    case "RDOL"_4cc:
    case "DMGD"_4cc:
      // The answer's key is the request code itself: 'RDOL' returns a bool under 'RDOL', false
      // unless the test sets readOnly.
      made->putBool(code, code == "Acce"_4cc ? accessible : code == "RDOL"_4cc ? readOnly : damaged);
      break;
    case "GTBL"_4cc:
    case "GTST"_4cc:
      // The catalog owns each sink until its own destruction. Growing the vector moves only the
      // pointers, so sinks already handed out stay where they are.
      m_tables.push_back(std::make_unique<tInertSink>());
      *object = m_tables.back().get();
      return true;
    default:
      return false;
  }
  if (reply) *reply = made.detach();
  return true;
}

// ---- tScriptedRoot

bool tScriptedRoot::answer(unsigned code, IPack* data, IPack** reply, IUnknown** object) {
  if (code == "GDBs"_4cc) {
    tPackRef list, made = newPack();
    EXPECT_EQ(0, createListPackInstance(&list));
    const std::lock_guard<std::mutex> guard(m_catalogsLock);
    for (const tListedCatalog& catalog : catalogs) {
      tPackRef entry = newPack(), descriptions = newPack();
      entry->putLong("DBID"_4cc, catalog.id);
      entry->putString("Name"_4cc, CXString(catalog.name.c_str()));
      entry->putString("LOCT"_4cc, CXString(catalog.location.c_str()));
      entry->putBool("Shar"_4cc, catalog.shared);
      entry->putBool("WShr"_4cc, catalog.webShared);
      entry->putBool("Dama"_4cc, 0);
      entry->putBool("CMig"_4cc, 0);
      for (const auto& [language, text] : catalog.descriptions) descriptions->putString(language, CXString(text.c_str()));
      entry->putPack("Desc"_4cc, descriptions);
      list->appendPack(entry);
    }
    // With no catalogs the reply still carries 'DBLs', holding an empty list.
    made->putPack("DBLs"_4cc, list);
    *reply = made.detach();
    return true;
  }
  if (code != "IDDB"_4cc) return false;
  int id = -1;
  data->getLong("DBID"_4cc, &id);
  tPackRef made = newPack();
  made->putLong("DBID"_4cc, id);
  made->putLong("UPer"_4cc, 0x8007);
  made->putBool("IsAd"_4cc, 1);
  made->putBool("IsGu"_4cc, 0);
  *reply = made.detach();
  const std::lock_guard<std::mutex> guard(m_catalogsLock);
  // The id is echoed without a lookup in `catalogs`, so every 'IDDB', even a repeated one, appends
  // a new catalog with the default name and flags.
  opened.push_back(std::make_unique<tScriptedCatalog>());
  *object = static_cast<IMessageSink*>(opened.back().get());
  return true;
}

// ---- The fixture

void RootProxyTest::SetUp() {
  ConnectionManagerTest::SetUp();
  server = serverManager(true);
  client = clientManager(true);
  ASSERT_TRUE(protocol = initialisedProtocol());
  const std::string address = "127.0.0.1:" + std::to_string(serverPort);
  ASSERT_EQ(0, protocol->connectToAddress(newAddress(address.c_str()), &m_channel));
  ASSERT_EQ(1, client->appendChannel(m_channel));
  m_serverChannel = untakenStreamChannel(server.manager, &m_accepted);
  ASSERT_TRUE(m_serverChannel);
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&m_user)));
  m_user->setLoginName(CXString("ann"));
  m_user->setAddressString(CXString("127.0.0.1:4000"));
  // Logged in as an administrator: the server serves only logged-in users.
  m_user->setLoggedIn(1);
  ASSERT_EQ(1, server->createSessionContext(m_user, &m_context));
  proxy = connectProxy();
  ASSERT_TRUE(proxy);
}

// Joins both ends by number: the server registers the sink on its channel and yields an id, and
// the client's target sends to that id over its own channel.
CInterfacePtr<ITarget> RootProxyTest::targetOf(IMessageSink* sink) {
  int id = 0;
  CInterfacePtr<ITarget> target;
  EXPECT_EQ(1, server->addTarget(m_serverChannel, sink, m_context, 0, &id));
  EXPECT_EQ(1, newTarget(id, m_channel, nullptr, client.manager, &target));
  return target;
}

CInterfacePtr<IServerDatabases> RootProxyTest::connectProxy() {
  CInterfacePtr<ITarget> rootTarget = targetOf(&root);
  CInterfacePtr<IServerDatabases> made;
  COrvanTarget* const object = CDBManagerClient::CreateObject();
  EXPECT_EQ(0, object->ExternalQueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&made)));
  // Drops the creation reference; from here `made` keeps the proxy alive.
  object->ExternalRelease();
  CInterfacePtr<IMessageClient> binding;
  EXPECT_EQ(0, made->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
  EXPECT_EQ(0, binding->init(rootTarget));
  return made;
}

void RootProxyTest::TearDown() {
  // The proxy goes first, while its connection still exists; channels, context and user are let go
  // only after both managers have shut down.
  proxy = nullptr;
  for (tManagerRef* manager : {&client, &server}) {
    // A manager can be null here, as gtest runs TearDown even when an assertion ended SetUp early.
    if (manager->manager) (*manager)->shutDown(2000);
  }
  client = tManagerRef();
  server = tManagerRef();
  m_channel = nullptr;
  m_serverChannel = nullptr;
  m_accepted.clear();
  m_context = nullptr;
  m_user = nullptr;
  ConnectionManagerTest::TearDown();
}
