// The user-administration double (AuthenticationManagerDouble.h).

#include "notifications/AuthenticationManagerDouble.h"

#include "IPack.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

// These overloads let arguments mix names and GUIDs. They stand before the template because its
// unqualified calls might not find them if they were declared later.
std::string text(const CXString& value) { return utf8Of(value); }
std::string text(const _GUID& value) { return utf8Of(CXString(value)); }

template <class First, class... Rest>
std::string arguments(const First& first, const Rest&... rest) {
  // The fold adds the rest from left to right, each after one space, so "Editors" and "Staff" give
  // "Editors Staff". With a single argument it adds nothing.
  std::string joined = text(first);
  ((joined += " " + text(rest)), ...);
  return joined;
}

}  // namespace

tResultCode AuthenticationManagerDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // IUnknown is answered through the IAuthenticationManager base every time, since COM identifies
  // an object by comparing its IUnknown pointers. The update source is a separate base and needs
  // its own cast.
  if (iid == IID_IUnknown || iid == IID_IAuthenticationManager) *out = static_cast<IAuthenticationManager*>(this);
  if (iid == IID_IUpdateSource) *out = static_cast<IUpdateSource*>(this);
  if (!*out) return kcomNoInterface;
  // Counted only once an interface was found, so a refused request leaves the count alone and *out
  // null.
  AddRef();
  return kcomSuccess;
}

// The other operations record themselves and learn through this method whether the script lets
// them succeed. The hook runs before the lock is taken, so it may call back into the double
// without blocking on m_recording, which is not recursive.
tResultCode AuthenticationManagerDouble::call(const std::string& name, const std::string& arguments) {
  if (during) during(name);
  std::lock_guard<std::mutex> guard(m_recording);
  // The prefix marks these calls in the shared script: getUserPack is recorded as
  // "auth.getUserPack", while the hook gets the bare name.
  return m_script->call("auth." + name, arguments);
}

tResultCode AuthenticationManagerDouble::handOutPack(const std::string& name, const std::string& arguments,
                                                     IPack** out) {
  // A scripted failure returns before *out is touched. On success each call creates a new pack,
  // and nothing is put into it here.
  if (comFailed(call(name, arguments))) return kcomFailure;
  return createRecPackInstance(out);
}

tResultCode AuthenticationManagerDouble::handOutNames(const std::string& name,
                                                      std::initializer_list<const char*> answer,
                                                      CStdSet<CXString>* names) {
  // Checked before the set is cleared, so a scripted failure leaves the caller's names as they
  // were. If adding a name fails later, the set may be partly filled.
  if (comFailed(call(name))) return kcomFailure;
  names->clear();
  for (const char* each : answer)
    if (!names->add(CXString(each))) return kcomFailure;
  return kcomSuccess;
}

tResultCode AuthenticationManagerDouble::takePack(const std::string& name, const std::string& arguments, IPack* pack) {
  {
    // The lock has its own block because call takes the same mutex, and holding it across that
    // call would deadlock. The pack is stored first, so the hook can already look at it, and it
    // stays stored when the script fails the call.
    std::lock_guard<std::mutex> guard(m_recording);
    received = pack;
  }
  const char* const given = pack ? "(pack)" : "";
  // Saving user "anna" with a pack is logged as "anna (pack)". With a null pack the separator
  // remains, giving "anna " with a trailing space, which an expected text has to include.
  return call(name, arguments.empty() ? given : arguments + " " + given);
}

tResultCode AuthenticationManagerDouble::getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values) {
  // Only the number of fields is logged, so a request for three fields reads "3 fields" whichever
  // they are.
  return handOutPack("getUsersFieldValuesPack", std::to_string(fields.size()) + " fields", values);
}

tResultCode AuthenticationManagerDouble::getFieldDefinitionUIDs(CStdSet<_GUID>* fields) {
  if (comFailed(call("getFieldDefinitionUIDs"))) return kcomFailure;
  fields->clear();
  // The answer is a single field, kDoubleUserField, and the result of adding it becomes the result
  // of the call.
  return comResultOf(fields->add(kDoubleUserField));
}

tResultCode AuthenticationManagerDouble::getFieldDefinitionPack(const _GUID& field, IPack** definition) {
  return handOutPack("getFieldDefinitionPack", text(field), definition);
}

tResultCode AuthenticationManagerDouble::getFieldDefinitionsPack(IPack** definitions) {
  return handOutPack("getFieldDefinitionsPack", "", definitions);
}

tResultCode AuthenticationManagerDouble::getUserNames(CStdSet<CXString>* names) {
  return handOutNames("getUserNames", {"anna", "bert"}, names);
}

