// The multi-catalog collection's server sink over three catalogs that the
// real root publishes, each served by its catalog and collection servers:
// the messages of the table that serve items, positions, field information,
// field values, statistics, saved lists and collection files, what they
// answer and how they fail, which targets they may reach, and which file
// names they refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IRecord.h"
#include "ITable.h"
#include "LoopbackTarget.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "comsComponentsFactory.h"
#include "intf_ICatalogPropertiesListener.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionSinkTestSupport.h"
#include "serverroot/MigrationTestSupport.h"
#include "tables/ProgressHelpers.h"
#include "tables/RecordingTarget.h"
#include "tables/ServerTargetList.h"

namespace {

// An empty tPack serves as "no request" in the table of bad requests; a filled one holds its pack
// until it goes out of scope.
typedef CInterfacePtr<IPack> tPack;

// The error expected when a request names a target that was registered for another connection. The
// cloning test sees it both for a list and for a catalog's collection.
constexpr unsigned kUnknownTarget = 81;

std::string xmlOf(IPack* pack) {
  CXString xml;
  if (!pack || comFailed(pack->getAsXMLString(&xml))) return "<none>";
  return xml.getCharBuf();
}

// Gives one text per pack of a list pack, in list order, to be set against xmlOfResults of the
// same answer fetched in process.
std::vector<std::string> xmlOfList(IPack* list) {
  std::vector<std::string> texts;
  unsigned count = 0;
  if (!list || comFailed(list->countItems(&count))) return {"<none>"};
  for (unsigned index = 0; index < count; ++index) {
    tPack item;
    EXPECT_EQ(kcomSuccess, list->getIndPack(index, &item));
    texts.push_back(xmlOf(item));
  }
  return texts;
}

std::vector<std::string> xmlOfResults(const CStdPtrVector<IPack*>& results) {
  std::vector<std::string> texts;
  for (unsigned index = 0; index < results.size(); ++index) {
    tPack item;
    results.get(index, &item);
    texts.push_back(xmlOf(item));
  }
  return texts;
}

// Builds a request that holds the catalog and record pairs under `key`. The key is a parameter
// because the messages differ: adding and removing items read kscIdentifierPairsKey, while field
// values and the filter read kscRecordKey. Callers may put further keys into the returned pack.
tPack pairsRequest(u32 key, const std::vector<tSinkItem>& items) {
  tPack pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  CStdVector<tItemIdentifier> identifiers;
  for (const auto& [catalogID, recordID] : items) identifiers.add({catalogID, recordID});
  EXPECT_EQ(1, scPutIdentifierPairs(pack, key, identifiers));
  return pack;
}

CStdSet<_GUID> guidSet(std::initializer_list<const _GUID*> guids) {
  CStdSet<_GUID> set;
  for (const _GUID* guid : guids) set.add(*guid);
  return set;
}

// A progress whose user asks to stop as soon as it has begun.
class CancelingProgress : public TestProgress {
 public:
  // The answer depends on whether a caption has arrived, so the operation must have announced
  // itself before it is told to stop. That lets the test check the captions in the canceled pass
  // too.
  tResultCode getCanceled(int* canceled) override {
    *canceled = !captions.empty();
    // The call itself succeeds either way; the wish to stop travels only in the out parameter.
    return kcomSuccess;
  }
};

// Adds to the sink fixture a count asked through the message table, so the checks see what a
// client would see, and the paths where the store keeps its collection files.
class SuperCollectionServerTest : public SuperCollectionSinkTest {
 protected:
  // The sink's current count.
  int count(IMessageSink* to = nullptr) { return longOf(ask(kscCount, nullptr, to).reply, kscNewCountKey); }
  // Maps a file name to the shared or the user's own folder under the store's root. An empty name
  // gives the folder itself, which the tests use to list its contents.
  std::string collectionFile(const std::string& name, bool shared = false) const {
    return store.root + (shared ? "/Server" : "/User") + "/Collections/" + name;
  }
};

// ---- Items

TEST_F(SuperCollectionServerTest, TheItemMessagesChangeTheListAndAnswerPositionsAndCounts) {
  withSink([&] {
    addCatalogs();
    // The six items stand in catalog order: the first catalog's three at 0 to 2, the second's two
    // at 3 and 4, the third's one at 5. Bravo is therefore at 1 and echo at 4, the positions
    // expected below.
    const tSinkItem bravo = served[0].item(1), echo = served[1].item(1);
    ASSERT_EQ(6, count());

    const tAnswer position =
        ask(kscGetPosition, packOfLongs({{kscCatalogKey, echo.first}, {kscRecordKey, echo.second}}));
    EXPECT_EQ(kcomSuccess, position.result);
    EXPECT_EQ(4, longOf(position.reply, kscIndexKey));

    // The reply gives the index the item had before it went, 1, and the length of the list
    // afterwards, 5. Only the list shrinks: the record stays in its table, so the total asked next
    // is still 6.
    const tAnswer removed =
        ask(kscRemoveItem, packOfLongs({{kscCatalogKey, bravo.first}, {kscRecordKey, bravo.second}}));
    ASSERT_EQ(kcomSuccess, removed.result) << removed.error;
    EXPECT_EQ(1, longOf(removed.reply, kscIndexKey));
    EXPECT_EQ(5, longOf(removed.reply, kscNewCountKey));
    EXPECT_EQ(6, longOf(ask(kscCountTotal).reply, kscCountKey)) << "the records of every member table";
    const tAnswer absent =
        ask(kscGetPosition, packOfLongs({{kscCatalogKey, bravo.first}, {kscRecordKey, bravo.second}}));
    EXPECT_EQ(kcomFailure, absent.result);
    EXPECT_EQ(-1, longOf(absent.reply, kscIndexKey)) << "the failure's reply holds the position";

    // An item added again goes to the end, not back to its old place: bravo was at 1 and is now at
    // 5.
    const tAnswer added = ask(kscAddItem, packOfLongs({{kscCatalogKey, bravo.first}, {kscRecordKey, bravo.second}}));
    ASSERT_EQ(kcomSuccess, added.result) << added.error;
    EXPECT_EQ(5, longOf(added.reply, kscIndexKey));
    EXPECT_EQ(6, longOf(added.reply, kscNewCountKey));

    // Sent without a reply, so the effect can only be read from the list: the last item, bravo,
    // must now be the first.
    ASSERT_EQ(kcomSuccess,
              ask(kscMoveItem, packOfLongs({{kscMoveFromKey, 5}, {kscMoveToKey, 0}}), nullptr, false).result);
    EXPECT_EQ(bravo, itemsOf().front());

    // Both items go in one request, which leaves 6 - 2 = 4.
    const tAnswer gone = ask(kscRemoveItems, pairsRequest(kscIdentifierPairsKey, {bravo, echo}));
    ASSERT_EQ(kcomSuccess, gone.result) << gone.error;
    EXPECT_EQ(4, longOf(gone.reply, kscNewCountKey));
    // Three items are asked for but one is still listed, so kscCountKey says 2, the number really
    // added, while kscNewCountKey says 4 + 2 = 6, the length of the list.
    const tAnswer again = ask(kscAddItems, pairsRequest(kscIdentifierPairsKey, {bravo, echo, served[0].item(0)}));
    ASSERT_EQ(kcomSuccess, again.result) << again.error;
    EXPECT_EQ(2, longOf(again.reply, kscCountKey)) << "Alpha was listed";
    EXPECT_EQ(6, longOf(again.reply, kscNewCountKey));
    // With nothing but duplicates the added count is 0 and the length stays 6.
    const tAnswer none = ask(kscAddItems, pairsRequest(kscIdentifierPairsKey, {bravo, echo}));
    EXPECT_EQ(0, longOf(none.reply, kscCountKey));
    EXPECT_EQ(6, longOf(none.reply, kscNewCountKey));
  });
}

TEST_F(SuperCollectionServerTest, AddingItemsReportsToTheCallersProgressAndStopsWhenItCancels) {
  withSink([&] {
    addCatalogs();
    // Taken before the loop, because each pass empties the list and needs the full set to ask for
    // it again.
    std::vector<tSinkItem> all = itemsOf();
    // The canceled pass comes first and leaves the list empty. The second pass therefore also
    // shows that removing items which are not listed still succeeds.
    for (const bool canceling : {true, false}) {
      SCOPED_TRACE(canceling ? "canceled" : "to the end");
      ASSERT_EQ(kcomSuccess, ask(kscRemoveItems, pairsRequest(kscIdentifierPairsKey, all)).result);
      TestProgress going;
      CancelingProgress canceled;
      TestProgress& progress = canceling ? static_cast<TestProgress&>(canceled) : going;
      // Declared after the progress objects, so it is released before the progress it refers to is
      // destroyed.
      CInterfacePtr<IMessageSink> progressSink;
      ASSERT_EQ(1, getMessageSinkFromProgressClient(&progress, &progressSink)) << takeError();
      // The last argument is the caller's own target. It answers with the progress sink, which is
      // how the server reaches the progress of the one who asked.
      const tAnswer added = ask(kscAddItems, pairsRequest(kscIdentifierPairsKey, all), nullptr, true,
                                LoopbackTarget::answering(progressSink));
      // Canceling is not a failure: the request succeeds and the count in the reply tells how far
      // it got.
      ASSERT_EQ(kcomSuccess, added.result) << added.error;
      EXPECT_FALSE(progress.captions.empty()) << "the caller's progress heard of the batch";
      // The stop is noticed before the first item is added, so the canceled pass adds 0 of the 6
      // and leaves no part of the batch behind.
      EXPECT_EQ(canceling ? 0 : 6, longOf(added.reply, kscCountKey));
      EXPECT_EQ(canceling ? 0 : 6, count());
    }
  });
}

// ---- Other sinks

TEST_F(SuperCollectionServerTest, AnEmptySinkFillsOnlyFromAnotherOneOfTheSameConnection) {
  withSink([&] {
    addCatalogs();
    // The reply to this message carries a new sink as its object. It starts with no items, and the
    // requests below are sent to it by passing that object to ask.
    const tAnswer cloned = ask(kscMakeEmpty);
    ASSERT_EQ(kcomSuccess, cloned.result) << cloned.error;
    ASSERT_TRUE(cloned.object);
    // Registered for connection 1, so that the stranger, made for connection 2, has a real target
    // to name and is refused because of its owner, not because the target is missing.
    const int copyTarget = targets.add(cloned.object, 1);
    EXPECT_EQ(0, count(cloned.object));
    // The empty sink is the one asked, and it pulls the items from the list whose target ID is in
    // the request. Equal lists afterwards mean that the order was copied as well.
    const tAnswer copied = ask(kscCloneItems, packOfLongs({{kscTargetIDKey, sinkTarget}}), cloned.object);
    ASSERT_EQ(kcomSuccess, copied.result) << copied.error;
    EXPECT_EQ(6, longOf(copied.reply, kscNewCountKey));
    EXPECT_EQ(itemsOf(), itemsOf(cloned.object));

    // Another client's list, and that client's collection of a catalog,
    // are out of reach.
    int strangerTarget = 0;
    CInterfacePtr<IMessageSink> stranger = newSink(2, &strangerTarget);
    const tAnswer refused = ask(kscCloneItems, packOfLongs({{kscTargetIDKey, copyTarget}}), stranger);
    EXPECT_EQ(kcomFailure, refused.result);
    EXPECT_EQ(kUnknownTarget, refused.error);
    EXPECT_EQ(0, count(stranger));
    const tAnswer foreign = addCatalog(0, stranger);
    EXPECT_EQ(kcomFailure, foreign.result);
    EXPECT_EQ(kUnknownTarget, foreign.error);
    EXPECT_EQ(0, count(stranger));
    ask(kscClose, nullptr, stranger, false);
  });
}

TEST_F(SuperCollectionServerTest, ACatalogIsAddedOnlyWithACollectionOfItsOwn) {
  withSink([&] {
    // Names the first catalog together with the collection of the second. Both exist and both are
    // within reach, so only the mismatch can cause the refusal.
    const tAnswer mismatched = addCatalog(0, nullptr, served[1].collectionTarget);
    EXPECT_EQ(kcomFailure, mismatched.result);
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), mismatched.error);
    EXPECT_EQ(0, count());
    // The same collection with its own catalog is accepted, which shows that the target was not
    // what failed above. The count is 2 because the refused attempt left nothing in the list.
    const tAnswer listed = addCatalog(1);
    ASSERT_EQ(kcomSuccess, listed.result) << listed.error;
    EXPECT_EQ(served[1].id, longOf(listed.reply, kscCatalogKey));
    EXPECT_TRUE(boolOf(listed.reply, kscAddedKey));
    EXPECT_EQ(2, longOf(listed.reply, kscNewCountKey));
  });
}

