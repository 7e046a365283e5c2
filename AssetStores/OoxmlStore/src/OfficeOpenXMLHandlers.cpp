// The handlers of content types, document properties and document text
// (OfficeOpenXMLHandlers.h).

#include "OfficeOpenXMLHandlers.h"

#include <cmath>
#include <iterator>

#include "CXString.h"
#include "OfficeOpenXMLDate.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPartReader.h"

namespace {

// Callbacks for an expat-style parser that share one COXMLInfo, handed through the user pointer. A
// start handler classifies an element by the node on top of the stack and pushes a code; the data
// handlers gather characters; the end handlers act on the code on top and then pop it. The content
// type handler instead compares entries with the main part's name, which therefore has to be known
// before that part is parsed.
COXMLInfo* infoOf(void* user) { return static_cast<COXMLInfo*>(user); }

// ---- Content types

constexpr u32 kNodeTypes = 1;

// The main content types of the document kinds of Override entries.
const struct {
  const char* contentType;
  int kind;
} kMainContentTypes[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", kOXMLKindWordDocument},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", kOXMLKindWordDocument},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", kOXMLKindWordTemplate},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", kOXMLKindWordTemplate},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", kOXMLKindWorkbook},
    {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", kOXMLKindWorkbook},
    {"application/vnd.ms-excel.sheet.binary.macroEnabled.main", kOXMLKindWorkbook},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", kOXMLKindWorkbookTemplate},
    {"application/vnd.ms-excel.template.macroEnabled.main+xml", kOXMLKindWorkbookTemplate},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", kOXMLKindPresentation},
    {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", kOXMLKindPresentation},
    {"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml", kOXMLKindPresentationTemplate},
    {"application/vnd.ms-powerpoint.template.macroEnabled.main+xml", kOXMLKindPresentationTemplate},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", kOXMLKindSlideShow},
};

// The content types of Default entries, which name the main part by its
// extension.
const struct {
  const char* contentType;
  int kind;
} kDefaultContentTypes[] = {
    {"application/vnd.ms-package.xps-fixeddocumentsequence+xml", kOXMLKindXPSDocument},
    {"application/vnd.ms-excel.sheet.binary.macroEnabled.main", kOXMLKindWorkbook},
};

// The first row whose type equals the whole string wins. Without a match *kind keeps its value, so
// an unrelated entry does not undo a kind found earlier. A template, because the two tables have
// different unnamed row types and lengths.
template <typename Table>
void takeKind(const Table& table, const CXString& contentType, int* kind) {
  for (const auto& entry : table) {
    if (contentType != CXString(entry.contentType)) continue;
    *kind = entry.kind;
    return;
  }
}

void readOverride(COXMLInfo* info, const XML_Char** attributes) {
  CXString partName, contentType;
  ReadTextFromAttribute(attributes, "PartName", &partName);
  // Part names in the content types part begin with a slash while mainPart is compared without
  // one: "/word/document.xml" becomes "word/document.xml". The second argument is a length, hence
  // one less than the whole.
  if (partName.startsWith(CXString("/"), kStringCompareExact)) partName = partName.substring(1, partName.length() - 1);
  if (partName != info->mainPart) return;
  ReadTextFromAttribute(attributes, "ContentType", &contentType);
  takeKind(kMainContentTypes, contentType, &info->kind);
}

void readDefault(COXMLInfo* info, const XML_Char** attributes) {
  CXString extension, contentType;
  ReadTextFromAttribute(attributes, "Extension", &extension);
  // The extension comes without its dot and is tested as a plain ending: "bin" fits
  // "xl/workbook.bin". A common extension such as "xml" may fit too, but its type is not in the
  // table, so the kind stays.
  if (!info->mainPart.endsWith(extension, kStringCompareExact)) return;
  ReadTextFromAttribute(attributes, "ContentType", &contentType);
  takeKind(kDefaultContentTypes, contentType, &info->kind);
}

// ---- Properties

enum : u32 {
  // These codes go on the same stack as the kOXMLNode values, so they must stay distinct from
  // them.
  kNodeCore = 10,
  kNodeTitle = 11,
  kNodeSubject = 12,
  kNodeCreator = 13,
  kNodeKeywords = 14,
  kNodeDescription = 15,
  kNodeRevision = 16,
  kNodeCreated = 17,
  kNodeModified = 18,
  kNodeLastPrinted = 19,
  kNodeCategory = 20,
  kNodeContentStatus = 21,
  kNodeLastModifiedBy = 22,
  kNodeExtended = 30,
  kNodePages = 31,
  kNodeWords = 32,
  kNodeParagraphs = 33,
  kNodeCharacters = 34,
  kNodeApplication = 35,
  kNodeAppVersion = 36,
};

struct tNodeName {
  const char* name;
  u32 code;
};

// Matched by the end of the name, in this order.
constexpr tNodeName kCoreNodes[] = {
    {"title", kNodeTitle},
    {"subject", kNodeSubject},
    {"creator", kNodeCreator},
    {"keywords", kNodeKeywords},
    {"description", kNodeDescription},
    {"lastModifiedBy", kNodeLastModifiedBy},
    {"revision", kNodeRevision},
    {"category", kNodeCategory},
    {"contentStatus", kNodeContentStatus},
    {"lastPrinted", kNodeLastPrinted},
    {"created", kNodeCreated},
    {"modified", kNodeModified},
};
// Matched by the exact name.
constexpr tNodeName kExtendedNodes[] = {
    {"Pages", kNodePages},           {"Slides", kNodePages},          {"Words", kNodeWords},
    {"Paragraphs", kNodeParagraphs}, {"Characters", kNodeCharacters}, {"Application", kNodeApplication},
    {"AppVersion", kNodeAppVersion},
};

// The matcher decides how strict the lookup is. With isNodeNameEnd a prefixed name such as
// "dc:title" is found under "title". The first matching row wins, so a name that is the ending of
// another would have to stand after it.
template <typename Match>
u32 codeOfName(const tNodeName* table, size_t count, const XML_Char* name, Match matches) {
  for (size_t i = 0; i < count; ++i) {
    if (matches(name, table[i].name)) return table[i].code;
  }
  return kOXMLNodeIgnored;
}

u32 propertiesNodeOf(u32 top, const XML_Char* name) {
  switch (top) {
    case kOXMLNodeNone:
      // Tested before "Properties", which is also the ending of "coreProperties"; the other way
      // round a core part would be read with the extended names.
      if (isNodeNameEnd(name, "coreProperties")) return kNodeCore;
      return isNodeNameEnd(name, "Properties") ? u32(kNodeExtended) : u32(kOXMLNodeIgnored);
    case kNodeCore:
      return codeOfName(kCoreNodes, std::size(kCoreNodes), name, isNodeNameEnd);
    case kNodeExtended:
      return codeOfName(kExtendedNodes, std::size(kExtendedNodes), name, isNodeName);
    default:
      // An element inside a property, or inside an ignored element, gets a code that no field
      // answers to, so its text is not stored.
      return kOXMLNodeUnknown;
  }
}

// Whether the text is a decimal number: an optional sign, digits with at
// most one "." or "," among them, at least one digit.
bool isDecimalNumber(const CXString& text) {
  u32 digits = 0, separators = 0;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit >= '0' && unit <= '9') {
      ++digits;
    } else if (unit == '.' || unit == ',') {
      ++separators;
    } else if (!(i == 0 && (unit == '-' || unit == '+'))) {
      return false;
    }
  }
  // Both separator signs share one count, so "1,234.5" is refused, as are an empty text and a lone
  // ".". "-.5" passes.
  return digits > 0 && separators <= 1;
}

