// The natives of Server, called from Java, against the project's own
// server program (ServedBridgeTest.h): logins, the catalog list, the
// catalogs opened through a connection and the catalog administration.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "FreeLoopbackPort.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "ServedBridgeTest.h"
#include "ServedInstallation.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "jniConversions.h"

namespace fs = std::filesystem;

namespace {

constexpr char kExceptions[] = "com.orvan.velmora.exceptions.";
// The class library's error for a user who is no administrator.
constexpr int kNotAdministrator = 45223;
// A template whose layout the catalog refuses: a field of a type that
// does not exist.
constexpr char kRefusedTemplate[] = "Refused";
constexpr char kRefusedLayout[] =
    "<ns:list ns:key=\"ReFL\"><ns:record><ns:guid ns:key=\"GUID\">{5EED0310-0000-4000-8000-0000000000F1}</ns:guid>"
    "<ns:int32 ns:key=\"FTyp\">77</ns:int32><ns:int32 ns:key=\"Flgs\">0</ns:int32>"
    "<ns:int32 ns:key=\"VInt\">0</ns:int32></ns:record></ns:list>";
// The engine's error for the field type it does not know.
constexpr int kEngineRefusal = 1003;
// The transport's failure to reach an address where nothing listens.
constexpr int kConnectFailed = 23;
// The catalog selector of the engine's catalogs.
constexpr _GUID kEngineSelector = {0x3AB9CAD0, 0x430A, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class ServerNatives : public ServedBridgeTest {
 protected:
  void beforeStart() override { addTemplate(kRefusedTemplate, kRefusedLayout); }

  // Adds a catalog template to the server's options (the XML file is the
  // options' file of record; the binary cache beside it goes).
  void addTemplate(const char* name, const char* layout) {
    const std::string templates = served.root() + "/conf/Options/Server/CatalogTemplates";
    std::string xml = fileText(templates + ".xml");
    const size_t end = xml.rfind("</ns:list>");
    ASSERT_NE(std::string::npos, end);
    xml.insert(end, std::string("<ns:record><ns:string ns:key=\"SNam\">") + name +
                        "</ns:string><ns:int32 ns:key=\"Vers\">525570</ns:int32><ns:record ns:key=\"Layo\">" + layout +
                        "</ns:record></ns:record>");
    std::ofstream(templates + ".xml", std::ios::binary | std::ios::trunc) << xml;
    std::error_code ignored;
    fs::remove(templates + ".pack", ignored);
  }
};

std::set<int> catalogIDs(JNIEnv* env, jobject server, bool onlyShared, bool onlyWebShared) {
  const auto ids = static_cast<jintArray>(
      callMethod<jobject>(env, server, "getCatalogIDs1", "(ZZ)[I", jboolean(onlyShared), jboolean(onlyWebShared)));
  EXPECT_EQ("", takeException(env).className);
  std::vector<jint> values(ids ? size_t(env->GetArrayLength(ids)) : 0);
  if (ids) env->GetIntArrayRegion(ids, 0, jsize(values.size()), values.data());
  return std::set<int>(values.begin(), values.end());
}

CInterfacePtr<IPack> catalogInfo(JNIEnv* env, jobject server, int id) {
  CInterfacePtr<IPack> info;
  const jobject jpack =
      callMethod<jobject>(env, server, "getCatalogInfo1", "(I)Lcom/orvan/velmora/utils/JPack;", jint(id));
  EXPECT_EQ("", takeException(env).className);
  EXPECT_EQ(1, to_IPack(env, jpack, &info));
  return info;
}

std::string infoText(IPack* info, u32 key) {
  CXString value;
  return info && !comFailed(info->getString(key, &value)) ? value.getUTF8String() : "<none>";
}

int infoFlag(IPack* info, u32 key) {
  int value = -1;
  return info && !comFailed(info->getBool(key, &value)) ? value : -1;
}

int findCatalog(JNIEnv* env, jobject server, const char* name) {
  return callMethod<jint>(env, server, "findCatalogID1", "(Ljava/lang/String;)I", javaText(env, name));
}

TEST_F(ServerNatives, LoginsGiveConnectionsOrTheExceptionOfTheirFailure) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // The client GUID after the colon, or the class library's own.
    for (const char* client : {"x:{5EED0310-0000-4000-8000-000000000001}", "x", "x:", ""}) {
      const jobject server = connect(env, client, CServedInstallation::kAdministrator, CServedInstallation::kPassword);
      EXPECT_EQ("", takeException(env).className) << client;
      ASSERT_NE(nullptr, server) << client;
      EXPECT_EQ(served.address(),
                javaString(env, callMethod<jobject>(env, server, "getServerAddress1", "()Ljava/lang/String;")));
      callMethod<tVoid>(env, server, "isAlive1", "()V");
      EXPECT_EQ("", takeException(env).className) << client;
      callMethod<tVoid>(env, server, "finalizeNative1", "()V");
    }

    // A refused login, and an address where nothing listens: the
    // exception table knows only an unknown host as a server not found,
    // so a refused connection is the general exception with the
    // transport's error.
    const struct {
      const char* login;
      const char* password;
      std::string at;
      std::string exception;
      int number;
    } refused[] = {
        {CServedInstallation::kAdministrator, "wrong", "", kExceptions + std::string("LoginFailedException"), 0},
        {nullptr, nullptr, "", kExceptions + std::string("LoginFailedException"), 0},
        {CServedInstallation::kAdministrator, CServedInstallation::kPassword,
         "localhost:" + std::to_string(freeLoopbackPort()), kGeneral, kConnectFailed},
    };
    for (const auto& row : refused) {
      EXPECT_EQ(nullptr, connect(env, "", row.login, row.password, row.at));
      const tThrown thrown = takeException(env);
      EXPECT_EQ(row.exception, thrown.className) << (row.login ? row.login : "<null>") << " " << row.at << ": "
                                                 << thrown.number << " " << thrown.module << " " << thrown.message;
      if (row.number) {
        EXPECT_EQ(row.number, thrown.number);
      }
    }

    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const jobject session =
        callMethod<jobject>(env, server, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;");
    ASSERT_NE(nullptr, session);
    const jfieldID remote = env->GetFieldID(env->GetObjectClass(session), "remote", "Z");
    EXPECT_TRUE(env->GetBooleanField(session, remote));

    // The class library's trigger actions hand a connection to Java
    // through the bridge's function found by name; it refuses none.
    CServer* const native = reinterpret_cast<CServer*>(static_cast<intptr_t>(longField(env, server, "m_native")));
    using tCreateServer = int (*)(JNIEnv*, CServer*, jobject*);
    const auto createServer = bridgeFunction<tCreateServer>("createJava_Server");
    ASSERT_NE(nullptr, createServer);
    jobject handed = nullptr;
    ASSERT_EQ(1, createServer(env, native, &handed));
    EXPECT_EQ(longField(env, server, "m_native"), longField(env, handed, "m_native"));
    callMethod<tVoid>(env, handed, "finalizeNative1", "()V");
    EXPECT_EQ(served.address(),
              javaString(env, callMethod<jobject>(env, server, "getServerAddress1", "()Ljava/lang/String;")))
        << "the first object's reference stays";
    jobject none = env->NewStringUTF("not touched");
    EXPECT_EQ(0, createServer(env, nullptr, &none));
    EXPECT_EQ(nullptr, none);

    // The force-close ID in other letters is a module's message like any
    // other, and the connection stays; as written it closes the
    // connection and sends nothing.
    callMethod<jobject>(env, server, "sendServerModuleMessage1", "(Ljava/lang/String;[B)[B",
                        javaText(env, "{8C94922F-C958-4444-A232-C095B17BCE17}"), env->NewByteArray(0));
    takeException(env);  // what the server's modules answer to it
    callMethod<tVoid>(env, server, "isAlive1", "()V");
    EXPECT_EQ("", takeException(env).className) << "still connected";
    EXPECT_EQ(nullptr,
              callMethod<jobject>(env, server, "sendServerModuleMessage1", "(Ljava/lang/String;[B)[B",
                                  javaText(env, "{8c94922f-c958-4444-a232-c095b17bce17}"), env->NewByteArray(0)));
    EXPECT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, server, "isAlive1", "()V");
    EXPECT_NE("", takeException(env).className) << "closed";

    // A connection of a server that has stopped is no longer alive; the
    // server stops once it has told its clients, so the connection is
    // asked until it knows. The bound only ends a failing run.
    const jobject last = administrator(env);
    ASSERT_NE(nullptr, last);
    ASSERT_EQ(0, kill(served.serverProcess(), SIGTERM));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string thrown;
    while (thrown.empty() && std::chrono::steady_clock::now() < giveUp) {
      callMethod<tVoid>(env, last, "isAlive1", "()V");
      thrown = takeException(env).className;
      if (thrown.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(kGeneral, thrown) << "after the server stopped";
  });
}

TEST_F(ServerNatives, TheCatalogListOpensCatalogsAndTheAdministratorAddsAndRemovesThem) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const int sample = findCatalog(env, server, "Sample");
    const int beta = findCatalog(env, server, "Beta");
    const int gamma = findCatalog(env, server, "Gamma");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, findCatalog(env, server, "Nowhere"));
    EXPECT_NE("", takeException(env).className);

    // All of them: the three and the server's own users and statistics
    // catalogs, which are not shared.
    const std::set<int> all = catalogIDs(env, server, false, false);
    EXPECT_EQ(5u, all.size());
    for (const int id : {sample, beta, gamma}) EXPECT_EQ(1u, all.count(id)) << id;
    EXPECT_EQ((std::set<int>{sample, gamma}), catalogIDs(env, server, true, false));
    EXPECT_EQ((std::set<int>{gamma}), catalogIDs(env, server, true, true));

    CInterfacePtr<IPack> info = catalogInfo(env, server, gamma);
    EXPECT_EQ("Gamma", infoText(info, "Name"_4cc));
    EXPECT_EQ(1, infoFlag(info, "Shar"_4cc));
    EXPECT_EQ(1, infoFlag(info, "Inet"_4cc));
    EXPECT_EQ(0, infoFlag(info, "Damg"_4cc));
    EXPECT_NE(-1, infoFlag(info, "CMig"_4cc));
    const std::string location = infoText(info, "Loca"_4cc);
    EXPECT_EQ(gamma, callMethod<jint>(env, server, "findCatalogIDByLocation1", "(Ljava/lang/String;)I",
                                      javaText(env, location)));
    EXPECT_EQ(0, infoFlag(catalogInfo(env, server, beta), "Shar"_4cc));
    EXPECT_EQ("", takeException(env).className);

    // The texts by language, as the connection's own.
    CServer* const native = reinterpret_cast<CServer*>(static_cast<intptr_t>(longField(env, server, "m_native")));
    for (const jint language : {1, 3}) {
      CXString displayName, description;
      ASSERT_EQ(1, native->getCatalogDescription(gamma, unsigned(language), &displayName, &description));
      EXPECT_EQ(displayName.getUTF8String(),
                javaString(env, callMethod<jobject>(env, server, "getCatalogDisplayName1", "(II)Ljava/lang/String;",
                                                    jint(gamma), language)));
      EXPECT_EQ(description.getUTF8String(),
                javaString(env, callMethod<jobject>(env, server, "getCatalogDescription1", "(II)Ljava/lang/String;",
                                                    jint(gamma), language)));
    }

    // A catalog opened through the connection is remote, and its owner is
    // the connection.
    const jobject catalog =
        callMethod<jobject>(env, server, "openCatalog1", "(I)Lcom/orvan/velmora/Catalog;", jint(beta));
    ASSERT_NE(nullptr, catalog);
    EXPECT_TRUE(callMethod<jboolean>(env, catalog, "isRemoteCatalog1", "()Z"));
    const jobject parent = callMethod<jobject>(env, catalog, "getParent1", "()Ljava/lang/Object;");
    EXPECT_EQ("com.orvan.velmora.Server", className(env, parent));
    EXPECT_EQ(longField(env, server, "m_native"), longField(env, parent, "m_native"));
    const jobject reference =
        callMethod<jobject>(env, catalog, "getCatalogReference1", "()Lcom/orvan/velmora/utils/JPack;");
    EXPECT_EQ(beta, callMethod<jint>(env, server, "findCatalogID2", "(Lcom/orvan/velmora/utils/JPack;)I", reference));
    const jobject owner = callMethod<jobject>(env, catalog, "getServer1", "()Lcom/orvan/velmora/Server;");
    EXPECT_EQ(longField(env, server, "m_native"), longField(env, owner, "m_native"));
    EXPECT_EQ("", takeException(env).className);

    // Sharing set from Java reaches the server; its notice comes back
    // after the call, so the flags are read until it has.
    callMethod<tVoid>(env, server, "setSharing1", "(IZZ)V", jint(beta), JNI_TRUE, JNI_FALSE);
    EXPECT_EQ("", takeException(env).className);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto betaShared = [&] {
      return inCallFrame<jint>(env, [&] { return jint(infoFlag(catalogInfo(env, server, beta), "Shar"_4cc)); });
    };
    while (betaShared() != 1 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, betaShared());

    // A template that the template sets lack fails before anything is
    // added.
    jobject selector = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kEngineSelector, &selector));
    const std::string added = served.root() + "/catalogs/Added.vkf";
    const char* const kAddNew = "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;)I";
    EXPECT_EQ(0, callMethod<jint>(env, server, "addNewCatalog1", kAddNew, selector, javaText(env, added),
                                  javaText(env, "No such template")));
    EXPECT_NE("", takeException(env).className);
    EXPECT_EQ(all, catalogIDs(env, server, false, false));

    // Added without a template, then removed again.
    const jint id = callMethod<jint>(env, server, "addNewCatalog1", kAddNew, selector, javaText(env, added), nullptr);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_NE(0, id);
    EXPECT_EQ(1u, catalogIDs(env, server, false, false).count(id));
    callMethod<tVoid>(env, server, "removeCatalog1", "(IILjava/lang/String;)V", id, jint(0), javaText(env, "bye"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(all, catalogIDs(env, server, false, false));

    // The administrator has saved no collection sets: none are named, and
    // one that is not saved does not open.
    const auto names =
        static_cast<jobjectArray>(callMethod<jobject>(env, server, "getCollectionNames1", "()[Ljava/lang/String;"));
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(0, env->GetArrayLength(names));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, server, "openMultiRecordItemCollection1",
                                           "(Ljava/lang/String;)Lcom/orvan/velmora/MultiRecordItemCollection;",
                                           javaText(env, "Never saved")));
    EXPECT_NE("", takeException(env).className);

    // The web addresses, as the connection has them.
    CInterfacePtr<IPack> urls;
    const int known = native->getBaseWebURLs(&urls);
    takeError();
    const jobject javaURLs = callMethod<jobject>(env, server, "getBaseWebURLs1", "()Lcom/orvan/velmora/utils/JPack;");
    const std::string urlsThrown = takeException(env).className;
    if (known) {
      EXPECT_EQ("", urlsThrown);
      EXPECT_EQ(urls != nullptr, javaURLs != nullptr);
    } else {
      EXPECT_NE("", urlsThrown);
    }

    // The server's multi-catalog collections, of their classes.
    const struct {
      const char* table;
      const char* javaClass;
    } collections[] = {{"AssetRecords", "com.orvan.velmora.MultiRecordItemCollection"},
                       {"Categories", "com.orvan.velmora.MultiCategoryItemCollection"},
                       {"Keywords", "com.orvan.velmora.MultiItemCollection"}};
    for (const auto& row : collections) {
      const jobject collection =
          callMethod<jobject>(env, server, "newMultiItemCollection1",
                              "(Ljava/lang/String;)Lcom/orvan/velmora/MultiItemCollection;", javaText(env, row.table));
      EXPECT_EQ("", takeException(env).className) << row.table;
      EXPECT_EQ(row.javaClass, className(env, collection));
    }
  });
}

