// The served installation and the logins of the bridge's cases against the
// server program (ServedBridgeTest.h).

#include "ServedBridgeTest.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "oiuTime.h"
#include "secPassword.h"

namespace fs = std::filesystem;

namespace {

// The order is client, flag, address, login and password, which the arguments in connect must
// follow.
constexpr char kOpenConnection[] =
    "(Ljava/lang/String;ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/Server;";

// Makes `catalog`'s catalog list entry carry `attributes` in place of the
// shared flag the catalog maker gave it.
void setListFlags(const std::string& list, const std::string& catalog, const std::string& attributes) {
  std::string xml = fileText(list);
  const size_t at = xml.find(catalog + ".vkf");
  ASSERT_NE(std::string::npos, at) << xml;
  // Searches back from the catalog's file name to the start of its element, then forward to the
  // flag, so that another catalog's entry is not changed.
  const size_t element = xml.rfind("Database ", at);
  const size_t shared = xml.find("shared=\"true\"", element);
  // Also catches a missing element or flag: npos is larger than any position, so the comparison
  // fails for it too.
  ASSERT_LT(shared, at) << xml;
  xml.replace(shared, std::string("shared=\"true\"").size(), attributes);
  // The temporary stream is closed at the end of the statement, so the next call reads the
  // finished file.
  std::ofstream(list, std::ios::binary | std::ios::trunc) << xml;
}

}  // namespace

void ServedBridgeTest::SetUp() {
  JavaBridgeTest::SetUp();
  std::error_code ignored;
  // Drops the certificates pinned so far, so that this case's server is met as a new one. A
  // missing file is no error.
  fs::remove(root.path("conf/known_servers"), ignored);
  ASSERT_EQ("", served.make(VELMORA_APP_DIR, {"Beta", "Gamma"}));
  const std::string list = served.root() + "/conf/databases.xml";
  // The flags are written before the server starts. Sample is not edited and keeps the shared flag
  // it was made with.
  setListFlags(list, "Beta", "shared=\"false\"");
  setListFlags(list, "Gamma", "shared=\"true\" webshared=\"true\"");
  // The installation's files exist by now and the server does not run yet, so a fixture can edit
  // them.
  beforeStart();
  ASSERT_EQ("", served.startServer());
}

void ServedBridgeTest::addUsers(const std::function<void(const char* login, CRecordItem* user)>& more) {
  // The catalog file is opened directly below, so the server has to let go of it first.
  ASSERT_EQ(0, served.endServer(SIGTERM));
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tRecords users = openExistingRecords(served.root() + "/etc/Users.vkf");
    ASSERT_TRUE(users.records);
    for (const auto& [login, options] : {std::pair{kClerk, 0}, std::pair{kLapsed, kMustChangePassword}}) {
      CInterfacePtr<CRecordItem> user;
      CXString hash;
      ASSERT_EQ(1, secHashPassword(CXString(kUserPassword), &hash)) << takeError();
      ASSERT_EQ(1, users.records->createRecordItem(CXString(""), &user)) << takeError();
      EXPECT_EQ(1, user->setStringValue(g_fidLoginName, CXString(login))) << takeError();
      EXPECT_EQ(1, user->setStringValue(g_fidUserUniqueID, CXString(login))) << takeError();
      EXPECT_EQ(1, user->setStringValue(g_fidPassword, hash)) << takeError();
      EXPECT_EQ(1, user->setDateValue(g_fidPasswordModificationDate, oiuCurrentTime())) << takeError();
      EXPECT_EQ(1, user->setInt32Value(g_fidPasswordOptions, options)) << takeError();
      // `more` is empty by default, and calling an empty std::function would throw.
      if (more) more(login, user);
      EXPECT_EQ(1, user->save()) << takeError();
    }
    // The records are released before their catalog, and both before the server opens the file
    // again.
    users.records = nullptr;
    users.catalog->reset();
  });
  ASSERT_EQ("", served.startServer());
}

jobject ServedBridgeTest::connect(JNIEnv* env, const char* client, const char* login, const char* password,
                                  const std::string& at) {
  const std::string address = at.empty() ? served.address() : at;
  // A null client, login or password reaches Java as null, while an empty text stays an empty
  // string.
  return callStatic<jobject>(env, kServerClass, "openConnection1", kOpenConnection,
                             client ? javaText(env, client) : nullptr, JNI_TRUE, javaText(env, address),
                             login ? javaText(env, login) : nullptr, password ? javaText(env, password) : nullptr);
}

jobject ServedBridgeTest::administrator(JNIEnv* env) {
  const jobject server = connect(env, "", CServedInstallation::kAdministrator, CServedInstallation::kPassword);
  // A failure here does not stop the case, so callers still check the returned object for null.
  EXPECT_EQ("", takeException(env).className);
  return server;
}
