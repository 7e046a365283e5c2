// The wire forms of adds sent together: what the server reads of a request
// and the client of a reply, and the requests and replies refused as
// malformed before anything is stored.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IPack.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "tables/TableAddPacks.h"
#include "tables/TableProtocol.h"
#include "uerErrors.h"

namespace {

// Writes adds and their outcomes into packs and reads them back in one process, with no server or
// connection. Requests go through gdbPutAdds and gdbReadAdds, replies through gdbPutAddOutcomes
// and gdbReadAddOutcomes, and both pairs use tTableAdd, which holds what is asked as well as what
// came of it. The malformed packs are built by hand or by damaging a well-formed one, and must be
// refused with error 8.
typedef CInterfacePtr<IPack> tPack;

// The one field the test records carry; a record is recognised by it after it is read back.
constexpr unsigned kNameField = 7;

tPack newPack() {
  tPack pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// The guard is a query for records of the same name in "AssetRecords"; without it the guard stays
// null, which the tests read back as no guard.
tTableAdd namedAdd(const char* name, bool guarded) {
  tTableAdd add;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&add.record));
  EXPECT_EQ(kcomSuccess, add.record->putString(kNameField, CXString(name)));
  if (guarded) {
    EXPECT_EQ(kcomSuccess, createQueryInstance(&add.guard));
    EXPECT_EQ(kcomSuccess, add.guard->setTable(CXString("AssetRecords")));
    EXPECT_EQ(kcomSuccess, add.guard->appendCondition(kQueryOr, kNameField, nullptr, kQueryFindEqual, CXString(name)));
  }
  return add;
}

// Goes through a std::set so that the comparisons don't depend on the order of the IDs.
std::set<int> idsOf(const CStdSet<int>& ids) {
  CStdArray<int> all;
  EXPECT_EQ(1, ids.toArray(&all));
  return std::set<int>(all.elements, all.elements + all.count);
}

std::string nameOf(IRecord* record) {
  CXString name;
  EXPECT_EQ(kcomSuccess, record->getString(kNameField, &name));
  return name.getUTF8String();
}

// The pending error of the thread as an error object.
CInterfacePtr<IOrvanErrorInfo> errorOf(unsigned number) {
  // The number is made the thread's pending error first, because the error object can only be
  // fetched from there.
  uerNoError(number);
  CInterfacePtr<IOrvanErrorInfo> error;
  EXPECT_EQ(kcomSuccess, comGetFramework()->GetErrorInfo(&error));
  return error;
}

TEST(TableAddPacks, ARequestReadsBackWithItsRecordsGuardsAndExaminedIDs) {
  std::vector<tTableAdd> sent = {namedAdd("Plain", false), namedAdd("Guarded", true)};
  sent[1].examined.add(12);
  sent[1].examined.add(40);
  tPack request = newPack();
  // The last two arguments are the first add to send and how many: here from 0, both.
  ASSERT_EQ(1, gdbPutAdds(request, sent.data(), 0, unsigned(sent.size()))) << takeError();
  std::vector<tTableAdd> read;
  ASSERT_EQ(1, gdbReadAdds(request, &read)) << takeError();
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("Plain", nameOf(read[0].record));
  EXPECT_FALSE(read[0].guard);
  EXPECT_TRUE(read[0].examined.isEmpty());
  EXPECT_EQ("Guarded", nameOf(read[1].record));
  EXPECT_TRUE(read[1].guard);
  EXPECT_EQ((std::set<int>{12, 40}), idsOf(read[1].examined));
  EXPECT_TRUE(read[1].passed.isEmpty()) << "an add that passes over none sends none";
}

// An add that passes over earlier adds: those of its own request travel as
// places counted from the request's first add, those of a request before
// it as the IDs they got; one refused or failed passes nothing.
TEST(TableAddPacks, PassedAddsGoAsPlacesInTheirRequestAndAsIDsBeforeIt) {
  // Places 0 to 2 belong to the request already answered, 3 and 4 to the one written below.
  std::vector<tTableAdd> adds = {namedAdd("Stored", true), namedAdd("Refused", true), namedAdd("Failed", true),
                                 namedAdd("First", true), namedAdd("Second", true)};
  // The request of the first three was answered.
  ASSERT_EQ(kcomSuccess, createRecordInstance(&adds[0].added));
  ASSERT_EQ(kcomSuccess, adds[0].added->setID(31));
  // A found ID marks this add as refused: a record that its guard matches was there already.
  adds[1].found.add(31);
  adds[2].failed = 1;
  adds[4].examined.add(9);
  // "Second" passes over all four before it. Place 0 was stored as 31 and goes as that ID, 1 and 2
  // stored nothing and are dropped, and 3 is the first of this request and goes as place 3 - 3 =
  // 0.
  for (int place : {0, 1, 2, 3}) adds[4].passed.add(place);
  tPack request = newPack();
  ASSERT_EQ(1, gdbPutAdds(request, adds.data(), 3, 2)) << takeError();
  std::vector<tTableAdd> read;
  ASSERT_EQ(1, gdbReadAdds(request, &read)) << takeError();
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("First", nameOf(read[0].record));
  EXPECT_TRUE(read[0].passed.isEmpty());
  // Its own examined ID 9 is joined by 31 from the stored add.
  EXPECT_EQ((std::set<int>{9, 31}), idsOf(read[1].examined));
  EXPECT_EQ(std::set<int>{0}, idsOf(read[1].passed));
  EXPECT_EQ(std::set<int>{9}, idsOf(adds[4].examined)) << "the caller's add stays as it was";
}

