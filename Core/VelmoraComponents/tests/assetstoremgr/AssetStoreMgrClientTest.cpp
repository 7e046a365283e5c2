// The proxy of another host's asset-store manager, made by class ID from
// the built module: its contract against a scripted target (what it sends,
// how long it waits, when it counts itself closed, what it answers without
// a message), and its requests through a loopback target
// (LoopbackTarget.h) to the module-list server and to the message sink of
// a manager over the reference stores (ReferenceStores.h).

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AssetObjTestSupport.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "IPixmap.h"
#include "IRemoteASM.h"
#include "IRemoteModule.h"
#include "ISetBaseObject.h"
#include "LoopbackTarget.h"
#include "assetstoremgr/AssetAccessClient.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/AssetStoreMgrClient.h"
#include "assetstoremgr/AssetStoreMgrServer.h"

namespace {

// A target that records what is sent to it and answers as scripted: every
// send fails when `failSends`, else succeeds with `replyOf(code)`.
class ScriptedTarget final : public ITarget {
 public:
  // What one send looked like. `keys` is the text that keyTextOf makes of the pack, and the two
  // flags tell whether the caller passed a place for a reply and a sink, not what came of them.
  struct tSent {
    unsigned code;
    std::string keys;
    bool asksReply;
    bool offersSink;
    unsigned timeoutMs;
  };

  // Answers to two interfaces and leaves `out` untouched for others.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomNoInterface;
    *out = static_cast<ITarget*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  // Counts without deleting, since the tests keep their targets on the stack. A target must
  // therefore be declared before the proxy that uses it, so that it is destroyed after the proxy
  // has let go.
  u32 Release() override { return --m_references; }
  // The send is recorded before the script decides, so a failed one counts as sent too. The
  // unnamed parameter is where a new target would go; nothing is written to it.
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, ITarget**,
                          unsigned timeoutMs) override {
    {
      // The lock covers the push alone and is released before `replyOf` runs, so a script may
      // itself cause another send without a deadlock.
      const std::lock_guard<std::mutex> guard(m_lock);
      sent.push_back({code, keyTextOf(data), reply != nullptr, sink != nullptr, timeoutMs});
    }
    if (failSends) return kcomFailure;
    // detach hands the reference over to the caller. Without a `replyOf` the send succeeds and
    // `reply` stays as it was.
    if (reply && replyOf) *reply = replyOf(code).detach();
    return kcomSuccess;
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* sink, IPack** reply,
                                   ITarget** newTarget, unsigned timeoutMs) override {
    // Leaves the same record as a plain send, so the tests don't depend on which of the two
    // waiting calls the proxy picks.
    return sendAndWait(code, data, sink, reply, newTarget, timeoutMs);
  }
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink* sink) override {
    // Recorded with no reply asked and a timeout of 0, which tells it apart from a waiting send
    // that merely asks for no reply.
    return sendAndWait(code, data, sink, nullptr, nullptr, 0);
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* answer) override {
    // The count shows whether a proxy asked the target about its state or answered from its own
    // flag.
    ++connectionQuestions;
    *answer = connected;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }


  // The script can be changed between calls: a test sets `connected` to 0 halfway to play a peer
  // that goes away.
  bool failSends = false;
  int connected = 1;
  std::atomic<int> connectionQuestions{0};
  std::function<CInterfacePtr<IPack>(unsigned code)> replyOf;
  std::vector<tSent> sent;

 private:
  std::mutex m_lock;
  std::atomic<u32> m_references{0};
};

// Makes the proxy through the component framework rather than with its constructor, then binds it
// through IMessageClient. A null `target` skips the binding and gives the unbound proxy on which
// requests have to fail.
CInterfacePtr<IAssetStoreMgr> newProxy(ITarget* target) {
  CInterfacePtr<IAssetStoreMgr> proxy;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_AssetStoreMgrClient, IID_IAssetStoreMgr,
                                                             reinterpret_cast<void**>(&proxy)));
  CInterfacePtr<IMessageClient> client;
  if (proxy && target) {
    EXPECT_EQ(kcomSuccess, proxy->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&client)));
    EXPECT_EQ(kcomSuccess, client->init(target));
  }
  return proxy;
}

