/*
 * Pins the values of the field identifiers, GUIDs by which fields are told apart, so that an edit
 * to their definitions cannot change one unnoticed. The first test walks the whole name table for
 * duplicates, and the second fixes the bytes and text of the null GUID which the first compares
 * against. The last two check values: a family whose first word counts up from a base, then single
 * identifiers against their written form. The tests share no state and can run in any order; only
 * the byte-wise ordering below serves the set of the first.
 */
#include "FieldIdentifiers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "CXString.h"

namespace {

// Gives std::set the strict ordering it needs for GUIDs. Two values count as the same key only
// when all their bytes agree, which is what the duplicate check relies on.
struct GUIDBytesLess {
  // The order follows the bytes in memory, so on a little-endian machine it is not the numeric
  // order of the first word. That does no harm here, since the set is used for uniqueness and
  // never for its sequence.
  bool operator()(const _GUID& a, const _GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

TEST(FieldIdentifiers, AllAreDistinctAndNoneIsTheNullGUID) {
  // Adding or removing an identifier means changing this number and the one at the end of the
  // test.
  EXPECT_EQ(611u, kFieldIdentifierCount);
  std::set<_GUID, GUIDBytesLess> values;
  // Holds std::string, not pointers, so two entries with equal text collide even when their
  // literals lie at different addresses.
  std::set<std::string> names;
  for (const tFieldIdentifierName& entry : g_fieldIdentifierNames) {
    // insert answers false in `second` when the value is already there, so the failure names the
    // later entry of a clashing pair.
    EXPECT_TRUE(values.insert(*entry.field).second) << entry.name;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_FALSE(*entry.field == NULL_GUID) << entry.name;
  }
  // Counts what the loop really visited: one repeated value among 611 entries would leave 610
  // here.
  EXPECT_EQ(611u, values.size());
}

TEST(FieldIdentifiers, TheNullGUIDIsNotAllZero) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(&NULL_GUID);
  // Byte 12 is the fifth of the eight trailing bytes, after 4 + 2 + 2 bytes of leading fields.
  // Reading through unsigned char matters: as a signed char, 0xC0 would compare as -64.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i == 12 ? 0xC0 : 0x00, bytes[i]) << i;
  // In the text the last group holds bytes 10 to 15, so byte 12 shows as its third pair, "c0".
  EXPECT_EQ(CXString("{00000000-0000-0000-0000-0000c0000000}"), CXString(NULL_GUID));
}

// The order of the array is the thing tested: an entry's index is its offset from the base, so a
// new member belongs at the end and none may be moved.
TEST(FieldIdentifiers, TheCoreFamilyNumbersItsMembersInOrder) {
  // clang-format off
  const _GUID* const family[] = {
      &g_fidRecordName, &g_fidRecordCreationDate, &g_fidRecordModificationDate, &g_fidCannotBeModified,
      &g_fidCannotBeDeleted, &g_fidAssetCreationDate, &g_fidAssetModificationDate, &g_fidStatus, &g_fidUser,
      &g_fidCreatingSoftware, &g_fidThumbnail, &g_fidNotes, &g_fidCategories, &g_fidFileFormat, &g_fidColorMode,
      &g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidWidth, &g_fidHeight, &g_fidFormatSpecific,
      &g_fidAssetDataSize, &g_fidAssetRsrcSize, &g_fidAssetReference, &g_fidMacFileType, &g_fidMacFileCreator,
      &g_fidMacFileServerName, &g_fidMacFileServerZoneName, &g_fidMacVolumeName, &g_fidMacFolderName,
      &g_fidMacFileName, &g_fidWindowsFileServerName, &g_fidWindowsVolumeName, &g_fidWindowsFolderName,
      &g_fidWindowsFileName, &g_fidAssetStoreName, &g_fidAlmostUniqueAssetID, &g_fidAssetModificationID,
      &g_fidThumbnailMeanValue, &g_fidThumbnailStdDevValue, &g_fidColorModel, &g_fidNumberOfPages,
      &g_fidStaringPageNumber, &g_fidFormatVersion, &g_fidAuthor, &g_fidCopyright, &g_fidICCProfileName,
      &g_fidICCProfileReference, &g_fidOPISystem, &g_fidOPIHiResReference, &g_fidOPILoResReference,
      &g_fidFontNames, &g_fidColorNames, &g_fidCaption, &g_fidCaptionWriter, &g_fidHeadline,
      &g_fidSpecialInstructions, &g_fidUrgency, &g_fidByline, &g_fidBylineTitle, &g_fidCredits, &g_fidSource,
      &g_fidOriginalObjectName, &g_fidCity, &g_fidProvinceState, &g_fidCountry,
      &g_fidOriginalTransmissionReference, &g_fidDateSent, &g_fidTitle, &g_fidSubject, &g_fidLastAuthor,
      &g_fidComments, &g_fidPurpose, &g_fidRevisionNumber, &g_fidLastEditDate, &g_fidLastPrintDate,
      &g_fidNumberOfWords, &g_fidNumberOfCharacters, &g_fidCameraManufacturer, &g_fidCameraModel,
      &g_fidScannerManufacturer, &g_fidScannerModel, &g_fidDateCaptured, &g_fidExposureTime, &g_fidFNumber,
      &g_fidBrightnessValue, &g_fidSubjectDistance, &g_fidFocalLength, &g_fidFlashUsed, &g_fidFilmBrand,
      &g_fidFilmCategory, &g_fidFilmSize, &g_fidFilmRollNumber, &g_fidFilmFrameNumber, &g_fidScannerOperator,
      &g_fidFolderName, &g_fidFileName, &g_fidAssetSize, &g_fidRequirements, &g_fidDirector, &g_fidProducer,
      &g_fidPerformers, &g_fidInformation, &g_fidWriter, &g_fidQTFormat, &g_fidDuration, &g_fidAssetName,
      &g_fidVolumeName, &g_fidServerName, &g_fidAnnotation, &g_fidCheckoutUser, &g_fidCheckoutDate,
      &g_fidCheckoutLocation, &g_fidHistory, &g_fidContainedAssets, &g_fidContainerAssets};
  // clang-format on
  ASSERT_EQ(115u, std::size(family));
  for (unsigned position = 0; position < std::size(family); ++position) {
    // Only the first word varies. g_fidStatus at index 7 must be 0xAF4B2E07, and the last entry,
    // index 114, 0xAF4B2E72, so the count stays within the low byte.
    const _GUID expected = {0xAF4B2E00u + position, 0x5F6A, 0x11D2, {0x8F, 0x20, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
    EXPECT_TRUE(*family[position] == expected) << position;
  }
}

TEST(FieldIdentifiers, FieldsOutsideTheCoreFamilyKeepTheirKnownValues) {
  const struct {
    const _GUID* field;
    const char* text;
  } known[] = {
      {&g_fidAssetDataSize64Bit, "{B2A84783-86A0-4360-AF0A-DCBC2A5A3D8E}"},
      {&g_fidAuthenticationMethod, "{BCEC7B2A-62F6-44AF-9948-63B844EC686B}"},
      {&g_fidCatalogName, "{C02ADB32-5C2C-4014-B86A-A53CF83F7E6C}"},
      {&g_fidCategoryMacDirectoryID, "{5251A743-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryMacVolumeID, "{5251A742-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryName, "{5251A740-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryOriginalID, "{5251A746-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryParentID, "{5251A747-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryType, "{5251A744-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryURLFolderPath, "{5251A745-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidCategoryWinFolderPath, "{5251A741-727C-11D2-A73D-0000C000CDD3}"},
      {&g_fidComment, "{7E5DD21C-A595-11D4-B6BD-0080AD7830A1}"},
      {&g_fidFirstName, "{7C437141-DAA4-11D6-B6BE-0050BAEBA6C7}"},
      {&g_fidFormatIdentifier, "{7B926FDF-4B31-43F3-A3A1-4CD69C756D44}"},
      {&g_fidGPSLatitude, "{418A4C91-FE63-11D3-9030-0080AD80C556}"},
      {&g_fidHostItemID, "{E709C047-7FCA-4081-9C4B-41FB70BF31F4}"},
      {&g_fidKeywords, "{9A82B761-D5A0-11D4-B4E4-0050BAEBA6C7}"},
      {&g_fidLabel, "{DCF3A0EE-E89E-41A9-9037-CF1AD5F46973}"},
      {&g_fidLastName, "{7C437143-DAA4-11D6-B6BE-0050BAEBA6C7}"},
      {&g_fidLiveFilteringCategoryQuery, "{7B955748-2795-455B-B48F-2FBB53B42BD4}"},
      {&g_fidLiveFilteringCategorySearchFlags, "{84D3B052-6F1F-467C-BB22-C3BD968ED8A2}"},
      {&g_fidLiveFilteringFlags, "{84D3B047-6F1F-467C-BB22-C3BD968ED8A2}"},
      {&g_fidLiveFilteringRecordQuery, "{7B955749-2795-455B-B48F-2FBB53B42BD4}"},
      {&g_fidLiveFilteringRecordSearchFlags, "{84D3B051-6F1F-467C-BB22-C3BD968ED8A2}"},
      {&g_fidLoginActive, "{1212109F-727A-48B1-A470-ED4269F06DC9}"},
      {&g_fidLoginExpirationDate, "{1832C66A-FFE0-44C7-B11E-10AE1EF991F2}"},
      {&g_fidLoginName, "{53C7A211-DAC4-11D6-B6BE-0050BAEBA6C7}"},
      {&g_fidMiddleName, "{7C437142-DAA4-11D6-B6BE-0050BAEBA6C7}"},
      {&g_fidPassword, "{24B7790B-6646-4CFE-9FEB-5879FD1B8DA4}"},
      {&g_fidPasswordModificationDate, "{1E4D263B-AD6D-4BDE-8C61-061BAE7593A5}"},
      {&g_fidPasswordOptions, "{6343BAFC-FB33-4D33-89B0-39C8AFB98EF5}"},
      {&g_fidRating, "{1E29CA59-4022-43F3-9448-539A3DA4097C}"},
      {&g_fidRecordID, "{C02ADB31-5C2C-4014-B86A-A53CF83F7E6C}"},
      {&g_fidTriggers, "{39C23EC6-8DBC-4284-8430-4C84017CC094}"},
      {&g_fidUserCommentThread, "{04A4080F-FEC0-4E01-822F-B9125C0B5AC9}"},
      {&g_fidUserCommentThreadComment, "{03504C8D-C809-461C-A62E-55A4BD6C1ADF}"},
      {&g_fidUserUniqueID, "{A6F22F86-3C92-4ACF-817A-03DCB39BE033}"},
  };
  for (const auto& entry : known) {
    // The table is written in upper case, so case is ignored and the letters the GUID conversion
    // produces do not matter.
    EXPECT_TRUE(CXString(*entry.field).equals(CXString(entry.text), kStringCompareIgnoreCase)) << entry.text;
  }
}

}  // namespace
