// The compiled-in tables of the default layout (DefaultLayoutTable.h).
// Each field row: ID, name, type code, value interpretation, string list,
// field GUID, flag A, simple-indexing flags, flag B, flag C.

#include "schema/DefaultLayoutTable.h"

#include <iterator>

#include "FieldIdentifiers.h"
#include "FourCharCode.h"

namespace {

// clang-format off
constexpr tStandardFieldDefinition g_AR_StandardFields[] = {
    {"RcNm"_4cc, "RecordName", 0, 0, "", &g_fidRecordName, 1, 11, 0, 0},
    {"FFmt"_4cc, "FileFormat", 0, 0, "", &g_fidFileFormat, 0, 11, 1, 0},
    {"HRes"_4cc, "HorizontalResolution", 3, 2, "", &g_fidHorizontalResolution, 0, 0, 1, 0},
    {"VRes"_4cc, "VerticalResolution", 3, 2, "", &g_fidVerticalResolution, 0, 0, 1, 0},
    {"RcMd"_4cc, "RecordModified", 4, 0, "", &g_fidRecordModificationDate, 0, 1, 1, 0},
    {"AsNm"_4cc, "AssetName", 0, 0, "", &g_fidAssetName, 0, 11, 1, 0},
    {"ACrd"_4cc, "AssetCreated", 4, 0, "", &g_fidAssetCreationDate, 0, 1, 1, 0},
    {"AMod"_4cc, "AssetModified", 4, 0, "", &g_fidAssetModificationDate, 0, 1, 1, 0},
    {"DtSz"_4cc, "DataSize", 2, 4, "", &g_fidAssetDataSize, 0, 1, 1, 0},
    {"Widt"_4cc, "Width", 3, 3, "", &g_fidWidth, 0, 0, 1, 0},
    {"Heig"_4cc, "Height", 3, 3, "", &g_fidHeight, 0, 0, 1, 0},
    {"!del"_4cc, "DontDelete", 1, 0, "", &g_fidCannotBeDeleted, 1, 0, 1, 0},
    {"User"_4cc, "UserName", 0, 0, "", &g_fidUser, 1, 1, 1, 0},
    {"RcCd"_4cc, "RecordCreated", 4, 0, "", &g_fidRecordCreationDate, 0, 1, 0, 0},
    {"Sftw"_4cc, "Software", 0, 0, "", &g_fidCreatingSoftware, 1, 11, 1, 0},
    {"Thmb"_4cc, "Thumbnail", 6, 0, "", &g_fidThumbnail, 1, 0, 1, 0},
    {"ARef"_4cc, "AssetRef", 5, 1, "", &g_fidAssetReference, 0, 0, 1, 0},
    {"Desc"_4cc, "Description", 0, 0, "", &g_fidNotes, 1, 2, 1, 0},
    {"AsID"_4cc, "AssetID", 2, 0, "", &g_fidAlmostUniqueAssetID, 0, 1, 1, 0},
    {"AMID"_4cc, "AssetModificationID", 0, 0, "", &g_fidAssetModificationID, 0, 1, 1, 0},
    {"ThMV"_4cc, "ThumbnailMean", 2, 0, "", &g_fidThumbnailMeanValue, 0, 1, 1, 0},
    {"ThSV"_4cc, "ThumbnailStddev", 2, 0, "", &g_fidThumbnailStdDevValue, 0, 1, 1, 0},
    {"ImKd"_4cc, "ColorMode", 7, 0, "ColorMode", &g_fidColorMode, 0, 1, 1, 0},
    {"Stat"_4cc, "Status", 7, 0, "Status", &g_fidStatus, 1, 1, 0, 0},
    {"FolN"_4cc, "FolderName", 0, 0, "", &g_fidFolderName, 0, 11, 1, 0},
    {"VolN"_4cc, "VolumeName", 0, 0, "", &g_fidVolumeName, 0, 11, 1, 0},
    {"SrvN"_4cc, "ServerName", 0, 0, "", &g_fidServerName, 0, 11, 1, 0},
    {"Anot"_4cc, "Annotation", 8, 0, "", &g_fidAnnotation, 1, 0, 1, 0},
    {"PixX"_4cc, "HorizontalPixels", 2, 0, "", &g_fidPixelX, 0, 1, 1, 0},
    {"PixY"_4cc, "VerticalPixels", 2, 0, "", &g_fidPixelY, 0, 1, 1, 0},
    {"ThRo"_4cc, "ThumbnailRotation", 7, 0, "ThumbnailRotation", &g_fidThumbnailRotation, 0, 0, 1, 0},
    {"ICap"_4cc, "Caption", 0, 0, "", &g_fidCaption, 1, 0, 1, 0},
    {"IKwd"_4cc, "Keywords", 0, 0, "", &g_fidKeywords, 1, 3, 1, 0},
    {"CoRt"_4cc, "Copyright Notice", 0, 0, "", &g_fidCopyright, 1, 11, 1, 0},
    {"UnxF"_4cc, "Unix File Identifier", 2, 0, "", &g_fidUnixFileID, 0, 1, 1, 0},
    {"CtdA"_4cc, "Related Sub Assets", 5, 0, "", &g_fidContainedAssets, 1, 2, 1, 0},
    {"CtrA"_4cc, "Related Master Assets", 5, 0, "", &g_fidContainerAssets, 1, 2, 1, 0},
    {"Labl"_4cc, "Label", 7, 8, "Label", &g_fidLabel, 1, 1, 1, 0},
    {"Ratn"_4cc, "Rating", 7, 9, "Rating", &g_fidRating, 1, 1, 1, 0},
    {"DocT"_4cc, "Document Text", 0, 0, "", &g_fidDocumentText, 0, 2, 1, 0},
    {"ADSz"_4cc, "AssetDataSize", 9, 4, "", &g_fidAssetDataSize64Bit, 0, 1, 1, 0},
    {"FFID"_4cc, "FileFormatIdentifier", 0, 0, "", &g_fidFormatIdentifier, 0, 1, 1, 0},
    {"DocN"_4cc, "DocumentName", 0, 0, "", &g_fidDocumentName, 0, 1, 1, 0},
    {"PNun"_4cc, "PageNumber", 2, 0, "", &g_fidPageNumber, 0, 1, 1, 0},
};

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