// ---- Field information, values and statistics

TEST_F(SuperCollectionServerTest, TheFieldMessagesDescribeTheMembersFields) {
  withSink([&] {
    addCatalogs();
    const tAnswer counted = ask(kscCountFields);
    ASSERT_EQ(kcomSuccess, counted.result) << counted.error;
    const int fieldCount = longOf(counted.reply, kscCountKey);
    // At least three fields are needed here; with an empty list the loop below would pass without
    // checking anything.
    ASSERT_LT(2, fieldCount);
    const tAnswer described = ask(kscFieldDescriptions);
    ASSERT_EQ(kcomSuccess, described.result) << described.error;
    tPack list;
    ASSERT_EQ(kcomSuccess, described.reply->getPack(kscFieldDescriptionsKey, &list));
    unsigned entries = 0;
    list->countItems(&entries);
    // The description list must have one entry for each field counted, so that its indexes can be
    // used for kscFieldAtIndex as well.
    EXPECT_EQ(unsigned(fieldCount), entries);
    bool sawName = false;
    for (unsigned index = 0; index < entries; ++index) {
      tPack entry;
      _GUID field = NULL_GUID, atIndex = NULL_GUID;
      ASSERT_EQ(kcomSuccess, list->getIndPack(index, &entry));
      ASSERT_EQ(kcomSuccess, entry->getGUID(kscDescribedFieldKey, &field));
      ASSERT_TRUE(hasKey(entry, kscDescribedFlagKey));
      // In the order of the field list.
      ASSERT_EQ(kcomSuccess,
                ask(kscFieldAtIndex, packOfLongs({{kscIndexKey, int(index)}})).reply->getGUID(kscFieldKey, &atIndex));
      EXPECT_TRUE(field == atIndex) << index;
      // One request with just the field's GUID serves the name, sortable and type messages. Each
      // single answer must match what the description list said of the same field.
      tPack asked = newPack();
      asked->putGUID(kscFieldKey, field);
      EXPECT_EQ(textOf(entry, kscDescribedNameKey), textOf(ask(kscFieldName, asked).reply, kscFieldNameKey));
      EXPECT_EQ(boolOf(entry, kscDescribedSortableKey), boolOf(ask(kscFieldSortable, asked).reply, kscSortableKey));
      if (field == g_fidRecordName) {
        sawName = true;
        EXPECT_EQ(0, longOf(ask(kscFieldType, asked).reply, kscFieldTypeKey)) << "a text";
      }
    }
    // Without this the type check inside the loop could be skipped unnoticed if the name field
    // were not in the list.
    EXPECT_TRUE(sawName);
    // Valid indexes run from 0 to fieldCount - 1, so fieldCount is the first one out of range.
    const tAnswer past = ask(kscFieldAtIndex, packOfLongs({{kscIndexKey, fieldCount}}));
    EXPECT_EQ(kcomFailure, past.result);
    EXPECT_EQ(unsigned(kgdbErrClientIndexOutOfRange), past.error);
  });
}

