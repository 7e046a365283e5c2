// The pack object's own rules, one case per row: partial copies, array
// widening and capacity, the errors it raises, and which kind of pack an
// operation makes or accepts.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FourCharCode.h"
#include "OrvanComponentsTestSupport.h"

namespace {

// Runs a table of small cases against a pack: each row names a setup, an operation, and the
// result, text and error expected. The operation writes what it saw into a string, so one loop can
// compare rows that check quite different things. Buffers and out values start from recognisable
// fillers, which makes untouched bytes visible in that string. Every row gets a new pack, and
// errors from its setup are taken before the operation runs.
constexpr u32 kList = "list"_4cc;
constexpr u32 kReco = "reco"_4cc;
// Fills byte buffers before a call: a byte the pack did not write shows as "ee" in the text.
constexpr u32 kSentinel = 0xEE;
constexpr int kSentinelInt = 77;

const unsigned char kEight[] = {1, 2, 3, 4, 5, 6, 7, 8};

std::string hex(const unsigned char* bytes, size_t count) {
  std::string text;
  // Two digits and the terminating zero that snprintf writes.
  char digits[3];
  for (size_t i = 0; i < count; ++i) {
    snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

std::string ints(const int* values, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text;
}

// A record holding one item of `type` with these bytes under 'item'.
std::function<void(IPack*)> recordItem(u32 type, std::string bytes) {
  // Captures by value, because the setup runs long after recordItem has returned and its arguments
  // are gone.
  return [=](IPack* pack) {
    pack->putItemPtr("item"_4cc, type, reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
  };
}

// getLongArray of 'item' with room for `room` integers (in a buffer of
// three) or without a buffer (room < 0); the integers beyond the room keep
// kSentinelInt.
std::function<tResultCode(IPack*, std::string*)> longArray(long long room) {
  return [=](IPack* pack, std::string* seen) {
    int values[3] = {kSentinelInt, kSentinelInt, kSentinelInt};
    // The room is passed on as given, even when the buffer is smaller. 0x40000001 claims far more
    // than the three integers there, so such a row must use an item of at most three values. In
    // bytes this room is 0x100000004; cut to 32 bits it would be 4, room for one integer instead
    // of three.
    unsigned count = room < 0 ? 0 : unsigned(room);
    const tResultCode result = pack->getLongArray("item"_4cc, room < 0 ? nullptr : values, &count);
    *seen = "count=" + std::to_string(count) + (room < 0 ? "" : " values=" + ints(values, 3));
    return result;
  };
}

// One row of the table. The last three members have defaults, so a row that expects no error can
// end after the seen text.
struct tCase {
  const char* name;
  // Builds the pack; none leaves it without contents.
  std::function<void(IPack*)> setup;
  // Runs the operation and describes what it reported.
  std::function<tResultCode(IPack*, std::string*)> act;
  tResultCode result;
  // Compared as a whole with what act wrote, so the wording in a row and in its operation must
  // match exactly.
  std::string seen;
  // The error left behind (0 for none), its parameter and its module.
  unsigned error = 0;
  std::string param = "";
  std::string module = "";
};

const tCase kCases[] = {
    // Partial copies.
    {"getItemPtr copies as much as fits and reports the whole size", recordItem("Byte"_4cc, "\1\2\3\4\5\6\7\x08"),
     [](IPack* pack, std::string* seen) {
       // The buffer is one byte longer than the size passed. The third byte must stay ee, which
       // shows that the copy stopped at 2 while the size came back as 8.
       unsigned char buffer[3] = {kSentinel, kSentinel, kSentinel};
       unsigned size = 2, type = 0;
       const tResultCode result = pack->getItemPtr("item"_4cc, &type, buffer, &size);
       *seen = "size=" + std::to_string(size) + " bytes=" + hex(buffer, 3) +
               " type ok=" + std::to_string(type == "Byte"_4cc);
       return result;
     },
     kcomSuccess, "size=8 bytes=0102ee type ok=1"},
    {"getItemPtr without a buffer reports type and size", recordItem("Byte"_4cc, "\1\2\3"),
     [](IPack* pack, std::string* seen) {
       // The type may be left out as well: both pointers are null and the size is still reported.
       unsigned size = 0;
       const tResultCode result = pack->getItemPtr("item"_4cc, nullptr, nullptr, &size);
       *seen = "size=" + std::to_string(size);
       return result;
     },
     kcomSuccess, "size=3"},
    {"getIndPtr copies nothing into a buffer that is too small",
     [](IPack* pack) { pack->appendPtr("Byte"_4cc, kEight, 8); },
     [](IPack* pack, std::string* seen) {
       // Unlike getItemPtr, which copies a part and succeeds, getIndPtr fails here and leaves the
       // buffer alone.
       unsigned char buffer[2] = {kSentinel, kSentinel};
       unsigned size = 2, type = 0;
       const tResultCode result = pack->getIndPtr(0, &type, buffer, &size);
       *seen = "bytes=" + hex(buffer, 2);
       return result;
     },
     kcomFailure, "bytes=eeee", 1003, "", "OrvanLib"},
    {"copyToBuffer with no room copies nothing and reports the size", recordItem("Long"_4cc, "\1\0\0\0"),
     [](IPack* pack, std::string* seen) {
       // The buffer exists but its size is given as zero, which differs from passing no buffer.
       // The call succeeds and turns size into the number of bytes needed.
       unsigned char buffer[1] = {kSentinel};
       unsigned size = 0;
       const tResultCode result = pack->copyToBuffer(buffer, &size);
       *seen = "size=" + std::to_string(size) + " bytes=" + hex(buffer, 1);
       return result;
     },
     kcomSuccess, "size=24 bytes=ee"},

    // Arrays of integers.
    {"'Shrt' values widen with their sign", recordItem("Shrt"_4cc, std::string("\xff\xff\2\0\3\0", 6)), longArray(3),
     kcomSuccess, "count=3 values=-1,2,3"},
    {"a short buffer is filled and the full count reported", recordItem("Shrt"_4cc, std::string("\xff\xff\2\0\3\0", 6)),
     longArray(2), kcomSuccess, "count=3 values=-1,2,77"},
    {"without a buffer only the count is reported", recordItem("Shrt"_4cc, std::string("\xff\xff\2\0\3\0", 6)),
     longArray(-1), kcomSuccess, "count=3"},
    {"a room whose size in bytes passes 32 bits is not cut", recordItem("Shrt"_4cc, std::string("\xff\xff\2\0\3\0", 6)),
     longArray(0x40000001), kcomSuccess, "count=3 values=-1,2,3"},
    {"'Byte' values widen with their sign", recordItem("Byte"_4cc, "\xff\x05"), longArray(3), kcomSuccess,
     "count=2 values=-1,5,77"},
    {"'Bool' values widen without sign", recordItem("Bool"_4cc, "\xff"), longArray(3), kcomSuccess,
     "count=1 values=255,77,77"},
    {"'Long' values are taken as they are", recordItem("Long"_4cc, std::string("\xfe\xff\xff\xff\x07\0\0\0", 8)),
     longArray(3), kcomSuccess, "count=2 values=-2,7,77"},
    {"other types do not become integers", recordItem("Dble"_4cc, std::string(8, '\0')), longArray(3), kcomFailure,
     "count=3 values=77,77,77", 10, "", "OrvanComponents"},

    // Typed getters.
    {"a missing key names its four characters", recordItem("Long"_4cc, std::string(4, '\0')),
     [](IPack* pack, std::string*) {
       int value = 0;
       // The key comes back in the error's parameter, in quotes and with its case kept.
       return pack->getLong("miSS"_4cc, &value);
     },
     kcomFailure, "", 1003, "'miSS'", "OrvanLib"},
    {"getLong of a 'Bool' replaces the integer's first byte", recordItem("Bool"_4cc, "\xab"),
     [](IPack* pack, std::string* seen) {
       // In memory, low byte first, this is 44 33 22 11. The one byte of the 'Bool' overwrites the
       // 44 and the other three stay, giving ab332211. A caller must therefore set the integer
       // before reading a shorter item into it.
       int value = 0x11223344;
       const tResultCode result = pack->getLong("item"_4cc, &value);
       *seen = hex(reinterpret_cast<unsigned char*>(&value), 4);
       return result;
     },
     kcomSuccess, "ab332211"},
    {"getBool of a 'Long' fails: the item is larger", recordItem("Long"_4cc, std::string(4, '\0')),
     [](IPack* pack, std::string*) {
       // The reverse of the case above: four bytes do not fit the single byte of a 'Bool', so the
       // call fails rather than cutting the value.
       int value = 0;
       return pack->getBool("item"_4cc, &value);
     },
     kcomFailure, "", 1003, "'item'", "OrvanLib"},
    {"putBool keeps the low byte", [](IPack* pack) { pack->putBool("item"_4cc, 256); },
     [](IPack* pack, std::string* seen) {
       // 256 is 0x100 and its low byte is 0, so a nonzero argument is read back as false. Starting
       // from 9 shows that the value was really written.
       int value = 9;
       const tResultCode result = pack->getBool("item"_4cc, &value);
       *seen = std::to_string(value);
       return result;
     },
     kcomSuccess, "0"},
    {"getItemInfo of an empty pack is this module's error 19", nullptr,
     [](IPack* pack, std::string*) {
       unsigned type = 0, size = 0;
       return pack->getItemInfo("item"_4cc, &type, &size);
     },
     kcomFailure, "", 19, "", "OrvanComponents"},
    {"getType of an empty pack fails", nullptr,
     [](IPack* pack, std::string*) {
       unsigned type = 0;
       // Also an empty pack, but with error 1003 where getItemInfo gives 19; both come from this
       // module.
       return pack->getType(&type);
     },
     kcomFailure, "", 1003, "", "OrvanComponents"},

    // Which kind of pack an operation makes or accepts.
    {"a put makes a record", nullptr,
     [](IPack* pack, std::string* seen) {
       const tResultCode result = pack->putLong("item"_4cc, 1);
       unsigned type = 0, count = 0;
       // The results of these two calls are not checked. If one failed, its value would stay 0 and
       // the text would not match.
       pack->getType(&type);
       pack->countItems(&count);
       *seen = "record=" + std::to_string(type == kReco) + " count=" + std::to_string(count);
       return result;
     },
     kcomSuccess, "record=1 count=1"},
    {"an append makes a list", nullptr,
     [](IPack* pack, std::string* seen) {
       const tResultCode result = pack->appendPtr("Byte"_4cc, kEight, 1);
       unsigned type = 0;
       pack->getType(&type);
       *seen = "list=" + std::to_string(type == kList);
       return result;
     },
     kcomSuccess, "list=1"},
    {"a put into a list fails and leaves it unchanged", [](IPack* pack) { pack->appendPtr("Byte"_4cc, kEight, 2); },
     [](IPack* pack, std::string* seen) {
       // A copy of the whole contents, so any change made by the refused put would show, not just
       // a changed count.
       const std::string before = bytesOf(pack);
       const tResultCode result = pack->putLong("item"_4cc, 1);
       *seen = "unchanged=" + std::to_string(before == bytesOf(pack));
       return result;
     },
     kcomFailure, "unchanged=1", 1003, "", "OrvanLib"},
    {"an insert into a record fails", recordItem("Byte"_4cc, "\1"),
     [](IPack* pack, std::string*) { return pack->insertPtr(0, "Byte"_4cc, kEight, 1); }, kcomFailure, "", 1003, "",
     "OrvanLib"},
    {"an insert at the count appends", [](IPack* pack) { pack->appendPtr("Byte"_4cc, kEight, 1); },
     [](IPack* pack, std::string* seen) {
       // The index equals the count of 1, so the item goes to the end. Its data start at the
       // second byte of kEight, so reading 2 tells it from the first item, which holds 1.
       const tResultCode result = pack->insertPtr(1, "Byte"_4cc, kEight + 1, 1);
       unsigned char byte = 0;
       // On entry the size is the room in the buffer, here one byte; with less, getIndPtr would
       // fail.
       unsigned size = 1, type = 0;
       pack->getIndPtr(1, &type, &byte, &size);
       *seen = "last=" + std::to_string(byte);
       return result;
     },
     kcomSuccess, "last=2"},
    {"an insert beyond the count fails", [](IPack* pack) { pack->appendPtr("Byte"_4cc, kEight, 1); },
     [](IPack* pack, std::string*) { return pack->insertPtr(2, "Byte"_4cc, kEight, 1); }, kcomFailure, "", 1003, "",
     "OrvanLib"},
    {"deleting a missing key succeeds", recordItem("Byte"_4cc, "\1"),
     [](IPack* pack, std::string*) { return pack->deleteItem("miss"_4cc); }, kcomSuccess, ""},
    {"an empty pack has no size, no items and no keys", nullptr,
     [](IPack* pack, std::string* seen) {
       // All three start at 9, so "000" proves that each call wrote its zero.
       unsigned size = 9, count = 9;
       int has = 9;
       // The four results are combined into the one value a row can compare. The language does not
       // fix the order in which the calls run, so none of them may rely on another.
       const tResultCode result =
           pack->getSize(&size) | pack->countItems(&count) | pack->hasKey("item"_4cc, &has) | pack->swap(1);
       *seen = std::to_string(size) + std::to_string(count) + std::to_string(has);
       return result;
     },
     kcomSuccess, "000"},
};

class CPackEdgeCases : public OrvanComponentsTest {};

TEST_F(CPackEdgeCases, Table) {
  for (const tCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new pack for every row keeps the rows independent of each other and of their order.
    tPackRef pack = newPack();
    // A row without a setup holds an empty function, and calling that would throw.
    if (c.setup) c.setup(pack);
    // Drops errors raised by the setup, so that the one taken below belongs to the operation.
    takeErrorDetails();
    std::string seen;
    // The operation has to run before seen is compared, hence two statements. The checks do not
    // stop the loop, so one run reports every failing row, named by the trace above.
    EXPECT_EQ(c.result, c.act(pack, &seen));
    EXPECT_EQ(c.seen, seen);
    const tTakenError error = takeErrorDetails();
    EXPECT_EQ(c.error, error.number);
    EXPECT_EQ(c.param, error.param);
    EXPECT_EQ(c.module, error.module);
  }
}

}  // namespace
