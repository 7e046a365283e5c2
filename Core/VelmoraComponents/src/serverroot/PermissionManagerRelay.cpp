// The server root's permission manager (DBManagerServer.h), reached
// through 'PlMs': the users and roles of the users catalog, a user's
// display name and context, whether the catalog runs in advanced mode, and
// the permissions of catalog objects. Without users catalog it answers as
// a server with no users would: empty lists, names as given, advanced
// mode.
//
// Writing permissions changes who may do what in a catalog, so it needs a
// caller logged in as administrator or holding "$UserAdmin".

#include <algorithm>
#include <iterator>

#include <vector>

#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "ITable.h"
#include "IUserInfo.h"
#include "scSessionContext.h"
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
constexpr u32 kSourceKey = "Srce"_4cc;
constexpr u32 kTableKey = "Tabl"_4cc;
constexpr u32 kPairsKey = "ID  "_4cc;
constexpr u32 kObjectIDKey = "ID  "_4cc;
constexpr u32 kCatalogKey = "ctID"_4cc;
constexpr char kUserAdminPermission[] = "$UserAdmin";

// The sources of permissions: a table by its role, the catalog itself, or
// a table named in the request.
constexpr int kRecordsSource = 1;
constexpr int kCategoriesSource = 2;
constexpr int kCatalogSource = 3;
constexpr int kNamedTableSource = 4;

typedef CInterfacePtr<IPack> tPackRef;

int handOut(tPackRef& made, IPack** reply) {
  *reply = made.detach();
  return 1;
}

int readText(IPack* pack, u32 key, CXString* text) {
  return gdbNeedsItem(pack, key) && succeeded(pack->getString(key, text));
}

int sourceOf(IPack* data, tPermissionsSource* source) {
  int has = 0;
  if (!gdbNeedsItem(data, kSourceKey) || comFailed(data->getLong(kSourceKey, &source->source))) return 0;
  return comFailed(data->hasKey(kTableKey, &has)) || !has || succeeded(data->getString(kTableKey, &source->table));
}

}  // namespace

int CDBManagerServer::objectPermissionsOf(int catalogID, const tPermissionsSource& source,
                                          IObjectPermissions** permissions) {
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<ITable> table;
  if (!getOpenDB(catalogID, &database, nullptr, nullptr)) return 0;
  if (source.source == kCatalogSource) {
    return interfaceOf(database, IID_IObjectPermissions, permissions) || uerNoError(kgdbErrNoUpdateSource);
  }
  const CXString name = source.source == kRecordsSource      ? CXString("AssetRecords")
                        : source.source == kCategoriesSource ? CXString("Categories")
                        : source.source == kNamedTableSource ? source.table
                                                             : CXString();
  if (name.isEmpty()) return uerNoError(kgdbErrInvalidArgument);
  return succeeded(database->getTable(name, &table)) &&
         (interfaceOf(table, IID_IObjectPermissions, permissions) || uerNoError(kgdbErrNoUpdateSource));
}

int CDBManagerServer::handleGetPermissionsMessage(IPack* data, IPack** reply) {
  tPermissionsSource source;
  unsigned count = 0;
  if (!sourceOf(data, &source) || !gdbNeedsItem(data, kPairsKey) ||
      comFailed(data->getLongArray(kPairsKey, nullptr, &count))) {
    return 0;
  }
  std::vector<int> pairs(count);
  tPackRef list;
  if (comFailed(data->getLongArray(kPairsKey, pairs.data(), &count)) || count > pairs.size() ||
      comFailed(createListPackInstance(&list))) {
    return 0;
  }
  std::vector<bool> done(count / 2, false);
  // Pass by pass, each catalog in the order of its first pair.
  for (size_t first = 0; first < done.size(); ++first) {
    if (done[first]) continue;
    const int catalogID = pairs[2 * first];
    CInterfacePtr<IObjectPermissions> permissions;
    if (!objectPermissionsOf(catalogID, source, &permissions)) return 0;
    for (size_t pair = first; pair < done.size(); ++pair) {
      if (done[pair] || pairs[2 * pair] != catalogID) continue;
      CPermissions read;
      tPackRef item;
      if (comFailed(permissions->getPermissions(pairs[2 * pair + 1], &read))) return 0;
      IPack* const held = read.peekIPermissionsPack();
      if (comFailed(held ? held->createCopy(&item) : createRecPackInstance(&item)) ||
          comFailed(item->putLong(kCatalogKey, catalogID)) ||
          comFailed(item->putLong(kObjectIDKey, pairs[2 * pair + 1])) || comFailed(list->appendPack(item))) {
        return 0;
      }
      done[pair] = true;
    }
  }
  return handOut(list, reply);
}

