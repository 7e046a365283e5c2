// The pack helpers of the base library that work on pack objects
// (CPackUtils.h, xmlPackXML.h), with the real pack object: copying entries,
// comparing packs, the stream forms and the XML form.

#include "CPackUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanComponentsTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

// Runs the base library's pack helpers on real pack objects and compares the outcome by item or by
// raw bytes. Small builders make the input: record and list turn a short string into a pack with
// one item per letter, and itemOf turns a stored item into a comparable string. The stream and XML
// helpers exist for pack objects and for handles, and both forms must write the same bytes.
// Damaged packs are loaded without checks to see that comparing and dumping cope with them.
constexpr u32 kFrom = "from"_4cc;
constexpr u32 kTo = "to  "_4cc;

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// The type and bytes of the item under `key`.
std::string itemOf(IPack* pack, u32 key) {
  unsigned type = 0, size = 0;
  if (comFailed(pack->getItemPtr(key, &type, nullptr, &size))) return "none";
  std::string data(size, '\0');
  pack->getItemPtr(key, &type, reinterpret_cast<unsigned char*>(data.data()), &size);
  return std::to_string(type) + ":" + data;
}

class PackObjectHelpers : public OrvanComponentsTest {};

TEST_F(PackObjectHelpers, EntriesAreCopiedOrRemoved) {
  tPackRef nested = newPack();
  nested->appendString(CXString("x"));
  // Pairs each helper with a function that stores a fitting value. It is a std::function, not a
  // plain pointer, because the nested pack case captures a local variable.
  const struct {
    const char* name;
    int (*copy)(IPack*, u32, IPack*, u32);
    std::function<void(IPack*)> put;
  } cases[] = {
      {"text", copyStringEntry, [](IPack* pack) { pack->putString(kFrom, CXString("text")); }},
      {"integer", copyInt32Entry, [](IPack* pack) { pack->putLong(kFrom, -5); }},
      {"GUID", copyGUIDEntry,
       [](IPack* pack) {
         pack->putGUID(kFrom, _GUID{1, 2, 3, {4}});
       }},
      {"integer array", copyInt32ArrayEntry,
       [](IPack* pack) { pack->putItemPtr(kFrom, "Long"_4cc, bytes("\1\0\0\0\2\0\0\0"), 8); }},
      {"nested pack", copyPackEntry, [&](IPack* pack) { pack->putPack(kFrom, nested); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPackRef source = newPack(), target = newPack();
    c.put(source);
    // The target already holds an integer under its key, so the copy has to replace a value that
    // may be of another type.
    target->putLong(kTo, 99);
    ASSERT_EQ(1, c.copy(source, kFrom, target, kTo));
    EXPECT_EQ(itemOf(source, kFrom), itemOf(target, kTo));

    // Without the source key the target key goes, and a target without it
    // stays as it is.
    source->deleteItem(kFrom);
    EXPECT_EQ(1, c.copy(source, kFrom, target, kTo));
    // Starts at 1 so that the 0 must come from the call.
    int has = 1;
    target->hasKey(kTo, &has);
    EXPECT_EQ(0, has);
    tPackRef empty = newPack();
    EXPECT_EQ(1, c.copy(source, kFrom, empty, kTo));
    // The pack must not even become an empty record, which would already have a type word and a
    // count.
    EXPECT_EQ("", bytesOf(empty));
  }
}

// A source item that exists but has the wrong type is an error, unlike a missing one, which the
// helpers treat as a removal. The two helpers report it with different numbers.
TEST_F(PackObjectHelpers, CopyingFailsWhenTheValueCannotBeRead) {
  tPackRef source = newPack(), target = newPack();
  source->putDouble(kFrom, 1.5);
  EXPECT_EQ(0, copyInt32Entry(source, kFrom, target, kTo));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, copyInt32ArrayEntry(source, kFrom, target, kTo));
  EXPECT_EQ(10u, takeError());
}

// A record of 'a' (Long 1), 'b' (text) and a nested record, stored in the
// order given by `order`; the nested record's two items in the reverse order
// when `reversedNested`.
tPackRef record(const std::string& order, bool reversedNested = false) {
  tPackRef pack = newPack(), nested = newPack();
  for (u32 key : {1u, 2u}) {
    // Swaps the keys by 3 - key: 1 is stored as 2 and 2 as 1. Each value equals its key, so both
    // orders hold the same items.
    const u32 stored = reversedNested ? 3 - key : key;
    nested->putLong(stored, int(stored));
  }
  for (char item : order) {
    if (item == 'a') pack->putLong("a   "_4cc, 1);
    if (item == 'b') pack->putItemPtr("b   "_4cc, "text"_4cc, bytes("bee"), 3);
    if (item == 'n') pack->putPack("n   "_4cc, nested);
  }
  return pack;
}

tPackRef list(const std::string& items) {
  tPackRef pack = newPack();
  for (char item : items) pack->appendPtr("text"_4cc, reinterpret_cast<const unsigned char*>(&item), 1);
  return pack;
}

TEST_F(PackObjectHelpers, RecordsMatchInAnyOrderAndListsInTheirOrder) {
  tPackRef changed = record("abn");
  changed->putLong("a   "_4cc, 2);
  tPackRef retyped = record("abn");
  // The bytes are the same as those of the Long 1 on a little-endian host, so the type is the only
  // difference.
  retyped->putItemPtr("a   "_4cc, "Byte"_4cc, bytes("\1\0\0\0"), 4);
  tPackRef nestedList = newPack(), otherNestedList = newPack();
  // The lists sit inside records, where the order of keys is free, but the order of their own
  // items must still count.
  nestedList->putPack("l   "_4cc, list("xy"));
  otherNestedList->putPack("l   "_4cc, list("yx"));
  tPackRef damaged = newPack();
  // The item claims 8 bytes of data and only 4 follow. Such a pack does not even equal itself.
  const u32 words[] = {"reco"_4cc, 1, 8, "a   "_4cc, "Long"_4cc, 1};
  loadUnchecked(damaged, words, sizeof words);

  EXPECT_EQ(1, isSameRecordPack(record("abn"), record("nba", true)));
  EXPECT_EQ(0, isSameRecordPack(record("abn"), record("ab")));
  EXPECT_EQ(0, isSameRecordPack(record("abn"), changed));
  EXPECT_EQ(0, isSameRecordPack(record("abn"), retyped));
  EXPECT_EQ(0, isSameRecordPack(nestedList, otherNestedList));
  EXPECT_EQ(1, isSameListPack(list("xy"), list("xy")));
  EXPECT_EQ(0, isSameListPack(list("xy"), list("yx")));
  // Two equal lists are still no match here, because the helper expects records.
  EXPECT_EQ(0, isSameRecordPack(list("xy"), list("xy")));
  EXPECT_EQ(1, isSameRecordPack(nullptr, nullptr));
  EXPECT_EQ(0, isSameRecordPack(record("a"), nullptr));
  EXPECT_EQ(1, isSameRecordPack(newPack(), newPack()));
  EXPECT_EQ(0, isSameRecordPack(newPack(), record("a")));
  EXPECT_EQ(0, isSameRecordPack(damaged, damaged));
  // Differences and damaged contents are answered with 0 and leave no error behind.
  EXPECT_EQ(0u, takeError());
}

TEST_F(PackObjectHelpers, StreamFormsMatchTheHandleForms) {
  tPackRef pack = record("abn");
  const std::string host = bytesOf(pack);
  MemoryStream objectStream, handleStream;
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(pack, &objectStream));
  // Writing must leave the object in the host's byte order, whatever order the stream uses.
  EXPECT_EQ(host, bytesOf(pack));
  unsigned char** handle = nullptr;
  pack->copyToPackHdl(&handle);
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(handle, &handleStream));
  upkDispose(handle);
  EXPECT_EQ(handleStream.bytes, objectStream.bytes);

  tPackRef read;
  ASSERT_EQ(1, CPackUtils::readPackFromDataStream(&objectStream, &read));
  EXPECT_EQ(host, bytesOf(read));

  MemoryStream empty;
  EXPECT_EQ(0, CPackUtils::readPackFromDataStream(&empty, &read));
  // The variable held the pack from the read before, so a failed read must clear it and not leave
  // the old one in place.
  EXPECT_EQ(nullptr, static_cast<IPack*>(read));
  EXPECT_EQ(1003u, takeError());
  objectStream.failAt = 6;
  EXPECT_EQ(0, CPackUtils::readPackFromDataStream(&objectStream, &read));
  EXPECT_EQ(nullptr, static_cast<IPack*>(read));
  objectStream.failAt = 7;
  EXPECT_EQ(0, CPackUtils::writePackToDataStream(pack, &objectStream));
  // The contents must also be back in host order when the stream fails partway through writing.
  EXPECT_EQ(host, bytesOf(pack));
}

