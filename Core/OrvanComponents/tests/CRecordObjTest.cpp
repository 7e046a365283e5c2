// The record object (IRecord.h): values by kind, the stored, undefined and
// absent states of a field, the pack form and merging.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IRecord.h"
#include "OrvanComponentsErrors.h"
#include "OrvanComponentsTestSupport.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

typedef CInterfacePtr<IRecord> tRecordRef;

// The error these tests expect for a missing field, an unsuitable item or a pack of the wrong
// shape. Null packs and negative sizes give 10 instead.
constexpr unsigned kMalformed = 1003;

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
tRecordRef newRecord() {
  tRecordRef record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  return record;
}

// The record's stored fields with their integer values, then "|", then its
// undefined fields: "1=10 2=20 | 3".
std::string describe(IRecord* record) {
  std::string text;
  int count = 0;
  EXPECT_EQ(kcomSuccess, record->countEntries(&count));
  // Follows the record's own index order, which is the order in which fields were stored, not
  // their numeric order: see "3=4 2=6" below.
  for (int index = 0; index < count; ++index) {
    unsigned field = 0;
    int value = 0;
    EXPECT_EQ(kcomSuccess, record->getIndEntry(index, &field));
    // Fails for text, reals and other items without an integer reading, so describe suits only
    // records made of integers, dates and flags.
    EXPECT_EQ(kcomSuccess, record->getEntryIntegerValue(field, &value));
    // The blank comes after each value, while undefined fields get theirs in front. An empty
    // record therefore gives "|", and value 5 in field 1 gives "1=5 |".
    text += std::to_string(field) + "=" + std::to_string(value) + " ";
  }
  text += "|";
  CStdSet<unsigned int> undefined;
  EXPECT_EQ(kcomSuccess, record->getUndefinedEntries(&undefined));
  CStdSet<unsigned int>::CIterator it;
  undefined.iterator(&it);
  // next writes the field number and ends the loop when it has no more to give.
  for (unsigned field = 0; it.next(&field);) text += " " + std::to_string(field);
  return text;
}

// The 4-byte items of a list pack.
std::vector<int> longItemsOf(IPack* list) {
  std::vector<int> items;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned index = 0; index < count; ++index) {
    int value = 0;
    // Set anew for each item, because the call gets `size` by address and may change it.
    unsigned type = 0, size = sizeof value;
    EXPECT_EQ(kcomSuccess, list->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(&value), &size));
    EXPECT_EQ("Long"_4cc, type);
    items.push_back(value);
  }
  return items;
}

// Adds nothing to the base class and only names the group. The tests make records with newRecord,
// act on them and check the outcome through describe, the data pack and takeErrorDetails.
class RecordObject : public OrvanComponentsTest {};

