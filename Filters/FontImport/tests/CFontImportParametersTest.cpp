// The font filter's settings and their record pack: what is written for
// each format (only what differs from the defaults), what is read back,
// and the packs of other writers (empty texts, unknown keys, the "dfont"
// entry no format looks up, items of the wrong size).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFontImportParameters.h"
#include "CPackOwner.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "upkPack.h"

namespace font_import_parameters_test {

constexpr u32 kTTFKey = 0x00545446;

CPackOwner* newPack(CPackOwner* owner) {
  unsigned char** handle = nullptr;
  EXPECT_TRUE(upkNewRec(&handle));
  owner->reset(handle);
  return owner;
}

// The keys of a record pack, in their order.
std::vector<u32> keysOf(unsigned char** pack) {
  u32 count = 0;
  EXPECT_TRUE(upkCountItems(pack, &count));
  std::vector<u32> keys(count);
  for (u32 i = 0; i < count; ++i) EXPECT_TRUE(upkRecGetIndKey(pack, i, &keys[i]));
  return keys;
}

CFontFormatParameters with(u32 size, const char* text, u32 colour, int flag) {
  CFontFormatParameters parameters;
  parameters.size = size;
  parameters.text = CXString(text);
  parameters.colour = colour;
  parameters.flag = flag;
  return parameters;
}

TEST(CFontImportParameters, WriteOnlyWhatDiffersFromTheDefaultsAndReadItBack) {
  const std::string standard = "ABCDEFGHIJ\nabcdefghij\n0123456789";
  struct tCase {
    const char* name;
    CFontFormatParameters parameters;
    std::vector<u32> items;
  };
  const tCase cases[] = {
      {"defaults", with(72, standard.c_str(), 0xFF101010, 1), {}},
      {"flag cleared", with(72, standard.c_str(), 0xFF101010, 0), {"Flgs"_4cc}},
      {"size", with(12, standard.c_str(), 0xFF101010, 1), {"Size"_4cc}},
      {"text", with(72, "Sample", 0xFF101010, 1), {"Text"_4cc}},
      {"colour", with(72, standard.c_str(), 0x800000FF, 1), {"Colr"_4cc}},
      {"everything", with(300, "Aa\nBb", 0x11223344, 0), {"Flgs"_4cc, "Size"_4cc, "Text"_4cc, "Colr"_4cc}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFontImportParameters written;
    ASSERT_TRUE(written.setParameters("ttf", c.parameters));
    CPackOwner pack;
    ASSERT_TRUE(written.bSaveToPack(newPack(&pack)->pack));
    ASSERT_EQ(std::vector<u32>{kTTFKey}, keysOf(pack.pack));
    unsigned char** nested = nullptr;
    ASSERT_TRUE(upkRecGetPack(pack.pack, kTTFKey, &nested));
    CPackOwner format(nested);
    EXPECT_EQ(c.items, keysOf(format.pack));

    CFontImportParameters read;
    ASSERT_TRUE(read.setParameters("otf", c.parameters));
    ASSERT_TRUE(read.bInitFromPack(pack.pack));
    CFontFormatParameters back;
    ASSERT_TRUE(read.getParameters("ttf", &back));
    EXPECT_TRUE(back == c.parameters);
    EXPECT_FALSE(read.getParameters("otf", &back)) << "reading replaces the map";
  }
}

TEST(CFontImportParameters, WriteTheFormatsInTheirKeysOrder) {
  CFontImportParameters parameters;
  for (const char* extension : {"dfont", "pfb", "ttf", "fon", "otf", "woff"})
    ASSERT_TRUE(parameters.setParameters(extension, with(10, "x", 1, 1)));
  CPackOwner pack;
  ASSERT_TRUE(parameters.bSaveToPack(newPack(&pack)->pack));
  const std::vector<u32> keys = {0x00545446, 0x004F5446, 0x00464F4E, 0x00504642, "DFNT"_4cc};
  EXPECT_EQ(keys, keysOf(pack.pack));
}

TEST(CFontImportParameters, ReadThePacksOfOtherWriters) {
  CPackOwner pack, format, dfont;
  newPack(&pack);
  newPack(&format);
  ASSERT_TRUE(upkRecPutCXString(format.pack, "Text"_4cc, CXString("")));
  ASSERT_TRUE(upkRecPutLong(format.pack, "Size"_4cc, 20));
  ASSERT_TRUE(upkRecPutLong(format.pack, "Flgs"_4cc, 6));  // bit 0 clear: the flag holds
  ASSERT_TRUE(upkRecPutLong(format.pack, "Othr"_4cc, 1));
  ASSERT_TRUE(upkRecPutPack(pack.pack, 0x00504642, format.pack));
  ASSERT_TRUE(upkRecPutPack(pack.pack, "DFNT"_4cc, newPack(&dfont)->pack));
  ASSERT_TRUE(upkRecPutLong(pack.pack, "Junk"_4cc, 3));
  CFontImportParameters parameters;
  ASSERT_TRUE(parameters.bInitFromPack(pack.pack));
  CFontFormatParameters pfb;
  ASSERT_TRUE(parameters.getParameters("pfb", &pfb));
  EXPECT_TRUE(pfb == with(20, "ABCDEFGHIJ\nabcdefghij\n0123456789", 0xFF101010, 1));
  CFontFormatParameters kept;
  EXPECT_TRUE(parameters.getParameters("dfont", &kept));
  EXPECT_FALSE(parameters.getParameters("ttf", &kept));
}

TEST(CFontImportParameters, RefuseAFormatItemThatIsNoPack) {
  CPackOwner pack;
  newPack(&pack);
  ASSERT_TRUE(upkRecPutLong(pack.pack, kTTFKey, 72));
  CFontImportParameters parameters;
  EXPECT_FALSE(parameters.bInitFromPack(pack.pack));
}

}  // namespace font_import_parameters_test
