/*
 * Ties each catalog field to the XMP properties that may hold it, and turns a row of these tables
 * into a property path. A field's rows stand in the order reading tries them, while the writer in
 * XmpImportWrite.cpp looks at the first row alone: it decides where the value goes and, with the
 * field, whether it may be written at all. The writer walks g_xmpVelmoraMap from top to bottom, so
 * where two entries share their first row the later one has the last word. The entries point at
 * the row arrays and do not copy them.
 */
#include "XmpMaps.h"

#include <iterator>

#include "FieldIdentifiers.h"
#include "MyMetaXAP.h"
#include "XmpNamespaces.h"

namespace {

// Rows that several fields read alike: the creators, the title, and the
// EXIF values read both as numbers and as texts.
// The creators are written as the items of dc:creator, which
// photoshop:Author names the first of.
const tXmpMapRow kSharedAuthorRows[] = {{kXmpNsPhotoshop, "Author", 1},
                                        {kXmpNsXMP, "Authors", 1},
                                        {kXmpNsXMP, "Author", 0},
                                        {kXmpNsDC, "creator", 0},
                                        {kXmpNsPDF, "Author", 0}};
// Shared by g_fidTitle and g_fidOriginalObjectName, so both are written to photoshop:Title. With
// "A" in the first and "B" in the second, the property ends as "B", since the second entry stands
// later in the map.
const tXmpMapRow kSharedTitleRows[] = {
    {kXmpNsPhotoshop, "Title", 0}, {kXmpNsXMP, "Title", 0}, {kXmpNsDC, "title", 0}, {kXmpNsPDF, "Title", 0}};
// Neither g_fidFNumber nor g_fidFNumberStr is among the EXIF fields isWritten lets through, so the
// two entries sharing this row cannot overwrite each other. The same holds for the aperture and
// exposure time rows below.
const tXmpMapRow kSharedFNumberRows[] = {{kXmpNsEXIF, "FNumber", 0}};
const tXmpMapRow kSharedApertureValueRows[] = {{kXmpNsEXIF, "ApertureValue", 0}};
const tXmpMapRow kSharedMaxApertureValueRows[] = {{kXmpNsEXIF, "MaxApertureValue", 0}};
const tXmpMapRow kSharedExposureTimeRows[] = {{kXmpNsEXIF, "ExposureTime", 0}};
// The derived-from IDs have no rows here: their structure and its fields lie in two namespaces,
// and a row has room for one. writeDerivedFromFields composes those paths itself.
const tXmpMapRow kXMPDocumentIDRows[] = {{kXmpNsXMPMM, "DocumentID", 0}};
const tXmpMapRow kXMPInstanceIDRows[] = {{kXmpNsXMPMM, "InstanceID", 0}};
const tXmpMapRow kXMPOriginalDocumentIDRows[] = {{kXmpNsXMPMM, "OriginalDocumentID", 0}};
const tXmpMapRow kImageURLRows[] = {
    {kXmpNsPhotoshop, "WebStatement", 0}, {kXmpNsXMP, "BaseURL", 0}, {kXmpNsXMPRights, "WebStatement", 0}};
// The list flag on the first row makes the writer split the text into items, and makes it remove
// the whole old array first, so that a shorter list leaves no old keyword behind.
const tXmpMapRow kKeywordsRows[] = {
    {kXmpNsPhotoshop, "Keywords", 1}, {kXmpNsXMP, "Keywords", 1}, {kXmpNsDC, "subject", 1}};
const tXmpMapRow kSubjectRows[] = {{kXmpNsPDF, "Subject", 0}};
const tXmpMapRow kDescriptionRows[] = {{kXmpNsXMP, "Description", 0}, {kXmpNsDC, "description", 0}};
const tXmpMapRow kCopyrightRows[] = {
    {kXmpNsPhotoshop, "Copyright", 0}, {kXmpNsXMPRights, "Copyright", 0}, {kXmpNsDC, "rights", 0}};
const tXmpMapRow kCopyrightAppliedRows[] = {{kXmpNsXMPRights, "Marked", 0}};
// isWritten judges an entry by its first row, so the TIFF row at the end has no say in whether
// this field is written.
const tXmpMapRow kCreatingSoftwareRows[] = {
    {kXmpNsXMP, "CreatorTool", 0}, {kXmpNsStEvt, "softwareAgent", 0}, {kXmpNsTIFF, "Software", 0}};
// The same property twice, first as an array and then as a plain value. The writer goes by the
// first row, so a new owner is written as array items.
const tXmpMapRow kOwnerRows[] = {{kXmpNsXMPRights, "Owner", 1}, {kXmpNsXMPRights, "Owner", 0}};
const tXmpMapRow kUsageTermsRows[] = {{kXmpNsXMPRights, "UsageTerms", 0}};
const tXmpMapRow kCertificateRows[] = {{kXmpNsXMPRights, "Certificate", 0}};
const tXmpMapRow kSupplementalCategoriesRows[] = {{kXmpNsPhotoshop, "SupplementalCategories", 1}};
const tXmpMapRow kIPTCCategoryRows[] = {{kXmpNsPhotoshop, "Category", 0}};
const tXmpMapRow kIPTCDateCreatedRows[] = {{kXmpNsPhotoshop, "DateCreated", 0}, {kXmpNsTIFF, "DateTime", 0}};
const tXmpMapRow kOriginalTransmissionReferenceRows[] = {{kXmpNsPhotoshop, "TransmissionReference", 0}};
const tXmpMapRow kCountryRows[] = {{kXmpNsPhotoshop, "Country", 0}};
const tXmpMapRow kCityRows[] = {{kXmpNsPhotoshop, "City", 0}};
const tXmpMapRow kProvinceStateRows[] = {{kXmpNsPhotoshop, "State", 0}};
const tXmpMapRow kCreditsRows[] = {{kXmpNsPhotoshop, "Credit", 0}};
const tXmpMapRow kSourceRows[] = {{kXmpNsPhotoshop, "Source", 0}};
const tXmpMapRow kBylineTitleRows[] = {{kXmpNsPhotoshop, "AuthorsPosition", 0}};
const tXmpMapRow kUrgencyRows[] = {{kXmpNsPhotoshop, "Urgency", 0}};
const tXmpMapRow kSpecialInstructionsRows[] = {{kXmpNsPhotoshop, "Instructions", 0}};
const tXmpMapRow kHeadlineRows[] = {{kXmpNsPhotoshop, "Headline", 0}};
// The last two rows are those of kDescriptionRows, so a caption can be read from the description
// when photoshop:Caption gives none. A new caption is written under the first name.
const tXmpMapRow kCaptionRows[] = {
    {kXmpNsPhotoshop, "Caption", 0}, {kXmpNsXMP, "Description", 0}, {kXmpNsDC, "description", 0}};
const tXmpMapRow kCaptionWriterRows[] = {{kXmpNsPhotoshop, "CaptionWriter", 0}};
const tXmpMapRow kProducerRows[] = {{kXmpNsPDF, "Producer", 0}};
// Setting a thumbnail removes xmp:Thumbnails and writes nothing in its place; the writer does not
// look at the PageInfo row.
const tXmpMapRow kThumbnailRows[] = {{kXmpNsXMP, "Thumbnails", 1}, {kXmpNsXMP, "PageInfo", 1}};
// isWritten knows this row and the next by the texts "Model" and "Make", which keep the camera's
// values from being changed. A new spelling here has to be made there too.
const tXmpMapRow kCameraModelRows[] = {{kXmpNsTIFF, "Model", 0}};
const tXmpMapRow kCameraManufacturerRows[] = {{kXmpNsTIFF, "Make", 0}};
const tXmpMapRow kFocalLengthRows[] = {{kXmpNsEXIF, "FocalLength", 0}};
const tXmpMapRow kExposureProgramRows[] = {{kXmpNsEXIF, "ExposureProgram", 0}};
const tXmpMapRow kMeterModeRows[] = {{kXmpNsEXIF, "MeteringMode", 0}};
// Writable although it is an EXIF row, because isWritten lists the field by its ID; the same goes
// for DateTimeDigitized below. A new EXIF row is read-only until its field joins that list.
const tXmpMapRow kDateTimeOriginalRows[] = {{kXmpNsEXIF, "DateTimeOriginal", 0}};
const tXmpMapRow kDateTimeDigitizedRows[] = {{kXmpNsEXIF, "DateTimeDigitized", 0}};
const tXmpMapRow kShutterTimeRows[] = {{kXmpNsEXIF, "ShutterSpeedValue", 0}};
// The whole aux namespace is closed to the writer, as is the raw settings namespace of the rows
// from WhiteBalance to Sharpness.
const tXmpMapRow kSerialNumberRows[] = {{kXmpNsAux, "SerialNumber", 0}};
const tXmpMapRow kLensInfoRows[] = {{kXmpNsAux, "Lens", 0}};
const tXmpMapRow kGPSLatitudeRows[] = {{kXmpNsEXIF, "GPSLatitude", 0}};
const tXmpMapRow kGPSLongitudeRows[] = {{kXmpNsEXIF, "GPSLongitude", 0}};
// writeGPSValue also sets GPSAltitudeRef, which has no row of its own: an altitude of -12.5 gives
// the reference 1, and one of 12.5 gives 0.
const tXmpMapRow kGPSAltitudeRows[] = {{kXmpNsEXIF, "GPSAltitude", 0}};
const tXmpMapRow kGPSVersionRows[] = {{kXmpNsEXIF, "GPSVersionID", 0}};
const tXmpMapRow kWhiteBalanceModeRows[] = {{kXmpNsCRS, "WhiteBalance", 0}};
const tXmpMapRow kContrastRows[] = {{kXmpNsCRS, "Contrast", 0}};
const tXmpMapRow kSaturationRows[] = {{kXmpNsCRS, "Saturation", 0}};
const tXmpMapRow kSharpnessRows[] = {{kXmpNsCRS, "Sharpness", 0}};
const tXmpMapRow kLightSourceRows[] = {{kXmpNsEXIF, "LightSource", 0}};
const tXmpMapRow kImageSourceRows[] = {{kXmpNsEXIF, "FileSource", 0}};
const tXmpMapRow kSceneTypeRows[] = {{kXmpNsEXIF, "SceneType", 0}};
const tXmpMapRow kSceneCaptureTypeRows[] = {{kXmpNsEXIF, "SceneCaptureType", 0}};
const tXmpMapRow kSensingMethodRows[] = {{kXmpNsEXIF, "SensingMethod", 0}};
const tXmpMapRow kSubjectDistanceRows[] = {{kXmpNsEXIF, "SubjectDistance", 0}};
const tXmpMapRow kFlashPixVersionRows[] = {{kXmpNsEXIF, "FlashpixVersion", 0}};
const tXmpMapRow kEXIFVersionRows[] = {{kXmpNsEXIF, "ExifVersion", 0}};
const tXmpMapRow kDigitalZoomRatioRows[] = {{kXmpNsEXIF, "DigitalZoomRatio", 0}};
const tXmpMapRow kCustomRenderedRows[] = {{kXmpNsEXIF, "CustomRendered", 0}};
const tXmpMapRow kExposureBiasRows[] = {{kXmpNsEXIF, "ExposureBiasValue", 0}};
// The same property as the second row of kIPTCDateCreatedRows, but here it comes first, so this is
// the entry that writes it: in the TIFF namespace isWritten refuses just Make and Model.
const tXmpMapRow kDateCapturedRows[] = {{kXmpNsTIFF, "DateTime", 0}};
const tXmpMapRow kExposureModeRows[] = {{kXmpNsEXIF, "ExposureMode", 0}};
const tXmpMapRow kFocalLength35mmFilmRows[] = {{kXmpNsEXIF, "FocalLengthIn35mmFilm", 0}};
// The list flag has no effect on writing here, since isWritten refuses the field before the flag
// is looked at.
const tXmpMapRow kISOSpeedRows[] = {{kXmpNsEXIF, "ISOSpeedRatings", 1}};
const tXmpMapRow kIntellectualGenreRows[] = {{kXmpNsIptc4xmpCore, "IntellectualGenre", 0}};
const tXmpMapRow kIPTCSceneRows[] = {{kXmpNsIptc4xmpCore, "Scene", 1}};
const tXmpMapRow kIPTCSubjectCodeRows[] = {{kXmpNsIptc4xmpCore, "SubjectCode", 1}};
const tXmpMapRow kLocationRows[] = {{kXmpNsIptc4xmpCore, "Location", 0}};
const tXmpMapRow kCountryCodeRows[] = {{kXmpNsIptc4xmpCore, "CountryCode", 0}};
// The eight contact rows name fields of one structure. Each is removed and written by its own
// composed path, with no list flag to widen it, so changing the city leaves the e-mail address in
// place.
const tXmpMapRow kContactInfoCityRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiAdrCity", 0}};
const tXmpMapRow kContactInfoCountryRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiAdrCtry", 0}};
const tXmpMapRow kContactInfoAddressRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiAdrExtadr", 0}};
const tXmpMapRow kContactInfoPostalCodeRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiAdrPcode", 0}};
const tXmpMapRow kContactInfoProvinceStateRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiAdrRegion", 0}};
const tXmpMapRow kContactInfoEmailRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiEmailWork", 0}};
const tXmpMapRow kContactInfoPhoneRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiTelWork", 0}};
const tXmpMapRow kContactInfoWebURLRows[] = {{kXmpNsIptc4xmpCore, "CreatorContactInfo/CiUrlWork", 0}};
const tXmpMapRow kRatingRows[] = {{kXmpNsXMP, "Rating", 0}};
// The label's text does not go in as it is: writeEntryValue passes it through xmpLabelColour
// first.
const tXmpMapRow kLabelRows[] = {{kXmpNsXMP, "Label", 0}};
const tXmpMapRow kUserCommentRows[] = {{kXmpNsEXIF, "UserComment", 0}};

}  // namespace

