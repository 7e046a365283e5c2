// Feeds arbitrary packs to the user information's initFromPack. The input
// is read as items: a byte choosing the key (the pack form's keys and a few
// others), a byte choosing the item type, a length byte and that many bytes
// of data, which are put into a record pack as they are; an input that is a
// whole pack by itself is also given as it is. Besides running clean, it
// checks the object's promise: a user rebuilt from a pack gives a pack of
// its own that rebuilds a user again.
//
// The user information and packs are made by class ID from the built
// module (USER_INFO_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u32 kKeys[] = {0,  1,  2,          3,          4,          5,          6,          7,          8, 10,
                         11, 12, "Vers"_4cc, "Bias"_4cc, "sWek"_4cc, "rPas"_4cc, "LANG"_4cc, "Locl"_4cc, 9, "cMID"_4cc};
constexpr u32 kTypes[] = {"UChr"_4cc, "Bool"_4cc, "Long"_4cc, "Byte"_4cc, "text"_4cc, "gUid"_4cc, "reco"_4cc};

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(USER_INFO_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IObjectPack> newUser() {
  CInterfacePtr<IObjectPack> user;
  fuzzCheck(!comFailed(
      comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IObjectPack, reinterpret_cast<void**>(&user))));
  return user;
}

CInterfacePtr<IPack> itemsOf(const uint8_t* data, size_t size) {
  CInterfacePtr<IPack> pack;
  fuzzCheck(!comFailed(createRecPackInstance(&pack)));
  size_t at = 0;
  while (at + 3 <= size) {
    const u32 key = kKeys[data[at] % (sizeof kKeys / sizeof kKeys[0])];
    const u32 type = kTypes[data[at + 1] % (sizeof kTypes / sizeof kTypes[0])];
    const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
    pack->putItemPtr(key, type, data + at + 3, unsigned(length));
    at += 3 + length;
  }
  return pack;
}

void rebuild(IPack* pack) {
  CInterfacePtr<IObjectPack> user = newUser();
  if (comFailed(user->initFromPack(pack))) return;
  CInterfacePtr<IPack> again;
  fuzzCheck(!comFailed(user->getPack(&again)));
  fuzzCheck(!comFailed(newUser()->initFromPack(again)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 1 << 16) return 0;
  rebuild(itemsOf(data, size));
  CInterfacePtr<IPack> whole;
  fuzzCheck(!comFailed(createPackInstance(&whole)));
  if (!comFailed(whole->readFromBuffer(data, unsigned(size)))) rebuild(whole);
  uerResetError();
  return 0;
}