// The number rounded half up; unchanged when the text is no number or the
// rounded value does not fit.
void storeCount(CXString text, u32* field) {
  text.trim();
  double value = 0;
  if (!isDecimalNumber(text) || !text.stringToFloat(&value)) return;
  // 2.5 gives 3 and -0.5 gives 0; -0.6 gives -1, which the range test refuses.
  const double rounded = std::floor(value + 0.5);
  // Written as a negated range so that a NaN is refused too. Converting a double outside the range
  // of u32 would be undefined behaviour.
  if (!(rounded >= 0 && rounded <= 4294967295.0)) return;
  *field = u32(rounded);
}

// A text that stringToDate cannot read leaves the field as it was. The text is taken by value
// because it is trimmed here.
void storeDate(CXString text, u32* field) {
  text.trim();
  unsigned seconds = 0;
  if (stringToDate(text, &seconds)) *field = seconds;
}

CXString* textFieldOf(COpenXMLProperties* properties, u32 code) {
  switch (code) {
    case kNodeTitle: return &properties->title;
    case kNodeSubject: return &properties->subject;
    case kNodeCreator: return &properties->author;
    case kNodeLastModifiedBy: return &properties->lastAuthor;
    case kNodeKeywords: return &properties->keywords;
    case kNodeDescription: return &properties->description;
    case kNodeCategory: return &properties->category;
    case kNodeContentStatus: return &properties->contentStatus;
    case kNodeApplication: return &properties->application;
    case kNodeAppVersion: return &properties->applicationVersion;
    default: return nullptr;
  }
}

u32* dateFieldOf(COpenXMLProperties* properties, u32 code) {
  switch (code) {
    case kNodeCreated: return &properties->created;
    case kNodeModified: return &properties->modified;
    case kNodeLastPrinted: return &properties->printed;
    default: return nullptr;
  }
}

