// The custom field map file read alone (XmpCustomFields.h): what makes it a
// map, and bytes that are none. The map applied to reads through the real
// cataloger asset tag is tested with the filter manager
// (Core/VelmoraComponents/tests/assetstoremgr/XmpCustomFieldsTest.cpp).

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMElement.h"
#include "TestStreamAsset.h"
#include "TestStreams.h"
#include "XmpCustomFields.h"
#include "XmpPlugInFixture.h"

namespace {

class XmpCustomFieldsMap : public XmpPlugInFixture {};

bool isMap(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  CInterfacePtr<IAssetAccess> asset;
  *&asset = CTestStreamAsset::create(&stream, nullptr);
  CInterfacePtr<IDOMElement> fields;
  if (!CXmpCustomFields::readFromXMLAsset(asset, &fields)) return false;
  CXString name;
  EXPECT_EQ(kcomSuccess, fields->getTagName(&name));
  EXPECT_EQ("Fields", name.getUTF8String());
  return true;
}

TEST_F(XmpCustomFieldsMap, IsAMapByItsRootAndVersionOnly) {
  const struct {
    const char* bytes;
    bool map;
  } cases[] = {
      {"<?xml version=\"1.0\"?><VelmoraXMPCustomFields><Version>1</Version><Fields/></VelmoraXMPCustomFields>", true},
      {"<velmoraxmpcustomfields><Version>1</Version><Fields></Fields></velmoraxmpcustomfields>", true},
      {"<VelmoraXMPCustomFields><Version>1.0</Version><Fields/></VelmoraXMPCustomFields>", false},
      {"<VelmoraXMPCustomFields><Version> 1</Version><Fields/></VelmoraXMPCustomFields>", false},
      {"<VelmoraXMPCustomFields><version>1</version><Fields/></VelmoraXMPCustomFields>", false},
      {"<VelmoraXMPCustomFields><Version>1</Version></VelmoraXMPCustomFields>", false},
      {"<OtherFields><Version>1</Version><Fields/></OtherFields>", false},
      {"<VelmoraXMPCustomFields><Version>1</Version><Fields>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.map, isMap(c.bytes)) << c.bytes;
}

TEST_F(XmpCustomFieldsMap, RandomBytesAreNoMap) {
  std::mt19937 random(231);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& byte : bytes) byte = char(random());
    if (round % 2) bytes = "<VelmoraXMPCustomFields><Version>1</Version><Fields>" + bytes;
    EXPECT_FALSE(isMap(bytes)) << round;
  }
}

}  // namespace