template <class Interface>
CInterfacePtr<Interface> partOf(IUnknown* object, const _GUID& iid) {
  // The returned pointer owns its reference, so a call chained onto partOf keeps the interface
  // alive until the statement ends. A refused query is reported as a test failure and gives null.
  CInterfacePtr<Interface> part;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&part)));
  return part;
}

int closedFlagOf(IAssetStoreMgr* proxy) {
  // Starts at -1 so that a flag left unwritten matches neither 0 nor 1. Asking is not free of
  // effects: on an open proxy it puts one connection question to the target.
  int closed = -1;
  EXPECT_EQ(kcomSuccess, partOf<IRemoteASM>(proxy, IID_IRemoteASM)->hasClosed(&closed));
  return closed;
}

// A record pack with a single number. The tests use it where a request needs some content and the
// content itself doesn't matter.
CInterfacePtr<IPack> packWith(u32 key, int value) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  pack->putLong(key, value);
  return pack;
}

// Wraps raw bytes as the pack form in which stores take messages and reference data, such as a
// file path for openDataStream.
CInterfacePtr<IPack> bytePackOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream = newStream();
  stream->write(bytes.data(), bytes.size());
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(0, CAssetStoreFilterMgr::streamToNewPack(stream, &pack));
  return pack;
}

// The proxy's contract needs only the module, made by class ID.
class AssetStoreMgrClientContract : public AssetStoreMgrTest {};

// With the POSIX file store, which makes the temporary folder's access of
// the server asset action.
class AssetStoreMgrClientRequests : public AssetObjTest {
 protected:
  // Appends to the list that AssetObjTest's constructor has already set, so the reference stores
  // stay loaded as well.
  AssetStoreMgrClientRequests() { m_storeModules.push_back(POSIX_FILE_STORE_MODULE); }

  // A proxy whose target reaches the message sink of `manager`.
  static CInterfacePtr<IAssetStoreMgr> proxyOfManager(IAssetStoreMgr* manager) {
    // Goes straight to the manager's own sink, without the CLSID_AssetStoreMgrServer object that
    // the module-list test puts in between.
    CInterfacePtr<IMessageSink> sink;
    EXPECT_EQ(0, manager->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    return newProxy(LoopbackTarget::to(sink));
  }
};

}  // namespace

