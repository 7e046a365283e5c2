// The parse of DWF manifests and page descriptors (DWFParseInfo.h).

#include "DWFParseInfo.h"

#include <cstring>

namespace {

// Two expat handlers run one state machine kept in CParseInfo, and the same pair serves both kinds
// of document: the root element decides whether a manifest or a page descriptor is being read. The
// start handler moves into a state and stores attribute texts, and the end handler moves back out
// and closes a sheet's record. Depth and state carry over from one call to the next, so each
// document needs a fresh CParseInfo. After the parse, the caller takes the sheet lists or has
// fillDWFInfo turn the raw texts into a CDWFInfo.
constexpr double kInchesPerMillimetre = 0.03937007874015748;
constexpr double kInchesPerCentimetre = 0.39370078740157477;

// kOutside must stay 0, the value a new CParseInfo starts with. States 1 to 3 belong to a manifest
// and 10 to 12 to a page descriptor.
enum tState : int {
  kOutside = 0,
  kManifest = 1,
  kSections = 2,
  kPlotSection = 3,
  kPage = 10,
  kProperties = 11,
  kResources = 12,
};

bool endsWith(const char* name, const char* ending) {
  // The length test comes first, so that the pointer below cannot fall before the name. For
  // "dwf:Paper" and ":Paper" the comparison starts at 9 - 6 = 3, on the colon.
  const size_t length = std::strlen(name), endingLength = std::strlen(ending);
  return length >= endingLength && std::strcmp(name + length - endingLength, ending) == 0;
}

// The attribute named exactly `name`, when its value is not empty.
bool GetAttributeTextPtr(const XML_Char** attributes, const char* name, const char** value) {
  // Expat passes names and values alternately and ends the array with a null, hence the step of
  // two.
  for (const XML_Char** at = attributes; at && at[0] && at[1]; at += 2) {
    if (std::strcmp(at[0], name) == 0) {
      *value = at[1];
      // An attribute that is present but empty counts as missing, so callers may use *value only
      // after true.
      return at[1][0] != 0;
    }
  }
  return false;
}

// The property target of a name, or null for a name not taken.
CXString* propertyTarget(CParseInfo* info, const char* name) {
  struct tTarget {
    const char* name;
    CXString CParseInfo::*text;
  };
  // Several spellings lead to one field. When a sheet carries more than one of them, the last
  // non-empty value in document order stays.
  static const tTarget kTargets[] = {
      {"Author", &CParseInfo::author},
      {"author", &CParseInfo::author},
      {"Creator", &CParseInfo::creator},
      {"Keywords", &CParseInfo::keywords},
      {"Description", &CParseInfo::description},
      {"Copyright", &CParseInfo::copyright},
      {"CreationTime", &CParseInfo::creationTime},
      {"Creation Time", &CParseInfo::creationTime},
      {"sourceCreationTime", &CParseInfo::creationTime},
      {"ModificationTime", &CParseInfo::modificationTime},
      {"Modification Time", &CParseInfo::modificationTime},
      {"sourceModificationTime", &CParseInfo::modificationTime},
      {"Publisher", &CParseInfo::publisher},
      {"SourceFileName", &CParseInfo::fileName},
      {"FileName", &CParseInfo::fileName},
      {"Title", &CParseInfo::title},
  };
  for (const tTarget& target : kTargets) {
    if (std::strcmp(target.name, name) == 0) return &(info->*target.text);
  }
  return nullptr;
}

// Text that is empty or no number gives 0, so a sheet without a usable paper size ends up with
// width or height 0.
double numberOf(const CXString& text) {
  double value = 0;
  return text.stringToFloat(&value) ? value : 0;
}

void startInPage(CParseInfo* info, const char* name, const XML_Char** attributes) {
  const char* value = nullptr;
  // Paper is used up on the spot and changes no state. A missing or empty attribute leaves the
  // field as it was.
  if (info->depth == 1 && endsWith(name, ":Paper")) {
    if (GetAttributeTextPtr(attributes, "units", &value)) info->paperUnits = value;
    if (GetAttributeTextPtr(attributes, "width", &value)) info->paperWidth = value;
    if (GetAttributeTextPtr(attributes, "height", &value)) info->paperHeight = value;
  } else if (info->depth == 1 && endsWith(name, ":Properties")) {
    // Only the state changes here; the children, at depth 2, are then taken by the start handler's
    // own cases.
    info->state = kProperties;
  } else if (info->depth == 1 && endsWith(name, ":Resources")) {
    info->state = kResources;
  }
}

}  // namespace

