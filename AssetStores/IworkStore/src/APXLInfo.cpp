// The property pass over an iWork document XML (APXLInfo.h).
//
// States, and what each does with a child element (counted: the element
// is only recorded as unrecognised, its children see the same state):
// - Keynote presentation (direct children): ":size" sets the document
//   size; ":slide-list", ":soundtrack-list", ":metadata" enter theirs.
// - Slide list / Workspace array (direct): ":slide" / ":workspace" open a
//   page, with empty per-page entries.
// - Slide (direct): ":page" and ":notes" page content, ":thumbnails",
//   "-placeholder", ":stylesheet". Workspace (direct): ":page-info", and
//   any other child holds text.
// - Pages document (direct): ":slprint-info" sets the size; metadata,
//   thumbnails, stylesheet, and the text containers of the body.
// - Numbers document (direct): ":workspace-array", ":metadata".
// - The inner states (text containers, paragraphs, images, media, data
//   holders, thumbnails, fonts, metadata items, geometry, table cells)
//   look at every depth; see childState.

#include "APXLInfo.h"

#include <cstring>

#include "CXMLReader.h"

namespace {

// The pass keeps one stack entry for each recognised open element, with one of these values in the
// entry's upper 16 bits. start() hands every new element to childState, which stores what it finds
// in the properties and names the state to push. A result of 0 leaves the element to the counter
// of the entry on top, and end() undoes whichever of the two happened. Characters are kept only
// while a paragraph is open. Slide and workspace texts move to the properties when the page
// closes; the text of a Pages document stays in bodyText after the pass.
enum tState : unsigned {
  kCounted = 0,  // no state of its own: the element is only counted
  kKeynotePresentation,
  kSlideList,
  kSlide,
  kPageContent,
  kPagesDocument,
  kNumbersDocument,
  kWorkspaceArray,
  kWorkspace,
  kPageInfo,
  kThumbnails,
  kStylesheet,
  kFontName,
  kTextContainer,
  kTextBody,
  kParagraph,
  kImage,
  kMedia,
  kMovie,
  kDataHolder,
  kPlaceholder,
  kDataSource,
  kMetadata,
  kMetadataItem,
  kGeometry,
};

// The lower 16 bits of a stack entry count the unrecognised elements open inside its state. With
// kSlide on top the entry is 0x00030000, and 0x00030002 once two nested unknown elements are open.
constexpr u32 kCounterMask = 0xFFFF;
// Bits of textFlags: the first lets characters() collect at all, the second sends the text to
// notesText instead of bodyText.
constexpr u8 kInParagraph = 1;
constexpr u8 kInNotes = 2;
constexpr u8 kKindImage = 1, kKindMedia = 2, kKindSoundtrack = 3;
// Shares mediaKind with the kinds above, so it has to stay outside the bits that addData keeps
// with 0x7F. An external movie has 0x82, which still selects kKindMedia.
constexpr u8 kExternalMovie = 0x80;
// Seconds from 1970-01-01 to 2001-01-01, the epoch of cell dates.
constexpr int64 kCellDateEpoch = 978307200;

// The namespaces of the three applications; the Keynote one is a prefix of
// the namespaces of its later versions ("keynote2").
constexpr const char* kKeynoteNamespace = "http://developer.apple.com/namespaces/keynote";
// rootFormat tests this one and the Numbers one as prefixes too, so a namespace that continues
// after them also matches.
constexpr const char* kPagesNamespace = "http://developer.apple.com/namespaces/sl";
constexpr const char* kNumbersNamespace = "http://developer.apple.com/namespaces/ls";

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Optional "-" and decimal digits; stops at the first other character.
int64 leadingInteger(const char* text) {
  // Text without digits gives 0, and a fraction is dropped: "86400.5" gives 86400.
  const bool negative = *text == '-';
  if (negative) ++text;
  int64 value = 0;
  // The bound is tested before each step, so value stays below about 2^44 and a long run of digits
  // can't overflow.
  for (; *text >= '0' && *text <= '9' && value < (int64(1) << 40); ++text) value = value * 10 + (*text - '0');
  return negative ? -value : value;
}

bool decimalOf(const char* text, double* value) {
  // On false the target is untouched, which is how ReadSizeFromAtts keeps the earlier size for an
  // empty attribute.
  if (!text || !*text) return false;
  CXString(text).stringToFloat(value);
  return true;
}

// A line break: CR unless the text already ends with one.
void appendLineBreak(std::string* text) {
  if (text->empty() || text->back() != '\r') *text += '\r';
}

// A paragraph's end: CR after a text that does not end a line already.
void endParagraph(std::string* text) {
  // An empty text stays empty, so empty paragraphs at the start of a page leave no CR, while
  // appendLineBreak does add one there.
  if (!text->empty() && text->back() != '\r' && text->back() != '\n') *text += '\r';
}

CXString textOf(const std::string& utf8) { return CXString(utf8.c_str()); }

// The entry is added to the list's last entry, or becomes its first one.
void addToLast(std::vector<CXString>* list, const CXString& entry) {
  // startPage opens an entry per page, so the last entry is the current page's. A Pages document
  // opens no pages, and its first item makes the single entry that collects all the others.
  if (list->empty()) list->push_back(CXString());
  appendStringAtList(&list->back(), entry);
}

}  // namespace