// Separates the two ways a proxy becomes closed: a failed module-list request sets the flag at
// once, while after other failures the flag follows what the target says about its connection.
TEST_F(AssetStoreMgrClientContract, AFailedModuleListRequestClosesTheProxyAndOtherFailuresDoNot) {
  withSession({}, false, [](tSession&) {
    ScriptedTarget gone;
    gone.failSends = true;
    const CInterfacePtr<IAssetStoreMgr> proxy = newProxy(&gone);
    unsigned count = 0;
    // The target still claims to be connected here, so the closed flag can come only from this
    // failure. The zero questions confirm that the target wasn't asked.
    EXPECT_EQ(kcomFailure, proxy->countModules(&count));
    EXPECT_EQ(1, closedFlagOf(proxy));
    EXPECT_EQ(0, gone.connectionQuestions.load()) << "the flag was set by the failure";

    // Requests that may fail without closing the proxy. They are kept as functions so that the
    // loop can run each against a proxy of its own.
    const struct {
      const char* name;
      std::function<tResultCode(IAssetStoreMgr*)> request;
    } others[] = {
        {"Send",
         [](IAssetStoreMgr* p) {
           CInterfacePtr<IPack> reply;
           return partOf<IRemoteASM>(p, IID_IRemoteASM)->sendMessage(kTestStore, packWith("Anyv"_4cc, 1), &reply);
         }},
        {"a manager-level code",
         [](IAssetStoreMgr* p) {
           CInterfacePtr<IPack> reply;
           return partOf<IRemoteASM4>(p, IID_IRemoteASM4)->sendMessageToRemoteASM("gSLs"_4cc, nullptr, &reply);
         }},
        {"gAss",
         [](IAssetStoreMgr* p) {
           CInterfacePtr<IAssetAccess> access;
           return partOf<IRemoteASM3>(p, IID_IRemoteASM3)->getRemoteAssetAccess(packWith("Anyv"_4cc, 1), &access);
         }},
    };
    for (const auto& other : others) {
      SCOPED_TRACE(other.name);
      // A new target and proxy per case, because the closed flag sticks and the question count has
      // to start at 0.
      ScriptedTarget failing;
      failing.failSends = true;
      const CInterfacePtr<IAssetStoreMgr> open = newProxy(&failing);
      EXPECT_EQ(kcomFailure, other.request(open));
      // Clears the error that the failed request may have recorded, so that it doesn't reach a
      // later check.
      takeError();
      EXPECT_EQ(0, closedFlagOf(open));
      // The count in steps: the first look asks and hears 1, so the proxy is open after 1
      // question. With `connected` at 0 the next look asks again and closes it, 2 questions. The
      // third is answered from the flag, still 2.
      EXPECT_EQ(1, failing.connectionQuestions.load());
      failing.connected = 0;
      EXPECT_EQ(1, closedFlagOf(open));
      EXPECT_EQ(1, closedFlagOf(open));
      EXPECT_EQ(2, failing.connectionQuestions.load()) << "a closed proxy stays closed";
    }

    // Without a target nothing is sent and every request fails.
    const CInterfacePtr<IAssetStoreMgr> unbound = newProxy(nullptr);
    // Shows that the missing target is handled as a failure of the call; binding to null is
    // refused in the same way.
    EXPECT_EQ(kcomFailure, unbound->countModules(&count));
    CInterfacePtr<IMessageClient> client = partOf<IMessageClient>(unbound, IID_IMessageClient);
    EXPECT_EQ(kcomFailure, client->init(nullptr));
  });
}