TEST_F(RecordObject, ANewRecordHasNoValuesAndNoID) {
  tRecordRef record;
  // Made by class ID through the framework, unlike the other tests, which use the factory function
  // behind newRecord.
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_CRecordObj, IID_IRecord, reinterpret_cast<void**>(&record)));
  // None of the first three start values is the expected one, so a getter that leaves its output
  // alone is noticed.
  int count = 7, has = 7, id = 0, value = 0;
  EXPECT_EQ(kcomSuccess, record->countEntries(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(kcomSuccess, record->hasFieldEntry(1, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(kcomSuccess, record->getID(&id));
  EXPECT_EQ(-1, id);
  // Reading needs a data pack.
  EXPECT_EQ(kcomFailure, record->getInteger(1, &value));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  // Deleting fails the same way as reading, whereas counting and looking up a field above succeed
  // without a data pack.
  EXPECT_EQ(kcomFailure, record->deleteEntry(1));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);

  tPackRef form;
  ASSERT_EQ(kcomSuccess, record->getIPack(&form));
  // With neither values nor undefined fields the form has no bytes at all, and mounting it must
  // still work.
  EXPECT_EQ("", bytesOf(form));
  const tRecordRef mounted = newRecord();
  EXPECT_EQ(kcomSuccess, mounted->mountPack(form));
  EXPECT_EQ("|", describe(mounted));
}

TEST_F(RecordObject, EachValueKindIsStoredAsItsItemType) {
  const tRecordRef record = newRecord();
  int longs[] = {4, -5, 6};
  unsigned char bytes[] = {1, 2, 3};
  ASSERT_EQ(kcomSuccess, record->putBool(1, 1));
  ASSERT_EQ(kcomSuccess, record->putInteger(2, -2));
  ASSERT_EQ(kcomSuccess, record->putIntegerArray(3, longs, 3));
  // Needs more than 32 bits, so a value cut to an int would come back as 0.
  ASSERT_EQ(kcomSuccess, record->putLongInteger(4, 1ull << 40));
  ASSERT_EQ(kcomSuccess, record->putReal(5, 2.5));
  ASSERT_EQ(kcomSuccess, record->putString(6, CXString("text")));
  // Above the largest signed 32-bit number. Dates are stored as 'Long', so this checks that the
  // value comes back unsigned.
  ASSERT_EQ(kcomSuccess, record->putDate(7, 0xF0000000u));
  ASSERT_EQ(kcomSuccess, record->putStringEnum(8, 4));
  ASSERT_EQ(kcomSuccess, record->putBinary(9, bytes, 3));
  ASSERT_EQ(kcomSuccess, record->putPicture(10, bytes, 2));
  ASSERT_EQ(kcomSuccess, record->putAudio(11, bytes, 1));

  tPackRef data;
  ASSERT_EQ(kcomSuccess, record->getDataPack(&data));
  // Entry field - 1 belongs to the field. Integers, dates and string enums share 'Long', and
  // binary, picture and audio share 'Byte', so the stored type alone does not tell these kinds
  // apart.
  const u32 types[] = {"Bool"_4cc, "Long"_4cc, "Long"_4cc, "Lo64"_4cc, "Dble"_4cc, "UChr"_4cc,
                       "Long"_4cc, "Long"_4cc, "Byte"_4cc, "Byte"_4cc, "Byte"_4cc};
  for (unsigned field = 1; field <= 11; ++field) {
    unsigned type = 0, size = 0;
    EXPECT_EQ(kcomSuccess, data->getItemInfo(field, &type, &size));
    EXPECT_EQ(types[field - 1], type) << field;
  }

  int flag = 0, number = 0, index = 0;
  // `count` is the room in `readLongs`, counted in elements; after the call it says how many of
  // them to compare.
  unsigned date = 0, count = 3;
  int readLongs[3] = {};
  unsigned long long wide = 0;
  double real = 0;
  CXString text;
  EXPECT_EQ(kcomSuccess, record->getBool(1, &flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(kcomSuccess, record->getInteger(2, &number));
  EXPECT_EQ(-2, number);
  EXPECT_EQ(kcomSuccess, record->getIntegerArray(3, readLongs, &count));
  EXPECT_EQ((std::vector<int>{4, -5, 6}), std::vector<int>(readLongs, readLongs + count));
  EXPECT_EQ(kcomSuccess, record->getLongInteger(4, &wide));
  EXPECT_EQ(1ull << 40, wide);
  EXPECT_EQ(kcomSuccess, record->getReal(5, &real));
  EXPECT_EQ(2.5, real);
  EXPECT_EQ(kcomSuccess, record->getEntryStringValue(6, &text));
  EXPECT_EQ("text", utf8Of(text));
  EXPECT_EQ(kcomSuccess, record->getDate(7, &date));
  EXPECT_EQ(0xF0000000u, date);
  EXPECT_EQ(kcomSuccess, record->getStringEnum(8, &index));
  EXPECT_EQ(4, index);

  // A missing field names its number's four characters.
  EXPECT_EQ(kcomFailure, record->getInteger("miss"_4cc, &number));
  const tTakenError missing = takeErrorDetails();
  EXPECT_EQ(kMalformed, missing.number);
  EXPECT_EQ("'miss'", missing.param);
}

TEST_F(RecordObject, IntegerReadingsFollowTheStoredType) {
  const tRecordRef record = newRecord();
  tPackRef data;
  ASSERT_EQ(kcomSuccess, record->getDataPack(&data));
  const short shorts[] = {-3, 9};
  // Put directly into the data pack, as none of the put methods tried in the test above stores a
  // 'Shrt'. The 4 bytes are two elements of 2 bytes.
  ASSERT_EQ(kcomSuccess, data->putItemPtr(1, "Shrt"_4cc, reinterpret_cast<const unsigned char*>(shorts), 4));
  ASSERT_EQ(kcomSuccess, data->putBool(2, 2));
  // An item that exists but has no bytes, to tell "no value" from "no field".
  ASSERT_EQ(kcomSuccess, data->putItemPtr(3, "Long"_4cc, nullptr, 0));
  ASSERT_EQ(kcomSuccess, data->putDouble(4, 1.0));

  int value = 0;
  // getStringEnum accepts a 'Shrt' item, while getEntryIntegerValue refuses one, as the "one
  // short" case in the next test shows.
  EXPECT_EQ(kcomSuccess, record->getStringEnum(1, &value));
  EXPECT_EQ(-3, value);  // the first element, with its sign
  EXPECT_EQ(kcomSuccess, record->getEntryIntegerValue(2, &value));
  // The flag was put as 2 and reads as 1: a non-zero flag is brought down to 1.
  EXPECT_EQ(1, value);
  // An item without elements has no value to give.
  value = 42;
  EXPECT_EQ(kcomFailure, record->getStringEnum(3, &value));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  // A failed read must leave the caller's variable as it was.
  EXPECT_EQ(42, value);
  EXPECT_EQ(kcomFailure, record->getEntryIntegerValue(4, &value));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
}

TEST_F(RecordObject, AnEntrysIntegerValueAndItsErrorFollowTheItem) {
  constexpr unsigned kField = "item"_4cc;
  // Puts the item into the record's data pack; none for a null type.
  const auto item = [](unsigned type, std::vector<unsigned char> bytes) {
    // Captures copies, because the parameters of `item` are gone by the time a row is run. The
    // lambda returns nothing, so ASSERT may be used inside.
    return [type, bytes](IRecord* record) {
      tPackRef data;
      ASSERT_EQ(kcomSuccess, record->getDataPack(&data));
      // With type 0 the data pack has been fetched but stays empty. That gives kcomsErrNoContents,
      // while a record whose data pack was never asked for gives 1003.
      if (type) {
        ASSERT_EQ(kcomSuccess, data->putItemPtr(kField, type, bytes.data(), unsigned(bytes.size())));
      }
    };
  };
  // The bytes are little-endian: F9 FF FF FF is -7. Six bytes 8,0,0,0,1,2 hold one whole integer,
  // 8, and the rest is ignored, while two bytes hold none and fail. Only the two-byte flag and the
  // missing field put a name into the error parameter.
  const struct {
    const char* why;
    std::function<void(IRecord*)> make;
    int value;       // 42, the value before, when the reading fails
    unsigned error;  // 0 for none
    const char* param;
    // Rows that leave this out read the field they stored; only the missing-field row asks for
    // another one.
    unsigned asked = kField;
  } cases[] = {
      {"an integer", item("Long"_4cc, {0xF9, 0xFF, 0xFF, 0xFF}), -7, 0, ""},
      {"an array gives its first", item("Long"_4cc, {5, 0, 0, 0, 6, 0, 0, 0}), 5, 0, ""},
      {"bytes beyond a whole integer", item("Long"_4cc, {8, 0, 0, 0, 1, 2}), 8, 0, ""},
      {"too short for an integer", item("Long"_4cc, {8, 0}), 42, kMalformed, ""},
      {"an empty integer item", item("Long"_4cc, {}), 42, kMalformed, ""},
      {"a flag is 0 or 1", item("Bool"_4cc, {2}), 1, 0, ""},
      {"a cleared flag", item("Bool"_4cc, {0}), 0, 0, ""},
      {"an empty flag", item("Bool"_4cc, {}), 0, 0, ""},
      {"a flag of two bytes", item("Bool"_4cc, {1, 1}), 42, kMalformed, "'item'"},
      {"one short", item("Shrt"_4cc, {3, 0}), 42, kMalformed, ""},
      {"one byte", item("Byte"_4cc, {3}), 42, kMalformed, ""},
      {"a real", item("Dble"_4cc, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), 42, kMalformed, ""},
      {"text", item("UChr"_4cc, {'1', 0}), 42, kMalformed, ""},
      {"a missing field names it", item("Long"_4cc, {1, 0, 0, 0}), 42, kMalformed, "'miss'", "miss"_4cc},
      {"a data pack without contents", item(0, {}), 42, unsigned(kcomsErrNoContents), ""},
      {"no data pack", [](IRecord*) {}, 42, kMalformed, ""},
  };
  for (const auto& c : cases) {
    // A new record for each row, so no item or data pack carries over.
    const tRecordRef record = newRecord();
    c.make(record);
    int value = 42;
    EXPECT_EQ(c.error ? kcomFailure : kcomSuccess, record->getEntryIntegerValue(c.asked, &value)) << c.why;
    EXPECT_EQ(c.value, value) << c.why;
    // Taken for successful rows too, where the number must be 0.
    const tTakenError error = takeErrorDetails();
    EXPECT_EQ(c.error, error.number) << c.why;
    EXPECT_EQ(c.param, error.param) << c.why;
  }
}

TEST_F(RecordObject, BytesAreCopiedUpToTheBuffer) {
  const tRecordRef record = newRecord();
  unsigned char stored[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(kcomSuccess, record->putBinary(1, stored, 5));

  int size = 0;
  // A null buffer asks for the size alone, whatever `size` holds.
  EXPECT_EQ(kcomSuccess, record->getBinary(1, nullptr, &size));
  EXPECT_EQ(5, size);
  unsigned char buffer[5] = {};
  size = 2;
  // Reads through the picture getter what putBinary stored, which works as both use 'Byte' items.
  // Two bytes fit, yet `size` comes back as the full 5, so the caller learns how much room is
  // needed.
  EXPECT_EQ(kcomSuccess, record->getPicture(1, buffer, &size));
  EXPECT_EQ(5, size);
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 0, 0, 0}), std::vector<unsigned char>(buffer, buffer + 5));

  // Negative sizes would read as gigabytes.
  size = -1;
  EXPECT_EQ(kcomFailure, record->getAudio(1, buffer, &size));
  EXPECT_EQ(10u, takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, record->putBinary(2, stored, -1));
  EXPECT_EQ(10u, takeErrorDetails().number);
  // Starts at 1, so the check shows that the refused put stored no field, not even an empty one.
  int has = 1;
  record->hasFieldEntry(2, &has);
  EXPECT_EQ(0, has);
}

TEST_F(RecordObject, StatesAndMergesFollowTheirRules) {
  // Each row acts on two new records, and `a` is the text describe must give for the first. The
  // second record serves the merge rows only.
  const struct {
    const char* name;
    std::function<void(IRecord* a, IRecord* b)> act;
    const char* a;
  } cases[] = {
      {"a put ends undefined",
       [](IRecord* a, IRecord*) {
         a->putUndefined(1);
         a->putInteger(1, 5);
       },
       "1=5 |"},
      {"a put ends only its own field's undefined state",
       [](IRecord* a, IRecord*) {
         // Field 3 was never undefined and field 2 stops being so, which leaves 1 alone in the
         // set. The values stay in the order they were put, 3 before 2.
         a->putUndefined(1);
         a->putUndefined(2);
         a->putInteger(3, 4);
         a->putDate(2, 6);
       },
       "3=4 2=6 | 1"},
      {"setEntryUndefined removes the value",
       [](IRecord* a, IRecord*) {
         // Together with the next row this shows how the two calls differ: here the value goes,
         // while putUndefined leaves it, and field 1 is then listed on both sides.
         a->putInteger(1, 5);
         a->setEntryUndefined(1);
       },
       "| 1"},
      {"putUndefined keeps the value",
       [](IRecord* a, IRecord*) {
         a->putInteger(1, 5);
         a->putUndefined(1);
       },
       "1=5 | 1"},
      {"setEntryUndefined without a data pack", [](IRecord* a, IRecord*) { a->setEntryUndefined(3); }, "| 3"},
      {"clearUndefinedEntries",
       [](IRecord* a, IRecord*) {
         a->putUndefined(1);
         a->putUndefined(2);
         a->clearUndefinedEntries();
       },
       "|"},
      {"the other's values win",
       [](IRecord* a, IRecord* b) {
         // Field 1 is undefined in the other record, so its 10 is dropped and the field becomes
         // undefined here; field 2 goes from 20 to 99.
         a->putInteger(1, 10);
         a->putInteger(2, 20);
         b->putInteger(2, 99);
         b->putUndefined(1);
         a->merge(b);
       },
       "2=99 | 1"},
      {"merged values leave the undefined set",
       [](IRecord* a, IRecord* b) {
         // The value 7 arriving for field 3 takes it out of the undefined set, just as a direct
         // put would; field 4 gets no value and stays.
         a->putUndefined(3);
         a->putUndefined(4);
         b->putInteger(3, 7);
         a->merge(b);
       },
       "3=7 | 4"},
      {"the other's undefined fields need no value here",
       [](IRecord* a, IRecord* b) {
         a->putInteger(1, 1);
         b->putUndefined(4);
         a->merge(b);
       },
       "1=1 | 4"},
      {"an empty other changes nothing", [](IRecord* a, IRecord* b) { a->merge(b); }, "|"},
      {"a shared data pack merges into itself",
       [](IRecord* a, IRecord* b) {
         // Both records hold one and the same pack, so the merge reads from the pack it writes to.
         // The value must survive that, and the undefined field must still be taken over.
         a->putInteger(1, 1);
         tPackRef shared;
         a->getDataPack(&shared);
         b->putDataPack(shared);
         b->putUndefined(2);
         a->merge(b);
       },
       "1=1 | 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tRecordRef a = newRecord(), b = newRecord();
    c.act(a, b);
    EXPECT_EQ(c.a, describe(a));
    // No row may leave an error behind, including those in which a record has no data pack.
    EXPECT_EQ(0u, takeErrorDetails().number);
  }
}

TEST_F(RecordObject, ThePackFormCarriesValuesAndUndefinedFields) {
  const tRecordRef record = newRecord();
  record->putInteger(1, 10);
  record->putInteger(2, 20);
  record->putUndefined(7);
  // Put after 7 on purpose: the form lists undefined fields in ascending order, 3 and then 7.
  record->putUndefined(3);
  record->setID(12);

  tPackRef form, data, undefined;
  ASSERT_EQ(kcomSuccess, record->getIPack(&form));
  unsigned count = 0, type = 0;
  form->countItems(&count);
  // Just 'Data' and 'Undf': the ID 12 set above is not part of the form.
  EXPECT_EQ(2u, count);
  ASSERT_EQ(kcomSuccess, form->getPack("Data"_4cc, &data));
  data->countItems(&count);
  EXPECT_EQ(2u, count);
  ASSERT_EQ(kcomSuccess, form->getPack("Undf"_4cc, &undefined));
  undefined->getType(&type);
  EXPECT_EQ("list"_4cc, type);
  EXPECT_EQ((std::vector<int>{3, 7}), longItemsOf(undefined));

  // Mounting replaces what a record had; the ID stays its own.
  const tRecordRef mounted = newRecord();
  // Field 5 and undefined field 9 must both disappear, since mounting does not merge.
  mounted->putInteger(5, 5);
  mounted->putUndefined(9);
  ASSERT_EQ(kcomSuccess, mounted->mountPack(form));
  EXPECT_EQ("1=10 2=20 | 3 7", describe(mounted));
  int id = 0;
  mounted->getID(&id);
  // Neither the form nor the mounting touches the ID, so it is still the -1 of a new record.
  EXPECT_EQ(-1, id);
  // The mounted data pack is a copy of the form's.
  ASSERT_EQ(kcomSuccess, data->putLong(1, 11));
  EXPECT_EQ("1=10 2=20 | 3 7", describe(mounted));
}

TEST_F(RecordObject, AMalformedPackFormFailsCleanly) {
  const tRecordRef record = newRecord();
  EXPECT_EQ(kcomFailure, record->mountPack(nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);

  tPackRef notARecord = newPack();
  // The key is right but holds a number where a pack is expected.
  notARecord->putLong("Data"_4cc, 1);
  EXPECT_EQ(kcomFailure, record->mountPack(notARecord));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  int count = 1;
  // The failed mount leaves a record that can still be used and counts as empty.
  EXPECT_EQ(kcomSuccess, record->countEntries(&count));
  EXPECT_EQ(0, count);

  // An undefined field item wider than a field number.
  tPackRef form = newPack(), list = newPack();
  const long long wide = 5;
  // Labelled 'Long' but 8 bytes long. The size of the item is checked as well as its type.
  list->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&wide), sizeof wide);
  form->putPack("Undf"_4cc, list);
  EXPECT_EQ(kcomFailure, record->mountPack(form));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  // No part of the refused list may have reached the undefined set.
  EXPECT_EQ("|", describe(record));
}

TEST_F(RecordObject, TheDataPackIsSharedNotCopied) {
  const tRecordRef record = newRecord();
  record->putUndefined(4);
  tPackRef data;
  ASSERT_EQ(kcomSuccess, record->getDataPack(&data));
  // Written past the record, straight into the pack, and still seen by the record in the next
  // check.
  ASSERT_EQ(kcomSuccess, data->putLong(1, 3));
  EXPECT_EQ("1=3 | 4", describe(record));

  // Null takes the data pack away. The undefined set is kept apart from it, so field 4 stays.
  ASSERT_EQ(kcomSuccess, record->putDataPack(nullptr));
  EXPECT_EQ("| 4", describe(record));
  int value = 0;
  EXPECT_EQ(kcomFailure, record->getInteger(1, &value));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);

  ASSERT_EQ(kcomSuccess, record->putDataPack(data));
  // The other direction: a put through the record must show up in the pack this test still holds.
  ASSERT_EQ(kcomSuccess, record->putInteger(2, 8));
  int has = 0;
  data->hasKey(2, &has);
  EXPECT_EQ(1, has);
}

}  // namespace
