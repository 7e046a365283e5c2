// The complex query, made through the components factory: its parts, the
// rule that chooses the part an appended condition goes to, and its pack
// form with nested complex queries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "ObjectPackTestSupport.h"
#include "OrvanComponentsTestSupport.h"
#include "QueryTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

// Builds complex queries through the factory and checks them from two sides: IComplexQuery adds
// and lists the parts, while IQuery on the same object reads the first part or passes conditions
// on. asQuery crosses from one interface to the other, and partsOf and partOf look at the result
// after each step. Packs are written with packOf and read with loadPack, so nesting, replaced
// parts and reads that stop halfway can be compared by bytes or dumped items.
typedef CInterfacePtr<IComplexQuery> tComplexRef;

constexpr u32 kList = "list"_4cc;

// The helpers that return a value use EXPECT, since a GoogleTest ASSERT returns from its function
// without one. After a failure the test goes on with the reference as it stands.
tComplexRef newComplex() {
  tComplexRef complex;
  EXPECT_EQ(kcomSuccess, createComplexQueryInstance(&complex));
  return complex;
}

tQueryRef asQuery(IUnknown* object) {
  tQueryRef query;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&query)));
  return query;
}

unsigned partsOf(IComplexQuery* complex) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, complex->countQueries(&count));
  return count;
}

tQueryRef partOf(IComplexQuery* complex, unsigned index) {
  tQueryRef part;
  EXPECT_EQ(kcomSuccess, complex->getIndQuery(index, &part));
  return part;
}

// Only the result code matters here; the interface gained on success stays in the local reference
// and never reaches the caller.
bool isComplex(IQuery* query) {
  tComplexRef complex;
  return !comFailed(query->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&complex)));
}

// A list pack with `levels` lists nested below it, each holding the next,
// the innermost empty.
tPackRef nestedLists(unsigned levels) {
  std::vector<u32> words;
  for (unsigned level = 0; level < levels; ++level) {
    // The count, then one item: its size (the rest of the nested list
    // behind its type word) and its type.
    words.insert(words.end(), {1u, 4 * (3 * (levels - level - 1) + 1), kList});
  }
  // The innermost list is only its count, 0. With levels 2 the words are 1, 16, list, 1, 4, list,
  // 0: the outer item spans the last four words, 16 bytes, and the inner one the last word, 4
  // bytes.
  words.push_back(0);
  return packOfWords(kList, words);
}

class ComplexQuery : public OrvanComponentsTest {};

// With no first part to answer for them, both IQuery calls fail without recording an error, and
// the refused condition creates no part. The pack is then the type word, low byte first, and a
// count of 0.
TEST_F(ComplexQuery, ANewComplexQueryHasNoPartsToShow) {
  const tComplexRef complex = newComplex();
  const tQueryRef query = asQuery(complex);
  EXPECT_EQ(0u, partsOf(complex));
  CXString table;
  EXPECT_EQ(kcomFailure, query->getTable(&table));
  EXPECT_EQ(kcomFailure, query->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0u, partsOf(complex));
  EXPECT_EQ(std::string("tsil\0\0\0\0", 8), bytesOf(packOf(complex)));
}

TEST_F(ComplexQuery, WithOnePartConditionsGoToThatPart) {
  const tComplexRef complex = newComplex();
  const tQueryRef part = newQuery("AssetRecords", 0);
  ASSERT_EQ(kcomSuccess, complex->appendQuery(part));
  const tQueryRef query = asQuery(complex);
  ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  EXPECT_EQ(1u, partsOf(complex));
  EXPECT_EQ(1u, conditionsOf(query));
  // The part is shared, not copied.
  EXPECT_EQ(1u, conditionsOf(part));
  // The casts give raw interface pointers, so this compares identity: getIndQuery must hand back
  // the very object that was appended.
  EXPECT_EQ(static_cast<IQuery*>(part), static_cast<IQuery*>(partOf(complex, 0)));
}

// With two parts present, a condition no longer joins an existing one. The first call makes part 2
// and the second part 3, each with one condition and the table of part 0, not that of part 1.
TEST_F(ComplexQuery, WithTwoPartsEachConditionBecomesAPartOfItsOwn) {
  const tComplexRef complex = newComplex();
  ASSERT_EQ(kcomSuccess, complex->appendQuery(newQuery("AssetRecords", 1)));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(newQuery("Other", 2)));
  const tQueryRef query = asQuery(complex);
  ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  ASSERT_EQ(kcomSuccess,
            query->appendThumbnailCondition(kQueryOr, 1, 2, CXString("Thumbs"), kQueryFindSimilar, 1, 2, 3, 4, 0));
  ASSERT_EQ(4u, partsOf(complex));
  for (unsigned i : {2u, 3u}) {
    const tQueryRef part = partOf(complex, i);
    EXPECT_EQ(1u, conditionsOf(part)) << "part " << i;
    EXPECT_EQ("AssetRecords", tableOf(part)) << "part " << i;
  }
  // Starts as a different kind, so the check below passes only if getConditionType writes the
  // value.
  tQueryConditionType type = kQueryConditionField;
  EXPECT_EQ(kcomSuccess, partOf(complex, 3)->getConditionType(0, &type));
  EXPECT_EQ(kQueryConditionThumbnail, type);
  // Reading through IQuery shows the first part.
  EXPECT_EQ(1u, conditionsOf(query));
}

TEST_F(ComplexQuery, AConditionThatANewPartRefusesAddsNoPart) {
  const tComplexRef complex = newComplex();
  ASSERT_EQ(kcomSuccess, complex->appendQuery(newQuery()));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(newQuery("Other", 0)));
  // The first part comes from newQuery without arguments, and the condition is refused with error
  // 11. The count must stay at 2, so the part begun for the condition is not left behind.
  EXPECT_EQ(kcomFailure, asQuery(complex)->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  EXPECT_EQ(11u, takeError());
  EXPECT_EQ(2u, partsOf(complex));
}

