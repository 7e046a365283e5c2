// The compiled-in tables of the default layout (DefaultLayoutTable.h); the
// records table's rows are shared (StandardRecordFields.h). Each field
// row: ID, name, type code, value interpretation, string list, field GUID,
// flag A, simple-indexing flags, flag B, flag C.

#include "schema/DefaultLayoutTable.h"

#include <iterator>

#include "FieldIdentifiers.h"
#include "FourCharCode.h"

namespace {

// clang-format off
constexpr tStandardFieldDefinition g_Categories_StandardFields[] = {
    {"Name"_4cc, "Name", 0, 0, "", &g_fidCategoryName, 1, 11, 1, 0},
    {"PrID"_4cc, "ParentID", 2, 0, "", &g_fidCategoryParentID, 0, 0, 1, 0},
    {"IrID"_4cc, "OriginalID", 2, 0, "", &g_fidCategoryOriginalID, 0, 0, 1, 0},
    {"WPth"_4cc, "WindowsFolderPath", 0, 0, "", &g_fidCategoryWinFolderPath, 0, 1, 1, 0},
    {"URLp"_4cc, "URLFolderPath", 0, 0, "", &g_fidCategoryURLFolderPath, 0, 1, 1, 0},
    {"VlID"_4cc, "MacintoshVolumeID", 2, 0, "", &g_fidCategoryMacVolumeID, 0, 1, 1, 0},
    {"DrID"_4cc, "MacintoshDirectoryID", 2, 0, "", &g_fidCategoryMacDirectoryID, 0, 1, 1, 0},
    {"ASSy"_4cc, "AutoSync On", 1, 0, "", &g_fidCategoryAsSync, 1, 1, 1, 0},
    {"ASUs"_4cc, "AutoSync User", 0, 0, "", &g_fidCategoryAsUser, 1, 1, 1, 0},
    {"ASNS"_4cc, "AutoSync Next Start", 4, 0, "", &g_fidCategoryAsNextSyncDate, 1, 0, 1, 0},
    {"ASPd"_4cc, "AutoSync Period", 2, 6, "", &g_fidCategoryAsSyncPeriod, 1, 0, 1, 0},
    {"ASHS"_4cc, "AutoSync Asset Handling Set", 0, 0, "", &g_fidCategoryAsAHSet, 1, 0, 1, 0},
    {"FRef"_4cc, "Folder Reference", 5, 1, "", &g_fidCategoryFolderReference, 0, 0, 1, 0},
    {"ASPT"_4cc, "AutoSync Permissions Template", 0, 0, "", &g_fidCategoryAsPT, 1, 0, 1, 0},
    {"Type"_4cc, "CategoryType", 7, 0, "CategoryType", &g_fidCategoryType, 0, 1, 1, 0},
};
// clang-format on

}  // namespace

const tTableDefinition g_StandardTableDefinitions[kStandardTableCount] = {
    {"AssetRecords", g_AR_StandardFields, std::size(g_AR_StandardFields)},
    {"Categories", g_Categories_StandardFields, std::size(g_Categories_StandardFields)},
};

// The values of one field are consecutive.
// clang-format off
const tStringEnumValue g_STbl_StringEnumValues[kStringEnumValueCount] = {
    {"Stat"_4cc, "Status", 0, "Status", &g_fidStatus},
    {"ImKd"_4cc, "Line Art", 0, "ColorMode", &g_fidColorMode},
    {"ImKd"_4cc, "Grayscale", 1, "ColorMode", &g_fidColorMode},
    {"ImKd"_4cc, "Color", 2, "ColorMode", &g_fidColorMode},
    {"Type"_4cc, "Normal Category", 0, "CategoryType", &g_fidCategoryType},
    {"Type"_4cc, "Related Category", 4, "CategoryType", &g_fidCategoryType},
    {"Type"_4cc, "Directory Category Windows", 24, "CategoryType", &g_fidCategoryType},
    {"Type"_4cc, "Directory Category Mac", 8, "CategoryType", &g_fidCategoryType},
    {"Type"_4cc, "URL Directory Category", 40, "CategoryType", &g_fidCategoryType},
    {"Type"_4cc, "Master Category", 64, "CategoryType", &g_fidCategoryType},
    {"ThRo"_4cc, "0", 0, "ThumbnailRotation", &g_fidThumbnailRotation},
    {"ThRo"_4cc, "90", 1, "ThumbnailRotation", &g_fidThumbnailRotation},
    {"ThRo"_4cc, "180", 2, "ThumbnailRotation", &g_fidThumbnailRotation},
    {"ThRo"_4cc, "270", 3, "ThumbnailRotation", &g_fidThumbnailRotation},
    {"Labl"_4cc, "-34453", 1, "Label", &g_fidLabel},
    {"Labl"_4cc, "-214440", 2, "Label", &g_fidLabel},
    {"Labl"_4cc, "-990113", 3, "Label", &g_fidLabel},
    {"Labl"_4cc, "-4726689", 4, "Label", &g_fidLabel},
    {"Labl"_4cc, "6597630", 5, "Label", &g_fidLabel},
    {"Labl"_4cc, "-3106083", 6, "Label", &g_fidLabel},
    {"Labl"_4cc, "-4868683", 7, "Label", &g_fidLabel},
    {"Labl"_4cc, "-1", 8, "Label", &g_fidLabel},
    {"Ratn"_4cc, "1", 1, "Rating", &g_fidRating},
    {"Ratn"_4cc, "2", 2, "Rating", &g_fidRating},
    {"Ratn"_4cc, "3", 3, "Rating", &g_fidRating},
    {"Ratn"_4cc, "4", 4, "Rating", &g_fidRating},
    {"Ratn"_4cc, "5", 5, "Rating", &g_fidRating},
};
// clang-format on

u32 standardFieldFlags(const tStandardFieldDefinition& field) {
  return 4 | (field.flagA ? 1 : 0) | (field.flagB ? 8 : 0) | (field.flagC ? 0 : 0x80);
}
