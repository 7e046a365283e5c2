// The asset-store manager as the message sink of other hosts' managers,
// called through a loopback target (LoopbackTarget.h) over the reference
// stores (ReferenceStores.h): the message table's answers and errors.

#include <atomic>
#include <thread>

#include "AssetObjTestSupport.h"
#include "IMessageSink.h"
#include "IPixmap.h"
#include "IRemoteModule.h"
#include "LoopbackTarget.h"
#include "assetstoremgr/AssetAccessClient.h"
#include "assetstoremgr/AssetAccessServer.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "ospAppFolders.h"
#include "TestStrings.h"

namespace {

// Requests are packed as keyed records and sent with sendAndWait through a loopback target made
// from the manager's own IMessageSink; then the reply pack or the pending error is checked. The
// three free helpers build the payload shapes: records of GUIDs, messages nested under a code, and
// raw bytes in a pack. Some tests go past the packs and build client proxies over the reply, or
// call IRemoteModule directly. A failing call can leave an error pending, so the tests take it
// with takeError before it can carry over into a later check.
constexpr _GUID kNoModule = testAssetStoreModuleID(0x530000EE);

// The results of putGUID are dropped, so a failed put would show only later, in how the manager
// answers. An empty list gives an empty but valid pack, which one of the preview requests below
// relies on.
CInterfacePtr<IPack> recordOf(std::initializer_list<std::pair<u32, _GUID>> guids) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  for (const auto& [key, value] : guids) pack->putGUID(key, value);
  return pack;
}

// buildASMMessagePack reports success as 1, while createRecPackInstance reports it as 0. `inner`
// may be null: the 'FMgr' case below wraps a bare code without a payload.
CInterfacePtr<IPack> wrapped(u32 code, IPack* inner) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, CAssetStoreFilterMgr::buildASMMessagePack(code, inner, &pack));
  return pack;
}

CInterfacePtr<IPack> bytePackOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream = newStream();
  stream->write(bytes.data(), bytes.size());
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(0, CAssetStoreFilterMgr::streamToNewPack(stream, &pack));
  return pack;
}

class AssetStoreMgrMessageSinkTest : public AssetObjTest {
 protected:
  // Static, so that test lambdas which capture nothing can call it.
  static CInterfacePtr<ITarget> sinkOf(tAssets& assets) {
    CInterfacePtr<IMessageSink> sink;
    EXPECT_EQ(0, assets.manager->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    return LoopbackTarget::to(sink);
  }
};

TEST_F(AssetStoreMgrMessageSinkTest, TestAnswersWhetherTheModuleIsHere) {
  struct tCase {
    const char* name;
    _GUID module;
    int accessible;
  };
  // CLSID_CFilterMgr is the filter manager's own class rather than one of the stores, yet it
  // counts as present. An unknown class is an answer of 0 in the reply, not a failure: sendAndWait
  // is still expected to return 0 for it.
  const tCase cases[] = {
      {"the filter manager itself", CLSID_CFilterMgr, 1},
      {"a loaded store", kPageRefStore, 1},
      {"another class", kNoModule, 0},
  };
  withAssets({}, [&](tAssets& assets) {
    CInterfacePtr<ITarget> manager = sinkOf(assets);
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      CInterfacePtr<IPack> reply;
      ASSERT_EQ(0,
                manager->sendAndWait("Test"_4cc, recordOf({{"ASID"_4cc, c.module}}), nullptr, &reply, nullptr, 1000));
      // -1 is neither answer, so a getBool that reported success without writing would still fail
      // the comparison.
      int accessible = -1;
      ASSERT_EQ(0, reply->getBool("Acce"_4cc, &accessible));
      EXPECT_EQ(c.accessible, accessible);
    }
  });
}

