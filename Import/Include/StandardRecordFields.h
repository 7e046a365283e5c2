// The standard fields of a catalog's records table ("AssetRecords"), as
// the default layout of a new catalog has them: one row per field with its
// four-character ID, name, type code, value interpretation, string list
// (for type 7), GUID, flag A (the field is editable), simple-indexing
// flags, flag B (it links when updating) and flag C (it does not link all
// matching fields). The catalog engine builds new catalogs from it; the
// field lists of plug-in modules read a standard field's flags from it.

#ifndef STANDARD_RECORD_FIELDS_H
#define STANDARD_RECORD_FIELDS_H

#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "OrvanTypes.h"

struct tStandardFieldDefinition {
  u32 fieldID;
  const char* name;
  u32 type;
  u32 valueInterpretation;
  // The string list of a type-7 field; empty for the others.
  const char* stringList;
  // A pointer, so that the table does not depend on the order in which
  // the field identifiers are initialised.
  const _GUID* guid;
  u32 flagA;
  u32 indexing;
  u32 flagB;
  u32 flagC;
};

// clang-format off
inline constexpr tStandardFieldDefinition g_AR_StandardFields[] = {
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
// clang-format on

#endif  // STANDARD_RECORD_FIELDS_H
