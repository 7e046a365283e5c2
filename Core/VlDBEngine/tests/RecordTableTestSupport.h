// A record table (VleTable.h) on a real catalog for the tests of its
// records and their permissions: RecordTableTest loads "Photos" of a new
// catalog of format version 14 with the engine's temporary file, and
// offers a user (FakeUserInfo with a FakeUserContext) that CurrentUser
// makes the calling thread's user.

#ifndef VLDBENGINE_TESTS_RECORD_TABLE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_RECORD_TABLE_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPermissions.h"
#include "CTempFile.h"
#include "DatabaseTestSupport.h"
#include "FourCharCode.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "VleTable.h"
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

// Makes `user` the calling thread's user for the scope's life.
class CurrentUser {
 public:
  explicit CurrentUser(IUserInfo* user) {
    void* made = nullptr;
    EXPECT_EQ(1, scCreateSessionContext(user, &made));
    m_session = static_cast<ISessionContext*>(made);
    scSetCurrentSessionContext(m_session);
  }
  ~CurrentUser() {
    scSetCurrentSessionContext(nullptr);
    m_session->Release();
  }
  CurrentUser(const CurrentUser&) = delete;
  CurrentUser& operator=(const CurrentUser&) = delete;

 private:
  ISessionContext* m_session;
};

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

// The engine's temporary file for a test: a fixed clock and 1 GB free.
inline CTempFile* newTestTempFile() {
  tTempFileEnvironment environment;
  environment.now = [] { return 1000.0; };
  environment.diskSpace = [](IFileRef*, unsigned* bytes) {
    *bytes = 0x40000000;
    return 1;
  };
  CTempFile* const made = new CTempFile(environment);
  EXPECT_EQ(1, made->initialize()) << takeError();
  return made;
}

struct TableRelease {
  void operator()(CVleTable* table) const { table->ExternalRelease(); }
};

struct TempFileRelease {
  void operator()(CTempFile* file) const { file->ExternalRelease(); }
};

class RecordTableTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    useVersion(14);
    uerResetError();
    tempFile.reset(newTestTempFile());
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
  // A new table object for "Photos", loaded.
  void loadTable() {
    CInterfacePtr<ITempFile> temp;
    ASSERT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    table.reset(new CVleTable(&database, &database, manager(), temp));
    ASSERT_EQ(1, table->setName("Photos"));
    int flag = 0;
    ASSERT_EQ(1, table->load(&flag)) << takeError();
  }

  std::unique_ptr<CTempFile, TempFileRelease> tempFile;
  std::unique_ptr<CVleTable, TableRelease> table;
  FakeUserContext context{"U:{7}:ann"};
  FakeUserInfo user;
};

#endif  // VLDBENGINE_TESTS_RECORD_TABLE_TEST_SUPPORT_H