TEST(TableAddPacks, OutcomesReadBackAsTheServerGaveThem) {
  // One of each outcome: failed with an error, refused because record 5 was found, and stored as
  // record 77.
  std::vector<tTableAdd> outcomes(3);
  outcomes[0].failed = 1;
  outcomes[0].error = errorOf(6);
  outcomes[1].found.add(5);
  ASSERT_EQ(kcomSuccess, createRecordInstance(&outcomes[2].added));
  ASSERT_EQ(kcomSuccess, outcomes[2].added->putString(kNameField, CXString("Stored")));
  ASSERT_EQ(kcomSuccess, outcomes[2].added->setID(77));
  tPack reply = newPack();
  ASSERT_EQ(1, gdbPutAddOutcomes(reply, outcomes)) << takeError();

  // The outcomes are read into adds that already hold their records, as a client has them when the
  // reply comes.
  std::vector<tTableAdd> read(3, namedAdd("Asked", false));
  ASSERT_EQ(1, gdbReadAddOutcomes(reply, read.data(), 3)) << takeError();
  EXPECT_EQ(1, read[0].failed);
  ASSERT_TRUE(read[0].error);
  unsigned number = 0;
  EXPECT_EQ(kcomSuccess, read[0].error->getNumber(&number));
  EXPECT_EQ(6u, number);
  EXPECT_EQ(0, read[1].failed);
  EXPECT_EQ(std::set<int>{5}, idsOf(read[1].found));
  EXPECT_FALSE(read[1].added);
  ASSERT_TRUE(read[2].added);
  int id = 0;
  EXPECT_EQ(kcomSuccess, read[2].added->getID(&id));
  EXPECT_EQ(77, id);
  EXPECT_EQ("Stored", nameOf(read[2].added));
  EXPECT_EQ("Asked", nameOf(read[2].record)) << "the add's own record stays";

  // The reply holds three outcomes, so reading it for two adds fails as malformed.
  EXPECT_EQ(0, gdbReadAddOutcomes(reply, read.data(), 2)) << "a reply must answer every add, no more";
  EXPECT_EQ(8u, takeError());
}

// Requests that the server refuses before it stores anything (error 8).
TEST(TableAddPacks, MalformedRequestsAreRefusedAsAWhole) {
  // Wraps a list that the case fills itself into a request under the key where the reader looks
  // for it.
  const auto withList = [](const std::function<void(IPack*)>& fill) {
    tPack request = newPack();
    tPack list = newPack();
    fill(list);
    EXPECT_EQ(kcomSuccess, request->putPack(kgdbTPAddsKey, list));
    return request;
  };
  // Takes one well-formed item out of a real request, so that a case spoils one thing and the
  // refusal can't come from another. Items are keyed from 1.
  const auto addPack = [] {
    tPack request = newPack();
    tTableAdd add = namedAdd("One", false);
    EXPECT_EQ(1, gdbPutAdds(request, &add, 0, 1));
    tPack list;
    EXPECT_EQ(kcomSuccess, request->getPack(kgdbTPAddsKey, &list));
    tPack item;
    EXPECT_EQ(kcomSuccess, list->getPack(1, &item));
    return item;
  };
  // The cases spoil either the list or one item in it. The gap case, for instance, has keys 1 and
  // 3 but no 2, and the overlong list goes one add beyond the limit.
  const struct {
    const char* name;
    tPack request;
  } cases[] = {
      {"no list", newPack()},
      {"an empty list", withList([](IPack*) {})},
      {"a gap in the keys", withList([&](IPack* list) {
         list->putPack(1, addPack());
         list->putPack(3, addPack());
       })},
      {"more adds than one request may carry", withList([&](IPack* list) {
         for (unsigned key = 1; key <= kgdbTPMostAddsPerRequest + 1; ++key) list->putPack(key, addPack());
       })},
      {"an add without its record", withList([&](IPack* list) {
         tPack item = addPack();
         item->deleteItem(kgdbTPRecordPackKey);
         list->putPack(1, item);
       })},
      {"an add without its examined IDs", withList([&](IPack* list) {
         tPack item = addPack();
         item->deleteItem(kgdbTPIDListKey);
         list->putPack(1, item);
       })},
      {"an item that is no pack", withList([](IPack* list) { list->putLong(1, 4); })},
  };
  // The name of the case goes into each message, since all of them share these two checks.
  for (const auto& one : cases) {
    std::vector<tTableAdd> read;
    EXPECT_EQ(0, gdbReadAdds(one.request, &read)) << one.name;
    EXPECT_EQ(8u, takeError()) << one.name;
  }
  // The writer refuses to make a request without adds, as a bad argument (6) and not as a
  // malformed pack (8).
  tPack request = newPack();
  EXPECT_EQ(0, gdbPutAdds(request, nullptr, 0, 0)) << "no request without adds";
  EXPECT_EQ(6u, takeError());
}

}  // namespace
