// The Java class com/orvan/velmora/usermanagement/AuthenticationManager
// (AuthenticationManager.h): users, roles, user-record fields, departments
// and the server's user-management settings, each travelling as a pack,
// and the process-wide listener that fires every manager's changes at the
// class's static methods. Relies on the class library's client side of
// user administration (CAuthenticationManager.h) and on the Java server
// connections (Server.h).

#include "AuthenticationManager.h"

#include <jni.h>

#include <iterator>
#include <vector>

#include "CAuthenticationManager.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "Server.h"
#include "UserManagementListener.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

void registerClassListener();

void JNICALL JNI_AuthenticationManager_finalizeNative1(JNIEnv* env, jobject self);
jobject JNICALL JNI_AuthenticationManager_getAuthenticationManager1(JNIEnv* env, jclass, jobject server);
jobjectArray JNICALL JNI_AuthenticationManager_getFieldDefinitionGUIDs1(JNIEnv* env, jobject self);
jobjectArray JNICALL JNI_AuthenticationManager_getFieldDefinitionsData1(JNIEnv* env, jobject self);
jobject JNICALL JNI_AuthenticationManager_createFieldDefinition1(JNIEnv* env, jobject self, jobject field, jstring name,
                                                                 jint type);
void JNICALL JNI_AuthenticationManager_saveFieldDefinition1(JNIEnv* env, jobject self, jobject field,
                                                            jobject definition);
