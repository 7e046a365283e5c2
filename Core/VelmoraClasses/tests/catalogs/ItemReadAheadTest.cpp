// The read-ahead of item collections and their pages of records
// (CItemCollection.h) over real local catalogs, the component calls
// counted: a walk over the items reads the records of the following
// positions in frames from its second item on, getRecordsAt reads its run
// of positions in frames, and both find what the items loaded one by one
// find, also for records changed or deleted between two frames. The frame
// size is set small, so that a few records cross the same boundaries that
// thousands would at the default. Each case runs in a child process with a
// started library and its own registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItem.h"
#include "CItemCollection.h"
#include "CPrefs.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/EngineTables.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kRecordFrameSizeKey[] = "{387860D6-314B-4B5D-875E-D8C8D6A93C8B}";
constexpr unsigned kFrame = 16;
constexpr int kRecords = 60;

// Takes effect for the collections made afterwards.
void setFrameSize(unsigned size) {
  setProduct("Velmora");
  ASSERT_EQ(1, CPrefs().setPrefInteger(kRecordFrameSizeKey, size));
}

// What an item of `id` holds of its name, "(none)" when there is no such
// item (with the error).
std::string loadedName(CItemCollection* collection, int id) {
  CInterfacePtr<CItem> item;
  CXString name;
  if (!collection->getItemByID(id, &item)) return "(none) " + std::to_string(takeError());
  return item->getStringValue(g_fidRecordName, &name) ? utf8Of(name) : "(no name)";
}

std::string nameIn(IRecord* record, unsigned nameField) {
  CXString name;
  return comFailed(record->getString(nameField, &name)) ? "(no name)" : utf8Of(name);
}

std::vector<int> itemIDs(CItemCollection* collection) {
  CStdVector<int> held;
  EXPECT_EQ(1, collection->getItemIDs(0, 10 * kRecords, &held)) << takeError();
  std::vector<int> ids(held.size());
  for (unsigned index = 0; index < held.size(); ++index) held.get(index, &ids[index]);
  return ids;
}

// The names of the records at the positions `first` to `first + count - 1`
// as getRecordsAt reads them.
std::vector<std::string> pageOf(RecordsCatalogScope& scope, CItemCollection* collection, unsigned first,
                                unsigned count) {
  CStdSet<_GUID> fields;
  fields.add(g_fidRecordName);
  CStdPtrVector<IRecord*> records;
  EXPECT_EQ(1, collection->getRecordsAt(first, count, fields, &records)) << takeError();
  std::vector<std::string> names;
  for (unsigned index = 0; index < records.size(); ++index) {
    CInterfacePtr<IRecord> record;
    records.get(index, &record);
    int categories = 1;
    record->hasFieldEntry(0xFFFFFFFF, &categories);
    EXPECT_EQ(0, categories) << "categories asked for by nobody";
    names.push_back(nameIn(record, scope.shortID(g_fidRecordName)));
  }
  return names;
}

// A catalog of kRecords records with the small frame size, a collection
// over its records whose component reads frames, and one whose component
// withholds them, whose loads go one record at a time.
struct tFramedAndAlone {
  tFramedAndAlone() : scope(kRecords) {
    setFrameSize(kFrame);
    framedCollection = scope.newCollection();
    framed = scope.collectionClient;
    scope.withoutFrames = true;
    alone = scope.newCollection();
    ids = itemIDs(framedCollection);
    EXPECT_EQ(size_t(kRecords), ids.size());
  }

  RecordsCatalogScope scope;
  CInterfacePtr<CItemCollection> framedCollection;
  CountingCollectionClient* framed = nullptr;
  CInterfacePtr<CItemCollection> alone;
  std::vector<int> ids;
};

}  // namespace

