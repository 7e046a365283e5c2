// Action sets and shared set lists of the preferences (ActionSets.h).

#include "assetrefs/ActionSets.h"

#include <gtest/gtest.h>

#include "CUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"

namespace {

// Turns one stage's modules into a list pack with one record each; an empty vector gives an empty
// list, not a null pointer.
CInterfacePtr<IPack> chain(const std::vector<tModule>& modules) {
  CInterfacePtr<IPack> list = newList();
  int position = 0;
  for (const tModule& module : modules) {
    CInterfacePtr<IPack> entry = newRec();
    // Positions count from 0 in vector order, so three modules get 0, 1 and 2.
    entry->putLong("Pos "_4cc, position++);
    entry->putString("UID "_4cc, CXString(module.uid));
    entry->putLong("ShUI"_4cc, module.showUI);
    // Only null leaves 'Conf' out; an empty string still stores a 'Parm'.
    if (module.parameters) {
      CInterfacePtr<IPack> conf = newRec();
      conf->putString("Parm"_4cc, CXString(module.parameters));
      entry->putPack("Conf"_4cc, conf);
    }
    list->appendPack(entry);
  }
  return list;
}

}  // namespace

CInterfacePtr<IPack> actionPack(const tAction& action) {
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString(action.name));
  set->putPack("AAPr"_4cc, chain(action.processors));
  set->putPack("AAPa"_4cc, chain(action.packers));
  set->putPack("AASa"_4cc, chain(action.savers));
  set->putLong("UAHS"_4cc, action.ownSet);
  // Depends on the name alone, so 'AHS ' can be present while 'UAHS' is 0.
  if (action.setName) set->putString("AHS "_4cc, CXString(action.setName));
  set->putLong("OnEr"_4cc, action.onError);
  set->putLong("UFFF"_4cc, action.useFormats);
  // Stored even when empty or when 'UFFF' is 0.
  CInterfacePtr<IPack> formats = newList();
  for (const char* format : action.formats) formats->appendString(CXString(format));
  set->putPack("FFFL"_4cc, formats);
  set->putLong("FFEM"_4cc, action.errorMode);
  return set;
}

CInterfacePtr<IPack> sharedSets(unsigned key, const std::vector<CInterfacePtr<IPack>>& sets, IPack* tree) {
  CInterfacePtr<IPack> list = newList();
  // EXPECT rather than ASSERT, which needs a void function; a failed append is reported and the
  // loop goes on.
  for (IPack* set : sets) EXPECT_EQ(kcomSuccess, list->appendPack(set));
  // A passed tree is extended and returned, so repeated calls can gather several keys in one tree.
  CInterfacePtr<IPack> root = tree ? CInterfacePtr<IPack>(tree) : newRec();
  // For the key "AASt" the path is "/SSET/AASt".
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/") + CUtils::keyToString(key), list));
  return root;
}