void JNICALL JNI_AuthenticationManager_deleteFieldDefinition1(JNIEnv* env, jobject self, jobject field);
jobjectArray JNICALL JNI_AuthenticationManager_getUserNames1(JNIEnv* env, jobject self);
jobject JNICALL JNI_AuthenticationManager_getUserData1(JNIEnv* env, jobject self, jstring user);
jobject JNICALL JNI_AuthenticationManager_createUser1(JNIEnv* env, jobject self, jstring user);
jobject JNICALL JNI_AuthenticationManager_duplicateUser1(JNIEnv* env, jobject self, jstring user, jstring newName);
void JNICALL JNI_AuthenticationManager_saveUser1(JNIEnv* env, jobject self, jstring user, jobject pack);
void JNICALL JNI_AuthenticationManager_deleteUser1(JNIEnv* env, jobject self, jstring user);
void JNICALL JNI_AuthenticationManager_setUserSettings1(JNIEnv* env, jobject self, jstring user, jobjectArray settings);
jobject JNICALL JNI_AuthenticationManager_getUsersFieldValuesPack1(JNIEnv* env, jobject self, jobjectArray fields);
jobjectArray JNICALL JNI_AuthenticationManager_getRoleNames1(JNIEnv* env, jobject self);
jobject JNICALL JNI_AuthenticationManager_getRoleData1(JNIEnv* env, jobject self, jstring role);
jobject JNICALL JNI_AuthenticationManager_createRole1(JNIEnv* env, jobject self, jstring role);
jobject JNICALL JNI_AuthenticationManager_duplicateRole1(JNIEnv* env, jobject self, jstring role, jstring newName);
void JNICALL JNI_AuthenticationManager_renameRole1(JNIEnv* env, jobject self, jstring role, jstring newName);
void JNICALL JNI_AuthenticationManager_saveRole1(JNIEnv* env, jobject self, jstring role, jobject pack);
void JNICALL JNI_AuthenticationManager_deleteRole1(JNIEnv* env, jobject self, jstring role);
jobject JNICALL JNI_AuthenticationManager_getServerSettingsData1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_AuthenticationManager_isSimpleMode1(JNIEnv* env, jobject self);
void JNICALL JNI_AuthenticationManager_setAdvancedMode1(JNIEnv* env, jobject self);
jobject JNICALL JNI_AuthenticationManager_getDepartments1(JNIEnv* env, jobject self);
void JNICALL JNI_AuthenticationManager_setDepartments1(JNIEnv* env, jobject self, jobject departments);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getAuthenticationManager1",
             "(Lcom/orvan/velmora/Server;)Lcom/orvan/velmora/usermanagement/AuthenticationManager;",
             JNI_AuthenticationManager_getAuthenticationManager1),
    jcNative("getFieldDefinitionGUIDs1", "()[Lcom/orvan/velmora/GUID;",
             JNI_AuthenticationManager_getFieldDefinitionGUIDs1),
    jcNative("getFieldDefinitionsData1", "()[[B", JNI_AuthenticationManager_getFieldDefinitionsData1),
    jcNative("createFieldDefinition1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;I)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_createFieldDefinition1),
    jcNative("saveFieldDefinition1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/utils/JPack;)V",
             JNI_AuthenticationManager_saveFieldDefinition1),
    jcNative("deleteFieldDefinition1", "(Lcom/orvan/velmora/GUID;)V", JNI_AuthenticationManager_deleteFieldDefinition1),
    jcNative("getUserNames1", "()[Ljava/lang/String;", JNI_AuthenticationManager_getUserNames1),
    jcNative("getUserData1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_getUserData1),
    jcNative("createUser1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_createUser1),
    jcNative("duplicateUser1", "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_duplicateUser1),
    jcNative("saveUser1", "(Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;)V", JNI_AuthenticationManager_saveUser1),
    jcNative("deleteUser1", "(Ljava/lang/String;)V", JNI_AuthenticationManager_deleteUser1),
    jcNative("setUserSettings1", "(Ljava/lang/String;[Ljava/lang/String;)V",
             JNI_AuthenticationManager_setUserSettings1),
    jcNative("getUsersFieldValuesPack1", "([Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_getUsersFieldValuesPack1),
    jcNative("getRoleNames1", "()[Ljava/lang/String;", JNI_AuthenticationManager_getRoleNames1),
    jcNative("getRoleData1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_getRoleData1),
    jcNative("createRole1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_createRole1),
    jcNative("duplicateRole1", "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_duplicateRole1),
    jcNative("renameRole1", "(Ljava/lang/String;Ljava/lang/String;)V", JNI_AuthenticationManager_renameRole1),
    jcNative("saveRole1", "(Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;)V", JNI_AuthenticationManager_saveRole1),
    jcNative("deleteRole1", "(Ljava/lang/String;)V", JNI_AuthenticationManager_deleteRole1),
    jcNative("getServerSettingsData1", "()Lcom/orvan/velmora/utils/JPack;",
             JNI_AuthenticationManager_getServerSettingsData1),
    jcNative("isSimpleMode1", "()Z", JNI_AuthenticationManager_isSimpleMode1),
    jcNative("setAdvancedMode1", "()V", JNI_AuthenticationManager_setAdvancedMode1),
    jcNative("getDepartments1", "()Lcom/orvan/velmora/utils/JPack;", JNI_AuthenticationManager_getDepartments1),
    jcNative("setDepartments1", "(Lcom/orvan/velmora/utils/JPack;)V", JNI_AuthenticationManager_setDepartments1),
    jcNative("finalizeNative1", "()V", JNI_AuthenticationManager_finalizeNative1),
};

enum tFire : unsigned { kFieldItemEvent, kUserRoleItemEvent, kDepartmentStructureChanged };

tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "fireFieldItemEvent", "(JILcom/orvan/velmora/GUID;)V", nullptr},
    {1, "fireUserRoleItemEvent", "(JIILjava/lang/String;Ljava/lang/String;)V", nullptr},
    {1, "fireDepartmentStructureChangedEvent", "(J)V", nullptr},
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/usermanagement/AuthenticationManager",
                                             "(JLcom/orvan/velmora/Server;)V", registerClassListener,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             g_JavaMethods, unsigned(std::size(g_JavaMethods)));

using tManagerWrapper = CJavaWrapper<CAuthenticationManager, g_JNIClassRegistration>;

// ---- The listener: every manager's events, fired at the class's static
// methods on the event's thread. What a fire method throws loses that event
// for Java only: the class library hears success.

// The change codes and item kinds that Java routes by.
enum tChange : jint { kAdded = 0, kUpdated = 1, kRenamed = 2, kDeleted = 3 };
enum tItemKind : jint { kUser = 0, kRole = 1 };

// Each fire answers 1 whatever Java did with the event.
int fireField(long long source, tChange change, const _GUID& field) {
  jcCallJavaIfMade(g_JNIClassRegistration, kFieldItemEvent, [&](JNIEnv* env, jclass type, jmethodID method) {
    jobject guid = nullptr;
    if (!to_jGUID(env, field, &guid)) return false;
    env->CallStaticVoidMethod(type, method, jlong(source), jint(change), guid);
    return true;
  });
  return 1;
}

// `newName` is given only for a rename; Java gets null otherwise.
int fireUserOrRole(long long source, tItemKind kind, tChange change, const CXString& name,
                   const CXString* newName = nullptr) {
  jcCallJavaIfMade(g_JNIClassRegistration, kUserRoleItemEvent, [&](JNIEnv* env, jclass type, jmethodID method) {
    jstring first = nullptr;
    jstring second = nullptr;
    if (!to_jstring(env, name, &first) || (newName && !to_jstring(env, *newName, &second))) return false;
    env->CallStaticVoidMethod(type, method, jlong(source), jint(kind), jint(change), first, second);
    return true;
  });
  return 1;
}

int fireDepartments(long long source) {
  jcCallJavaIfMade(g_JNIClassRegistration, kDepartmentStructureChanged,
                   [&](JNIEnv* env, jclass type, jmethodID method) {
                     env->CallStaticVoidMethod(type, method, jlong(source));
                     return true;
                   });
  return 1;
}

class CUserManagementListenerJava : public CUserManagementListener {
 public:
  int fieldAdded(long long source, const _GUID& field) override { return fireField(source, kAdded, field); }
  int fieldUpdated(long long source, const _GUID& field) override { return fireField(source, kUpdated, field); }
  int fieldDeleted(long long source, const _GUID& field) override { return fireField(source, kDeleted, field); }
  int userAdded(long long source, const CXString& user) override { return fireUserOrRole(source, kUser, kAdded, user); }
  int userUpdated(long long source, const CXString& user) override {
    return fireUserOrRole(source, kUser, kUpdated, user);
  }
  int userDeleted(long long source, const CXString& user) override {
    return fireUserOrRole(source, kUser, kDeleted, user);
  }
  int roleAdded(long long source, const CXString& role) override { return fireUserOrRole(source, kRole, kAdded, role); }
  int roleUpdated(long long source, const CXString& role) override {
    return fireUserOrRole(source, kRole, kUpdated, role);
  }
  int roleRenamed(long long source, const CXString& oldRole, const CXString& newRole) override {
    return fireUserOrRole(source, kRole, kRenamed, oldRole, &newRole);
  }
  int roleDeleted(long long source, const CXString& role) override {
    return fireUserOrRole(source, kRole, kDeleted, role);
  }
  int departmentStructureChanged(long long source) override { return fireDepartments(source); }
};

CUserManagementListenerJava g_userManagementListener;

void registerClassListener() {
  g_userManagementListener.registerTo(&CAuthenticationManager::registerStaticUpdateInterface,
                                      &CAuthenticationManager::unregisterStaticUpdateInterface);
}

// ---- What several natives share

// A native whose result is a pack the manager hands out: `read(manager,
// &pack)`.
template <class Read>
jobject packResult(JNIEnv* env, jobject self, Read read) {
  return tManagerWrapper::withNative<jobject>(env, self, [&](CAuthenticationManager* manager, jobject* out) {
    CInterfacePtr<IPack> pack;
    return read(manager, &pack) && to_JPack(env, pack, out);
  });
}

using tReadNamed = int (CAuthenticationManager::*)(const CXString&, IPack**);
using tReadTwiceNamed = int (CAuthenticationManager::*)(const CXString&, const CXString&, IPack**);

// The same for a pack read or made under one name.
jobject packOfName(JNIEnv* env, jobject self, jstring name, tReadNamed read) {
  return packResult(env, self, [&](CAuthenticationManager* manager, IPack** pack) {
    CXString text;
    return to_CXString(env, name, &text) && (manager->*read)(text, pack);
  });
}

// The same for a copy made under a new name.
jobject packOfNames(JNIEnv* env, jobject self, jstring name, jstring newName, tReadTwiceNamed read) {
  return packResult(env, self, [&](CAuthenticationManager* manager, IPack** pack) {
    CXString first, second;
    return to_CXString(env, name, &first) && to_CXString(env, newName, &second) &&
           (manager->*read)(first, second, pack);
  });
}

jobjectArray nameList(JNIEnv* env, jobject self, int (CAuthenticationManager::*read)(CStdSet<CXString>*)) {
  return tManagerWrapper::withNative<jobjectArray>(env, self, [&](CAuthenticationManager* manager, jobjectArray* out) {
    CStdSet<CXString> names;
    return (manager->*read)(&names) && to_jstringArrayFromSet(env, names, out);
  });
}

// A change named by one text: `change(manager, name)`.
void changeNamed(JNIEnv* env, jobject self, jstring name, int (CAuthenticationManager::*change)(const CXString&)) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    CXString text;
    return to_CXString(env, name, &text) && (manager->*change)(text);
  });
}

// A save of a pack under one text.
void saveNamed(JNIEnv* env, jobject self, jstring name, jobject pack,
               int (CAuthenticationManager::*save)(const CXString&, IPack*)) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    CXString text;
    CInterfacePtr<IPack> native;
    return to_CXString(env, name, &text) && to_IPack(env, pack, &native) && (manager->*save)(text, native);
  });
}

