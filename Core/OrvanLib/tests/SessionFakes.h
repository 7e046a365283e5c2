// Stand-ins for the objects other subsystems give a session context: the
// user information of the network transport, the user context of the
// options store and a collection of the catalog engine. Each answers only
// what the base library asks of it; every other operation fails. They live
// on the test's stack and count their references (held() is the number
// beyond the owner's), so that a test sees what the code under test keeps.

#ifndef ORVANLIB_TESTS_SESSION_FAKES_H
#define ORVANLIB_TESTS_SESSION_FAKES_H

#include <algorithm>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ICollection.h"
#include "IIDList.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

#define SESSION_FAKE_FAILS \
  { return kcomFailure; }

// A counted stand-in for `Interface` that never deletes itself.
template <class Interface>
class CStackCounted : public CTestCounted<Interface> {
 public:
  u32 held() const { return this->count() - 1; }

 protected:
  using CTestCounted<Interface>::CTestCounted;
  void released(u32) override {}
};

class FakeUserContext : public CStackCounted<IUserContext> {
 public:
  explicit FakeUserContext(const char* uid) : CStackCounted(IID_IUserContext), uid(uid) {}

  tResultCode getUniqueUserID(CXString* id) override {
    *id = uid;
    return kcomSuccess;
  }
  tResultCode getLoginName(CXString*) override SESSION_FAKE_FAILS;
  tResultCode isAdmin(int*) override SESSION_FAKE_FAILS;
  tResultCode getUserFlags(unsigned int*) override SESSION_FAKE_FAILS;
  // The unique IDs of `roles`, in set order.
  tResultCode getRoleUIDs(CStdSet<CXString>* uids) override {
    uids->clear();
    for (const char* role : roles)
      if (!uids->add(CXString(role))) return kcomFailure;
    return kcomSuccess;
  }
  tResultCode getDepartmentID(int*) override SESSION_FAKE_FAILS;
  tResultCode hasPermission(const CXString&, CItem*, int*) override SESSION_FAKE_FAILS;
  // Granted when `catalogPermissions` names the permission.
  tResultCode hasPermission(const CXString& permission, const CXString&, int* granted) override {
    return grantedBy(catalogPermissions, permission, granted);
  }
  // Granted when `tablePermissions` holds "table/permission".
  tResultCode hasPermission(const CXString& permission, const CXString& table, const CXString&,
                            int* granted) override {
    return grantedBy(tablePermissions, CXString(table + "/" + permission), granted);
  }
  tResultCode hasPermissionInRole(const CXString&, const CXString&, int*) override SESSION_FAKE_FAILS;
  tResultCode hasServerPermission(const CXString&, int*) override SESSION_FAKE_FAILS;
  tResultCode getAllPermissions(const CXString&, CStdSet<CXString>*) override SESSION_FAKE_FAILS;
  tResultCode getAllServerPermissions(CStdSet<CXString>*) override SESSION_FAKE_FAILS;
  tResultCode getSetNames(const CXString&, CVelmoraSession*, unsigned int, int, int,
                          CStdSet<CXString>*) override SESSION_FAKE_FAILS;
  tResultCode isSetAccessibleForCatalog(unsigned int, const CXString&, const CXString&,
                                        int*) override SESSION_FAKE_FAILS;
  tResultCode isSetAccessibleForAnyCatalog(unsigned int, const CXString&, int*) override SESSION_FAKE_FAILS;
  tResultCode isServerSetAccessible(unsigned int, const CXString&, int*) override SESSION_FAKE_FAILS;
  tResultCode hasUserSetPermissions(int, const CXString&, unsigned int, int*) override SESSION_FAKE_FAILS;
  // The fields of the user record: each answers its type, its name (in
  // every language) and the value of its kind; unknown fields fail.
  tResultCode getFieldType(const _GUID& guid, unsigned int* type) override {
    return answerField(guid, [&](const tUserField& field) { *type = field.type; });
  }
  tResultCode getFieldValue(const _GUID& guid, unsigned int, CXString* value) override {
    return answerField(guid, [&](const tUserField& field) { *value = field.text; });
  }
  tResultCode getFieldValue(const _GUID& guid, int* value) override {
    return answerField(guid, [&](const tUserField& field) { *value = field.number; });
  }
  tResultCode getFieldValue(const _GUID& guid, unsigned int* value) override {
    return answerField(guid, [&](const tUserField& field) { *value = field.date; });
  }
  tResultCode getFieldValue(const _GUID& guid, double* value) override {
    return answerField(guid, [&](const tUserField& field) { *value = field.real; });
  }
  tResultCode getFieldValue(const _GUID&, unsigned char*) override SESSION_FAKE_FAILS;
  tResultCode getFieldName(const _GUID& guid, unsigned int, CXString* name) override {
    return answerField(guid, [&](const tUserField& field) { *name = field.name; });
  }
  tResultCode findFieldByName(const CXString& name, _GUID* guid) override {
    for (const tUserField& field : fields) {
      if (CXString(field.name) == name) {
        *guid = field.guid;
        return kcomSuccess;
      }
    }
    return kcomFailure;
  }
  tResultCode hasRecordPreselection(const CXString&, int*) override SESSION_FAKE_FAILS;
  tResultCode hasCategoryPreselection(const CXString&, int*) override SESSION_FAKE_FAILS;