TEST_F(SuperCollectionServerTest, FieldValuesAndStatisticsAreTheInProcessAnswers) {
  withSink([&] {
    addCatalogs();
    // The collection behind the sink, called directly. Each answer from a message is compared with
    // the answer of the same call made here, so the test needs no field values of its own.
    CInterfacePtr<ISuperCollection> engine = engineOf(sink);
    const CStdSet<_GUID> fields = guidSet({&g_fidRecordName, &g_fidPixelX, &g_fidRecordCreationDate});
    tPack request = newPack();
    ASSERT_EQ(1, scPutGUIDs(request, kscFieldsKey, fields));
    tPack everyItem;
    // A null identifier list asks for all items. The matching message expresses this by leaving
    // kscRecordKey out of the request.
    ASSERT_EQ(kcomSuccess, engine->getItemFieldValues(nullptr, fields, &everyItem));
    const tAnswer all = ask(kscFieldValues, request);
    ASSERT_EQ(kcomSuccess, all.result) << all.error;
    EXPECT_EQ(xmlOf(everyItem), xmlOf(all.reply));

    // Taken from two catalogs and named against catalog order, so both the pairs and the order in
    // which they are sent have to survive the trip.
    const std::vector<tSinkItem> two = {served[2].item(0), served[0].item(1)};
    tPack some = pairsRequest(kscRecordKey, two), someItems;
    ASSERT_EQ(1, scPutGUIDs(some, kscFieldsKey, fields));
    CStdVector<tItemIdentifier> identifiers;
    for (const auto& [catalogID, recordID] : two) identifiers.add({catalogID, recordID});
    ASSERT_EQ(kcomSuccess, engine->getItemFieldValues(&identifiers, fields, &someItems));
    const tAnswer listed = ask(kscFieldValues, some);
    ASSERT_EQ(kcomSuccess, listed.result) << listed.error;
    EXPECT_EQ(xmlOf(someItems), xmlOf(listed.reply));
    // Guards against a server that ignores the pairs and answers for the whole list.
    EXPECT_NE(xmlOf(all.reply), xmlOf(listed.reply));

    tPack statistics = newPack();
    statistics->putString(kscLocaleKey, CXString("en"));
    ASSERT_EQ(1, scPutGUIDs(statistics, kscFieldsKey, guidSet({&g_fidPixelX, &g_fidRecordName})));
    CStdPtrVector<IPack*> ranges;
    ASSERT_EQ(kcomSuccess,
              engine->getItemFieldsWithStatistics(guidSet({&g_fidPixelX, &g_fidRecordName}), CXString("en"), &ranges));
    const tAnswer withStatistics = ask(kscFieldsWithStatistics, statistics);
    ASSERT_EQ(kcomSuccess, withStatistics.result) << withStatistics.error;
    // Two empty lists would compare equal and prove nothing, and the next step needs a first range
    // to work with.
    ASSERT_FALSE(xmlOfResults(ranges).empty());
    EXPECT_EQ(xmlOfResults(ranges), xmlOfList(withStatistics.reply));

    tPack range;
    ASSERT_TRUE(ranges.get(0, &range));
    CStdPtrVector<IPack*> finer;
    ASSERT_EQ(kcomSuccess, engine->getItemFieldStatistics(range, &finer));
    // A range pack from the first answer is sent back unchanged as the request for its finer
    // statistics, so its keys have to be readable by the server as they are.
    const tAnswer buckets = ask(kscFieldStatistics, range);
    ASSERT_EQ(kcomSuccess, buckets.result) << buckets.error;
    EXPECT_EQ(xmlOfResults(finer), xmlOfList(buckets.reply));

    tPack daily = newPack();
    daily->putGUID(kscDateFieldKey, g_fidRecordCreationDate);
    daily->putLong(kscFirstDayKey, 0);
    // No days at all is a valid request: it succeeds with an empty array, unlike the negative
    // count further down.
    daily->putLong(kscDaysKey, 0);
    const tAnswer noDays = ask(kscDailyStatistics, daily);
    ASSERT_EQ(kcomSuccess, noDays.result) << noDays.error;
    // Starts at a value that is not expected, so that the 0 checked below must have been written
    // by getLongArray.
    unsigned values = 99;
    // A null buffer fetches only the number of values, which is all that is compared here: one for
    // each day asked.
    ASSERT_EQ(kcomSuccess, noDays.reply->getLongArray(kscDayCountsKey, nullptr, &values));
    EXPECT_EQ(0u, values);
    daily->putLong(kscDaysKey, 3);
    const tAnswer threeDays = ask(kscDailyStatistics, daily);
    ASSERT_EQ(kcomSuccess, threeDays.result) << threeDays.error;
    ASSERT_EQ(kcomSuccess, threeDays.reply->getLongArray(kscDayCountsKey, nullptr, &values));
    EXPECT_EQ(3u, values);
    // More days than 32-bit dates span, or fewer than none.
    for (const int days : {49712, -1}) {
      // A 32-bit count of seconds lasts 4294967296 / 86400, about 49710.3 days, and so touches
      // 49711 days at most. 49712 is the first number beyond that.
      daily->putLong(kscDaysKey, days);
      const tAnswer refused = ask(kscDailyStatistics, daily);
      EXPECT_EQ(kcomFailure, refused.result) << days;
      EXPECT_EQ(unsigned(kgdbErrInvalidArgument), refused.error);
    }
  });
}

