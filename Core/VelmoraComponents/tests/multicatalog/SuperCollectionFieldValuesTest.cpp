// The field values of a multi-catalog collection's items, read from
// catalogs whose tables number and hold their fields differently, and the
// field information kept for older clients.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CItem.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionTestSupport.h"

namespace {

// {6E0C8F0A-4B1D-4C3E-9A51-2D7F0B9C1E42}: a field that only one catalog has.
constexpr _GUID kOwnField = {0x6E0C8F0A, 0x4B1D, 0x4C3E, {0x9A, 0x51, 0x2D, 0x7F, 0x0B, 0x9C, 0x1E, 0x42}};

// Each label stands for one field in the expected lines. A GUID that is not in this map is printed
// as "?", which the string list test relies on, because it finds its field's GUID only at run
// time.
const std::map<std::string, const _GUID*> kFieldNames = {
    {"name", &g_fidRecordName}, {"pixels", &g_fidPixelX}, {"categories", &g_fidCategories}, {"own", &kOwnField}};

// GUIDs are compared by value, not by address, so a GUID read out of a pack matches the constant
// it equals.
std::string nameOf(const _GUID& guid) {
  for (const auto& [name, field] : kFieldNames) {
    if (*field == guid) return name;
  }
  return "?";
}

// The highest byte is the first character: 0x4C6F6E67 gives 4C, 6F, 6E, 67, which is "Long". The
// shift binds tighter than the mask, so the middle bytes are shifted down before they are cut to
// eight bits.
std::string fourCharsOf(u32 code) {
  return {char(code >> 24), char(code >> 16 & 0xFF), char(code >> 8 & 0xFF), char(code & 0xFF)};
}

// A value pack as "name type 'kind' value".
std::string valueText(IPack* value) {
  _GUID guid = NULL_GUID;
  // No expected line contains type -1, so a pack without a type cannot pass for one that has it.
  int type = -1;
  EXPECT_EQ(kcomSuccess, value->getGUID("GUID"_4cc, &guid));
  EXPECT_EQ(kcomSuccess, value->getLong("Type"_4cc, &type));
  std::string text = nameOf(guid) + " " + std::to_string(type);
  unsigned kind = 0, size = 0;
  // A pack without a "Val " item is no failure here. Its text ends after the type, so the
  // comparison in the test shows that the value is absent.
  if (comFailed(value->getItemInfo("Val "_4cc, &kind, &size))) return text;
  text += " " + fourCharsOf(kind);
  if (kind == "UChr"_4cc) {
    CXString string;
    EXPECT_EQ(kcomSuccess, value->getString("Val "_4cc, &string));
    return text + " " + string.getCharBuf();
  }
  if (kind == "Long"_4cc) {
    // The size is in bytes and each number takes four, so an item of 8 bytes gives two numbers.
    // One number and an array therefore take the same path and differ only in how many are
    // printed.
    std::vector<int> numbers(size / 4);
    unsigned count = unsigned(numbers.size());
    EXPECT_EQ(kcomSuccess, value->getLongArray("Val "_4cc, numbers.data(), &count));
    for (int n : numbers) text += " " + std::to_string(n);
    return text;
  }
  // Read as 64 bits, since the value that the fixture stores, 1099511627776, does not fit into 32.
  if (kind == "Lo64"_4cc) {
    unsigned long long number = 0;
    EXPECT_EQ(kcomSuccess, value->getUInt64("Val "_4cc, &number));
    return text + " " + std::to_string(number);
  }
  // A value of another kind shows its kind but no content. A test that expects such a value needs
  // a branch of its own above.
  return text;
}

// The result as one line per item: "catalog record: value; value".
std::vector<std::string> linesOf(IPack* result) {
  std::vector<std::string> lines;
  CInterfacePtr<IPack> items;
  // The list must be present even when the result has no items, as for an empty request. A missing
  // list is reported here and then gives no lines, so the loop never uses a null pointer.
  EXPECT_EQ(kcomSuccess, result->getPack("List"_4cc, &items));
  if (!items) return lines;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, items->countItems(&count));
  for (unsigned i = 0; i < count; ++i) {
    // Declared inside the loop, so each item starts with empty pointers and cannot show the values
    // of the item before it.
    CInterfacePtr<IPack> item, values;
    EXPECT_EQ(kcomSuccess, items->getIndPack(i, &item));
    int catalogID = 0, recordID = 0;
    EXPECT_EQ(kcomSuccess, item->getLong("CaID"_4cc, &catalogID));
    EXPECT_EQ(kcomSuccess, item->getLong("RcID"_4cc, &recordID));
    std::string line = std::to_string(catalogID) + " " + std::to_string(recordID) + ":";
    // An item without any value must still carry a list. Its line then ends at the colon and
    // equals what prefix() returns.
    EXPECT_EQ(kcomSuccess, item->getPack("List"_4cc, &values));
    unsigned valueCount = 0;
    if (values) {
      EXPECT_EQ(kcomSuccess, values->countItems(&valueCount));
    }
    for (unsigned v = 0; v < valueCount; ++v) {
      CInterfacePtr<IPack> value;
      EXPECT_EQ(kcomSuccess, values->getIndPack(v, &value));
      // A space precedes the first value and "; " each later one. The expected lines in the tests
      // are joined in the same way, so both places must change together.
      line += (v ? "; " : " ") + valueText(value);
    }
    lines.push_back(line);
  }
  return lines;
}

