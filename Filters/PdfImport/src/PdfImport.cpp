// The PDF filter (PdfImport.h): registration, the tables, the reading of a
// document's fields, text and thumbnail, its read problems and previews.

#include "PdfImport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FilterAssetFile.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "LibraryMessageLog.h"
#include "ModuleIdentity.h"
#include "PdfDocument.h"
#include "PdfImportSettings.h"
#include "PdfOpenDocuments.h"
#include "PdfPageTexts.h"
#include "PdfPagesPixmap.h"
#include "PdfStore.h"
#include "PdfStructure.h"
#include "PopplerMessages.h"
#include "RasterFilterOptions.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

namespace {

// Turns a PDF asset into catalog fields, text, a thumbnail and a preview, using a strict structure
// reader for where a file is damaged and poppler for its content. A page of another file is tried
// first through that file's document, then through its own data. Poppler's messages collect in a
// CPopplerMessages made before the calls, and must become read-problem words before logAndClear
// empties it. A file's open document and page texts are handed on to its pages' records through
// CPdfOpenDocuments and CPdfPageTexts, which is why reading a file and reading its pages are
// closely tied.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProducer, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastEditDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidPDFVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfWords, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

// A caller's formatIndex is a row of this table; reading and preview both refuse an index past its
// end.
const tFilterFormatEntry kFormats[] = {
    {"pdf", 200, "PDF ", "CARO", "application/pdf"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 100;
// The read problems.
constexpr unsigned kCutShortString = 110;
constexpr unsigned kCrossReferencesString = 111;
constexpr unsigned kPageTreeString = 112;
constexpr unsigned kUnreadableString = 113;
constexpr unsigned kDamagedString = 114;
constexpr unsigned kDamagedPageString = 115;
constexpr unsigned kMoreDamagedPagesString = 116;
constexpr unsigned kEncryptedString = 117;
constexpr unsigned kLockedString = 118;
constexpr unsigned kPopplerSilentString = 119;

// A PDF header lies within the first bytes of the data.
constexpr u32 kHeaderWindow = 1024;
constexpr char kHeader[] = "%PDF-";
constexpr double kPointsPerInch = 72.0;
constexpr u32 kDefaultThumbnailSize = 256;
// Documents of more pages are not read to their end for the word count.
constexpr unsigned kMaxCountedPages = 5000;

// The document information entries that are texts, and their fields.
const struct {
  const char* key;
  const _GUID* field;
} kInfoTexts[] = {
    {"Title", &g_fidTitle},
    {"Author", &g_fidAuthor},
    {"Subject", &g_fidSubject},
    {"Keywords", &g_fidKeywords},
    {"Creator", &g_fidCreatingSoftware},
    {"Producer", &g_fidProducer},
};
const struct {
  const char* key;
  const _GUID* field;
} kInfoDates[] = {
    {"CreationDate", &g_fidDocumentCreationDate},
    {"ModDate", &g_fidLastEditDate},
};

// A failing call counts as no, as does a field not accepted. The answer is asked before costly
// work, so page text, words and pictures nobody stores are not read.
bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

CXString moduleText(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text;
}

// When formatting fails, the unformatted string is given instead, so a problem is still reported,
// though without its value.
CXString moduleText(unsigned id, const CXString& value) {
  CXString text;
  const CXString format = moduleText(id);
  return text.Format(format, value) < 0 ? format : text;
}

CXString moduleText(unsigned id, const CXString& first, const CXString& second) {
  CXString text;
  const CXString format = moduleText(id);
  return text.Format(format, first, second) < 0 ? format : text;
}

CXString numberText(u64 number) { return CXString(static_cast<unsigned long long>(number)); }

// The first of poppler's messages as a read problem's words, or the
// filter's own words when poppler said nothing.
CXString popplerSaid(const CPopplerMessages& messages) {
  if (messages.messages().empty()) return moduleText(kPopplerSilentString);
  return CXString(CPopplerMessages::described(messages.messages().front()).c_str());
}

// What the strict reader found wrong; empty for nothing.
CXString structureProblem(const tPdfStructure& structure) {
  // Damage of another kind, or none, gives an empty text, which the caller takes as room for
  // poppler's own message.
  switch (structure.damage) {
    case CPDFDoc::tDamage::kNoCrossReferenceStart:
      return moduleText(kCutShortString, numberText(structure.damagedAt));
    case CPDFDoc::tDamage::kCrossReferences:
      return moduleText(kCrossReferencesString, numberText(structure.damagedAt));
    case CPDFDoc::tDamage::kPageTree:
      return moduleText(kPageTreeString, numberText(structure.damagedAt));
    default:
      return CXString();
  }
}

// Points become inches: 612 x 792 is stored as 8.5 x 11. When either side is zero or negative
// neither field is set, so no half size reaches the catalog.
void setPageSize(double widthPoints, double heightPoints, IAssetInformation* info) {
  if (widthPoints <= 0 || heightPoints <= 0) return;
  info->setFieldRealValue(g_fidWidth, widthPoints / kPointsPerInch);
  info->setFieldRealValue(g_fidHeight, heightPoints / kPointsPerInch);
}

// Missing options, a failed read and a value of zero or less all give the fallback, so with a
// positive fallback the result can be cast to unsigned.
int integerOption(IOptions* options, const _GUID& option, int fallback) {
  int value = fallback;
  if (!options || options->getOptionIntegerValue(option, &value) != kcomSuccess || value <= 0) return fallback;
  return value;
}

// `text` cut to at most `budget` units, not inside a surrogate pair.
CXString cutTo(const CXString& text, u64 budget) {
  if (text.length() <= budget) return text;
  u32 length = u32(budget);
  // A cut after the first half of a pair drops that half too: with a budget of 5 and a high
  // surrogate as fifth unit, 4 units remain. A pair that fits whole ends in its low half and is
  // kept.
  if (length > 0 && text.charAt(length - 1) >= 0xD800 && text.charAt(length - 1) <= 0xDBFF) --length;
  return text.substring(0, length);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPdfImport, COrvanTarget)
ORVAN_INTERFACE_PART(CPdfImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPdfImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPdfImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPdfImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPdfImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CPdfImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CPdfImport::CPdfImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CPdfImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CPdfImport::showAboutDialog() { return kcomSuccess; }

// Decides by the data alone, not by a file name. A null asset, or a stream that cannot be
// measured, rewound or read, is no PDF.
bool CPdfImport::isPdfData(IAssetAccess* asset) {
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess) {
    return false;
  }
  char head[kHeaderWindow];
  const u32 count = u32(std::min<u64>(size, kHeaderWindow));
  // sizeof counts the closing null, so the header is 5 bytes long and shorter data are refused
  // before the read.
  if (count < sizeof kHeader - 1 || stream->read(head, count) != kcomSuccess) return false;
  // The whole header must lie in the window: one that starts at byte 1019 is found, one at 1020 is
  // not.
  return std::search(head, head + count, kHeader, kHeader + sizeof kHeader - 1) != head + count;
}

// Damage, a password or a failed open still returns success, with the trouble reported as a read
// problem beside whatever fields could be filled. Failure is kept for a null info, an unknown
// format and data without a PDF header.
tResultCode CPdfImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || formatIndex >= std::size(kFormats) || !isPdfData(asset)) return kcomFailure;
  setFileFormat(info, formatIndex);
  CPdfImportSettings settings;
  settings.load(options());
  const CXString subject = libraryMessageSubject(asset);
  tPdfFileIdentity host;
  unsigned hostPage = 0;
  const bool page = pageOfFile(asset, &host, &hostPage);
  // When this returns false no page field has been set yet, so the asset's own data can be read
  // below without mixing two sources.
  if (page && readHostPage(host, hostPage, subject, settings, info)) return kcomSuccess;
  const tPdfStructure structure = readPdfStructure(asset);
  CXString problem = structureProblem(structure);
  std::optional<tPdfPageText> keptPage;
  // The host's document may be of no use while the text read for its record is still kept; that
  // text then spares reading this page again. The test of page comes first because host is filled
  // only when it is true.
  if (tPdfPageText text; page && CPdfPageTexts::shared().take(host, hostPage, &text)) keptPage = std::move(text);
  CPopplerMessages messages;
  const std::shared_ptr<CPdfDocument> document = openDocument(asset);
  if (!document) {
    // The words are taken while the messages are still there; the logAndClear at the end would
    // leave only the filter's own silent text.
    const CXString unreadable = moduleText(kUnreadableString, popplerSaid(messages));
    problem = problem.isEmpty() ? unreadable : problem + "; " + unreadable;
    readStructure(structure, info);
  } else if (document->locked()) {
    // A locked document answers nothing through poppler, so page count, size and version come from
    // the strict reader, as for a file that does not open.
    problem = problem.isEmpty() ? moduleText(kLockedString) : problem + "; " + moduleText(kLockedString);
    readStructure(structure, info);
  } else {
    // Poppler's messages from opening count as damage only when the strict reader found none,
    // since its finding names a place in the file. They are cleared next in either case; otherwise
    // readPage would blame the first page for them.
    if (problem.isEmpty() && messages.count() != 0) problem = moduleText(kDamagedString, popplerSaid(messages));
    messages.logAndClear(subject);
    // The reading points into messages and keptPage, so both must outlive it.
    tPdfPageReading reading{subject, &messages, keptPage ? &*keptPage : nullptr, {}, false, std::nullopt};
    // A file's document serves its pages' records next.
    const bool file = !page && fileIdentity(asset, &reading.file);
    reading.keepPages = file && !keptPage;
    readDocument(*document, settings, &reading, info);
    // Handed over only after the last read here: one thread uses a document at a time, and once
    // checked in it may serve a page's record.
    if (file) CPdfOpenDocuments::shared().checkIn(reading.file, document, document->pageCount());
  }
  messages.logAndClear(subject);
  reportReadProblem(info, problem);
  return kcomSuccess;
}

bool CPdfImport::fileIdentity(IAssetAccess* asset, tPdfFileIdentity* identity) {
  const CFilterAssetFile file(*this, asset, false);
  return file.ok() && pdfFileIdentity(file.path(), identity);
}

// True only for a page asset whose host is a file that can be identified. Page numbers start at 1
// and indexes at 0, so page 3 gives index 2; index is written on success alone.
bool CPdfImport::pageOfFile(IAssetAccess* asset, tPdfFileIdentity* file, unsigned* index) {
  CuerSilentScope silent;
  CInterfacePtr<IPDFAssetAccess> page;
  if (asset->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) != kcomSuccess || !page) {
    return false;
  }
  unsigned number = 0;
  CInterfacePtr<IAssetAccess> host;
  osFileSpec path;
  // Number 0 is refused because taking 1 from it would wrap to the largest unsigned value.
  if (page->getPage(&number) != kcomSuccess || number == 0 || page->getHostAsset(&host) != kcomSuccess || !host ||
      !pathOfFileAsset(host, &path) || !pdfFileIdentity(path, file)) {
    return false;
  }
  *index = number - 1;
  return true;
}