// ---- Saved lists and collection files

TEST_F(SuperCollectionServerTest, ASavedListLoadsBackThroughEitherMessage) {
  withSink([&] {
    addCatalogs();
    ASSERT_EQ(kcomSuccess,
              ask(kscMoveItem, packOfLongs({{kscMoveFromKey, 5}, {kscMoveToKey, 0}}), nullptr, false).result);
    // Saved after the last item was moved to the front, so the order differs from catalog order. A
    // load that brought back the right items in catalog order would fail the comparison.
    const std::vector<tSinkItem> saved = itemsOf();
    tPack request = newPack();
    request->putString(kscSetNameKey, CXString("Mine"));
    request->putBool(kscSharedKey, 0);
    request->putLong(kscFlagKey, 3);
    const tAnswer save = ask(kscSave, request);
    ASSERT_EQ(kcomSuccess, save.result) << save.error;
    tPack set;
    ASSERT_EQ(kcomSuccess, save.reply->getPack(kscSetPackKey, &set));
    // The flag sent as kscFlagKey comes back in the pack of the saved set, which also names the
    // file that was written.
    EXPECT_EQ(3, longOf(set, "Flgs"_4cc));
    EXPECT_TRUE(std::filesystem::exists(collectionFile(textOf(set, "File"_4cc))));

    tPack named = newPack();
    named->putString(kscSetNameKey, CXString("Mine"));
    for (const unsigned code : {kscLoad, kscLoadForServer}) {
      // Finding all and then removing two items leaves four, so the list differs from the saved
      // one in length. Each load message then has to restore all six in their saved order, and the
      // second cannot pass on what the first left behind.
      ASSERT_EQ(kcomSuccess, ask(kscFindAll).result);
      ASSERT_EQ(kcomSuccess, ask(kscRemoveItems, pairsRequest(kscIdentifierPairsKey, {saved[0], saved[1]})).result);
      const tAnswer loaded = ask(code, named);
      ASSERT_EQ(kcomSuccess, loaded.result) << loaded.error;
      EXPECT_EQ(saved, itemsOf());
      if (code == kscLoad) {
        EXPECT_EQ(6, longOf(loaded.reply, kscNewCountKey));
      }
    }
  });
}

