// The natives of usermanagement/AuthenticationManager, called from Java,
// against the project's own server program (ServedBridgeTest.h): the
// user-record fields, users, roles, server settings and departments that
// the administrator edits, the ordinary user's refusals, and the changes of
// a second client of the test that reach the fire methods and, through
// them, the fixture that listens to every manager
// (fixtures/UserAdministrationEvents).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAuthenticationManager.h"
#include "CInterfacePtr.h"
#include "CServer.h"
#include "CXString.h"
#include "EventLogSupport.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "ServedBridgeTest.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

constexpr char kManagerClass[] = "com/orvan/velmora/usermanagement/AuthenticationManager";
// What every manager hears, as a log of lines.
constexpr char kManagerEvents[] = "com/orvan/velmora/fixtures/UserAdministrationEvents";
constexpr char kGetManager[] = "(Lcom/orvan/velmora/Server;)Lcom/orvan/velmora/usermanagement/AuthenticationManager;";
constexpr char kNames[] = "()[Ljava/lang/String;";
constexpr char kPackOfName[] = "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;";
constexpr char kPackOfNames[] = "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;";
constexpr char kNamed[] = "(Ljava/lang/String;)V";
constexpr char kTwoNames[] = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr char kSaveNamed[] = "(Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;)V";
constexpr char kGetPack[] = "()Lcom/orvan/velmora/utils/JPack;";
constexpr char kCreateField[] = "(Lcom/orvan/velmora/GUID;Ljava/lang/String;I)Lcom/orvan/velmora/utils/JPack;";
constexpr char kSaveField[] = "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/utils/JPack;)V";
constexpr char kFieldOnly[] = "(Lcom/orvan/velmora/GUID;)V";
constexpr char kSettings[] = "(Ljava/lang/String;[Ljava/lang/String;)V";
constexpr u32 kFieldValuesKey = "FVal"_4cc;
constexpr u32 kFieldKey = "GUID"_4cc;
constexpr u32 kValueKey = "Valu"_4cc;
constexpr u32 kLoginNameKey = "LNam"_4cc;
constexpr u32 kDepartmentNameKey = "Name"_4cc;
constexpr u32 kDepartmentKidsKey = "Kids"_4cc;
// The server's error for a user who may not administer users.
constexpr int kNoAdministrationRights = 511;
// The server's error for a request it has no command for.
constexpr int kUnknownCommand = 42;
// A user-record field of the test.
constexpr _GUID kFlagField = {0x5EED0319, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
constexpr int kBooleanType = 1;

jobject managerOf(JNIEnv* env, jobject server) {
  return callStatic<jobject>(env, kManagerClass, "getAuthenticationManager1", kGetManager, server);
}

std::vector<std::string> namesOf(JNIEnv* env, jobject manager, const char* method) {
  return javaStrings(env, callMethod<jobject>(env, manager, method, kNames));
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

CInterfacePtr<IPack> nativePack(JNIEnv* env, jobject jpack) {
  CInterfacePtr<IPack> pack;
  if (jpack) {
    EXPECT_EQ(1, to_IPack(env, jpack, &pack)) << takeError();
  }
  return pack;
}

jobject javaPack(JNIEnv* env, IPack* pack) {
  jobject made = nullptr;
  EXPECT_EQ(1, to_JPack(env, pack, &made)) << takeError();
  return made;
}

// The text value of `field` in a user pack's 'FVal'; "<none>" without it.
std::string fieldText(IPack* user, const _GUID& field) {
  CInterfacePtr<IPack> values;
  unsigned count = 0;
  if (!user || comFailed(user->getPack(kFieldValuesKey, &values)) || comFailed(values->countItems(&count)))
    return "<none>";
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    _GUID found{};
    CXString value;
    if (!comFailed(values->getIndPack(index, &entry)) && !comFailed(entry->getGUID(kFieldKey, &found)) &&
        found == field && !comFailed(entry->getString(kValueKey, &value)))
      return value.getUTF8String();
  }
  return "<none>";
}

// A user pack whose 'FVal' gets the text entry (`field`, `value`) in place
// of the one it had.
void putFieldText(IPack* user, const _GUID& field, const char* value) {
  CInterfacePtr<IPack> values, kept, entry;
  ASSERT_EQ(kcomSuccess, user->getPack(kFieldValuesKey, &values));
  ASSERT_EQ(kcomSuccess, createListPackInstance(&kept));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, values->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> old;
    _GUID found{};
    ASSERT_EQ(kcomSuccess, values->getIndPack(index, &old));
    ASSERT_EQ(kcomSuccess, old->getGUID(kFieldKey, &found));
    if (!(found == field)) {
      ASSERT_EQ(kcomSuccess, kept->appendPack(old));
    }
  }
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&entry));
  ASSERT_EQ(kcomSuccess, entry->putGUID(kFieldKey, field));
  ASSERT_EQ(kcomSuccess, entry->putString(kValueKey, CXString(value)));
  ASSERT_EQ(kcomSuccess, kept->appendPack(entry));
  ASSERT_EQ(kcomSuccess, user->putPack(kFieldValuesKey, kept));
}

