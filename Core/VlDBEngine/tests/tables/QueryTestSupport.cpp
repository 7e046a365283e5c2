// The shared fixture and doubles of the query tests (QueryTestSupport.h).

#include "tables/QueryTestSupport.h"

#include <gtest/gtest.h>

#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

// The base set-up comes first because it provides the master table that the calls below fill. The
// error state is reset afterwards, so that takeError in a test reports what the test itself
// caused.
void QueryTableTest::SetUp() {
  MasterTableTest::SetUp();
  uerResetError();
  tempFile.reset(new CTempFile());
  ASSERT_EQ(1, tempFile->initialize()) << takeError();
  ASSERT_EQ(1, master->createTableEntry("Photos", 1));
  struct tField {
    unsigned id;
    const char* name;
    unsigned type;
  };
  // kData and kContained are both of type 5, so the type alone cannot tell them apart.
  static const tField kFields[] = {{kTitle, "Title", 0},    {kCount, "Count", 2}, {kPrice, "Price", 3},
                                   {kTaken, "Taken", 4},    {kData, "Data", 5},   {kContained, "Contained", 5},
                                   {kFlag, "Flag", 1},      {kBig, "Big", 9},     {kKind, "Kind", 7},
                                   {kPicture, "Picture", 6}};
  for (const tField& field : kFields) {
    ASSERT_EQ(1, master->createField("Photos", field.id, field.name, tFieldType{field.type, ""})) << takeError();
  }
  // The global ID is what marks kContained as the contained assets. Without it the field would be
  // plain binary like kData, and GUID conditions on it would be refused as a mismatch.
  ASSERT_EQ(1, master->setGlobalID("Photos", kContained, g_fidContainedAssets)) << takeError();
}

// Undoes SetUp in reverse order: the temporary file goes before the catalog.
void QueryTableTest::TearDown() {
  tempFile.reset();
  MasterTableTest::TearDown();
}

CInterfacePtr<IQuery> QueryTableTest::newQuery() {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable("Photos"));
  return query;
}

// With an itemType of 0 the query gets a null value pointer but still the size of `bytes`, so
// callers leave `bytes` empty in that case.
void QueryTableTest::append(IQuery* query, tQueryBoolOperation boolOp, unsigned field, tQueryFindOperation findOp,
                            unsigned itemType, const std::vector<unsigned char>& bytes, unsigned flags) {
  std::vector<unsigned char> value = bytes;
  ASSERT_EQ(kcomSuccess,
            query->appendCondition_Options(boolOp, field, nullptr, findOp, itemType, itemType ? value.data() : nullptr,
                                           unsigned(value.size()), flags))
      << takeError();
}

CInterfacePtr<IQuery> QueryTableTest::queryOf(unsigned field, tQueryFindOperation findOp, unsigned itemType,
                                              const std::vector<unsigned char>& bytes, unsigned flags) {
  CInterfacePtr<IQuery> query = newQuery();
  append(query, kQueryOr, field, findOp, itemType, bytes, flags);
  return query;
}

// The raw pointer is good until TearDown resets tempFile.
ITempFile* QueryTableTest::tempInterface() {
  CInterfacePtr<ITempFile> temp;
  EXPECT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
  return temp;  // the temporary file holds its own reference
}

// The units are copied before the local string dies, two bytes each in the machine's byte order
// and without a terminator: "ab" gives 4 bytes.
std::vector<unsigned char> unitsOf(const char* text) {
  const CXString string(text);
  u32 count = 0;
  const unsigned short* units = string.getUCharPtrReadOnly(&count);
  const auto* first = reinterpret_cast<const unsigned char*>(units);
  return std::vector<unsigned char>(first, first + count * 2);
}

// An unknown ID fails and leaves the outputs untouched. Each output may be null, and a known
// category is reported as its own original.
tResultCode FakeCategories::getCategoryInfo(int id, int* parent, unsigned* flags, int* original, CXString* name) {
  const auto found = categories.find(id);
  if (found == categories.end()) return kcomFailure;
  if (parent) *parent = found->second.parent;
  if (flags) *flags = 0;
  if (original) *original = id;
  if (name) *name = found->second.name.c_str();
  return kcomSuccess;
}
