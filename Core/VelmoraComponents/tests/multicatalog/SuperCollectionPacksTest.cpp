// The list items of the multi-catalog collection messages: what one side
// writes the other reads, and malformed items fail rather than read wrong.

#include <gtest/gtest.h>

#include <cstring>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanGUID.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionPacks.h"

namespace {

// Each test writes items into a pack with one helper and reads them back with its partner, or puts
// raw data in through the pack's own calls and checks what the reader makes of it. The helpers
// answer 1 or 0 while the pack calls give result codes, and the reason for a refused read is
// fetched with takeError straight after the call. Output lists and sets are often filled before a
// read, so that a reader which added to them instead of replacing them would be noticed.
typedef CInterfacePtr<IPack> tPackRef;

tPackRef newPack() {
  tPackRef pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

CStdVector<tItemIdentifier> identifiers(std::initializer_list<tItemIdentifier> items) {
  CStdVector<tItemIdentifier> list;
  for (const tItemIdentifier& item : items) list.add(item);
  return list;
}

TEST(SuperCollectionPacksTest, IdentifierBytesAreBigEndianAndIgnoreATrailingPart) {
  tPackRef pack = newPack();
  // The catalog ID -1 covers the sign: it has to come out as four 0xFF bytes, while 0x01020304
  // shows the byte order.
  ASSERT_EQ(1, scPutIdentifierBytes(pack, identifiers({{1, 0x01020304}, {-1, 7}})));
  unsigned char bytes[20] = {};
  // Goes in as the capacity, 20, and comes back as the length stored. The buffer is larger than
  // two pairs need, so the 16 below is the item's real length and no cut-off.
  unsigned size = sizeof bytes;
  ASSERT_EQ(kcomSuccess, pack->getByteArray(kscIdentifierBytesKey, bytes, &size));
  ASSERT_EQ(16u, size);
  const unsigned char expected[16] = {0, 0, 0, 1, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7};
  EXPECT_EQ(0, std::memcmp(expected, bytes, 16));

  // A reply from another writer with three bytes past the last pair.
  unsigned char longer[19] = {0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 9, 1, 2, 3};
  tPackRef odd = newPack();
  ASSERT_EQ(kcomSuccess, odd->putByteArray(kscIdentifierBytesKey, longer, sizeof longer));
  // Three old entries against the two that are stored: a size of 2 afterwards shows that the old
  // ones are gone. 19 bytes make two pairs of 8, and the last 3 are dropped without failing the
  // read.
  CStdVector<tItemIdentifier> read = identifiers({{5, 5}, {6, 6}, {7, 7}});
  ASSERT_EQ(1, scIdentifierBytesOf(odd, &read));
  ASSERT_EQ(2u, read.size());
  tItemIdentifier second{};
  read.get(1, &second);
  EXPECT_EQ((tItemIdentifier{3, 9}), second);
  read.get(0, &second);
  EXPECT_EQ((tItemIdentifier{2, 256}), second);
}

TEST(SuperCollectionPacksTest, IdentifierPairsRoundTripAndAnOddCountIsRefused) {
  tPackRef pack = newPack();
  ASSERT_EQ(1, scPutIdentifierPairs(pack, kscIdentifierPairsKey, identifiers({{3, 4}, {5, 6}})));
  CStdVector<tItemIdentifier> read;
  ASSERT_EQ(1, scIdentifierPairsOf(pack, kscIdentifierPairsKey, &read));
  EXPECT_EQ(2u, read.size());

  // An empty list is still written as an item, so it reads back as success with no entries. The
  // pack without the key, at the end of this test, fails instead.
  tPackRef empty = newPack();
  ASSERT_EQ(1, scPutIdentifierPairs(empty, kscIdentifierPairsKey, identifiers({})));
  EXPECT_EQ(1, scIdentifierPairsOf(empty, kscIdentifierPairsKey, &read));
  EXPECT_EQ(0u, read.size());

  // Two numbers make one identifier, so three leave the last without its partner.
  int three[3] = {1, 2, 3};
  tPackRef odd = newPack();
  ASSERT_EQ(kcomSuccess, odd->putLongArray(kscIdentifierPairsKey, three, 3));
  EXPECT_EQ(0, scIdentifierPairsOf(odd, kscIdentifierPairsKey, &read));
  EXPECT_EQ(unsigned(kgdbErrInvalidArgument), takeError());
  EXPECT_EQ(0, scIdentifierPairsOf(newPack(), kscIdentifierPairsKey, &read));
  EXPECT_EQ(unsigned(kgdbErrNoTable), takeError());
}

TEST(SuperCollectionPacksTest, AGUIDSetRoundTripsAndAnyOtherShapeIsMalformed) {
  constexpr u32 kKey = "FIDs"_4cc;
  const _GUID one = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, two = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
  // The first pass uses an empty set, the second one with both GUIDs. Comparing contains(one) on
  // both sides therefore checks an absent GUID as well as a present one.
  for (const CStdSet<_GUID>& guids : {CStdSet<_GUID>(), [&] {
                                        CStdSet<_GUID> both;
                                        both.add(one);
                                        both.add(two);
                                        return both;
                                      }()}) {
    tPackRef pack = newPack();
    ASSERT_EQ(1, scPutGUIDs(pack, kKey, guids));
    CStdSet<_GUID> read;
    // Neither set holds this GUID, so finding it after the read would mean that old content
    // survived.
    read.add(NULL_GUID);
    ASSERT_EQ(1, scGUIDsOf(pack, kKey, &read)) << takeError();
    EXPECT_EQ(guids.size(), read.size());
    EXPECT_EQ(guids.contains(one), read.contains(one));
    EXPECT_EQ(0, read.contains(NULL_GUID)) << "the reader replaces the set";
  }
  struct tCase {
    const char* name;
    u32 type;
    unsigned size;
    unsigned error;
  };
  const unsigned char bytes[32] = {};
  // Each case breaks one condition and keeps the other: 24 bytes are one and a half GUIDs under
  // the right type, 16 bytes are a whole GUID under the wrong one.
  const tCase cases[] = {
      {"24 bytes", kscGUIDItemType, 24, 6},
      {"another type", "Byte"_4cc, 16, 6},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPackRef pack = newPack();
    ASSERT_EQ(kcomSuccess, pack->putItemPtr(kKey, c.type, bytes, c.size));
    CStdSet<_GUID> read;
    EXPECT_EQ(0, scGUIDsOf(pack, kKey, &read));
    EXPECT_EQ(c.error, takeError());
  }
  CStdSet<_GUID> read;
  EXPECT_EQ(0, scGUIDsOf(newPack(), kKey, &read));
  EXPECT_EQ(8u, takeError()) << "a missing item";
}

TEST(SuperCollectionPacksTest, TheSortingPackForTheCurrentClientCarriesEveryFieldInOrder) {
  const _GUID first = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const _GUID second = {9, 8, 7, {6, 5, 4, 3, 2, 1, 0, 0}};
  CStdVector<tSortFieldDescriptor> fields;
  fields.add({first, 1});
  fields.add({second, 0});
  tPackRef sorting;
  // Without a client the thread counts as the current release.
  ASSERT_EQ(1, createSortingPack(1, 1, fields, &sorting)) << takeError();
  // The start values are the opposite of what is expected, so a call that succeeded without
  // setting its output would fail the checks below.
  int mode = 0, direction = 0, has = 1;
  EXPECT_EQ(kcomSuccess, sorting->getLong(kscSortModeKey, &mode));
  EXPECT_EQ(kcomSuccess, sorting->getLong(kscDirectionKey, &direction));
  // The single-field key must be absent, as the fields are read back through scSortFieldsOf.
  EXPECT_EQ(kcomSuccess, sorting->hasKey(kscFieldKey, &has));
  EXPECT_EQ(1, mode);
  EXPECT_EQ(1, direction);
  EXPECT_EQ(0, has);
  CStdVector<tSortFieldDescriptor> read;
  ASSERT_EQ(1, scSortFieldsOf(sorting, &read));
  ASSERT_EQ(2u, read.size());
  tSortFieldDescriptor field{};
  // The second entry differs from the first in both GUID and direction, which shows that the order
  // is kept and that each direction stays with its field.
  read.get(1, &field);
  EXPECT_EQ(0, std::memcmp(&second, &field.field, sizeof(_GUID)));
  EXPECT_EQ(0, field.direction);
}

TEST(SuperCollectionPacksTest, AMultiQueryListGivesItsQueriesByCatalogAndNoListGivesNone) {
  CStdPtrMap<int, IQuery*> queries;
  // Put in as 4, then 2, and later fetched by catalog ID, so the result does not hang on the order
  // of the list.
  for (const int catalogID : {4, 2}) {
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
    ASSERT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
    ASSERT_EQ(kcomSuccess, query->setSpecial(kQueryFindAll));
    ASSERT_EQ(1, queries.put(catalogID, query));
  }
  tPackRef request = newPack();
  ASSERT_EQ(1, putMultiQuery(queries, request)) << takeError();
  CStdPtrMap<int, IQuery*> read;
  ASSERT_EQ(1, getMultiQuery(request, &read)) << takeError();
  CInterfacePtr<IQuery> query;
  ASSERT_EQ(1, read.get(2, &query));
  ASSERT_TRUE(query);
  CXString table;
  EXPECT_EQ(kcomSuccess, query->getTable(&table));
  EXPECT_EQ(CXString("AssetRecords"), table);
  EXPECT_EQ(1, read.get(4, &query));

  CStdPtrMap<int, IQuery*> none;
  tPackRef emptyList = newPack();
  ASSERT_EQ(1, putMultiQuery(none, emptyList));
  const tPackRef withoutList = newPack();
  // Two ways of having no queries: a list written from an empty map, and a pack that never got a
  // list. Both are read successfully. On the first pass `read` still holds the queries of catalogs
  // 2 and 4, so the miss for catalog 2 shows that the reader clears the map.
  for (IPack* pack : {static_cast<IPack*>(emptyList), static_cast<IPack*>(withoutList)}) {
    ASSERT_EQ(1, getMultiQuery(pack, &read));
    EXPECT_EQ(0, read.get(2, &query));
  }
}

}  // namespace
