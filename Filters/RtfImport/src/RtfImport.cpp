// RtfImport: the RTF filter plug-in (RtfImport.h) over the RTF parser
// (CRTFParser.h).

#include "RtfImport.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "COfficeService.h"
#include "CRTFParser.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RTFOfficePage.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Recognises RTF documents and RTFD packages and copies what the RTF parser finds in them into an
// asset's information record. Reading and previewing both start with quickTest, which may hand
// back the document inside a package; the parser then gets that document if there is one and the
// asset itself otherwise. Reading goes on to load the settings, parse, set the text, count, size
// and date fields and draw the thumbnail last, because its size comes from the parsed properties.
// Both paths get their picture from drawDocument, which tries the office service before the plain
// text drawing.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLContentLanguage, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeneratedBy, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComment, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCharset, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCustomDocumentProperties, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidClassification, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastUpdate, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastChangedBy, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidManager, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompany, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRTFVersion, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTotalEditingTime, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfWords, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfCharacters, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfCharactersWS, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidInternalID, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentRevisionDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastPrintDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentBackupType, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// The single entry makes 0 the one valid format index: quickTest refuses any other and
// setFileFormat is given a literal 0, so a second format needs changes in both places.
const tFilterFormatEntry kFormats[] = {{"rtf", 200, "RTF ", "", "text/x-rtf"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 100;
constexpr unsigned kMinutesString = 402;
constexpr unsigned kOneMinuteString = 403;
// What the record says of a document that does not read to its end.
constexpr unsigned kDamagedString = 404;
constexpr char kSignature[] = "{\\rtf1";
constexpr u64 kSignatureBytes = 6;
// The six signature bytes and at least one more: a stream that ends right after the signature is
// refused.
constexpr u64 kShortestDocument = 7;
constexpr char kPackageDocument[] = "TXT.rtf";
// The text drawing has one pixel per point, hence 72 per inch, while the office service's page
// comes at 96. drawDocument reports the value that belongs to the picture it returns.
constexpr double kThumbnailResolution = 72.0;
constexpr double kOfficePageResolution = 96.0;

// Days of the year before each month (index 1 to 12).
constexpr u32 kDaysBeforeMonth[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr u32 kSecondsPerDay = 86400;
constexpr u32 kSecondsPerYear = 365 * kSecondsPerDay;

// A query that fails counts as a refusal, so the caller skips the work for that field.
bool mayBeSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// False means the asset could not give its extension; a null string with success is an empty
// extension and still true. The returned units belong to the caller, so they are disposed of once
// converted.
bool extensionOf(IAssetAccess* asset, std::string* extension) {
  unsigned short* units = nullptr;
  if (asset->getFileNameExtension(&units) != kcomSuccess) return false;
  *extension = units ? CXString(units).getUTF8String() : std::string();
  if (units) uStringDispose(units);
  return true;
}

CXString moduleString(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}

// One minute has a string of its own; 2 or more are formatted into the general one. The caller
// leaves out 0, which would otherwise be written as a time.
CXString editingTime(u32 minutes) {
  if (minutes == 1) return moduleString(kOneMinuteString);
  CXString text;
  text.Format(moduleString(kMinutesString), int(minutes));
  return text;
}

// A count of 0 is what CRTFProperties::reset leaves when the document names none, so the field
// stays unset instead of showing 0.
void setCount(IAssetInformation* info, const _GUID& field, u32 value) {
  if (value) info->setFieldIntegerValue(field, int(value));
}

// The document's picture: the page as the office service lays it out,
// else the drawing of its text, the asset itself first, then the document
// of its package; *resolution is its pixels per inch. *why gets the reason
// when the drawing stands in for the page, empty when the service is
// turned off.
int drawDocument(IAssetAccess* asset, IAssetAccess* contained, u32 width, u32 height, IPixmap** out,
                 double* resolution, std::string* why) {
  *resolution = kOfficePageResolution;
  // The office service needs the RTF document itself, so a package is represented by its contained
  // document. The requested width and height play no part here; they apply to the text drawing
  // below.
  if (rtfOfficePage(contained ? contained : asset, out, why)) return 1;
  // With the service turned off the text drawing is the expected result, and a reason left in *why
  // would make readAssetInformation report a problem for each document.
  if (!COfficeService::shared().settings().enabled) why->clear();
  *resolution = kThumbnailResolution;
  // The resolution is already switched to 72 at this point, so it holds for either attempt. The
  // contained document is tried only when drawing the asset itself fails.
  return CRTFParser::getRTFPreview(asset, out, width, height) ||
         (contained && CRTFParser::getRTFPreview(contained, out, width, height));
}

}  // namespace

// The asset must not be null; quickTest checks that before calling. The conditions run in order,
// so the stream is tested before use, the size before the read, and the position is set to 0
// because the comparison is about the first bytes.
bool checkAssetDataStream(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  char head[kSignatureBytes] = {};
  return asset->getDataStream(0, &stream) == kcomSuccess && stream && stream->getSize(&size) == kcomSuccess &&
         size >= kShortestDocument && stream->setPos(0) == kcomSuccess &&
         stream->read(head, kSignatureBytes) == kcomSuccess && std::equal(head, head + kSignatureBytes, kSignature);
}

ORVAN_BEGIN_INTERFACE_MAP(CRtfImport, COrvanTarget)
ORVAN_INTERFACE_PART(CRtfImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CRtfImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CRtfImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CRtfImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CRtfImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CRtfImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CRtfImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CRtfImport::CRtfImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CRtfImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CRtfImport::showAboutDialog() { return kcomSuccess; }

tResultCode CRtfImport::hasSetup(unsigned) { return 1; }

// The flag is cleared before the refusal, so a caller that looks at it despite the result code
// sees that nothing changed.
tResultCode CRtfImport::showSetupDialog(unsigned, int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

tResultCode CRtfImport::getIndSupportedFormatPriority(unsigned, int* priority) {
  if (!priority) return kcomFailure;
  *priority = 0;
  return kcomSuccess;
}

// For a plain "rtf" file *contained stays null even on success, which is why callers choose
// between the contained document and the asset. Extensions are compared without regard to case, so
// "RTF" passes too, but the name alone is never enough: the first bytes must match as well.
bool CRtfImport::quickTest(IAssetAccess* asset, unsigned formatIndex, IAssetAccess** contained) {
  if (contained) *contained = nullptr;
  if (!asset) return false;
  // Lives to the end of the function, so errors raised while looking into the package or reading
  // its document are silenced too.
  CuerSilentScope silent;
  std::string extension;
  if (!extensionOf(asset, &extension) || formatIndex != 0) return false;
  if (strcasecmp(extension.c_str(), "rtf") == 0) return checkAssetDataStream(asset);
  if (strcasecmp(extension.c_str(), "rtfd") != 0) return false;
  CXString name(kPackageDocument);
  unsigned short* units = nullptr;
  if (!name.getNewUString(&units)) return false;
  IAssetAccess* document = nullptr;
  // A successful search leaves one reference in document. Every path after the check below must
  // either pass it to the caller or release it.
  const bool found = asset->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &document) == kcomSuccess;
  uStringDispose(units);
  if (!found || !document) return false;
  const bool isRtf = checkAssetDataStream(document);
  // The reference moves to the caller here, without an extra one being added; a caller that passed
  // null only wants the answer, so the document is released.
  if (isRtf && contained)
    *contained = document;
  else
    document->Release();
  return isRtf;
}

// Starts from the defaults and overwrites a value only when the options object has the key and the
// read succeeds. A null options object therefore gives the defaults: no text, cut on, 10000 units.
void CRtfImport::loadSettings(tRTFSetupValues* values) {
  *values = tRTFSetupValues();
  IOptions* const settings = options();
  const struct {
    const _GUID* key;
    int32* value;
  } kKeys[] = {{&ID_AddText, &values->addText}, {&ID_LimitText, &values->limitText}, {&ID_MaxText, &values->maxText}};
  for (const auto& key : kKeys) {
    int has = 0, value = 0;
    if (settings && settings->optionHasValue(*key.key, &has) == kcomSuccess && has &&
        settings->getOptionIntegerValue(*key.key, &value) == kcomSuccess)
      *key.value = value;
  }
  // readAssetInformation converts the maximum to an unsigned number, where -1 would become
  // 4294967295 and the cut would in effect vanish.
  if (values->maxText < 0) values->maxText = tRTFSetupValues().maxText;
}

void CRtfImport::setDateInfo(IAssetInformation* info, const _GUID& field, const tRTFDate& date) {
  // The month indexes kDaysBeforeMonth, whose last index is 12, so larger values must stop here.
  // Month 0 passes and counts from the start of the year, like January.
  if (date.year == 0 || date.month > 12) return;
  // Adds the current year's own leap day, from March on. The (year - 1969) / 4 term below counts
  // those of earlier years: it is 0 for 1972 and 1 for 1973.
  const bool leap = date.year % 4 == 0 && date.month > 2;
  // Every fourth year is a leap year, as in the years a document is
  // written; the sum is taken modulo 2^32.
  const int64 days = int64(kDaysBeforeMonth[date.month]) + (leap ? 1 : 0) + (int64(date.year) - 1969) / 4 + date.day;
  const int64 seconds = int64(date.year) * kSecondsPerYear + days * kSecondsPerDay + int64(date.hour) * 3600 +
                        int64(date.minute) * 60 - 1996464256;
  // The constant above is the sum for 1970-01-01 00:00 modulo 2^32, so that date gives 0: 1970 *
  // 31536000 + 86400 = 62126006400 = 14 * 4294967296 + 1996464256. The narrowing drops the
  // multiple of 2^32. Days count from 1, and the 86400 for that first day is part of the constant.
  info->setFieldDateValue(field, unsigned(u64(seconds)));
}

// Fails only when info is null or quickTest refuses the asset. Once the signature has matched, the
// result is success, even for a document that does not parse.
tResultCode CRtfImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  CInterfacePtr<IAssetAccess> contained;
  if (!info || !quickTest(asset, formatIndex, &contained)) return kcomFailure;
  tRTFSetupValues settings;
  loadSettings(&settings);
  // Text is collected only if the record takes the field: its answer replaces the setting. If the
  // query itself fails, the setting stands.
  if (settings.addText) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidDocumentText, &accepted) == kcomSuccess) settings.addText = accepted;
  }
  CRTFParser parser;
  // 0 tells the parser not to cut, so a configured maximum of 0 has the same effect as turning the
  // limit off.
  const u32 limit = settings.limitText ? u32(settings.maxText) : 0;
  if (!parser.initialize(contained ? contained : asset, 0, settings.addText, limit)) {
    // It begins as RTF: a document that does not read to its end is
    // damaged or cut short, and its record says so.
    setFileFormat(info, 0);
    CXString problem;
    // The position at which the parser stopped goes into the message. No properties or thumbnail
    // follow, since the function returns before reading any.
    problem.Format(moduleString(kDamagedString), CXString(static_cast<long long>(parser.stoppedAt())));
    reportReadProblem(info, problem);
    return kcomSuccess;
  }
  CRTFProperties properties;
  parser.getProperties(&properties);

  setFileFormat(info, 0);
  const struct {
    const _GUID* field;
    const CXString* text;
  } kTexts[] = {
      {&g_fidTitle, &properties.title},
      {&g_fidAuthor, &properties.author},
      {&g_fidSubject, &properties.subject},
      {&g_fidComment, &properties.comment},
      {&g_fidDescription, &properties.comment},
      {&g_fidKeywords, &properties.keywords},
      {&g_fidLastChangedBy, &properties.op},
      {&g_fidManager, &properties.manager},
      {&g_fidCompany, &properties.company},
      {&g_fidClassification, &properties.category},
      {&g_fidGeneratedBy, &properties.generator},
      {&g_fidFontNames, &properties.fontNames},
      {&g_fidDocumentText, &properties.documentText},
  };
  // The table points into properties, which must outlive this loop. The document's comment fills
  // two fields, comment and description.
  for (const auto& text : kTexts) setFieldString(info, *text.field, *text.text);
  setCount(info, g_fidRTFVersion, properties.rtfVersion);
  setCount(info, g_fidFormatVersion, properties.rtfVersion);
  setCount(info, g_fidNumberOfPages, properties.pageCount);
  setCount(info, g_fidNumberOfWords, properties.wordCount);
  setCount(info, g_fidNumberOfCharacters, properties.charCount);
  setCount(info, g_fidNumberOfCharactersWS, properties.charCountWithSpaces);
  if (properties.editingMinutes) setFieldString(info, g_fidTotalEditingTime, editingTime(properties.editingMinutes));
  // These are the page's measures in inches, not the thumbnail's; the thumbnail is sized from the
  // smaller view within the margins.
  info->setFieldRealValue(g_fidWidth, properties.paperWidth);
  info->setFieldRealValue(g_fidHeight, properties.paperHeight);
  setDateInfo(info, g_fidDocumentCreationDate, properties.creationDate);
  setDateInfo(info, g_fidDocumentRevisionDate, properties.revisionDate);
  setDateInfo(info, g_fidLastPrintDate, properties.printDate);
  setDateInfo(info, g_fidDocumentBackupType, properties.backupDate);

  IPixmap* thumbnail = nullptr;
  std::string why;
  double resolution = 0;
  // The permission is asked first because drawing is costly: it may call the office service and
  // parse the document again. If the field is refused, why stays empty and nothing is reported
  // below.
  if (mayBeSet(info, g_fidThumbnail) && drawDocument(asset, contained, CRTFParser::previewPixels(properties.viewWidth),
                                                     CRTFParser::previewPixels(properties.viewHeight), &thumbnail,
                                                     &resolution, &why)) {
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    // Gives up the reference drawDocument handed over, after the record has been given the pixmap.
    thumbnail->Release();
    info->setFieldRealValue(g_fidHorizontalResolution, resolution);
    info->setFieldRealValue(g_fidVerticalResolution, resolution);
  }
  if (!why.empty()) reportReadProblem(info, CXString(("RTF: the thumbnail shows the text only: " + why).c_str()));
  return kcomSuccess;
}

// The requested size is unnamed because it is not used. *preview is written only on success, and
// the caller then holds the pixmap's reference.
tResultCode CRtfImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                   void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  CInterfacePtr<IAssetAccess> contained;
  if (!preview || !quickTest(asset, formatIndex, &contained)) return kcomFailure;
  // A document that does not read to its end gets no picture.
  CRTFParser parser;
  // Parsing serves purely as a check here: the parser's results are not used, and the drawing
  // reads the document anew. It comes first so that a damaged document never reaches the office
  // service.
  if (!parser.initialize(contained ? contained : asset, 0, 0, 0)) return kcomFailure;
  IPixmap* pixmap = nullptr;
  std::string why;
  double resolution = 0;
  // With 0 for both sizes, getRTFPreview works out the document's view size itself. The reason and
  // resolution are dropped, as a preview has no record to put them in.
  if (!drawDocument(asset, contained, 0, 0, &pixmap, &resolution, &why)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CRtfImport, CRtfImport::guid, "Orvan.Filter.RTF.1", "Orvan RTF Filter", 1, kFilterCategories)
