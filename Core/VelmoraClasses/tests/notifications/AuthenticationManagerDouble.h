// The server's user administration as a login reaches it (the root's
// getAuthenticationManager, ServerTestSupport.h): a stack double of
// IAuthenticationManager that records every call in the login's script
// (LoginScript.h) as "auth.<operation>" with its arguments, failing as the
// script says, and that answers IUpdateSource for IUserManagementListener
// with a real channel through which a test pushes the server's events.
//
// The manager calls it from several threads at once: the recording is
// guarded, and `during` runs unguarded before it.

#ifndef VELMORA_CLASSES_TESTS_AUTHENTICATION_MANAGER_DOUBLE_H
#define VELMORA_CLASSES_TESTS_AUTHENTICATION_MANAGER_DOUBLE_H

#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>

#include "IAuthenticationManager.h"
#include "LoginScript.h"
#include "UpdateSourceUserManagement.h"
#include "intf_IUpdateSource.h"

// The user-record field of the double's answers.
// {0B7E4C2A-9D31-4F6E-8A05-C1D2E3F4A5B6}
inline constexpr _GUID kDoubleUserField = {
    0x0B7E4C2A, 0x9D31, 0x4F6E, {0x8A, 0x05, 0xC1, 0xD2, 0xE3, 0xF4, 0xA5, 0xB6}};

class AuthenticationManagerDouble : public IAuthenticationManager, public IUpdateSource {
 public:
  explicit AuthenticationManagerDouble(tLoginScript* script) : m_script(script) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  // On success the operations answer: the users "anna" and "bert", the
  // roles "Editors" and "Guests", the field kDoubleUserField, simple mode 1, and a new empty record pack for
  // every pack asked for. A pack given is recorded as "(pack)" and kept in
  // `received` (without a reference).
  tResultCode close() override { return call("close"); }
  tResultCode getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values) override;
  tResultCode getFieldDefinitionUIDs(CStdSet<_GUID>* fields) override;
  tResultCode getFieldDefinitionPack(const _GUID& field, IPack** definition) override;
  tResultCode getFieldDefinitionsPack(IPack** definitions) override;
  tResultCode getUserNames(CStdSet<CXString>* names) override;
  tResultCode getRoleNames(CStdSet<CXString>* names) override;
  tResultCode getServerSettingsPack(IPack** settings) override;
  tResultCode getUserPack(const CXString& user, IPack** pack) override;
  tResultCode getRolePack(const CXString& role, IPack** pack) override;
  tResultCode createFieldDefinition(const _GUID& field, const CXString& name, unsigned int type,
                                    IPack** definition) override;
  tResultCode saveFieldDefinition(const _GUID& field, IPack* definition) override;
  tResultCode deleteFieldDefinition(const _GUID& field) override;
  tResultCode createUser(const CXString& user, IPack** pack) override;
  tResultCode saveUser(const CXString& user, IPack* pack) override;
  tResultCode createRole(const CXString& role, IPack** pack) override;
  tResultCode renameRole(const CXString& oldName, const CXString& newName) override;
  tResultCode saveRole(const CXString& role, IPack* pack) override;
  tResultCode deleteUser(const CXString& user) override;
  tResultCode deleteRole(const CXString& role) override;
  tResultCode isSimpleMode(int* simple) override;
  tResultCode setAdvancedMode() override { return call("setAdvancedMode"); }
  tResultCode getDepartments(IPack** departments) override;
  tResultCode setDepartments(IPack* departments) override;
  tResultCode userHasPermission(const CXString& user, CXString* catalog, const CXString& permission,
                                int* granted) override;
  tResultCode duplicateUser(const CXString& user, const CXString& newName, IPack** pack) override;
  tResultCode duplicateRole(const CXString& role, const CXString& newName, IPack** pack) override;
  tResultCode setUserSettings(const CXString& user, IPack* settings) override;

  // Recorded as "auth.registerUpdateInterface" and
  // "auth.unregisterUpdateInterface"; listeners of other interfaces are
  // accepted and never told anything.
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  // The server's events, fired by the test with the double as owner.
  CUpdateSourceUserManagement<AuthenticationManagerDouble> events;
  // Run with the operation's name before it is recorded.
  std::function<void(const std::string&)> during;
  IPack* received = nullptr;

 private:
  tResultCode call(const std::string& name, const std::string& arguments = "");
  // `call`, then on success a new record pack in `out`.
  tResultCode handOutPack(const std::string& name, const std::string& arguments, IPack** out);
  tResultCode handOutNames(const std::string& name, std::initializer_list<const char*> answer,
                           CStdSet<CXString>* names);
  tResultCode takePack(const std::string& name, const std::string& arguments, IPack* pack);

  tLoginScript* const m_script;
  std::mutex m_recording;
  std::atomic<u32> m_count{1};
};

#endif  // VELMORA_CLASSES_TESTS_AUTHENTICATION_MANAGER_DOUBLE_H