// Gives the document kept for the file, or opens it anew; readHostPage passes it back through
// pageRead. A locked host gives null, which sends the page to its own data.
std::shared_ptr<CPdfDocument> CPdfImport::hostDocument(const tPdfFileIdentity& file, const CXString& subject) {
  if (std::shared_ptr<CPdfDocument> document = CPdfOpenDocuments::shared().checkOut(file)) return document;
  // What poppler says opening the host is the host's record's to tell.
  CPopplerMessages messages;
  osFileSpec path;
  path.setFromUTF8(file.path.c_str());
  std::shared_ptr<CPdfDocument> document = CPdfDocument::open(path);
  messages.logAndClear(subject);
  if (document && document->locked()) return nullptr;
  return document;
}

// Reads one page out of its host's document, so the fonts and file data already loaded there serve
// again. Returns false, with info untouched, when the host does not open or has too few pages.
bool CPdfImport::readHostPage(const tPdfFileIdentity& file, unsigned index, const CXString& subject,
                              const CPdfImportSettings& settings, IAssetInformation* info) {
  std::shared_ptr<CPdfDocument> document = hostDocument(file, subject);
  if (!document) return false;
  const bool read = index < document->pageCount();
  if (read) {
    tPdfPageText kept;
    const bool given = CPdfPageTexts::shared().take(file, index, &kept);
    CPopplerMessages messages;
    // Setting onePage to the index makes readDocument treat the page as a document of its own: a
    // page count of 1, with the size, text and thumbnail of that page.
    tPdfPageReading reading{subject, &messages, given ? &kept : nullptr, {}, false, index};
    readDocument(*document, settings, &reading, info);
    messages.logAndClear(subject);
  }
  // Passed back even when the index was out of range, and after the last use here, as the pointer
  // is moved away.
  CPdfOpenDocuments::shared().pageRead(file, std::move(document));
  return read;
}

