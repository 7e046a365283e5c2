// Delivers arbitrary packs to the client proxies of a served catalog as
// their server would: notifications of every code to the sinks of a
// table proxy and of a string-list proxy, and replies to the requests of
// a record-browser proxy. The input's first byte chooses the proxy; the
// rest is a run of messages, each a byte choosing the code (the browser:
// the request), a 16-bit length and that many bytes of a pack (none: the
// message goes without one). Whatever the bytes, every message ends with a
// result, never a crash, and the proxies' caches and answers stay readable.
//
// Packs and records are objects of OrvanComponents, which the fuzzer
// registers (CLIENT_NOTIFICATION_FUZZER_COMPONENTS_MODULE). The proxies'
// target is the fuzzer's own: it refuses the requests of the table and
// string-list proxies, which then work without their server, and answers
// the browser's with the input's pack.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzFolder.h"
#include "FuzzPackBytes.h"
#include "FuzzRequestCodes.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITarget.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "tables/RecordBrowserClient.h"
#include "tables/StringListTableClient.h"
#include "tables/StringListTableProtocol.h"
#include "tables/TableClient.h"
#include "tables/TableProtocol.h"
#include "uerErrors.h"

namespace {

using fuzz_codes::kBrowserCalls;
using fuzz_codes::kListNotifications;
using fuzz_codes::kTableNotifications;

// The proxies' server: no connection, only the pack of the next reply.
class tFuzzTarget final : public ITarget {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomFailure;
    *out = static_cast<ITarget*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode sendAndWait(unsigned, IPack*, IMessageSink*, IPack** reply, ITarget**, unsigned) override {
    if (!answers || !reply) return kcomFailure;
    *reply = next.detach();
    return kcomSuccess;
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, ITarget** target,
                                   unsigned timeout) override {
    return sendAndWait(code, data, sink, reply, target, timeout);
  }
  tResultCode sendAndForget(unsigned, IPack*, IMessageSink*) override { return kcomFailure; }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* connected) override {
    *connected = 0;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  bool answers = false;
  CInterfacePtr<IPack> next;
};

tFuzzTarget g_target;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(CLIENT_NOTIFICATION_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// What a caller reads of each proxy after the run.
void readTable(CTableClient* table) {
  unsigned count = 0;
  CInterfacePtr<IPack> definition;
  int valid = 0;
  table->countRecords(-2, &count);
  table->getFieldDefinition(1, &definition);
  fuzzCheck(table->isValid(&valid) == 1);
}

void readList(CStringListTableClient* list) {
  int count = 0;
  CXString text;
  int found = 0;
  list->countEntries(&count);
  list->getEntryByID(1, 0, &text, &found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const unsigned form = data[0] % 3;
  g_target.answers = form == 2;
  auto* const table = new CTableClient;
  auto* const list = new CStringListTableClient;
  auto* const browser = new CRecordBrowserClient;
  fuzzCheck(table->init(&g_target) == 1 && list->init(&g_target) == 1 && browser->init(&g_target) == 1);
  size_t at = 1;
  while (at + 3 <= size) {
    const unsigned choice = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    CInterfacePtr<IPack> pack = fuzzPackOf(data + at + 3, length);
    at += 3 + length;
    if (form == 0) {
      table->handleMessage(kTableNotifications[choice % std::size(kTableNotifications)], pack);
    } else if (form == 1) {
      list->handleMessage(kListNotifications[choice % std::size(kListNotifications)], pack);
    } else {
      g_target.next = pack;
      int count = 0;
      CInterfacePtr<IRecord> record;
      const unsigned request = kBrowserCalls[choice % std::size(kBrowserCalls)];
      if (request == fuzz_codes::kBrowserCount) browser->countRecords(&count);
      if (request == fuzz_codes::kBrowserFirst) browser->getFirstRecord(&record);
      if (request == fuzz_codes::kBrowserNext) browser->getNextRecord(&record);
      g_target.next = nullptr;
    }
    uerResetError();
  }
  readTable(table);
  readList(list);
  uerResetError();
  table->ExternalRelease();
  list->ExternalRelease();
  browser->ExternalRelease();
  return 0;
}
