#!/usr/bin/env python3
"""Generates the identifiers of the predefined fields:

  Import/Include/FieldIdentifiers.h   the declarations of the g_fid constants
                                      and of the table that names them
  Core/OrvanLib/runtime/FieldIdentifiers.cpp  their values, defined once in
                                      libOrvanLib

Catalogs store these identifiers with their field definitions, and filters,
stores and clients exchange them, so a value once published never changes.
This script is the only way the two files change; a test checks that they
are what it generates. Standard library only.

Usage:
  make_field_identifiers.py            rewrite both files
  make_field_identifiers.py --check    fail unless the committed files are
                                       what this script generates

WHERE THE VALUES COME FROM

- The core family (CORE_FAMILY): {AF4B2Exx-5F6A-11D2-8F20-0000C0E166DC},
  where xx is the field's position in the list, from 00.
- Fixed values (FIXED_VALUES): identifiers that other programs and stored
  catalogs already use.
- Every other field (OTHER_FIELDS without a fixed value): a name-based
  version-3 GUID (RFC 4122, MD5) of the constant's name ("g_fidAbstract")
  under NAMESPACE. These were assigned once, when the fields were added.

THE RULES THAT KEEP VALUES STABLE

- NAMESPACE never changes, and a field is never renamed.
- A new field is appended to OTHER_FIELDS (any position: the output is
  sorted by list, not by value), or to FIXED_VALUES when its value is given.
- Moving a field that already has an assigned value into FIXED_VALUES would
  change a published value: the rewrite refuses to change any value that the
  committed source already holds.
- Every value must differ from every other, from NULL_GUID and from the
  values in RESERVED_VALUES, which are in use for fields without a constant.
"""

import os
import re
import sys
import tempfile
import uuid

# The namespace of the assigned identifiers. Never change it.
NAMESPACE = uuid.UUID("C2D1F0DA-132F-47E1-8AF5-E983760AAA0E")

CORE_TEMPLATE = "AF4B2E{:02X}-5F6A-11D2-8F20-0000C0E166DC"

# Names without the g_fid prefix, in family order.
CORE_FAMILY = [
    "RecordName", "RecordCreationDate", "RecordModificationDate", "CannotBeModified",
    "CannotBeDeleted", "AssetCreationDate", "AssetModificationDate", "Status", "User",
    "CreatingSoftware", "Thumbnail", "Notes", "Categories", "FileFormat", "ColorMode",
    "HorizontalResolution", "VerticalResolution", "Width", "Height", "FormatSpecific",
    "AssetDataSize", "AssetRsrcSize", "AssetReference", "MacFileType", "MacFileCreator",
    "MacFileServerName", "MacFileServerZoneName", "MacVolumeName", "MacFolderName",
    "MacFileName", "WindowsFileServerName", "WindowsVolumeName", "WindowsFolderName",
    "WindowsFileName", "AssetStoreName", "AlmostUniqueAssetID", "AssetModificationID",
    "ThumbnailMeanValue", "ThumbnailStdDevValue", "ColorModel", "NumberOfPages",
    "StaringPageNumber", "FormatVersion", "Author", "Copyright", "ICCProfileName",
    "ICCProfileReference", "OPISystem", "OPIHiResReference", "OPILoResReference", "FontNames",
    "ColorNames", "Caption", "CaptionWriter", "Headline", "SpecialInstructions", "Urgency",
    "Byline", "BylineTitle", "Credits", "Source", "OriginalObjectName", "City", "ProvinceState",
    "Country", "OriginalTransmissionReference", "DateSent", "Title", "Subject", "LastAuthor",
    "Comments", "Purpose", "RevisionNumber", "LastEditDate", "LastPrintDate", "NumberOfWords",
    "NumberOfCharacters", "CameraManufacturer", "CameraModel", "ScannerManufacturer",
    "ScannerModel", "DateCaptured", "ExposureTime", "FNumber", "BrightnessValue",
    "SubjectDistance", "FocalLength", "FlashUsed", "FilmBrand", "FilmCategory", "FilmSize",
    "FilmRollNumber", "FilmFrameNumber", "ScannerOperator", "FolderName", "FileName",
    "AssetSize", "Requirements", "Director", "Producer", "Performers", "Information", "Writer",
    "QTFormat", "Duration", "AssetName", "VolumeName", "ServerName", "Annotation",
    "CheckoutUser", "CheckoutDate", "CheckoutLocation", "History", "ContainedAssets",
    "ContainerAssets",
]