void CParseInfo::endPage() {
  // Both lists grow together, even by empty texts, so that one index means the same sheet in each.
  // Skipping an empty reference would shift the later sheets.
  thumbnails.push_back(currentThumbnail);
  descriptors.push_back(currentDescriptor);
  // Cleared so that a section without a thumbnail or descriptor does not inherit the one before
  // it.
  currentThumbnail = "";
  currentDescriptor = "";
  state = kSections;
}

int CParseInfo::fillDWFInfo(CDWFInfo* out) const {
  out->author = author;
  out->application = creator;
  out->keywords = keywords;
  out->description = description;
  out->copyright = copyright;
  out->title = title;
  out->producer = publisher;
  out->creationTime = creationTime;
  out->modificationTime = modificationTime;
  out->fontNames = fontNames;
  // The file name stands in only when there is no title, and without its folders:
  // "plans/floor1.dwg" becomes "floor1.dwg".
  if (title.isEmpty() && !fileName.isEmpty()) {
    const std::string name = fileName.getUTF8String();
    const size_t slash = name.rfind('/');
    out->title = (slash == std::string::npos ? name : name.substr(slash + 1)).c_str();
  }
  // Units other than "mm" and "cm", missing ones included, are taken as inches. A width of 297
  // with "mm" gives about 11.69.
  double scale = 1;
  if (paperUnits.getUTF8String() == "mm") scale = kInchesPerMillimetre;
  if (paperUnits.getUTF8String() == "cm") scale = kInchesPerCentimetre;
  out->width = numberOf(paperWidth) * scale;
  out->height = numberOf(paperHeight) * scale;
  return 1;
}

void XMLCALL CParseInfo::parseXMLHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  CParseInfo* const info = static_cast<CParseInfo*>(user);
  // Counted before the tests, so that the root, coming from -1, is seen at depth 0.
  ++info->depth;
  const char* value = nullptr;
  const char* href = nullptr;
  switch (info->state) {
    case kOutside:
      if (info->depth == 0 && endsWith(name, ":Manifest")) info->state = kManifest;
      if (info->depth == 0 && endsWith(name, ":Page")) info->state = kPage;
      break;
    case kManifest:
      if (info->depth == 1 && endsWith(name, ":Sections")) info->state = kSections;
      break;
    case kSections:
      // A section of another type leaves the state alone, and its descendants lie deeper than 2,
      // so none of them can be taken for a section.
      if (info->depth == 2 && endsWith(name, ":Section") && GetAttributeTextPtr(attributes, "type", &value) &&
          std::strcmp(value, kDWFePlotSectionType) == 0) {
        ++info->sectionCount;
        info->state = kPlotSection;
      }
      break;
    case kPlotSection:
      // The section is at depth 2 and its resources at depth 4, so one enclosing element lies
      // between them, whose name is not checked.
      if (info->depth == 4 && endsWith(name, ":Resource") && GetAttributeTextPtr(attributes, "role", &value) &&
          GetAttributeTextPtr(attributes, "href", &href)) {
        if (std::strcmp(value, "thumbnail") == 0) info->currentThumbnail = href;
        if (std::strcmp(value, "descriptor") == 0) info->currentDescriptor = href;
      }
      break;
    case kPage:
      startInPage(info, name, attributes);
      break;
    case kProperties:
      // In this case href holds the property's value, not a reference.
      if (info->depth == 2 && endsWith(name, ":Property") && GetAttributeTextPtr(attributes, "name", &value) &&
          GetAttributeTextPtr(attributes, "value", &href)) {
        if (CXString* const target = propertyTarget(info, value)) *target = href;
      }
      break;
    case kResources:
      if (info->depth == 2 && endsWith(name, ":FontResource") &&
          GetAttributeTextPtr(attributes, "logfontName", &value))
        info->fontNames.push_back(CXString(value));
      break;
    default:
      break;
  }
}

void XMLCALL CParseInfo::parseXMLHandlerEnd(void* user, const XML_Char*) {
  CParseInfo* const info = static_cast<CParseInfo*>(user);
  // The tests use the state as it was on entry, so one end tag leaves at most one level.
  const int state = info->state;
  if ((state == kManifest || state == kPage) && info->depth == 0) info->state = kOutside;
  if (state == kSections && info->depth == 1) info->state = kManifest;
  // Elements inside the section close at depth 3 or more and pass without effect; only the
  // section's own end tag files the sheet.
  if (state == kPlotSection && info->depth == 2) info->endPage();
  if ((state == kProperties || state == kResources) && info->depth == 1) info->state = kPage;
  // Lowered last, because the tests above need the depth of the element that is closing, the same
  // number its start tag was judged by.
  --info->depth;
}
