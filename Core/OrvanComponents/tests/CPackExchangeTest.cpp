// A pack written to a file in the external byte order by this process is
// read back, item by item, by another process (PackExchangeReader.cpp).

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CXString.h"
#include "ComponentTestSupport.h"
#include "FourCharCode.h"
#include "OrvanComponentsTestSupport.h"
#include "PackItemsDump.h"

namespace {

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// A record holding an item of every type that has a byte order, and nested
// record and list packs holding more.
tPackRef everyItemType() {
  tPackRef pack = newPack(), record = newPack(), list = newPack(), deepest = newPack();
  const _GUID guid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  pack->putBool("bool"_4cc, 1);
  pack->putItemPtr("long"_4cc, "Long"_4cc, bytes("\x01\x02\x03\x04\x05\x06\x07\x08"), 8);
  pack->putUInt64("lo64"_4cc, 0x0102030405060708ull);
  pack->putDouble("dble"_4cc, -1.25e300);
  pack->putGUID("guid"_4cc, guid);
  pack->putString("uchr"_4cc, CXString("Grüße, ☃"));
  pack->putItemPtr("text"_4cc, "text"_4cc, bytes("plain"), 5);
  pack->putItemPtr("byte"_4cc, "Byte"_4cc, bytes("\x01\x02\x03"), 3);
  pack->putItemPtr("shrt"_4cc, "Shrt"_4cc, bytes("\x01\x02\x03\x04\x05\x06"), 6);
  pack->putItemPtr("fix "_4cc, "Fix "_4cc, bytes("\x00\x01\x80\x00"), 4);
  pack->putItemPtr("alis"_4cc, "alis"_4cc, bytes("alias"), 5);
  pack->putItemPtr("fs  "_4cc, "fs  "_4cc, bytes("file"), 4);
  pack->putItemPtr("hndl"_4cc, "Hndl"_4cc, bytes("\xff\xfe"), 2);
  deepest->putLong("deep"_4cc, -7);
  list->appendPtr("Shrt"_4cc, bytes("\x01\x02"), 2);
  list->appendString(CXString("in a list"));
  list->appendPack(deepest);
  record->putUInt64("lo64"_4cc, 42);
  record->putPack("list"_4cc, list);
  pack->putPack("reco"_4cc, record);
  pack->putPack("list"_4cc, list);
  return pack;
}

class PackExchange : public OrvanComponentsTest {};

TEST_F(PackExchange, AnotherProcessReadsEveryItemBack) {
  tPackRef pack = everyItemType();
  const std::string listing = packdump::dumpItems(pack);
  ASSERT_EQ(std::string::npos, listing.find("failed"));
  ASSERT_EQ(kcomSuccess, pack->swap(1));
  const std::string external = bytesOf(pack);
  // Big-endian: the type word reads as its four characters.
  EXPECT_EQ("reco", external.substr(0, 4));

  TestFolder folder;
  std::ofstream(folder.path("pack.bin"), std::ios::binary) << external;
  ASSERT_EQ(0, runPackExchangeReader("items", folder.path("pack.bin"), folder.path("listing.txt")));
  EXPECT_EQ(listing, readFile(folder.path("listing.txt")));
}

}  // namespace