# Every other field, names without the g_fid prefix, in the order of the
# header (alphabetical, ignoring case).
OTHER_FIELDS = [
    "_WMF_SDK_Needed", "_WMF_SDK_Version", "Abstract", "ActiveLayout", "Address", "Album",
    "AlbumArtist", "AlmostUniqueAssetIDOldVersion", "Aperture", "ApertureStr", "Application",
    "AquisitionDeltaT", "AquisitionDuration", "AquisitionTime", "ASMRuleBook", "AspectRatio",
    "AspectRationX", "AspectRationY", "AssetCompressionRate", "AssetContentID",
    "AssetDataSize64Bit", "AssetLastUsageDate", "AssetSizeCompressed", "AssetSizeDecompressed",
    "AssetURLEnabled", "AssetUsage", "AssetUsageAdditionalInformation", "AssetUsageHistory",
    "Audiences", "AudioChannels", "AudioCodecDescription", "AudioCodecInformation",
    "AudioCodecName",
    "AudioFormat", "AudioIsVBR", "AudioMode", "AudioSampleSize", "AuthenticationMethod",
    "AuthorEmail", "AuthorOrganization", "AuthorOrganizationEmail", "AuthorOrganizationWeb",
    "AuthorWeb", "BackLight", "BeatsPerMinute", "BillingAddress", "BitRate", "BitRateAudio",
    "BitRateVideo", "BitsPerChannel", "BitStreamMode", "BlockAlign", "BlockSize", "CalFileName",
    "CameraFileFormat", "CameraID", "CameraManufacturerEmail", "CameraManufacturerWeb",
    "CameraName", "CameraSettings", "CaptureTime", "CatalogName", "CatalogNames",
    "CategoryAsAHSet", "CategoryAsNextSyncDate", "CategoryAsPT", "CategoryAsSync",
    "CategoryAsSyncPeriod", "CategoryAsUser", "CategoryFolderReference",
    "CategoryMacDirectoryID", "CategoryMacVolumeID", "CategoryName", "CategoryOriginalID",
    "CategoryParentID", "CategoryType", "CategoryURLFolderPath", "CategoryWinFolderPath",
    "Certificate", "CFAPattern", "ChannelMode", "Charset", "Class", "Classification",
    "ClippingPath",
    "ColorChannels", "ColorLayout", "ColorSpace", "Comment", "Company", "CompanyLogo",
    "CompanyName", "CompatibleBank", "Composer", "Compression", "CondensorAperture",
    "CondensorContrast", "CondensorFrontLens", "ContactInfoAddress", "ContactInfoCity",
    "ContactInfoCountry", "ContactInfoEmail", "ContactInfoPhone", "ContactInfoPostalCode",
    "ContactInfoProvinceState", "ContactInfoWebURL", "Contrast", "CopyrightApplied",
    "CopyrightHolder", "CopyrightYear", "CountC", "CountryCode", "CountT", "CountZ",
    "CRCProtected", "CreationDate", "CreatorID", "CustomDocumentProperties", "CustomOrder",
    "CustomRendered", "Date", "DateTimeDigitized", "DateTimeOriginal", "Depth", "Description",
    "DeterminedIlluminant", "DigitalZoomRatio", "DirtyLinksContained", "DiscNumber",
    "DistributorID",
    "DocumentBackupType", "DocumentContents", "DocumentCreationDate", "DocumentEndNotes",
    "DocumentFootNotes", "DocumentName", "DocumentRevisionDate", "DocumentSecurity",
    "DocumentText", "DocumentTextBoxes", "DriveMode", "DriverMode", "EdgeHistogram",
    "EditStatus", "ElectroSpacialFormulation", "EmailAddress", "EmailCC", "EmailFrom",
    "EmailTo", "EmissionFilter", "Emphasis", "EPSFVersion", "EPSType", "ExcitationFilter",
    "EXIFVersion", "ExposureBias", "ExposureCompensation", "ExposureIndex", "ExposureMode",
    "ExposureProgram", "ExposureTimeStr", "ExposureValue", "ExtraFilterWheel1",
    "ExtraFilterWheel2", "ExtraFilterWheel3", "ExtraFilterWheel4", "ExtraShutter1",
    "ExtraShutter2", "ExtraShutter3", "ExtraShutter4", "ExtraShutter5", "ExtraShutter6", "Fax",
    "FieldStop", "FileDate", "FileID", "FileMedium", "FileReference", "FileSize",
    "FilterWheel1", "FilterWheel2", "FinderComment", "FirmwareVersion", "FirstName",
    "FixtureID", "FlashCompensation", "FlashFired", "FlashMode", "FlashPixVersion",
    "FNumberStr", "FocalLength35mmFilm", "FocusMode", "FocusPoint", "FocusPosition",
    "FontFamily", "FontPostScriptName", "FontStyle", "FormatIdentifier", "FrameRate",
    "GainControl", "GeneratedBy", "GeneratedFor", "Genre",
    "GeographicDatum", "GeographicProjection", "GeoTiffInformation", "GPSAltitude", "GPSData",
    "GPSDate", "GPSImageDirection", "GPSLatitude", "GPSLongitude", "GPSTime", "GPSVersion",
    "GrabberCameraName", "GrabberDriverName", "GrabberName", "Group", "HeliosImageInfo",
    "HomeFax", "HomePhone", "HostItemID", "HyperlinkBase", "ImageCreator", "ImageID",
    "ImageNumber", "ImageOrientation", "ImageSource", "ImageUniqueID", "ImageUniqueIDType",
    "ImageURL", "IndexC", "IndexT", "IndexZ", "Instrument", "IntellectualGenre", "InternalID",
    "IPTCCategory", "IPTCDateCreated", "IPTCScene", "IPTCSubjectCode", "IPTCTimeCreated",
    "ISOSensivity", "ISOSpeed", "IsStreamable", "JavaScriptVersion", "JobTicketComment",
    "JobTicketJobName", "JobTicketManager", "JobTicketTemplates", "JobTicketVersion",
    "JobTitle", "KeyFrame", "KeyFrameInfo", "Keywords", "Label", "LampIntensityFl",
    "LampMirror", "LampModeFl", "LampModeHal", "LampVoltageHal", "LastChangedBy", "LastName",
    "LastUpdate", "LensInfo", "LensManufacturer", "LensModel", "LensType", "LightSource",
    "LiveFilteringCategoryQuery", "LiveFilteringCategorySearchFlags", "LiveFilteringFlags",
    "LiveFilteringRecordQuery", "LiveFilteringRecordSearchFlags", "Location", "LoginActive",
    "LoginExpirationDate", "LoginName", "Lyrics", "Manager", "Manufacturer", "MaxAperture",
    "MaxApertureStr", "MetaDataCreator", "MeterMode", "MicroscopeName", "MiddleName",
    "MinAperture", "MinApertureStr", "MobilePhone", "ModeExtension", "ModificationDate",
    "ModuleName", "MP7PhonemesPath1", "MPEGLayer", "MPEGVersion", "MuxRate", "NoiseFilter",
    "NumberOfBands", "NumberOfCharactersWS", "NumberOfClientsConnected", "NumberOfEntries",
    "NumberOfHiddenSlides",
    "NumberOfInstruments", "NumberOfLayers", "NumberOfLines", "NumberOfMMClips",
    "NumberOfNotes", "NumberOfParagraphs", "NumberOfPaths", "NumberOfSlides", "ObjectCycle",
    "Objective", "OfficeFax", "OfficePhone", "OPIHiResPathname", "OptimizedFor", "Optovar",
    "Original", "OriginalAssetContentID", "OriginalAssetName", "OriginalAssetReference",
    "OriginalHeight", "OriginalUniqueAssetID", "OriginalWidth", "OriginatingProgram", "Owner",
    "Padded", "PageName", "PageNumber", "Password", "PasswordModificationDate",
    "PasswordOptions", "PasswordProtected", "PDFVersion", "People", "Permissions", "Phone",
    "Phoneme", "PhotographerBalanceMode", "PixelFormat", "PixelX", "PixelY", "Platform",
    "PlaybackSpeed", "PostScriptVersion", "PPSlideNotes", "PPSlideText", "PresentationFormat",
    "PreviewURLEnabled", "PrivateBit", "ProductVersion", "ProgramVersion", "ProgressChoice",
    "PublishingYear", "Rating", "RawHeight", "RawWidth", "ReadProblems", "RecordID",
    "ReferenceDate", "ReferenceNumber",
    "ReferenceService", "Reflector", "ReleaseDate", "ReleaseTime", "RequiredFiles",
    "ResourceType", "ResultCount", "ResultCountBeforeLiveFilter", "RevisionInformation",
    "RGBProgress", "RTFVersion", "SampleID", "SamplingRate", "Saturation", "ScalableColor",
    "ScaleFactorDepth", "ScaleFactorHeight", "ScaleFactorWidth", "ScaleTypeDepth",
    "ScaleTypeHeight", "ScaleTypeWidth", "ScannerManufacturerEmail", "ScannerManufacturerWeb",
    "ScannerSerialNumber", "ScannerVersion", "SceneCaptureType", "SceneType", "SearchTerms",
    "SelfTimerTime", "SensingMethod", "SerialNumber", "ServiceID", "ShareOfFemaleSpeach",
    "ShareOfMaleSpeach", "ShareOfMusic", "ShareOfMusicWithoutVocals", "ShareOfMusicWithVocals",
    "ShareOfPause", "ShareOfSound", "ShareOfSpeach", "Sharpen", "SharpenLevel", "Sharpness",
    "ShippingAddress", "ShotEnd", "ShotInfo", "ShotStart", "ShutterIncidentLight",
    "ShutterSpeed", "ShutterTime", "Size", "SoundDataROM", "SoundDataROMVersion", "SoundFile",
    "SourceCategoryID", "SourceRecordID", "SourceRecordModificationDate", "StagePositionX",
    "StagePositionY", "State", "Street", "SubjectDistanceRange", "SupplementalCategories",
    "TargetAudiences", "Template", "TextAnnotations", "ThumbnailHeight", "ThumbnailRotation",
    "ThumbnailURLEnabled", "ThumbnailWidth", "TimecodeStart", "TimeSent", "ToneCompensation",
    "TotalEditingTime", "TrackerName", "TrackNumber", "TransactionID", "Triggers",
    "TypeDescription",
    "UnixFileID", "URLContentEncoding", "URLContentLanguage", "URLContentMD5", "URLContentType",
    "URLExpires", "URLFileName", "URLFolderName", "URLHostName", "URLProtocolName",
    "UsageTerms", "User1", "User10", "User2", "User3", "User4", "User5", "User6", "User7",
    "User9", "UserCity", "UserComment", "UserCommentCoordinates", "UserCommentRepliedOn",
    "UserCommentThread", "UserCommentThreadComment", "UserCommentType", "UseRestriction",
    "UserID", "UserName", "UserUniqueID", "UserUniqueIdentifier", "VersionAudio",
    "VersionVideo", "VideoCodecDescription", "VideoCodecInformation", "VideoCodecName",
    "VideoFormat", "VideoIsVBR", "VideoMode", "VideoQuality", "WatermarkAttr", "WatermarkType",
    "WatermarkURL", "WhiteBalanceAsShot", "WhiteBalanceMode", "WindingMode", "WMVRating",
    "XMPDerivedFromDocumentID",
    "XMPDerivedFromInstanceID", "XMPDocumentID", "XMPInstanceID", "XMPMetaData",
    "XMPOriginalDocumentID", "ZIPCode",
]

