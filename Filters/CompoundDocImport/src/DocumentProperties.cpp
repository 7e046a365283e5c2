// Document properties as field values (DocumentProperties.h).

#include "DocumentProperties.h"

#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "ModuleIdentity.h"
#include "RasterFilterOptions.h"
#include "uerErrors.h"

namespace {

constexpr u32 kYesString = 400;
constexpr u32 kNoString = 401;
constexpr u32 kMinutesString = 402;
constexpr u32 kOneMinuteString = 403;
constexpr u64 kFiletimeUnitsPerSecond = 10000000;
constexpr u64 kFiletimeUnitsPerMinute = 60 * kFiletimeUnitsPerSecond;
// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr u64 kSecondsFrom1601To1970 = 11644473600ull;

CXString moduleString(u32 id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}

bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

// Seconds since 1970 of a FILETIME date, when it lies from 1970 to 2106.
bool unixSeconds(u64 filetime, unsigned* seconds) {
  if (filetime == kCompDocNoFiletime) return false;
  const u64 since1601 = filetime / kFiletimeUnitsPerSecond;
  if (since1601 < kSecondsFrom1601To1970 || since1601 - kSecondsFrom1601To1970 > 0xFFFFFFFFull) return false;
  *seconds = unsigned(since1601 - kSecondsFrom1601To1970);
  return true;
}

void setDate(IAssetInformation* info, const _GUID& field, u64 filetime) {
  unsigned seconds = 0;
  if (unixSeconds(filetime, &seconds)) info->setFieldDateValue(field, seconds);
}

void setCount(IAssetInformation* info, const _GUID& field, int count) {
  if (count >= 0) info->setFieldIntegerValue(field, count);
}

// A text of lines, where the file gives it as a comma-separated list.
void setListText(CFilterModule& filter, IAssetInformation* info, const _GUID& field, const CXString& text) {
  CXString lines;
  if (settable(info, field) && commaToLinebreaks(text, &lines)) filter.setFieldString(info, field, lines);
}

CXString editingTime(u64 duration) {
  const u64 minutes = duration / kFiletimeUnitsPerMinute;
  if (minutes == 1) return moduleString(kOneMinuteString);
  CXString text;
  text.Format(moduleString(kMinutesString), CXString((unsigned long long)minutes));
  return text;
}

bool isLineBreakRun(unsigned short unit) {
  return unit == ' ' || unit == ',' || unit == '\t' || unit == '\n' || unit == '\r';
}

CXString userValueText(const CUserProperty& property) {
  unsigned seconds = 0;
  CXString text;
  switch (property.kind) {
    case CUserProperty::kText:
      return property.text;
    case CUserProperty::kDate:
      if (unixSeconds(property.date, &seconds)) {
        CuerSilentScope silent;
        CStringUtils::formatDateWithoutTime(nullptr, seconds, &text);
      }
      return text;
    case CUserProperty::kInteger:
      return CXString(property.integer);
    case CUserProperty::kBoolean:
      return moduleString(property.boolean ? kYesString : kNoString);
    default:
      return text;
  }
}

}  // namespace

void setSummaryInfo(CFilterModule& filter, const tSummaryInfo& values, IAssetInformation* info) {
  filter.setFieldString(info, g_fidTitle, values.title);
  filter.setFieldString(info, g_fidSubject, values.subject);
  filter.setFieldString(info, g_fidAuthor, values.author);
  setListText(filter, info, g_fidKeywords, values.keywords);
  filter.setFieldString(info, g_fidComments, values.comments);
  filter.setFieldString(info, g_fidTemplate, values.templateName);
  filter.setFieldString(info, g_fidLastAuthor, values.lastAuthor);
  filter.setFieldString(info, g_fidRevisionInformation, values.revisionNumber);
  if (values.totalEditingTime != kCompDocNoFiletime && settable(info, g_fidTotalEditingTime)) {
    filter.setFieldString(info, g_fidTotalEditingTime, editingTime(values.totalEditingTime));
  }
  setDate(info, g_fidLastPrintDate, values.lastPrinted);
  setDate(info, g_fidDocumentCreationDate, values.created);
  setDate(info, g_fidLastEditDate, values.lastSaved);
  setCount(info, g_fidNumberOfPages, values.pages);
  setCount(info, g_fidNumberOfWords, values.words);
  setCount(info, g_fidNumberOfCharacters, values.characters);
  filter.setFieldString(info, g_fidCreatingSoftware, values.creatingApplication);
  CXString security;
  if (values.security >= 0 && getSecurityString(values.security, &security)) {
    filter.setFieldString(info, g_fidDocumentSecurity, security);
  }
}

void setDocSummaryInfo(CFilterModule& filter, const tDocSummaryInfo& values, IAssetInformation* info) {
  setListText(filter, info, g_fidSupplementalCategories, values.category);
  filter.setFieldString(info, g_fidPresentationFormat, values.presentationFormat);
  setCount(info, g_fidNumberOfLines, values.lines);
  setCount(info, g_fidNumberOfParagraphs, values.paragraphs);
  setCount(info, g_fidNumberOfSlides, values.slides);
  setCount(info, g_fidNumberOfNotes, values.notes);
  setCount(info, g_fidNumberOfHiddenSlides, values.hiddenSlides);
  setCount(info, g_fidNumberOfMMClips, values.multimediaClips);
  filter.setFieldString(info, g_fidDocumentContents, values.documentContents);
  filter.setFieldString(info, g_fidManager, values.manager);
  filter.setFieldString(info, g_fidCompany, values.company);
  info->setFieldBooleanValue(g_fidDirtyLinksContained, values.linksDirty != 0);
}

void setUserDefinedInfo(CFilterModule& filter, CListOf<CUserProperty>& list, const _GUID& field,
                        IAssetInformation* info) {
  CXString text;
  for (u32 i = 0; i < list.count; ++i) {
    if (i > 0) text += CXString("\r");
    text += list.elements[i].name + " : " + userValueText(list.elements[i]);
  }
  filter.setFieldString(info, field, text);
}

int setThumbnail(IOptions* options, CCompDocReader& reader, const _GUID& field, IAssetInformation* info) {
  const int size = readRasterFilterOptions(options, 0).thumbnailSize;
  IPixmap* thumbnail = nullptr;
  if (size < 0 || !reader.getPixmapFromSummaryInfo(unsigned(size), unsigned(size), &thumbnail)) return 0;
  info->setFieldPixmapValue(field, thumbnail);
  thumbnail->Release();
  return 1;
}

int commaToLinebreaks(const CXString& in, CXString* out) {
  u32 count = 0;
  const unsigned short* units = in.getUCharPtrReadOnly(&count);
  CXString lines;
  for (u32 i = 0; i < count; ++i) {
    if (units[i] != ',') {
      lines.append(&units[i], 1);
      continue;
    }
    const unsigned short lineBreak = '\r';
    lines.append(&lineBreak, 1);
    while (i + 1 < count && isLineBreakRun(units[i + 1])) ++i;
  }
  *out = lines;
  return 1;
}

int getSecurityString(int value, CXString* text) {
  static const struct {
    int level;
    u32 string;
  } kLevels[] = {{0, 404}, {1, 405}, {2, 406}, {4, 407}, {8, 408}};
  for (const auto& level : kLevels) {
    if (level.level == value) {
      *text = moduleString(level.string);
      return 1;
    }
  }
  return 0;
}
