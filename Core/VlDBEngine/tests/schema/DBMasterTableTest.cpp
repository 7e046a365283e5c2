// The master table (DBMasterTable.h) on real catalogs: a catalog's tables,
// fields, index definitions, logical files, relations and string lists
// read back equal by a second process; types by name; relations that lose
// an end; index files whose logical file is gone dropped at load with
// event 286; changes passed to mirroring; unknown names from outside (8024)
// against names the engine expects (8003 and damage).

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "database/DatabaseTestSupport.h"
#include "schema/MasterTableDump.h"
#include "schema/TableRecFields.h"
#include "schema/TableRecIndices.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "oslSystemLog.h"

namespace {

constexpr unsigned kTitle = "Gen0"_4cc;
constexpr unsigned kRating = "Gen1"_4cc;

// The texts the system log receives while a test runs.
std::mutex g_eventsMutex;
std::vector<std::string> g_events;

void collectEvent(unsigned long, const CXString* text) {
  std::lock_guard<std::mutex> guard(g_eventsMutex);
  g_events.push_back(text ? text->getCharBuf() : "");
}

CInterfacePtr<IPack> newPack(bool list = false) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  return pack;
}

class DBMasterTableTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    std::lock_guard<std::mutex> guard(g_eventsMutex);
    g_events.clear();
  }

  // An entry of a record table with two fields, each with an index
  // definition whose sort index file is a new logical file.
  void addRecordTable(const char* name, int* titleFile = nullptr) {
    CInterfacePtr<IPack> entry = newPack();
    ASSERT_EQ(kcomSuccess, entry->putString("RcNm"_4cc, name));
    ASSERT_EQ(kcomSuccess, entry->putLong("TbTp"_4cc, 1));
    CTableRecFields fields(entry);
    ASSERT_EQ(1, fields.createField(kTitle, "Title", tFieldType{0, ""}));
    ASSERT_EQ(1, fields.createField(kRating, "Rating", tFieldType{7, "Ratings"}));
    ASSERT_EQ(1, fields.setExternalName(kTitle, "Titel", 7));
    CTableRecIndices indices(entry);
    for (unsigned id : {kTitle, kRating}) {
      int lf = 0;
      newLogicalFile(*catalogFile, &lf);
      ASSERT_EQ(1, indices.setSimpleIndexing(id, 3));
      ASSERT_EQ(1, indices.setSimpleIndexFile(id, 1, lf));
      if (id == kTitle && titleFile) *titleFile = lf;
    }
    ASSERT_EQ(1, master->addMasterRecord(name, entry)) << takeError();
  }
};

TEST_F(DBMasterTableTest, ASecondProcessReadsTheCatalogBack) {
  addRecordTable("AssetRecords");
  ASSERT_EQ(1, master->createTableEntry("Categories", 1));
  ASSERT_EQ(1, master->createTableEntry("Ratings", 2));
  ASSERT_EQ(1, master->createTableEntry("Links", 3));
  ASSERT_EQ(1, master->setLogicalFile("AssetRecords", kDumpedFileKinds[0], 7));
  ASSERT_EQ(1, master->setLogicalFile("Links", kDumpedFileKinds[1], 9));
  ASSERT_EQ(1, master->defineRelation("Links", "AssetRecords", "Categories")) << takeError();
  CInterfacePtr<IPack> strings = newPack(true);
  ASSERT_EQ(kcomSuccess, strings->appendString("Good"));
  ASSERT_EQ(kcomSuccess, strings->appendString("Bad"));
  ASSERT_EQ(1, master->putStringList("Ratings", strings));
  ASSERT_EQ(1, master->setStringListTableMaxID("Ratings", 2));
  CInterfacePtr<IPack> properties = newPack();
  ASSERT_EQ(kcomSuccess, properties->putLong("Prop"_4cc, 1));
  ASSERT_EQ(1, master->setGlobalAdditionalProperties("Categories", properties));

  const std::string written = dumpMasterTable(*master);
  ASSERT_NE("", written) << takeError();
  EXPECT_NE(std::string::npos, written.find("relation Links AssetRecords Categories"));
  EXPECT_NE(std::string::npos, written.find("field 47656e30 Title type 0  flags 3 [0:Title:1] [7:Titel:1]"));
  EXPECT_NE(std::string::npos, written.find("strings 2 max 2"));
  master.reset();
  unlock();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  catalogFile.reset();

  std::string read;
  ASSERT_EQ(0, runProbe({"master-dump", catalog}, &read));
  EXPECT_EQ(written, read);
}