# Fields of OTHER_FIELDS whose values are fixed, in braced text form.
FIXED_VALUES = {
    "AssetDataSize64Bit": "B2A84783-86A0-4360-AF0A-DCBC2A5A3D8E",
    "AuthenticationMethod": "BCEC7B2A-62F6-44AF-9948-63B844EC686B",
    "CatalogName": "C02ADB32-5C2C-4014-B86A-A53CF83F7E6C",
    "CategoryMacDirectoryID": "5251A743-727C-11D2-A73D-0000C000CDD3",
    "CategoryMacVolumeID": "5251A742-727C-11D2-A73D-0000C000CDD3",
    "CategoryName": "5251A740-727C-11D2-A73D-0000C000CDD3",
    "CategoryOriginalID": "5251A746-727C-11D2-A73D-0000C000CDD3",
    "CategoryParentID": "5251A747-727C-11D2-A73D-0000C000CDD3",
    "CategoryType": "5251A744-727C-11D2-A73D-0000C000CDD3",
    "CategoryURLFolderPath": "5251A745-727C-11D2-A73D-0000C000CDD3",
    "CategoryWinFolderPath": "5251A741-727C-11D2-A73D-0000C000CDD3",
    "Comment": "7E5DD21C-A595-11D4-B6BD-0080AD7830A1",
    "FirstName": "7C437141-DAA4-11D6-B6BE-0050BAEBA6C7",
    "FormatIdentifier": "7B926FDF-4B31-43F3-A3A1-4CD69C756D44",
    "GPSLatitude": "418A4C91-FE63-11D3-9030-0080AD80C556",
    "HostItemID": "E709C047-7FCA-4081-9C4B-41FB70BF31F4",
    "Keywords": "9A82B761-D5A0-11D4-B4E4-0050BAEBA6C7",
    "Label": "DCF3A0EE-E89E-41A9-9037-CF1AD5F46973",
    "LastName": "7C437143-DAA4-11D6-B6BE-0050BAEBA6C7",
    "LiveFilteringCategoryQuery": "7B955748-2795-455B-B48F-2FBB53B42BD4",
    "LiveFilteringCategorySearchFlags": "84D3B052-6F1F-467C-BB22-C3BD968ED8A2",
    "LiveFilteringFlags": "84D3B047-6F1F-467C-BB22-C3BD968ED8A2",
    "LiveFilteringRecordQuery": "7B955749-2795-455B-B48F-2FBB53B42BD4",
    "LiveFilteringRecordSearchFlags": "84D3B051-6F1F-467C-BB22-C3BD968ED8A2",
    "LoginActive": "1212109F-727A-48B1-A470-ED4269F06DC9",
    "LoginExpirationDate": "1832C66A-FFE0-44C7-B11E-10AE1EF991F2",
    "LoginName": "53C7A211-DAC4-11D6-B6BE-0050BAEBA6C7",
    "MiddleName": "7C437142-DAA4-11D6-B6BE-0050BAEBA6C7",
    "Password": "24B7790B-6646-4CFE-9FEB-5879FD1B8DA4",
    "PasswordModificationDate": "1E4D263B-AD6D-4BDE-8C61-061BAE7593A5",
    "PasswordOptions": "6343BAFC-FB33-4D33-89B0-39C8AFB98EF5",
    "Rating": "1E29CA59-4022-43F3-9448-539A3DA4097C",
    "RecordID": "C02ADB31-5C2C-4014-B86A-A53CF83F7E6C",
    "Triggers": "39C23EC6-8DBC-4284-8430-4C84017CC094",
    "UserCommentThread": "04A4080F-FEC0-4E01-822F-B9125C0B5AC9",
    "UserCommentThreadComment": "03504C8D-C809-461C-A62E-55A4BD6C1ADF",
    "UserUniqueID": "A6F22F86-3C92-4ACF-817A-03DCB39BE033",
}

