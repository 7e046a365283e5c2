// The string indexes of a real catalog table: a title indexed whole and
// keywords indexed by word, filled in one write session from a table of
// texts (accents, letter cases, words past the tree's 96 key bytes,
// separators, repeated words, texts of many words), then searched after the
// catalog was closed and opened again.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CXString.h"
#include "IIDList.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "database/CategoryCatalogTestSupport.h"

namespace {

constexpr unsigned kTitle = 1, kKeywords = 2;

CXString text(const std::u16string& units) {
  CXString result;
  result.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return result;
}

class StringIndexCatalogTest : public CategoryCatalogTest {
 protected:
  void SetUp() override {
    CategoryCatalogTest::SetUp();
    ASSERT_EQ(1, database->writeLock());
    ASSERT_EQ(1, database->createField("AssetRecords", kTitle, "Title", tFieldType{0u, ""})) << takeError();
    ASSERT_EQ(1, database->createField("AssetRecords", kKeywords, "Keywords", tFieldType{0u, ""})) << takeError();
    ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
    CInterfacePtr<ITable> records = table();
    ASSERT_EQ(kcomSuccess, records->setIndexing(kTitle, 1)) << takeError();
    ASSERT_EQ(kcomSuccess, records->setIndexing(kKeywords, 4)) << takeError();
    records = nullptr;
    reopen();
  }
  CInterfacePtr<ITable> table() {
    CInterfacePtr<ITable> records;
    EXPECT_EQ(1, database->getTable("AssetRecords", &records)) << takeError();
    return records;
  }
  // The records that one condition on `field` finds.
  std::set<int> found(unsigned field, tQueryFindOperation operation, const std::u16string& value) {
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IIDList> ids;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable("AssetRecords"));
    EXPECT_EQ(kcomSuccess, query->appendCondition(kQueryOr, field, nullptr, operation, text(value)));
    EXPECT_EQ(kcomSuccess, createMemIDListInstance(&ids));
    EXPECT_EQ(kcomSuccess, table()->search(query, ids)) << takeError();
    std::set<int> result;
    int count = 0;
    EXPECT_EQ(kcomSuccess, ids->countIDs(&count));
    for (int i = 0; i < count; ++i) {
      int id = 0, got = 0;
      EXPECT_EQ(kcomSuccess, ids->getIDs(i, 1, &id, &got));
      result.insert(id);
    }
    return result;
  }
};

TEST_F(StringIndexCatalogTest, TextsAddedInOneSessionAreFoundAfterReopening) {
  const std::u16string longWord(60, u'\u00E9');
  std::u16string manyWords;
  for (int i = 0; i < 30; ++i) manyWords += u"m" + std::u16string(1, char16_t(u'a' + i % 26)) + (i < 26 ? u" " : u"q ");
  // The catalog has no language whose order folds letter case: each title
  // finds the records of its own row only, and each word (searched for) those
  // whose keywords hold it as it stands.
  const struct {
    std::u16string title;
    std::u16string keywords;
    std::vector<std::u16string> words;
  } rows[] = {
      {u"Caf\u00E9 Cr\u00E8me", u"caf\u00E9 cr\u00E8me", {u"caf\u00E9", u"cr\u00E8me"}},
      {u"CAF\u00C9 CR\u00C8ME", u"CAF\u00C9, s'il vous pla\u00EEt", {u"CAF\u00C9", u"vous", u"pla\u00EEt"}},
      {u"na\u00EFve fa\u00E7ade", u"na\u00EFve fa\u00E7ade\u2014d\u00E9j\u00E0 vu", {u"na\u00EFve", u"d\u00E9j\u00E0"}},
      {u"separators", u"alpha,beta;gamma delta.epsilon\tzeta", {u"alpha", u"gamma", u"zeta"}},
      {u"repeats", u"the the the cat the", {u"the", u"cat"}},
      {u"long", longWord + u" " + longWord + u"x", {longWord, longWord + u"x"}},
      {u"long again", longWord, {longWord}},
      {u"many", manyWords + manyWords, {u"ma", u"mz", u"maq", u"mdq"}},
      {u"", u"\u6771\u4EAC\u3001\u5927\u962A", {u"\u6771\u4EAC", u"\u5927\u962A"}},
  };
  const int kRecords = 400;
  std::vector<int> rowOf(kRecords + 1, -1);
  {
    ASSERT_EQ(1, database->writeLock());
    CInterfacePtr<ITable> records = table();
    for (int i = 1; i <= kRecords; ++i) {
      const auto& row = rows[size_t(i) % std::size(rows)];
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      if (!row.title.empty()) {
        ASSERT_EQ(kcomSuccess, record->putString(kTitle, text(row.title)));
      }
      ASSERT_EQ(kcomSuccess, record->putString(kKeywords, text(row.keywords)));
      int id = 0;
      ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
      ASSERT_GT(id, 0);
      ASSERT_LT(id, int(rowOf.size()));
      rowOf[size_t(id)] = int(size_t(i) % std::size(rows));
    }
    records = nullptr;
    ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__)) << takeError();
  }
  reopen();

  std::set<int> titled;
  for (int id = 1; id <= kRecords; ++id) {
    if (rowOf[size_t(id)] >= 0 && !rows[rowOf[size_t(id)]].title.empty()) titled.insert(id);
  }
  EXPECT_EQ(titled, found(kTitle, kQueryFindHasValue, u""));
  for (const auto& row : rows) {
    std::set<int> sameTitle, withWord;
    for (int id = 1; id <= kRecords; ++id) {
      if (rowOf[size_t(id)] >= 0 && rows[rowOf[size_t(id)]].title == row.title) sameTitle.insert(id);
    }
    if (!row.title.empty()) {
      EXPECT_EQ(sameTitle, found(kTitle, kQueryFindEqual, row.title));
    }
    for (const std::u16string& word : row.words) {
      std::set<int> expected;
      for (int id = 1; id <= kRecords; ++id) {
        if (rowOf[size_t(id)] < 0) continue;
        const auto& words = rows[rowOf[size_t(id)]].words;
        if (std::find(words.begin(), words.end(), word) != words.end()) expected.insert(id);
      }
      EXPECT_EQ(expected, found(kKeywords, kQueryFindContains, word)) << word.size();
    }
  }
}

}  // namespace