// The unique ID of a user of the users catalog.
std::string uniqueIDOf(const char* login) {
  return (CXString("U:") + CXString(AUTHENTICATION_METHOD_UID_BUILTIN) + ":" + login).getUTF8String();
}

// The texts under `key` of the sub-packs of a list pack.
std::vector<std::string> textsIn(IPack* list, u32 key) {
  std::vector<std::string> texts;
  unsigned count = 0;
  if (!list || comFailed(list->countItems(&count))) return texts;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    CXString text;
    if (!comFailed(list->getIndPack(index, &item)) && !comFailed(item->getString(key, &text)))
      texts.push_back(text.getUTF8String());
  }
  return texts;
}

// The names of the root department's children.
std::vector<std::string> departmentNames(IPack* root) {
  CInterfacePtr<IPack> kids;
  if (!root || comFailed(root->getPack(kDepartmentKidsKey, &kids))) return {};
  return textsIn(kids, kDepartmentNameKey);
}

// The root department with a new child `name` beside those it has.
void addDepartment(IPack* root, const char* name) {
  CInterfacePtr<IPack> kids, kid;
  int hasKids = 0;
  ASSERT_EQ(kcomSuccess, root->hasKey(kDepartmentKidsKey, &hasKids));
  ASSERT_EQ(kcomSuccess, hasKids ? root->getPack(kDepartmentKidsKey, &kids) : createListPackInstance(&kids));
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&kid));
  ASSERT_EQ(kcomSuccess, kid->putString(kDepartmentNameKey, CXString(name)));
  ASSERT_EQ(kcomSuccess, kids->appendPack(kid));
  ASSERT_EQ(kcomSuccess, root->putPack(kDepartmentKidsKey, kids));
}

jobjectArray javaTexts(JNIEnv* env, const std::vector<const char*>& texts) {
  const jobjectArray array = env->NewObjectArray(jsize(texts.size()), env->FindClass("java/lang/String"), nullptr);
  for (size_t index = 0; index < texts.size(); ++index)
    env->SetObjectArrayElement(array, jsize(index), texts[index] ? env->NewStringUTF(texts[index]) : nullptr);
  return array;
}

// The host-order bytes of each sub-pack of a list pack.
std::vector<std::vector<unsigned char>> subPackBytes(IPack* list) {
  std::vector<std::vector<unsigned char>> all;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    unsigned size = 0;
    EXPECT_EQ(kcomSuccess, list->getIndPack(index, &item));
    EXPECT_EQ(kcomSuccess, item->getSize(&size));
    std::vector<unsigned char> bytes(size);
    EXPECT_EQ(kcomSuccess, item->copyToBuffer(bytes.data(), &size));
    all.push_back(bytes);
  }
  return all;
}

