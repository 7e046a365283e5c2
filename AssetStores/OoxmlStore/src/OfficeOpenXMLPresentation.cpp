// Presentations (OfficeOpenXMLPresentation.h).

#include "OfficeOpenXMLPresentation.h"

#include <cstring>

#include "CXString.h"
#include "OfficeOpenXMLHandlers.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPartReader.h"

namespace {

// Kinds of open element on the node stack that nodeOf and slideNodeOf switch on. They share that
// stack and those switches with the kOXMLNode values, so a new value here must differ from each of
// those too.
enum : u32 {
  kNodePresentation = 200,
  kNodeSlideList = 201,
  kNodeSlide = 202,  // a slide or notes slide
  kNodeSlideContent = 203,
  kNodeTextBody = 205,
  kNodeTransition = 206,
  kNodeMaster = 250,
  kNodeTextStyles = 251,
};

// Slide sizes are divided by this: a cx of 9144000 gives 10 inches, a cy of 6858000 gives 7.5.
constexpr double kEMUsPerInch = 914400;

// A size attribute in EMUs: its field is left when the value has no digit.
void readSlideSize(const XML_Char** attributes, const char* name, double* inches) {
  CXString value;
  ReadTextFromAttribute(attributes, name, &value);
  const std::string text = value.getUTF8String();
  // Without this test an absent or unreadable attribute would overwrite a size that is already
  // known.
  if (text.find_first_of("0123456789") == std::string::npos) return;
  *inches = UStringToFloat(text.c_str()) / kEMUsPerInch;
}

// Turns one entry of the slide list into a part path and a slide id. An entry whose relationship
// cannot be found is passed over, so it gets no page record and the slides after it move up by one
// page index.
void readSlideEntry(COXMLInfo* info, const XML_Char** attributes) {
  CXString relationId, id, target;
  // The colon restricts the match to a prefixed attribute such as "r:id"; the plain "id" holds the
  // slide id, not a relationship id.
  ReadTextFromAttribute(attributes, ":id", &relationId);
  ReadTextFromAttribute(attributes, "id", &id);
  if (!info->partRelations.getTarget(relationId, 0, &target, nullptr)) return;
  try {
    info->parts.push_back({target, id});
  } catch (...) {
    // The exception must not travel through expat's C frames to the caller, so the parse is ended
    // instead and the entries gathered so far stay.
    info->stopPart();
  }
}

// Called only while no element is open. The suffixes do not overlap: "p:sldMaster" does not end
// with "sld", and a notes master, which ends with none of them, is ignored whole.
u32 rootNodeOf(COXMLInfo* info, const XML_Char* name) {
  if (isNodeNameEnd(name, "presentation")) return kNodePresentation;
  if (isNodeNameEnd(name, "sld") || isNodeNameEnd(name, "notes")) return kNodeSlide;
  if (!isNodeNameEnd(name, "sldMaster")) return kOXMLNodeIgnored;
  // slideNodeOf reads no "lang" for the defRPr elements of a master, so the language of the last
  // slide run would otherwise still be set when the master's fonts are added.
  info->setLanguage(nullptr);
  return kNodeMaster;
}

u32 presentationNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  if (isNodeNameEnd(name, "sldIdLst")) return kNodeSlideList;
  // The size is taken from the start tag alone, so the element needs no node kind of its own.
  if (isNodeNameEnd(name, "sldSz") && info->properties) {
    readSlideSize(attributes, "cx", &info->properties->width);
    readSlideSize(attributes, "cy", &info->properties->height);
  }
  return kOXMLNodeUnknown;
}

u32 paragraphNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  // The colon matters: a bare "t" would match every element name that ends with that letter.
  if (isNodeNameEnd(name, ":t")) return kOXMLNodeText;
  if (isNodeNameEnd(name, ":br")) {
    info->addTextChar('\r', 0);
    return kOXMLNodeUnknown;
  }
  // The comparison is case-sensitive, so "a:rPr" matches but "a:endParaRPr" does not: the
  // properties of the paragraph mark set no language and add no font.
  if (!isNodeNameEnd(name, "rPr")) return kOXMLNodeUnknown;
  // Set before the children of the run properties arrive, since fontNodeOf adds their typefaces
  // afterwards. A run without "lang" passes null, which replaces the language of the run before
  // it.
  info->setLanguage(GetAttributeTextPointer(attributes, "lang"));
  return kOXMLNodeRunProperties;
}