// Runs each request once against a target that answers well, then compares the recorded sends in
// order. The calls and the `expected` list must therefore be kept in the same order.
TEST_F(AssetStoreMgrClientContract, RequestsCarryTheirItemsAndWaitFiveMinutesAtMost) {
  withSession({}, false, [](tSession&) {
    ScriptedTarget target;
    // Codes without a line here, such as 'Send' and 'gSLs', get an empty record pack, which still
    // counts as a reply.
    target.replyOf = [](unsigned code) {
      CInterfacePtr<IPack> reply;
      EXPECT_EQ(kcomSuccess, createRecPackInstance(&reply));
      if (code == "cMod"_4cc) reply->putLong("nMod"_4cc, 3);
      if (code == "gMID"_4cc) reply->putGUID("ASID"_4cc, kTestBridge);
      if (code == "gAct"_4cc) reply->putBool("mAct"_4cc, 1);
      if (code == "Test"_4cc) reply->putBool("Acce"_4cc, 1);
      return reply;
    };
    const CInterfacePtr<IAssetStoreMgr> proxy = newProxy(&target);
    unsigned count = 0;
    _GUID module = NULL_GUID;
    int flag = 0;
    EXPECT_EQ(kcomSuccess, proxy->countModules(&count));
    EXPECT_EQ(3u, count);
    // The script gives the same ID whatever the index, so this checks that the answer is passed
    // on; the index itself shows up below as the item 'xMod'.
    EXPECT_EQ(kcomSuccess, proxy->getIndModuleClassID(2, &module));
    EXPECT_EQ(kTestBridge, module);
    EXPECT_EQ(kcomSuccess, proxy->isModuleActive(kTestBridge, kASMMetadataBridge, &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(kcomSuccess, proxy->setModuleActive(kTestBridge, kASMMetadataBridge, 0));
    // Reset, so that the 1 checked next has to come from the 'Test' reply and not from the earlier
    // 'gAct' one.
    flag = 0;
    EXPECT_EQ(kcomSuccess, partOf<IRemoteASM>(proxy, IID_IRemoteASM)->checkRemoteModule(kTestStore, &flag));
    EXPECT_EQ(1, flag);
    CInterfacePtr<IPack> reply;
    EXPECT_EQ(kcomSuccess,
              partOf<IRemoteASM>(proxy, IID_IRemoteASM)->sendMessage(kTestStore, packWith("Anyv"_4cc, 1), &reply));
    EXPECT_EQ(kcomSuccess,
              partOf<IRemoteASM4>(proxy, IID_IRemoteASM4)->sendMessageToRemoteASM("gSLs"_4cc, nullptr, &reply));

    // "" and "(none)" differ: 'cMod' sends a pack without items, while the null given to
    // sendMessageToRemoteASM goes on as no pack at all.
    const std::vector<std::pair<unsigned, std::string>> expected = {
        {"cMod"_4cc, ""},          {"gMID"_4cc, "xMod"},      {"gAct"_4cc, "ASID MTyp"},
        {"sAct"_4cc, "ASID MTyp mAct"}, {"Test"_4cc, "ASID"}, {"Send"_4cc, "ASID Mess"},
        {"gSLs"_4cc, "(none)"}};
    // Stops the test on a wrong number of sends, as the loop indexes both lists.
    ASSERT_EQ(expected.size(), target.sent.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(expected[i].first, target.sent[i].code);
      EXPECT_EQ(expected[i].second, target.sent[i].keys);
      // 5 minutes * 60 seconds * 1000 = 300000 ms. It holds for 'sAct' too, so that request waits
      // for delivery although it asks for no reply; sendAndForget would have recorded 0.
      EXPECT_EQ(300000u, target.sent[i].timeoutMs);
      EXPECT_EQ(expected[i].first != "sAct"_4cc, target.sent[i].asksReply) << "'sAct' asks for no reply";
    }
    EXPECT_EQ(0, closedFlagOf(proxy));
  });
}

// Covers the calls that the proxy answers by itself. The proof is at the end: one target serves
// the whole test, and its list of sends must still be empty.
TEST_F(AssetStoreMgrClientContract, OperationsWithoutAMessageGiveTheirFixedAnswers) {
  withSession({}, false, [](tSession&) {
    ScriptedTarget target;
    const CInterfacePtr<IAssetStoreMgr> proxy = newProxy(&target);
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<IAssetAccessCollection> assets;
    CInterfacePtr<IPack> pack;
    CInterfacePtr<IUserInfo> user;
    CInterfacePtr<IAsset> asset;
    CInterfacePtr<IAssetParser> parser;
    int flag = 0;
    // The table keeps kcomFailure and kcomNotImplemented apart, since callers can tell them apart.
    // The lambdas share the output variables above by reference, so none of the cases may rely on
    // their contents.
    const struct {
      const char* name;
      tResultCode answer;
      std::function<tResultCode()> call;
    } cases[] = {
        {"getActiveModule", kcomFailure, [&] { return proxy->getActiveModule(kTestStore, kASMAssetStore, &module); }},
        {"browseForAsset", kcomFailure, [&] { return proxy->browseForAsset(0, nullptr, &access); }},
        {"browseForMultipleAssets", kcomFailure, [&] { return proxy->browseForMultipleAssets(0, nullptr, &assets); }},
        {"createNativeFileAssetAccess", kcomFailure, [&] { return proxy->createNativeFileAssetAccess(nullptr, &access); }},
        {"createAsset", kcomFailure, [&] { return proxy->createAsset(&asset); }},
        {"readAssetInformation", kcomFailure, [&] { return proxy->readAssetInformation(nullptr, nullptr); }},
        {"createTempAssetAccessCopy", kcomFailure,
         [&] { return proxy->createTempAssetAccessCopy(nullptr, IID_IAssetAccess, &access); }},
        {"createTempAssetAccessFromData", kcomFailure,
         [&] {
           return proxy->createTempAssetAccessFromData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, &access);
         }},
        {"convertToAssetAccessCollection", kcomFailure,
         [&] { return proxy->convertToAssetAccessCollection(nullptr, &assets); }},
        {"writeAssetInformation", kcomFailure, [&] { return proxy->writeAssetInformation(nullptr, nullptr); }},
        {"readAssetInformationFromMetadata", kcomFailure,
         [&] { return proxy->readAssetInformationFromMetadata(nullptr, nullptr, 0, 0, nullptr); }},
        {"removeCategoryReference", kcomFailure,
         [&] { return proxy->removeCategoryReference(nullptr, 0, 0, nullptr); }},
        {"convertAsset", kcomFailure, [&] { return proxy->convertAsset(nullptr, 0, &access); }},
        {"doIdle", kcomSuccess, [&] { return proxy->doIdle(); }},
        {"hasAssetParser", kcomNotImplemented, [&] { return proxy->hasAssetParser(nullptr, &flag); }},
        {"openAssetParser", kcomNotImplemented, [&] { return proxy->openAssetParser(nullptr, &parser); }},
        {"setPreferredServer", kcomNotImplemented,
         [&] { return proxy->setPreferredServer(CXString("a"), CXString("b")); }},
        {"getRemoteAssetStoreListPack", kcomNotImplemented, [&] { return proxy->getRemoteAssetStoreListPack(&pack); }},
        {"setRemoteAssetStoreListPack", kcomNotImplemented, [&] { return proxy->setRemoteAssetStoreListPack(nullptr); }},
        {"getUserInfo", kcomNotImplemented, [&] { return proxy->getUserInfo(&user); }},
        {"browseForAsset with an argument", kcomNotImplemented,
         [&] { return proxy->browseForAsset(0, nullptr, &flag, &access); }},
        {"createTempContainerAssetAccess", kcomNotImplemented,
         [&] { return proxy->createTempContainerAssetAccess(nullptr, nullptr, nullptr, &access); }},
        {"selectRemoteModule", kcomFailure,
         [&] {
           return partOf<IRemoteModule>(proxy, IID_IRemoteModule)->selectRemoteModule(kTestStore, nullptr, nullptr,
                                                                                       nullptr);
         }},
        {"isRemoteModuleAccessible", kcomFailure,
         [&] {
           return partOf<IRemoteModule>(proxy, IID_IRemoteModule)->isRemoteModuleAccessible(nullptr, kTestStore, &flag);
         }},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(c.answer, c.call()) << c.name;
      // These refusals are silent: they record no error, unlike a request that fails at the other
      // host.
      EXPECT_EQ(0u, takeError()) << c.name;
    }
    // The start values differ from the expected answers, so the checks below fail if the proxy
    // returns success without writing them.
    int can = -1, supports = 0, depends = 0;
    EXPECT_EQ(kcomSuccess, proxy->canConvertToAssetAccessCollection(nullptr, &can));
    EXPECT_EQ(0, can);
    // NULL_GUID is in the list to show that the answer doesn't depend on the store, nor on whether
    // there is one.
    for (const _GUID& store : {kTestStore, kTestBridge, NULL_GUID}) {
      EXPECT_EQ(kcomSuccess, proxy->moduleSupportsVersioning(store, &supports, &depends));
      EXPECT_EQ(1, supports);
      EXPECT_EQ(1, depends);
    }
    // Previews of any kind but a pixmap are refused at once.
    CInterfacePtr<IUnknown> preview;
    // IID_IAssetAccess stands for a kind other than a pixmap. The refusal has to come before the
    // send, or the check on the empty list would fail.
    EXPECT_EQ(kcomFailure, partOf<IRemoteFilterMgr>(proxy, IID_IRemoteFilterMgr)
                               ->getRemotePreview(packWith("Anyv"_4cc, 1), IID_IAssetAccess, &preview));
    EXPECT_TRUE(target.sent.empty());

    // close sends nothing and drops the target.
    EXPECT_EQ(kcomSuccess, proxy->close());
    // The second close checks that closing twice is harmless.
    EXPECT_EQ(kcomSuccess, proxy->close());
    EXPECT_EQ(1, closedFlagOf(proxy));
    unsigned count = 0;
    EXPECT_EQ(kcomFailure, proxy->countModules(&count));
    EXPECT_TRUE(target.sent.empty());
    // The proxy reported itself closed from its own flag, so not one connection question was put
    // to the target in this test.
    EXPECT_EQ(0, target.connectionQuestions.load());
  });
}

// The proxy has a local side: once initialized it passes interface queries it doesn't handle to
// the local filter manager, and it makes modules in this process instead of asking the other host
// for them.
TEST_F(AssetStoreMgrClientContract, ModulesAreMadeHereAndOtherInterfacesAreTheLocalFilterManagers) {
  withSession({{"Photos", {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> local = s.manager("Photos");
    ASSERT_TRUE(local);
    ScriptedTarget target;
    const CInterfacePtr<IAssetStoreMgr> proxy = newProxy(&target);
    CInterfacePtr<IFilterMgr3> filters;
    // Before initialize there is no filter manager to pass the query to, so it is refused. The
    // same query succeeds after the call below.
    EXPECT_EQ(kcomNoInterface, proxy->QueryInterface(IID_IFilterMgr3, reinterpret_cast<void**>(&filters)));
    const CInterfacePtr<IFilterMgr> localFilters = partOf<IFilterMgr>(local, IID_IFilterMgr);
    ASSERT_EQ(kcomSuccess, proxy->initialize(localFilters, s.options("Photos"), nullptr, nullptr));
    ASSERT_EQ(kcomSuccess, proxy->QueryInterface(IID_IFilterMgr3, reinterpret_cast<void**>(&filters)));
    // Both sides are compared as IFilterMgr3 pointers, because pointers to different interfaces of
    // one object needn't be equal.
    EXPECT_EQ(static_cast<IFilterMgr3*>(partOf<IFilterMgr3>(local, IID_IFilterMgr3)),
              static_cast<IFilterMgr3*>(filters));

    // The registry learns the store's class when the manager loads it.
    ASSERT_TRUE(loadedModule(local, kTestStore));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, proxy->getModule(kTestStore, &module)) << takeError();
    const CInterfacePtr<ITestAssetStoreModule> made = testModule(module);
    ASSERT_TRUE(made);
    // The proxy initializes the new module itself, exactly once, and gives it a host that answers
    // as an asset-store manager.
    EXPECT_EQ(1u, made->initializeCalls());
    EXPECT_TRUE(made->hostIsAssetStoreMgr());
    EXPECT_NE(static_cast<ITestAssetStoreModule*>(loadedModule(local, kTestStore)),
              static_cast<ITestAssetStoreModule*>(made))
        << "a module of its own, not the local manager's";
    // `made` keeps its own reference, so reusing `module` for the failing call doesn't end the
    // first module early.
    EXPECT_EQ(kcomFailure, proxy->getModule(kUnloadedStore, &module));
    takeError();
    // Neither the module made nor the one refused caused a message to the other host.
    EXPECT_TRUE(target.sent.empty());
  });
}

// Compares the proxy's answers with those of the manager itself, module by module, so the test
// holds for whatever modules the session loads.
TEST_F(AssetStoreMgrClientRequests, TheModuleListComesFromTheServerWrapperOfTheManager) {
  withAssets({}, [](tAssets& assets) {
    CInterfacePtr<IMessageSink> server;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_AssetStoreMgrServer, IID_IMessageSink,
                                                               reinterpret_cast<void**>(&server)));
    // The server object is made empty by class ID and must be given its manager before the first
    // request reaches it.
    ASSERT_EQ(kcomSuccess, partOf<ISetBaseObject>(server, IID_ISetBaseObject)->setSingleObject(assets.manager));
    const CInterfacePtr<IAssetStoreMgr> proxy = newProxy(LoopbackTarget::to(server));
    unsigned count = 0, expected = 0;
    ASSERT_EQ(kcomSuccess, proxy->countModules(&count));
    ASSERT_EQ(kcomSuccess, assets.manager->countModules(&expected));
    EXPECT_EQ(expected, count);
    for (unsigned i = 0; i < count; ++i) {
      _GUID module = NULL_GUID, local = NULL_GUID;
      // Two different start values, so that two calls that both write nothing can't pass as equal.
      int active = -1, localActive = -2;
      ASSERT_EQ(kcomSuccess, proxy->getIndModuleClassID(i, &module));
      ASSERT_EQ(kcomSuccess, assets.manager->getIndModuleClassID(i, &local));
      EXPECT_EQ(local, module);
      ASSERT_EQ(kcomSuccess, proxy->isModuleActive(module, kASMAssetStore, &active));
      ASSERT_EQ(kcomSuccess, assets.manager->isModuleActive(module, kASMAssetStore, &localActive));
      EXPECT_EQ(localActive, active);
    }
    _GUID module = NULL_GUID;
    // `count` is one past the last index. This is a module-list request, so its failure closes the
    // proxy; it has to stay at the end, after the loop that needs the proxy open.
    EXPECT_EQ(kcomFailure, proxy->getIndModuleClassID(count, &module));
    takeError();
    EXPECT_EQ(1, closedFlagOf(proxy));
  });
}