# Values in use for fields that have no constant here: no field may take
# them. The eighth user field of the microscopy images' field list.
RESERVED_VALUES = ["8118AC16-AB62-11D6-B68E-0050BAEBA6C7"]

NULL_GUID = uuid.UUID("00000000-0000-0000-0000-0000C0000000")

FIELD_COUNT = 611

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, os.pardir)
HEADER = os.path.join(ROOT, "Import", "Include", "FieldIdentifiers.h")
SOURCE = os.path.join(ROOT, "Core", "OrvanLib", "runtime", "FieldIdentifiers.cpp")


def field_values():
    """Every field as (name, value, origin), in header order."""
    unknown = set(FIXED_VALUES) - set(OTHER_FIELDS)
    if unknown:
        sys.exit("FIXED_VALUES names fields that OTHER_FIELDS lacks: " + ", ".join(sorted(unknown)))
    fields = [(name, uuid.UUID(CORE_TEMPLATE.format(i)), "core") for i, name in enumerate(CORE_FAMILY)]
    for name in OTHER_FIELDS:
        if name in FIXED_VALUES:
            fields.append((name, uuid.UUID(FIXED_VALUES[name]), "fixed"))
        else:
            fields.append((name, uuid.uuid3(NAMESPACE, "g_fid" + name), "assigned"))
    return fields