  struct tUserField {
    _GUID guid;
    const char* name;
    unsigned type;  // a field type code: 0 text, 2 integer, 3 real, 4 date...
    const char* text = "";
    int number = 0;
    unsigned date = 0;
    double real = 0;
  };

  const char* uid;
  std::vector<const char*> roles;
  std::vector<tUserField> fields;
  std::vector<std::string> catalogPermissions;
  std::vector<std::string> tablePermissions;

 private:
  template <class Answer>
  tResultCode answerField(const _GUID& guid, Answer give) {
    for (const tUserField& field : fields) {
      if (field.guid == guid) {
        give(field);
        return kcomSuccess;
      }
    }
    return kcomFailure;
  }
  static tResultCode grantedBy(const std::vector<std::string>& held, const CXString& name, int* granted) {
    *granted = 0;
    for (const std::string& one : held) {
      if (name == CXString(one.c_str())) *granted = 1;
    }
    return kcomSuccess;
  }
};

// Answers its product version, and IID_IUserContext through the attached
// context as the transport's user information does.
class FakeUserInfo : public CStackCounted<IUserInfo> {
 public:
  FakeUserInfo() : CStackCounted(IID_IUserInfo) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (CStackCounted::QueryInterface(iid, out) == kcomSuccess) return kcomSuccess;
    if (!context) return kcomNoInterface;
    return context->QueryInterface(iid, out);
  }
  tResultCode getProductInfo(unsigned* first, unsigned* second, unsigned* third) override {
    if (!tellsVersion) return kcomFailure;
    if (first) *first = version;
    if (second) *second = 0;
    if (third) *third = 0;
    return kcomSuccess;
  }
  tResultCode setIUserContext(IUserContext* attached) override {
    context = attached;
    return kcomSuccess;
  }
  tResultCode getName(CXString*) override SESSION_FAKE_FAILS;
  // `login` and `clientAddress`, when set.
  tResultCode getLoginName(CXString* out) override {
    if (!login) return kcomFailure;
    *out = login;
    return kcomSuccess;
  }
  tResultCode getPassword(CXString*) override SESSION_FAKE_FAILS;
  tResultCode getRememberPassword(int*) override SESSION_FAKE_FAILS;
  tResultCode getAddressString(CXString* out) override {
    if (!clientAddress) return kcomFailure;
    *out = clientAddress;
    return kcomSuccess;
  }
  tResultCode getLoggedIn(int* known, int* value) override {
    if (known) *known = loggedInKnown;
    if (value) *value = loggedIn;
    return kcomSuccess;
  }
  tResultCode getCreationTime(unsigned*) override SESSION_FAKE_FAILS;
  tResultCode getDefaultLanguage(unsigned*) override SESSION_FAKE_FAILS;
  tResultCode getDefaultLocale(CXString*) override SESSION_FAKE_FAILS;
  tResultCode getGUID(CXString*) override SESSION_FAKE_FAILS;
  tResultCode getIsASM(int*) override SESSION_FAKE_FAILS;
  tResultCode getLocalTimeBias(int* seconds) override {
    if (!tellsLocalTimeBias) return kcomFailure;
    *seconds = localTimeBias;
    return kcomSuccess;
  }
  tResultCode getStartOfWeek(int*) override SESSION_FAKE_FAILS;
  tResultCode setName(CXString) override SESSION_FAKE_FAILS;
  tResultCode setLoginName(CXString) override SESSION_FAKE_FAILS;
  tResultCode setPassword(CXString) override SESSION_FAKE_FAILS;
  tResultCode setRememberPassword(int) override SESSION_FAKE_FAILS;
  tResultCode setAddressString(CXString) override SESSION_FAKE_FAILS;
  tResultCode setLoggedIn(int) override SESSION_FAKE_FAILS;
  tResultCode setDefaultLanguage(unsigned) override SESSION_FAKE_FAILS;
  tResultCode setDefaultLocale(CXString) override SESSION_FAKE_FAILS;
  tResultCode setGUID(CXString) override SESSION_FAKE_FAILS;
  tResultCode setIsASM(int) override SESSION_FAKE_FAILS;
  tResultCode getCommand(t_UserInfoCmd*, CXString*, CXString*) override SESSION_FAKE_FAILS;
  tResultCode setCommand(t_UserInfoCmd, CXString*, CXString*) override SESSION_FAKE_FAILS;
  tResultCode getProductPermissions(unsigned* flags) override {
    *flags = productPermissions;
    return kcomSuccess;
  }

  unsigned version = kuiClientVersionDefault;
  bool tellsVersion = true;
  // The offset from UTC of the user's own machine, in seconds; not told
  // unless a test sets tellsLocalTimeBias.
  int localTimeBias = 0;
  bool tellsLocalTimeBias = false;
  // What getLoggedIn answers.
  int loggedInKnown = 0;
  int loggedIn = 0;
  unsigned productPermissions = kuiWriteAccess;
  // Not counted: the test keeps it alive.
  IUserContext* context = nullptr;
  const char* login = nullptr;
  const char* clientAddress = nullptr;
};