// The order of the arguments has no bearing on the result, whose values follow the order of the
// GUIDs.
CStdSet<_GUID> fieldSet(std::initializer_list<const _GUID*> fields) {
  CStdSet<_GUID> set;
  for (const _GUID* field : fields) set.add(*field);
  return set;
}

// Must match the start of a line from linesOf character for character. There is no space after the
// colon, so that the prefix alone is the full line of an item without values.
std::string prefix(const std::pair<int, int>& item) {
  return std::to_string(item.first) + " " + std::to_string(item.second) + ":";
}

// The two catalogs differ on purpose: only `two` has the extra field, and the second record of
// `three` holds neither a name nor a pixel value. Items with several values, one value and none
// can thus be compared in one call.
class SuperCollectionFieldValuesTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    two = newCatalog("Two.vkf", {{"Bravo", 10}, {"Alpha", -1}});
    three = newCatalog("Three.vkf", {{"Echo", 5}, {"", -1}});
    // The value is 2 to the power of 40, which would be lost if it passed through 32 bits on its
    // way. If an assertion in the helper fails, only the helper returns, but GoogleTest then skips
    // the test body because SetUp had a fatal failure.
    outsideSession([&] { giveOwnField(two, 0, 1ull << 40); });
  }

  // A 64-bit field of GUID kOwnField in the catalog's records table, with
  // `value` in its record at `index`.
  void giveOwnField(const tCatalog& catalog, size_t index, unsigned long long value) {
    CInterfacePtr<ITable> records = engineTableOf(catalog.client);
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    unsigned fieldID = 0;
    tFieldType type;
    // The same 9 comes back as the type in the value pack ("own 9 Lo64 ...") and in the field
    // information, where the tests expect it.
    type.type = 9;
    // The table hands out the field's number, and this number is used for creating the field,
    // giving it its GUID and storing the value. Callers know the field only by kOwnField.
    ASSERT_EQ(kcomSuccess, records->makeNewFieldID(&fieldID)) << takeError();
    ASSERT_EQ(kcomSuccess, records->createField(fieldID, CXString("Own"), type)) << takeError();
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(fieldID, kOwnField)) << takeError();
    // The change holds only the new field. The record keeps its other values, as the first test
    // still expects the name Bravo and the pixel value 10 beside the new one.
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(kcomSuccess, changes->putLongInteger(fieldID, value));
    ASSERT_EQ(kcomSuccess, records->updateRecord(catalog.records.at(index), changes, nullptr)) << takeError();
  }

  // Assigns new categories of the given names to the record at `index`.
  void assignCategories(const tCatalog& catalog, size_t index, const std::vector<std::string>& names,
                        std::vector<int>* ids) {
    CInterfacePtr<IDBCategoriesPrivate> tree;
    IDatabase* const database = engineOf(catalog.client);
    ASSERT_EQ(kcomSuccess, database->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&tree)));
    std::vector<unsigned char> words;
    for (const std::string& name : names) {
      int id = 0;
      ASSERT_EQ(kcomSuccess, tree->addCategory(0, CXString(name.c_str()), &id)) << takeError();
      // The IDs are handed back in the order of the names, which is also the order in which the
      // record stores them and the test expects them.
      ids->push_back(id);
      // Each ID is written as four bytes, the highest first, whatever the byte order of the
      // machine: 258 becomes 00 00 01 02.
      for (int shift : {24, 16, 8, 0}) words.push_back((unsigned(id) >> shift) & 0xFF);
    }
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(kcomSuccess, changes->putBinary(kRecordEntryCategories, words.data(), int(words.size())));
    ASSERT_EQ(kcomSuccess, engineTableOf(catalog.client)->updateRecord(catalog.records.at(index), changes, nullptr))
        << takeError();
  }

  // Both catalogs, `two` first.
  CInterfacePtr<ISuperCollectionClient> bothCatalogs() {
    CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
    addAll(super, two);
    addAll(super, three);
    return super;
  }

  // A null `items` asks for all items of the collection, while an empty vector asks for none. The
  // lines come back empty after a failed call too, but then the expectation inside has already
  // failed.
  std::vector<std::string> valuesOf(ISuperCollectionClient* super, CStdVector<tItemIdentifier>* items,
                                    const CStdSet<_GUID>& fields) {
    // Lives outside the lambda so that the pack can still be read once the call outside the
    // session has returned.
    CInterfacePtr<IPack> result;
    // The test's user may read no record.
    outsideSession([&] { EXPECT_EQ(kcomSuccess, super->getItemFieldValues(items, fields, &result)) << takeError(); });
    return result ? linesOf(result) : std::vector<std::string>{};
  }

  tCatalog two, three;
};

