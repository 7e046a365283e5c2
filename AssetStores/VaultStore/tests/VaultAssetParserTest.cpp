// Folder listings from the server to a client's parser: the entry coding
// against the previous entry, the server stream's limits, and the items
// the plug-in's parsers hand out for vault folders and container assets.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "AssetParserClient.h"
#include "AssetParserServer.h"
#include "VaultStoreFixture.h"

namespace vault_test {
namespace {

class VaultAssetParserTest : public VaultStoreTest {
 protected:
  // What the item's parser lists: kind letter ("A" asset, "C" otherwise)
  // and name in its container.
  static std::set<std::string> listed(IAssetAccess* container) {
    CInterfacePtr<IAssetParser> parser;
    std::set<std::string> items;
    if (container->openAssetParser(&parser) != kcomSuccess) return {"<no parser>"};
    tAccess item;
    _GUID relation = {};
    tResultCode next;
    while ((next = parser->getNextRelatedAsset(&item, &relation)) == kcomSuccess) {
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      items.insert((item->hasDataStream() == 0 ? "A" : "C") + nameOf(item));
    }
    EXPECT_EQ(1, next) << "the list ends with 1";
    return items;
  }
};

std::string header(int prefix, int suffix, int middle) {
  return std::string{char(prefix), char(suffix), char(middle >> 8), char(middle & 0xFF)};
}

TEST_F(VaultAssetParserTest, EachNameIsCodedAgainstThePreviousOne) {
  CAssetParserServer coder;
  coder.putNextString("ABrochure-2008.pdf");
  EXPECT_EQ(header(0, 0, 18) + "ABrochure-2008.pdf", coder.pending());
  coder.putNextString("ABrochure-2009.pdf");
  EXPECT_EQ(header(0, 0, 18) + "ABrochure-2008.pdf" + header(13, 4, 1) + "9", coder.pending());

  CAssetParserServer longNames;
  const std::string shared(300, 'x');
  longNames.putNextString("A" + shared + "1");
  const size_t first = longNames.pending().size();
  longNames.putNextString("A" + shared + "2");
  const std::string second = longNames.pending().substr(first);
  EXPECT_EQ(255, int(u8(second[0])));
  EXPECT_EQ(header(255, 0, 47), second.substr(0, 4));
}

TEST_F(VaultAssetParserTest, TheServerStreamOnlyReadsOnwardAndEndsInZeros) {
  folder.makeFolder("empty");
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(1, CAssetParserServer::createInstance(nullptr, osFileSpec(text(folder.path("empty"))), 0, false, &stream));
  u64 value = 0;
  ASSERT_EQ(kcomSuccess, stream->getSize(&value));
  EXPECT_EQ(0x7FFFFFFFu, value);
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  char bytes[10];
  std::memset(bytes, 'x', sizeof bytes);
  ASSERT_EQ(kcomSuccess, stream->read(bytes, sizeof bytes));
  EXPECT_EQ(std::string(10, '\0'), std::string(bytes, 10));
  EXPECT_EQ(kcomNotImplemented, stream->setPos(0));
  ASSERT_EQ(kcomSuccess, stream->getPos(&value));
  EXPECT_EQ(10u, value);
  EXPECT_EQ(kcomNotImplemented, stream->write(bytes, 1));
}

TEST_F(VaultAssetParserTest, TheClientDecodesWhatTheServerCodes) {
  folder.makeFolder("names");
  const std::vector<std::string> names = {"Brochure-2008.pdf", "Brochure-2009.pdf", "B", "Brochure-2009.pdf.bak",
                                          std::string(250, 'y') + "1", std::string(250, 'y') + "2"};
  std::set<std::string> expected;
  for (const std::string& name : names) {
    folder.makeFolder("names/" + name);
    expected.insert("C" + name);
  }
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(1, CAssetParserServer::createInstance(nullptr, osFileSpec(text(folder.path("names"))), 0, false, &stream));
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(1, CAssetParserClient::createInstance(client(), stream, &parser));
  std::set<std::string> decoded;
  tAccess item;
  _GUID relation = {};
  while (parser->getNextRelatedAsset(&item, &relation) == kcomSuccess) decoded.insert("C" + subDirOf(item));
  EXPECT_EQ(expected, decoded);
}

TEST_F(VaultAssetParserTest, AVaultFolderListsItsAssetsAndFolders) {
  EXPECT_EQ(std::set<std::string>{}, listed(vault()));
  folder.writeFile("Brochure", "pdf");
  checkedIn(file("Brochure"));
  folder.makeFolder("vault/2008");
  EXPECT_EQ((std::set<std::string>{"ABrochure", "C2008"}), listed(vault()));
}

TEST_F(VaultAssetParserTest, AContainerAssetListsItsMembersAndInnerFolders) {
  folder.makeFolder("album");
  folder.makeFolder("album/inner");
  folder.writeFile("album/a.txt", "first");
  folder.writeFile("album/inner/b.txt", "second");
  tAccess album = checkedIn(file("album"));
  ASSERT_TRUE(album);
  EXPECT_EQ((std::set<std::string>{"Aa.txt", "Cinner"}), listed(album)) << "a member without data is a folder";

  // The inner folder lists its own member, whose data came along.
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, album->openAssetParser(&parser));
  tAccess item, inner;
  _GUID relation = {};
  while (parser->getNextRelatedAsset(&item, &relation) == kcomSuccess) {
    if (item->hasDataStream() != 0) inner = item;
  }
  ASSERT_TRUE(inner);
  CInterfacePtr<IAssetParser> innerParser;
  ASSERT_EQ(kcomSuccess, inner->openAssetParser(&innerParser));
  ASSERT_EQ(kcomSuccess, innerParser->getNextRelatedAsset(&item, &relation));
  EXPECT_EQ("second", data(item));
  EXPECT_EQ(1, innerParser->getNextRelatedAsset(&item, &relation));
}

}  // namespace
}  // namespace vault_test