u32* countFieldOf(COpenXMLProperties* properties, u32 code) {
  switch (code) {
    case kNodeRevision: return &properties->revision;
    // Slides reach this field as well: the extended table gives "Slides" and "Pages" the same
    // code, so the later of the two in a part wins.
    case kNodePages: return &properties->pages;
    case kNodeWords: return &properties->words;
    case kNodeParagraphs: return &properties->paragraphs;
    case kNodeCharacters: return &properties->characters;
    default: return nullptr;
  }
}

// The three lookups cover separate codes, and null means the code is not of that sort. Codes of
// roots and ignored elements get null from all three and store nothing. An empty text still
// overwrites a text field, while counts and dates keep their value.
void storeProperty(COpenXMLProperties* properties, u32 code, const CXString& text) {
  if (CXString* const field = textFieldOf(properties, code)) {
    *field = text;
  } else if (u32* const date = dateFieldOf(properties, code)) {
    storeDate(text, date);
  } else if (u32* const count = countFieldOf(properties, code)) {
    storeCount(text, count);
  }
}

}  // namespace

u32 nodeIfNameEnds(const XML_Char* name, const char* suffix, u32 code, u32 otherwise) {
  return isNodeNameEnd(name, suffix) ? code : otherwise;
}

u32 nodeIfNamed(const XML_Char* name, const char* wanted, u32 code, u32 otherwise) {
  return isNodeName(name, wanted) ? code : otherwise;
}

// Entries are not pushed, so the top stays kNodeTypes from one entry to the next. Until an element
// ending in "Types" is seen, nothing is read. When several entries fit the main part, the last one
// with a listed type sets the kind.
void XMLCALL ParseContentTypesHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  COXMLInfo* const info = infoOf(user);
  const u32 top = info->topNode();
  if (top == kOXMLNodeNone) {
    if (isNodeNameEnd(name, "Types")) info->pushNode(kNodeTypes);
    return;
  }
  if (top != kNodeTypes) return;
  if (isNodeNameEnd(name, "Override")) {
    readOverride(info, attributes);
  } else if (isNodeNameEnd(name, "Default")) {
    readDefault(info, attributes);
  }
}

void XMLCALL ParsePropertiesHandlerStart(void* user, const XML_Char* name, const XML_Char**) {
  COXMLInfo* const info = infoOf(user);
  // A property's value is the text inside its own element: the layout's
  // white space before it (a part written with indented lines) is not.
  info->flushText();
  // Cleared after the flush, or characters still pending would turn up in the new element's text.
  info->accumulator() = CXString();
  // Ignored elements are pushed too, since the end handler pops once for each element.
  info->pushNode(propertiesNodeOf(info->topNode(), name));
}

void XMLCALL ParsePropertiesHandlerEnd(void* user, const XML_Char*) {
  COXMLInfo* const info = infoOf(user);
  info->flushText();
  // The code on top still belongs to the ending element, so storing has to come before popLevel.
  // For a revision element holding "4" the top is 16 and the revision becomes 4. Without a
  // properties object the text is dropped but the stack still unwinds.
  if (info->properties) storeProperty(info->properties, info->topNode(), info->accumulator());
  info->accumulator() = CXString();
  info->popLevel();
}

// Gathers under any node, ignored ones included; the end handler decides whether the text is kept.
void XMLCALL ParsePropertiesHandlerData(void* user, const XML_Char* text, int length) {
  infoOf(user)->addCharacterData(text, length, false);
}

void XMLCALL ParseGeneralHandlerData(void* user, const XML_Char* text, int length) {
  COXMLInfo* const info = infoOf(user);
  if (info && info->topNode() == kOXMLNodeText) info->addCharacterData(text, length, true);
}

void XMLCALL ParseGeneralHandlerEnd(void* user, const XML_Char*) {
  COXMLInfo* const info = infoOf(user);
  if (!info) return;
  // Only an element that info reports as recognised triggers an action; the popLevel below runs
  // for the others too, keeping the depth in step with the document.
  if (info->endsRecognised()) {
    switch (info->topNode()) {
      case kOXMLNodeMedia:
        // The target is renamed only when both id and name were found. Both are cleared either
        // way, so half a pair cannot join with the next media element.
        if (!info->mediaId.isEmpty() && !info->mediaName.isEmpty()) {
          info->partRelations.setTargetName(info->mediaId, info->mediaName);
        }
        info->mediaId = CXString();
        info->mediaName = CXString();
        break;
      case kOXMLNodeSharedString:
        info->addSharedString();
        break;
      case kOXMLNodeParagraph:
        // Ends the paragraph with a CR, also when it held no text.
        info->addTextChar('\r', 0);
        break;
      default:
        break;
    }
  }
  info->popLevel();
}