// `rows` must be the array itself: std::size takes the count from its type, so it follows when a
// row is added, and a plain pointer does not compile.
#define XMP_ENTRY(field, rows) \
  { field, unsigned(std::size(rows)), rows }

// The bound must equal the number of entries, now 91. One entry too many fails to compile; one too
// few leaves a zeroed entry at the end, with no rows and a null pointer, which writeMapEntries
// skips by its row count before isWritten would read the first row. The order counts as well:
// g_fidByline comes after g_fidAuthor and shares its rows, so a byline replaces the author just
// written, and a byline the catalog can supply but holds no value for removes it.
const tXmpMapEntry g_xmpVelmoraMap[kXmpVelmoraMapCount] = {
    XMP_ENTRY(g_fidXMPDocumentID, kXMPDocumentIDRows),
    XMP_ENTRY(g_fidXMPInstanceID, kXMPInstanceIDRows),
    XMP_ENTRY(g_fidXMPOriginalDocumentID, kXMPOriginalDocumentIDRows),
    XMP_ENTRY(g_fidImageURL, kImageURLRows),
    XMP_ENTRY(g_fidAuthor, kSharedAuthorRows),
    XMP_ENTRY(g_fidKeywords, kKeywordsRows),
    XMP_ENTRY(g_fidTitle, kSharedTitleRows),
    XMP_ENTRY(g_fidSubject, kSubjectRows),
    XMP_ENTRY(g_fidDescription, kDescriptionRows),
    XMP_ENTRY(g_fidCopyright, kCopyrightRows),
    XMP_ENTRY(g_fidCopyrightApplied, kCopyrightAppliedRows),
    XMP_ENTRY(g_fidCreatingSoftware, kCreatingSoftwareRows),
    XMP_ENTRY(g_fidOwner, kOwnerRows),
    XMP_ENTRY(g_fidUsageTerms, kUsageTermsRows),
    XMP_ENTRY(g_fidCertificate, kCertificateRows),
    XMP_ENTRY(g_fidSupplementalCategories, kSupplementalCategoriesRows),
    XMP_ENTRY(g_fidIPTCCategory, kIPTCCategoryRows),
    XMP_ENTRY(g_fidIPTCDateCreated, kIPTCDateCreatedRows),
    XMP_ENTRY(g_fidOriginalTransmissionReference, kOriginalTransmissionReferenceRows),
    XMP_ENTRY(g_fidCountry, kCountryRows),
    XMP_ENTRY(g_fidCity, kCityRows),
    XMP_ENTRY(g_fidProvinceState, kProvinceStateRows),
    XMP_ENTRY(g_fidOriginalObjectName, kSharedTitleRows),
    XMP_ENTRY(g_fidCredits, kCreditsRows),
    XMP_ENTRY(g_fidSource, kSourceRows),
    XMP_ENTRY(g_fidByline, kSharedAuthorRows),
    XMP_ENTRY(g_fidBylineTitle, kBylineTitleRows),
    XMP_ENTRY(g_fidUrgency, kUrgencyRows),
    XMP_ENTRY(g_fidSpecialInstructions, kSpecialInstructionsRows),
    XMP_ENTRY(g_fidHeadline, kHeadlineRows),
    XMP_ENTRY(g_fidCaption, kCaptionRows),
    XMP_ENTRY(g_fidCaptionWriter, kCaptionWriterRows),
    XMP_ENTRY(g_fidProducer, kProducerRows),
    XMP_ENTRY(g_fidThumbnail, kThumbnailRows),
    XMP_ENTRY(g_fidCameraModel, kCameraModelRows),
    XMP_ENTRY(g_fidCameraManufacturer, kCameraManufacturerRows),
    XMP_ENTRY(g_fidFNumber, kSharedFNumberRows),
    XMP_ENTRY(g_fidFNumberStr, kSharedFNumberRows),
    XMP_ENTRY(g_fidAperture, kSharedApertureValueRows),
    XMP_ENTRY(g_fidApertureStr, kSharedApertureValueRows),
    XMP_ENTRY(g_fidMaxAperture, kSharedMaxApertureValueRows),
    XMP_ENTRY(g_fidMaxApertureStr, kSharedMaxApertureValueRows),
    XMP_ENTRY(g_fidFocalLength, kFocalLengthRows),
    XMP_ENTRY(g_fidExposureProgram, kExposureProgramRows),
    XMP_ENTRY(g_fidExposureTime, kSharedExposureTimeRows),
    XMP_ENTRY(g_fidExposureTimeStr, kSharedExposureTimeRows),
    XMP_ENTRY(g_fidMeterMode, kMeterModeRows),
    XMP_ENTRY(g_fidDateTimeOriginal, kDateTimeOriginalRows),
    XMP_ENTRY(g_fidDateTimeDigitized, kDateTimeDigitizedRows),
    XMP_ENTRY(g_fidShutterTime, kShutterTimeRows),
    XMP_ENTRY(g_fidSerialNumber, kSerialNumberRows),
    XMP_ENTRY(g_fidLensInfo, kLensInfoRows),
    XMP_ENTRY(g_fidGPSLatitude, kGPSLatitudeRows),
    XMP_ENTRY(g_fidGPSLongitude, kGPSLongitudeRows),
    XMP_ENTRY(g_fidGPSAltitude, kGPSAltitudeRows),
    XMP_ENTRY(g_fidGPSVersion, kGPSVersionRows),
    XMP_ENTRY(g_fidWhiteBalanceMode, kWhiteBalanceModeRows),
    XMP_ENTRY(g_fidContrast, kContrastRows),
    XMP_ENTRY(g_fidSaturation, kSaturationRows),
    XMP_ENTRY(g_fidSharpness, kSharpnessRows),
    XMP_ENTRY(g_fidLightSource, kLightSourceRows),
    XMP_ENTRY(g_fidImageSource, kImageSourceRows),
    XMP_ENTRY(g_fidSceneType, kSceneTypeRows),
    XMP_ENTRY(g_fidSceneCaptureType, kSceneCaptureTypeRows),
    XMP_ENTRY(g_fidSensingMethod, kSensingMethodRows),
    XMP_ENTRY(g_fidSubjectDistance, kSubjectDistanceRows),
    XMP_ENTRY(g_fidFlashPixVersion, kFlashPixVersionRows),
    XMP_ENTRY(g_fidEXIFVersion, kEXIFVersionRows),
    XMP_ENTRY(g_fidDigitalZoomRatio, kDigitalZoomRatioRows),
    XMP_ENTRY(g_fidCustomRendered, kCustomRenderedRows),
    XMP_ENTRY(g_fidExposureBias, kExposureBiasRows),
    XMP_ENTRY(g_fidDateCaptured, kDateCapturedRows),
    XMP_ENTRY(g_fidExposureMode, kExposureModeRows),
    XMP_ENTRY(g_fidFocalLength35mmFilm, kFocalLength35mmFilmRows),
    XMP_ENTRY(g_fidISOSpeed, kISOSpeedRows),
    XMP_ENTRY(g_fidIntellectualGenre, kIntellectualGenreRows),
    XMP_ENTRY(g_fidIPTCScene, kIPTCSceneRows),
    XMP_ENTRY(g_fidIPTCSubjectCode, kIPTCSubjectCodeRows),
    XMP_ENTRY(g_fidLocation, kLocationRows),
    XMP_ENTRY(g_fidCountryCode, kCountryCodeRows),
    XMP_ENTRY(g_fidContactInfoCity, kContactInfoCityRows),
    XMP_ENTRY(g_fidContactInfoCountry, kContactInfoCountryRows),
    XMP_ENTRY(g_fidContactInfoAddress, kContactInfoAddressRows),
    XMP_ENTRY(g_fidContactInfoPostalCode, kContactInfoPostalCodeRows),
    XMP_ENTRY(g_fidContactInfoProvinceState, kContactInfoProvinceStateRows),
    XMP_ENTRY(g_fidContactInfoEmail, kContactInfoEmailRows),
    XMP_ENTRY(g_fidContactInfoPhone, kContactInfoPhoneRows),
    XMP_ENTRY(g_fidContactInfoWebURL, kContactInfoWebURLRows),
    XMP_ENTRY(g_fidRating, kRatingRows),
    XMP_ENTRY(g_fidLabel, kLabelRows),
    XMP_ENTRY(g_fidUserComment, kUserCommentRows),
};

// Callers pass the namespace beside the path, so a plain name needs no prefix. They must expect an
// empty result: replacedProperty takes it as a reason to skip the entry.
std::string xmpRowPath(const tXmpMapRow& row) {
  const std::string name = row.name;
  // Only the first slash divides the name; whatever follows it, a further slash included, is
  // handed on as the field's name.
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return name;
  std::string path;
  // For "CreatorContactInfo/CiAdrCity" the slash is at 18, so the structure is the first 18
  // characters and the field starts at 19. The row's one namespace serves for both halves.
  if (!CMyMetaXAP::ComposeStructFieldPath(row.ns, name.substr(0, slash).c_str(), row.ns, name.substr(slash + 1).c_str(),
                                          &path))
    return std::string();
  return path;
}