TEST_F(AssetStoreMgrClientRequests, TheManagerOfTheOtherHostTestsSendsAndResolves) {
  withAssets({}, [](tAssets& assets) {
    const CInterfacePtr<IAssetStoreMgr> proxy = proxyOfManager(assets.manager);
    const CInterfacePtr<IRemoteASM> remote = partOf<IRemoteASM>(proxy, IID_IRemoteASM);
    // The request succeeds for both stores; it is the answer that differs, 1 for the loaded store
    // and 0 for the unknown one. A store that isn't there is thus no error.
    for (const auto& [module, accessible] : {std::pair{kPageRefStore, 1}, std::pair{kUnloadedStore, 0}}) {
      int answer = -1;
      EXPECT_EQ(kcomSuccess, remote->checkRemoteModule(module, &answer));
      EXPECT_EQ(accessible, answer);
    }

    CInterfacePtr<IPack> reply;
    // The store sends the bytes back reversed after a bar, "abc" as "|cba", so the reply can't be
    // mistaken for an echo of the request.
    ASSERT_EQ(kcomSuccess, remote->sendMessage(kSecondFileRefStore, bytePackOf("abc"), &reply));
    CInterfacePtr<IDataStream> answer;
    // The store's answer is wrapped in the item 'Repl' of the reply pack and has to be unpacked
    // before it can be read.
    ASSERT_EQ(0, CAssetStoreFilterMgr::packItemToNewStream(reply, "Repl"_4cc, &answer));
    std::vector<unsigned char> bytes;
    ASSERT_EQ(0, CAssetStoreFilterMgr::readWholeStream(answer, &bytes));
    EXPECT_EQ("|cba", std::string(bytes.begin(), bytes.end()));

    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IAssetAccess> page;
    ASSERT_EQ(kcomSuccess,
              partOf<IRemoteASM3>(proxy, IID_IRemoteASM3)
                  ->getRemoteAssetAccess(refListOf({{kFileRefStore, 0, doc}, {kPageRefStore, 1, "6"}}), &page));
    EXPECT_EQ("page 6", nameOf(page));
    // Three kinds of request went through one proxy, and it is still open.
    EXPECT_EQ(0, closedFlagOf(proxy));
  });
}