TEST_F(ComplexQuery, ResetEmptiesTheFirstPartOnly) {
  const tComplexRef complex = newComplex();
  const tQueryRef first = newQuery("AssetRecords", 2);
  const tQueryRef second = newQuery("Other", 2);
  ASSERT_EQ(kcomSuccess, complex->appendQuery(first));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(second));
  // The test holds its own references to both parts, so it can read the effect of a reset through
  // IQuery from the parts themselves.
  ASSERT_EQ(kcomSuccess, asQuery(complex)->reset());
  EXPECT_EQ(0u, conditionsOf(first));
  EXPECT_EQ("", tableOf(first));
  EXPECT_EQ(2u, conditionsOf(second));
  EXPECT_EQ("Other", tableOf(second));
}

TEST_F(ComplexQuery, ANestedComplexQueryRoundTripsWithItsNesting) {
  const tComplexRef inner = newComplex();
  ASSERT_EQ(kcomSuccess, inner->appendQuery(newQuery("Inner1", 1)));
  ASSERT_EQ(kcomSuccess, inner->appendQuery(newQuery("Inner2", 2)));
  const tComplexRef outer = newComplex();
  ASSERT_EQ(kcomSuccess, outer->appendQuery(newQuery("Outer", 3)));
  ASSERT_EQ(kcomSuccess, outer->appendQuery(asQuery(inner)));
  const tPackRef pack = packOf(outer);

  const tComplexRef copy = newComplex();
  // The copy starts with a part of its own to show that loading replaces what was there: two parts
  // are expected afterwards, not three.
  ASSERT_EQ(kcomSuccess, copy->appendQuery(newQuery("Dropped", 0)));
  ASSERT_EQ(kcomSuccess, loadPack(copy, pack));
  EXPECT_EQ(packdump::dumpItems(pack), packdump::dumpItems(packOf(copy)));
  ASSERT_EQ(2u, partsOf(copy));
  EXPECT_FALSE(isComplex(partOf(copy, 0)));
  EXPECT_EQ(3u, conditionsOf(partOf(copy, 0)));
  const tQueryRef nested = partOf(copy, 1);
  ASSERT_TRUE(isComplex(nested));
  tComplexRef nestedParts;
  ASSERT_EQ(kcomSuccess, nested->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&nestedParts)));
  ASSERT_EQ(2u, partsOf(nestedParts));
  EXPECT_EQ("Inner2", tableOf(partOf(nestedParts, 1)));
}

// Loading also takes the pack of a query that is not complex. The whole pack becomes part 0, and
// packing that part again must give the same items.
TEST_F(ComplexQuery, ASimpleQuerysPackGivesOnePart) {
  const tQueryRef simple = newQuery("AssetRecords", 2);
  const tPackRef pack = packOf(simple);
  const tComplexRef complex = newComplex();
  ASSERT_EQ(kcomSuccess, loadPack(complex, pack));
  ASSERT_EQ(1u, partsOf(complex));
  EXPECT_EQ(packdump::dumpItems(pack), packdump::dumpItems(packOf(partOf(complex, 0))));
}

TEST_F(ComplexQuery, AnItemThatIsNoQueryEndsTheReadAfterTheFirstPart) {
  tPackRef list;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
  ASSERT_EQ(kcomSuccess, list->appendPack(packOf(newQuery("AssetRecords", 1))));
  const u32 number = 5;
  ASSERT_EQ(kcomSuccess, list->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&number), 4));
  ASSERT_EQ(kcomSuccess, list->appendPack(packOf(newQuery("Other", 1))));
  const tComplexRef complex = newComplex();
  // The load fails at the second item, yet the part read before it stays and the third item is not
  // added. After a failed load the query is therefore neither unchanged nor empty.
  EXPECT_EQ(kcomFailure, loadPack(complex, list));
  EXPECT_NE(0u, takeError());
  ASSERT_EQ(1u, partsOf(complex));
  EXPECT_EQ("AssetRecords", tableOf(partOf(complex, 0)));
}

TEST_F(ComplexQuery, PacksNestedBeyondTheLimitAreRefused) {
  // 64 levels below the outermost complex query are read, and written back
  // alike.
  const tPackRef deepest = nestedLists(64);
  const tComplexRef complex = newComplex();
  ASSERT_EQ(kcomSuccess, loadPack(complex, deepest));
  EXPECT_EQ(bytesOf(deepest), bytesOf(packOf(complex)));

  // 65 levels is the first depth refused, and 10000 shows that a far deeper pack ends in the same
  // error 11. Each round loads into a fresh query.
  for (unsigned levels : {65u, 10000u}) {
    SCOPED_TRACE(levels);
    EXPECT_EQ(kcomFailure, loadPack(newComplex(), nestedLists(levels)));
    EXPECT_EQ(11u, takeError());
  }
}

TEST_F(ComplexQuery, AnIndexPastThePartsFailsWithoutAnError) {
  const tComplexRef complex = newComplex();
  ASSERT_EQ(kcomSuccess, complex->appendQuery(newQuery("AssetRecords", 0)));
  // The pointer starts as its own address, which is not null and no query, so the null check shows
  // that the failed call cleared it. Indexes count from 0, so 1 is just past the only part.
  IQuery* part = reinterpret_cast<IQuery*>(&part);
  EXPECT_EQ(kcomFailure, complex->getIndQuery(1, &part));
  EXPECT_EQ(nullptr, part);
  EXPECT_EQ(0u, takeError());
}

}  // namespace
