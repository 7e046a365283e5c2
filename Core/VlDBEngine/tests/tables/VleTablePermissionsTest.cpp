// The record permissions of a record table (VleTable.h) over a real
// catalog: the permissions field of records and record packs, the
// view-permission index with its keys and its release 7.0 form, the checks
// for the current user, and reading and writing a record's permissions.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tables/RecordTableTestSupport.h"
#include "tables/SingleResult.h"
#include "XMLTestSupport.h"
#include "comsComponentsFactory.h"

namespace {

// Tests that change the files by hand close and reset the table first and call loadTable
// afterwards, so that the table reads the changed state from its own opening.
class VleTablePermissionsTest : public RecordTableTest {
 protected:
  // The table's view-permission index, opened aside.
  CInterfacePtr<IStringIndex> viewIndex() {
    // The files object stays in the member after the call returns; a test that goes on with the
    // table resets it before loading.
    index = std::make_unique<CTableRecordFiles>(&database, "Photos", manager());
    EXPECT_EQ(1, index->openAllFiles(1, nullptr)) << takeError();
    CInterfacePtr<IStringIndex> out;
    EXPECT_EQ(1, index->getViewPermissionIndexFile(&out)) << takeError();
    return out;
  }
  // The index's entries under the keys that the tests use.
  tViewEntries entries() {
    // Entries under keys outside this list do not show, so an expected empty result speaks for
    // these seven keys alone. The key for ann is asked in both orders of its parts, so a leftover
    // in either form is seen.
    return viewEntriesOf(&database, manager(),
                         {"R:b:a", "R:s:r", "U:b:a", "U:d:c", "U:a:b", "U:{7}:ann", "U:ann:{7}"});
  }
  // A record of "Photos" with the given permissions, written into the
  // record file while the table is closed; the table is loaded again.
  int storeRecord(IPack* permissions) {
    // Only the record file is written here. The view-permission index gets no entry, so a test
    // that needs one adds it itself under the returned ID.
    EXPECT_EQ(1, table->close());
    table.reset();
    int lf = 0, found = 0;
    EXPECT_EQ(1, master->getLogicalFile("Photos", "StdR"_4cc, &lf, &found));
    CInterfacePtr<IRecordFile> records = recordFile(&lf);
    CInterfacePtr<IPack> pack = newRecordPack();
    int id = 0;
    EXPECT_EQ(kcomSuccess, records->makeRecordID(&id));
    // Null gives a record without the permissions field, which is not the same call as storing an
    // empty pack.
    if (permissions) {
      EXPECT_EQ(1, putPermissionsPackToRecordPack(pack, permissions));
    }
    EXPECT_EQ(kcomSuccess, records->addRecord(id, pack)) << takeError();
    // The record file is let go before the table opens it again.
    records = nullptr;
    loadTable();
    return id;
  }

  std::unique_ptr<CTableRecordFiles> index;
};

// The part up to the first colon after the kind moves to the end, and the rest stays whole:
// "R:x:y:z" splits into "x" and "y:z" and becomes "R:y:z:x". An empty first part still leaves its
// colon, as in "U:b:". A key with no second part, or with no kind at all, comes back unchanged.
TEST(SingleResultTest, UserOrRoleKeySwapsTheTwoPartsAfterTheKind) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"U:a:b", "U:b:a"},   {"R:{1}:admins", "R:admins:{1}"}, {"U:only", "U:only"},
      {"plain", "plain"},   {"U::b", "U:b:"},                  {"R:x:y:z", "R:y:z:x"},
  };
  for (const auto& [id, expected] : cases) {
    CXString key;
    EXPECT_EQ(1, CSingleResult::buildUserOrRoleIndexKey(CXString(id), &key));
    EXPECT_EQ(expected, utf8(key)) << id;
  }
}

