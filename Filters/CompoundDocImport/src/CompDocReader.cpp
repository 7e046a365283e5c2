// The document property reader of compound files (CompDocReader.h).

#include "CompDocReader.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <vector>

#include "BMPUtils.h"
#include "CBMPPixmap.h"
#include "CByteReader.h"
#include "FlashPixReader.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IEnumStatPropStg.h"
#include "IPixmap.h"
#include "IStructPropertySetStorage.h"
#include "IStructPropertyStorage.h"
#include "MSOutlookMsgReader.h"
#include "MSVisioReader.h"
#include "PropVariant.h"
#include "PropertySets.h"
#include "SSTEntryPoints.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Title, subject, author, keywords, comments, template, last author,
// revision number; editing time, last printed, created, last saved; pages,
// words, characters; creating application, security.
const u32 g_summaryInfoIds[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19};
constexpr u32 kSummaryThumbnailId = 17;
// Category, presentation format; lines, paragraphs, slides, notes, hidden
// slides, multimedia clips; manager, company, links dirty; heading pairs,
// part titles.
const u32 g_docSummaryInfoIds[] = {2, 3, 5, 6, 7, 8, 9, 10, 14, 15, 16, 12, 13};

// Properties of the user-defined set that hold links and identities of
// the document rather than the user's values.
const char* const kHiddenUserProperties[] = {"_PID_HLINKS", "_PID_GUID", "_PID_LINKBASE"};

void takeCount(const CPropVariant& value, int* count) { value.getPropertyInt32Value(count); }

void takeFiletime(const CPropVariant& value, u64* time) {
  unsigned long long filetime = 0;
  if (value.getPropertyFiletimeValue(&filetime)) *time = filetime;
}

// The heading pairs (a heading text and its number of parts, in turn) with
// the part titles under them: each heading and "\r", each of its parts
// indented by four blanks and ended by "\r", and one more "\r" after a
// heading while titles remain.
CXString documentContents(const CPropVariant& headings, const CPropVariant& titles, tMultiByteEncoding encoding) {
  CXString contents;
  if (headings.getType() != kSSTVariantVectorOfVariants || titles.getType() != kSSTVariantVectorOfStrings) {
    return contents;
  }
  const u32 titleCount = titles.getStringVectorCount();
  u32 next = 0;
  for (u32 pair = 0; pair + 1 < headings.getVectorCount(); pair += 2) {
    CXString heading;
    int parts = 0;
    if (!headings.getVectorElement(pair)->getPropertyStringValue(encoding, &heading)) break;
    headings.getVectorElement(pair + 1)->getPropertyInt32Value(&parts);
    const u32 count = parts < 0 ? 0 : std::min(u32(parts), titleCount - next);
    contents += heading + "\r";
    for (u32 part = 0; part < count; ++part, ++next) {
      u32 length = 0;
      CXString title;
      getUnicode(encoding, titles.getStringVectorElement(next, &length), &title);
      contents += CXString("    ") + title + "\r";
    }
    if (next < titleCount) contents += CXString("\r");
  }
  return contents;
}

bool isHiddenUserProperty(const CXString& name) {
  for (const char* hidden : kHiddenUserProperties) {
    if (name == CXString(hidden)) return true;
  }
  return false;
}

// A blob of UTF-16 units in the set's byte order.
int utf16Blob(const CPropVariant& value, CXString* text) {
  const u8* data = nullptr;
  u32 size = 0;
  if (!value.getPropertyBlobValue(&data, &size) || size == 0 || size % 2 != 0) return 0;
  CByteReader reader(data, size);
  CXString units;
  for (u32 i = 0; i < size / 2; ++i) {
    const unsigned short unit = reader.readLE16();
    units.append(&unit, 1);
  }
  *text = units;
  return 1;
}

// The kind and value of one user-defined property by its held type; kind
// -1 for a type or value that cannot be taken.
void takeUserValue(const CPropVariant& value, tMultiByteEncoding encoding, CUserProperty* property) {
  unsigned unsignedValue = 0;
  unsigned long long filetime = 0;
  switch (value.getType()) {
    case kSSTVariantBool:
      if (value.getPropertyBoolValue(&property->boolean)) property->kind = CUserProperty::kBoolean;
      break;
    case kSSTVariantInt64:
      if (value.getPropertyInt32Value(&property->integer)) property->kind = CUserProperty::kInteger;
      break;
    case kSSTVariantUInt64:
      if (value.getPropertyUInt32Value(&unsignedValue) && unsignedValue <= 0x7FFFFFFFu) {
        property->integer = int(unsignedValue);
        property->kind = CUserProperty::kInteger;
      }
      break;
    case kSSTVariantString:
    case kSSTVariantUnicodeString:
      if (value.getPropertyStringValue(encoding, &property->text)) property->kind = CUserProperty::kText;
      break;
    case kSSTVariantFiletime:
      if (value.getPropertyFiletimeValue(&filetime)) {
        property->date = filetime;
        property->kind = CUserProperty::kDate;
      }
      break;
    case kSSTVariantBlob:
      if (utf16Blob(value, &property->text)) property->kind = CUserProperty::kText;
      break;
    default:
      break;
  }
}