// Asks for three fields of all items. A record that lacks a field has no value pack for it, rather
// than an empty one, and an item without any of the fields still has its line.
TEST_F(SuperCollectionFieldValuesTest, EachItemHasTheValuesThatItsRecordHolds) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  const std::vector<std::string> lines =
      valuesOf(super, nullptr, fieldSet({&g_fidRecordName, &g_fidPixelX, &kOwnField}));
  // The value packs follow the fields' GUID order, the greater first.
  std::vector<std::pair<_GUID, std::string>> order = {
      {g_fidRecordName, "name"}, {g_fidPixelX, "pixels"}, {kOwnField, "own"}};
  // Compares the bytes as they lie in memory, not the GUIDs as written. On a little-endian machine
  // kOwnField starts with 0A, the last byte of 6E0C8F0A, so sorting by the printed form could give
  // another order.
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return std::memcmp(&a.first, &b.first, sizeof(_GUID)) > 0; });
  const std::map<std::string, std::map<std::string, std::string>> values = {
      {prefix(two.item(0)),
       {{"name", "name 0 UChr Bravo"}, {"pixels", "pixels 2 Long 10"}, {"own", "own 9 Lo64 1099511627776"}}},
      {prefix(two.item(1)), {{"name", "name 0 UChr Alpha"}}},
      {prefix(three.item(0)), {{"name", "name 0 UChr Echo"}, {"pixels", "pixels 2 Long 5"}}},
      {prefix(three.item(1)), {}},
  };
  std::vector<std::string> expected;
  // Items are taken in the order of the collection, and the values are looked up by prefix, so the
  // table above need not follow that order. An item that the table lacks makes at() throw.
  for (const tItem& item : itemsOf(super)) {
    std::string line = prefix(item);
    bool first = true;
    for (const auto& [guid, name] : order) {
      const auto& held = values.at(prefix(item));
      const auto found = held.find(name);
      // `first` stays true when a field is skipped, so the first value that the record does hold
      // still gets a space and not "; ".
      if (found == held.end()) continue;
      line += (first ? " " : "; ") + found->second;
      first = false;
    }
    expected.push_back(line);
  }
  EXPECT_EQ(expected, lines);
}