// The unknown code is tried at both levels: as the message itself and inside an 'FMgr' envelope.
// Each error is taken at once, so that the next 6 cannot be a leftover and the final 0 shows that
// kmsgPeerGone raised nothing.
TEST_F(AssetStoreMgrMessageSinkTest, UnknownCodesAndIncompletePreviewRequestsFailWithError6AndThePeersGoingIsNothing) {
  withAssets({}, [](tAssets& assets) {
    CInterfacePtr<ITarget> manager = sinkOf(assets);
    CInterfacePtr<IPack> reply;
    EXPECT_EQ(kcomFailure, manager->sendAndWait("what"_4cc, nullptr, nullptr, &reply, nullptr, 1000));
    EXPECT_EQ(6u, takeError());
    EXPECT_EQ(kcomFailure,
              manager->sendAndWait("FMgr"_4cc, wrapped("what"_4cc, nullptr), nullptr, &reply, nullptr, 1000));
    EXPECT_EQ(6u, takeError());
    // A preview request needs both its kind and its asset reference.
    for (CInterfacePtr<IPack> preview : {recordOf({}), recordOf({{"PvID"_4cc, IID_IPixmap}})}) {
      EXPECT_EQ(kcomFailure,
                manager->sendAndWait("FMgr"_4cc, wrapped("gPrv"_4cc, preview), nullptr, &reply, nullptr, 1000));
      EXPECT_EQ(6u, takeError());
    }
    EXPECT_EQ(0, manager->sendAndWait(kmsgPeerGone, nullptr, nullptr, &reply, nullptr, 1000));
    EXPECT_EQ(0u, takeError());
  });
}

// In a 'Send' request 'ASID' decides who gets the message under 'Mess'. A module's ID hands the
// bytes to that module, and its answer comes back as bytes under 'Repl'; the manager's own class
// ID makes 'Mess' count as a wrapped manager message.
TEST_F(AssetStoreMgrMessageSinkTest, SendReachesTheModulesHandlerOrAManagerLevelMessage) {
  withAssets({}, [](tAssets& assets) {
    CInterfacePtr<ITarget> manager = sinkOf(assets);
    CInterfacePtr<IPack> request = recordOf({{"ASID"_4cc, kSecondFileRefStore}});
    request->putPack("Mess"_4cc, bytePackOf("abc"));
    CInterfacePtr<IPack> reply;
    ASSERT_EQ(0, manager->sendAndWait("Send"_4cc, request, nullptr, &reply, nullptr, 1000));
    CInterfacePtr<IDataStream> answer;
    ASSERT_EQ(0, CAssetStoreFilterMgr::packItemToNewStream(reply, "Repl"_4cc, &answer));
    std::vector<unsigned char> bytes;
    ASSERT_EQ(0, CAssetStoreFilterMgr::readWholeStream(answer, &bytes));
    // The handler's answer is the address it was sent to, a bar, and the bytes reversed: "abc"
    // gives "cba", and without an address nothing stands before the bar.
    EXPECT_EQ("|cba", std::string(bytes.begin(), bytes.end()));

    // 'CPrm' wrapped in 'Send' answers as it does sent directly: in a
    // process that is no server, a failure.
    CInterfacePtr<IPack> permission;
    ASSERT_EQ(0, createRecPackInstance(&permission));
    permission->putString("UNam"_4cc, CXString("ann"));
    permission->putString("Perm"_4cc, CXString("CanCatalog"));
    CInterfacePtr<IPack> send = recordOf({{"ASID"_4cc, CLSID_CAssetStoreMgr}});
    send->putPack("Mess"_4cc, wrapped("CPrm"_4cc, permission));
    // The direct call sets the yardstick for the wrapped one. Its code is also compared with
    // kcomFailure, because two equal successes would pass the second check alone.
    const tResultCode direct = manager->sendAndWait("CPrm"_4cc, permission, nullptr, &reply, nullptr, 1000);
    EXPECT_EQ(kcomFailure, direct);
    EXPECT_EQ(direct, manager->sendAndWait("Send"_4cc, send, nullptr, &reply, nullptr, 1000));
    takeError();
  });
}

