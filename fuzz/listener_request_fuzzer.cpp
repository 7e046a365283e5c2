// Feeds arbitrary listener-list requests to a server object's listener
// list, as its clients' connections would send them. The input is a run of
// requests, each a byte naming the session that sends it (two users, or
// none), a 16-bit length and that many bytes of a pack. Whatever the
// bytes, a request either fails or keeps the list's promises: 'REGS'
// answers the next registration ID, the list counts what was registered
// and not left, and a session reaches only its own registrations; never a
// crash.
//
// Packs and users are objects of OrvanComponents: the fuzzer registers the
// built module (LISTENER_REQUEST_FUZZER_COMPONENTS_MODULE).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "tables/ServerTargetList.h"
#include "uerErrors.h"

namespace {

CInterfacePtr<IUserInfo> g_users[2];

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(LISTENER_REQUEST_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  for (CInterfacePtr<IUserInfo>& user : g_users) {
    fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)) ==
              0);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CServerTargetList list(0);
  int lastID = 0;
  size_t at = 0;
  while (at + 3 <= size) {
    const unsigned sender = data[at] % 3;
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const unsigned char* bytes = data + at + 3;
    at += 3 + length;
    CInterfacePtr<IPack> request;
    fuzzCheck(createRecPackInstance(&request) == 0);
    if (length && request->readFromBuffer(bytes, unsigned(length)) != 0) continue;
    IUserInfo* const user = sender < 2 ? static_cast<IUserInfo*>(g_users[sender]) : nullptr;
    unsigned before = 0;
    fuzzCheck(list.countTargets(&before) == 1);
    CInterfacePtr<IPack> reply;
    const tResultCode result = list.handleMessage(user, request, nullptr, &reply);
    unsigned after = 0;
    fuzzCheck(list.countTargets(&after) == 1);
    uerResetError();
    if (reply) {
      int id = 0;
      fuzzCheck(result == 0 && reply->getLong(kgdbListRegistrationKey, &id) == 0 && id == lastID + 1);
      fuzzCheck(after == before + 1);
      lastID = id;
    } else {
      fuzzCheck(after <= before && before - after <= 1);
    }
  }
  fuzzCheck(list.checkAndCloseTargets(1) == 1);
  unsigned left = 1;
  fuzzCheck(list.countTargets(&left) == 1 && left == 0);
  return 0;
}