TEST_F(SuperCollectionServerTest, CollectionFilesAreWrittenAndDeletedOnlyInTheirFolder) {
  withSink([&] {
    addCatalogs();
    // Asks the sink to write its list to a file. `replaced` names the file that the new one takes
    // the place of, empty for none; the name of the new file is chosen by the server and read from
    // the reply.
    const auto writeFile = [&](const std::string& replaced, bool shared = false) {
      tPack request = newPack();
      request->putString(kscReplacedFileKey, CXString(replaced.c_str()));
      request->putBool(kscSharedKey, shared);
      return ask(kscWriteCollectionFile, request);
    };
    const auto deleteFile = [&](const std::string& name) {
      tPack request = newPack();
      request->putString(kscFileNameKey, CXString(name.c_str()));
      request->putBool(kscSharedKey, 0);
      return ask(kscDeleteCollectionFile, request);
    };
    const tAnswer first = writeFile("");
    ASSERT_EQ(kcomSuccess, first.result) << first.error;
    const std::string firstName = textOf(first.reply, kscFileNameKey);
    EXPECT_TRUE(std::filesystem::exists(collectionFile(firstName)));
    // The name of a missing file: nothing to delete, a new file all the same.
    const tAnswer second = writeFile("Missing.list");
    ASSERT_EQ(kcomSuccess, second.result) << second.error;
    const std::string secondName = textOf(second.reply, kscFileNameKey);
    // A new name and the first file still in place show that naming a missing file replaced
    // nothing else.
    EXPECT_NE(firstName, secondName);
    EXPECT_TRUE(std::filesystem::exists(collectionFile(firstName)));
    // Replacing the first.
    const tAnswer third = writeFile(firstName);
    ASSERT_EQ(kcomSuccess, third.result) << third.error;
    // The old file is gone once its replacement is written, which leaves the second and third
    // files in the user's folder.
    EXPECT_FALSE(std::filesystem::exists(collectionFile(firstName)));
    const tAnswer shared = writeFile("", true);
    ASSERT_EQ(kcomSuccess, shared.result) << shared.error;
    EXPECT_TRUE(std::filesystem::exists(collectionFile(textOf(shared.reply, kscFileNameKey), true)));

    // Names that would leave the folder touch nothing.
    const std::string outside = store.root + "/Outside.list";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before any name is tried.
    std::ofstream(outside) << "keep me";
    for (const std::string& name :
         {std::string("../../Outside.list"), store.root + "/Outside.list", std::string(".."), std::string("a\\b")}) {
      SCOPED_TRACE(name);
      // The names cover a relative path that climbs two folders to the outside file, the absolute
      // path of that same file, the parent folder alone, and a name with a backslash, which
      // separates folders on Windows.
      const tAnswer written = writeFile(name);
      EXPECT_EQ(kcomFailure, written.result);
      EXPECT_EQ(unsigned(kgdbErrInvalidArgument), written.error);
      const tAnswer deleted = deleteFile(name);
      EXPECT_EQ(kcomFailure, deleted.result);
      EXPECT_EQ(unsigned(kgdbErrInvalidArgument), deleted.error);
      EXPECT_TRUE(std::filesystem::exists(outside));
    }
    // Counts the user's folder only: first was replaced, second and third remain, and the shared
    // file lies elsewhere. A count of 2 thus also shows that none of the refused writes left a new
    // file behind.
    const size_t files =
        std::distance(std::filesystem::directory_iterator(collectionFile("")), std::filesystem::directory_iterator());
    EXPECT_EQ(2u, files);

    EXPECT_EQ(kcomSuccess, deleteFile(secondName).result);
    EXPECT_FALSE(std::filesystem::exists(collectionFile(secondName)));
    EXPECT_EQ(kcomSuccess, deleteFile("Missing.list").result) << "a missing file is no failure";
  });
}

TEST_F(SuperCollectionServerTest, AListFileThatCannotBeWrittenIsRemovedAgain) {
  withSink([&] {
    addCatalogs();
    // Items of catalogs that the empty sink does not hold cannot be saved.
    const tAnswer made = ask(kscMakeEmpty);
    ASSERT_TRUE(made.object);
    targets.add(made.object, 1);
    // Cloning copies the items without making their catalogs members, which is what makes the
    // write below fail.
    ASSERT_EQ(kcomSuccess, ask(kscCloneItems, packOfLongs({{kscTargetIDKey, sinkTarget}}), made.object).result);
    tPack request = newPack();
    request->putString(kscReplacedFileKey, CXString(""));
    request->putBool(kscSharedKey, 0);
    EXPECT_EQ(kcomFailure, ask(kscWriteCollectionFile, request, made.object).result);
    // The folder has to exist for this check, since is_empty throws on a missing path. It must
    // hold nothing, not even a partly written file.
    EXPECT_TRUE(std::filesystem::is_empty(collectionFile("")));
    ask(kscClose, nullptr, made.object, false);
  });
}