def check(fields):
    names = [name for name, _, _ in fields]
    if len(fields) != FIELD_COUNT or len(set(names)) != FIELD_COUNT:
        sys.exit("expected %d distinct field names, have %d" % (FIELD_COUNT, len(set(names))))
    seen = {NULL_GUID: "NULL_GUID"}
    seen.update((uuid.UUID(value), "a reserved value") for value in RESERVED_VALUES)
    for name, value, _ in fields:
        if value in seen:
            sys.exit("g_fid%s has the value of %s: {%s}" % (name, seen[value], str(value).upper()))
        seen[value] = "g_fid" + name


def committed_values():
    """The values the committed source holds, by name; empty without one."""
    if not os.path.exists(SOURCE):
        return {}
    with open(SOURCE, encoding="utf-8") as f:
        text = f.read()
    pattern = r"const _GUID g_fid(\w+) = (\{.*?\}\});"
    return {name: value for name, value in re.findall(pattern, text)}


def guid_initializer(value):
    b = value.bytes
    rest = ", ".join("0x%02X" % x for x in b[8:])
    return "{0x%s, 0x%s, 0x%s, {%s}}" % (b[0:4].hex().upper(), b[4:6].hex().upper(), b[6:8].hex().upper(), rest)


PREAMBLE = "// Generated by Core/OrvanLib/tools/make_field_identifiers.py; edit the script, not this file.\n"


