#include "CGUIDUtils.h"

#include <gtest/gtest.h>

#include "CXString.h"

namespace {

unsigned char versionOf(const _GUID& guid) {
  unsigned char version = 0;
  EXPECT_EQ(1, CGUIDUtils::getGUIDVersion(guid, &version));
  return version;
}

TEST(CGUIDUtils, NewGUIDsAreOfTheGeneratorsVersion) {
  _GUID a{}, b{};
  ASSERT_EQ(1, CGUIDUtils::createGUID(&a));
  ASSERT_EQ(1, CGUIDUtils::createGUID(&b));
  EXPECT_FALSE(a == b);
  EXPECT_EQ(4, versionOf(a));
}

TEST(CGUIDUtils, LanguageFieldIdentifiersAreStableVersion3GUIDs) {
  const _GUID field = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  const _GUID otherField = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEE}};
  _GUID one{}, again{}, ten{}, other{};
  EXPECT_EQ(1, CGUIDUtils::createLanguageFieldUID(field, 1, &one));
  CGUIDUtils::createLanguageFieldUID(field, 1, &again);
  CGUIDUtils::createLanguageFieldUID(field, 10, &ten);
  CGUIDUtils::createLanguageFieldUID(otherField, 1, &other);
  EXPECT_TRUE(one == again);
  EXPECT_FALSE(one == ten);
  EXPECT_FALSE(one == other);
  EXPECT_EQ(3, versionOf(one));
  EXPECT_EQ(0x80, one.Data4[0] & 0xC0);
  // The MD5 digest of "{82001dda-0468-4e53-ae4f-11baee091399}{12345678-9abc-def0-0123-456789abcdef}1"
  // (61787eb7751fa674aec30ddc3dee7b03) in the order of the text form, with
  // the version and the variant set.
  EXPECT_EQ(CXString("{61787eb7-751f-3674-aec3-0ddc3dee7b03}"), CXString(one));
}

TEST(CGUIDUtils, ConvertsTheBracedTextForm) {
  _GUID guid{};
  EXPECT_EQ(1, CGUIDUtils::convertStringToGUID(CXString("{00000001-0000-0000-c000-0000c0000046}"), &guid));
  EXPECT_EQ(CXString("{00000001-0000-0000-c000-0000c0000046}"), CXString(guid));
  EXPECT_EQ(0, CGUIDUtils::convertStringToGUID(CXString("{00000001-0000-0000-c000-0000c0000046"), &guid));
}

}  // namespace