TEST_F(AssetStoreMgrClientRequests, AStreamOpenedThereReadsTheServersFile) {
  withAssets({}, [](tAssets& assets) {
    const fs::path served = assets.folder / "served.bin";
    std::string bytes;
    // The letters repeat every 23 bytes, which doesn't divide a power of two, so a block read from
    // the wrong offset shows. Byte 65536 is 'j' (65536 % 23 = 9), not the 'a' that a restart at
    // the file's beginning would give.
    for (int i = 0; i < 70000; ++i) bytes += char('a' + i % 23);
    std::ofstream(served, std::ios::binary) << bytes;
    const CInterfacePtr<IAssetStoreMgr> proxy = proxyOfManager(assets.manager);
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, partOf<IRemoteASM2>(proxy, IID_IRemoteASM2)
                               ->openDataStream(nullptr, kFileRefStore, bytePackOf(served.string()), 0, &stream))
        << takeError();
    u64 size = 0;
    ASSERT_EQ(kcomSuccess, stream->getSize(&size));
    // Must hold before the read, as the buffer and the requested length are taken from `bytes`.
    ASSERT_EQ(bytes.size(), size);
    std::string read(bytes.size(), '\0');
    ASSERT_EQ(kcomSuccess, stream->setPos(0));
    ASSERT_EQ(kcomSuccess, stream->read(read.data(), read.size()));
    // Compared as a plain condition, so that a mismatch doesn't print two texts of 70000
    // characters.
    EXPECT_TRUE(read == bytes);
  });
}