// A plug-in's message to this server's own address is served by the
// module in this process, which learns the address it was sent to; a
// client that names itself still asks its server.
TEST_F(AssetStoreMgrMessageSinkTest, AMessageToTheServersOwnAddressIsServedInItsProcess) {
  withAssets({}, [](tAssets& assets) {
    CInterfacePtr<IRemoteModule> modules;
    ASSERT_EQ(0, assets.manager->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&modules)));
    // `self` points into this buffer, so `address` has to stay alive and unchanged until the
    // second sendMessage has returned.
    std::u16string address = unitsOf(CXString("127.0.0.1:9287"));
    unsigned short* const self = reinterpret_cast<unsigned short*>(address.data());
    CInterfacePtr<IDataStream> request = newStream();
    ASSERT_EQ(0, request->write("abc", 3));
    // Writing leaves the position behind the three bytes; the rewind makes the request readable
    // from its start.
    ASSERT_EQ(0, request->setPos(0));
    setServerProduct(true);
    CInterfacePtr<IDataStream> answer;
    ASSERT_EQ(0, modules->sendMessage(self, kSecondFileRefStore, request, &answer)) << takeError();
    ASSERT_EQ(0, answer->setPos(0));
    std::vector<unsigned char> bytes;
    ASSERT_EQ(0, CAssetStoreFilterMgr::readWholeStream(answer, &bytes));
    EXPECT_EQ("127.0.0.1:9287|cba", std::string(bytes.begin(), bytes.end()));

    // With the server setting off, the same address, module and bytes must fail. `answer` still
    // holds the first reply when it is passed again and has to be null afterwards, so that no
    // stale reply passes for a new one.
    setServerProduct(false);
    ASSERT_EQ(0, request->setPos(0));
    EXPECT_EQ(kcomFailure, modules->sendMessage(self, kSecondFileRefStore, request, &answer));
    EXPECT_FALSE(answer);
    takeError();
  });
}

TEST_F(AssetStoreMgrMessageSinkTest, TheServerListIsEmptyWithoutConfiguredServers) {
  withAssets({}, [](tAssets& assets) {
    CInterfacePtr<IPack> reply;
    ASSERT_EQ(0, sinkOf(assets)->sendAndWait("gSLs"_4cc, nullptr, nullptr, &reply, nullptr, 1000));
    // Starts at 1 so that the 0 has to come from getSize. An empty list is still a pack: a null
    // reply would be a failure of the test.
    unsigned size = 1;
    ASSERT_TRUE(reply);
    reply->getSize(&size);
    EXPECT_EQ(0u, size);
  });
}

TEST_F(AssetStoreMgrMessageSinkTest, GetAssetAccessHandsOutAServerWhoseCreationPackReachesTheClient) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IPack> request;
    ASSERT_EQ(0, createRecPackInstance(&request));
    // The page is looked up inside the file named before it, so the proxy is "page 6" and its host
    // is "doc.pdf". The page's reference alone, further down, has no file to be found in.
    request->putPack("Mess"_4cc, refListOf({{kFileRefStore, 0, doc}, {kPageRefStore, 1, "6"}}));
    CInterfacePtr<IAssetAccess> proxy;
    ASSERT_EQ(1, CAssetAccessClient::newObject(sinkOf(assets), "gAss"_4cc, request, nullptr, nullptr, &proxy));
    EXPECT_EQ("page 6", nameOf(proxy));
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    CInterfacePtr<IAssetAccess> host;
    ASSERT_EQ(0, proxy->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
    ASSERT_EQ(0, inAsset->getHostAssetAccess(&host));
    EXPECT_EQ("doc.pdf", nameOf(host));

    // A reference that resolves to nothing hands out nothing.
    CInterfacePtr<IPack> unresolved;
    ASSERT_EQ(0, createRecPackInstance(&unresolved));
    unresolved->putPack("Mess"_4cc, refListOf({{kPageRefStore, 0, "6"}}));
    // newObject returns 0 when it has made no proxy, so 0 is the failure here and 1 the success.
    EXPECT_EQ(0, CAssetAccessClient::newObject(sinkOf(assets), "gAss"_4cc, unresolved, nullptr, nullptr, &proxy));
    EXPECT_EQ(2008u, takeError());
  });
}