TEST_F(SuperCollectionFieldValuesTest, TheCategoriesComeAsIDsOnlyWhenAsked) {
  std::vector<int> ids;
  outsideSession([&] { assignCategories(three, 0, {"Sea", "Sky"}, &ids); });
  // A failed assertion in the helper leaves only the helper, so this check keeps ids[0] and ids[1]
  // from being read when a category could not be added.
  ASSERT_EQ(2u, ids.size());
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  CStdVector<tItemIdentifier> echo;
  echo.add({three.id, three.records[0]});
  // Both IDs come in one value, not in one value each. The second call asks for the pixels of the
  // same record and must not bring the categories along.
  EXPECT_EQ(std::vector<std::string>{prefix(three.item(0)) + " categories 2 Long " + std::to_string(ids[0]) + " " +
                                     std::to_string(ids[1])},
            valuesOf(super, &echo, fieldSet({&g_fidCategories})));
  EXPECT_EQ(std::vector<std::string>{prefix(three.item(0)) + " pixels 2 Long 5"},
            valuesOf(super, &echo, fieldSet({&g_fidPixelX})));
}

TEST_F(SuperCollectionFieldValuesTest, RequestedItemsComeInTheirOrderWithoutThoseWhoseRecordIsGone) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  CStdVector<tItemIdentifier> none;
  EXPECT_TRUE(valuesOf(super, &none, fieldSet({&g_fidPixelX})).empty());
  // The record is deleted directly in the engine's table, behind the back of the collection that
  // already lists it.
  outsideSession([&] { ASSERT_EQ(kcomSuccess, engineTableOf(two.client)->deleteRecord(two.records[0])); });
  CStdVector<tItemIdentifier> asked;
  asked.add({three.id, three.records[0]});
  asked.add({two.id, two.records[0]});
  asked.add({two.id, two.records[1]});
  // The deleted record has no line at all. Alpha exists but has no pixel value, so its line is the
  // bare prefix: a missing record drops the item, a missing value does not.
  EXPECT_EQ((std::vector<std::string>{prefix(three.item(0)) + " pixels 2 Long 5", prefix(two.item(1))}),
            valuesOf(super, &asked, fieldSet({&g_fidPixelX})));

  // An item of a catalog that is no member fails the call.
  asked.add({three.id + 50, 1});
  CInterfacePtr<IPack> result;
  // The call fails as a whole. Although the request also names items that can be read, no partial
  // result is handed out and the pointer stays null.
  outsideSession([&] { EXPECT_EQ(kcomFailure, super->getItemFieldValues(&asked, fieldSet({&g_fidPixelX}), &result)); });
  EXPECT_EQ(6u, takeError());
  EXPECT_FALSE(result);
}

TEST_F(SuperCollectionFieldValuesTest, AStringListValueIsOneNumberOrAnArrayOfThem) {
  CInterfacePtr<ITable> records = engineTableOf(two.client);
  int count = 0;
  ASSERT_EQ(kcomSuccess, records->countFields(&count));
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  unsigned listField = 0;
  _GUID listGUID = NULL_GUID;
  // Ends at the first match, so that listGUID still holds the GUID of the field found and is not
  // overwritten by the next one. Zero means "none yet", which the assertion after the loop checks.
  for (int index = 0; index < count && listField == 0; ++index) {
    unsigned fieldID = 0;
    tFieldType type;
    int found = 0;
    ASSERT_EQ(kcomSuccess, records->getIndField(index, &fieldID, nullptr, &type));
    ASSERT_EQ(kcomSuccess, properties->getGlobalID(fieldID, &listGUID, &found));
    // A field of type 7 without a GUID is passed over, since getItemFieldValues is asked by GUID.
    if (type.type == 7 && found) listField = fieldID;
  }
  ASSERT_NE(0u, listField);
  // The first record holds one value, the second two.
  const std::vector<std::vector<int>> held = {{3}, {3, 5}};
  outsideSession([&] {
    for (size_t index = 0; index < held.size(); ++index) {
      std::vector<int> values = held[index];
      CInterfacePtr<IRecord> changes;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
      ASSERT_EQ(kcomSuccess, changes->putIntegerArray(listField, values.data(), unsigned(values.size())));
      ASSERT_EQ(kcomSuccess, records->updateRecord(two.records[index], changes, nullptr)) << takeError();
    }
  });
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  CStdVector<tItemIdentifier> asked;
  asked.add({two.id, two.records[0]});
  asked.add({two.id, two.records[1]});
  CStdSet<_GUID> fields;
  fields.add(listGUID);
  // The label is "?" because kFieldNames does not have this GUID. Both values are of kind Long and
  // differ only in size, 4 bytes against 8.
  EXPECT_EQ((std::vector<std::string>{prefix(two.item(0)) + " ? 7 Long 3", prefix(two.item(1)) + " ? 7 Long 3 5"}),
            valuesOf(super, &asked, fields));
}

