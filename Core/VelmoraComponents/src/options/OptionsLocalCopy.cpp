// Writing a client's options as the local user's (OptionsMgr.h): the
// cross-platform client keeps a copy of the options the server handed it,
// so that it can start with them when the server cannot be reached.

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "options/OptionsFiles.h"
#include "options/OptionsMgr.h"
#include "scSessionContext.h"
#include "updProductInfo.h"

namespace {

constexpr u32 kSharedSetsKey = "SSET"_4cc;
constexpr u32 kCallerUIDKey = "CUID"_4cc;

bool isCrossPlatformClient() {
  tProductInfo* product = nullptr;
  int isSet = 0;
  updGetInfo(&product, &isSet);
  return isSet && product && product->productKind == kupdKindPellarClient;
}

// The list `key` of `pack`, or null (success) when it has none.
int listOf(IPack* pack, u32 key, IPack** out) {
  int has = 0;
  *out = nullptr;
  return succeeded(pack->hasKey(key, &has)) && (!has || succeeded(pack->getPack(key, out)));
}

}  // namespace

int COptionsMgr::writeAllSets(const CXString& ownerUID, IPack* pack, bool isServer) {
  CInterfacePtr<IPack> list;
  if (!isServer) {
    if (!listOf(pack, kRecentlyUsedListsKey, &list)) return 0;
    if (list && !saveSetsList(ownerUID, list, CXString(kRecentlyUsedListsFile), false, true)) return 0;
  }
  for (const tSupportedSet& row : g_supportedSets) {
    list = nullptr;
    if (!listOf(pack, row.code, &list)) return 0;
    if (list && !saveSetsList(ownerUID, list, CXString(row.fileName), isServer, row.writtenWhenEmpty)) return 0;
  }
  return 1;
}

int COptionsMgr::copyOptionsToLocalUser(IPack* options) {
  if (!isCrossPlatformClient()) return uerNoError(kgdbErrNotInThisProcess);
  if (!options) return uerNoError(kgdbErrInvalidArgument);
  CXString loginName;
  CXString localUID;
  CInterfacePtr<IPack> shared;
  if (!getUserName(nullptr, &loginName) || !scGetUserUIDByName(&loginName, &localUID) ||
      !listOf(options, kSharedSetsKey, &shared) || (shared && !writeAllSets(localUID, shared, true))) {
    return 0;
  }
  CXString callerUID;
  CXString userPath;
  CInterfacePtr<IPack> user;
  return succeeded(options->getString(kCallerUIDKey, &callerUID)) && CUtils::getUserOptionsPath(callerUID, &userPath) &&
         CUtils::getOptionsPackByPath(options, userPath, &user) && writeAllSets(localUID, user, false);
}
