// What the old catalog tests share (OldCatalogTestSupport.h).

#include "exchange/OldCatalogTestSupport.h"

#include "IRecord.h"
#include "TestErrors.h"
#include "ummBytes.h"

CInterfacePtr<ITable> OldCatalogConversion::table(const char* name) {
  CInterfacePtr<ITable> found;
  // ASSERT_ macros need a void function, so a missing table is recorded as a failure and the null
  // pointer still goes back; record() tests for it.
  EXPECT_EQ(kcomSuccess, database->getTable(CXString(name), &found)) << takeError();
  return found;
}

CInterfacePtr<IPack> OldCatalogConversion::record(const char* tableName, int id) {
  CInterfacePtr<IRecord> stored;
  CInterfacePtr<IPack> pack;
  const CInterfacePtr<ITable> found = table(tableName);
  if (found && !comFailed(found->getRecord(id, nullptr, &stored)) && stored) {
    EXPECT_EQ(kcomSuccess, stored->getDataPack(&pack));
  }
  // A record that is not there is a valid answer, so any error left by the lookup is dropped here
  // and cannot surface in a later takeError().
  takeError();
  return pack;
}

unsigned OldCatalogConversion::countRecords(const char* name) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, table(name)->countRecords(0, &count)) << takeError();
  return count;
}

bool OldCatalogConversion::hasProperty(u32 key) {
  CInterfacePtr<IPack> properties;
  int found = 0;
  EXPECT_EQ(kcomSuccess, database->getProperties(0, &properties));
  EXPECT_EQ(kcomSuccess, properties->hasKey(key, &found));
  return found != 0;
}

std::string textOf(IPack* pack, u32 key) {
  CXString text;
  // Null is accepted so that the result of record() can be passed straight in.
  if (!pack || comFailed(pack->getString(key, &text))) return "<none>";
  return text.getUTF8String();
}

std::vector<u32> categoriesOf(IPack* pack) {
  constexpr u32 kCategoriesItem = 0xFFFFFFFF;
  unsigned size = 0;
  // With a null buffer this call only asks for the size; an item that is present but empty gives
  // {}, not {99999}.
  if (!pack || comFailed(pack->getByteArray(kCategoriesItem, nullptr, &size))) return {99999};
  std::vector<unsigned char> bytes(size);
  EXPECT_EQ(kcomSuccess, pack->getByteArray(kCategoriesItem, bytes.data(), &size));
  std::vector<u32> ids;
  // A tail shorter than four bytes is ignored: 10 bytes give two IDs, from offsets 0 and 4.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) ids.push_back(ummReadBE32(&bytes[i]));
  return ids;
}