// ---- Field information for older clients

TEST_F(SuperCollectionFieldValuesTest, TheFieldsOfAllMembersAreListedOnceInOrderOfAppearance) {
  // `three` joins first because it lacks kOwnField. The field can then only come from the second
  // member, and its place in the list shows where new fields go.
  CInterfacePtr<ISuperCollectionClient> threeFirst = newSuperHere();
  addAll(threeFirst, three);
  CStdVector<_GUID> ofThree;
  // The older calls answer 1 for success and 0 for failure, so their results are compared with
  // numbers and not with kcomSuccess.
  ASSERT_EQ(1, objectOf(threeFirst)->getFieldUIDs_deprecatedIn8(&ofThree)) << takeError();
  EXPECT_FALSE(ofThree.contains(kOwnField));
  EXPECT_TRUE(ofThree.contains(g_fidRecordName));
  addAll(threeFirst, two);
  CStdVector<_GUID> ofBoth;
  ASSERT_EQ(1, objectOf(threeFirst)->getFieldUIDs_deprecatedIn8(&ofBoth)) << takeError();
  // Only one field more, although the second catalog has the common fields as well: these are
  // matched by GUID and not listed again.
  ASSERT_EQ(ofThree.size() + 1, ofBoth.size());
  for (unsigned i = 0; i < ofThree.size(); ++i) {
    _GUID a = NULL_GUID, b = NULL_GUID;
    ofThree.get(i, &a);
    ofBoth.get(i, &b);
    EXPECT_EQ(a, b) << i;
  }
  _GUID last = NULL_GUID;
  ofBoth.get(ofBoth.size() - 1, &last);
  EXPECT_EQ(kOwnField, last);
}

TEST_F(SuperCollectionFieldValuesTest, FieldInfoComesFromTheFirstTableThatHasTheField) {
  CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
  addAll(super, three);
  CSuperCollectionLocal* const object = objectOf(super);
  // A failed call must leave the caller's variable alone, which the 99 shows afterwards.
  unsigned type = 99;
  EXPECT_EQ(0, object->getFieldInfo_deprecatedIn8(kOwnField, &type, nullptr, nullptr, nullptr));
  EXPECT_EQ(10u, takeError());
  EXPECT_EQ(99u, type);
  addAll(super, two);
  CXString name;
  unsigned flags = 0;
  int bit10 = 7;
  // `three` is still the first member but lacks the field, so the answer has to come from the
  // second. bit10 starts at 7 so that the expected 0 proves it was written.
  ASSERT_EQ(1, object->getFieldInfo_deprecatedIn8(kOwnField, &type, &flags, &name, &bit10)) << takeError();
  EXPECT_EQ(9u, type);
  EXPECT_STREQ("Own", name.getCharBuf());
  EXPECT_EQ(0, bit10);
  // Each output that the caller does not want may be null. The type changes from 9 to 2 here, so
  // it is not left over from the call before.
  ASSERT_EQ(1, object->getFieldInfo_deprecatedIn8(g_fidPixelX, &type, nullptr, nullptr, nullptr)) << takeError();
  EXPECT_EQ(2u, type);
}

TEST_F(SuperCollectionFieldValuesTest, TheTotalCountsEveryRecordOfEveryMemberTable) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  CStdVector<tItemIdentifier> leaving;
  leaving.add({two.id, two.records[0]});
  ASSERT_EQ(kcomSuccess, super->removeItems(leaving));
  unsigned total = 0;
  // One item has left the list, which now has three, but the total stays at 2 + 2 = 4 because it
  // counts the records of the tables and not the items.
  ASSERT_EQ(1, objectOf(super)->countItemsTotal_deprecatedIn8(&total)) << takeError();
  EXPECT_EQ(4u, total);
}

}  // namespace
