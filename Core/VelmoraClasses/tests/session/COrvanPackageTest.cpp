// The typed package (COrvanPackage.h): typed items of records and lists,
// rebuilding on replace, insert and delete, nested packages, byte order,
// the XML and pack forms, and damaged buffers that must not be read past.

#include "COrvanPackage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "support/PackBytes.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "upkPack.h"
#include "ValueHelpers.h"

namespace {

// Asks for the size first and then copies exactly that many bytes. Order 1, the default, gives the
// bytes as the package holds them, normally host order; order 0 gives the other byte order.
std::vector<unsigned char> bytesOf(const COrvanPackage& package, tPackByteOrder order = 1) {
  u32 size = 0;
  package.getDataSize(&size);
  std::vector<unsigned char> bytes(size);
  EXPECT_EQ(1, package.getData(bytes.data(), size, order));
  return bytes;
}

// Copies the values as they lie in memory, so the result is in host byte order, four bytes a
// value. For data in the other order each value has to be swapped before it is passed in.
std::vector<unsigned char> words(std::initializer_list<u32> values) {
  std::vector<unsigned char> bytes(values.size() * 4);
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

// One typed kind: its put and get by key and by index, and a getter of
// another type that must refuse the item.
struct TypedCase {
  const char* name;
  u32 type;
  std::function<int(COrvanPackage&, u32)> put;
  // True only if the getter succeeds and gives the value that put stored, so a refusal and a wrong
  // value both count as no match. The keyed calls take a key, the ones ending in At a zero-based
  // index.
  std::function<int(const COrvanPackage&, u32)> getMatches;
  std::function<int(COrvanPackage&, u32)> putAt;
  std::function<int(const COrvanPackage&, u32)> getAtMatches;
};

const _GUID kGuid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
// Three UTF-16 units and the closing null. The CString cases write the same text as UTF-8, where
// 0xE9 becomes the two bytes C3 A9, and both kinds are stored as 'UChr'.
const u16 kUnits[] = {'h', 0xE9, 'y', 0};

// The keyed puts take the key before the value, the indexed puts the value before the index. Bool
// is put as 0x101 and must read back as 1, so the given int is not kept as it is.
std::vector<TypedCase> typedCases() {
  return {
      {"Bool", "Bool"_4cc, [](COrvanPackage& p, u32 k) { return p.putBool(k, 0x101); },
       [](const COrvanPackage& p, u32 k) { int v = 0; return p.getBool(k, &v) && v == 1; },
       [](COrvanPackage& p, u32 i) { return p.putBoolAt(1, i); },
       [](const COrvanPackage& p, u32 i) { int v = 0; return p.getBoolAt(i, &v) && v == 1; }},
      {"Int8", "Byte"_4cc, [](COrvanPackage& p, u32 k) { return p.putInt8(k, -5); },
       [](const COrvanPackage& p, u32 k) { int8_t v = 0; return p.getInt8(k, &v) && v == -5; },
       [](COrvanPackage& p, u32 i) { return p.putInt8At(-5, i); },
       [](const COrvanPackage& p, u32 i) { int8_t v = 0; return p.getInt8At(i, &v) && v == -5; }},
      {"Int16", "Shrt"_4cc, [](COrvanPackage& p, u32 k) { return p.putInt16(k, -300); },
       [](const COrvanPackage& p, u32 k) { int16_t v = 0; return p.getInt16(k, &v) && v == -300; },
       [](COrvanPackage& p, u32 i) { return p.putInt16At(-300, i); },
       [](const COrvanPackage& p, u32 i) { int16_t v = 0; return p.getInt16At(i, &v) && v == -300; }},
      {"Int32", "Long"_4cc, [](COrvanPackage& p, u32 k) { return p.putInt32(k, -70000); },
       [](const COrvanPackage& p, u32 k) { int32 v = 0; return p.getInt32(k, &v) && v == -70000; },
       [](COrvanPackage& p, u32 i) { return p.putInt32At(-70000, i); },
       [](const COrvanPackage& p, u32 i) { int32 v = 0; return p.getInt32At(i, &v) && v == -70000; }},
      {"Int64", "Lo64"_4cc, [](COrvanPackage& p, u32 k) { return p.putInt64(k, -(int64(1) << 40)); },
       [](const COrvanPackage& p, u32 k) { int64 v = 0; return p.getInt64(k, &v) && v == -(int64(1) << 40); },
       [](COrvanPackage& p, u32 i) { return p.putInt64At(-(int64(1) << 40), i); },
       [](const COrvanPackage& p, u32 i) { int64 v = 0; return p.getInt64At(i, &v) && v == -(int64(1) << 40); }},
      {"Float64", "Dble"_4cc, [](COrvanPackage& p, u32 k) { return p.putFloat64(k, 2.5); },
       [](const COrvanPackage& p, u32 k) { double v = 0; return p.getFloat64(k, &v) && v == 2.5; },
       [](COrvanPackage& p, u32 i) { return p.putFloat64At(2.5, i); },
       [](const COrvanPackage& p, u32 i) { double v = 0; return p.getFloat64At(i, &v) && v == 2.5; }},
      {"Guid", "gUid"_4cc, [](COrvanPackage& p, u32 k) { return p.putGuid(k, kGuid); },
       [](const COrvanPackage& p, u32 k) { _GUID v{}; return p.getGuid(k, &v) && !std::memcmp(&v, &kGuid, 16); },
       [](COrvanPackage& p, u32 i) { return p.putGuidAt(kGuid, i); },
       [](const COrvanPackage& p, u32 i) { _GUID v{}; return p.getGuidAt(i, &v) && !std::memcmp(&v, &kGuid, 16); }},
      {"UString", "UChr"_4cc, [](COrvanPackage& p, u32 k) { return p.putUString(k, kUnits); },
       [](const COrvanPackage& p, u32 k) {
         u16* v = nullptr;
         // The comparison runs only after a successful get, so it does not see the null pointer.
         // The string handed out belongs to the caller and is disposed of on both paths, after the
         // result has been worked out.
         const int ok = p.getUString(k, &v) && uStringsAreEqual(v, kUnits);
         uStringDispose(v);
         return ok;
       },
       [](COrvanPackage& p, u32 i) { return p.putUStringAt(kUnits, i); },
       [](const COrvanPackage& p, u32 i) {
         u16* v = nullptr;
         const int ok = p.getUStringAt(i, &v) && uStringsAreEqual(v, kUnits);
         uStringDispose(v);
         return ok;
       }},
      {"CString", "UChr"_4cc, [](COrvanPackage& p, u32 k) { return p.putCString(k, "h\xC3\xA9y"); },
       [](const COrvanPackage& p, u32 k) { char v[8] = {}; return p.getCString(k, v, 8) && std::string(v) == "h\xC3\xA9y"; },
       [](COrvanPackage& p, u32 i) { return p.putCStringAt("h\xC3\xA9y", i); },
       [](const COrvanPackage& p, u32 i) {
         // Eight bytes hold the four bytes of the UTF-8 text and its closing null with room to
         // spare.
         char v[8] = {};
         return p.getCStringAt(i, v, 8) && std::string(v) == "h\xC3\xA9y";
       }},
  };
}

class COrvanPackageTypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P(COrvanPackageTypedTest, RecordAndListReadWhatWasPutAndOtherTypesRefuse) {
  const TypedCase& c = GetParam();
  COrvanPackage record, list;
  ASSERT_EQ(1, record.initializeAsRecord());
  ASSERT_EQ(1, list.initializeAsList());
  // An item in front makes the lookup step over it, so the value is not found merely because it
  // comes first.
  ASSERT_EQ(1, record.putInt32("Firs"_4cc, 1));
  ASSERT_EQ(1, c.put(record, "Valu"_4cc));
  ASSERT_EQ(1, list.putInt32At(1, 0));
  // The index 0xFFFFFFFF means append. With one item in the list the new one lands at index 1,
  // where the getters below look for it.
  ASSERT_EQ(1, c.putAt(list, 0xFFFFFFFF));
  EXPECT_TRUE(c.getMatches(record, "Valu"_4cc));
  EXPECT_TRUE(c.getAtMatches(list, 1));
  u32 type = 0, size = 0;
  ASSERT_EQ(1, record.getItemInfo("Valu"_4cc, &type, &size));
  EXPECT_EQ(c.type, type);
  ASSERT_EQ(1, list.getItemInfoAt(1, &type, &size));
  EXPECT_EQ(c.type, type);
  // The 'Long' in front is no item of this kind (nor, for 'Long', the
  // missing key and index).
  if (c.type != "Long"_4cc) {
    EXPECT_FALSE(c.getMatches(record, "Firs"_4cc));
    EXPECT_FALSE(c.getAtMatches(list, 0));
  }
  EXPECT_FALSE(c.getMatches(record, "None"_4cc));
  EXPECT_FALSE(c.getAtMatches(list, 2));
  // Record operations on a list and list operations on a record fail.
  EXPECT_EQ(0, c.put(list, "Valu"_4cc));
  EXPECT_EQ(0, c.putAt(record, 0));
  EXPECT_FALSE(c.getMatches(list, "Valu"_4cc));
  EXPECT_FALSE(c.getAtMatches(record, 1));
}

// The name becomes part of the test's name, where googletest allows no blanks or punctuation, so
// the names in the table must stay plain and unique.
INSTANTIATE_TEST_SUITE_P(AllTypes, COrvanPackageTypedTest, testing::ValuesIn(typedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(COrvanPackageTest, RecordItemLayoutAndTooShortItems) {
  COrvanPackage record;
  ASSERT_EQ(1, record.initializeAsRecord());
  ASSERT_EQ(1, record.putInt32("Vers"_4cc, 7));
  // The layout of a record: tag, item count, then for each item its data size, key, type and data.
  // The item header takes 12 bytes, so this record is 8 + 12 + 4 = 24 bytes long.
  EXPECT_EQ(words({"reco"_4cc, 1, 4, "Vers"_4cc, "Long"_4cc, 7}), bytesOf(record));
  int16_t shortValue = 0;
  // Getters do not convert between integer widths: the 7 would fit in 16 bits, yet a 'Long' item
  // is refused.
  EXPECT_EQ(0, record.getInt16("Vers"_4cc, &shortValue));
  // A 'Long' item of 2 bytes is too short for a 32-bit read; its padding is
  // zero.
  const unsigned char two[] = {0xAB, 0xCD};
  ASSERT_EQ(1, record.putItemData("Half"_4cc, "Long"_4cc, two, 2));
  int32 value = 0;
  EXPECT_EQ(0, record.getInt32("Half"_4cc, &value));
  const std::vector<unsigned char> bytes = bytesOf(record);
  // Data are padded to a multiple of four. The item's own size stays 2, but it takes up four
  // bytes, AB CD 00 00, at the end of the record.
  EXPECT_EQ(std::vector<unsigned char>({0xAB, 0xCD, 0, 0}), std::vector<unsigned char>(bytes.end() - 4, bytes.end()));
  u32 key = 0;
  // Keys are counted from 0 in the order they were put, so 1 is the second key; 2 equals the count
  // and fails.
  EXPECT_EQ(1, record.getIndKey(1, &key));
  EXPECT_EQ("Half"_4cc, key);
  EXPECT_EQ(0, record.getIndKey(2, &key));
}

TEST(COrvanPackageTest, ReplacingAnItemByAnotherSizeKeepsTheOthersAndTheCount) {
  COrvanPackage record;
  ASSERT_EQ(1, record.initializeAsRecord());
  ASSERT_EQ(1, record.putInt32("Befo"_4cc, 1));
  ASSERT_EQ(1, record.putInt32("Midl"_4cc, 2));
  ASSERT_EQ(1, record.putCString("Aftr"_4cc, "tail"));
  // The new value changes type and size, from 4 data bytes to 8, so the item behind it has to
  // move. The item is replaced, not added, and the count stays 3.
  ASSERT_EQ(1, record.putFloat64("Midl"_4cc, 4.5));
  u32 count = 0;
  ASSERT_EQ(1, record.countItems(&count));
  EXPECT_EQ(3u, count);
  int32 before = 0;
  double middle = 0;
  char after[8] = {};
  EXPECT_EQ(1, record.getInt32("Befo"_4cc, &before));
  EXPECT_EQ(1, record.getFloat64("Midl"_4cc, &middle));
  EXPECT_EQ(1, record.getCString("Aftr"_4cc, after, sizeof after));
  EXPECT_EQ(1, before);
  EXPECT_EQ(4.5, middle);
  EXPECT_STREQ("tail", after);
  u32 size = 0;
  ASSERT_EQ(1, record.getDataSize(&size));
  // Tag and count take 8 bytes, "Befo" 12 + 4, "Midl" 12 + 8 with the double, and "Aftr" 12 + 8,
  // since "tail" is stored as four UTF-16 units without a closing null. Together that is 64 bytes.
  EXPECT_EQ(8u + 16 + 20 + 20, size);
}

TEST(COrvanPackageTest, ListInsertsBeforeAnIndexAndAppendsAtTheCount) {
  COrvanPackage list;
  ASSERT_EQ(1, list.initializeAsList());
  ASSERT_EQ(1, list.putBoolAt(1, 0));
  // Index 0 is taken, so this inserts in front of the flag, which moves to index 1.
  ASSERT_EQ(1, list.putInt32At(5, 0));
  int flag = 0;
  EXPECT_EQ(1, list.getBoolAt(1, &flag));
  EXPECT_EQ(1, flag);
  u32 type = 0, size = 0;
  ASSERT_EQ(1, list.getItemInfoAt(0, &type, &size));
  EXPECT_EQ("Long"_4cc, type);
  EXPECT_EQ(4u, size);
  // An index equal to the count appends: there are two items, so 2 is accepted. The next put finds
  // three items, and index 4 would leave a gap, so it is refused.
  EXPECT_EQ(1, list.putInt32At(6, 2));
  EXPECT_EQ(0, list.putInt32At(7, 4));
  EXPECT_EQ(1, list.putInt32At(8, 0xFFFFFFFF));
  std::vector<int32> seen;
  for (u32 i = 0; i < 4; ++i) {
    int32 value = 0;
    // The four items are 5, the flag, 6 and 8. The getter refuses the flag at index 1, which is
    // why only three values are collected while the count is 4.
    if (list.getInt32At(i, &value)) seen.push_back(value);
  }
  EXPECT_EQ(std::vector<int32>({5, 6, 8}), seen);
  u32 count = 0;
  ASSERT_EQ(1, list.countItems(&count));
  EXPECT_EQ(4u, count);
}

TEST(COrvanPackageTest, DeletesByKeyAndByIndex) {
  COrvanPackage record, list;
  ASSERT_EQ(1, record.initializeAsRecord());
  ASSERT_EQ(1, record.putInt32("Oone"_4cc, 1));
  ASSERT_EQ(1, record.putInt64("Otwo"_4cc, 2));
  const std::vector<unsigned char> before = bytesOf(record);
  // Deleting a key that is not there succeeds and changes nothing. A list is stricter: below,
  // deleting at index 3 of three items fails.
  EXPECT_EQ(1, record.deleteItem("Miss"_4cc));
  EXPECT_EQ(before, bytesOf(record));
  EXPECT_EQ(1, record.deleteItem("Oone"_4cc));
  int has = 1;
  EXPECT_EQ(1, record.hasItem("Oone"_4cc, &has));
  EXPECT_EQ(0, has);
  int64 second = 0;
  EXPECT_EQ(1, record.getInt64("Otwo"_4cc, &second));
  EXPECT_EQ(2, second);

  ASSERT_EQ(1, list.initializeAsList());
  for (int32 value : {10, 20, 30}) ASSERT_EQ(1, list.putInt32At(value, 0xFFFFFFFF));
  EXPECT_EQ(0, list.deleteItemAt(3));
  // Takes out the 20, and the 30 behind it moves from index 2 to index 1.
  EXPECT_EQ(1, list.deleteItemAt(1));
  int32 last = 0;
  EXPECT_EQ(1, list.getInt32At(1, &last));
  EXPECT_EQ(30, last);
  // On a list the question itself fails, which differs from succeeding with the answer 0 as a
  // record does for a missing key.
  EXPECT_EQ(0, list.hasItem("Oone"_4cc, &has));
  EXPECT_EQ(0, list.deleteItem("Oone"_4cc));
}

TEST(COrvanPackageTest, NestedPackagesInBothDirections) {
  COrvanPackage inner, list, outer, readList, readInner;
  ASSERT_EQ(1, inner.initializeAsRecord());
  ASSERT_EQ(1, inner.putCString("Name"_4cc, "deep"));
  ASSERT_EQ(1, list.initializeAsList());
  ASSERT_EQ(1, list.putPackageAt(inner, 0));
  ASSERT_EQ(1, outer.initializeAsRecord());
  ASSERT_EQ(1, outer.putPackage("List"_4cc, list));
  ASSERT_EQ(1, outer.getPackage("List"_4cc, &readList));
  // A package taken out of another is equal byte for byte to the one put in, with its own tag in
  // front again.
  EXPECT_EQ(bytesOf(list), bytesOf(readList));
  ASSERT_EQ(1, readList.getPackageAt(0, &readInner));
  EXPECT_EQ(bytesOf(inner), bytesOf(readInner));
  // Any item reads as a package: a 'Long' becomes a bare value.
  ASSERT_EQ(1, outer.putInt32("Valu"_4cc, 3));
  COrvanPackage bare;
  ASSERT_EQ(1, outer.getPackage("Valu"_4cc, &bare));
  // The bare value is only the type followed by the data, 8 bytes in all; the key, the size and
  // the count of the record around it are gone.
  EXPECT_EQ(words({"Long"_4cc, 3}), bytesOf(bare));
}

TEST(COrvanPackageTest, Int32ArrayReadsWholeEntriesAndRefusesOtherTypes) {
  COrvanPackage record;
  ASSERT_EQ(1, record.initializeAsRecord());
  const int32 values[] = {1, -2, 3};
  // Eleven bytes hold two whole entries and three bytes of a third. The array gets 11 / 4 = 2
  // entries, and the incomplete one is left out.
  ASSERT_EQ(1, record.putItemData("Arry"_4cc, "Long"_4cc, values, 11));
  ASSERT_EQ(1, record.putFloat64("Dble"_4cc, 1.0));
  CStdArray<int> array;
  ASSERT_EQ(1, record.getInt32Array("Arry"_4cc, &array));
  ASSERT_EQ(2u, array.count);
  EXPECT_EQ(-2, array.elements[1]);
  // Clears the thread's error so that the two refusals can be told apart: a wrong type records
  // 1003, a missing key records nothing.
  takeError();
  EXPECT_EQ(0, record.getInt32Array("Dble"_4cc, &array));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, record.getInt32Array("Miss"_4cc, &array));
  EXPECT_EQ(0u, takeError());
}

// A record with every swapped kind, a nested list holding a record.
void fillSample(COrvanPackage& record) {
  // The ASSERT macros return from the function they stand in, which is why this one returns void.
  // A failure here ends only the filling, and the caller goes on with the record as it is.
  COrvanPackage list, inner;
  ASSERT_EQ(1, inner.initializeAsRecord());
  ASSERT_EQ(1, inner.putGuid("Guid"_4cc, kGuid));
  ASSERT_EQ(1, list.initializeAsList());
  ASSERT_EQ(1, list.putInt16At(-2, 0));
  ASSERT_EQ(1, list.putPackageAt(inner, 1));
  ASSERT_EQ(1, record.initializeAsRecord());
  ASSERT_EQ(1, record.putInt32("Vers"_4cc, 0x01020304));
  ASSERT_EQ(1, record.putInt64("Big "_4cc, 0x0102030405060708));
  ASSERT_EQ(1, record.putUString("Text"_4cc, kUnits));
  ASSERT_EQ(1, record.putBool("Flag"_4cc, 1));
  ASSERT_EQ(1, record.putPackage("List"_4cc, list));
}

TEST(COrvanPackageTest, OtherByteOrderIsReadIntoHostOrderAndGivenBack) {
  COrvanPackage record;
  fillSample(record);
  // Asking for the other order converts a copy. The check for host order two lines down shows that
  // the package itself was not swapped along the way.
  const std::vector<unsigned char> host = bytesOf(record), other = bytesOf(record, 0);
  EXPECT_NE(host, other);
  EXPECT_EQ(host, bytesOf(record));
  // In this order the tag reads 'r', 'e', 'c', 'o' and the count of five items has its high byte
  // first. The expected bytes therefore hold on a little-endian host.
  EXPECT_EQ(std::vector<unsigned char>({'r', 'e', 'c', 'o', 0, 0, 0, 5}), std::vector<unsigned char>(other.begin(), other.begin() + 8));
  COrvanPackage read;
  // The order is not passed in; it is recognised from the data, and the package then holds them in
  // host order, nested packages included.
  ASSERT_EQ(1, read.initializeFromData(other.data(), u32(other.size())));
  EXPECT_EQ(host, bytesOf(read));
  EXPECT_EQ(other, bytesOf(read, 0));
  int32 value = 0;
  EXPECT_EQ(1, read.getInt32("Vers"_4cc, &value));
  EXPECT_EQ(0x01020304, value);
  // swap there and back gives the nested packages byte for byte.
  ASSERT_EQ(1, read.swap(0));
  EXPECT_EQ(other, bytesOf(read));
  ASSERT_EQ(1, read.swap(1));
  EXPECT_EQ(host, bytesOf(read));
}

// A rejected input, whatever its length and whatever rejects it, leaves the
// package holding the bytes it had; only unknown tags record 28.
TEST(COrvanPackageTest, RejectedDataLeaveThePackageAsItWas) {
  // Records nested one in another, from the innermost out, in the other
  // byte order.
  std::vector<unsigned char> tooDeep = words({0});
  for (u32 level = 0; level < kupkMaxNesting + 2; ++level) {
    // Wraps the body so far as the only item of a new record: count 1, the body's size, key 0 and
    // type 'reco'. Each round adds 16 bytes, so the body grows from 4 to 20 to 36. The item type
    // stands in for the inner record's tag.
    std::vector<unsigned char> outer = words({swap32(1u), swap32(u32(tooDeep.size())), 0, swap32("reco"_4cc)});
    outer.insert(outer.end(), tooDeep.begin(), tooDeep.end());
    tooDeep = std::move(outer);
  }
  const std::vector<unsigned char> tag = words({swap32("reco"_4cc)});
  // Only the outermost record carries a tag of its own, so it is put in front once, after the
  // loop.
  tooDeep.insert(tooDeep.begin(), tag.begin(), tag.end());
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    u32 error;
  } cases[] = {
      {"unknown tag, 4 bytes", words({"Zzzz"_4cc}), 28},
      {"unknown tag, 12 bytes", words({"Zzzz"_4cc, 1, 2}), 28},
      {"3 bytes", {'r', 'e', 'c'}, 0},
      {"other order, nested too deep", tooDeep, 1003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COrvanPackage package;
    ASSERT_EQ(1, package.initializeAsList());
    ASSERT_EQ(1, package.putInt32At(7, 0));
    const std::vector<unsigned char> before = bytesOf(package);
    // Setting up the package may leave an error, and one of the cases expects none at all.
    takeError();
    EXPECT_EQ(0, package.initializeFromData(c.bytes.data(), u32(c.bytes.size())));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(before, bytesOf(package));
    int32 value = 0;
    // Besides the equal bytes, the item must still be readable, so the package has also kept its
    // form as a list.
    EXPECT_EQ(1, package.getInt32At(0, &value));
    EXPECT_EQ(7, value);
  }
}

TEST(COrvanPackageTest, TextItemsReadAsUTF16) {
  COrvanPackage record;
  ASSERT_EQ(1, record.initializeAsRecord());
  ASSERT_EQ(1, record.putItemData("Text"_4cc, "text"_4cc, "abc", 3));
  // Six bytes are three units without the closing null, and the 'text' item holds three single
  // bytes. Both must come out as a null-terminated string of length 3, so the getter widens the
  // one and terminates the other.
  ASSERT_EQ(1, record.putItemData("UChr"_4cc, "UChr"_4cc, u"xyz", 6));
  for (u32 key : {"Text"_4cc, "UChr"_4cc}) {
    u16* text = nullptr;
    ASSERT_EQ(1, record.getUString(key, &text));
    EXPECT_EQ(3u, uStringLength(text));
    uStringDispose(text);
  }
}

TEST(COrvanPackageTest, XMLHandleAndPackFormsCarryTheSameBytes) {
  COrvanPackage record, read;
  fillSample(record);
  CXString xml;
  ASSERT_EQ(1, record.getAsXML(&xml, 0));
  ASSERT_EQ(1, read.initializeFromString(xml));
  EXPECT_EQ(bytesOf(record), bytesOf(read));
  // A string that does not parse is refused, and the package keeps the content it read just
  // before.
  EXPECT_EQ(0, read.initializeFromString(CXString("<not a pack")));
  EXPECT_EQ(bytesOf(record), bytesOf(read));

  unsigned char** handle = nullptr;
  ASSERT_EQ(1, record.getData(&handle));
  // A handle points to a pointer to the data, hence the dereference. Its length comes from the
  // memory manager, and the caller disposes of it after use.
  EXPECT_EQ(bytesOf(record), std::vector<unsigned char>(*handle, *handle + ommGetHdlSize(handle)));
  ommDisposeHdl(handle);
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, record.getData(&pack));
  EXPECT_EQ(bytesOf(record), bytesOf(pack));
  COrvanPackage fromPack;
  ASSERT_EQ(1, fromPack.initializeFromPack(pack));
  EXPECT_EQ(bytesOf(record), bytesOf(fromPack));
}

TEST(COrvanPackageTest, ItemsRunningPastTheEndAreNeverRead) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // Sizes are padded to a multiple of four, so 0xFFFFFFFD rounded up passes 32 bits and would
  // become 0, which makes a huge item look empty. In the case with count 9 the first item is
  // whole; only the search for "Key " has to go past it to where the data end.
  const std::vector<Case> cases = {
      {"record size near 4 GiB", words({"reco"_4cc, 1, 0xFFFFFFFD, "Key "_4cc, "Long"_4cc, 7})},
      {"record data past the end", words({"reco"_4cc, 1, 8, "Key "_4cc, "Long"_4cc, 7})},
      {"record header cut", words({"reco"_4cc, 1, 4, "Key "_4cc})},
      {"count beyond the items", words({"reco"_4cc, 9, 4, "Aaaa"_4cc, "Long"_4cc, 7})},
      {"list size near 4 GiB", words({"list"_4cc, 1, 0xFFFFFFFF, "Long"_4cc, 7})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COrvanPackage package;
    // Loading accepts these buffers, because their tags are known. The bounds of the items matter
    // later, when an operation walks over them.
    ASSERT_EQ(1, package.initializeFromData(c.bytes.data(), u32(c.bytes.size())));
    int32 value = 0;
    // One of these two fails because of the form, by index on a record or by key on a list; the
    // other has to meet the damage.
    EXPECT_EQ(0, package.getInt32("Key "_4cc, &value));
    EXPECT_EQ(0, package.getInt32At(0, &value));
    COrvanPackage nested;
    EXPECT_EQ(0, package.getPackage("Key "_4cc, &nested));
    // Writes and deletes that would have to walk past the damage refuse and
    // change nothing.
    int has = 0;
    EXPECT_EQ(0, package.hasItem("Key "_4cc, &has));
    EXPECT_EQ(0, package.putInt32("Key "_4cc, 1));
    EXPECT_EQ(0, package.putInt32At(1, 0xFFFFFFFF));
    EXPECT_EQ(0, package.deleteItem("Key "_4cc));
    // None of the refused writes and deletes may have touched the bytes, not even those that
    // follow the damage.
    EXPECT_EQ(c.bytes, bytesOf(package));
    // Damage does not make swap fail, in either direction; going through the items must simply
    // stay inside the buffer.
    EXPECT_EQ(1, package.swap(0));
    EXPECT_EQ(1, package.swap(1));
  }
}

TEST(COrvanPackageTest, NestingBeyondTheLimitFailsWith1003) {
  // 200 lists, each the only item of the one around it.
  std::vector<unsigned char> bytes = words({"list"_4cc, 0});
  for (int level = 0; level < 200; ++level) {
    // The inner list loses its 4-byte tag, because the item's type takes that place. From the 8
    // bytes of the empty list the first round makes an item of size 4 and 20 bytes in all, the
    // second an item of size 16.
    std::vector<unsigned char> outer = words({"list"_4cc, 1, u32(bytes.size() - 4), "list"_4cc});
    outer.insert(outer.end(), bytes.begin() + 4, bytes.end());
    bytes = outer;
  }
  COrvanPackage package;
  // The data are already in host order, so they load without a swap and the depth goes unnoticed
  // until swap is called. Data as deep in the other order are refused on loading.
  ASSERT_EQ(1, package.initializeFromData(bytes.data(), u32(bytes.size())));
  takeError();
  EXPECT_EQ(0, package.swap(0));
  EXPECT_EQ(1003u, takeError());
  // The nesting limit is met in the middle of the work, yet a failed swap must not leave a package
  // with half of its values turned.
  EXPECT_EQ(bytes, bytesOf(package));
}

}  // namespace
