// Delivers arbitrary packs to the multi-catalog collection's client proxy
// as its server sink would: as each push the sink sends (the catalog
// event relays of older clients among them) and as the reply of each
// operation that reads one. The input's first byte chooses the form (bit
// 0: pushes or replies); the rest is a run of messages, each a byte
// choosing the push code or the operation (SuperCollectionPushCodes.h), a
// 16-bit length and that many bytes of a pack (none: the push goes without
// one, the operation gets no reply pack).
//
// Whatever the bytes, every message ends with a result, never a crash; the
// daily counts never write past the days asked for; after the run the
// proxy still answers its sorting and closes.
//
// Packs are objects of OrvanComponents, which the fuzzer registers
// (SUPER_COLLECTION_PUSH_FUZZER_COMPONENTS_MODULE). The proxy's target is
// the fuzzer's own: it takes the listener registration and answers every
// other message with the input's pack.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FuzzCheck.h"
#include "FuzzPackBytes.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "ITarget.h"
#include "SuperCollectionPushCodes.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "intf_ICollectionListener.h"
#include "intf_IUpdateSource.h"
#include "multicatalog/SuperCollectionClient.h"
#include "osFileSpec.h"
#include "tables/ServerTargetList.h"
#include "uerErrors.h"

namespace {

// The proxy's server: no connection, the listener registration taken and
// the pack of the next reply.
class tFuzzTarget final : public ITarget {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomFailure;
    *out = static_cast<ITarget*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink*, IPack** reply, ITarget**, unsigned) override {
    if (!reply) return kcomSuccess;
    *reply = nullptr;
    if (code == kscListenerList) return registration(data, reply);
    *reply = next.detach();
    return kcomSuccess;
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, ITarget** target,
                                   unsigned timeout) override {
    return sendAndWait(code, data, sink, reply, target, timeout);
  }
  tResultCode sendAndForget(unsigned, IPack*, IMessageSink*) override { return kcomSuccess; }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* connected) override {
    *connected = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int* id) override {
    *id = 1;
    return kcomSuccess;
  }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  CInterfacePtr<IPack> next;

 private:
  static tResultCode registration(IPack* data, IPack** reply) {
    int command = 0;
    if (!data || comFailed(data->getLong(kgdbListCommandKey, &command)) || unsigned(command) != kgdbListRegister) {
      return createRecPackInstance(reply);
    }
    fuzzCheck(createRecPackInstance(reply) == 0);
    return (*reply)->putLong(kgdbListRegistrationKey, 1);
  }
};

// Takes every event and keeps nothing: the proxy's calls of its listeners
// run as they would in a client.
class tFuzzListener final : public ICollectionListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ICollectionListener) return kcomNoInterface;
    *out = static_cast<ICollectionListener*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode collectionItemAdded(long long, int32, int32, int32) override { return kcomSuccess; }
  tResultCode collectionItemUpdated(long long, int32, int32, int32, int32, int32,
                                    const CStdSet<_GUID>& fields) override {
    fuzzCheck(fields.size() < (1u << 24));
    return kcomSuccess;
  }
  tResultCode collectionItemDeleted(long long, int32, int32, int32) override { return kcomSuccess; }
  tResultCode collectionContentChanged(long long, int32, int32) override { return kcomSuccess; }
  tResultCode collectionSortingChanged(long long, int32, int32, int32,
                                       const CStdVector<tSortFieldDescriptor>&) override {
    return kcomSuccess;
  }
  tResultCode collectionCatalogAdded(long long, int32) override { return kcomSuccess; }
  tResultCode collectionCatalogRemoved(long long, int32) override { return kcomSuccess; }
};