int CDBManagerServer::handleSetPermissionsMessage(IPack* data, IPack** reply) {
  tPermissionsSource source;
  tPackRef items, made;
  unsigned count = 0;
  if (!sourceOf(data, &source) || !gdbNeedsItem(data, kInnerDataKey) ||
      comFailed(data->getPack(kInnerDataKey, &items)) || comFailed(items->countItems(&count))) {
    return 0;
  }
  // Pass by pass, each catalog in the order of its first item; what was
  // written before a failure stays written.
  std::vector<bool> done(count, false);
  for (unsigned first = 0; first < count; ++first) {
    if (done[first]) continue;
    tPackRef head;
    int catalogID = -1;
    if (comFailed(items->getIndPack(first, &head)) || !gdbNeedsItem(head, kCatalogKey) ||
        comFailed(head->getLong(kCatalogKey, &catalogID))) {
      return 0;
    }
    CInterfacePtr<IObjectPermissions> permissions;
    if (!objectPermissionsOf(catalogID, source, &permissions)) return 0;
    for (unsigned index = first; index < count; ++index) {
      tPackRef item;
      int itemCatalog = -1, objectID = 0;
      if (done[index]) continue;
      if (comFailed(items->getIndPack(index, &item)) || !gdbNeedsItem(item, kCatalogKey) ||
          comFailed(item->getLong(kCatalogKey, &itemCatalog))) {
        return 0;
      }
      if (itemCatalog != catalogID) continue;
      CPermissions written;
      if (!gdbNeedsItem(item, kObjectIDKey) || comFailed(item->getLong(kObjectIDKey, &objectID)) ||
          comFailed(item->deleteItem(kCatalogKey)) || comFailed(item->deleteItem(kObjectIDKey)) ||
          !written.initialize(CXString(), item) || comFailed(permissions->setPermissions(objectID, &written))) {
        return 0;
      }
      done[index] = true;
    }
  }
  return succeeded(createRecPackInstance(&made)) && handOut(made, reply);
}

int CDBManagerServer::mayAdministerUsers() {
  CInterfacePtr<IUserInfo> user;
  int administrator = 0, granted = 0;
  CXString loginName;
  // A caller in this process is trusted.
  if (!scGetCurrentUserInfo(&user) || !user) return 1;
  if (succeeded(user->getLoggedIn(nullptr, &administrator)) && administrator) return 1;
  if (succeeded(user->getLoginName(&loginName))) {
    CuerSilentScope silent;  // a permission that cannot be read is not granted
    if (!userHasServerPermission(loginName, CXString(kUserAdminPermission), &granted)) granted = 0;
  }
  return granted || uerNoError(kgdbErrPermissionMissing);
}

int CDBManagerServer::handlePermissionManagerMessage(IPack* request, IPack** reply) {
  int code = 0;
  if (!gdbNeedsItem(request, kInnerCodeKey) || comFailed(request->getLong(kInnerCodeKey, &code))) return 0;
  const CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  tPackRef data, made, list;
  constexpr u32 kTakingData[] = {"GetU"_4cc, "GetN"_4cc, "UsLN"_4cc, "GetP"_4cc, "SetP"_4cc};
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
      return handleGetPermissionsMessage(data, reply);
    case "SetP"_4cc:
      return mayAdministerUsers() && handleSetPermissionsMessage(data, reply);
    default:
      return uerNoError(kgdbErrInvalidArgument);
  }
}
