// The index types of fields (IndexTypes.h): the table of field types and
// kinds row by row, before and from format version 14, and the same
// answers for the fields of a real master table through the database
// double's IMasterTable::getIndexType.

#include <gtest/gtest.h>

#include <string>

#include "database/DatabaseTestSupport.h"
#include "FieldIdentifiers.h"
#include "indexes/IndexTypes.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// Stands for a refused call. Index types in the table run from 0 to 6, so -1 cannot be mistaken
// for an answer, not even for 0, which is a successful one.
constexpr int kError = -1;  // error 8010

// One field and its expected answers. Both arrays are indexed by the place of a kind in kKinds,
// not by the kind number: before[3] belongs to kind 4.
struct tRow {
  u32 type;
  const _GUID* field;
  // Makes a difference for integers from version 14: type 2 with kind 1 gives 2 at interpretation
  // 0, but 1 at interpretation 3.
  int interpretation;
  // Version 13, then version 14, for kinds 1, 2, 10, 4.
  int before[4];
  int from[4];
};

// Reading the type 7 row: kinds 1, 2 and 10 give 1 in version 13 and 2 in version 14, while kind 4
// is refused in both.
const tRow kRows[] = {
    {0, &g_fidUser, 0, {3, 3, 3, 3}, {3, 3, 3, 3}},
    {1, &g_fidUser, 0, {1, kError, kError, kError}, {1, kError, kError, kError}},
    {4, &g_fidUser, 0, {1, kError, kError, kError}, {1, kError, kError, kError}},
    {2, &g_fidUser, 0, {1, kError, kError, kError}, {2, kError, kError, kError}},
    {2, &g_fidUser, 3, {1, kError, kError, kError}, {1, kError, kError, kError}},
    {3, &g_fidUser, 0, {4, kError, kError, kError}, {4, kError, kError, kError}},
    {7, &g_fidUser, 0, {1, 1, 1, kError}, {2, 2, 2, kError}},
    {9, &g_fidUser, 0, {5, kError, kError, kError}, {6, kError, kError, kError}},
    {5, &g_fidUser, 0, {0, kError, kError, kError}, {0, kError, kError, kError}},
    {5, &g_fidContainedAssets, 0, {0, 3, 3, kError}, {0, 3, 3, kError}},
    {5, &g_fidContainerAssets, 0, {0, 3, 3, kError}, {0, 3, 3, kError}},
    {6, &g_fidUser, 0, {0, kError, kError, kError}, {0, kError, kError, kError}},
    {8, &g_fidUser, 0, {0, kError, kError, kError}, {0, kError, kError, kError}},
    {10, &g_fidUser, 0, {0, kError, kError, kError}, {0, kError, kError, kError}},
};
// The order must match the columns of before and from in tRow; reordering it silently shifts every
// expectation.
constexpr unsigned kKinds[] = {1, 2, 10, 4};

int indexTypeOf(u32 type, const _GUID& field, int interpretation, unsigned version, unsigned kind) {
  // No row expects 99, so a call that succeeds without writing a type fails the comparison.
  tSortIndexType result = tSortIndexType(99);
  if (!dbeGetIndexType(tFieldType{type, "Q"}, field, interpretation, version, kind, &result)) {
    // A refusal must also leave error 8010. Taking it here keeps it from being seen by the next
    // lookup of the loop.
    EXPECT_EQ(8010u, takeError());
    return kError;
  }
  return result;
}

TEST(IndexTypes, FollowTheFieldTypeKindAndVersion) {
  for (const tRow& row : kRows) {
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("type " + std::to_string(row.type) + " interpretation " + std::to_string(row.interpretation) +
                   " kind " + std::to_string(kKinds[k]));
      EXPECT_EQ(row.before[k], indexTypeOf(row.type, *row.field, row.interpretation, 13, kKinds[k]));
      EXPECT_EQ(row.from[k], indexTypeOf(row.type, *row.field, row.interpretation, 14, kKinds[k]));
    }
    // Other kinds, a per-language sort index among them, have none.
    for (const unsigned kind : {8u, 0x30001u, 1024u}) {
      // These kinds succeed with type 0. A refusal would come back as -1 and fail here.
      EXPECT_EQ(0, indexTypeOf(row.type, *row.field, row.interpretation, 16, kind)) << kind;
    }
  }
}

using FieldIndexTypesTest = MasterTableTest;

TEST_F(FieldIndexTypesTest, FieldsOfAMasterTableAnswerThroughTheDatabase) {
  // The integer expectations below hold from version 14; version 13 would give 1 instead of 2 for
  // kind 1.
  ASSERT_GE(database.version, 14u);
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  ASSERT_EQ(1, master->createField("AssetRecords", "Gen0"_4cc, "Count", tFieldType{2, ""}));
  ASSERT_EQ(1, master->createField("AssetRecords", "Gen1"_4cc, "Relations", tFieldType{5, ""}));
  // Relations has type 5, which is refused for kind 2 unless the field is one of the two asset
  // relations. This ID is what turns the answer into 3.
  ASSERT_EQ(1, master->setGlobalID("AssetRecords", "Gen1"_4cc, g_fidContainedAssets));
  CInterfacePtr<IMasterTable> facade;
  ASSERT_EQ(kcomSuccess, database.QueryInterface(IID_IMasterTable, reinterpret_cast<void**>(&facade)));
  // Folds the result code and the type into one number, as indexTypeOf does, but leaves the error
  // for the caller to take.
  auto typeOf = [&](unsigned id, unsigned kind) {
    tSortIndexType type = tSortIndexType(99);
    return facade->getIndexType("AssetRecords", id, kind, &type) == kcomSuccess ? int(type) : kError;
  };
  EXPECT_EQ(2, typeOf("Gen0"_4cc, 1));
  EXPECT_EQ(3, typeOf("Gen1"_4cc, 2));
  EXPECT_EQ(0, typeOf("Gen1"_4cc, 1));
  // The categories field counts as an integer field.
  EXPECT_EQ(2, typeOf(0xFFFFFFFF, 1));
  EXPECT_EQ(kError, typeOf(0xFFFFFFFF, 2));
  // Clears the error that the refused lookup above left behind.
  takeError();
  // A value interpretation makes integers compare unsigned.
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&properties));
  // The same field answered 2 for kind 1 before this property was set; afterwards it must answer
  // 1.
  ASSERT_EQ(kcomSuccess, properties->putLong("fVlI"_4cc, 2));
  ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", "Gen0"_4cc, properties));
  EXPECT_EQ(1, typeOf("Gen0"_4cc, 1));
}

}  // namespace