tResultCode AuthenticationManagerDouble::getRoleNames(CStdSet<CXString>* names) {
  return handOutNames("getRoleNames", {"Editors", "Guests"}, names);
}

tResultCode AuthenticationManagerDouble::getServerSettingsPack(IPack** settings) {
  return handOutPack("getServerSettingsPack", "", settings);
}

tResultCode AuthenticationManagerDouble::getUserPack(const CXString& user, IPack** pack) {
  return handOutPack("getUserPack", text(user), pack);
}

tResultCode AuthenticationManagerDouble::getRolePack(const CXString& role, IPack** pack) {
  return handOutPack("getRolePack", text(role), pack);
}

tResultCode AuthenticationManagerDouble::createFieldDefinition(const _GUID& field, const CXString& name,
                                                               unsigned int type, IPack** definition) {
  // The type is appended as a decimal number after the field's GUID and the name.
  return handOutPack("createFieldDefinition", arguments(field, name) + " " + std::to_string(type), definition);
}

tResultCode AuthenticationManagerDouble::saveFieldDefinition(const _GUID& field, IPack* definition) {
  return takePack("saveFieldDefinition", text(field), definition);
}

tResultCode AuthenticationManagerDouble::deleteFieldDefinition(const _GUID& field) {
  return call("deleteFieldDefinition", text(field));
}

tResultCode AuthenticationManagerDouble::createUser(const CXString& user, IPack** pack) {
  return handOutPack("createUser", text(user), pack);
}

tResultCode AuthenticationManagerDouble::saveUser(const CXString& user, IPack* pack) {
  return takePack("saveUser", text(user), pack);
}

tResultCode AuthenticationManagerDouble::createRole(const CXString& role, IPack** pack) {
  return handOutPack("createRole", text(role), pack);
}

tResultCode AuthenticationManagerDouble::renameRole(const CXString& oldName, const CXString& newName) {
  return call("renameRole", arguments(oldName, newName));
}

tResultCode AuthenticationManagerDouble::saveRole(const CXString& role, IPack* pack) {
  return takePack("saveRole", text(role), pack);
}

tResultCode AuthenticationManagerDouble::deleteUser(const CXString& user) { return call("deleteUser", text(user)); }

tResultCode AuthenticationManagerDouble::deleteRole(const CXString& role) { return call("deleteRole", text(role)); }

tResultCode AuthenticationManagerDouble::isSimpleMode(int* simple) {
  // On a scripted failure the output keeps the caller's value; otherwise the answer is simple
  // mode.
  if (comFailed(call("isSimpleMode"))) return kcomFailure;
  *simple = 1;
  return kcomSuccess;
}

tResultCode AuthenticationManagerDouble::getDepartments(IPack** departments) {
  return handOutPack("getDepartments", "", departments);
}

tResultCode AuthenticationManagerDouble::setDepartments(IPack* departments) {
  return takePack("setDepartments", "", departments);
}

tResultCode AuthenticationManagerDouble::userHasPermission(const CXString& user, CXString* catalog,
                                                           const CXString& permission, int* granted) {
  // A null catalog is logged as "-" so that the permission keeps its place: "anna", null and
  // "edit" give "anna - edit". The answer is then a refusal, returned as a successful call.
  if (comFailed(call("userHasPermission", arguments(user, catalog ? *catalog : CXString("-"), permission)))) {
    return kcomFailure;
  }
  *granted = 0;
  return kcomSuccess;
}

tResultCode AuthenticationManagerDouble::duplicateUser(const CXString& user, const CXString& newName, IPack** pack) {
  return handOutPack("duplicateUser", arguments(user, newName), pack);
}

tResultCode AuthenticationManagerDouble::duplicateRole(const CXString& role, const CXString& newName, IPack** pack) {
  return handOutPack("duplicateRole", arguments(role, newName), pack);
}

tResultCode AuthenticationManagerDouble::setUserSettings(const CXString& user, IPack* settings) {
  return takePack("setUserSettings", text(user), settings);
}

tResultCode AuthenticationManagerDouble::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (comFailed(call("registerUpdateInterface"))) return kcomFailure;
  // Any other interface is accepted without being registered, because the first condition already
  // decides the result. Only a user-management listener can make this fail after the script has
  // let the call through.
  return comResultOf(iid != IID_IUserManagementListener || events.registerUpdateInterface(listener));
}

tResultCode AuthenticationManagerDouble::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (comFailed(call("unregisterUpdateInterface"))) return kcomFailure;
  // The outcome of the removal isn't passed on, so the caller gets success once the script lets
  // the call through.
  if (iid == IID_IUserManagementListener) events.unregisterUpdateInterface(listener);
  return kcomSuccess;
}