// ---- The manager of a server

jobject JNICALL JNI_AuthenticationManager_getAuthenticationManager1(JNIEnv* env, jclass, jobject server) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CServer* connection = nullptr;
    CInterfacePtr<CAuthenticationManager> manager;
    return getCServerFromServer(env, server, &connection) && connection &&
                   connection->getAuthenticationManager(&manager) && createJava_AuthenticationManager(env, manager, out)
               ? 1
               : 0;
  });
}

// ---- User-record fields

jobjectArray JNICALL JNI_AuthenticationManager_getFieldDefinitionGUIDs1(JNIEnv* env, jobject self) {
  return tManagerWrapper::withNative<jobjectArray>(env, self, [&](CAuthenticationManager* manager, jobjectArray* out) {
    CStdSet<_GUID> fields;
    return manager->getFieldDefinitionUIDs(&fields) && to_jGUIDArray(env, fields, out);
  });
}

// The bytes of `pack` as the pack object holds them, in host order (not
// the external order of a JPack), as a new Java byte array.
int hostBytes(JNIEnv* env, IPack* pack, jbyteArray* out) {
  unsigned size = 0;
  if (comFailed(pack->getSize(&size))) return 0;
  std::vector<unsigned char> bytes(size);
  unsigned copied = size;
  if (comFailed(pack->copyToBuffer(bytes.data(), &copied)) || copied != size) return 0;
  *out = env->NewByteArray(jsize(size));
  if (!*out) return 0;
  env->SetByteArrayRegion(*out, 0, jsize(size), reinterpret_cast<const jbyte*>(bytes.data()));
  return 1;
}