std::vector<std::vector<unsigned char>> javaByteArrays(JNIEnv* env, jobject arrays) {
  std::vector<std::vector<unsigned char>> all;
  const auto outer = static_cast<jobjectArray>(arrays);
  for (jsize index = 0; outer && index < env->GetArrayLength(outer); ++index) {
    const auto inner = static_cast<jbyteArray>(env->GetObjectArrayElement(outer, index));
    std::vector<unsigned char> bytes(size_t(env->GetArrayLength(inner)));
    env->GetByteArrayRegion(inner, 0, jsize(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    env->DeleteLocalRef(inner);
    all.push_back(bytes);
  }
  return all;
}

// The test's own second client of the server, as the administrator.
CInterfacePtr<CServer> secondClient(const CServedInstallation& served) {
  CInterfacePtr<CServer> server;
  EXPECT_EQ(1,
            CServer::openConnection(CXString(served.address().c_str()), CXString(CServedInstallation::kAdministrator),
                                    CXString(CServedInstallation::kPassword), nullptr, &server))
      << takeError();
  return server;
}

std::string hexOf(unsigned long data1) {
  char text[16];
  snprintf(text, sizeof text, "%lx", data1);
  return text;
}

class UserAdministrationNatives : public ServedBridgeTest {};

TEST_F(UserAdministrationNatives, TheAdministratorEditsFieldsUsersRolesSettingsAndDepartments) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const jobject manager = managerOf(env, server);
    ASSERT_NE(nullptr, manager) << takeException(env).message;
    const jfieldID serverField = env->GetFieldID(env->GetObjectClass(manager), "server", "Lcom/orvan/velmora/Server;");
    EXPECT_EQ(longField(env, server, "m_native"), longField(env, env->GetObjectField(manager, serverField), "m_native"))
        << "the manager's Java server wraps the connection it came from";
    EXPECT_EQ(nullptr, managerOf(env, nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);

    // Fields: the GUIDs and the data of the definitions are the class
    // library's own, the data as the host-order bytes of each definition.
    CInterfacePtr<CAuthenticationManager> own;
    ASSERT_EQ(1, nativeOf<CServer>(env, server)->getAuthenticationManager(&own)) << takeError();
    CStdSet<_GUID> expected, fields;
    ASSERT_EQ(1, own->getFieldDefinitionUIDs(&expected)) << takeError();
    const jobject guids = callMethod<jobject>(env, manager, "getFieldDefinitionGUIDs1", "()[Lcom/orvan/velmora/GUID;");
    ASSERT_EQ(1, to_GUIDSet(env, static_cast<jobjectArray>(guids), &fields));
    CStdSet<_GUID> missing(expected);
    missing.removeAll(fields);
    EXPECT_EQ(expected.size(), fields.size());
    EXPECT_TRUE(missing.isEmpty());
    CInterfacePtr<IPack> definitions;
    ASSERT_EQ(1, own->getFieldDefinitionsPack(&definitions)) << takeError();
    const auto data = javaByteArrays(env, callMethod<jobject>(env, manager, "getFieldDefinitionsData1", "()[[B"));
    EXPECT_EQ("", takeException(env).message);
    EXPECT_EQ(subPackBytes(definitions), data);
    // The server edits no field definitions: each edit carries its error.
    const jobject flag = javaGUID(env, kFlagField);
    const jobject definition = javaPack(env, definitions);
    const struct {
      const char* name;
      std::function<void()> call;
    } edits[] = {
        {"createFieldDefinition1",
         [&] {
           callMethod<jobject>(env, manager, "createFieldDefinition1", kCreateField, flag, javaText(env, "Flag"),
                               jint(kBooleanType));
         }},
        {"saveFieldDefinition1",
         [&] { callMethod<tVoid>(env, manager, "saveFieldDefinition1", kSaveField, flag, definition); }},
        {"deleteFieldDefinition1",
         [&] { callMethod<tVoid>(env, manager, "deleteFieldDefinition1", kFieldOnly, flag); }},
    };
    for (const auto& edit : edits) {
      edit.call();
      EXPECT_EQ(kUnknownCommand, takeException(env).number) << edit.name;
    }

    // Users: made, copied, saved with their settings, read and deleted.
    EXPECT_NE(nullptr, callMethod<jobject>(env, manager, "createUser1", kPackOfName, javaText(env, "temp")));
    EXPECT_NE(nullptr, callMethod<jobject>(env, manager, "duplicateUser1", kPackOfNames, javaText(env, "temp"),
                                           javaText(env, "copy")));
    EXPECT_EQ("", takeException(env).message);
    std::vector<std::string> users = namesOf(env, manager, "getUserNames1");
    EXPECT_TRUE(has(users, "temp") && has(users, "copy")) << ::testing::PrintToString(users);
    // The settings of one user copied to a list of others, also to none:
    // the list reaches the server's options store, which has no settings
    // of the new user to copy; a null in the list is refused before
    // anything is sent.
    const std::string sourceID = uniqueIDOf("temp"), targetID = uniqueIDOf("copy");
    for (const std::vector<const char*>& targets : {std::vector<const char*>{targetID.c_str()}, {}}) {
      callMethod<tVoid>(env, manager, "setUserSettings1", kSettings, javaText(env, sourceID), javaTexts(env, targets));
      const tThrown thrown = takeException(env);
      EXPECT_NE(std::string::npos, thrown.message.find("[com.orvan.velmora]"))
          << targets.size() << " " << thrown.message;
    }
    callMethod<tVoid>(env, manager, "setUserSettings1", kSettings, javaText(env, sourceID),
                      javaTexts(env, {targetID.c_str(), nullptr}));
    const tThrown refused = takeException(env);
    EXPECT_EQ(kGeneral, refused.className) << "a null setting";
    EXPECT_EQ(0, refused.number);
    // A saved pack is the user: its login-name entry renames it.
    CInterfacePtr<IPack> user =
        nativePack(env, callMethod<jobject>(env, manager, "getUserData1", kPackOfName, javaText(env, "temp")));
    ASSERT_NE(nullptr, static_cast<IPack*>(user));
    EXPECT_EQ("temp", fieldText(user, g_fidLoginName));
    putFieldText(user, g_fidLoginName, "kept");
    callMethod<tVoid>(env, manager, "saveUser1", kSaveNamed, javaText(env, "temp"), javaPack(env, user));
    EXPECT_EQ("", takeException(env).message);
    users = namesOf(env, manager, "getUserNames1");
    EXPECT_TRUE(has(users, "kept") && !has(users, "temp")) << ::testing::PrintToString(users);
    // The values of the fields asked for, one entry per user.
    CStdSet<_GUID> wanted;
    wanted.add(g_fidLoginName);
    jobjectArray wantedArray = nullptr;
    ASSERT_EQ(1, to_jGUIDArray(env, wanted, &wantedArray));
    const std::vector<std::string> listed = textsIn(
        nativePack(env, callMethod<jobject>(env, manager, "getUsersFieldValuesPack1",
                                            "([Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/utils/JPack;", wantedArray)),
        kLoginNameKey);
    EXPECT_EQ("", takeException(env).message);
    EXPECT_TRUE(has(listed, "kept") && has(listed, "copy")) << ::testing::PrintToString(listed);
    callMethod<tVoid>(env, manager, "deleteUser1", kNamed, javaText(env, "copy"));
    EXPECT_EQ("", takeException(env).message);
    EXPECT_FALSE(has(namesOf(env, manager, "getUserNames1"), "copy"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, manager, "getUserData1", kPackOfName, javaText(env, "copy")));
    EXPECT_NE("", takeException(env).className) << "a deleted user";

    // Roles: made, copied, renamed, saved and deleted.
    EXPECT_NE(nullptr, callMethod<jobject>(env, manager, "createRole1", kPackOfName, javaText(env, "Editors")));
    EXPECT_NE(nullptr, callMethod<jobject>(env, manager, "duplicateRole1", kPackOfNames, javaText(env, "Editors"),
                                           javaText(env, "Viewers")));
    callMethod<tVoid>(env, manager, "renameRole1", kTwoNames, javaText(env, "Viewers"), javaText(env, "Readers"));
    EXPECT_EQ("", takeException(env).message);
    std::vector<std::string> roles = namesOf(env, manager, "getRoleNames1");
    EXPECT_TRUE(has(roles, "Editors") && has(roles, "Readers") && !has(roles, "Viewers"))
        << ::testing::PrintToString(roles);
    const jobject role = callMethod<jobject>(env, manager, "getRoleData1", kPackOfName, javaText(env, "Readers"));
    ASSERT_NE(nullptr, role) << takeException(env).message;
    callMethod<tVoid>(env, manager, "saveRole1", kSaveNamed, javaText(env, "Readers"), role);
    callMethod<tVoid>(env, manager, "deleteRole1", kNamed, javaText(env, "Readers"));
    EXPECT_EQ("", takeException(env).message);
    EXPECT_FALSE(has(namesOf(env, manager, "getRoleNames1"), "Readers"));

    // The server's settings and mode: the installation is in advanced mode,
    // where the server refuses to switch to it again.
    EXPECT_NE(nullptr, callMethod<jobject>(env, manager, "getServerSettingsData1", kGetPack));
    EXPECT_FALSE(callMethod<jboolean>(env, manager, "isSimpleMode1", "()Z"));
    EXPECT_EQ("", takeException(env).message);
    callMethod<tVoid>(env, manager, "setAdvancedMode1", "()V");
    EXPECT_NE("", takeException(env).className);

    // Departments, read and written as the root department's pack.
    CInterfacePtr<IPack> departments = nativePack(env, callMethod<jobject>(env, manager, "getDepartments1", kGetPack));
    ASSERT_NE(nullptr, static_cast<IPack*>(departments)) << takeException(env).message;
    addDepartment(departments, "Sales");
    callMethod<tVoid>(env, manager, "setDepartments1", "(Lcom/orvan/velmora/utils/JPack;)V",
                      javaPack(env, departments));
    EXPECT_EQ("", takeException(env).message);
    EXPECT_TRUE(
        has(departmentNames(nativePack(env, callMethod<jobject>(env, manager, "getDepartments1", kGetPack))), "Sales"));

    // A finalised manager has no native one left.
    callMethod<tVoid>(env, manager, "finalizeNative1", "()V");
    EXPECT_TRUE(namesOf(env, manager, "getUserNames1").empty());
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

TEST_F(UserAdministrationNatives, EveryChangeOfTheOrdinaryUserThrowsThePermissionError) {
  addUsers();
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject clerk = connect(env, "", kClerk, kUserPassword);
    ASSERT_NE(nullptr, clerk) << takeException(env).message;
    const jobject manager = managerOf(env, clerk);
    ASSERT_NE(nullptr, manager) << takeException(env).message;
    const jobject departments = javaPack(env, [] {
      CInterfacePtr<IPack> root;
      EXPECT_EQ(kcomSuccess, createRecPackInstance(&root));
      return root;
    }());
    const struct {
      const char* name;
      std::function<void()> call;
    } changes[] = {
        {"createUser1", [&] { callMethod<jobject>(env, manager, "createUser1", kPackOfName, javaText(env, "x")); }},
        {"deleteUser1", [&] { callMethod<tVoid>(env, manager, "deleteUser1", kNamed, javaText(env, kLapsed)); }},
        {"duplicateUser1",
         [&] {
           callMethod<jobject>(env, manager, "duplicateUser1", kPackOfNames, javaText(env, kLapsed),
                               javaText(env, "y"));
         }},
        {"createRole1", [&] { callMethod<jobject>(env, manager, "createRole1", kPackOfName, javaText(env, "R")); }},
        {"renameRole1",
         [&] { callMethod<tVoid>(env, manager, "renameRole1", kTwoNames, javaText(env, "A"), javaText(env, "B")); }},
        {"deleteRole1", [&] { callMethod<tVoid>(env, manager, "deleteRole1", kNamed, javaText(env, "A")); }},
        {"setAdvancedMode1", [&] { callMethod<tVoid>(env, manager, "setAdvancedMode1", "()V"); }},
        {"setDepartments1",
         [&] {
           callMethod<tVoid>(env, manager, "setDepartments1", "(Lcom/orvan/velmora/utils/JPack;)V", departments);
         }},
    };
    for (const auto& change : changes) {
      change.call();
      const tThrown thrown = takeException(env);
      EXPECT_EQ(kNoAdministrationRights, thrown.number) << change.name << ": " << thrown.message;
      EXPECT_EQ("VelmoraComponents", thrown.module) << change.name;
    }
  });
}

// The server tells each client of the changes made through its own
// manager; the test's second client only sees that another manager's
// events reach Java with that manager's address, not with the first's.
TEST_F(UserAdministrationNatives, ChangesReachTheFireMethodsWithTheAddressOfTheManagerThatHeardThem) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const jobject manager = managerOf(env, server);
    ASSERT_NE(nullptr, manager) << takeException(env).message;
    const std::string source = std::to_string(longField(env, manager, "m_native"));
    const jobject log = eventLogOf(env, kManagerEvents);
    ASSERT_NE(nullptr, log);

    callMethod<jobject>(env, manager, "createUser1", kPackOfName, javaText(env, "newbie"));
    EXPECT_TRUE(awaitLogged(env, log, "item " + source + " 0 0 newbie null"));
    callMethod<jobject>(env, manager, "createRole1", kPackOfName, javaText(env, "Old"));
    callMethod<tVoid>(env, manager, "renameRole1", kTwoNames, javaText(env, "Old"), javaText(env, "New"));
    EXPECT_EQ("", takeException(env).message);
    EXPECT_TRUE(awaitLogged(env, log, "item " + source + " 1 2 Old New"));
    CInterfacePtr<IPack> departments = nativePack(env, callMethod<jobject>(env, manager, "getDepartments1", kGetPack));
    ASSERT_NE(nullptr, static_cast<IPack*>(departments));
    addDepartment(departments, "Sales");
    callMethod<tVoid>(env, manager, "setDepartments1", "(Lcom/orvan/velmora/utils/JPack;)V",
                      javaPack(env, departments));
    EXPECT_TRUE(awaitLogged(env, log, "departments " + source));
    // The server edits no field definitions, so a field's event goes out on
    // the class-wide channel as the manager sends what it hears.
    CAuthenticationManager* const native = nativeOf<CAuthenticationManager>(env, manager);
    CAuthenticationManager::g_updateSourceUserManagement.notifyFieldDeleted(native, kFlagField);
    EXPECT_TRUE(awaitLogged(env, log, "field " + source + " 3 " + hexOf(kFlagField.Data1)));

    // What a fire method throws loses that event only: the change stands,
    // and the next event arrives.
    takeLogged(env, log);
    throwInFire(env, log, "fireUserRoleItemEvent");
    callMethod<jobject>(env, manager, "createUser1", kPackOfName, javaText(env, "unheard"));
    EXPECT_EQ("", takeException(env).message);
    addDepartment(departments, "Support");
    callMethod<tVoid>(env, manager, "setDepartments1", "(Lcom/orvan/velmora/utils/JPack;)V",
                      javaPack(env, departments));
    EXPECT_TRUE(awaitLogged(env, log, "departments " + source));
    throwInFire(env, log, nullptr);
    callMethod<jobject>(env, manager, "createRole1", kPackOfName, javaText(env, "Heard"));
    EXPECT_TRUE(awaitLogged(env, log, "item " + source + " 1 0 Heard null"));
    EXPECT_TRUE(has(namesOf(env, manager, "getUserNames1"), "unheard"));

    // Another client's manager: its events carry its own address.
    CInterfacePtr<CServer> second = secondClient(served);
    ASSERT_NE(nullptr, static_cast<CServer*>(second));
    CInterfacePtr<CAuthenticationManager> other;
    ASSERT_EQ(1, second->getAuthenticationManager(&other)) << takeError();
    CInterfacePtr<IPack> made;
    ASSERT_EQ(1, other->createUser(CXString("elsewhere"), &made)) << takeError();
    const CAuthenticationManager* const otherNative = other;
    EXPECT_TRUE(awaitLogged(env, log,
                            "item " + std::to_string(reinterpret_cast<intptr_t>(otherNative)) + " 0 0 elsewhere null"));
    const std::vector<std::string> lines = takeLogged(env, log);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("unheard") != std::string::npos;
    })) << ::testing::PrintToString(lines);
    other = nullptr;
    second->reset();
  });
}

}  // namespace
