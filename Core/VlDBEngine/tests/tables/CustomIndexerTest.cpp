// Custom indexers (CustomIndexer.h): factories found by their GUID, the
// last registered first, and gone once destroyed; the indexer base passing
// a record's binary value to the data forms, and skipping updates that
// leave it as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "tables/CustomIndexer.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Tests how indexer factories are found and how the indexer base turns records into data calls. A
// FakeFactory can be found by its GUID while it lives, and the RecordingIndexers it makes write to
// the factory's own `calls` list. Tests pass records to an indexer and compare that list with the
// expected lines, so a factory must outlive its indexers. The plain base class is tried last, for
// its default answers.
constexpr _GUID kFieldA = {0xA0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
// Differs from kFieldA in the first member only, so a lookup that skipped that member would mix
// the two up.
constexpr _GUID kFieldB = {0xB0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr unsigned kField = 0x47656E30;

// An indexer that notes every data-form call as "op id bytes".
class RecordingIndexer : public CCustomIndexer {
 public:
  // The list is borrowed from the factory and not owned.
  explicit RecordingIndexer(std::vector<std::string>* calls) : m_calls(calls) {}
  int addRecord(int id, unsigned char** data) override { return note("add", id, data); }
  int removeRecord(int id, unsigned char** data) override { return note("remove", id, data); }
  int updateRecord(int id, unsigned char** previous, unsigned char** updated) override {
    // Leaves two lines, the old bytes under "update" and then the new ones under "to". The second
    // is written because `note` returns 1.
    return note("update", id, previous) && note("to", id, updated);
  }
  using CCustomIndexer::addRecord;
  using CCustomIndexer::removeRecord;
  using CCustomIndexer::updateRecord;

 private:
  int note(const char* operation, int id, unsigned char** data) {
    // The length comes from the handle, so the bytes need no closing zero. An empty value leaves a
    // line that ends in a space, as "remove 8 " does.
    m_calls->push_back(std::string(operation) + " " + std::to_string(id) + " " +
                       std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data)));
    return 1;
  }
  std::vector<std::string>* m_calls;
};

class FakeFactory : public CCustomIndexerFactory {
 public:
  FakeFactory(const _GUID& guid, std::vector<tSortIndexType> types, bool answers = true)
      : m_guid(guid), m_types(std::move(types)), m_answers(answers) {}
  // Hands out a pointer into `m_types`, good only while this factory lives. With `m_answers` off
  // it fails and leaves the outputs alone.
  int getFactoryInfo(_GUID* guid, unsigned* count, const tSortIndexType** types) override {
    if (!m_answers) return uerNoError(8000);
    *guid = m_guid;
    *count = unsigned(m_types.size());
    *types = m_types.data();
    return 1;
  }
  int createIndexer(CCustomIndexer** indexer) override {
    *indexer = new RecordingIndexer(&calls);
    return 1;
  }
  std::vector<std::string> calls;

 private:
  _GUID m_guid;
  std::vector<tSortIndexType> m_types;
  bool m_answers;
};

CInterfacePtr<IRecord> recordWith(int id, const char* bytes) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  EXPECT_EQ(kcomSuccess, record->setID(id));
  // Null leaves the field out of the record, while "" stores a value of zero bytes. The tests
  // expect the first to fail and the second to be passed on.
  if (bytes) {
    EXPECT_EQ(kcomSuccess, record->putBinary(kField, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)),
                                             int(std::char_traits<char>::length(bytes))));
  }
  return record;
}