// Stored rows, or the decoded image of a compressed bitmap, as large as
// its data allow: a thumbnail property of a few bytes may declare a picture
// of gigabytes, which every reader of the pixmap would then allocate.
constexpr u64 kMostExpansion = 256;

bool fitsItsData(const tBitmapInfo& info, u32 size) {
  const u64 rows = u64(std::abs(int64(info.height)));
  const u64 stored = bitmapStride(info.bitsPerPixel, u64(std::max<int32>(info.width, 0))) * rows;
  const bool uncompressed = info.compression == 0 || info.compression == 3;
  return stored <= (uncompressed ? u64(size) : u64(size) * kMostExpansion);
}

}  // namespace

void initSummaryInfo(tSummaryInfo* info) { *info = tSummaryInfo(); }
void initDocSummaryInfo(tDocSummaryInfo* info) { *info = tDocSummaryInfo(); }

bool CUserProperty::operator==(const CUserProperty& other) const {
  return name == other.name && kind == other.kind && text == other.text && date == other.date &&
         integer == other.integer && boolean == other.boolean;
}

int CCompDocReader::isStorage(IAssetAccess* asset, int* isStorage) {
  unsigned is = 0;
  if (!asset || sstIsStructuredStorage(asset, &is) != kcomSuccess) return 0;
  *isStorage = int(is);
  return 1;
}

int CCompDocReader::getGUID(IAssetAccess* asset, _GUID* clsid) {
  return asset && sstGetClassStorage(asset, clsid) == kcomSuccess;
}

int CCompDocReader::initialize(IAssetAccess* asset) {
  CInterfacePtr<IStructStorage> root;
  if (!asset || sstOpenStorage(asset, nullptr, 0, nullptr, 0, &root) != kcomSuccess || !root) return 0;
  m_root = root;
  return 1;
}

int CCompDocReader::getRootStorage(IStructStorage** root) {
  if (!m_root) return 0;
  m_root->AddRef();
  *root = m_root;
  return 1;
}

int CCompDocReader::getWordReader(CMSWordReader**) { return 0; }
int CCompDocReader::getExcelReader(CMSExcelReader**) { return 0; }
int CCompDocReader::getPowerPointReader(CMSPowerPointReader**) { return 0; }
int CCompDocReader::getFlashPixReader(CFlashPixReader** reader) {
  if (!m_root || !reader) return 0;
  CFlashPixReader* made = new (std::nothrow) CFlashPixReader;
  if (!made) return uerNoError(1000);
  if (!made->initialize(m_root)) {
    delete made;
    return 0;
  }
  *reader = made;
  return 1;
}

int CCompDocReader::getOutlookMsgReader(CMSOutlookMsgReader** reader) {
  CMSOutlookMsgReader* made = nullptr;
  if (!m_root || !reader || !CMSOutlookMsgReader::createInstance(m_root, &made)) return 0;
  *reader = made;
  return 1;
}
int CCompDocReader::getVisioReader(CMSVisioReader** reader) {
  CMSVisioReader* made = nullptr;
  if (!m_root || !reader || !CMSVisioReader::createInstance(m_root, &made)) return 0;
  *reader = made;
  return 1;
}

int CCompDocReader::openPropertySet(const _GUID& fmtid, CInterfacePtr<IStructPropertyStorage>& set,
                                    tMultiByteEncoding* encoding) const {
  CInterfacePtr<IStructPropertySetStorage> sets;
  CInterfacePtr<IStructPropertyStorage> opened;
  if (!m_root ||
      m_root->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&sets)) != kcomSuccess || !sets ||
      sets->open(fmtid, 0, reinterpret_cast<IUnknown**>(&opened)) != kcomSuccess || !opened ||
      !getCodePage(opened, encoding)) {
    return 0;
  }
  set = opened;
  return 1;
}

int CCompDocReader::readPropertySet(const _GUID& fmtid, u32 count, const u32* ids, CPropVariant* values,
                                    tMultiByteEncoding* encoding) const {
  CInterfacePtr<IStructPropertyStorage> set;
  std::vector<CPropSpec> specs(count);
  initPropSpecsFromIDs(count, ids, specs.data());
  return openPropertySet(fmtid, set, encoding) && set->readMultiple(count, specs.data(), values) == kcomSuccess;
}