u32 fontNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  static const struct {
    const char* suffix;
    int languageClass;
  } kFonts[] = {{"latin", kLanguageLatin}, {"ea", kLanguageEastAsian}, {"cs", kLanguageComplexScript}};
  for (const auto& font : kFonts) {
    if (isNodeNameEnd(name, font.suffix)) info->addFont(font.languageClass, GetAttributeTextPointer(attributes, "typeface"));
  }
  return kOXMLNodeUnknown;
}

// The attribute ending with `first` when it is not empty, else the one
// ending with `second`; a missing one leaves *out.
void readEitherAttribute(const XML_Char** attributes, const char* first, const char* second, CXString* out) {
  // An attribute that is present but empty counts as missing, so an empty "descr" falls back to
  // "name".
  if (!ReadTextFromAttribute(attributes, first, out)) ReadTextFromAttribute(attributes, second, out);
}

// Gathers the name and relationship id of one picture, clip or sound from the elements inside it.
// A clip and its poster may come in either order: with videoFile "rId1" first, a later blip "rId3"
// is marked ignored; with the blip first, its id is marked when videoFile arrives, and then
// replaced by the clip's.
u32 mediaNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  if (isNodeNameEnd(name, "cNvPr")) {
    readEitherAttribute(attributes, "descr", "name", &info->mediaName);
  } else if (isNodeNameEnd(name, "blip")) {
    CXString id;
    ReadTextFromAttribute(attributes, "embed", &id);
    // A picture after a clip is the clip's poster.
    if (!info->mediaId.isEmpty()) {
      info->partRelations.setToIgnore(id, 1);
    } else {
      info->mediaId = id;
    }
  } else if (isNodeNameEnd(name, "snd")) {
    readEitherAttribute(attributes, "embed", "link", &info->mediaId);
    ReadTextFromAttribute(attributes, "name", &info->mediaName);
  } else if (isNodeNameEnd(name, "videoFile") || isNodeNameEnd(name, "audioFile")) {
    // On a clip that comes before its poster mediaId may still be empty, and setToIgnore does
    // nothing for an empty id.
    info->partRelations.setToIgnore(info->mediaId, 1);
    readEitherAttribute(attributes, "link", "embed", &info->mediaId);
  }
  return kOXMLNodeUnknown;
}

// Nodes that depend only on the parent and the element name; the cases that read attributes or
// change the info are handled in nodeOf. The same suffix thus means something only in its place:
// "pic" counts inside slide content, "sndAc" inside a transition.
u32 slideNodeOf(u32 top, const XML_Char* name) {
  switch (top) {
    case kNodeSlide:
      if (isNodeNameEnd(name, "cSld")) return kNodeSlideContent;
      return nodeIfNameEnds(name, "transition", kNodeTransition);
    case kNodeSlideContent:
      if (isNodeNameEnd(name, "txBody")) return kNodeTextBody;
      return nodeIfNameEnds(name, "pic", kOXMLNodeMedia);
    case kNodeTextBody:
      return nodeIfNameEnds(name, ":p", kOXMLNodeParagraph);
    case kNodeTransition:
      return nodeIfNameEnds(name, "sndAc", kOXMLNodeMedia);
    case kNodeMaster:
      // Everything in a master except its text styles is ignored, so the placeholder text of a
      // master does not reach the page text.
      return nodeIfNameEnds(name, "txStyles", kNodeTextStyles, kOXMLNodeIgnored);
    case kNodeTextStyles:
      // Run properties here lead to fontNodeOf just as those of a slide run do, which is how the
      // master's typefaces are added.
      return nodeIfNameEnds(name, "defRPr", kOXMLNodeRunProperties);
    default:
      return kOXMLNodeUnknown;
  }
}