tFuzzTarget g_target;
tFuzzListener g_listener;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(SUPER_COLLECTION_PUSH_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// The daily counts of three days, the slots behind them watched.
void readDailyCounts(ISuperCollectionClient* proxy) {
  constexpr unsigned kGuard = 0xA5A5A5A5u;
  unsigned counts[5] = {0, 0, 0, kGuard, kGuard};
  proxy->getDailyStatistics(g_fidRecordCreationDate, 0, counts, 3);
  fuzzCheck(counts[3] == kGuard && counts[4] == kGuard);
  proxy->getDailyStatistics(g_fidRecordCreationDate, 0, nullptr, 0);
}

// The operation that sends `code`, its reply the fuzzer's pack.
void runOperation(ISuperCollectionClient* proxy, unsigned code, IPack* reply) {
  CStdVector<tItemIdentifier> items;
  items.add({0, 1});
  items.add({1, 2});
  CStdSet<_GUID> fields;
  fields.add(g_fidRecordName);
  CStdPtrMap<int, IQuery*> queries;
  CStdPtrVector<IPack*> ranges;
  CInterfacePtr<IPack> setPack;
  unsigned count = 0, position = 0;
  int mode = 0, direction = 0, removedAt = 0;
  CStdVector<tSortFieldDescriptor> sortFields;
  // A sorting request drops the cached sorting, so that the next question
  // reads the reply.
  if (code == kscGetSorting) proxy->setFreesorted();
  g_target.next = reply;
  switch (code) {
    case kscCount:
      proxy->countItems(&count);
      break;
    case kscGetIdentifiers:
      proxy->getItemIdentifiers(0, 10, &items);
      break;
    case kscFind:
      proxy->find(queries, 0);
      break;
    case kscFindAll:
      proxy->findAll();
      break;
    case kscGetSorting:
      proxy->getSorting(&mode, &direction, &sortFields);
      break;
    case kscAddItem:
      proxy->addItem(0, 1, &position);
      break;
    case kscRemoveItem:
      proxy->removeItem(0, 1, &removedAt);
      break;
    case kscAddItems:
      proxy->addItems(items, nullptr);
      break;
    case kscRemoveItems:
      proxy->removeItems(items);
      break;
    case kscCloneItems:
      proxy->cloneItemIDs(proxy);
      break;
    case kscFieldValues:
      proxy->getItemFieldValues(&items, fields, &setPack);
      break;
    case kscDailyStatistics:
      readDailyCounts(proxy);
      break;
    case kscFieldsWithStatistics:
      proxy->getItemFieldsWithStatistics(fields, CXString("en"), &ranges);
      break;
    case kscFieldStatistics:
      proxy->getItemFieldStatistics(nullptr, &ranges);
      break;
    case kscSave:
      proxy->save(CXString("Fuzz"), 0, 0, &setPack);
      break;
    case kscLoad:
      proxy->load(CXString("Fuzz"));
      break;
    case kscRemoveCatalog:
      proxy->removeCatalog(0);
      break;
    default:
      break;
  }
  g_target.next = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const bool replies = data[0] & 1;
  CInterfacePtr<ISuperCollectionClient> proxy;
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<IUpdateSource> source;
  fuzzCheck(CSuperCollectionClient::newObject(&g_target, &proxy) == 1);
  fuzzCheck(proxy->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)) == 0 &&
            proxy->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)) == 0);
  source->registerUpdateInterface(IID_ICollectionListener, &g_listener);
  size_t at = 1;
  while (at + 3 <= size) {
    const unsigned choice = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    CInterfacePtr<IPack> pack = fuzzPackOf(data + at + 3, length);
    at += 3 + length;
    if (replies) {
      runOperation(proxy, kSuperCollectionReplyCodes[choice % std::size(kSuperCollectionReplyCodes)], pack);
    } else {
      sink->handleMessage(nullptr, kSuperCollectionPushCodes[choice % std::size(kSuperCollectionPushCodes)], pack,
                          nullptr, nullptr, nullptr);
    }
    uerResetError();
  }
  int mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  proxy->getSorting(&mode, &direction, &fields);
  source->unregisterUpdateInterface(IID_ICollectionListener, &g_listener);
  fuzzCheck(proxy->close() == 0);
  uerResetError();
  return 0;
}