// ---- Record filters

TEST_F(SuperCollectionServerTest, TheRecordFilterSearchGivesTheInProcessResult) {
  CInterfacePtr<IPack> set;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&set));
  set->putString("SNam"_4cc, CXString("Selected"));
  set->putGUID("Rela"_4cc, ID_AssetRelationIsSelected);
  // The filter set is stored before the sink is used; the request further down refers to it only
  // by its name, "Selected".
  ASSERT_EQ(kcomSuccess, store.filterSets->appendPack(set));
  withSink([&] {
    addCatalogs();
    const std::vector<tSinkItem> selected = {served[1].item(0), served[0].item(2)};
    // The two records play the part of the selection. They come from two catalogs, so the filter
    // has to give a result for each member, and the third catalog must end up with none.
    tPack request = pairsRequest(kscRecordKey, selected);
    request->putString(kscSourceTableKey, CXString("AssetRecords"));
    request->putString(kscFilterSetKey, CXString("Selected"));
    const tAnswer filtered = ask(kscFilter, request);
    ASSERT_EQ(kcomSuccess, filtered.result) << filtered.error;
    // Both sides are sorted because the request names the second catalog first, while this test is
    // about which items are found, not their order.
    std::vector<tSinkItem> found = itemsOf();
    std::sort(found.begin(), found.end());
    std::vector<tSinkItem> expected = selected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, found);
  });
}

// ---- Bad requests

TEST_F(SuperCollectionServerTest, MissingRepliesRequestsAndItemsFailBeforeAnyOperation) {
  withSink([&] {
    addCatalogs();
    // A complete request for the field messages, so that in those cases the missing reply is the
    // only thing wrong.
    tPack field = newPack();
    field->putGUID(kscFieldKey, g_fidRecordName);
    // One bad request with the error it must give. `name` only labels the trace; `withReply` is
    // false where the missing reply is itself the fault under test.
    struct tCase {
      const char* name;
      unsigned code;
      tPack request;
      bool withReply;
      unsigned error;
    };
    // Holds a number where the list of GUIDs belongs. The locale is present and valid, so the
    // statistics message can only object to the fields.
    tPack mistypedFields = newPack();
    mistypedFields->putLong(kscFieldsKey, 7);
    mistypedFields->putString(kscLocaleKey, CXString("en"));
    tPack shortGUIDs = newPack();
    // A GUID takes 16 bytes, so 24 bytes hold one and a half. The item type is right and only the
    // length is wrong, which must be refused and not rounded down to one GUID.
    const unsigned char bytes[24] = {};
    shortGUIDs->putItemPtr(kscFieldsKey, kscGUIDItemType, bytes, sizeof bytes);
    tPack mistypedRecord = newPack();
    mistypedRecord->putLong(kscCatalogKey, served[0].id);
    mistypedRecord->putGUID(kscRecordKey, g_fidRecordName);
    // Two kinds of error recur: a missing reply or an unreadable field list gives
    // kgdbErrInvalidArgument, while a missing request or a missing record key gives
    // kgdbErrNoTable.
    const tCase cases[] = {
        {"count without reply", kscCount, tPack(), false, kgdbErrInvalidArgument},
        {"total without reply", kscCountTotal, tPack(), false, kgdbErrInvalidArgument},
        {"direction without reply", kscGetDirection, tPack(), false, kgdbErrInvalidArgument},
        {"is super without reply", kscIsSuper, tPack(), false, kgdbErrInvalidArgument},
        {"type without reply", kscFieldType, field, false, kgdbErrInvalidArgument},
        {"sortable without reply", kscFieldSortable, field, false, kgdbErrInvalidArgument},
        {"name without reply", kscFieldName, field, false, kgdbErrInvalidArgument},
        {"field at index without reply", kscFieldAtIndex, packOfLongs({{kscIndexKey, 0}}), false,
         kgdbErrInvalidArgument},
        {"field count without reply", kscCountFields, tPack(), false, kgdbErrInvalidArgument},
        {"descriptions without reply", kscFieldDescriptions, tPack(), false, kgdbErrInvalidArgument},
        {"adding items without request", kscAddItems, tPack(), true, kgdbErrNoTable},
        {"sorting without request", kscSetSorting, tPack(), true, kgdbErrNoTable},
        {"adding an item without its record", kscAddItem, packOfLongs({{kscCatalogKey, served[0].id}}), true,
         kgdbErrNoTable},
        {"removing an item without its record", kscRemoveItem, packOfLongs({{kscCatalogKey, served[0].id}}), true,
         kgdbErrNoTable},
        {"values of fields of another type", kscFieldValues, mistypedFields, true, kgdbErrInvalidArgument},
        {"statistics of fields of another type", kscFieldsWithStatistics, mistypedFields, true, kgdbErrInvalidArgument},
        {"values of a short GUID", kscFieldValues, shortGUIDs, true, kgdbErrInvalidArgument},
        {"an unknown code", "Nope"_4cc, tPack(), true, kgdbErrUnknownListenerCommand},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      const tAnswer answer = ask(c.code, c.request, nullptr, c.withReply);
      EXPECT_EQ(kcomFailure, answer.result);
      EXPECT_EQ(c.error, answer.error);
      // Asked after each case, so that a request which failed but still changed the list is
      // reported under its own name.
      EXPECT_EQ(6, count());
    }
    // Kept out of the table because no particular error is expected here, only that there is one
    // and that the list is unchanged.
    const tAnswer mistyped = ask(kscAddItem, mistypedRecord);
    EXPECT_EQ(kcomFailure, mistyped.result);
    EXPECT_NE(0u, mistyped.error);
    EXPECT_EQ(6, count());
  });
}

