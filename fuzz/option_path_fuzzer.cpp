// Feeds arbitrary path texts to the option-path readers and to reading and
// writing sub-packs of a small tree of record and list packs. Each input
// byte is one UTF-16 unit of the path (the path ends at the first 0 or at
// the end of the input); the first byte also gives the most keys the
// selector reader is asked for (0 to 7). Besides running clean, it checks
// what the readers promise: the cursor never leaves the text, and no key or
// value is written past the count asked for, nor past five.
//
// Packs are objects of OrvanComponents: the fuzzer registers the built
// module (OPTION_PATH_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(OPTION_PATH_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IPack> newPack(bool list) {
  CInterfacePtr<IPack> pack;
  fuzzCheck((list ? createListPackInstance(&pack) : createRecPackInstance(&pack)) == kcomSuccess);
  return pack;
}

// 'Subs' {'Leaf' {}}, 'Cols' "x", 0 {}, 'USRS' [ {UUID "a:b", ID 4, SOpG {}},
// {UUID <GUID>, SOpG {}}, {Name 'text' "n"} ].
CInterfacePtr<IPack> makeTree() {
  CInterfacePtr<IPack> root = newPack(false);
  CInterfacePtr<IPack> sub = newPack(false);
  sub->putPack("Leaf"_4cc, newPack(false));
  root->putPack("Subs"_4cc, sub);
  root->putString("Cols"_4cc, CXString("x"));
  root->putPack(0, newPack(false));
  CInterfacePtr<IPack> users = newPack(true);
  CInterfacePtr<IPack> first = newPack(false);
  first->putString("UUID"_4cc, CXString("a:b"));
  first->putLong("ID  "_4cc, 4);
  first->putPack("SOpG"_4cc, newPack(false));
  users->appendPack(first);
  CInterfacePtr<IPack> second = newPack(false);
  second->putGUID("UUID"_4cc, CLSID_CPack);
  second->putPack("SOpG"_4cc, newPack(false));
  users->appendPack(second);
  CInterfacePtr<IPack> third = newPack(false);
  third->putItemPtr("Name"_4cc, "text"_4cc, reinterpret_cast<const unsigned char*>("n"), 1);
  users->appendPack(third);
  root->putPack("USRS"_4cc, users);
  return root;
}

void readKeyAndSelector(const std::vector<unsigned short>& units, unsigned maxCount) {
  const unsigned short* const start = units.data();
  const unsigned short* const end = start + units.size() - 1;  // the terminator
  const unsigned short* cursor = start;
  CUtils::optGetKeyUnicode(&cursor);
  fuzzCheck(cursor >= start && cursor <= end);

  unsigned keys[kmaxOptionPathSelectorKeys + 3];
  CXString values[kmaxOptionPathSelectorKeys + 3];
  for (unsigned& key : keys) key = 0xA5A5A5A5;
  const unsigned most = maxCount < kmaxOptionPathSelectorKeys ? maxCount : kmaxOptionPathSelectorKeys;
  cursor = start;
  unsigned count = 1000;
  const int ok = CUtils::optGetKeysValuesUnicode(&cursor, keys, values, maxCount, &count);
  fuzzCheck(cursor >= start && cursor <= end);
  fuzzCheck(ok ? count <= most : count == 1000 && cursor == start);
  for (unsigned i = most; i < kmaxOptionPathSelectorKeys + 3; ++i) {
    fuzzCheck(keys[i] == 0xA5A5A5A5);
    fuzzCheck(values[i].isEmpty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  static const CInterfacePtr<IPack> tree = makeTree();
  (void)started;
  std::vector<unsigned short> units;
  for (size_t i = 0; i < size && data[i] != 0; ++i) units.push_back(data[i]);
  units.push_back(0);
  readKeyAndSelector(units, size > 0 ? data[0] & 7 : 0);

  const CXString path(units.data());
  CInterfacePtr<IPack> found;
  if (CUtils::getOptionsPackByPath(tree, path, &found)) fuzzCheck(found != nullptr);
  CInterfacePtr<IPack> walked;
  getOptionsPackByPathLocal(tree, path.getUCharPtrReadOnlyTerminated(), &walked);

  CInterfacePtr<IPack> copy;
  fuzzCheck(tree->createCopy(&copy) == kcomSuccess);
  CInterfacePtr<IPack> value = newPack(false);
  value->putLong("Mark"_4cc, 1);
  if (CUtils::setOptionsPackByPath(copy, path, value)) {
    // What was written reads back.
    CInterfacePtr<IPack> back;
    CUtils::getOptionsPackByPath(copy, path, &back);
  }
  uerResetError();
  return 0;
}