// The first item of a walk reads its record alone, and the item completes
// its name; from the second item on the records come a frame at a time,
// with the name, and every item holds what an item loaded alone holds.
TEST(ItemReadAhead, AWalkReadsAheadFromItsSecondItemAndFindsWhatLoadsAloneFind) {
  inChildProcess([] {
    tFramedAndAlone c;
    for (const int id : c.ids) {
      const std::string expected = loadedName(c.alone, id);
      EXPECT_EQ(expected, loadedName(c.framedCollection, id)) << id;
    }
    EXPECT_EQ(1, c.framed->calls("getRecordByID"));
    EXPECT_EQ(int((kRecords - 1 + kFrame - 1) / kFrame), c.framed->calls("getRecordsByID"));
    EXPECT_EQ(kRecords, c.scope.collectionClient->calls("getRecordByID"));
    EXPECT_EQ(0, c.scope.collectionClient->calls("getRecordsByID"));
  });
}

// A page of records is read a frame at a time and holds what the records
// loaded alone hold, for no record, one, a frame's worth, one more and
// all of them; a component without frames is asked for each record.
TEST(ItemReadAhead, APageOfRecordsComesInFramesAsTheRecordsLoadAlone) {
  inChildProcess([] {
    tFramedAndAlone c;
    for (const unsigned count : {0u, 1u, kFrame, kFrame + 1, unsigned(kRecords)}) {
      SCOPED_TRACE(count);
      const int frames = c.framed->calls("getRecordsByID");
      const int singles = c.scope.collectionClient->calls("getRecordByID");
      const std::vector<std::string> page = pageOf(c.scope, c.framedCollection, 0, count);
      EXPECT_EQ(int((count + kFrame - 1) / kFrame), c.framed->calls("getRecordsByID") - frames);
      EXPECT_EQ(page, pageOf(c.scope, c.alone, 0, count));
      EXPECT_EQ(int(count), c.scope.collectionClient->calls("getRecordByID") - singles);
      ASSERT_EQ(count, page.size());
      for (unsigned index = 0; index < count; ++index) EXPECT_EQ(loadedName(c.alone, c.ids[index]), page[index]);
    }
    EXPECT_EQ(std::vector<std::string>(), pageOf(c.scope, c.framedCollection, kRecords, 5)) << "past the end";
    EXPECT_EQ(0, c.framed->calls("getRecordByID"));
  });
}

// After a walk has read a frame, one of its records is changed and one
// deleted through the table: the walk reads the changed record anew and
// fails for the deleted one as a load alone fails, and goes on reading
// ahead behind them; a page read afterwards leaves the deleted one out.
TEST(ItemReadAhead, ARecordChangedOrDeletedBetweenFramesIsReadAsItIsThen) {
  inChildProcess([] {
    tFramedAndAlone c;
    CItemCollection* const walked = c.framedCollection;
    const std::vector<int>& ids = c.ids;
    EXPECT_EQ(loadedName(c.alone, ids[0]), loadedName(walked, ids[0]));
    EXPECT_EQ(loadedName(c.alone, ids[1]), loadedName(walked, ids[1]));
    ASSERT_EQ(1, c.framed->calls("getRecordsByID")) << "the walk has read a frame";

    CInterfacePtr<ITable> table = engineTable(c.scope.client);
    CInterfacePtr<IRecord> change;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
    ASSERT_EQ(kcomSuccess, change->putString(c.scope.shortID(g_fidRecordName), CXString("changed")));
    ASSERT_EQ(kcomSuccess, table->updateRecord(ids[5], change, nullptr)) << takeError();
    ASSERT_EQ(kcomSuccess, table->deleteRecord(ids[6])) << takeError();
    // What the changes left on the thread is not the loads' to report.
    takeError();

    const int singles = c.framed->calls("getRecordByID");
    for (size_t index = 2; index < ids.size(); ++index) {
      const std::string expected = loadedName(c.alone, ids[index]);
      EXPECT_EQ(expected, loadedName(walked, ids[index])) << index;
    }
    EXPECT_EQ("changed", loadedName(walked, ids[5]));
    EXPECT_EQ(0u, loadedName(walked, ids[6]).find("(none)"));
    EXPECT_LE(2, c.framed->calls("getRecordByID") - singles) << "both read alone";
    EXPECT_LT(1, c.framed->calls("getRecordsByID")) << "and the walk read ahead again";
    const std::vector<std::string> page = pageOf(c.scope, walked, 0, kRecords);
    EXPECT_EQ(size_t(kRecords - 1), page.size());
    EXPECT_EQ(pageOf(c.scope, c.alone, 0, kRecords), page);
  });
}