// One byte array per field definition, in the list's order; the array is
// handed out only when every element was made.
int definitionsData(JNIEnv* env, IPack* definitions, jobjectArray* out) {
  unsigned count = 0;
  const jclass bytesClass = env->FindClass("[B");
  if (!bytesClass || comFailed(definitions->countItems(&count))) return 0;
  const jobjectArray data = env->NewObjectArray(jsize(count), bytesClass, nullptr);
  env->DeleteLocalRef(bytesClass);
  if (!data) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> definition;
    jbyteArray bytes = nullptr;
    if (comFailed(definitions->getIndPack(index, &definition)) || !hostBytes(env, definition, &bytes)) {
      env->DeleteLocalRef(data);
      return 0;
    }
    env->SetObjectArrayElement(data, jsize(index), bytes);
    env->DeleteLocalRef(bytes);
  }
  *out = data;
  return 1;
}

jobjectArray JNICALL JNI_AuthenticationManager_getFieldDefinitionsData1(JNIEnv* env, jobject self) {
  return tManagerWrapper::withNative<jobjectArray>(env, self, [&](CAuthenticationManager* manager, jobjectArray* out) {
    CInterfacePtr<IPack> definitions;
    return manager->getFieldDefinitionsPack(&definitions) && definitionsData(env, definitions, out);
  });
}

