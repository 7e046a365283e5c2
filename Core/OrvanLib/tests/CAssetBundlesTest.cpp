#include "CAssetBundles.h"

#include <gtest/gtest.h>

#include "FakeAssetAccess.h"
#include "TestErrors.h"

namespace {

TEST(AssetBundles, MacBundles) {
  FakeAssetAccess bundle(true, u"app");
  bundle.add(u"Contents", true)->add(u"PkgInfo");
  EXPECT_EQ(1, CMacBundle::isMacBundle(&bundle));

  FakeAssetAccess richText(true, u"RTFD");
  richText.add(u"TXT.rtf");
  EXPECT_EQ(1, CMacBundle::isMacBundle(&richText));

  FakeAssetAccess contentsOnly(true, u"app");
  contentsOnly.add(u"Contents", true);
  EXPECT_EQ(0, CMacBundle::isMacBundle(&contentsOnly));

  FakeAssetAccess textWithoutRtfd(true, u"folder");
  textWithoutRtfd.add(u"TXT.rtf");
  EXPECT_EQ(0, CMacBundle::isMacBundle(&textWithoutRtfd));

  for (FakeAssetAccess* asset : {&bundle, &richText, &contentsOnly, &textWithoutRtfd}) {
    EXPECT_EQ(0, asset->outstanding());
  }
}

TEST(AssetBundles, SCORMPackages) {
  FakeAssetAccess package(true, u"");
  package.add(u"imsmanifest.xml");
  EXPECT_EQ(0, CSCORMBundle::isSCORMBundle(&package));
  package.add(u"ims_xml.xsd");
  EXPECT_EQ(1, CSCORMBundle::isSCORMBundle(&package));
  EXPECT_EQ(0, package.outstanding());
}

TEST(AssetBundles, PlainFilesAndNullAreNeither) {
  FakeAssetAccess file(false, u"rtfd");
  file.add(u"Contents", true)->add(u"PkgInfo");
  file.add(u"TXT.rtf");
  file.add(u"imsmanifest.xml");
  file.add(u"ims_xml.xsd");
  EXPECT_EQ(0, CMacBundle::isMacBundle(&file));
  EXPECT_EQ(0, CSCORMBundle::isSCORMBundle(&file));
  EXPECT_EQ(0, CMacBundle::isMacBundle(nullptr));
  EXPECT_EQ(0, CSCORMBundle::isSCORMBundle(nullptr));
}

TEST(AssetBundles, FailedLookUpsRecordNoError) {
  uerResetError();
  FakeAssetAccess folder(true, u"rtfd");
  EXPECT_EQ(0, CMacBundle::isMacBundle(&folder));
  EXPECT_EQ(0, CSCORMBundle::isSCORMBundle(&folder));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(kuerModeRecord, uerGetMode());  // restored
}

}  // namespace
