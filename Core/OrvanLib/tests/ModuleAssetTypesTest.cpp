/*
 * Compares the library's table of module class IDs and asset types with a copy written out as
 * text, then checks the lookup over that table. kRows is kept apart from g_moduleToAssetTypeMap,
 * so a changed, moved or missing row shows up as a difference.
 */
#include "ModuleAssetTypes.h"

#include <gtest/gtest.h>

#include "CXString.h"

namespace {

const char kPage[] = "{bcd58791-514c-4a12-96cd-67bfe3ca83db}";
const char kVideoShot[] = "{b1e92509-4fc5-4100-890a-53a20c760de4}";
const char kEmbeddedMedia[] = "{ba29d3f5-9b4d-457c-9781-2984c3decf25}";

const struct {
  const char* moduleClassID;
  const char* assetType;
} kRows[] = {
    {"{91ec2c31-7112-11d5-b576-0050baeba6c7}", kPage},           // PDF
    {"{e8439e35-9910-42bd-9a36-29167f3d3906}", kPage},           // PowerPoint
    {"{d1d9f601-a377-11d5-b5a2-0050baeba6c7}", kPage},           // QuarkXPress
    {"{76a5f1a0-1d53-4dee-8fdc-2c1e5bf0ca69}", kPage},           // InDesign pages
    {"{5b4dc303-1dab-4819-be6f-b59026e45918}", kPage},           // HeliosXPV
    {"{f9d2dac5-fe45-425e-b243-519b43850367}", kPage},           // Quark document server
    {"{393eb20f-1bcd-40bd-9813-fb7a28090b12}", kVideoShot},      // video
    {"{84645ccc-4f85-457f-a4ac-072f60a931f9}", kEmbeddedMedia},  // PDF images
    {"{07543674-b509-4634-9c5b-462225219a1f}", kEmbeddedMedia},  // OpenDocument
    {"{7643dd0d-be94-426e-b8f0-e2e2b4d074d4}", kEmbeddedMedia},  // PowerPoint slides
    {"{16bd6f57-3800-4d6f-9c30-d76e2513f881}", kEmbeddedMedia},  // iWork
    {"{da3581ff-5916-4fc3-93a9-2e8ede5edbd1}", kPage},           // Keynote
    {"{81db1562-7ecb-4f94-b7ee-fa7f0643cab1}", kPage},           // Office Open XML pages
    {"{838f0bbc-9d76-4e89-adc1-e9ac0b2913e0}", kEmbeddedMedia},  // Office Open XML media
};

TEST(ModuleAssetTypes, TheTableHoldsItsFourteenRowsInOrderThenTheEndRow) {
  for (unsigned row = 0; row < std::size(kRows); ++row) {
    EXPECT_EQ(CXString(kRows[row].moduleClassID), CXString(g_moduleToAssetTypeMap[row].moduleClassID)) << row;
    EXPECT_EQ(CXString(kRows[row].assetType), CXString(g_moduleToAssetTypeMap[row].assetType)) << row;
  }
  // Rows 0 to 13 hold modules, so index 14 is the end row, with NULL_GUID in both columns.
  EXPECT_TRUE(g_moduleToAssetTypeMap[14].moduleClassID == NULL_GUID);
  EXPECT_TRUE(g_moduleToAssetTypeMap[14].assetType == NULL_GUID);
}

TEST(ModuleAssetTypes, LookupAnswersListedModulesOnly) {
  _GUID type = {};
  // By the order checked above, row 6 is the only video row and row 13 the last one before the end
  // row, so the lookup has to get through the whole table.
  ASSERT_EQ(1, lookupModuleAssetType(g_moduleToAssetTypeMap[6].moduleClassID, &type));
  EXPECT_TRUE(type == guidAssetTypeVideoShot);
  ASSERT_EQ(1, lookupModuleAssetType(g_moduleToAssetTypeMap[13].moduleClassID, &type));
  EXPECT_TRUE(type == guidAssetTypeEmbeddedMedia);

  // The end row is NULL_GUID; an all-zero class ID is an unlisted module
  // like any other, and so is NULL_GUID itself.
  for (const _GUID& unlisted : {_GUID{}, NULL_GUID, _GUID{0x91EC2C31, 0x7112, 0x11D5, {}}}) {
    // Set to a real type first, so that NULL_GUID afterwards proves that a failed lookup
    // overwrites the output. The third ID shares its first three fields with row 0 but has zeros
    // in its last eight bytes, so matching only part of an ID would fail here.
    type = guidAssetTypePage;
    EXPECT_EQ(0, lookupModuleAssetType(unlisted, &type));
    EXPECT_TRUE(type == NULL_GUID);
  }
}

}  // namespace
