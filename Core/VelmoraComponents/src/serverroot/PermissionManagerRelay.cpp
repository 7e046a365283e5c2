// The server root's permission manager (DBManagerServer.h), reached
// through 'PlMs': the users and roles of the users catalog, a user's
// display name and context, and whether the catalog runs in advanced mode.
// Without users catalog it answers as a server with no users would: empty
// lists, names as given, advanced mode.
//
// Reading and writing the permissions of catalog objects ('GetP', 'SetP')
// is served by later work and fails as not implemented (0x80000001).

#include <algorithm>
#include <iterator>

#include "CInterfacePtr.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "serverroot/DBManagerServer.h"

namespace {

constexpr u32 kInnerCodeKey = "Mess"_4cc;
constexpr u32 kInnerDataKey = "Data"_4cc;
constexpr u32 kFilterKey = "Mtch"_4cc;
constexpr u32 kUsersKey = "ULst"_4cc;
constexpr u32 kMoreKey = "More"_4cc;
constexpr u32 kRolesKey = "RLst"_4cc;
constexpr u32 kUserKey = "User"_4cc;

typedef CInterfacePtr<IPack> tPackRef;

int handOut(tPackRef& made, IPack** reply) {
  *reply = made.detach();
  return 1;
}

int readText(IPack* pack, u32 key, CXString* text) {
  return gdbNeedsItem(pack, key) && succeeded(pack->getString(key, text));
}

}  // namespace

int CDBManagerServer::handlePermissionManagerMessage(IPack* request, IPack** reply) {
  int code = 0;
  if (!gdbNeedsItem(request, kInnerCodeKey) || comFailed(request->getLong(kInnerCodeKey, &code))) return 0;
  const CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  tPackRef data, made, list;
  constexpr u32 kTakingData[] = {"GetU"_4cc, "GetN"_4cc, "UsLN"_4cc};
  const bool takesData = std::find(std::begin(kTakingData), std::end(kTakingData), u32(code)) != std::end(kTakingData);
  if (takesData && (!gdbNeedsItem(request, kInnerDataKey) || comFailed(request->getPack(kInnerDataKey, &data)))) {
    return 0;
  }
  if (comFailed(createRecPackInstance(&made))) return 0;
  switch (u32(code)) {
    case "GetU"_4cc: {
      CXString filter;
      int more = 0;
      if (!readText(data, kFilterKey, &filter)) return 0;
      if (authenticator ? !authenticator->getUsersList(filter, &list, &more) : comFailed(createListPackInstance(&list))) {
        return 0;
      }
      return succeeded(made->putPack(kUsersKey, list)) && succeeded(made->putBool(kMoreKey, more != 0)) &&
             handOut(made, reply);
    }
    case "GetR"_4cc:
      if (authenticator ? !authenticator->getRolesList(&list) : comFailed(createListPackInstance(&list))) return 0;
      return succeeded(made->putPack(kRolesKey, list)) && handOut(made, reply);
    case "GetN"_4cc: {
      CXString uniqueID, name;
      if (!readText(data, kInnerDataKey, &uniqueID)) return 0;
      name = uniqueID;
      if (authenticator && !authenticator->getUserDisplayName(uniqueID, &name)) return 0;
      return succeeded(made->putString(kInnerDataKey, name)) && handOut(made, reply);
    }
    case "IsAM"_4cc: {
      int simple = 0;
      if (authenticator && !authenticator->isSimpleMode(&simple)) return 0;
      return succeeded(made->putBool(kInnerDataKey, !simple)) && handOut(made, reply);
    }
    case "UsLN"_4cc: {
      CXString loginName;
      tPackRef user;
      if (!readText(data, kFilterKey, &loginName)) return 0;
      if (authenticator) {
        CuerSilentScope silent;  // an unknown login answers without 'User'
        if (!authenticator->getUserContextData(loginName, 1, &user)) user = nullptr;
      }
      return (!user || succeeded(made->putPack(kUserKey, user))) && handOut(made, reply);
    }
    case "GetP"_4cc:
    case "SetP"_4cc:
      return uerNoError(int(kcomNotImplemented));
    default:
      return uerNoError(kgdbErrInvalidArgument);
  }
}
