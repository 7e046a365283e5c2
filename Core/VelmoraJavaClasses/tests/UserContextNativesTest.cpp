// The natives of UserContext, called from Java: the context of a local
// session (an administrator without a user record), and against the
// project's own server program (ServedBridgeTest.h) the contexts of the
// administrator and of an ordinary user in two roles whose user record
// holds values of every kind. Every permission and set-name answer is
// compared with the class library's for the same context.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAuthenticationManager.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CStringEnumFieldValue.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "CXString.h"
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

// JNI names classes with slashes. The descriptors below must match the Java declarations exactly,
// because a lookup with another signature finds no method.
constexpr char kSessionClass[] = "com/orvan/velmora/VelmoraSession";
constexpr char kManagerClass[] = "com/orvan/velmora/usermanagement/AuthenticationManager";
constexpr char kGetContext[] = "()Lcom/orvan/velmora/UserContext;";
constexpr char kFieldValue[] = "(Lcom/orvan/velmora/GUID;I)Ljava/lang/Object;";
// Shared by getPermissions1 and the natives of kSetNatives, which all take a catalog and return an
// array of strings.
constexpr char kCatalogNames[] = "(Lcom/orvan/velmora/Catalog;)[Ljava/lang/String;";
// The permission comes first and the catalog second. The variants for an item and for a collection
// have descriptors of their own, written out where they are called.
constexpr char kCatalogPermission[] = "(Ljava/lang/String;Lcom/orvan/velmora/Catalog;)Z";
// The language passed with a field value. It matters for the string enumeration, where language 0
// gives the number and this one gives the text.
constexpr unsigned kEnglish = 1;
// The values of the ordinary user's record (addUsers).
constexpr double kWidth = 2.5;
constexpr int kPageNumber = 42;
// Seconds, as setDateValue takes them and to_date gives them back. The number is below 2147483647,
// so it also fits a signed 32-bit integer.
constexpr unsigned kExpiry = 1900000000;
constexpr int kBuiltInMethod = 1;
// The class library's error for a context without user record.
constexpr int kNoUserRecord = 54;
// A field no user record has.
constexpr _GUID kNoSuchField = {0x5EED0319, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
// The roles of the ordinary user.
constexpr const char* kRoles[] = {"Editors", "Viewers"};
// A catalog permission that no role grants, and one that nothing names.
const char* const kPermissions[] = {"$DeleteItem", "$NoSuchPermission"};

// The ten set-name natives and the kinds they ask for.
const struct {
  const char* method;
  // Passed to getSetNames for the expected answer, so a wrong pairing with `method` would compare
  // two different questions.
  u32 kind;
} kSetNatives[] = {
    {"getRecordViewSetNames1", "RCVW"_4cc},    {"getCategoryViewSetNames1", "CTVW"_4cc},
    {"getAssetHandlingSetNames1", "AHST"_4cc}, {"getAssetActionNames1", "AASt"_4cc},
    {"getRecordQueryNames1", "RQry"_4cc},      {"getCategoryQueryNames1", "CQry"_4cc},
    {"getMetadataTemplateNames1", "MDTL"_4cc}, {"getPrintSetNames1", "PrtS"_4cc},
    {"getRecordFilterNames1", "RecF"_4cc},     {"getPermissionTemplateNames1", "PeTL"_4cc},
};

// Both overloads drop order and duplicates, so that a Java array and a library set can be compared
// by content alone.
std::set<std::string> asSet(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

// A set that gives no iterator comes out empty here and then equals an empty Java array. Callers
// therefore check the library call that filled the set before they compare.
std::set<std::string> asSet(const CStdSet<CXString>& texts) {
  std::set<std::string> out;
  CStdSet<CXString>::CIterator it;
  if (!texts.iterator(&it)) return out;
  // `text` is refilled by each next(), and the loop ends when next() returns zero.
  for (CXString text; it.next(&text);) out.insert(text.getUTF8String());
  return out;
}

// Builds the form in which getRoleUIDs1 reports a role: "R:", the UID of the built-in
// authentication method, a colon and the role name, thus "R:<uid>:Editors". A user's ID has the
// same shape with "U:" in front.
std::string roleID(const char* role) {
  return (CXString("R:") + CXString(AUTHENTICATION_METHOD_UID_BUILTIN) + ":" + role).getUTF8String();
}

// An exception is recorded as a failure and taken here, but the context is returned even when it
// is null, so the caller has to check it before use.
jobject contextOfSession(JNIEnv* env, jobject session) {
  const jobject context = callMethod<jobject>(env, session, "getUserContext1", kGetContext);
  EXPECT_EQ("", takeException(env).message);
  return context;
}

// A server connection reaches its context through its session, so this takes one step more than
// the local case and then shares its exception check.
jobject contextOfServer(JNIEnv* env, jobject server) {
  return contextOfSession(
      env, callMethod<jobject>(env, server, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;"));
}

// Reads a boolean field of the Java object itself and calls no native, so it shows what was stored
// in the object when the context was made. The field must exist under that name with type "Z",
// since the ID is used unchecked.
bool flagOf(JNIEnv* env, jobject context, const char* field) {
  return env->GetBooleanField(context, env->GetFieldID(env->GetObjectClass(context), field, "Z"));
}

// Leaves an exception pending on purpose: the callers use takeException to tell a null that is an
// answer from a null that comes with an error.
jobject fieldValue(JNIEnv* env, jobject context, const _GUID& field, unsigned language) {
  return callMethod<jobject>(env, context, "getFieldValue1", kFieldValue, javaGUID(env, field), jint(language));
}

// The user record's values of the ordinary user, one of each kind.
void writeValues(const char* login, CRecordItem* user) {
  // The callback is given the login along with the record. Records of other logins stay as they
  // are, so only the ordinary user has these values.
  if (std::string(login) != kClerk) return;
  EXPECT_EQ(1, user->setBooleanValue(g_fidLoginActive, 1)) << takeError();
  EXPECT_EQ(1, user->setRealValue(g_fidWidth, kWidth)) << takeError();
  EXPECT_EQ(1, user->setInt32Value(g_fidPageNumber, kPageNumber)) << takeError();
  EXPECT_EQ(1, user->setDateValue(g_fidLoginExpirationDate, kExpiry)) << takeError();
  CInterfacePtr<CStringEnumFieldValue> method;
  // An enumeration value is an object: it is fetched from the record, given its number and then
  // stored again. The fetch is a fatal check because the next line dereferences the pointer.
  ASSERT_EQ(1, user->getStringEnumValue(g_fidAuthenticationMethod, &method)) << takeError();
  EXPECT_EQ(1, method->setID(kBuiltInMethod)) << takeError();
  EXPECT_EQ(1, user->setStringEnumValue(g_fidAuthenticationMethod, method)) << takeError();
}

// Makes the roles and gives them to the ordinary user, as the
// administrator, through the Java user administration.
void assignRoles(JNIEnv* env, jobject administrator) {
  // The manager is obtained for the administrator's connection, so the roles are created and the
  // user is saved with that connection's rights.
  const jobject manager = callStatic<jobject>(
      env, kManagerClass, "getAuthenticationManager1",
      "(Lcom/orvan/velmora/Server;)Lcom/orvan/velmora/usermanagement/AuthenticationManager;", administrator);
  ASSERT_NE(nullptr, manager) << takeException(env).message;
  CInterfacePtr<IPack> roles;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&roles));
  // Each role is created on the server before its name goes into the list, so the list saved with
  // the user names only roles whose creation raised no exception.
  for (const char* role : kRoles) {
    callMethod<jobject>(env, manager, "createRole1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
                        javaText(env, role));
    ASSERT_EQ("", takeException(env).message) << role;
    ASSERT_EQ(kcomSuccess, roles->appendString(CXString(role)));
  }
  CInterfacePtr<IPack> user;
  // The user's data is read first and only the role list is put into it, so what goes back to
  // saveUser1 is otherwise the data as it was read.
  const jobject read = callMethod<jobject>(
      env, manager, "getUserData1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;", javaText(env, kClerk));
  ASSERT_EQ(1, to_IPack(env, read, &user)) << takeException(env).message;
  ASSERT_EQ(kcomSuccess, user->putPack("Rols"_4cc, roles));
  jobject saved = nullptr;
  // The changed pack is native, so it needs a Java wrapper before it can be passed to saveUser1.
  ASSERT_EQ(1, to_JPack(env, user, &saved));
  callMethod<tVoid>(env, manager, "saveUser1", "(Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;)V",
                    javaText(env, kClerk), saved);
  ASSERT_EQ("", takeException(env).message);
}

// Each permission and set-name native on `catalog` (a Java Catalog of the
// native `native`) answers as the class library does for `context`.
void expectLibraryAnswers(JNIEnv* env, jobject javaContext, CUserContext* context, jobject catalog, CCatalog* native,
                          const std::string& who) {
  // `context` must be the native object behind `javaContext`, or one that answers alike. The
  // library returns an int and Java a jboolean, so both are reduced to bool before they are
  // compared.
  for (const char* permission : kPermissions) {
    EXPECT_EQ(context->hasPermission(CXString(permission), native) != 0,
              bool(callMethod<jboolean>(env, javaContext, "hasPermission1", kCatalogPermission,
                                        javaText(env, permission), catalog)))
        << who << " " << permission;
    EXPECT_EQ("", takeException(env).message) << who << " " << permission;
  }
  CStdSet<CXString> expected;
  // The return value reports success and the names arrive in `expected`. The check is fatal
  // because a set left unfilled by a failure would be a false expectation.
  ASSERT_EQ(1, context->getAllPermissions(native, &expected)) << takeError();
  EXPECT_EQ(asSet(expected),
            asSet(javaStrings(env, callMethod<jobject>(env, javaContext, "getPermissions1", kCatalogNames, catalog))))
      << who;
  // The library's preselection is what Java calls the live filter. The answer comes through the
  // out parameter, apart from the success code, so a failed call is not mistaken for "no filter".
  int preselection = 0;
  ASSERT_EQ(1, context->hasRecordPreselection(native, &preselection)) << takeError();
  EXPECT_EQ(preselection != 0, bool(callMethod<jboolean>(env, javaContext, "hasRecordLiveFilter1",
                                                         "(Lcom/orvan/velmora/Catalog;)Z", catalog)))
      << who;
  // Each native is compared with the library's answer for the kind in its own row. The method name
  // in the messages tells which of the ten rows differs.
  for (const auto& row : kSetNatives) {
    CStdSet<CXString> names;
    ASSERT_EQ(1, context->getSetNames(native, row.kind, &names)) << row.method << " " << takeError();
    EXPECT_EQ(asSet(names),
              asSet(javaStrings(env, callMethod<jobject>(env, javaContext, row.method, kCatalogNames, catalog))))
        << who << " " << row.method;
    // Taking the exception inside the loop charges it to the native that raised it and leaves none
    // pending for the next JNI call.
    EXPECT_EQ("", takeException(env).message) << who << " " << row.method;
  }
}

// Adds nothing to its base. It gives the two tests below their suite name and the base's setup.
class UserContextNatives : public ServedBridgeTest {};

// Starts a session without a server, checks its context's flags, session and roles, then the
// failing calls, then the rights in a local catalog. Finalising comes last because the context is
// unusable afterwards.
TEST_F(UserContextNatives, TheLocalSessionsContextIsAnAdministratorWithoutAUserRecord) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject session = newObject(env, kSessionClass, "()V");
    // The Java constructor alone is not enough: initNative1 has to succeed before the session is
    // asked for its context.
    ASSERT_TRUE(callMethod<jboolean>(env, session, "initNative1", "()Z")) << takeException(env).message;
    const jobject context = contextOfSession(env, session);
    ASSERT_NE(nullptr, context);
    EXPECT_FALSE(flagOf(env, context, "guest"));
    EXPECT_TRUE(flagOf(env, context, "admin"));
    // Compares the native pointers held by the two Java session objects. Two different Java
    // objects may stand for one native session, so object identity is not what is tested.
    EXPECT_EQ(
        longField(env, session, "m_native"),
        longField(env, callMethod<jobject>(env, context, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;"),
                  "m_native"));
    EXPECT_TRUE(javaStrings(env, callMethod<jobject>(env, context, "getRoleUIDs1", "()[Ljava/lang/String;")).empty());
    // An administrator is granted even a permission that nothing names, so true is the expected
    // answer here, not an error.
    EXPECT_TRUE(callMethod<jboolean>(env, context, "hasServerPermission1", "(Ljava/lang/String;)Z",
                                     javaText(env, "$NoSuchPermission")));
    EXPECT_EQ("", takeException(env).message);

    // No user record: each field native fails with the class library's
    // error; a missing argument fails before it is asked.
    const std::function<void()> fieldCalls[] = {
        [&] { fieldValue(env, context, g_fidLoginName, kEnglish); },
        [&] {
          callMethod<jint>(env, context, "getFieldType1", "(Lcom/orvan/velmora/GUID;)I", javaGUID(env, g_fidLoginName));
        },
        [&] {
          callMethod<jobject>(env, context, "findFieldByName1", "(Ljava/lang/String;)Lcom/orvan/velmora/GUID;",
                              javaText(env, "Login name"));
        },
    };
    // Each call leaves its exception pending, and takeException then yields the number: 54 for the
    // value, the type and the search by name alike.
    for (const auto& call : fieldCalls) {
      call();
      EXPECT_EQ(kNoUserRecord, takeException(env).number);
    }
    // For missing arguments the exception's class is checked, not a number, since the failure
    // arises before the class library is asked.
    callMethod<jboolean>(env, context, "hasServerPermission1", "(Ljava/lang/String;)Z", nullptr);
    EXPECT_EQ(kGeneral, takeException(env).className) << "no permission";
    callMethod<jboolean>(env, context, "hasPermission1", kCatalogPermission, javaText(env, "$DeleteItem"), nullptr);
    EXPECT_EQ(kGeneral, takeException(env).className) << "no catalog";
    // A catalog of the session: the administrator's rights and sets there.
    tRecords local = openRecords(root.path("Local.vkf"));
    ASSERT_TRUE(local.records);
    // The session opens the same file that openRecords has opened. The Java side thus works on the
    // session's catalog while the expected answers come from `local.catalog`.
    const jobject catalog =
        callMethod<jobject>(env, session, "openCatalog1", "(Ljava/lang/String;)Lcom/orvan/velmora/Catalog;",
                            javaText(env, root.path("Local.vkf")));
    ASSERT_NE(nullptr, catalog) << takeException(env).message;
    expectLibraryAnswers(env, context, nativeOf<CUserContext>(env, context), catalog, local.catalog, "local");
    // A fixed expectation beside the comparison: if library and native both wrongly refused, the
    // comparison alone would still pass.
    EXPECT_TRUE(callMethod<jboolean>(env, context, "hasPermission1", kCatalogPermission, javaText(env, "$DeleteItem"),
                                     catalog));

    // After this the Java object has no native context behind it. A further call must throw an
    // exception and not use the old pointer, so nothing else may be tested on this context below.
    callMethod<tVoid>(env, context, "finalizeNative1", "()V");
    callMethod<jobject>(env, context, "getLoginName1", "()Ljava/lang/String;");
    EXPECT_EQ(kGeneral, takeException(env).className) << "finalised";
  });
}

