// The record browser (RecordBrowser.h) over a real record table: records
// in the list's order, deleted ones skipped, the end reported as 8008,
// a restart from the first ID, and the requested fields.

#include "tables/RecordBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IRecord.h"
#include "tables/RecordTableTestSupport.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kLabelField = 1;
constexpr unsigned kSizeField = 2;

// Lets a unique_ptr give back the reference that came with `new`, as the browser is reference
// counted and must not be deleted directly.
struct BrowserRelease {
  void operator()(CRecordBrowser* browser) const { browser->ExternalRelease(); }
};

// Gives "Photos" four records labelled r0 to r3. The record at index i of `ids` has the label "r"
// plus i and the size i.
class RecordBrowserTest : public RecordTableTest {
 protected:
  void SetUp() override {
    RecordTableTest::SetUp();
    ASSERT_EQ(1, master->createField("Photos", kLabelField, "Label", tFieldType{0, ""}));
    ASSERT_EQ(1, master->createField("Photos", kSizeField, "Size", tFieldType{2, ""}));
    // The base set-up loaded the table before these two fields existed, so a new table object is
    // loaded that knows them.
    reloadTable();
    for (const char* label : {"r0", "r1", "r2", "r3"}) {
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      record->putString(kLabelField, label);
      // The ID is pushed after this line, so ids.size() is still the record's own index: 0 for r0,
      // 2 for r2.
      record->putInteger(kSizeField, int(ids.size()));
      int id = -1;
      ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
      ids.push_back(id);
    }
  }

  // A browser over the IDs `browsed` of "Photos" (a sorted list), with the
  // fields `fields` (none: all).
  CInterfacePtr<IRecordBrowser> browserOver(std::vector<int> browsed, std::vector<int> fields = {}) {
    // `wanted` stays null when no fields are given, which asks for all of them.
    CInterfacePtr<IIDList> list, wanted;
    CInterfacePtr<ITableBrowsing> browsing;
    EXPECT_EQ(kcomSuccess, createMemIDListInstanceFromIDs(browsed.data(), unsigned(browsed.size()), &list));
    if (!fields.empty()) {
      EXPECT_EQ(kcomSuccess, createMemIDListInstanceFromIDs(fields.data(), unsigned(fields.size()), &wanted));
    }
    EXPECT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing)));
    // `made` gives up its reference on return. The browser lives on through the one that
    // ExternalQueryInterface handed to `browser`.
    std::unique_ptr<CRecordBrowser, BrowserRelease> made(new CRecordBrowser);
    made->init(list, browsing, wanted);
    CInterfacePtr<IRecordBrowser> browser;
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IRecordBrowser, reinterpret_cast<void**>(&browser)));
    return browser;
  }

  // The labels handed out from the first record to the end, which must be
  // error 8008.
  std::vector<std::string> walk(IRecordBrowser* browser) {
    std::vector<std::string> labels;
    CInterfacePtr<IRecord> record;
    for (tResultCode got = browser->getFirstRecord(&record); got == kcomSuccess; got = browser->getNextRecord(&record)) {
      CXString label;
      EXPECT_EQ(kcomSuccess, record->getString(kLabelField, &label));
      labels.push_back(label.getCharBuf());
      // Emptied each round, so that the null check after the loop shows that the failing call
      // handed out no record.
      record = nullptr;
    }
    EXPECT_EQ(nullptr, static_cast<IRecord*>(record));
    EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
    return labels;
  }

  CInterfacePtr<ITable> records() {
    CInterfacePtr<ITable> part;
    EXPECT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&part)));
    return part;
  }

  // Record IDs in the order of adding.
  std::vector<int> ids;
};

TEST_F(RecordBrowserTest, RecordsComeInListOrderSkippingDeletedOnesAndStartAgainAtTheFirst) {
  // The IDs are given out of order to show that the list sorts them. 9999 belongs to no record: it
  // is counted, which makes 5, but skipped in the walk.
  CInterfacePtr<IRecordBrowser> browser = browserOver({ids[3], ids[1], ids[2], ids[0], 9999});
  int count = 0;
  ASSERT_EQ(kcomSuccess, browser->countRecords(&count));
  EXPECT_EQ(5, count);
  EXPECT_EQ((std::vector<std::string>{"r0", "r1", "r2", "r3"}), walk(browser));

  // The browser already exists and stands at its end here. The deletions still show in the next
  // walk, so records are looked up when they are reached and not when the browser is made.
  ASSERT_EQ(kcomSuccess, records()->deleteRecord(ids[1]));
  ASSERT_EQ(kcomSuccess, records()->deleteRecord(ids[0]));
  // Once past the end the browser stays there, and starts again on
  // getFirstRecord.
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomFailure, browser->getNextRecord(&record));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  EXPECT_EQ((std::vector<std::string>{"r2", "r3"}), walk(browser));
  EXPECT_EQ(kcomSuccess, browser->countRecords(&count));
  EXPECT_EQ(5, count) << "the IDs, not the records that are left";
}

// A list without IDs and a list whose IDs lead to no record look the same to the caller: the first
// call already reports the end.
TEST_F(RecordBrowserTest, AnEmptyListOrOneOfDeletedRecordsEndsAtOnce) {
  EXPECT_EQ(std::vector<std::string>{}, walk(browserOver({})));
  ASSERT_EQ(kcomSuccess, records()->deleteRecord(ids[2]));
  EXPECT_EQ(std::vector<std::string>{}, walk(browserOver({ids[2], 9999})));
}

TEST_F(RecordBrowserTest, RecordsHoldTheRequestedFields) {
  CInterfacePtr<IRecordBrowser> browser = browserOver({ids[2]}, {int(kSizeField)});
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, browser->getFirstRecord(&record)) << takeError();
  // Starting at -1 shows that the 0 for the label field and the 2 for the size, the index of this
  // record, were really written by the calls.
  int has = -1, size = -1;
  ASSERT_EQ(kcomSuccess, record->hasFieldEntry(kLabelField, &has));
  EXPECT_EQ(0, has);
  ASSERT_EQ(kcomSuccess, record->getInteger(kSizeField, &size));
  EXPECT_EQ(2, size);
}

// Needs no catalog. countRecords reports success without writing its output, so the 7 put in
// beforehand must survive, while getFirstRecord fails as it does at the end of a list.
TEST(RecordBrowser, WithoutAListItCountsNothingAndHandsOutNothing) {
  std::unique_ptr<CRecordBrowser, BrowserRelease> browser(new CRecordBrowser);
  browser->init(nullptr, nullptr, nullptr);
  int count = 7;
  EXPECT_EQ(1, browser->countRecords(&count));
  EXPECT_EQ(7, count);
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(0, browser->getFirstRecord(&record));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
}

}  // namespace