TEST_F(DBMasterTableTest, EntriesWithoutATypeAreTypedByNameAndKeepIt) {
  struct tCase {
    const char* name;
    int type;
  } cases[] = {{"AssetRecords/Archive", 1}, {"Categories", 1}, {"RecordCategoryRelations", 3}, {"Keywords", 2}};
  for (const tCase& c : cases) {
    CInterfacePtr<IPack> entry = newPack();
    ASSERT_EQ(kcomSuccess, entry->putString("RcNm"_4cc, c.name));
    ASSERT_EQ(1, master->addMasterRecord(c.name, entry));
    unsigned char type = 0;
    ASSERT_EQ(1, master->getTableType(c.name, &type)) << takeError();
    EXPECT_EQ(c.type, type) << c.name;
  }
  reload();
  for (const tCase& c : cases) {
    CInterfacePtr<IPack> entry;
    int stored = 0;
    ASSERT_EQ(1, master->getIndRecord(0, &entry));
    unsigned count = 0;
    ASSERT_EQ(1, master->countRecords(&count));
    for (unsigned i = 0; i < count; ++i) {
      CXString name;
      ASSERT_EQ(1, master->getIndRecord(i, &entry));
      ASSERT_EQ(kcomSuccess, entry->getString("RcNm"_4cc, &name));
      if (name == c.name) {
        ASSERT_EQ(kcomSuccess, entry->getLong("TbTp"_4cc, &stored));
        EXPECT_EQ(c.type, stored) << c.name;
      }
    }
  }
}