// The sorting pack is read by clients of two forms, by release.
TEST_F(SuperCollectionServerTest, TheSortingReplyTakesTheFormOfTheCallersRelease) {
  withSink([&] {
    addCatalogs();
    tPack byName = newPack(), list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    // Each sort field is a pack of its own with a field and a direction, gathered in a list pack,
    // so the request can carry more than one.
    tPack entry = newPack();
    entry->putGUID(kscFieldKey, g_fidRecordName);
    entry->putLong(kscDirectionKey, 1);
    list->appendPack(entry);
    byName->putPack(kscSortFieldsKey, list);
    ASSERT_EQ(kcomSuccess, ask(kscSetSorting, byName).result);
    for (const unsigned version : {0x80000u, 0x80502u}) {
      // The version changes after the sorting was set, so the form of the reply must follow from
      // who is asking now, not from who set it.
      administrator.version = version;
      const tAnswer sorting = ask(kscGetSorting);
      ASSERT_EQ(kcomSuccess, sorting.result) << sorting.error;
      EXPECT_EQ(1, longOf(sorting.reply, kscSortModeKey));
      // The two forms exclude each other: below kscRelease81 the field stands directly in the
      // reply, from that release on it is inside the list under kscSortFieldsKey. The sort mode is
      // present in both.
      EXPECT_EQ(version < kscRelease81, hasKey(sorting.reply, kscFieldKey)) << version;
      EXPECT_EQ(version >= kscRelease81, hasKey(sorting.reply, kscSortFieldsKey)) << version;
    }
  });
}

}  // namespace

namespace {

// ---- Catalog event relays of clients before 8.0

// {3F5C2B18-77D0-4E2A-9B61-0C4E8D2A7F15}
constexpr _GUID kExtraField = {0x3F5C2B18, 0x77D0, 0x4E2A, {0x9B, 0x61, 0x0C, 0x4E, 0x8D, 0x2A, 0x7F, 0x15}};

// Registers a recording client with the sink, changes a catalog directly in its database, and
// compares the relayed events as short texts. The client's version has to be set before it listens
// and before the catalogs are added, as both tests do.
class SuperCollectionRelaysTest : public SuperCollectionSinkTest {
 protected:
  // `client` registered as a listener of the sink.
  void listen(RecordingTarget& client) {
    CInterfacePtr<IPack> request = packOfLongs({{kgdbListCommandKey, int(kgdbListRegister)}}), reply;
    // Sent straight to the sink and not through ask, because the target passed with the message is
    // the one that gets registered, and that must be the recording client.
    ASSERT_EQ(kcomSuccess, sink->handleMessage(&administrator, kscListenerList, request, &client, &reply, nullptr))
        << takeError();
  }
  // What the client heard since the last call, relays only, as texts:
  // "<push> <catalog>[ <value>]".
  static std::vector<std::string> relaysHeard(RecordingTarget& client) {
    std::vector<std::string> heard;
    // Codes and packs run in parallel: the pack at an index belongs to the code at the same index.
    const std::vector<unsigned> codes = client.received();
    for (size_t index = 0; index < codes.size(); ++index) {
      const unsigned code = codes[index];
      // A code packs four characters into 32 bits, first character on top. For "!STA" the shift by
      // 24 gives '!' and the shift by 16 gives 'S'. The four pushes about the list's own content
      // share that beginning and are left out by name.
      if ((code >> 24) != '!' || ((code >> 16) & 0xFF) != 'S' || code == kscContentChanged || code == kscItemAdded ||
          code == kscItemUpdated || code == kscItemDeleted) {
        continue;
      }
      IPack* const pack = client.packs[index];
      std::string text = std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)} + " " +
                         std::to_string(longOf(pack, kscCatalogKey));
      // Optional parts are added only if the pack has their key, in this fixed order, so a text
      // such as "!SNC 5 Renamed" also shows that no other part was sent.
      if (hasKey(pack, kscPushRecordKey)) text += " " + std::to_string(longOf(pack, kscPushRecordKey));
      if (hasKey(pack, kscCatalogNameKey)) text += " " + textOf(pack, kscCatalogNameKey);
      if (hasKey(pack, kscFieldNumberKey)) text += " field";
      if (hasKey(pack, kscChangedFieldsKey)) {
        CStdSet<_GUID> fields;
        // Changed fields that cannot be read as GUIDs become " bad", which fails the comparison
        // with an expected text instead of being dropped.
        text += scGUIDsOf(pack, kscChangedFieldsKey, &fields) ? " fields " + std::to_string(fields.size()) : " bad";
      }
      heard.push_back(text);
    }
    // Both are cleared together so that their indexes keep matching, and so that the next call
    // reports only what came after this one.
    client.codes.clear();
    client.packs.clear();
    return heard;
  }
  // Changes of the first catalog: a record added, changed and deleted, a
  // field made, indexed and deleted, the catalog renamed.
  void changeFirstCatalog() {
    CInterfacePtr<IDatabase> database;
    // The catalog is changed through the root's database, not through the sink, so the client can
    // hear of it only by way of the engine's events.
    ASSERT_EQ(1, root->getDatabase(served[0].id, &database));
    CInterfacePtr<ITable> records = MigrationTest::tableOf(database, "AssetRecords");
    const unsigned name = fieldID(records, g_fidRecordName);
    CInterfacePtr<IRecord> record, changes;
    int id = 0;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    // An empty record is enough to raise the event. The ID it receives is used for the update and
    // the deletion, and kept in lastRecord for the expected texts.
    ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    changes->putString(name, CXString("Golf"));
    ASSERT_EQ(kcomSuccess, records->updateRecord(id, changes, nullptr)) << takeError();
    ASSERT_EQ(kcomSuccess, records->deleteRecord(id)) << takeError();
    unsigned field = 0;
    tFieldType type;
    ASSERT_EQ(kcomSuccess, records->makeNewFieldID(&field));
    ASSERT_EQ(kcomSuccess, records->createField(field, CXString("Extra"), type)) << takeError();
    // A field is in the layout once it has a GUID.
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(field, kExtraField)) << takeError();
    ASSERT_EQ(kcomSuccess, records->setIndexing(field, 1)) << takeError();
    // With the field gone the same GUID can be given to a new one, which the first test needs
    // because it calls this method twice.
    ASSERT_EQ(kcomSuccess, records->deleteField(field)) << takeError();
    ASSERT_EQ(kcomSuccess, database->setName(CXString("Renamed"))) << takeError();
    lastRecord = id;
  }
  int lastRecord = 0;
  // Outlives the sink, whose listener it is.
  RecordingTarget client;
};