// Tries the asset's own file, then memory, then a copy on disk. A file that exists but does not
// open is final: its null is returned without trying the stream.
std::shared_ptr<CPdfDocument> CPdfImport::openDocument(IAssetAccess* asset) {
  {
    const CFilterAssetFile file(*this, asset, false);
    if (file.ok()) return CPdfDocument::open(file.path());
  }
  // Data that are no file (a page of the PDF store, a member of an
  // archive) are read from memory when they fit, else from a copy.
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  {
    CuerSilentScope silent;
    if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) {
      return nullptr;
    }
  }
  if (size <= kPdfMaxDataInMemory) return CPdfDocument::open(stream);
  // Only data above 64 MiB come here. That is also past the limit for files read whole, so poppler
  // opens the copy by its path and keeps it open after this object is gone.
  const CFilterAssetFile copy(*this, asset, true);
  return copy.ok() ? CPdfDocument::open(copy.path()) : nullptr;
}

void CPdfImport::readStructure(const tPdfStructure& structure, IAssetInformation* info) {
  if (!structure.opened) return;
  // The count is capped before the cast, since a damaged file can state more pages than an int
  // holds.
  info->setFieldIntegerValue(g_fidNumberOfPages, int(std::min(structure.pages, 0x7FFFFFFFu)));
  setPageSize(structure.pageWidth, structure.pageHeight, info);
  const std::string version = std::to_string(structure.majorVersion) + "." + std::to_string(structure.minorVersion);
  setFieldString(info, g_fidPDFVersion, CXString(version.c_str()));
}

