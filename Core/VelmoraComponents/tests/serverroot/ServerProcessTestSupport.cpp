// The server process of the server root's and catalog server's tests
// (ServerProcessTestSupport.h).

#include "serverroot/ServerProcessTestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "CItem.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IRecord.h"
#include "ITable.h"
#include "IUserInfo.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "options/TreeOptionsStore.h"
#include "oslSystemLog.h"
#include "secPassword.h"
#include "updProductInfo.h"
#include "uscTextProtection.h"

namespace {

// System-log events as recordServerEvent receives them, held until takeEvents swaps them out. Both
// sides take the mutex, so events may also arrive from threads other than the one running the
// test.
struct tServerEvents {
  std::mutex mutex;
  std::vector<tLoggedEvent> events;
};

tServerEvents& serverEvents() {
  static tServerEvents log;
  return log;
}

// Given to oslInit as the log's callback. The text has to be non-null, since it is dereferenced at
// once; its UTF-8 form is stored, so the entry does not depend on the CXString after the call.
void recordServerEvent(unsigned long notificationClass, const CXString* text) {
  const std::lock_guard<std::mutex> guard(serverEvents().mutex);
  serverEvents().events.push_back({notificationClass, utf8Of(*text)});
}

}  // namespace

// Lets a failed comparison of events print them readably: class 2 with the text "disk full"
// appears as "2 disk full".
std::ostream& operator<<(std::ostream& out, const tLoggedEvent& event) {
  return out << event.notificationClass << " " << event.text;
}

// Folders and files are made before the child starts; everything that sets up process-wide state
// runs inside it. An ASSERT in the set-up leaves the lambda at once, so `body` does not run over a
// half-built process, while one inside `body` returns from `body` alone and the clean-up after it
// still runs.
void ServerProcessTest::inServerProcess(const tProcess& process, const std::function<void()>& body) {
  namespace fs = std::filesystem;
  // Folders that exist already are accepted, so a test may call makeCatalogFile for "catalogs"
  // beforehand.
  for (const char* folderName : {"bin", "conf", "etc", "catalogs"}) fs::create_directories(pathOf(folderName));
  writeFile("bin/VelmoraServer", "");
  inChildProcess([&] {
    // Zero-filled first, so the fields not set below hold 0. Both server flags follow the one
    // setting in `process`.
    tProductInfo product = {};
    product.isServer = process.isServer ? 1 : 0;
    product.isServerSide = product.isServer;
    updSetInfo(&product);
    // The file layer keeps the working folder it starts in.
    ASSERT_EQ(0, chdir(installation().c_str()));
    ASSERT_EQ(1, ofiInit(pathOf("bin/VelmoraServer").c_str()));
    // Installed before the class library starts, so events logged during that start are recorded
    // too and may be among those takeEvents returns.
    oslInit(recordServerEvent);
    // In place of the components module's class, which the registry keeps.
    const osFileSpec users(USER_INFO_DOUBLE_PATH);
    // The class must be registered at this point: any result but 1 ends the set-up before the
    // double is registered under the same ID.
    ASSERT_EQ(1, comregUnregister(&CLSID_CUserInfo));
    ASSERT_EQ(1, comregRegister(&users, &CLSID_CUserInfo, nullptr, nullptr, 0, nullptr));
    // The sets of the default application environment: one, without
    // modules, which item saves resolve as the default set.
    CInterfacePtr<IPack> tree, sets, standard;
    // Built from the inside out: the set gets its name, then joins the list, and the finished list
    // goes into the tree. The order keeps the result the same whether or not a pack is copied when
    // it is added.
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&tree));
    ASSERT_EQ(kcomSuccess, createListPackInstance(&sets));
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&standard));
    ASSERT_EQ(kcomSuccess, standard->putString("SNam"_4cc, CXString("Standard")));
    ASSERT_EQ(kcomSuccess, sets->appendPack(standard));
    ASSERT_EQ(1, CUtils::setOptionsPackByPath(tree, CXString("/SSET/AHST"), sets));
    TreeOptionsStore options(tree);
    // The global points to an object on this lambda's stack. It must be set before the class
    // library starts and stay valid through `body` and the session's release, and it is cleared
    // before the object goes out of scope.
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
    if (process.withSession) {
      ASSERT_EQ(1, CVelmora::initModuleFromServer(CVelmora::g_pIConnectionManager)) << takeError();
    }
    body();
    if (process.withSession) {
      // The session is released before the module it runs on is shut down. With `withSession`
      // false neither call is made, so a body that starts its own session has to end it as well.
      CVelmoraSession::releaseLocalVelmoraSession();
      CVelmora::exitModuleFromServer();
    }
    CVelmora::g_pIOptionsMgr = nullptr;
  });
}