TEST_F(SuperCollectionRelaysTest, AClientBeforeRelease8HearsItsCatalogsEventsUntilTheCatalogLeaves) {
  withSink([&] {
    administrator.version = 0x7FF00;
    listen(client);
    addCatalogs();
    // Throws away what was heard while the catalogs were being added.
    relaysHeard(client);
    changeFirstCatalog();
    const std::string first = std::to_string(served[0].id), record = std::to_string(lastRecord);
    const std::vector<std::string> heard = relaysHeard(client);
    for (const std::string& expected :
         {"!STA " + first + " " + record, "!STD " + first + " " + record, "!SFA " + first + " field",
          "!SFU " + first + " field", "!SFD " + first + " field", "!SNC " + first + " Renamed"}) {
      // At least one is demanded, not exactly one, since a change may be told more than once.
      EXPECT_LE(1, std::count(heard.begin(), heard.end(), expected))
          << expected << " in " << testing::PrintToString(heard);
    }
    // The update is matched only up to the word "fields", because the number of changed fields
    // that follows is not fixed by this test.
    EXPECT_NE(heard.end(), std::find_if(heard.begin(), heard.end(), [&](const std::string& text) {
                return text.rfind("!STU " + first + " " + record + " fields ", 0) == 0;
              }));
    // The catalog events the engine raises seldom (a damaged catalog, one
    // out of reach, its property pack changed), told to the sink's
    // listener part as the engine tells it.
    CInterfacePtr<ICatalogPropertiesListener> properties;
    ASSERT_EQ(kcomSuccess, sink->QueryInterface(IID_ICatalogPropertiesListener, reinterpret_cast<void**>(&properties)));
    EXPECT_EQ(kcomSuccess, properties->catalogPropertiesChanged(0, served[0].id));
    EXPECT_EQ(kcomSuccess, properties->catalogIsDamaged(0, served[0].id));
    EXPECT_EQ(kcomSuccess, properties->catalogAccessibilityHasChanged(0, served[0].id, 0));
    // Lets go of the sink's listener part, so that this reference does not keep the sink alive
    // when its client has gone.
    properties = nullptr;
    const std::vector<std::string> seldom = relaysHeard(client);
    // Compared as a whole list: one relay for each of the three calls, in the order they were
    // made.
    EXPECT_EQ((std::vector<std::string>{"!SPC " + first, "!SID " + first, "!SAC " + first}), seldom);
    // Only the changed catalog spoke; once it left, it speaks no more.
    for (const std::string& text : heard) EXPECT_EQ(first, text.substr(5, first.size())) << text;
    ASSERT_EQ(kcomSuccess, ask(kscRemoveCatalog, packOfLongs({{kscCatalogKey, served[0].id}})).result);
    // The catalog has left the list but is still published by the root, so the same changes still
    // happen and only their relay must have stopped.
    changeFirstCatalog();
    EXPECT_TRUE(relaysHeard(client).empty());
    // The others' relays go with the sink when its client has gone.
    ASSERT_EQ(kcomSuccess, ask(kmsgPeerGone, nullptr, nullptr, false).result);
    EXPECT_EQ(0, longOf(ask(kscCount).reply, kscNewCountKey));
    // A catalog that was still a member when the client went is renamed, so silence here shows
    // that its relay ended without the catalog being removed first.
    CInterfacePtr<IDatabase> database;
    ASSERT_EQ(1, root->getDatabase(served[1].id, &database));
    ASSERT_EQ(kcomSuccess, database->setName(CXString("Quiet")));
    EXPECT_TRUE(relaysHeard(client).empty());
  });
}

// Takes the same steps as the test before it with only the version changed. relaysHeard leaves out
// the pushes about list content, so the empty result says nothing about those.
TEST_F(SuperCollectionRelaysTest, AClientOfRelease8HearsNoRelay) {
  withSink([&] {
    administrator.version = 0x80000;
    listen(client);
    addCatalogs();
    relaysHeard(client);
    changeFirstCatalog();
    EXPECT_TRUE(relaysHeard(client).empty());
  });
}

}  // namespace