int CCompDocReader::getSummaryInfo(tSummaryInfo* info) {
  tMultiByteEncoding encoding = 0;
  CPropVariant values[std::size(g_summaryInfoIds)];
  if (!info || !readPropertySet(SST_FMTID_SummaryInformation, std::size(g_summaryInfoIds), g_summaryInfoIds, values,
                                &encoding)) {
    return 0;
  }
  initSummaryInfo(info);
  CXString* const texts[] = {&info->title,    &info->subject,      &info->author,     &info->keywords,
                             &info->comments, &info->templateName, &info->lastAuthor, &info->revisionNumber};
  for (u32 i = 0; i < std::size(texts); ++i) values[i].getPropertyStringValue(encoding, texts[i]);
  u64* const times[] = {&info->totalEditingTime, &info->lastPrinted, &info->created, &info->lastSaved};
  for (u32 i = 0; i < std::size(times); ++i) takeFiletime(values[8 + i], times[i]);
  takeCount(values[12], &info->pages);
  takeCount(values[13], &info->words);
  takeCount(values[14], &info->characters);
  values[15].getPropertyStringValue(encoding, &info->creatingApplication);
  takeCount(values[16], &info->security);
  return 1;
}

int CCompDocReader::getDocSummaryInfo(tDocSummaryInfo* info) {
  tMultiByteEncoding encoding = 0;
  CPropVariant values[std::size(g_docSummaryInfoIds)];
  if (!info || !readPropertySet(SST_FMTID_DocSummaryInformation, std::size(g_docSummaryInfoIds), g_docSummaryInfoIds,
                                values, &encoding)) {
    return 0;
  }
  initDocSummaryInfo(info);
  values[0].getPropertyStringValue(encoding, &info->category);
  values[1].getPropertyStringValue(encoding, &info->presentationFormat);
  int* const counts[] = {&info->lines, &info->paragraphs,   &info->slides,
                         &info->notes, &info->hiddenSlides, &info->multimediaClips};
  for (u32 i = 0; i < std::size(counts); ++i) takeCount(values[2 + i], counts[i]);
  values[8].getPropertyStringValue(encoding, &info->manager);
  values[9].getPropertyStringValue(encoding, &info->company);
  values[10].getPropertyBoolValue(&info->linksDirty);
  info->documentContents = documentContents(values[11], values[12], encoding);
  return 1;
}

int CCompDocReader::getUserDefinedInfo(CListOf<CUserProperty>* list) {
  CInterfacePtr<IStructPropertyStorage> set;
  CInterfacePtr<IEnumStatPropStg> rows;
  tMultiByteEncoding encoding = 0;
  if (!list || !openPropertySet(SST_FMTID_UserDefinedProperties, set, &encoding) ||
      set->enumerate(&rows) != kcomSuccess || !rows) {
    return 0;
  }
  CStatPropStg record;
  unsigned fetched = 0;
  while (rows->next(1, &record, &fetched) == kcomSuccess && fetched == 1) {
    const CPropSpec propSpec(record.propid);
    CPropVariant value;
    if (set->readMultiple(1, &propSpec, &value) != kcomSuccess || record.name.isEmpty() ||
        isHiddenUserProperty(record.name)) {
      continue;
    }
    CUserProperty property;
    property.name = record.name;
    takeUserValue(value, encoding, &property);
    if (!list->append(property)) break;
  }
  return 1;
}

int CCompDocReader::getPixmapFromSummaryInfo(unsigned, unsigned, IPixmap** pixmap) {
  tMultiByteEncoding encoding = 0;
  CPropVariant value;
  const u8* data = nullptr;
  u32 size = 0;
  return readPropertySet(SST_FMTID_SummaryInformation, 1, &kSummaryThumbnailId, &value, &encoding) &&
         !value.containsPICTPreview() && value.containsDIBPreview() && value.getDIBPreviewData(&data, &size) &&
         getPixmapFromDIBData(data, size, pixmap);
}

int CCompDocReader::getPixmapFromDIBData(const u8* data, u32 size, IPixmap** pixmap) {
  CInterfacePtr<IDataStream> stream;
  tBitmapInfo info;
  return data && size > 0 && createMemoryStreamInstance(&stream) == kcomSuccess && stream &&
         stream->write(data, size) == kcomSuccess && stream->setPos(0) == kcomSuccess &&
         getBitmapInformation(stream, 1, &info) && fitsItsData(info, size) &&
         CBMPPixmap::createPixmap(stream, &info, pixmap) == kcomSuccess;
}
