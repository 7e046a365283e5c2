// The plug-ins' remote module access of the asset-store manager through
// the proxies of other hosts' managers (RemoteManagerDoubles.h): the
// messages and packs that reach a proxy, the walks over the servers, and
// the server choice that offers none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "CPrefs.h"
#include "CThreadAction.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPack.h"
#include "RemoteManagerDoubles.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "ThreadTestSupport.h"
#include "assetstoremgr/Asset.h"
#include "comsComponentsFactory.h"
#include "osMainEventQueue.h"
#include "uStringUtils.h"

namespace {

// Plays a client's remote-module calls against server doubles fetched by address with proxyAt. A
// test sets how a double behaves (hasModule, actionSucceeds, answersAssets, messageReply), calls
// the manager, then checks the result code, the out values, the error takeError hands back and the
// calls the double recorded. Servers reach the manager either through the list pack given to
// startClientOf, whose order the walks follow, or by an address passed straight to the call. The
// last test uses no server: it runs the main event queue by hand so that a call from a worker
// thread can finish.
constexpr _GUID kModule = {0x6D0D0D0D, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// A NUL-terminated UTF-16 copy of `text` that the call may hold.
struct tUnits {
  explicit tUnits(const char* text) : units(unitsOf(CXString(text))) {}
  // The pointer is good only while this object lives. For an empty text it is not null but points
  // at a lone terminator, which the permission test relies on.
  unsigned short* get() { return reinterpret_cast<unsigned short*>(units.data()); }
  std::u16string units;
};

CInterfacePtr<IPack> record() {
  CInterfacePtr<IPack> made;
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_EQ(0, createRecPackInstance(&made));
  return made;
}

CInterfacePtr<IPack> listOf(const std::vector<const char*>& hosts) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(0, createListPackInstance(&list));
  for (const char* host : hosts) {
    CInterfacePtr<IPack> entry = record();
    // The same host goes in as both addresses, and the entry is marked as not local. With no hosts
    // the result is still a valid, empty list pack.
    entry->putString("Addr"_4cc, CXString(host));
    entry->putString("AAdr"_4cc, CXString(host));
    entry->putBool("Locl"_4cc, 0);
    list->appendPack(entry);
  }
  return list;
}

std::string bytesOf(IDataStream* stream, u64 count) {
  std::string bytes(count, '\0');
  // Reads from wherever the stream stands, without seeking. A failed read yields a text that no
  // expected value matches, so the comparison fails visibly.
  return stream->read(bytes.data(), count) == 0 ? bytes : std::string("(unreadable)");
}

int count(const std::vector<std::string>& calls, const char* call) {
  return int(std::count(calls.begin(), calls.end(), call));
}

std::string keyText(IPack* pack, u32 key) {
  CXString text;
  // A missing key is an expected answer here, so the scope is in place before getString can fail.
  // A null pack and a missing key both read as "(none)".
  CuerSilentScope silent;
  return pack && !comFailed(pack->getString(key, &text)) ? utf8Of(text) : "(none)";
}

class RemoteModuleAccess : public RemoteManagersTest {
 protected:
  // A client that learns its servers from a list pack.
  void startClientOf(const std::vector<const char*>& hosts) {
    start("VelmoraClient", kupdKindDesktopClient, false, 0);
    ASSERT_EQ(kcomSuccess, managerInterface->setRemoteAssetStoreListPack(listOf(hosts)));
  }
};

TEST_F(RemoteModuleAccess, AClientsMessageCrossesAsBytesAndItsReplyStartsAtTheBeginning) {
  // The server list is empty, so the message has to find its proxy by the address alone.
  startClientOf({});
  // A client serves nothing itself, even for its own address.
  RemoteASMDouble& server = proxyAt("127.0.0.1:9287");
  server.messageReply = record();
  server.messageReply->putByteArray("Repl"_4cc, reinterpret_cast<unsigned char*>(const_cast<char*>("pong!")), 5);
  CInterfacePtr<IDataStream> request, reply;
  ASSERT_EQ(0, createMemoryStreamInstance(&request));
  // Nothing rewinds the request after this write, yet all four bytes must arrive.
  ASSERT_EQ(0, request->write("ping", 4));
  tUnits address("127.0.0.1:9287");
  ASSERT_EQ(kcomSuccess, manager->sendMessage(address.get(), kModule, request, &reply));
  // 99 is a value a fresh reply cannot have, so the 0 expected below must have been written by
  // getPos.
  u64 position = 99, size = 0;
  ASSERT_EQ(0, reply->getPos(&position));
  ASSERT_EQ(0, reply->getSize(&size));
  EXPECT_EQ(0u, position);
  EXPECT_EQ(5u, size);
  EXPECT_EQ("pong!", bytesOf(reply, size));
  unsigned type = 0, sent = 0;
  const unsigned char* bytes = nullptr;
  ASSERT_TRUE(server.lastMessage);
  server.lastMessage->getType(&type);
  server.lastMessage->getSize(&sent);
  server.lastMessage->getPtr(&bytes);
  EXPECT_EQ("Byte"_4cc, type);
  // The request's bytes follow the pack's header.
  ASSERT_GE(sent, 4u);
  EXPECT_EQ(0, std::memcmp(bytes + sent - 4, "ping", 4));
  server.lastMessage->releasePtr();
}

TEST_F(RemoteModuleAccess, AServerThatCannotBeReachedIsNotAccessible) {
  startClientOf({});
  tUnits address("nowhere:9287");
  // Neither 0 nor 1, which shows that the failing call still writes 0.
  int accessible = 5;
  EXPECT_EQ(kcomFailure, manager->isRemoteModuleAccessible(address.get(), kModule, &accessible));
  EXPECT_EQ(0, accessible);
  EXPECT_EQ(86u, takeError());

  RemoteASMDouble& server = proxyAt("srv:1");
  tUnits reached("srv:1");
  ASSERT_EQ(kcomSuccess, manager->isRemoteModuleAccessible(reached.get(), kModule, &accessible));
  EXPECT_EQ(1, accessible);
  // A server that answers but lacks the module gives success with 0, while an unreachable one
  // gives failure with 0. Only the result code tells them apart.
  server.hasModule = false;
  ASSERT_EQ(kcomSuccess, manager->isRemoteModuleAccessible(reached.get(), kModule, &accessible));
  EXPECT_EQ(0, accessible);
}

TEST_F(RemoteModuleAccess, APermissionQueryNamesTheCatalogOnlyWhenOneIsGiven) {
  startClientOf({});
  RemoteASMDouble& server = proxyAt("srv:1");
  server.messageReply = record();
  server.messageReply->putBool("HPrm"_4cc, 1);
  tUnits address("srv:1"), user("U:{1}:ann"), empty(""), catalog("Photos");
  // A null catalog and an empty one must both leave the key out of the query, not send an empty
  // name.
  const struct {
    unsigned short* catalog;
    const char* sent;
  } cases[] = {{nullptr, "(none)"}, {empty.get(), "(none)"}, {catalog.get(), "Photos"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    int has = 0;
    ASSERT_EQ(kcomSuccess, manager->hasUserPermission(address.get(), c.catalog, user.get(), "EditRecords", &has));
    EXPECT_EQ(1, has);
    ASSERT_TRUE(server.lastMessage);
    int code = 0;
    CInterfacePtr<IPack> asked;
    // The query travels as an envelope: the code under one key, and the pack with user, permission
    // and catalog under another.
    ASSERT_EQ(0, server.lastMessage->getLong("MgID"_4cc, &code));
    EXPECT_EQ(int("CPrm"_4cc), code);
    ASSERT_EQ(0, server.lastMessage->getPack("MgPk"_4cc, &asked));
    EXPECT_EQ("U:{1}:ann", keyText(asked, "UNam"_4cc));
    EXPECT_EQ("EditRecords", keyText(asked, "Perm"_4cc));
    EXPECT_EQ(c.sent, keyText(asked, "CNam"_4cc));
  }
  // A server that answers without the key leaves the answer at 0; one that
  // fails is 0x80000008, and neither leaves an error.
  server.messageReply = record();
  // Starts at 1, so the 0 below has to come from the call.
  int has = 1;
  EXPECT_EQ(kcomSuccess, manager->hasUserPermission(address.get(), nullptr, user.get(), "EditRecords", &has));
  EXPECT_EQ(0, has);
  server.messageReply = nullptr;
  EXPECT_EQ(kcomFailure, manager->hasUserPermission(address.get(), nullptr, user.get(), "EditRecords", &has));
  tUnits nowhere("nowhere:1");
  EXPECT_EQ(kcomFailure, manager->hasUserPermission(nowhere.get(), nullptr, user.get(), "EditRecords", &has));
  // This differs from isRemoteModuleAccessible, which leaves error 86 for an unreachable server.
  EXPECT_EQ(0u, takeError());
}

TEST_F(RemoteModuleAccess, AServerActionRunsOnTheServersWithTheModuleUntilOneSucceeds) {
  startClientOf({"a", "b", "c", "d"});
  RemoteASMDouble& a = proxyAt("a");
  RemoteASMDouble& b = proxyAt("b");
  RemoteASMDouble& c = proxyAt("c");
  RemoteASMDouble& d = proxyAt("d");
  a.hasModule = false;
  b.actionSucceeds = false;
  CInterfacePtr<IAssetAccess> result;
  // The walk skips a (no module), tries b (fails), stops at c (succeeds) and never gets to d,
  // which is not even asked about the module.
  ASSERT_EQ(kcomSuccess, manager->doServerAssetAction(nullptr, kModule, nullptr, &result));
  EXPECT_FALSE(result);  // the server made no new asset
  EXPECT_EQ(0, count(a.calls(), "doServerAssetAction"));
  EXPECT_EQ(1, count(b.calls(), "doServerAssetAction"));
  EXPECT_EQ(1, count(c.calls(), "doServerAssetAction"));
  EXPECT_TRUE(d.calls().empty());

  c.actionSucceeds = false;
  d.actionSucceeds = false;
  EXPECT_EQ(kcomFailure, manager->doServerAssetAction(nullptr, kModule, nullptr, &result));
  // Recorded calls add up over the test. d had none before, so this one comes from the second
  // walk, which ran to the end of the list.
  EXPECT_EQ(1, count(d.calls(), "doServerAssetAction"));
  // One server: it must have the module.
  tUnits onA("a");
  EXPECT_EQ(kcomFailure, manager->doServerAssetAction(onA.get(), nullptr, kModule, nullptr, &result));
  EXPECT_EQ(0, count(a.calls(), "doServerAssetAction"));
}

TEST_F(RemoteModuleAccess, AssetsAndPreviewsComeFromTheFirstServerThatAnswers) {
  startClientOf({"a", "b", "c"});
  RemoteASMDouble& a = proxyAt("a");
  RemoteASMDouble& b = proxyAt("b");
  RemoteASMDouble& c = proxyAt("c");
  // a is still asked once by each call; its refusal moves the walk on to b, and b's answer spares
  // c.
  a.answersAssets = false;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IUnknown> preview;
  ASSERT_EQ(kcomSuccess, manager->getRemoteAssetAccess(record(), &access));
  ASSERT_EQ(kcomSuccess, manager->getRemotePreview(record(), kModule, &preview));
  for (const char* call : {"getRemoteAssetAccess", "getRemotePreview"}) {
    EXPECT_EQ(1, count(a.calls(), call));
    EXPECT_EQ(1, count(b.calls(), call));
    EXPECT_EQ(0, count(c.calls(), call));
  }
  b.answersAssets = false;
  c.answersAssets = false;
  EXPECT_EQ(kcomFailure, manager->getRemoteAssetAccess(record(), &access));
  EXPECT_EQ(kcomFailure, manager->getRemotePreview(record(), kModule, &preview));
}

TEST_F(RemoteModuleAccess, AnAssetObjectAsksTheServerOnlyWithFlag2AndFirstWhenTheClientPrefersIt) {
  startClientOf({"a"});
  RemoteASMDouble& a = proxyAt("a");
  tUnits name("served.jpg");
  unsigned short* nameUnits = name.get();
  // Makes the access that the double hands out, so that the test can later recognise it by
  // identity.
  ASSERT_EQ(kcomSuccess, managerInterface->createTempAssetAccessFromData(&nameUnits, nullptr, nullptr, nullptr, nullptr,
                                                                         nullptr, nullptr, nullptr, &a.assetAnswer));
  const auto resolve = [&](int flags, IAssetAccess** access) {
    CInterfacePtr<IAsset> asset;
    // Each call gets a new asset without data, so its local attempt fails and no earlier result
    // can be reused. Clearing the calls just before getAccess makes the counts cover that one
    // request.
    EXPECT_EQ(kcomSuccess, CAssetObj::createInstance(managerInterface, nullptr, &asset));
    a.clearCalls();
    return asset->getAccess(flags, access);
  };
  CInterfacePtr<IAssetAccess> access;
  EXPECT_EQ(kcomFailure, resolve(0, &access));
  EXPECT_EQ(90u, takeError());
  EXPECT_EQ(0, count(a.calls(), "getRemoteAssetAccess"));

  // After the local failure the server's access drops its error.
  ASSERT_EQ(kcomSuccess, resolve(kAssetAccessAskServer, &access));
  EXPECT_EQ(static_cast<IAssetAccess*>(a.assetAnswer), static_cast<IAssetAccess*>(access));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(1, count(a.calls(), "getRemoteAssetAccess"));

  // Preferred, the server is asked once, before the local attempt.
  ASSERT_EQ(1, CPrefs().setPrefBool("{A6A428D9-AB0A-4234-BAAE-58F37EDB0C0D}", 1));
  a.answersAssets = false;
  EXPECT_EQ(kcomFailure, resolve(kAssetAccessAskServer, &access));
  // Both attempts fail. The error is the local one, as in the first case, and the single call
  // shows that the server is not asked again after it.
  EXPECT_EQ(90u, takeError());
  EXPECT_EQ(1, count(a.calls(), "getRemoteAssetAccess"));
}

TEST_F(RemoteModuleAccess, TheServerChoiceIsCancelledOnTheMainThreadWhereverItIsAsked) {
  start("VelmoraTool", kupdKindDesktopClient, false, 0);
  unsigned short *address = nullptr, *second = nullptr, *third = nullptr;
  EXPECT_EQ(kcomCancelled, manager->selectRemoteModule(kModule, &address, &second, &third));
  EXPECT_EQ(1u, takeError());
  EXPECT_FALSE(address || second || third);

  // Starts as success, so the cancellation expected below must come from the worker's call.
  tResultCode result = kcomSuccess;
  unsigned error = 0;
  std::atomic<bool> finished{false};
  CInterfacePtr<IRemoteModule> remote;
  ASSERT_EQ(kcomSuccess, managerInterface->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&remote)));
  std::thread worker([&] {
    result = remote->selectRemoteModule(kModule, &address, &second, &third);
    // Taken on the worker, the thread that made the call. The main thread reads error and result
    // only after the join.
    error = takeError();
    finished = true;
  });
  // The worker's call needs the main thread to process its action, so the queue is pumped here
  // before joining; a join first would leave both threads waiting. Each round drains the waiting
  // events, then checks whether the worker is done.
  const bool ran = eventually([&] {
    tMainEvent event;
    while (osWaitMainEvent(&event, 0)) {
      if (event.type == kosEventApplicationDefined) CThreadAction::processThreadActionList();
    }
    return finished.load();
  });
  // Comes before the ASSERT, since leaving the test with a joinable std::thread would call
  // std::terminate.
  worker.join();
  ASSERT_TRUE(ran);
  EXPECT_EQ(kcomCancelled, result);
  EXPECT_EQ(1u, error);
}

}  // namespace