// Needs no server process, only the fixture's `selector`, and makes missing parent folders itself.
void ServerProcessTest::makeCatalogFile(const std::string& relative, const std::string& name, int records) {
  std::filesystem::create_directories(std::filesystem::path(pathOf(relative)).parent_path());
  CInterfacePtr<IDatabase> db;
  ASSERT_EQ(kcomSuccess, selector->create(CXString(pathOf(relative).c_str()), &db)) << relative << takeError();
  // EXPECT rather than ASSERT, so that a failed naming still reaches the close at the end.
  EXPECT_EQ(kcomSuccess, db->setName(CXString(name.c_str()))) << takeError();
  if (records > 0) {
    // The table pointer lives in this block and is released before the database is closed.
    CInterfacePtr<ITable> assets = MigrationTest::tableOf(db, "AssetRecords");
    for (int index = 0; index < records; ++index) {
      CInterfacePtr<IRecord> record;
      int id = 0;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      ASSERT_EQ(kcomSuccess, assets->addRecord(record, &id, nullptr)) << takeError();
    }
  }
  EXPECT_EQ(kcomSuccess, db->close());
}

std::string ServerProcessTest::fileText(const std::string& relative) const {
  std::ifstream in(pathOf(relative), std::ios::binary);
  std::ostringstream text;
  // A file that could not be opened inserts nothing, so the result is empty, the same as for an
  // existing file of length zero.
  text << in.rdbuf();
  return text.str();
}

void ServerProcessTest::writeFile(const std::string& relative, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(pathOf(relative)).parent_path());
  // Replaces earlier content. The stream is a temporary, so the file is flushed and closed when
  // this statement ends and can be read right after.
  std::ofstream(pathOf(relative), std::ios::binary) << text;
}

// Attributes and paths go in unescaped, so they must already be valid XML text. All elements share
// one class ID, and an empty list gives a root element without children.
std::string ServerProcessTest::databasesXML(const std::vector<std::pair<std::string, std::string>>& elements) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Databases>\n"
      "<Databases xmlns=\"http://www.orvan.com/ns/DatabasesConfig/1.0\">\n";
  for (const auto& [attributes, path] : elements) {
    xml += "<Database " + attributes + "><Clsid>{3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}</Clsid><ConnectString>" +
           path + "</ConnectString></Database>\n";
  }
  return xml + "</Databases>\n";
}

std::vector<tLoggedEvent> ServerProcessTest::takeEvents() {
  const std::lock_guard<std::mutex> guard(serverEvents().mutex);
  std::vector<tLoggedEvent> taken;
  // Swapping with an empty vector hands over the events and clears the log under one lock, so none
  // is lost or returned twice. The log belongs to the process, hence the call belongs inside
  // `body`.
  taken.swap(serverEvents().events);
  return taken;
}

// Walks down from the root, ID 0: for "$Roles:Staff" it finds or adds "$Roles", then does the same
// for "Staff" below it. An empty path gives 0.
int roleCategory(IDatabase* users, const std::string& path) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  EXPECT_EQ(kcomSuccess, users->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  int parent = 0;
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, ':');) {
    int found = 0, id = 0;
    EXPECT_EQ(kcomSuccess, categories->findCategoryByName(parent, CXString(name.c_str()), &found, &id));
    if (!found) {
      EXPECT_EQ(kcomSuccess, categories->addCategory(parent, CXString(name.c_str()), &id)) << takeError();
    }
    parent = id;
  }
  return parent;
}

// The catalog must already have the user fields, because they are looked up by their global IDs.
void addUsersCatalogUser(IDatabase* users, const char* login, const char* password, std::vector<int> roles) {
  CInterfacePtr<ITable> records;
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, users->getTable(CXString("AssetRecords"), &records));
  ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  const auto fieldOf = [&](const _GUID& field) {
    unsigned id = 0;
    tFieldType type;
    int found = 0;
    EXPECT_EQ(kcomSuccess, properties->getByGlobalID(field, &id, nullptr, &type, nullptr, &found));
    EXPECT_EQ(1, found);
    return id;
  };
  CXString hash;
  ASSERT_EQ(1, secHashPassword(CXString(password), &hash));
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_EQ(kcomSuccess, record->putString(fieldOf(g_fidLoginName), CXString(login)));
  // The login name doubles as the unique ID, the same rule the 7.0 user migration applies to
  // built-in users.
  ASSERT_EQ(kcomSuccess, record->putString(fieldOf(g_fidUserUniqueID), CXString(login)));
  ASSERT_EQ(kcomSuccess, record->putString(fieldOf(g_fidPassword), hash));
  ASSERT_EQ(kcomSuccess, record->putDate(fieldOf(g_fidPasswordModificationDate), oiuCurrentTime()));
  // `roles` is a copy, so sorting leaves the caller's list as it was.
  std::sort(roles.begin(), roles.end());
  std::vector<unsigned char> bytes;
  for (int id : roles) {
    // Highest byte first: ID 258 is stored as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((unsigned char)(u32(id) >> shift));
  }
  ASSERT_EQ(kcomSuccess, record->putBinary(kRecordEntryCategories, bytes.data(), int(bytes.size())));
  int id = 0;
  ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
}