// Counts the calls of close, and holds record IDs in an order: it counts
// them, hands them out, appends one and removes some.
class FakeCollection : public CStackCounted<ICollection> {
 public:
  FakeCollection() : CStackCounted(IID_ICollection) {}

  tResultCode close() override {
    ++closed;
    return kcomSuccess;
  }
  tResultCode findAll() override SESSION_FAKE_FAILS;
  tResultCode queryNew(IQuery*) override SESSION_FAKE_FAILS;
  tResultCode queryIn(IQuery*) override SESSION_FAKE_FAILS;
  tResultCode queryExtend(IQuery*) override SESSION_FAKE_FAILS;
  tResultCode addFilter(const CXString&, IQuery*) override SESSION_FAKE_FAILS;
  tResultCode removeFilter(const CXString&) override SESSION_FAKE_FAILS;
  tResultCode getCount(int32* count) override {
    *count = int32(ids.size());
    return kcomSuccess;
  }
  tResultCode setFreesorted() override SESSION_FAKE_FAILS;
  tResultCode setFreeSortDirection(int32) override SESSION_FAKE_FAILS;
  tResultCode setSorting(const CStdVector<tSortFieldDescriptor>&) override SESSION_FAKE_FAILS;
  tResultCode getSorting(int32*, int32*, CStdVector<tSortFieldDescriptor>*) override SESSION_FAKE_FAILS;
  tResultCode countItemsWithValues(const _GUID&, int32*, unsigned*) override SESSION_FAKE_FAILS;
  tResultCode logUsage(int32, tAssetUsage, const CXString*) override SESSION_FAKE_FAILS;
  tResultCode setUnsorted() override SESSION_FAKE_FAILS;
  tResultCode getPrincipalTableName(CXString*) override SESSION_FAKE_FAILS;
  tResultCode getRecordByID(int32, IIDList*, IRecord**) override SESSION_FAKE_FAILS;
  tResultCode hasRecord(int32 id, int32* has) override {
    *has = std::find(ids.begin(), ids.end(), id) != ids.end();
    return kcomSuccess;
  }
  tResultCode getRecords(IIDList*, IIDList*, IRecordBrowser**) override SESSION_FAKE_FAILS;
  // The IDs from `start` on, at most `count` of them.
  tResultCode getIDs(int32 start, int32 count, IUnsortedIDList** out) override {
    CInterfacePtr<IUnsortedIDList> list;
    if (start < 0 || count < 0 || comFailed(createUnsortedMemIDListInstance(&list))) return kcomFailure;
    std::vector<int32> part(ids.begin() + std::min<size_t>(size_t(start), ids.size()),
                            ids.begin() + std::min<size_t>(size_t(start) + size_t(count), ids.size()));
    if (!part.empty() && comFailed(list->appendIDs(part.data(), int(part.size())))) return kcomFailure;
    *out = list.detach();
    return kcomSuccess;
  }
  // Appends the ID (added 1) unless it is held already (added 0).
  tResultCode addRecordByID(int32 id, int32* position, int32* added) override {
    const auto found = std::find(ids.begin(), ids.end(), id);
    *added = found == ids.end();
    *position = int32(found - ids.begin());
    if (*added) ids.push_back(id);
    return kcomSuccess;
  }
  tResultCode addRecordsByID(int32*, int32, int32*, IProgress*) override SESSION_FAKE_FAILS;
  // Removes the IDs held and notes each call's IDs in `removals`.
  tResultCode removeRecordsByID(int32* removed, int32 count, int32* removedCount) override {
    removals.emplace_back(removed, removed + count);
    const auto kept = std::remove_if(
        ids.begin(), ids.end(), [&](int32 id) { return std::find(removed, removed + count, id) != removed + count; });
    *removedCount = int32(ids.end() - kept);
    ids.erase(kept, ids.end());
    return kcomSuccess;
  }
  tResultCode removeRecords(int32, int32, int32*) override SESSION_FAKE_FAILS;
  tResultCode moveRecord(int32, int32) override SESSION_FAKE_FAILS;
  tResultCode moveRecordByID(int32, int32, int32*) override SESSION_FAKE_FAILS;
  tResultCode getRecordPosition(int32, int32*, int32*) override SESSION_FAKE_FAILS;
  tResultCode clone(ICollection**) override SESSION_FAKE_FAILS;

  int closed = 0;
  std::vector<int32> ids;
  std::vector<std::vector<int32>> removals;
};

#undef SESSION_FAKE_FAILS

#endif  // ORVANLIB_TESTS_SESSION_FAKES_H
