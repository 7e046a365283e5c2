// What the tests of the root and catalog proxies share: a threaded server
// and client connection manager joined by loopback TCP, a scripted server
// root of the test behind the server's target, and the root proxy bound to
// it as the connection manager binds it. The scripted root and catalog
// objects keep real listener lists (CServerTargetList), record the request
// of every code and answer from what the test gives them.

#ifndef VELMORACOMPONENTS_TESTS_ROOT_PROXY_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_ROOT_PROXY_TEST_SUPPORT_H

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "IServerDatabases.h"
#include "serverroot/DBManagerClient.h"
#include "tables/ServerTargetList.h"
#include "transport/ConnectionManagerTestSupport.h"

// A server object of the test: it records each request (a listener-list
// request as its command), refuses the codes in `refused`, serves its
// listener list under `listCode` and answers the rest with `answer`.
class tScriptedObject : public IMessageSink {
 public:
  explicit tScriptedObject(unsigned listCode) : m_listCode(listCode) {}
  virtual ~tScriptedObject() = default;
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  // Counted by the test: the transport's references never free it.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback, IPack** reply,
                            IUnknown** object) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

  // The codes received so far.
  std::vector<unsigned> codes();
  // How often `code` came.
  size_t count(unsigned code);
  // The last request of `code`, null when none came.
  tPackRef request(unsigned code);

  // Replies by code, given as they stand.
  std::map<unsigned, tPackRef> replies;
  std::set<unsigned> refused;
  CServerTargetList listeners{0};

 protected:
  // The object's own codes; false for those it leaves to `replies`.
  virtual bool answer(unsigned code, IPack* data, IPack** reply, IUnknown** object) = 0;

 private:
  const unsigned m_listCode;
  std::mutex m_lock;
  std::vector<std::pair<unsigned, tPackRef>> m_requests;
};

// A table server that accepts every request and answers nothing.
class tInertSink final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo*, unsigned, IPack*, ITarget*, IPack**, IUnknown**) override {
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
};

// A catalog server of the test: its name, location, accessible, read-only
// and damaged answers, and a table server of its own for each 'GTBL' and
// 'GTST'.
class tScriptedCatalog final : public tScriptedObject {
 public:
  tScriptedCatalog() : tScriptedObject("TGLS"_4cc) {}
  ~tScriptedCatalog() override;

  std::string name = "Photos";
  std::string location = "/srv/c/Photos.vkf";
  bool accessible = true;
  bool readOnly = false;
  bool damaged = false;

 protected:
  bool answer(unsigned code, IPack* data, IPack** reply, IUnknown** object) override;

 private:
  std::vector<std::unique_ptr<tInertSink>> m_tables;
};

// One entry of the scripted root's catalog list.
struct tListedCatalog {
  int id;
  std::string name;
  std::string location;
  bool shared = true;
  bool webShared = false;
  // Description texts by language code.
  std::map<unsigned, std::string> descriptions;
};

// The server root of the test: its catalog list, and one scripted catalog
// per 'IDDB', opened as an administrator.
class tScriptedRoot final : public tScriptedObject {
 public:
  tScriptedRoot() : tScriptedObject("IDTL"_4cc) {}

  std::vector<tListedCatalog> catalogs;
  // The catalog servers handed out, in order.
  std::vector<std::unique_ptr<tScriptedCatalog>> opened;

 protected:
  bool answer(unsigned code, IPack* data, IPack** reply, IUnknown** object) override;

 private:
  std::mutex m_catalogsLock;
};

class RootProxyTest : public ConnectionManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new root proxy bound to the scripted root over the connection.
  CInterfacePtr<IServerDatabases> connectProxy();
  // The client's target of `sink`, served over the connection.
  CInterfacePtr<ITarget> targetOf(IMessageSink* sink);

  tScriptedRoot root;
  CInterfacePtr<IServerDatabases> proxy;
  tManagerRef server;
  tManagerRef client;

 private:
  tChannelRef m_channel;
  tChannelRef m_serverChannel;
  std::vector<tChannelRef> m_accepted;
  CInterfacePtr<IUserInfo> m_user;
  CInterfacePtr<ISessionContext> m_context;
};

// A record pack of the given texts, as a test builds a request or reply.
tPackRef packOfTexts(std::initializer_list<std::pair<u32, const char*>> texts);

#endif  // VELMORACOMPONENTS_TESTS_ROOT_PROXY_TEST_SUPPORT_H