def make_header(fields):
    lines = [PREAMBLE + """//
// The identifiers of the predefined fields: every field that a filter can
// fill, a catalog can store or a client can show. libOrvanLib defines each
// once; catalogs store them, so their values never change. No two are
// equal, and none is NULL_GUID (OrvanGUID.h).

#ifndef FIELD_IDENTIFIERS_H
#define FIELD_IDENTIFIERS_H

#include "OrvanGUID.h"
"""]
    lines.append("// The core family: {AF4B2Exx-5F6A-11D2-8F20-0000C0E166DC}, xx from 00 in this order.")
    lines += ["extern const _GUID g_fid%s;" % name for name, _, origin in fields if origin == "core"]
    lines.append("")
    lines.append("// The other fields.")
    lines += ["extern const _GUID g_fid%s;" % name for name, _, origin in fields if origin != "core"]
    lines.append("""
// A field identifier with the name of its constant ("g_fidWidth").
struct tFieldIdentifierName {
  const char* name;
  const _GUID* field;
};

constexpr unsigned kFieldIdentifierCount = %d;
// Every field identifier above, in the order above.
extern const tFieldIdentifierName g_fieldIdentifierNames[kFieldIdentifierCount];

#endif  // FIELD_IDENTIFIERS_H
""" % FIELD_COUNT)
    return "\n".join(lines)


SECTIONS = [
    ("core", "The core family: the position in the family in the last byte of the first group."),
    ("fixed", "Values that stored catalogs and other programs already use."),
    ("assigned", "Name-based version-3 GUIDs of the constant's name, assigned once."),
]


def make_source(fields):
    lines = [PREAMBLE + """
#include "FieldIdentifiers.h"

// clang-format off"""]
    for origin, comment in SECTIONS:
        lines.append("")
        lines.append("// " + comment)
        lines += ["const _GUID g_fid%s = %s;" % (name, guid_initializer(value))
                  for name, value, o in fields if o == origin]
    lines.append("")
    lines.append("const tFieldIdentifierName g_fieldIdentifierNames[kFieldIdentifierCount] = {")
    lines += ['    {"g_fid%s", &g_fid%s},' % (name, name) for name, _, _ in fields]
    lines.append("};")
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def write(path, text):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=os.path.dirname(path), delete=False) as f:
        f.write(text)
    os.replace(f.name, path)


def main():
    fields = field_values()
    check(fields)
    outputs = [(HEADER, make_header(fields)), (SOURCE, make_source(fields))]
    if sys.argv[1:] == ["--check"]:
        for path, text in outputs:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    sys.exit("%s differs from what make_field_identifiers.py generates" % os.path.basename(path))
        return
    if sys.argv[1:]:
        sys.exit(__doc__)
    published = committed_values()
    for name, value, _ in fields:
        if name in published and published[name] != guid_initializer(value):
            sys.exit("g_fid%s would change its published value %s" % (name, published[name]))
    for path, text in outputs:
        write(path, text)


if __name__ == "__main__":
    main()