TEST_F(PackObjectHelpers, DumpingReadsWithoutChanging) {
  tPackRef damaged = newPack();
  // The size is chosen to overflow: the item's data starts at offset 20, and 20 + 0xFFFFFFF0 wraps
  // to 4 in 32 bits, which would seem to lie inside the pack. The count of 2 also promises an item
  // that is not there.
  const u32 words[] = {"reco"_4cc, 2, 0xFFFFFFF0u, "a   "_4cc, "Long"_4cc};
  loadUnchecked(damaged, words, sizeof words);
  const tPackRef packs[] = {record("abn"), newPack(), damaged};
  for (IPack* pack : packs) {
    const std::string before = bytesOf(pack);
    CPackUtils::dumpPack(pack);
    EXPECT_EQ(before, bytesOf(pack));
  }
  takeError();
}

TEST_F(PackObjectHelpers, APackObjectIsWrittenAsXMLAsItsContentsAre) {
  tPackRef pack = record("ab");
  // The '<' has to be escaped in XML, so both writers must treat it alike.
  pack->putString("Name"_4cc, CXString("x<y"));
  unsigned char** contents = nullptr;
  ASSERT_EQ(kcomSuccess, pack->copyToPackHdl(&contents));
  MemoryStream fromObject, fromHandle;
  ASSERT_EQ(1, xmlIPackToXMLDataStream(pack, 0, 1, &fromObject));
  ASSERT_EQ(1, xmlPackToXMLDataStream(contents, 0, 1, &fromHandle));
  // The handle is a copy owned by the test, so it is released once the writer is done with it.
  upkDispose(contents);
  EXPECT_EQ(fromHandle.bytes, fromObject.bytes);

  MemoryStream stream;
  // A pack without contents has no XML form, so the writer reports failure.
  EXPECT_EQ(0, xmlIPackToXMLDataStream(newPack(), 0, 1, &stream));
  takeError();
}

}  // namespace