TEST(PermissionsFieldTest, PackRoundTripsThroughRecordsAndRecordPacksAndEmptyRemovesIt) {
  CInterfacePtr<IPack> permissions = permissionsPack({{"U:a:b", "$ViewItem"}, {"R:r:s", "$ModifyItem"}});
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(record, permissions));
  CInterfacePtr<IPack> back;
  ASSERT_EQ(1, CVleTable::getPermissionsPackFromRecord(record, &back));
  ASSERT_TRUE(back);
  CPermissions set;
  ASSERT_EQ(1, set.initialize(CXString(), back));
  EXPECT_EQ(1, set.hasPermission(CXString("U:a:b"), CXString("$ViewItem")));
  EXPECT_EQ(1, set.hasPermission(CXString("R:r:s"), CXString("$ModifyItem")));
  // Each holder keeps its own permissions: the grant made to the role must not show up for the
  // user.
  EXPECT_EQ(0, set.hasPermission(CXString("U:a:b"), CXString("$ModifyItem")));

  // The stored bytes are the pack's own bytes in stream order: a record
  // pack holding them gives the same pack back.
  CInterfacePtr<IPack> recordPack = newRecordPack(), fromPack;
  ASSERT_EQ(1, putPermissionsPackToRecordPack(recordPack, permissions));
  ASSERT_EQ(1, getPermissionsPackFromRecordPack(recordPack, &fromPack));
  unsigned expectedCount = 0, count = 0;
  permissions->countItems(&expectedCount);
  fromPack->countItems(&count);
  EXPECT_EQ(expectedCount, count);

  CInterfacePtr<IPack> empty = newRecordPack();
  // An empty pack takes the field away instead of storing an empty value. The flag starts at 1, so
  // a call that left it untouched would fail the check.
  ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(record, empty));
  int has = 1;
  record->hasFieldEntry(CVleTable::kPermissionsField, &has);
  EXPECT_EQ(0, has);
  // Without the field the record's reader succeeds with a null pointer, so its callers must test
  // for null. The record pack's reader below gives an empty pack in the same case.
  ASSERT_EQ(1, CVleTable::getPermissionsPackFromRecord(record, &back));
  EXPECT_FALSE(back);
  ASSERT_EQ(1, putPermissionsPackToRecordPack(recordPack, empty));
  recordPack->hasKey(CVleTable::kPermissionsField, &has);
  EXPECT_EQ(0, has);
  ASSERT_EQ(1, getPermissionsPackFromRecordPack(recordPack, &fromPack));
  ASSERT_TRUE(fromPack);
  fromPack->countItems(&count);
  EXPECT_EQ(0u, count);
}

TEST_F(VleTablePermissionsTest, ViewIndexFollowsAddUpdateAndRemoveByHolderKeys) {
  typedef std::vector<std::pair<std::string, int>> tEntries;
  // Two of the three holders may view, so two entries are expected: "U:a:b" is filed as "U:b:a"
  // and "R:r:s" as "R:s:r". "U:c:d" may only modify and gets none.
  CInterfacePtr<IPack> first = permissionsPack({{"U:a:b", "$ViewItem"}, {"R:r:s", "$ViewItem"}, {"U:c:d", "$ModifyItem"}});
  ASSERT_EQ(1, table->addViewPermissionIndex(first, 5)) << takeError();
  // A null pack is accepted and adds nothing, so record 6 must not appear among the entries. The
  // cast picks the overload that takes a pack.
  ASSERT_EQ(1, table->addViewPermissionIndex(static_cast<IPack*>(nullptr), 6));
  EXPECT_EQ((tEntries{{"R:s:r", 5}, {"U:b:a", 5}}), entries());

  CInterfacePtr<IPack> second = permissionsPack({{"R:r:s", "$ViewItem"}, {"U:c:d", "$ViewItem"}});
  // The update works from the difference of the two packs: "U:a:b" loses its entry, "U:c:d" gains
  // one, and "R:r:s", present in both, keeps exactly one.
  ASSERT_EQ(1, table->updateViewPermissionIndex(first, second, 5)) << takeError();
  EXPECT_EQ((tEntries{{"R:s:r", 5}, {"U:d:c", 5}}), entries());
  ASSERT_EQ(1, table->updateViewPermissionIndex(nullptr, nullptr, 5));

  ASSERT_EQ(1, table->removeViewPermissionIndex(second, 5)) << takeError();
  EXPECT_EQ(tEntries{}, entries());
}