jobject JNICALL JNI_AuthenticationManager_createFieldDefinition1(JNIEnv* env, jobject self, jobject field, jstring name,
                                                                 jint type) {
  return packResult(env, self, [&](CAuthenticationManager* manager, IPack** definition) {
    _GUID guid{};
    CXString text;
    return to_GUID(env, field, &guid) && to_CXString(env, name, &text) &&
           manager->createFieldDefinition(guid, text, unsigned(type), definition);
  });
}

void JNICALL JNI_AuthenticationManager_saveFieldDefinition1(JNIEnv* env, jobject self, jobject field,
                                                            jobject definition) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    _GUID guid{};
    CInterfacePtr<IPack> pack;
    return to_GUID(env, field, &guid) && to_IPack(env, definition, &pack) && manager->saveFieldDefinition(guid, pack);
  });
}

void JNICALL JNI_AuthenticationManager_deleteFieldDefinition1(JNIEnv* env, jobject self, jobject field) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    _GUID guid{};
    return to_GUID(env, field, &guid) && manager->deleteFieldDefinition(guid);
  });
}

// ---- Users

jobjectArray JNICALL JNI_AuthenticationManager_getUserNames1(JNIEnv* env, jobject self) {
  return nameList(env, self, &CAuthenticationManager::getUserNames);
}

jobject JNICALL JNI_AuthenticationManager_getUserData1(JNIEnv* env, jobject self, jstring user) {
  return packOfName(env, self, user, &CAuthenticationManager::getUserPack);
}

jobject JNICALL JNI_AuthenticationManager_createUser1(JNIEnv* env, jobject self, jstring user) {
  return packOfName(env, self, user, &CAuthenticationManager::createUser);
}

jobject JNICALL JNI_AuthenticationManager_duplicateUser1(JNIEnv* env, jobject self, jstring user, jstring newName) {
  return packOfNames(env, self, user, newName, &CAuthenticationManager::duplicateUser);
}

void JNICALL JNI_AuthenticationManager_saveUser1(JNIEnv* env, jobject self, jstring user, jobject pack) {
  saveNamed(env, self, user, pack, &CAuthenticationManager::saveUser);
}

void JNICALL JNI_AuthenticationManager_deleteUser1(JNIEnv* env, jobject self, jstring user) {
  changeNamed(env, self, user, &CAuthenticationManager::deleteUser);
}

// The settings as a list pack of their texts in order; a null element
// fails.
int settingsList(JNIEnv* env, jobjectArray settings, IPack** out) {
  CInterfacePtr<IPack> list;
  if (!settings || comFailed(createListPackInstance(&list))) return 0;
  const jsize count = env->GetArrayLength(settings);
  for (jsize index = 0; index < count; ++index) {
    const auto element = static_cast<jstring>(env->GetObjectArrayElement(settings, index));
    CXString text;
    const bool added = element && to_CXString(env, element, &text) && !comFailed(list->appendString(text));
    env->DeleteLocalRef(element);
    if (!added) return 0;
  }
  *out = list.detach();
  return 1;
}

void JNICALL JNI_AuthenticationManager_setUserSettings1(JNIEnv* env, jobject self, jstring user,
                                                        jobjectArray settings) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    CXString name;
    CInterfacePtr<IPack> list;
    return to_CXString(env, user, &name) && settingsList(env, settings, &list) && manager->setUserSettings(name, list);
  });
}

jobject JNICALL JNI_AuthenticationManager_getUsersFieldValuesPack1(JNIEnv* env, jobject self, jobjectArray fields) {
  return packResult(env, self, [&](CAuthenticationManager* manager, IPack** values) {
    CStdSet<_GUID> guids;
    return to_GUIDSet(env, fields, &guids) && manager->getUsersFieldValuesPack(guids, values);
  });
}