TEST_F(AssetStoreMgrMessageSinkTest, SixteenClientsAtOnceGetTheirOwnAnswers) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    // Every request asks for a page of its own: client * 8 + round + 1 gives client 0 the pages 1
    // to 8 and client 15 the pages 121 to 128. An answer that reached the wrong thread would
    // therefore carry a wrong name. `client` is captured by value because the loop changes it
    // while the threads run.
    for (unsigned client = 0; client < 16; ++client)
      clients.emplace_back([&, client] {
        CInterfacePtr<ITarget> manager = sinkOf(assets);
        for (unsigned round = 0; round < 8; ++round) {
          const std::string page = std::to_string(client * 8 + round + 1);
          CInterfacePtr<IPack> request;
          CInterfacePtr<IAssetAccess> proxy;
          if (createRecPackInstance(&request) != 0 ||
              request->putPack("Mess"_4cc, refListOf({{kFileRefStore, 0, doc}, {kPageRefStore, 1, page}})) != 0 ||
              !CAssetAccessClient::newObject(manager, "gAss"_4cc, request, nullptr, nullptr, &proxy) ||
              nameOf(proxy) != "page " + page)
            ++failures;
        }
      });
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(0, failures.load());
  });
}

// With the POSIX file store, which makes the temporary folder's access.
class ServerAssetActionTest : public AssetStoreMgrMessageSinkTest {
 protected:
  // The constructor runs before the test body, so the store is in the list by the time withAssets
  // is called.
  ServerAssetActionTest() { m_storeModules.push_back(POSIX_FILE_STORE_MODULE); }
};

TEST_F(ServerAssetActionTest, TheProcessorRunsOnTheCallersAssetAndItsResultGoesWithTheProxy) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IPack> creationPack;
    CInterfacePtr<IUnknown> callerObject;
    CInterfacePtr<IMessageSink> caller;
    // The asset becomes a creation pack, sent under 'AInf', and an object whose sink travels along
    // as the caller. The result comes back in the same two parts: `reply` describes it and
    // `served` is the target its proxy talks to.
    ASSERT_EQ(1, CAssetAccessServer::createInstance(assets.file(doc), assets.manager, &creationPack, &callerObject));
    ASSERT_TRUE(interfaceOf(callerObject, IID_IMessageSink, &caller));
    CInterfacePtr<IPack> request = recordOf({{"ASID"_4cc, kRefProcessor}});
    request->putPack("AInf"_4cc, creationPack);
    CInterfacePtr<IPack> reply;
    CInterfacePtr<ITarget> served;
    ASSERT_EQ(0, sinkOf(assets)->sendAndWait("DSAA"_4cc, request, caller, &reply, &served, 1000));
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(1, CAssetAccessClient::newObject(nullptr, reply, served, &result));
    EXPECT_EQ("doc.pdf.processed", nameOf(result));
    CXString temporary;
    ASSERT_EQ(1, ospGetTempDir(0, &temporary));
    const fs::path made = fs::path(temporary.getUTF8String()) / "doc.pdf.processed";
    EXPECT_TRUE(fs::exists(made));
    // Releasing the proxy and its target gives up the result, and its temporary file must go with
    // it. The file was seen to exist just before, so its absence means that it was deleted.
    result = nullptr;
    served = nullptr;
    EXPECT_FALSE(fs::exists(made));

    // A module that processes nothing.
    request = recordOf({{"ASID"_4cc, kPageRefStore}});
    request->putPack("AInf"_4cc, creationPack);
    EXPECT_EQ(kcomFailure, sinkOf(assets)->sendAndWait("DSAA"_4cc, request, caller, &reply, &served, 1000));
    takeError();
  });
}

}  // namespace