// In a version 12 catalog the entries come from "$ViewRecords". The "$ViewItem" and
// "$ViewCategories" grants add none, which leaves only "R:s:r" for record 3.
TEST_F(VleTablePermissionsTest, CatalogsBelowVersion14IndexTheirOwnViewPermission) {
  useVersion(12);
  ASSERT_EQ(1, master->createTableEntry("Photos", 1));
  loadTable();
  CInterfacePtr<IPack> permissions =
      permissionsPack({{"U:a:b", "$ViewItem"}, {"R:r:s", "$ViewRecords"}, {"R:a:b", "$ViewCategories"}});
  ASSERT_EQ(1, table->addViewPermissionIndex(permissions, 3)) << takeError();
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"R:s:r", 3}}), entries());
}

TEST_F(VleTablePermissionsTest, ReleaseSevenKeysAreDeletedBesideTheNewOnesAndTheProbeRunsAgain) {
  ASSERT_EQ(1, table->close());
  table.reset();
  // This key has its parts in the unswapped order. It is planted while the table is closed, so the
  // table finds it when it probes the index after loading.
  ASSERT_EQ(kcomSuccess, viewIndex()->addEntry(CXString("U:{7}:ann"), 9, nullptr, nullptr));
  index.reset();
  loadTable();
  EXPECT_EQ(1, table->uses70xUserAndRoleIndexKeys());
  CInterfacePtr<IPack> permissions = permissionsPack({{"U:{7}:ann", "$ViewItem"}});
  ASSERT_EQ(1, table->addViewPermissionIndex(permissions, 9));
  // The removal has to reach both "U:ann:{7}" and the planted "U:{7}:ann"; entries() asks for
  // both, so either one left behind would fail the next check.
  ASSERT_EQ(1, table->removeViewPermissionIndex(permissions, 9)) << takeError();
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{}), entries());
  // The old entry went, so the probe asks the (now empty) index again.
  EXPECT_EQ(0, table->uses70xUserAndRoleIndexKeys());
}

TEST_F(VleTablePermissionsTest, RecordCheckGrantsByTableOrRecordAndRefusesOtherwise) {
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  CInterfacePtr<IPack> own = permissionsPack({{"U:{7}:ann", "$DeleteItem"}});
  ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(record, own));

  // With no current user the record form grants, even for a null record. The pack form refuses in
  // that situation, as the next test shows.
  EXPECT_EQ(1, table->checkPermission(CXString("$ModifyItem"), static_cast<IRecord*>(nullptr))) << "no user";
  struct tCase {
    const char* name;
    unsigned flags;
    int known;
    int loggedIn;
    std::vector<std::string> tablePermissions;
    const char* permission;
    int expected;
  };
  // A grant from the table or from the record is enough, and so is being logged in. Missing write
  // access outranks them all: the last case has the table's grant and a logged-in user and is
  // still refused.
  const std::vector<tCase> cases = {
      {"table grant", kuiWriteAccess, 0, 0, {"Photos/$ModifyItem"}, "$ModifyItem", 1},
      {"record grant", kuiWriteAccess, 0, 0, {}, "$DeleteItem", 1},
      {"neither", kuiWriteAccess, 0, 0, {"Photos/$DeleteItem"}, "$ModifyItem", 0},
      {"logged in", kuiWriteAccess, 0, 1, {}, "$ModifyItem", 1},
      {"logged-in value known, not set", kuiWriteAccess, 1, 0, {}, "$ModifyItem", 0},
      {"no write access", 0, 1, 1, {"Photos/$ModifyItem"}, "$ModifyItem", 0},
  };
  for (const tCase& c : cases) {
    user.productPermissions = c.flags;
    user.loggedInKnown = c.known;
    user.loggedIn = c.loggedIn;
    context.tablePermissions = c.tablePermissions;
    SessionScope current(&user);
    uerResetError();
    EXPECT_EQ(c.expected, table->checkPermission(CXString(c.permission), static_cast<IRecord*>(record))) << c.name;
    if (!c.expected) {
      // The refusal carries the name of the permission as its parameter. It is read while the
      // error is pending, before takeError takes it.
      EXPECT_EQ(c.permission, pendingErrorParam()) << c.name;
      EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << c.name;
    }
  }
}