bool isNodeName(const char* name, const char* suffix) {
  const size_t length = std::strlen(name), suffixLength = std::strlen(suffix);
  // The length test comes first because a name shorter than the suffix would put the compared
  // address before its start. For "sf:size" and ":size" the comparison begins at offset 2.
  return length >= suffixLength && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

const char* GetAttributePointer(const char** attributes, const char* suffix) {
  // Attributes come from expat as name and value pointers in turn, ended by a null name, hence the
  // step of two.
  for (; attributes && attributes[0]; attributes += 2) {
    if (isNodeName(attributes[0], suffix)) return attributes[1];
  }
  return nullptr;
}

int ReadTextFromAttribute(const char** attributes, const char* suffix, CXString* list) {
  int found = 0;
  // Unlike GetAttributePointer this goes on after a match, so several attributes with the same
  // suffix and different prefixes are all added.
  for (; attributes && attributes[0]; attributes += 2) {
    if (!isNodeName(attributes[0], suffix)) continue;
    appendStringAtList(list, CXString(attributes[1]));
    found = 1;
  }
  return found;
}

void ReadSizeFromAtts(const char** attributes, double* width, double* height) {
  // Width and height are handled independently, so an element with only one of them changes only
  // that one. If several names match, the last one with a value wins.
  for (; attributes && attributes[0]; attributes += 2) {
    const char* const name = attributes[0];
    if (isNodeName(name, ":w") || isNodeName(name, ":page-width")) decimalOf(attributes[1], width);
    if (isNodeName(name, ":h") || isNodeName(name, ":page-height")) decimalOf(attributes[1], height);
  }
}

void ReadImageFromAtts(const char** attributes, std::vector<CXString>* list, bool isReference) {
  const char* const path = GetAttributePointer(attributes, ":path");
  // The path is checked before anything is built, so a display name alone never makes an entry.
  if (!path || !*path) return;
  // An external movie with path "a.mov" and display name "Clip" becomes "REF:a.mov:Clip".
  // getNextAssetFromPath takes this form apart again, so the two have to change together.
  CXString entry(isReference ? "REF:" : "");
  entry.append(CXString(path));
  const char* const displayName = GetAttributePointer(attributes, ":displayname");
  if (displayName && *displayName) entry.append(CXString(":") + displayName);
  addToLast(list, entry);
}

double UStringToFloat(const char* text) {
  if (!text) return 0;
  const bool negative = *text == '-';
  if (negative) ++text;
  double value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  // The point is matched literally, so the result doesn't depend on the locale. For "-12.5" the
  // first loop gives 12, this block adds 5 * 0.1, and the sign is applied at the return.
  if (*text == '.') {
    double scale = 0.1;
    for (++text; *text >= '0' && *text <= '9'; ++text, scale /= 10) value += (*text - '0') * scale;
  }
  if (*text == 'e') {
    ++text;
    const bool down = *text == '-';
    if (down) ++text;
    // Beyond a few hundred units the value is 0 or infinite anyway.
    for (unsigned exponent = 0; *text >= '0' && *text <= '9' && exponent < 400; ++text, ++exponent) {
      for (int unit = *text - '0'; unit > 0; --unit) value = down ? value / 10 : value * 10;
    }
  }
  return negative ? -value : value;
}

u32 rootFormat(const char* name, const char** attributes) {
  // The prefix is whatever the document chose, so the format is decided by the namespace bound to
  // it: for "key:presentation" the attribute "xmlns:key" is looked up. This needs a parser that
  // leaves names unexpanded and passes xmlns attributes on.
  const char* const colon = std::strchr(name, ':');
  if (!colon) return kiWorkNone;
  const std::string declaration = "xmlns:" + std::string(name, size_t(colon - name));
  const char* space = nullptr;
  for (const char** attribute = attributes; attribute && attribute[0]; attribute += 2) {
    if (declaration == attribute[0]) space = attribute[1];
  }
  if (!space) return kiWorkNone;
  // Name and namespace must both fit. A Keynote namespace on any other root element falls through
  // to the tests below and ends as kiWorkNone.
  if (startsWith(space, kKeynoteNamespace) && isNodeName(name, ":presentation")) return kiWorkKeynote;
  if (!isNodeName(name, ":document")) return kiWorkNone;
  if (startsWith(space, kPagesNamespace)) return kiWorkPages;
  if (startsWith(space, kNumbersNamespace)) return kiWorkNumbers;
  return kiWorkNone;
}

// ---- The state

CAPXLInfo::CAPXLInfo(CiWorkProperties* receiving) : properties(receiving) {}
CAPXLInfo::~CAPXLInfo() = default;

// Makes the object ready for another pass. The reader set by setReader and the pointer to the
// properties are kept.
void CAPXLInfo::reset() {
  nodeStack.clear();
  pageCount = 0;
  collectText = 1;
  bodyText.clear();
  notesText.clear();
  metadataTarget = nullptr;
  textFlags = 0;
  mediaKind = 0;
  currentRow = 0;
  newRow = 0;
  properties->reset();
}

// The counter starts at 0, which marks the next element opened as a direct child of this state.
void CAPXLInfo::appendNode(unsigned state) { nodeStack.push_back(u32(state) << 16); }

void CAPXLInfo::removeNode() {
  if (!nodeStack.empty()) nodeStack.pop_back();
}

void CAPXLInfo::addSeparator() {
  // The first cell of an empty text gets no separator, and a pending row wins over the TAB. Cells
  // "a" and "b", a new row, then "c" give "a\tb\rc".
  if (!bodyText.empty()) bodyText += newRow ? '\r' : '\t';
  newRow = 0;
}

void CAPXLInfo::AddCellText(const char* text) {
  addSeparator();
  // A null text still leaves its separator in a text already begun, so an empty cell keeps its
  // column. dataSourceChild also relies on this when the cell's text follows later as paragraphs.
  if (text) bodyText += text;
}

void CAPXLInfo::AddCellDate(const char* value) {
  addSeparator();
  // "2009-03-14T10:00:00" gives "2009-03-14". Without a "T" the value is read as a number of
  // seconds.
  if (const char* const t = std::strchr(value, 'T')) {
    bodyText.append(value, size_t(t - value));
    return;
  }
  const int64 seconds = leadingInteger(value) + kCellDateEpoch;
  // The conversion takes an unsigned 32-bit time, so a date outside that range adds no text,
  // though its separator is already written. The value "0" becomes 978307200, which is in range.
  if (seconds < 0 || seconds > int64(0xFFFFFFFF)) return;
  bodyText += CXString(unsigned(seconds)).getUTF8String();
}

void CAPXLInfo::SetCurrentCell(int row, int) {
  // newRow is only raised here, never cleared, so a row change stays pending until addSeparator
  // uses it. currentRow starts at 0, so cells of row 0 at the start cause no break.
  if (u32(row) != currentRow) newRow = 1;
  currentRow = u32(row);
}

void CAPXLInfo::SetBeginRow() { newRow = 1; }

// ---- Elements

void CAPXLInfo::startRoot(const char* name, const char** attributes) {
  // The version is added before the format is known, so it is kept even for a root that isn't
  // recognised.
  ReadTextFromAttribute(attributes, ":version", &properties->version);
  const u32 format = rootFormat(name, attributes);
  // Nothing is pushed for an unknown root, so the stack stays empty and start() tries the next
  // element as a root as well.
  if (format == kiWorkNone) return;
  properties->format = format;
  appendNode(format == kiWorkKeynote ? kKeynotePresentation
                                     : format == kiWorkPages ? kPagesDocument : kNumbersDocument);
}

void CAPXLInfo::start(const char* name, const char** attributes) {
  if (nodeStack.empty()) {
    startRoot(name, attributes);
    return;
  }
  // This reference is valid only until appendNode, since a push can move the vector's storage. The
  // branches below either push or change top, not both.
  u32& top = nodeStack.back();
  const unsigned state = top >> 16;
  // A counter of 0 means that no unrecognised element lies between this one and the state's own
  // element. Under an unknown child of a Pages document, ":metadata" is therefore not direct and
  // is ignored.
  const unsigned next = childState(state, (top & kCounterMask) == 0, name, attributes);
  if (next) {
    appendNode(next);
  } else if ((top & kCounterMask) == kCounterMask) {
    // Deeper than the counter can follow: the pass ends here.
    if (m_reader) m_reader->stopParsing();
  } else {
    // The matching end() takes this one back. One more step at the mask's value would carry into
    // the state bits, which is why that case is handled first.
    ++top;
  }
}

void CAPXLInfo::startPage(bool withSize) {
  ++pageCount;
  CiWorkProperties& p = *properties;
  // Each list gains an empty entry even if the page has no such item, so that entry n belongs to
  // page n in all of them. Texts and notes get theirs in endState.
  for (std::vector<CXString>* list : {&p.thumbnails, &p.images, &p.media, &p.fonts}) list->push_back(CXString());
  // A slide starts with the document size read so far, and its own geometry may replace it later.
  // Workspaces add no sizes.
  if (withSize) {
    p.pageWidths.push_back(p.width);
    p.pageHeights.push_back(p.height);
  }
}

void CAPXLInfo::addData(const char** attributes) {
  // The external bit is masked off so that it can't hide the kind: an external movie in the
  // soundtrack list has 0x83 and still goes to the soundtracks.
  switch (mediaKind & 0x7F) {
    case kKindImage:
      ReadImageFromAtts(attributes, &properties->images, false);
      break;
    case kKindMedia:
      ReadImageFromAtts(attributes, &properties->media, (mediaKind & kExternalMovie) != 0);
      break;
    case kKindSoundtrack:
      // Soundtracks belong to the document, not to a page, so the paths go into one list without
      // display names.
      ReadTextFromAttribute(attributes, ":path", &properties->soundtracks);
      break;
    default:
      break;
  }
}

unsigned CAPXLInfo::commonChild(const char* name) {
  if (isNodeName(name, ":image")) return kImage;
  if (isNodeName(name, ":media")) {
    // Plain assignment also clears the external bit and the soundtrack kind that the presentation
    // level sets.
    mediaKind = kKindMedia;
    return kMedia;
  }
  return 0;
}

unsigned CAPXLInfo::dataSourceChild(bool direct, const char* name, const char** attributes) {
  // Row information is taken only from direct children, and before any text is added, because the
  // separator of this very cell depends on it. An element with a ":ct" attribute begins a row and
  // its ":row" isn't looked at.
  if (direct) {
    if (GetAttributePointer(attributes, ":ct")) {
      SetBeginRow();
    } else if (const char* const row = GetAttributePointer(attributes, ":row")) {
      SetCurrentCell(int(leadingInteger(row)), 0);
    }
  }
  // Other cells carry their content in an attribute, and the first of date, ":value" and ":v"
  // found is used. They are only counted, so elements nested in them are still examined by this
  // state.
  if (!isNodeName(name, ":cell-text") && !isNodeName(name, ":ct")) {
    if (const char* const date = GetAttributePointer(attributes, ":cell-date")) {
      AddCellDate(date);
    } else if (const char* const value = GetAttributePointer(attributes, ":value")) {
      AddCellText(value);
    } else if (const char* const v = GetAttributePointer(attributes, ":v")) {
      AddCellText(v);
    }
    return 0;
  }
  const char* text = GetAttributePointer(attributes, ":string");
  if (!text) text = GetAttributePointer(attributes, ":s");
  // Called even with a null text: the separator has to be written before the nested paragraphs add
  // theirs.
  AddCellText(text);
  // With the text in an attribute the children are only counted; otherwise the container state
  // collects the cell's paragraphs into bodyText.
  return text ? kCounted : kTextContainer;
}

// Stores what the element carries and picks the state for its children. Recorded elements often
// return 0 too, because their attributes held all that was wanted.
unsigned CAPXLInfo::childState(unsigned state, bool direct, const char* name, const char** attributes) {
  CiWorkProperties& p = *properties;
  switch (state) {
    case kKeynotePresentation:
      if (!direct) return 0;
      // Set for every direct child, so that kMedia, when entered from the soundtrack list, files
      // its data under soundtracks. Images and media on slides set their own kind later.
      mediaKind = kKindSoundtrack;
      if (isNodeName(name, ":size")) ReadSizeFromAtts(attributes, &p.width, &p.height);
      if (isNodeName(name, ":slide-list")) return kSlideList;
      if (isNodeName(name, ":soundtrack-list")) return kMedia;
      if (isNodeName(name, ":metadata")) return kMetadata;
      return 0;
    case kSlideList:
      if (!direct || !isNodeName(name, ":slide")) return 0;
      // Has to run before the slide's children are seen, since they write into the last entry of
      // each list.
      startPage(true);
      return kSlide;
    case kWorkspaceArray:
      if (!direct || !isNodeName(name, ":workspace")) return 0;
      startPage(false);
      return kWorkspace;
    case kSlide:
      if (!direct) return 0;
      // Clears the notes flag left by an earlier ":notes" sibling; otherwise later text of the
      // slide would go to the notes.
      textFlags = 0;
      if (isNodeName(name, ":page")) return kPageContent;
      if (isNodeName(name, ":thumbnails")) return kThumbnails;
      if (isNodeName(name, "-placeholder")) return kPlaceholder;
      if (isNodeName(name, ":stylesheet")) return kStylesheet;
      if (isNodeName(name, ":notes")) {
        // Notes are read by the same state as the page itself, and only this flag tells their text
        // apart.
        textFlags = kInNotes;
        return kPageContent;
      }
      return 0;
    case kPageContent:
      if (isNodeName(name, ":text-storage")) return kTextContainer;
      // Restricted to direct children so that the geometry of an object on the slide doesn't
      // replace the slide's size.
      if (direct && isNodeName(name, ":geometry")) return kGeometry;
      return commonChild(name);
    case kPagesDocument:
      if (!direct) return 0;
      // The size is all that is needed here, so the element is then only counted.
      if (isNodeName(name, ":slprint-info")) ReadSizeFromAtts(attributes, &p.width, &p.height);
      if (isNodeName(name, ":metadata")) return kMetadata;
      if (isNodeName(name, ":thumbnails")) return kThumbnails;
      if (isNodeName(name, ":stylesheet")) return kStylesheet;
      if (isNodeName(name, ":text-storage") || isNodeName(name, ":headers") || isNodeName(name, ":footers") ||
          isNodeName(name, ":drawables")) {
        return kTextContainer;
      }
      return 0;
    case kNumbersDocument:
      if (!direct) return 0;
      if (isNodeName(name, ":workspace-array")) return kWorkspaceArray;
      if (isNodeName(name, ":metadata")) return kMetadata;
      return 0;
    case kWorkspace:
      if (!direct) return 0;
      // As for slides, each child begins with clean flags, and cell and paragraph text goes to the
      // body.
      textFlags = 0;
      return isNodeName(name, ":page-info") ? kPageInfo : kTextContainer;
    case kPageInfo:
      if (isNodeName(name, ":datasource")) return kDataSource;
      return commonChild(name);
    case kPlaceholder:
      if (isNodeName(name, ":text-storage")) return kTextContainer;
      return commonChild(name);
    case kThumbnails:
      if (isNodeName(name, ":data")) {
        if (const char* const path = GetAttributePointer(attributes, ":path")) {
          if (p.thumbnails.empty()) p.thumbnails.push_back(CXString());
          // Replaced, not added: with several thumbnails the last path found is kept.
          p.thumbnails.back() = CXString(path);
        }
      }
      return 0;
    case kStylesheet:
      if (isNodeName(name, ":filtered-image")) return kImage;
      if (isNodeName(name, ":media")) return kMedia;
      if (isNodeName(name, ":fontName")) return kFontName;
      return 0;
    case kFontName:
      if (isNodeName(name, ":string")) {
        if (p.fonts.empty()) p.fonts.push_back(CXString());
        ReadTextFromAttribute(attributes, ":string", &p.fonts.back());
      }
      return 0;
    case kTextContainer:
      if (isNodeName(name, ":text-body")) return kTextBody;
      if (isNodeName(name, ":section-drawables")) {
        double sum = 0;
        for (const char** attribute = attributes; attribute[0]; attribute += 2) {
          double value = 0;
          // The range test keeps the conversion to an integer defined for absurd values. Text that
          // can't be a page number is thereby ignored.
          if ((isNodeName(attribute[0], ":page-start") || isNodeName(attribute[0], ":page-count")) &&
              decimalOf(attribute[1], &value) && value > -1e9 && value < 1e9) {
            // Adding a half rounds to the nearest page for positive values, so 2.6 counts as 3.
            sum += double(int64(value + 0.5));
          }
        }
        // The count only grows, so the section reaching furthest decides: page-start 3 and
        // page-count 2 raise a count of 4 to 5. The upper limit guards the conversion to 32 bits.
        if (sum > double(pageCount) && sum < 4294967296.0) pageCount = u32(sum);
        return 0;
      }
      return commonChild(name);
    case kTextBody:
      if (!isNodeName(name, ":p")) return 0;
      // Or-ed in, so that a paragraph inside notes keeps kInNotes.
      textFlags |= kInParagraph;
      return kParagraph;
    case kParagraph:
      if (isNodeName(name, ":lnbr")) appendLineBreak((textFlags & kInNotes) ? &notesText : &bodyText);
      return 0;
    case kImage: {
      // ":unfiltered" counts at any depth, ":binary" only directly below the image.
      const bool holder = isNodeName(name, ":unfiltered") || (direct && isNodeName(name, ":binary"));
      // Set before a data holder can be entered, because an image inside a media element would
      // otherwise be filed as media.
      mediaKind = kKindImage;
      return holder ? kDataHolder : kCounted;
    }
    case kMedia:
      if (isNodeName(name, ":external-movie")) {
        mediaKind |= kExternalMovie;
        return kDataHolder;
      }
      if (isNodeName(name, ":self-contained-movie")) {
        // An external movie seen earlier may have left the bit set, and it would put "REF:" before
        // a file that is in the package.
        mediaKind &= u8(~kExternalMovie);
        return kMovie;
      }
      if (isNodeName(name, ":image-media")) {
        mediaKind &= u8(~kExternalMovie);
        return kImage;
      }
      return 0;
    case kMovie:
      return isNodeName(name, ":other-datas") ? kDataHolder : kCounted;
    case kDataHolder:
      if (isNodeName(name, ":data") || isNodeName(name, ":main-movie-data")) addData(attributes);
      return 0;
    case kDataSource:
      return dataSourceChild(direct, name, attributes);
    case kMetadata:
      if (!direct) return 0;
      if (isNodeName(name, ":title")) metadataTarget = &p.title;
      if (isNodeName(name, ":keywords")) metadataTarget = &p.keywords;
      if (isNodeName(name, ":authors")) metadataTarget = &p.authors;
      if (isNodeName(name, ":comment")) metadataTarget = &p.comment;
      if (isNodeName(name, ":copyright")) metadataTarget = &p.copyright;
      return kMetadataItem;
    case kMetadataItem:
      if (isNodeName(name, ":string") && metadataTarget) {
        ReadTextFromAttribute(attributes, ":string", metadataTarget);
        // The target is used up by the first string, so further strings of the item, or of a
        // following item with an unknown name, aren't added to it.
        metadataTarget = nullptr;
      }
      return 0;
    case kGeometry:
      // Before the first page pageCount - 1 would wrap around, so there must be a page.
      if (isNodeName(name, ":size") && pageCount > 0) {
        const char* const w = GetAttributePointer(attributes, ":w");
        const char* const h = GetAttributePointer(attributes, ":h");
        const size_t page = pageCount - 1;
        if (w && h) {
          // "0" means that the size already there stays: with a document size of 1024 by 768, w
          // "0" and h "600" give 1024 by 600. The index is checked because section drawables can
          // raise pageCount beyond the size lists.
          if (std::strcmp(w, "0") != 0 && page < p.pageWidths.size()) p.pageWidths[page] = UStringToFloat(w);
          if (std::strcmp(h, "0") != 0 && page < p.pageHeights.size()) p.pageHeights[page] = UStringToFloat(h);
        }
      }
      return 0;
    default:
      return 0;
  }
}

void CAPXLInfo::endState(unsigned state) {
  if (state == kParagraph) {
    // A paragraph of notes closes the notes text and stays in the notes,
    // so that every paragraph of a note reaches it.
    endParagraph((textFlags & kInNotes) ? &notesText : &bodyText);
    textFlags &= u8(~kInParagraph);
  } else if (state == kSlide || state == kWorkspace) {
    // Both are pushed even when empty, to stay in step with the per-page lists of startPage.
    // Clearing the buffers afterwards also lets the next page's first cell start without a
    // separator.
    properties->texts.push_back(textOf(bodyText));
    properties->notes.push_back(textOf(notesText));
    bodyText.clear();
    notesText.clear();
  }
}

void CAPXLInfo::end() {
  if (nodeStack.empty()) return;
  u32& top = nodeStack.back();
  // While the counter isn't 0, the element closing is an unrecognised one. XML elements close in
  // reverse order of opening, so no name has to be compared.
  if (top & kCounterMask) {
    --top;
    return;
  }
  const unsigned state = top >> 16;
  endState(state);
  removeNode();
}

void CAPXLInfo::characters(const char* text, int length) {
  // Outside paragraphs the characters are mostly layout whitespace and are dropped. Elements
  // nested in a paragraph leave the flag set, so their text is kept.
  if (!(textFlags & kInParagraph) || length <= 0) return;
  if (textFlags & kInNotes) {
    notesText.append(text, size_t(length));
  } else if (collectText) {
    // Appended by length, since expat may deliver one run of text in several pieces and doesn't
    // end them with a null. collectText stops only this text, not notes, cells or line breaks.
    bodyText.append(text, size_t(length));
  }
}

void ParseHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  // The user value must have been stored as a CAPXLInfo pointer, because a cast from void* can't
  // adjust the address of another type.
  static_cast<CAPXLInfo*>(user)->start(name, attributes);
}

void ParseHandlerEnd(void* user, const XML_Char*) { static_cast<CAPXLInfo*>(user)->end(); }

void ParseHandlerData(void* user, const XML_Char* text, int length) {
  static_cast<CAPXLInfo*>(user)->characters(text, length);
}
