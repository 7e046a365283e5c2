// A record table (VleTable.h) on a real catalog for the tests of its
// records and their permissions: RecordTableTest loads "Photos" of a new
// catalog of format version 14 with the engine's temporary file, and
// offers a user (FakeUserInfo with a FakeUserContext) that SessionScope
// makes the calling thread's user.

#ifndef VLDBENGINE_TESTS_RECORD_TABLE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_RECORD_TABLE_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPermissions.h"
#include "database/DatabaseTestSupport.h"
#include "FourCharCode.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "storage/TempFileTestSupport.h"
#include "TestErrors.h"
#include "tables/VleTable.h"
#include "scSessionContext.h"
#include "uerErrors.h"

inline constexpr unsigned kAssigned = "Perm"_4cc;

// A permissions pack in which each (holder, permission) is assigned.
inline CInterfacePtr<IPack> permissionsPack(const std::vector<std::pair<const char*, const char*>>& assignments) {
  CPermissions set;
  for (const auto& [holder, permission] : assignments) {
    EXPECT_EQ(1, set.addAssignmentRemovement(CXString(holder), kAssigned, CXString(permission)));
  }
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, set.getPack(&pack));
  return pack;
}

typedef std::vector<std::pair<std::string, int>> tViewEntries;

// The (key, record ID) entries of the view-permission index of "Photos"
// under `keys`, in key order, read through a file set of its own; a test
// fails when the index holds entries under other keys.
inline tViewEntries viewEntriesOf(IMasterTable* master, ILogicalFileMgr* files, const std::vector<const char*>& keys) {
  CTableRecordFiles set(master, "Photos", files);
  CInterfacePtr<IStringIndex> view;
  EXPECT_EQ(1, set.openAllFiles(1, nullptr)) << takeError();
  EXPECT_EQ(1, set.getViewPermissionIndexFile(&view)) << takeError();
  int count = 0;
  EXPECT_EQ(kcomSuccess, view->getCount(&count));
  tViewEntries out;
  for (const char* key : keys) {
    int exact = 0, first = 0, last = -1;
    view->findGreaterEqual(CXString(key), &exact, &first, nullptr);
    if (!exact) continue;
    view->findLessEqual(CXString(key), nullptr, &last, nullptr);
    for (int position = first; position <= last; ++position) {
      int id = 0, one = 1;
      EXPECT_EQ(kcomSuccess, view->getValues(position, &one, &id));
      out.emplace_back(key, id);
    }
  }
  EXPECT_EQ(count, int(out.size())) << "entries outside the probed keys";
  return out;
}

struct TableRelease {
  void operator()(CVleTable* table) const { table->ExternalRelease(); }
};

class RecordTableTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    useVersion(14);
    uerResetError();
    tempFile = newTestTempFile();
    ASSERT_EQ(1, master->createTableEntry("Photos", 1));
    loadTable();
    user.setIUserContext(&context);
  }
  void TearDown() override {
    scSetCurrentSessionContext(nullptr);
    if (table && !table->close()) takeError();
    table.reset();
    tempFile.reset();
    MasterTableTest::TearDown();
  }

  // Closes the table and loads a new table object.
  void reloadTable() {
    ASSERT_EQ(1, table->close()) << takeError();
    table.reset();
    loadTable();
  }
  // A new table object for `name`, loaded.
  void loadTable(const char* name = "Photos") {
    CInterfacePtr<ITempFile> temp;
    ASSERT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    table.reset(new CVleTable(&database, &database, manager(), temp));
    ASSERT_EQ(1, table->setName(name));
    int flag = 0;
    ASSERT_EQ(1, table->load(&flag)) << takeError();
  }

  tTestTempFile tempFile;
  std::unique_ptr<CVleTable, TableRelease> table;
  FakeUserContext context{"U:{7}:ann"};
  FakeUserInfo user;
};

#endif  // VLDBENGINE_TESTS_RECORD_TABLE_TEST_SUPPORT_H