void CPdfImport::readDocument(const CPdfDocument& document, const CPdfImportSettings& settings,
                              tPdfPageReading* reading, IAssetInformation* info) {
  for (const auto& entry : kInfoTexts) setFieldString(info, *entry.field, document.info(entry.key));
  for (const auto& entry : kInfoDates) {
    u32 seconds = 0;
    // A date that is missing, unreadable or out of range leaves its field unset instead of storing
    // 1970.
    if (document.infoDate(entry.key, &seconds)) info->setFieldDateValue(*entry.field, seconds);
  }
  setFieldString(info, g_fidPDFVersion, document.version());
  const unsigned pages = reading->onePage ? 1 : document.pageCount();
  // A kept text stands for the only page read.
  if (pages != 1) reading->given = nullptr;
  info->setFieldIntegerValue(g_fidNumberOfPages, int(std::min(pages, 0x7FFFFFFFu)));
  double width = 0, height = 0;
  if (document.pageSize(reading->onePage.value_or(0), &width, &height)) setPageSize(width, height, info);
  // An encrypted document's text is the author's to give out: it is not
  // read, whatever the document's permissions say.
  if (document.encrypted()) {
    reportReadProblem(info, moduleText(kEncryptedString));
  } else {
    readText(document, settings, reading, info);
  }
  // Also drawn for an encrypted document, whose text alone is withheld. After the text was read,
  // drawing finds the page's fonts already decoded.
  readThumbnail(document, reading->onePage.value_or(0), info);
}

tPdfPageText CPdfImport::readPage(const CPdfDocument& document, unsigned index, tPdfPageReading* reading) {
  // The kept text is moved out and so can be given once; readDocument drops it unless exactly one
  // page is to be read.
  if (reading->given) return std::move(*reading->given);
  tPdfPageText page{document.pageText(index), CXString()};
  // Messages must be empty when a page starts, so that a count above zero belongs to this page.
  // They are put into words first and cleared after, ready for the next page.
  if (reading->messages->count() != 0) {
    page.damage = popplerSaid(*reading->messages);
    reading->messages->logAndClear(reading->subject);
  }
  return page;
}