// The asset goes the other way here: it lives on the caller's side, and the server reads it
// through the sink that the proxy sends along. The second half looks at the message itself with a
// scripted target.
TEST_F(AssetStoreMgrClientRequests, AServerAssetActionReadsTheAssetBackThroughThePublishedTarget) {
  withAssets({}, [](tAssets& assets) {
    const CInterfacePtr<IAssetStoreMgr> proxy = proxyOfManager(assets.manager);
    ASSERT_EQ(kcomSuccess, proxy->initialize(partOf<IFilterMgr>(assets.manager, IID_IFilterMgr), nullptr, nullptr,
                                             nullptr));
    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IPack> reply;
    CInterfacePtr<ITarget> served;
    // Gives back two things that belong together: `reply` describes the resulting asset and
    // `served` is the target through which it is reached.
    ASSERT_EQ(kcomSuccess, partOf<IRemoteASM5>(proxy, IID_IRemoteASM5)
                               ->doServerAssetAction(assets.file(doc), kRefProcessor, nullptr, &reply, &served));
    CInterfacePtr<IAssetAccess> result;
    // Turns the pair into an ordinary asset access. newObject reports success with 1, unlike the
    // interface calls around it.
    ASSERT_EQ(1, CAssetAccessClient::newObject(nullptr, reply, served, &result));
    EXPECT_EQ("doc.pdf.processed", nameOf(result));

    // Parameters travel as 'SAPa'; none, no item.
    for (const bool withParameters : {false, true}) {
      // A fresh target for each round, so that the message looked at is the first and only one in
      // its list.
      ScriptedTarget target;
      const CInterfacePtr<IAssetStoreMgr> recorded = newProxy(&target);
      ASSERT_EQ(kcomSuccess, recorded->initialize(partOf<IFilterMgr>(assets.manager, IID_IFilterMgr), nullptr,
                                                  nullptr, nullptr));
      CInterfacePtr<ITarget> none;
      // The first round passes a null pack, the second one with a single item.
      const CInterfacePtr<IPack> parameters = withParameters ? packWith("Anyv"_4cc, 1) : CInterfacePtr<IPack>();
      EXPECT_EQ(kcomSuccess, partOf<IRemoteASM5>(recorded, IID_IRemoteASM5)
                                 ->doServerAssetAction(assets.file(doc), kRefProcessor,
                                                       parameters, &reply, &none));
      ASSERT_EQ(1u, target.sent.size());
      EXPECT_EQ("DSAA"_4cc, target.sent[0].code);
      // The store and the caller's asset information go along in both rounds; 'SAPa' appears only
      // when there are parameters.
      EXPECT_EQ(withParameters ? "ASID AInf SAPa" : "ASID AInf", target.sent[0].keys);
      EXPECT_TRUE(target.sent[0].offersSink) << "the published asset goes with the message";
    }
  });
}
