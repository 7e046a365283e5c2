// CAuthenticationManagerClient: the client proxy of the server's user
// administration sink (AuthenticationManagerServer.h), the
// IAuthenticationManager that the root proxy hands out for 'GAMr'. Every
// operation is one request and its reply (AuthenticationProtocol.h); the
// proxy keeps no cache and no lock of its own, so requests from several
// threads each wait for their own reply, matched by the transport. A
// failure on the server arrives as the server's error on the calling
// thread.
//
// While it has local IUserManagementListener listeners, the proxy keeps
// its own message sink registered with the server sink's listener list;
// the server's notifications reach those listeners on the transport's
// thread, with the proxy as their source. close() leaves the list for
// good; requests still work.

#ifndef AUTHENTICATION_MANAGER_CLIENT_H
#define AUTHENTICATION_MANAGER_CLIENT_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IAuthenticationManager.h"
#include "IComponentsFactory.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "ITarget.h"
#include "UpdateSourceUserManagement.h"
#include "intf_IUpdateSource.h"
#include "tables/ClientTargetList.h"

class CAuthenticationManagerClient : public COrvanTarget, public CClientTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new proxy bound to `target` (IMessageClient::init), handed out with
  // one reference. 1, or 0 with the error recorded.
  static int newObject(ITarget* target, IAuthenticationManager** out);

  CAuthenticationManagerClient();
  ~CAuthenticationManagerClient() override;
  // Ends the listener registration and lets go of the server target.
  void OnFinalRelease() override;

  // ---- IAuthenticationManager: 1, or 0 with the error recorded: 9
  // without a server target, 8 for a missing out-parameter, set or
  // departments pack (nothing is sent then).
  int close();
  int getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values);
  int getFieldDefinitionUIDs(CStdSet<_GUID>* fields);
  int getFieldDefinitionPack(const _GUID& field, IPack** definition);
  int getFieldDefinitionsPack(IPack** definitions);
  int getUserNames(CStdSet<CXString>* names);
  int getRoleNames(CStdSet<CXString>* names);
  int getServerSettingsPack(IPack** settings);
  int getUserPack(const CXString& user, IPack** pack);
  // A reply without a pack leaves *pack as it was and succeeds.
  int getRolePack(const CXString& role, IPack** pack);
  int createFieldDefinition(const _GUID& field, const CXString& name, unsigned int type, IPack** definition);
  int saveFieldDefinition(const _GUID& field, IPack* definition);
  int deleteFieldDefinition(const _GUID& field);
  int createUser(const CXString& user, IPack** pack);
  int saveUser(const CXString& user, IPack* pack);
  int createRole(const CXString& role, IPack** pack);
  int renameRole(const CXString& oldName, const CXString& newName);
  int saveRole(const CXString& role, IPack* pack);
  int deleteUser(const CXString& user);
  int deleteRole(const CXString& role);
  int isSimpleMode(int* simple);
  int setAdvancedMode();
  int getDepartments(IPack** departments);
  int setDepartments(IPack* departments);
  // A null catalog is sent as an empty name.
  int userHasPermission(const CXString& user, CXString* catalog, const CXString& permission, int* granted);
  // A reply without a pack leaves *pack as it was and succeeds.
  int duplicateUser(const CXString& source, const CXString& newName, IPack** pack);
  int duplicateRole(const CXString& source, const CXString& newName, IPack** pack);
  int setUserSettings(const CXString& user, IPack* settings);

  // ---- IMessageClient: binds the proxy to the server sink and its
  // listener list; error 75 for a null target.
  int init(ITarget* target);
  // ---- IUpdateSource: the first local listener registers the proxy's
  // sink with the server's list (unless closed), the last one leaving
  // unregisters it. 1, or 0 with the error recorded.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  // ---- The server's notifications; the result of reading their keys.
  tResultCode handleMessage(unsigned code, IPack* notification);

  ORVAN_BEGIN_INTERFACE_PART(IAuthenticationManager, IAuthenticationManager)
  tResultCode close() override;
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
  tResultCode setAdvancedMode() override;
  tResultCode getDepartments(IPack** departments) override;
  tResultCode setDepartments(IPack* departments) override;
  tResultCode userHasPermission(const CXString& user, CXString* catalog, const CXString& permission,
                                int* granted) override;
  tResultCode duplicateUser(const CXString& source, const CXString& newName, IPack** pack) override;
  tResultCode duplicateRole(const CXString& source, const CXString& newName, IPack** pack) override;
  tResultCode setUserSettings(const CXString& user, IPack* settings) override;
  ORVAN_END_INTERFACE_PART(IAuthenticationManager)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  ORVAN_END_INTERFACE_PART(IUpdateSource)

  static long long g_UpdateSourceList[];

 private:
  // What a reply is read into.
  enum class tReply {
    kNone,          // no reply pack asked for
    kWhole,         // the pack to the caller; none fails
    kWholeIfGiven,  // the pack to the caller; none leaves the out-parameter
  };

  // 9 without a server target, then 8 unless `argumentsGiven`.
  int ready(bool argumentsGiven);
  // Sends `code` with `request` (may be null) and waits for the reply,
  // which goes to *reply when asked.
  int send(unsigned code, IPack* request, IPack** reply);
  // A request of `code` with `request` whose reply is handed out as `kind`
  // says.
  int exchange(unsigned code, IPack* request, tReply kind, IPack** out);
  // A template request with an optional sub-pack under `extraKey`.
  template <class... Values>
  int templateRequest(IPack** request, const tPackPart* parts, u32 extraKey, IPack* extra, Values... values);
  // The names of a reply, each item by index whatever its key.
  int nameList(unsigned code, CStdSet<CXString>* names);
  // The Long `key` of the reply of `code`.
  int longAnswer(unsigned code, IPack* request, u32 key, int* value);
  // Tells the local listeners of a notification.
  tResultCode relay(unsigned code, IPack* notification);

  CInterfacePtr<ITarget> m_serverTarget;  // set once, by init
  std::mutex m_registrationLock;          // guards the listener registration
  bool m_closed = false;                  // under m_registrationLock
  CUpdateSourceUserManagement<CAuthenticationManagerClient> m_userManagementSource;
};

#endif  // AUTHENTICATION_MANAGER_CLIENT_H