void CPdfImport::readText(const CPdfDocument& document, const CPdfImportSettings& settings, tPdfPageReading* reading,
                          IAssetInformation* info) {
  const int64 budget = settings.textBudget();
  // A budget of 0 means no text, a negative one no limit, and a positive one the most UTF-16 units
  // stored.
  const bool wantText = budget != 0 && canSet(info, g_fidDocumentText);
  const bool wantWords = canSet(info, g_fidNumberOfWords);
  const unsigned first = reading->onePage.value_or(0);
  const unsigned pages = reading->onePage ? 1 : document.pageCount();
  // Every page is read for its words; without the count, only as far as
  // the text goes.
  const bool counting = wantWords && pages <= kMaxCountedPages;
  CXString text;
  u64 words = 0;
  unsigned damagedPages = 0;
  CXString firstDamage;
  std::vector<tPdfPageText> kept;
  for (unsigned number = 1; number <= pages; ++number) {
    // Text that is not wanted counts as full from the start, so the loop then runs for the word
    // count alone, or ends at once.
    const bool textFull = !wantText || (budget > 0 && text.length() >= u64(budget));
    if (textFull && !counting) break;
    tPdfPageText page = readPage(document, first + number - 1, reading);
    // The counter goes up only for damaged pages, and the first of them supplies the wording;
    // later ones are just counted.
    if (!page.damage.isEmpty() && damagedPages++ == 0) {
      firstDamage = moduleText(kDamagedPageString, numberText(number), page.damage);
    }
    // Added up even when not counting; the total then covers only the pages read for the text and
    // is not stored.
    words += countWords(page.text);
    if (!textFull) {
      // The separator uses a unit of the budget. As the text was below the budget before it, the
      // subtraction below cannot wrap: with a budget of 10 and 6 units so far, the CR makes 7 and
      // the next page gets 3.
      if (!text.isEmpty()) text.append(CXString('\r'));
      text.append(budget > 0 ? cutTo(page.text, u64(budget) - text.length()) : page.text);
    }
    if (reading->keepPages) kept.push_back(std::move(page));
  }
  // Pages are kept in order from index 0, since keepPages is set only when reading a whole file.
  // When the loop stopped early the list is shorter than the document.
  if (reading->keepPages) CPdfPageTexts::shared().keep(reading->file, std::move(kept));
  if (wantText) setFieldString(info, g_fidDocumentText, budget > 0 ? cutTo(text, u64(budget)) : text);
  if (counting) info->setFieldIntegerValue(g_fidNumberOfWords, int(std::min<u64>(words, 0x7FFFFFFF)));
  // With three damaged pages the report describes the first and says that 2 more follow.
  if (damagedPages > 1) {
    firstDamage = firstDamage + " " + moduleText(kMoreDamagedPagesString, numberText(damagedPages - 1));
  }
  if (damagedPages != 0) reportReadProblem(info, firstDamage);
}

void CPdfImport::readThumbnail(const CPdfDocument& document, unsigned index, IAssetInformation* info) {
  if (!canSet(info, g_fidThumbnail)) return;
  // The side is used for both width and height, and drawPage keeps the proportions: a 612 x 792
  // page in a box of 256 becomes 198 x 256. If drawing fails the field stays unset.
  const unsigned side = unsigned(integerOption(options(), thSizeOptionID, int(kDefaultThumbnailSize)));
  CInterfacePtr<IPixmap> pixmap;
  if (document.drawPage(index, side, side, &pixmap) == kcomSuccess && pixmap)
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}

tResultCode CPdfImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                   unsigned height, void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (formatIndex >= std::size(kFormats) || !isPdfData(asset)) return kcomFailure;
  const CXString subject = libraryMessageSubject(asset);
  CPopplerMessages messages;
  const std::shared_ptr<CPdfDocument> document = openDocument(asset);
  messages.logAndClear(subject);
  if (!document || document->locked()) return kcomFailure;
  // One zero side is enough to replace both by the first page's own size, so the given side is not
  // kept.
  if (width == 0 || height == 0) {
    double pageWidth = 0, pageHeight = 0;
    if (!document->pageSize(0, &pageWidth, &pageHeight)) return kcomFailure;
    // The page at 72 dots per inch: a pixel a point.
    width = unsigned(std::clamp(pageWidth, 1.0, double(kPdfMaxPictureSide)));
    // Each side is limited by itself and loses its fraction: a page of 5000 x 1000 points asks for
    // 4096 x 1000 pixels.
    height = unsigned(std::clamp(pageHeight, 1.0, double(kPdfMaxPictureSide)));
  }
  IPixmap* pixmap = nullptr;
  if (!CPdfPagesPixmap::createPixmap(document, subject, width, height, &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CPdfImport, CPdfImport::guid, "Orvan.Filter.PDF.1", "Orvan PDF Filter", 1, kFilterCategories)