TEST_F(ServerNatives, PasswordsChangeAndOnlyTheAdministratorAdministersCatalogs) {
  addUsers();
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const auto logsIn = [&](const char* login, const char* password) {
      const jobject server = connect(env, "", login, password);
      const tThrown thrown = takeException(env);
      return server ? std::string("yes") : thrown.className;
    };
    // The transport refuses every failed login alike (it tells a client
    // nothing about which part was wrong), so a password that must be
    // changed is a failed login too.
    const std::string refused = kExceptions + std::string("LoginFailedException");
    EXPECT_EQ(refused, logsIn(kLapsed, kUserPassword));
    ASSERT_EQ("yes", logsIn(kClerk, kUserPassword));

    // On the connection, then without one; each time the new password
    // logs in and the old one no longer does.
    const jobject clerk = connect(env, "", kClerk, kUserPassword);
    callMethod<tVoid>(env, clerk, "changePassword1", "(Ljava/lang/String;Ljava/lang/String;)V",
                      javaText(env, kUserPassword), javaText(env, "second pw"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("yes", logsIn(kClerk, "second pw"));
    EXPECT_EQ(refused, logsIn(kClerk, kUserPassword));
    const char* const kChangePassword =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    callStaticVoid(env, kServerClass, "changePassword2", kChangePassword, javaText(env, "unused"),
                   javaText(env, served.address()), javaText(env, kClerk), javaText(env, "second pw"),
                   javaText(env, "third pw"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("yes", logsIn(kClerk, "third pw"));
    EXPECT_EQ(refused, logsIn(kClerk, "second pw"));
    // The connection-less change is how a lapsed password is renewed.
    callStaticVoid(env, kServerClass, "changePassword2", kChangePassword, nullptr, javaText(env, served.address()),
                   javaText(env, kLapsed), javaText(env, kUserPassword), javaText(env, "renewed pw"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("yes", logsIn(kLapsed, "renewed pw"));

    // The administration, as the administrator and as the clerk: one row
    // per native, each checked on the server afterwards.
    const jobject administrator = this->administrator(env);
    const jobject ordinary = connect(env, "", kClerk, "third pw");
    ASSERT_NE(nullptr, administrator);
    ASSERT_NE(nullptr, ordinary);
    const int beta = findCatalog(env, administrator, "Beta");
    jobject selector = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kEngineSelector, &selector));
    const std::string catalogs = served.root() + "/catalogs/";
    const auto count = [&] {
      return size_t(inCallFrame<jint>(env, [&] { return jint(catalogIDs(env, administrator, false, false).size()); }));
    };
    struct tAdministration {
      const char* name;
      std::function<jint(jobject server)> call;
      // What the administrator's call leaves: catalogs more (or fewer), or
      // a file made.
      int added;
      std::string madeFile;
    };
    int removable = 0;
    const std::vector<tAdministration> rows = {
        {"addNewCatalog1",
         [&](jobject server) {
           return callMethod<jint>(env, server, "addNewCatalog1",
                                   "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;)I", selector,
                                   javaText(env, catalogs + "New.vkf"), nullptr);
         },
         1, "New.vkf"},
        {"copyCatalog1",
         [&](jobject server) {
           callMethod<tVoid>(env, server, "copyCatalog1", "(ILcom/orvan/velmora/GUID;Ljava/lang/String;)V", jint(beta),
                             selector, javaText(env, catalogs + "Copy.vkf"));
           return jint(0);
         },
         0, "Copy.vkf"},
        {"addExistingCatalog1",
         [&](jobject server) {
           return callMethod<jint>(env, server, "addExistingCatalog1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;)I",
                                   selector, javaText(env, catalogs + "Copy.vkf"));
         },
         1, ""},
        {"addNewEmptyCatalog1",
         [&](jobject server) {
           return callMethod<jint>(env, server, "addNewEmptyCatalog1", "(ILcom/orvan/velmora/GUID;Ljava/lang/String;)I",
                                   jint(beta), selector, javaText(env, catalogs + "Clone.vkf"));
         },
         1, "Clone.vkf"},
        {"removeCatalog1",
         [&](jobject server) {
           // Without a delay: with one the server closes the catalog on its
           // own clock, after the delay has passed.
           callMethod<tVoid>(env, server, "removeCatalog1", "(IILjava/lang/String;)V", jint(removable), jint(0),
                             javaText(env, "closing for good"));
           return jint(0);
         },
         -1, ""},
    };
    for (const tAdministration& row : rows) {
      const size_t before = count();
      // The clerk first: refused before the server is asked.
      EXPECT_EQ(0, row.call(ordinary)) << row.name;
      EXPECT_EQ(kNotAdministrator, takeException(env).number) << row.name;
      EXPECT_EQ(before, count()) << row.name;
      if (!row.madeFile.empty()) {
        EXPECT_FALSE(fs::exists(catalogs + row.madeFile)) << row.name;
      }
      const jint id = row.call(administrator);
      EXPECT_EQ("", takeException(env).className) << row.name;
      EXPECT_EQ(before + row.added, count()) << row.name;
      if (!row.madeFile.empty()) {
        EXPECT_TRUE(fs::exists(catalogs + row.madeFile)) << row.name;
      }
      if (row.added > 0) {
        EXPECT_NE(0, id) << row.name;
        EXPECT_EQ(1u, catalogIDs(env, administrator, false, false).count(id)) << row.name;
        removable = id;
      }
    }
  });
}

TEST_F(ServerNatives, ATemplatesLayoutIsMadeTheNewCatalogsOwn) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    jobject selector = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kEngineSelector, &selector));
    const jint id = callMethod<jint>(env, server, "addNewCatalog1",
                                     "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;)I", selector,
                                     javaText(env, served.root() + "/catalogs/Templated.vkf"), javaText(env, "Photo"));
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(0, id);
    const jobject catalog = callMethod<jobject>(env, server, "openCatalog1", "(I)Lcom/orvan/velmora/Catalog;", id);
    ASSERT_NE(nullptr, catalog);
    // The template's fields are the new catalog's, beyond those of a
    // bare catalog, and the layout named the new catalog.
    const auto recordFields = [&](jobject of) {
      const jobject layout = callMethod<jobject>(
          env, of, "getLayout1", "(Ljava/lang/String;)Lcom/orvan/velmora/Layout;", javaText(env, "AssetRecords"));
      const auto uids = static_cast<jobjectArray>(
          callMethod<jobject>(env, layout, "getFieldUIDs1", "(Z)[Lcom/orvan/velmora/GUID;", JNI_FALSE));
      EXPECT_EQ("", takeException(env).className);
      return uids ? env->GetArrayLength(uids) : 0;
    };
    const jobject bare = callMethod<jobject>(env, server, "openCatalog1", "(I)Lcom/orvan/velmora/Catalog;",
                                             jint(findCatalog(env, server, "Beta")));
    EXPECT_GT(recordFields(catalog), recordFields(bare));
    CInterfacePtr<IPack> properties;
    ASSERT_EQ(
        1, to_IPack(env, callMethod<jobject>(env, catalog, "getPropertiesPack1", "()Lcom/orvan/velmora/utils/JPack;"),
                    &properties));
    int named = 0;
    EXPECT_EQ(kcomSuccess, properties->getLong("CUID"_4cc, &named));
    EXPECT_EQ(id, named);
  });
}

// A template that the new catalog cannot take: the native fails, and the
// catalog it added for it is taken off the server again.
TEST_F(ServerNatives, ACatalogThatCannotTakeItsTemplateIsNotLeftOnTheServer) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const std::set<int> before = catalogIDs(env, server, false, false);
    jobject selector = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kEngineSelector, &selector));
    EXPECT_EQ(
        0, callMethod<jint>(env, server, "addNewCatalog1",
                            "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;)I", selector,
                            javaText(env, served.root() + "/catalogs/Refused.vkf"), javaText(env, kRefusedTemplate)));
    const tThrown thrown = takeException(env);
    EXPECT_NE("", thrown.className);
    // The catalog's refusal (the engine's index error for the unknown
    // type), not anything of the removal after it.
    EXPECT_EQ(kEngineRefusal, thrown.number) << thrown.module << " " << thrown.message;
    EXPECT_EQ(before, catalogIDs(env, server, false, false));
  });
}

}  // namespace