// ---- Roles

jobjectArray JNICALL JNI_AuthenticationManager_getRoleNames1(JNIEnv* env, jobject self) {
  return nameList(env, self, &CAuthenticationManager::getRoleNames);
}

jobject JNICALL JNI_AuthenticationManager_getRoleData1(JNIEnv* env, jobject self, jstring role) {
  return packOfName(env, self, role, &CAuthenticationManager::getRolePack);
}

jobject JNICALL JNI_AuthenticationManager_createRole1(JNIEnv* env, jobject self, jstring role) {
  return packOfName(env, self, role, &CAuthenticationManager::createRole);
}

jobject JNICALL JNI_AuthenticationManager_duplicateRole1(JNIEnv* env, jobject self, jstring role, jstring newName) {
  return packOfNames(env, self, role, newName, &CAuthenticationManager::duplicateRole);
}

void JNICALL JNI_AuthenticationManager_renameRole1(JNIEnv* env, jobject self, jstring role, jstring newName) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    CXString name, renamed;
    return to_CXString(env, role, &name) && to_CXString(env, newName, &renamed) && manager->renameRole(name, renamed);
  });
}

void JNICALL JNI_AuthenticationManager_saveRole1(JNIEnv* env, jobject self, jstring role, jobject pack) {
  saveNamed(env, self, role, pack, &CAuthenticationManager::saveRole);
}

void JNICALL JNI_AuthenticationManager_deleteRole1(JNIEnv* env, jobject self, jstring role) {
  changeNamed(env, self, role, &CAuthenticationManager::deleteRole);
}

// ---- Server settings and departments

jobject JNICALL JNI_AuthenticationManager_getServerSettingsData1(JNIEnv* env, jobject self) {
  return packResult(env, self, [](CAuthenticationManager* manager, IPack** settings) {
    return manager->getServerSettingsPack(settings);
  });
}

jboolean JNICALL JNI_AuthenticationManager_isSimpleMode1(JNIEnv* env, jobject self) {
  return tManagerWrapper::withNative<jboolean>(env, self, [](CAuthenticationManager* manager, jboolean* out) {
    int simple = 0;
    if (!manager->isSimpleMode(&simple)) return 0;
    *out = simple ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

void JNICALL JNI_AuthenticationManager_setAdvancedMode1(JNIEnv* env, jobject self) {
  tManagerWrapper::withNativeVoid(env, self,
                                  [](CAuthenticationManager* manager) { return manager->setAdvancedMode(); });
}

jobject JNICALL JNI_AuthenticationManager_getDepartments1(JNIEnv* env, jobject self) {
  return packResult(env, self, [](CAuthenticationManager* manager, IPack** departments) {
    return manager->getDepartments(departments);
  });
}

void JNICALL JNI_AuthenticationManager_setDepartments1(JNIEnv* env, jobject self, jobject departments) {
  tManagerWrapper::withNativeVoid(env, self, [&](CAuthenticationManager* manager) {
    CInterfacePtr<IPack> pack;
    return to_IPack(env, departments, &pack) && manager->setDepartments(pack);
  });
}

void JNICALL JNI_AuthenticationManager_finalizeNative1(JNIEnv* env, jobject self) {
  tManagerWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_AuthenticationManager(JNIEnv* env, CAuthenticationManager* manager, jobject* out) {
  *out = nullptr;
  CObjectHeap* const counted = manager;
  CInterfacePtr<CServer> server;
  jobject javaServer = nullptr;
  if (!counted || counted->isFinalized() || !manager->getServer(&server) ||
      !createJava_Server(env, server, &javaServer))
    return 0;
  const int made = tManagerWrapper::wrap(env, manager, out, javaServer);
  env->DeleteLocalRef(javaServer);
  return made;
}

int getCAuthenticationManagerFromAuthenticationManager(JNIEnv* env, jobject object, CAuthenticationManager** out) {
  return tManagerWrapper::getNative(env, object, out);
}