TEST_F(DBMasterTableTest, RemovingAnEndOfARelationStripsIt) {
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  ASSERT_EQ(1, master->createTableEntry("Categories", 1));
  ASSERT_EQ(1, master->createTableEntry("Ratings", 2));
  ASSERT_EQ(1, master->createTableEntry("Links", 3));
  int count = -1;
  ASSERT_EQ(1, master->countRelations(&count));
  EXPECT_EQ(0, count);
  int maxID = 0;
  CInterfacePtr<IPack> strings;
  unsigned items = 1;
  ASSERT_EQ(1, master->getStringListTableMaxID("Ratings", &maxID));
  EXPECT_EQ(-1, maxID);
  ASSERT_EQ(1, master->getStringList("Ratings", &strings));
  ASSERT_EQ(kcomSuccess, strings->countItems(&items));
  EXPECT_EQ(0u, items);
  CXString relation, left, right;
  uerResetError();
  EXPECT_EQ(0, master->getIndRelation(0, &relation, &left, &right));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, master->getIndRelation(-1, &relation, &left, &right));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, master->defineRelation("Links", "AssetRecords", "Ratings"));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, master->defineRelation("Links", "AssetRecords", "Nowhere"));
  EXPECT_EQ(8024u, takeError());
  EXPECT_EQ(0, master->createTableEntry("Links", 3));
  EXPECT_EQ(8023u, takeError());

  ASSERT_EQ(1, master->defineRelation("Links", "AssetRecords", "Categories")) << takeError();
  ASSERT_EQ(1, master->countRelations(&count));
  EXPECT_EQ(1, count);
  ASSERT_EQ(1, master->removeTableEntry("AssetRecords")) << takeError();
  ASSERT_EQ(1, master->countRelations(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(0, database.reports);
}

TEST_F(DBMasterTableTest, IndexFilesWithoutTheirLogicalFileGoAtLoad) {
  int titleFile = 0;
  addRecordTable("AssetRecords", &titleFile);
  ASSERT_EQ(kcomSuccess, manager()->remove(titleFile));
  oslInit(collectEvent);
  reload();
  oslInit(nullptr);
  {
    std::lock_guard<std::mutex> guard(g_eventsMutex);
    ASSERT_EQ(1u, g_events.size());
    EXPECT_NE(std::string::npos, g_events[0].find("Sort Indexing removed for field \"Title\""));
  }
  int file = 0, found = -1;
  ASSERT_EQ(1, master->getSimpleIndexFile("AssetRecords", kTitle, 1, &file, &found));
  EXPECT_EQ(0, found);
  ASSERT_EQ(1, master->getSimpleIndexFile("AssetRecords", kRating, 1, &file, &found));
  EXPECT_EQ(1, found);
  // Once gone, it is not reported again.
  oslInit(collectEvent);
  reload();
  oslInit(nullptr);
  std::lock_guard<std::mutex> guard(g_eventsMutex);
  EXPECT_EQ(1u, g_events.size());
}

TEST_F(DBMasterTableTest, FieldsShowTheSpecialOnes) {
  addRecordTable("AssetRecords");
  ASSERT_EQ(1, master->createTableEntry("Categories", 1));
  ASSERT_EQ(1, master->createTableEntry("Ratings", 2));
  struct tCase {
    const char* table;
    int count;
    unsigned lastID;
  } cases[] = {{"AssetRecords", 5, 0xFFFFFFFF}, {"Categories", 2, 0xFFFFFFFB}, {"Ratings", 1, 0xFFFFFFFE}};
  for (const tCase& c : cases) {
    int count = 0;
    unsigned id = 0, flags = 0;
    ASSERT_EQ(1, master->countFields(c.table, &count));
    EXPECT_EQ(c.count, count) << c.table;
    ASSERT_EQ(1, master->getIndField(c.table, count - 1, &id, nullptr, nullptr));
    EXPECT_EQ(c.lastID, id) << c.table;
    uerResetError();
    EXPECT_EQ(0, master->getIndField(c.table, count, &id, nullptr, nullptr));
    EXPECT_EQ(8010u, takeError());
    ASSERT_EQ(1, master->getSimpleIndexing(c.table, c.lastID, &flags));
  }
  unsigned flags = 0;
  ASSERT_EQ(1, master->getSimpleIndexing("Ratings", 0xFFFFFFFB, &flags));
  EXPECT_EQ(11u, flags);
  EXPECT_EQ(1, master->setExternalName("Ratings", 0xFFFFFFFE, "Nummer", 7));

  // A field without a default external name gets its name at repair.
  ASSERT_EQ(1, master->setExternalName("AssetRecords", kRating, "", 0));
  ASSERT_EQ(1, master->repair()) << takeError();
  CXString name;
  int found = 0;
  ASSERT_EQ(1, master->getExternalName("AssetRecords", kRating, 0, &name, &found));
  EXPECT_STREQ("Rating", name.getCharBuf());
}

TEST_F(DBMasterTableTest, ChangesReachTheMirror) {
  CFakeMirrorHandler handler;
  database.mirrored = 1;
  ASSERT_EQ(1, master->createTableEntry("Ratings", 2));
  ASSERT_EQ(1, master->setStringListTableMaxID("Ratings", 4));
  ASSERT_EQ(1, master->removeTableEntry("Ratings"));
  ASSERT_EQ(1, master->createTableEntry("Keywords", 2));
  ASSERT_EQ(1, master->performInitialMirroring());
  const std::vector<tMirrorCall> calls = handler.calls();
  const char* expected[][2] = {
      {"add", "Ratings"}, {"update", "Ratings"}, {"delete", "Ratings"}, {"add", "Keywords"}, {"add", "Keywords"}};
  ASSERT_EQ(5u, calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(expected[i][0], calls[i].operation);
    EXPECT_EQ(expected[i][1], calls[i].name);
    EXPECT_EQ(kMirrorMasterTableEntry, calls[i].kind);
    EXPECT_EQ(0, calls[i].recordID);
    EXPECT_TRUE(calls[i].mirror == database.mirror);
  }
  int maxID = 0;
  ASSERT_EQ(kcomSuccess, calls[1].data->getLong("SLMx"_4cc, &maxID));
  EXPECT_EQ(4, maxID);
}

TEST_F(DBMasterTableTest, UnknownNamesFromOutsideAreNoDamage) {
  ASSERT_EQ(1, master->createTableEntry("Ratings", 2));
  CInterfacePtr<IMasterTable> facade;
  ASSERT_EQ(kcomSuccess, database.QueryInterface(IID_IMasterTable, reinterpret_cast<void**>(&facade)));
  unsigned char type = 0;
  int count = 0;
  ASSERT_EQ(kcomSuccess, facade->getTableType("Ratings", &type));
  EXPECT_EQ(2, type);
  uerResetError();
  EXPECT_EQ(kcomFailure, facade->getTableType("Nowhere", &type));
  EXPECT_EQ(8024u, takeError());
  EXPECT_EQ(kcomFailure, facade->countFields("Nowhere", &count));
  EXPECT_EQ(8024u, takeError());
  EXPECT_EQ(0, database.reports);
  EXPECT_EQ(kcomFailure, facade->getAllFields("Ratings", nullptr));
  EXPECT_EQ(8033u, takeError());

  // A name the engine itself expects is damage.
  EXPECT_EQ(0, master->getTableType("Nowhere", &type));
  EXPECT_EQ(8003u, takeError());
  EXPECT_EQ(1, database.reports);
}

TEST_F(DBMasterTableTest, ReadOnlyCatalogsTypeWithoutStoring) {
  CInterfacePtr<IPack> entry = newPack();
  ASSERT_EQ(kcomSuccess, entry->putString("RcNm"_4cc, "AssetRecords"));
  ASSERT_EQ(1, master->addMasterRecord("AssetRecords", entry));
  reopenReadOnly();
  int readOnly = 0;
  catalogFile->isReadOnly(&readOnly);
  ASSERT_EQ(1, readOnly);
  unsigned char type = 0;
  EXPECT_EQ(1, master->getTableType("AssetRecords", &type)) << takeError();
  EXPECT_EQ(1, type);
  CInterfacePtr<IPack> stored;
  int has = -1;
  ASSERT_EQ(1, master->getIndRecord(0, &stored));
  ASSERT_EQ(kcomSuccess, stored->hasKey("TbTp"_4cc, &has));
  EXPECT_EQ(0, has);
}

}  // namespace