TEST(CustomIndexerFactory, TheLastRegisteredFactoryOfAGUIDAnswers) {
  unsigned count = 0;
  const tSortIndexType* types = nullptr;
  // Clears older errors, so that the 0 below shows that an unknown GUID is reported without
  // raising one.
  uerResetError();
  EXPECT_EQ(0, CCustomIndexerFactory::getIndexerInfo(kFieldA, &count, &types));
  EXPECT_EQ(0u, takeError());
  FakeFactory first(kFieldA, {kSortIndexString});
  FakeFactory other(kFieldB, {kSortIndexReal, kSortIndexSigned64});
  {
    FakeFactory second(kFieldA, {kSortIndexUnsigned32, kSortIndexReal});
    // Registered after `second` under the same GUID but refusing to answer, so the lookup has to
    // pass over it and still leave no error.
    FakeFactory silent(kFieldA, {}, false);
    ASSERT_EQ(1, CCustomIndexerFactory::getIndexerInfo(kFieldA, &count, &types));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(kSortIndexUnsigned32, types[0]);
    EXPECT_EQ(0u, takeError());
  }
  // `second` and `silent` are gone with their block, so `first` answers again with its single
  // type. `types` is fetched anew because it pointed into `second`.
  ASSERT_EQ(1, CCustomIndexerFactory::getIndexerInfo(kFieldA, &count, &types));
  EXPECT_EQ(1u, count);
  CCustomIndexer* indexer = nullptr;
  ASSERT_EQ(1, CCustomIndexerFactory::getIndexer(kFieldB, &count, &types, &indexer));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(kSortIndexSigned64, types[1]);
  delete indexer;
}

TEST(CustomIndexer, RecordsPassTheirBinaryValueToTheDataForms) {
  FakeFactory factory(kFieldA, {kSortIndexString});
  CCustomIndexer* made = nullptr;
  unsigned count = 0;
  const tSortIndexType* types = nullptr;
  ASSERT_EQ(1, CCustomIndexerFactory::getIndexer(kFieldA, &count, &types, &made));
  // Declared after `factory`, so the indexer is destroyed first, while the list it writes to still
  // exists.
  std::unique_ptr<CCustomIndexer> indexer(made);
  indexer->setFieldID(kField);
  EXPECT_EQ(1, indexer->addRecord(recordWith(7, "abc")));
  EXPECT_EQ(1, indexer->updateRecord(recordWith(7, "abc"), recordWith(7, "abc")));
  EXPECT_EQ(1, indexer->updateRecord(recordWith(7, "abc"), recordWith(8, "abd")));
  EXPECT_EQ(1, indexer->removeRecord(recordWith(8, "")));
  // The update from "abc" to "abc" has no line. The one to "abd" shows id 7 twice: the data form
  // gets the previous record's id, though the updated record has id 8.
  const std::vector<std::string> expected = {"add 7 abc", "update 7 abc", "to 7 abd", "remove 8 "};
  EXPECT_EQ(expected, factory.calls);
  // A record without the field's value has no data to pass.
  EXPECT_EQ(0, indexer->addRecord(recordWith(9, nullptr)));
  // Still four lines, so the failed add stopped before it reached the data form.
  EXPECT_EQ(4u, factory.calls.size());
  takeError();
}

TEST(CustomIndexer, TheBaseFailsTheDataFormsAndFindsNothing) {
  CCustomIndexer indexer;
  indexer.setFieldID(kField);
  EXPECT_EQ(0, indexer.addRecord(recordWith(7, "abc")));
  EXPECT_EQ(0x80000001u, takeError());
  // Unchanged data needs no call, so nothing fails.
  EXPECT_EQ(1, indexer.updateRecord(recordWith(7, "abc"), recordWith(7, "abc")));
  EXPECT_EQ(0, indexer.updateRecord(recordWith(7, "abc"), recordWith(7, "xyz")));
  EXPECT_EQ(0x80000001u, takeError());
  // Starts at 5 so that the 0 checked below must have been written by `search`.
  unsigned count = 5;
  EXPECT_EQ(1, indexer.search("q", 1, &count));
  EXPECT_EQ(0u, count);
  // The cast gives the null pointer the type of a real index; the base reports success for it.
  EXPECT_EQ(1, indexer.setIndex(static_cast<IRealIndex*>(nullptr), 0));
}

}  // namespace