u32 nodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  // The innermost node decides how the new element is read, so this must be asked before the
  // element's own node is pushed.
  const u32 top = info->topNode();
  switch (top) {
    case kOXMLNodeNone:
      return rootNodeOf(info, name);
    case kNodePresentation:
      return presentationNodeOf(info, name, attributes);
    case kNodeSlideList:
      if (isNodeNameEnd(name, "sldId")) readSlideEntry(info, attributes);
      return kOXMLNodeUnknown;
    case kOXMLNodeParagraph:
      return paragraphNodeOf(info, name, attributes);
    case kOXMLNodeRunProperties:
      return fontNodeOf(info, name, attributes);
    case kOXMLNodeMedia:
      return mediaNodeOf(info, name, attributes);
    default:
      return slideNodeOf(top, name);
  }
}

// The layout of the current slide, whose relationships are current, and
// its master: their media, and the fonts of the master's text styles.
void readLayoutAndMaster(IAssetAccess* package, COXMLInfo* info) {
  // Each readPartRelations replaces the relationships that the next target is looked up in. The
  // chain therefore runs strictly from slide to layout to master, and each part's media must be
  // added before the next part's relationships are read.
  CXString layout, master;
  if (!info->partRelations.getTarget(CXString("slideLayout"), 1, &layout, nullptr) ||
      !readPartRelations(package, layout, &info->partRelations)) {
    return;
  }
  info->partRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
  if (!info->partRelations.getTarget(CXString("slideMaster"), 1, &master, nullptr)) return;
  readPartRelations(package, master, &info->partRelations);
  parsePackagePart(package, master, kOXMLPartPresentation, info);
  info->partRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
}

void readSlide(IAssetAccess* package, COXMLInfo* info, const COXMLPartEntry& slide) {
  // Starts the page afresh, so it comes before anything is gathered for this slide.
  info->prepareForNextPage(nullptr, 0);
  // Needed before the parse, because mediaNodeOf sets ignore flags on the loaded relationships,
  // which addResourcesToList then obeys.
  readPartRelations(package, slide.path, &info->partRelations);
  parsePackagePart(package, slide.path, kOXMLPartPresentation, info);
  info->pageText.append(info->accumulator());
  // Emptied so that the notes do not begin with the text of the slide.
  info->accumulator() = CXString();
  // Done before the notes slide is parsed: relationship ids are local to a part, and the pictures
  // of the notes would set flags on the slide's relationships by ids that mean something else
  // there.
  info->partRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
  CXString notes;
  if (info->partRelations.getTarget(CXString("notesSlide"), 1, &notes, nullptr)) {
    // A malformed notes slide keeps the text it gave before the fault.
    parsePackagePart(package, notes, kOXMLPartPresentation, info);
    info->pageNotes.append(info->accumulator());
    info->accumulator() = CXString();
  }
  // Comes after the notes lookup, since it replaces the slide's relationships.
  readLayoutAndMaster(package, info);
  info->addPageToProps(slide.id);
}

}  // namespace

void XMLCALL ParsePresentationHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  COXMLInfo* const info = static_cast<COXMLInfo*>(user);
  // Every start element pushes one node, also one of no interest.
  if (info) info->pushNode(nodeOf(info, name, attributes));
}

void parsePresentation(IAssetAccess* package, COXMLInfo* info) {
  info->parts.clear();
  // A presentation part that is not well formed gives the slides it listed
  // before the fault, each with its page record.
  parsePackagePart(package, info->mainPart, kOXMLPartPresentation, info);
  // A slide part may itself list slides; the presentation's list is the one read.
  const std::vector<COXMLPartEntry> slides = info->parts;
  // Counts the listed slides before any of them is read; loadPageProps copes with an index below
  // this count that has no page record.
  info->properties->pages = u32(slides.size());
  for (const COXMLPartEntry& slide : slides) readSlide(package, info, slide);
}
