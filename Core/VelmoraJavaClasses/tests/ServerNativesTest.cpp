// The natives of Server, called from Java, against the project's own
// server program serving a private installation on a free loopback port
// (the tool tests' served installation): logins, the catalog list, the
// catalogs opened through a connection and the catalog administration.
// The installation holds "Sample" (shared), "Beta" (not shared) and
// "Gamma" (shared and web-shared). The case's application folder gets a
// configuration of its own, since a client pins the certificate of each
// server it reaches there.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "FreeLoopbackPort.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "ServedInstallation.h"
#include "TestPaths.h"
#include "jniConversions.h"

namespace fs = std::filesystem;

namespace {

constexpr char kServerClass[] = "com/orvan/velmora/Server";
constexpr char kOpenConnection[] =
    "(Ljava/lang/String;ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/Server;";
constexpr char kExceptions[] = "com.orvan.velmora.exceptions.";
// The transport's failure to reach an address where nothing listens.
constexpr int kConnectFailed = 23;
// The catalog selector of the engine's catalogs.
constexpr _GUID kEngineSelector = {0x3AB9CAD0, 0x430A, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

jstring text(JNIEnv* env, const std::string& value) { return env->NewStringUTF(value.c_str()); }

// Makes `catalog`'s catalog list entry carry `attributes` in place of the
// shared flag the catalog maker gave it.
void setListFlags(const std::string& list, const std::string& catalog, const std::string& attributes) {
  std::string xml = fileText(list);
  const size_t at = xml.find(catalog + ".vkf");
  ASSERT_NE(std::string::npos, at) << xml;
  const size_t element = xml.rfind("Database ", at);
  const size_t shared = xml.find("shared=\"true\"", element);
  ASSERT_LT(shared, at) << xml;
  xml.replace(shared, std::string("shared=\"true\"").size(), attributes);
  std::ofstream(list, std::ios::binary | std::ios::trunc) << xml;
}

class ServerNatives : public JavaBridgeTest {
 protected:
  void SetUp() override {
    JavaBridgeTest::SetUp();
    std::error_code ignored;
    fs::remove(root.path("conf"));
    fs::copy(fs::path(VELMORA_APP_DIR) / "conf", root.path("conf"), fs::copy_options::recursive);
    fs::remove(root.path("conf/known_servers"), ignored);
    ASSERT_EQ("", served.make(VELMORA_APP_DIR));
    for (const char* catalog : {"Beta", "Gamma"}) {
      const tToolRun made = served.runProgram("VelmoraMakeCatalog", {"-bare", catalog});
      ASSERT_EQ(0, made.status) << made.err;
    }
    const std::string list = served.root() + "/conf/databases.xml";
    setListFlags(list, "Beta", "shared=\"false\"");
    setListFlags(list, "Gamma", "shared=\"true\" webshared=\"true\"");
    ASSERT_EQ("", served.startServer());
  }

  // Server.openConnection1 with the texts given (null for a null pointer).
  jobject connect(JNIEnv* env, const char* client, const char* login, const char* password,
                  const std::string& at = "") {
    const std::string address = at.empty() ? served.address() : at;
    return callStatic<jobject>(env, kServerClass, "openConnection1", kOpenConnection, client ? text(env, client) : nullptr,
                               JNI_TRUE, text(env, address), login ? text(env, login) : nullptr,
                               password ? text(env, password) : nullptr);
  }

  jobject administrator(JNIEnv* env) {
    const jobject server =
        connect(env, "", CServedInstallation::kAdministrator, CServedInstallation::kPassword);
    EXPECT_EQ("", takeException(env).className);
    return server;
  }

  CServedInstallation served;
};

std::set<int> catalogIDs(JNIEnv* env, jobject server, bool onlyShared, bool onlyWebShared) {
  const auto ids = static_cast<jintArray>(callMethod<jobject>(env, server, "getCatalogIDs1", "(ZZ)[I",
                                                              jboolean(onlyShared), jboolean(onlyWebShared)));
  EXPECT_EQ("", takeException(env).className);
  std::vector<jint> values(ids ? size_t(env->GetArrayLength(ids)) : 0);
  if (ids) env->GetIntArrayRegion(ids, 0, jsize(values.size()), values.data());
  return std::set<int>(values.begin(), values.end());
}

CInterfacePtr<IPack> catalogInfo(JNIEnv* env, jobject server, int id) {
  CInterfacePtr<IPack> info;
  const jobject jpack = callMethod<jobject>(env, server, "getCatalogInfo1", "(I)Lcom/orvan/velmora/utils/JPack;", jint(id));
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
  return callMethod<jint>(env, server, "findCatalogID1", "(Ljava/lang/String;)I", text(env, name));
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
      EXPECT_EQ(row.exception, thrown.className)
          << (row.login ? row.login : "<null>") << " " << row.at << ": " << thrown.number << " " << thrown.module << " "
          << thrown.message;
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

    // The force-close ID as written closes the connection and sends
    // nothing.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, server, "sendServerModuleMessage1", "(Ljava/lang/String;[B)[B",
                                           text(env, "{8c94922f-c958-4444-a232-c095b17bce17}"),
                                           env->NewByteArray(0)));
    EXPECT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, server, "isAlive1", "()V");
    EXPECT_NE("", takeException(env).className) << "closed";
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
                                      text(env, location)));
    EXPECT_EQ(0, infoFlag(catalogInfo(env, server, beta), "Shar"_4cc));
    EXPECT_EQ("", takeException(env).className);

    // A catalog opened through the connection is remote, and its owner is
    // the connection.
    const jobject catalog = callMethod<jobject>(env, server, "openCatalog1", "(I)Lcom/orvan/velmora/Catalog;", jint(beta));
    ASSERT_NE(nullptr, catalog);
    EXPECT_TRUE(callMethod<jboolean>(env, catalog, "isRemoteCatalog1", "()Z"));
    const jobject parent = callMethod<jobject>(env, catalog, "getParent1", "()Ljava/lang/Object;");
    EXPECT_EQ("com.orvan.velmora.Server", className(env, parent));
    EXPECT_EQ(longField(env, server, "m_native"), longField(env, parent, "m_native"));
    const jobject owner = callMethod<jobject>(env, catalog, "getServer1", "()Lcom/orvan/velmora/Server;");
    EXPECT_EQ(longField(env, server, "m_native"), longField(env, owner, "m_native"));
    EXPECT_EQ("", takeException(env).className);

    // Sharing set from Java reaches the server; its notice comes back
    // after the call, so the flags are read until it has.
    callMethod<tVoid>(env, server, "setSharing1", "(IZZ)V", jint(beta), JNI_TRUE, JNI_FALSE);
    EXPECT_EQ("", takeException(env).className);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (infoFlag(catalogInfo(env, server, beta), "Shar"_4cc) != 1 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, infoFlag(catalogInfo(env, server, beta), "Shar"_4cc));

    // A template that the template sets lack fails before anything is
    // added.
    jobject selector = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kEngineSelector, &selector));
    const std::string added = served.root() + "/catalogs/Added.vkf";
    const char* const kAddNew = "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;)I";
    EXPECT_EQ(0, callMethod<jint>(env, server, "addNewCatalog1", kAddNew, selector, text(env, added),
                                  text(env, "No such template")));
    EXPECT_NE("", takeException(env).className);
    EXPECT_EQ(all, catalogIDs(env, server, false, false));

    // Added without a template, then removed again.
    const jint id = callMethod<jint>(env, server, "addNewCatalog1", kAddNew, selector, text(env, added), nullptr);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_NE(0, id);
    EXPECT_EQ(1u, catalogIDs(env, server, false, false).count(id));
    callMethod<tVoid>(env, server, "removeCatalog1", "(IILjava/lang/String;)V", id, jint(0), text(env, "bye"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(all, catalogIDs(env, server, false, false));

    // The server's multi-catalog collections, of their classes.
    const struct {
      const char* table;
      const char* javaClass;
    } collections[] = {{"AssetRecords", "com.orvan.velmora.MultiRecordItemCollection"},
                       {"Categories", "com.orvan.velmora.MultiCategoryItemCollection"},
                       {"Keywords", "com.orvan.velmora.MultiItemCollection"}};
    for (const auto& row : collections) {
      const jobject collection = callMethod<jobject>(env, server, "newMultiItemCollection1",
                                                     "(Ljava/lang/String;)Lcom/orvan/velmora/MultiItemCollection;",
                                                     text(env, row.table));
      EXPECT_EQ("", takeException(env).className) << row.table;
      EXPECT_EQ(row.javaClass, className(env, collection));
    }
  });
}

}  // namespace