TEST_F(VleTablePermissionsTest, PackCheckNeedsAUserAndIgnoresLoginAndWriteFlag) {
  CInterfacePtr<IPack> own = permissionsPack({{"R:{2}:staff", "$ModifyItemPermissions"}});
  uerResetError();
  EXPECT_EQ(0, table->checkPermission(CXString("$ModifyItemPermissions"), static_cast<IPack*>(own)));
  EXPECT_EQ(unsigned(kdbeErrNoCurrentUser), takeError());

  context.roles = {"R:{2}:staff"};
  // With these values the record form would refuse for the missing write flag. Here the role's
  // grant decides alone, and being logged in does not help "$ModifyItem" below.
  user.productPermissions = 0;
  user.loggedIn = 1;
  SessionScope current(&user);
  EXPECT_EQ(1, table->checkPermission(CXString("$ModifyItemPermissions"), static_cast<IPack*>(own))) << takeError();
  EXPECT_EQ(0, table->checkPermission(CXString("$ModifyItem"), static_cast<IPack*>(own)));
  EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError());
}

TEST_F(VleTablePermissionsTest, CatalogPermissionAndWriteAccessFollowTheUser) {
  // Without a session the two questions differ: write access is there, the catalog permission is
  // not.
  EXPECT_EQ(1, table->hasWriteAccess());
  EXPECT_EQ(0, table->hasCatalogPermission(CXString("$ManageCatalogTriggers")));
  SessionScope current(&user);
  context.catalogPermissions = {"$ManageCatalogMirroring"};
  uerResetError();
  EXPECT_EQ(0, table->hasCatalogPermission(CXString("$ManageCatalogTriggers")));
  EXPECT_EQ(0u, takeError()) << "a denial records no error";
  EXPECT_EQ(1, table->hasCatalogPermission(CXString("$ManageCatalogMirroring")));
  EXPECT_EQ(1, table->hasWriteAccess());
  // The flags change inside the running session and the next call already sees it, so the answer
  // is not kept from the earlier call.
  user.productPermissions = 0;
  EXPECT_EQ(0, table->hasWriteAccess());
}

TEST_F(VleTablePermissionsTest, SetPermissionsStoresTheSetKeepsTheIndexAndIsReadBack) {
  CFakeMirrorHandler mirror;
  database.mirrored = 1;
  const int id = storeRecord(permissionsPack({{"U:a:b", "$ViewItem"}}));
  // storeRecord left the index alone, so the old entry is added by hand; setPermissions then has
  // something to remove.
  ASSERT_EQ(1, table->addViewPermissionIndex(permissionsPack({{"U:a:b", "$ViewItem"}}), id));
  context.tablePermissions = {"Photos/$ModifyItemPermissions"};
  SessionScope current(&user);
  // setPermissions and getPermissions are called with the lock released, and it is taken again
  // before the index is read.
  unlock();
  CPermissions set;
  ASSERT_EQ(1, set.addAssignmentRemovement(CXString("U:c:d"), kAssigned, CXString("$ViewItem")));
  ASSERT_EQ(1, table->setPermissions(id, &set)) << takeError();
  CPermissions back;
  ASSERT_EQ(1, table->getPermissions(id, &back)) << takeError();
  lock();
  EXPECT_EQ(1, back.hasPermission(CXString("U:c:d"), CXString("$ViewItem")));
  EXPECT_EQ(0, back.hasPermission(CXString("U:a:b"), CXString("$ViewItem")));
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"U:d:c", id}}), entries());
  // One change gives one mirror call; reading the permissions back adds none.
  const std::vector<tMirrorCall> calls = mirror.calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("update", calls[0].operation);
  EXPECT_EQ(id, calls[0].recordID);

  // An empty set removes the field and every index entry.
  CPermissions none;
  unlock();
  ASSERT_EQ(1, table->setPermissions(id, &none)) << takeError();
  lock();
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{}), entries());
}

TEST_F(VleTablePermissionsTest, SetPermissionsWithoutTheRightChangesNothing) {
  // Neither the record nor the table grants the user anything here, so the call must stop before
  // the index gets "U:d:c".
  const int id = storeRecord(nullptr);
  SessionScope current(&user);
  CPermissions set;
  ASSERT_EQ(1, set.addAssignmentRemovement(CXString("U:c:d"), kAssigned, CXString("$ViewItem")));
  unlock();
  EXPECT_EQ(0, table->setPermissions(id, &set));
  EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError());
  lock();
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{}), entries());
}

}  // namespace