// Prepares the user's record and roles, connects as that user, and then checks identity, field
// values, field lookup and rights in turn. Expected values are either the constants written into
// the record or answers of the native context behind the Java one.
TEST_F(UserContextNatives, TheUsersRecordRolesAndRightsAreTheClassLibrarysAnswers) {
  // Runs before the Java process starts, so the record already holds its values when the ordinary
  // user connects.
  addUsers(writeValues);
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject admin = administrator(env);
    ASSERT_NE(nullptr, admin);
    // Has to come before the ordinary user connects, because the context of that connection is
    // expected to report both roles.
    assignRoles(env, admin);
    const jobject clerk = connect(env, "", kClerk, kUserPassword);
    ASSERT_NE(nullptr, clerk) << takeException(env).message;
    const jobject context = contextOfServer(env, clerk);
    ASSERT_NE(nullptr, context);
    // The object that the Java context wraps. Asking it directly gives the expected answers for
    // the same user, roles and connection.
    CUserContext* const native = nativeOf<CUserContext>(env, context);
    EXPECT_FALSE(flagOf(env, context, "guest"));
    EXPECT_FALSE(flagOf(env, context, "admin"));
    EXPECT_EQ(kClerk, javaString(env, callMethod<jobject>(env, context, "getLoginName1", "()Ljava/lang/String;")));
    EXPECT_EQ("U:" + CXString(AUTHENTICATION_METHOD_UID_BUILTIN).getUTF8String() + ":" + kClerk,
              javaString(env, callMethod<jobject>(env, context, "getUniqueUserID1", "()Ljava/lang/String;")));
    // Compared as a set, so the order in which the roles are reported does not matter.
    EXPECT_EQ((std::set<std::string>{roleID(kRoles[0]), roleID(kRoles[1])}),
              asSet(javaStrings(env, callMethod<jobject>(env, context, "getRoleUIDs1", "()[Ljava/lang/String;"))));

    // The record's values by the field's kind.
    jobject value = fieldValue(env, context, g_fidLoginName, kEnglish);
    // The placeholder avoids asking a null reference for its class and makes the failure message
    // readable.
    EXPECT_EQ("java.lang.String", value ? className(env, value) : "<null>");
    EXPECT_EQ(kClerk, javaString(env, value));
    value = fieldValue(env, context, g_fidLoginActive, kEnglish);
    // Fatal, unlike most comparisons around it, because the following lines call methods on the
    // value and a null object cannot be used for that.
    ASSERT_NE(nullptr, value) << takeException(env).message;
    EXPECT_EQ("java.lang.Boolean", className(env, value));
    EXPECT_TRUE(callMethod<jboolean>(env, value, "booleanValue", "()Z"));
    value = fieldValue(env, context, g_fidPageNumber, kEnglish);
    ASSERT_NE(nullptr, value) << takeException(env).message;
    EXPECT_EQ("java.lang.Integer", className(env, value));
    EXPECT_EQ(kPageNumber, callMethod<jint>(env, value, "intValue", "()I"));
    value = fieldValue(env, context, g_fidWidth, kEnglish);
    ASSERT_NE(nullptr, value) << takeException(env).message;
    EXPECT_EQ("java.lang.Double", className(env, value));
    // Exact comparison is right here: 2.5 has an exact binary representation, so no rounding can
    // creep in between record and Java.
    EXPECT_EQ(kWidth, callMethod<jdouble>(env, value, "doubleValue", "()D"));
    value = fieldValue(env, context, g_fidLoginExpirationDate, kEnglish);
    ASSERT_NE(nullptr, value) << takeException(env).message;
    EXPECT_EQ("java.util.Date", className(env, value));
    unsigned seconds = 0;
    // Converts the Java date back to whole seconds, the unit in which the value was written, so
    // 1900000000 must come out unchanged.
    EXPECT_EQ(1, to_date(env, value, &seconds));
    EXPECT_EQ(kExpiry, seconds);
    // A string enumeration: its value for language 0, its text otherwise.
    value = fieldValue(env, context, g_fidAuthenticationMethod, 0);
    ASSERT_NE(nullptr, value) << takeException(env).message;
    EXPECT_EQ("java.lang.Integer", className(env, value));
    // With language 0 the enumeration gives the number that writeValues set, here 1, as an
    // Integer.
    EXPECT_EQ(kBuiltInMethod, callMethod<jint>(env, value, "intValue", "()I"));
    CXString methodText;
    // The expected text is asked of the library and not written out here, so the test does not
    // depend on the wording of the enumeration's English label.
    ASSERT_EQ(1, native->getFieldValue(g_fidAuthenticationMethod, kEnglish, &methodText)) << takeError();
    value = fieldValue(env, context, g_fidAuthenticationMethod, kEnglish);
    ASSERT_NE(nullptr, value) << takeException(env).message;
    EXPECT_EQ("java.lang.String", className(env, value));
    EXPECT_EQ(methodText.getUTF8String(), javaString(env, value));
    // Null without an exception: a picture, a binary value, an empty text.
    for (const _GUID* field : {&g_fidThumbnail, &g_fidAssetReference, &g_fidNotes}) {
      // Both checks are needed: null alone would also be returned by a failing call, and the empty
      // class name shows that no exception was raised.
      EXPECT_EQ(nullptr, fieldValue(env, context, *field, kEnglish));
      EXPECT_EQ("", takeException(env).className);
    }
    // A field that the user record lacks throws the class library's error.
    EXPECT_EQ(nullptr, fieldValue(env, context, kNoSuchField, kEnglish));
    // The counterpart of the loop above: again null, but this time with an error number. Only the
    // pending exception tells the two cases apart.
    EXPECT_NE(0, takeException(env).number);

    // The fields by name, with their names and types.
    const jobject found = callMethod<jobject>(
        env, context, "findFieldByName1", "(Ljava/lang/String;)Lcom/orvan/velmora/GUID;", javaText(env, "Login name"));
    _GUID foundField{};
    // `found` is converted back to a native GUID and compared with the field's identifier. The
    // name query below goes the other way, from identifier to "Login name".
    ASSERT_EQ(1, to_GUID(env, found, &foundField)) << takeException(env).message;
    EXPECT_TRUE(foundField == g_fidLoginName);
    EXPECT_EQ("Login name", javaString(env, callMethod<jobject>(env, context, "getFieldName1",
                                                                "(Lcom/orvan/velmora/GUID;I)Ljava/lang/String;",
                                                                javaGUID(env, g_fidLoginName), jint(kEnglish))));
    // These type numbers are written out and not asked of the library: 0 for the login name, 3 for
    // the width, 7 for the enumeration and 6 for the picture. A change in the numbering Java sees
    // would therefore show up here.
    for (const auto& [field, type] : {std::pair{&g_fidLoginName, 0}, std::pair{&g_fidWidth, 3},
                                      std::pair{&g_fidAuthenticationMethod, 7}, std::pair{&g_fidThumbnail, 6}}) {
      EXPECT_EQ(type,
                callMethod<jint>(env, context, "getFieldType1", "(Lcom/orvan/velmora/GUID;)I", javaGUID(env, *field)));
    }
    EXPECT_EQ("", takeException(env).message);

    // Rights in a catalog, for the ordinary user and the administrator,
    // against the catalog object of the administrator's connection. The
    // administrator may use the installation's one asset-handling set and
    // there are no sets of the other kinds, so a set-name native that asked
    // for another kind than its own would answer apart from the library.
    int sample = 0;
    // A server's catalog is opened by its number, whereas the local session above opens one by
    // path. The ID is looked up by name first, and the check is fatal because `sample` stays 0
    // otherwise.
    ASSERT_EQ(1, nativeOf<CServer>(env, admin)->findCatalogID(CXString(CServedInstallation::kCatalog), &sample));
    const jobject catalog =
        callMethod<jobject>(env, admin, "openCatalog1", "(I)Lcom/orvan/velmora/Catalog;", jint(sample));
    ASSERT_NE(nullptr, catalog) << takeException(env).message;
    CCatalog* const nativeCatalog = nativeOf<CCatalog>(env, catalog);
    const jobject adminContext = contextOfServer(env, admin);
    expectLibraryAnswers(env, context, native, catalog, nativeCatalog, "clerk");
    expectLibraryAnswers(env, adminContext, nativeOf<CUserContext>(env, adminContext), catalog, nativeCatalog,
                         "administrator");
    // Makes sure that at least one comparison of set names was not between two empty sets, which
    // would pass whatever kind the native asked for.
    EXPECT_FALSE(
        javaStrings(env, callMethod<jobject>(env, adminContext, "getAssetHandlingSetNames1", kCatalogNames, catalog))
            .empty());
    // The same permission on the same catalog is refused to the ordinary user and granted to the
    // administrator below, so a native with a constant answer fails one of the two. The refusal
    // must also come without an exception.
    EXPECT_FALSE(
        callMethod<jboolean>(env, context, "hasPermission1", kCatalogPermission, javaText(env, "$DeleteItem"), catalog))
        << "a refusal is an answer";
    EXPECT_EQ("", takeException(env).className);
    EXPECT_TRUE(callMethod<jboolean>(env, adminContext, "hasPermission1", kCatalogPermission,
                                     javaText(env, "$DeleteItem"), catalog));

    // An item and a collection, of a local catalog of the case.
    tRecords local = openRecords(root.path("Local.vkf"));
    ASSERT_TRUE(local.records);
    // The record is saved in the local catalog and wrapped for Java, so the item variant of the
    // permission check has an object to ask about.
    CInterfacePtr<CRecordItem> record = local.saved("probe");
    ASSERT_TRUE(record);
    const jobject item = javaItem(env, record);
    ASSERT_NE(nullptr, item);
    using tCreateCollection = int (*)(JNIEnv*, CItemCollection*, jobject*);
    // The function is fetched from the bridge by name and cast to the type declared above. Nothing
    // checks that cast, so the type has to be kept in step with the function's real signature.
    const auto createCollection = bridgeFunction<tCreateCollection>("createJava_ItemCollection");
    ASSERT_NE(nullptr, createCollection);
    // A plain pointer of this type selects the collection overload of hasPermission below, just as
    // the cast to CItem selects the item overload.
    CItemCollection* const records = local.records;
    jobject collection = nullptr;
    ASSERT_EQ(1, createCollection(env, records, &collection));
    for (const char* permission : kPermissions) {
      // In Java the overloads have separate native names: hasPermission2 takes an item and
      // hasPermission3 a collection. Each is compared with the library overload for the same
      // object.
      EXPECT_EQ(
          native->hasPermission(CXString(permission), static_cast<CItem*>(record)) != 0,
          bool(callMethod<jboolean>(env, context, "hasPermission2", "(Ljava/lang/String;Lcom/orvan/velmora/Item;)Z",
                                    javaText(env, permission), item)))
          << permission;
      EXPECT_EQ(native->hasPermission(CXString(permission), records) != 0,
                bool(callMethod<jboolean>(env, context, "hasPermission3",
                                          "(Ljava/lang/String;Lcom/orvan/velmora/ItemCollection;)Z",
                                          javaText(env, permission), collection)))
          << permission;
      EXPECT_EQ("", takeException(env).message) << permission;
    }
    // A null object must raise an exception and not come back as a plain refusal, since false
    // alone would look like a valid answer.
    callMethod<jboolean>(env, context, "hasPermission2", "(Ljava/lang/String;Lcom/orvan/velmora/Item;)Z",
                         javaText(env, "$DeleteItem"), nullptr);
    EXPECT_EQ(kGeneral, takeException(env).className) << "no item";
    callMethod<jboolean>(env, context, "hasPermission3", "(Ljava/lang/String;Lcom/orvan/velmora/ItemCollection;)Z",
                         javaText(env, "$DeleteItem"), nullptr);
    EXPECT_EQ(kGeneral, takeException(env).className) << "no collection";

    // Rights in a role's catalog and on the server.
    const std::string catalogName = CServedInstallation::kCatalog;
    for (const char* permission : kPermissions) {
      // The argument order differs between the two sides: the library takes the catalog name and
      // then the permission, the Java method the permission and then the catalog name. Both are
      // strings, so no compiler would notice a swap.
      EXPECT_EQ(
          native->hasPermissionInRole(CXString(catalogName.c_str()), CXString(permission)) != 0,
          bool(callMethod<jboolean>(env, context, "hasPermissionInRole1", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    javaText(env, permission), javaText(env, catalogName))))
          << permission;
      EXPECT_EQ(native->hasServerPermission(CXString(permission)) != 0,
                bool(callMethod<jboolean>(env, context, "hasServerPermission1", "(Ljava/lang/String;)Z",
                                          javaText(env, permission))))
          << permission;
    }
    CStdSet<CXString> serverPermissions;
    // The whole set of server permissions is compared as well, because the loop above asks about
    // two names only.
    ASSERT_EQ(1, native->getAllServerPermissions(&serverPermissions)) << takeError();
    EXPECT_EQ(
        asSet(serverPermissions),
        asSet(javaStrings(env, callMethod<jobject>(env, context, "getServerPermissions1", "()[Ljava/lang/String;"))));
    EXPECT_EQ("", takeException(env).message);
    // Gives up this reference to the record while `local`, which it was obtained from, still
    // exists.
    record = nullptr;
  });
}

}  // namespace
