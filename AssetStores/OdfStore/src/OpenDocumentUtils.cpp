// The OpenDocument package reader (OpenDocumentUtils.h): package members
// through IODFAssetStore, parsed with the base library's DOM.

#include "OpenDocumentUtils.h"

#include <cmath>
#include <ctime>
#include <iterator>
#include <memory>

#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "CRecentValues.h"
#include "FileIdentity.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDOMNode.h"
#include "IDataStream.h"
#include "IODFAssetStore.h"
#include "IPixmap.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

using namespace ODFText;

namespace {

constexpr unsigned short kCR = 0x0D;
constexpr unsigned short kTab = 0x09;

// ---- Names the reader matches, made once.
struct tNames {
  const CXString manifest{"manifest"}, mediaType{"media-type"}, fullPath{"full-path"}, content{"content.xml"},
      stylesMember{"styles.xml"};
  const CXString documentMeta{"document-meta"}, meta{"meta"}, documentStyles{"document-styles"},
      documentContent{"document-content"};
  const CXString keyword{"keyword"}, keywords{"keywords"}, documentStatistic{"document-statistic"};
  const CXString masterStyles{"master-styles"}, masterPage{"master-page"}, name{"name"},
      pageLayoutName{"page-layout-name"}, pageMasterName{"page-master-name"}, standard{"Standard"},
      defaultPage{"Default"};
  const CXString automaticStyles{"automatic-styles"}, styles{"styles"}, pageLayout{"page-layout"},
      pageMaster{"page-master"}, pageLayoutProperties{"page-layout-properties"}, properties{"properties"},
      printOrientation{"print-orientation"}, portrait{"portrait"};
  const CXString body{"body"}, frame{"frame"}, image{"image"}, fillImage{"fill-image"}, section{"section"},
      sectionSource{"section-source"}, href{"href"}, styleName{"style-name"}, anchorType{"anchor-type"},
      width{"width"}, height{"height"}, zIndex{"z-index"}, displayName{"display-name"}, type{"type"}, show{"show"},
      actuate{"actuate"};
  const CXString simple{"simple"}, embed{"embed"}, onLoad{"onLoad"};
  const CXString p{"p"}, h{"h"}, span{"span"}, lineBreak{"line-break"}, tab{"tab"}, table{"table"},
      tableCell{"table-cell"}, tableRow{"table-row"};
  const CXString fontFaceDecls{"font-face-decls"}, fontDecls{"font-decls"}, fontFace{"font-face"},
      fontDecl{"font-decl"}, fontFamily{"font-family"}, textProperties{"text-properties"};
  const CXString http{"http:"}, up{".."}, pictures{"Pictures/"};
};

const tNames& names() {
  static const tNames kNames;
  return kNames;
}

struct tMediaType {
  const char* mediaType;
  int32 type;
};

const tMediaType kMediaTypes[] = {
    {"application/vnd.oasis.opendocument.text", kODFText},
    {"application/vnd.oasis.opendocument.text-template", kODFTextTemplate},
    {"application/vnd.oasis.opendocument.text-master", kODFTextMaster},
    {"application/vnd.oasis.opendocument.graphics", kODFGraphics},
    {"application/vnd.oasis.opendocument.graphics-template", kODFGraphicsTemplate},
    {"application/vnd.oasis.opendocument.presentation", kODFPresentation},
    {"application/vnd.oasis.opendocument.presentation-template", kODFPresentationTemplate},
    {"application/vnd.oasis.opendocument.spreadsheet", kODFSpreadsheet},
    {"application/vnd.oasis.opendocument.spreadsheet-template", kODFSpreadsheetTemplate},
    {"application/vnd.oasis.opendocument.formula", kODFFormula},
    {"application/vnd.sun.xml.base", kODFDatabase},
    {"application/vnd.sun.xml.writer", kODFOldWriter},
    {"application/vnd.sun.xml.writer.global", kODFOldWriterGlobal},
    {"application/vnd.sun.xml.calc", kODFOldCalc},
    {"application/vnd.sun.xml.impress", kODFOldImpress},
    {"application/vnd.sun.xml.draw", kODFOldDraw},
    {"application/vnd.sun.xml.math", kODFOldMath},
};

struct tTextProperty {
  const char* element;
  CXString tsODFProperties::*member;
};

const tTextProperty kTextProperties[] = {
    {"generator", &tsODFProperties::generator},
    {"title", &tsODFProperties::title},
    {"description", &tsODFProperties::description},
    {"subject", &tsODFProperties::subject},
    {"initial-creator", &tsODFProperties::initialCreator},
    {"creation-date", &tsODFProperties::creationDate},
    {"creator", &tsODFProperties::creator},
    {"date", &tsODFProperties::date},
    {"print-date", &tsODFProperties::printDate},
    {"language", &tsODFProperties::language},
};

struct tStatistic {
  const char* attribute;
  int32 tsODFProperties::*member;
};

const tStatistic kStatistics[] = {
    {"table-count", &tsODFProperties::tableCount},
    {"image-count", &tsODFProperties::imageCount},
    {"draw-count", &tsODFProperties::drawCount},
    {"ole-object-count", &tsODFProperties::oleObjectCount},
    {"row-count", &tsODFProperties::rowCount},
    {"frame-count", &tsODFProperties::frameCount},
    {"object-count", &tsODFProperties::objectCount},
    {"page-count", &tsODFProperties::pageCount},
    {"paragraph-count", &tsODFProperties::paragraphCount},
    {"word-count", &tsODFProperties::wordCount},
    {"character-count", &tsODFProperties::characterCount},
    {"cell-count", &tsODFProperties::cellCount},
};

struct tPageLength {
  const char* attribute;
  double tsODFProperties::*member;
};

const tPageLength kPageLengths[] = {
    {"page-width", &tsODFProperties::width},         {"page-height", &tsODFProperties::height},
    {"margin-top", &tsODFProperties::topMargin},     {"margin-bottom", &tsODFProperties::bottomMargin},
    {"margin-left", &tsODFProperties::leftMargin},   {"margin-right", &tsODFProperties::rightMargin},
};

// ---- DOM walking

CInterfacePtr<IDOMNode> firstChild(IDOMNode* node) {
  CInterfacePtr<IDOMNode> child;
  if (!node || node->getFirstChild(&child) != kcomSuccess) return CInterfacePtr<IDOMNode>();
  return child;
}

CInterfacePtr<IDOMNode> nextSibling(IDOMNode* node) {
  CInterfacePtr<IDOMNode> sibling;
  if (node->getNextSibling(&sibling) != kcomSuccess) return CInterfacePtr<IDOMNode>();
  return sibling;
}

bool isElement(IDOMNode* node) {
  tDOMNodeType type = kDOMElementNode;
  return node->getNodeType(&type) == kcomSuccess && type == kDOMElementNode;
}

// A member read with its names as written (parseMember) keeps their
// prefixes: the part after the colon is the local name.
CXString localNameOf(IDOMNode* node) {
  CXString name;
  if (node->getLocalName(&name) != kcomSuccess || name.isEmpty()) node->getNodeName(&name);
  const int32 colon = name.lastIndexOf(':');
  return colon < 0 ? name : name.substring(u32(colon) + 1, name.length() - u32(colon) - 1);
}

bool isElementNamed(IDOMNode* node, const CXString& name) { return isElement(node) && localNameOf(node) == name; }

bool hasAttributes(IDOMNode* node) {
  int has = 0;
  return node->hasAttributes(&has) == kcomSuccess && has;
}

// The first child that is an element: indentation between elements is
// text of its own and does not hide the child.
CInterfacePtr<IDOMNode> firstChildElement(IDOMNode* node) {
  for (CInterfacePtr<IDOMNode> child = firstChild(node); child; child = nextSibling(child)) {
    if (isElement(child)) return child;
  }
  return CInterfacePtr<IDOMNode>();
}

CInterfacePtr<IDOMNode> childNamed(IDOMNode* node, const CXString& name) {
  CInterfacePtr<IDOMNode> child;
  if (!getChildNodeByName(node, name, &child)) return CInterfacePtr<IDOMNode>();
  return child;
}

CXString attributeOf(IDOMNode* node, const CXString& name) {
  CXString value;
  getAttributeValue(node, name, &value);
  return value;
}

// ---- Package members

using tMemberOpener = tResultCode (IODFAssetStore::*)(IAssetAccess*, IAssetAccess**);

enum class tMemberRead { kMissing, kUnexpected, kRead };

// A member parsed: its document and document element.
struct tMemberDocument {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMNode> root;
};

// A member is XML whether or not it opens with a declaration (the
// manifests of current packages have none). The manifests of older
// packages use their prefix without declaring it, as their DTD did: such a
// member is read again with its names as written.
bool parseMember(IDataStream* stream, IDOMDocument** document) {
  return xmlStreamToDocument(stream, document) || xmlStreamToDocumentAsWritten(stream, document);
}

// The member `opener` names, parsed, with its document element named
// `rootName` (any case): kMissing when the package has no readable member,
// kUnexpected when it is not XML or has another root.
tMemberRead readMember(IAssetAccess* asset, IODFAssetStore* odfStore, tMemberOpener opener, const CXString& rootName,
                       tMemberDocument* member) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IDataStream> stream;
  if (!asset || !odfStore || (odfStore->*opener)(asset, &access) != kcomSuccess || !access ||
      access->getDataStream(0, &stream) != kcomSuccess || !stream) {
    return tMemberRead::kMissing;
  }
  CInterfacePtr<IDOMElement> root;
  if (!parseMember(stream, &member->document) || !xmlGetFirstElement(member->document, &root) ||
      !localNameOf(root).equals(rootName, kStringCompareIgnoreCase)) {
    return tMemberRead::kUnexpected;
  }
  member->root = root.operator IDOMElement*();
  return tMemberRead::kRead;
}

// ---- Numbers

// Rounded half up; values out of range are clamped rather than converted
// into undefined behaviour.
int32 roundedNumber(const CXString& text) {
  double value = 0;
  text.stringToFloat(&value);
  if (!std::isfinite(value)) return 0;
  value = std::trunc(value + 0.5);
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(value);
}

bool startsWithNumber(const CXString& text) {
  u32 at = 0;
  if (at < text.length() && (text.charAt(at) == '-' || text.charAt(at) == '+')) ++at;
  if (at < text.length() && (text.charAt(at) == '.' || text.charAt(at) == ',')) ++at;
  return at < text.length() && text.charAt(at) >= '0' && text.charAt(at) <= '9';
}

// ---- Page geometry

void readPageLayout(IDOMNode* pageLayout, tsODFProperties* props) {
  const tNames& n = names();
  CInterfacePtr<IDOMNode> properties = childNamed(pageLayout, n.pageLayoutProperties);
  if (!properties) properties = childNamed(pageLayout, n.properties);
  if (!properties) return;
  for (const tPageLength& length : kPageLengths) {
    CXString value;
    if (getAttributeValue(properties, CXString(length.attribute), &value)) props->*length.member = _stringToInch(value);
  }
  CXString orientation;
  if (getAttributeValue(properties, n.printOrientation, &orientation)) props->portrait = orientation == n.portrait;
}

// The page-layout name of the master page "Default" or "Standard",
// whichever comes first, else of the first master page.
CXString masterPageLayoutName(IDOMNode* stylesRoot) {
  const tNames& n = names();
  const CInterfacePtr<IDOMNode> masterStyles = childNamed(stylesRoot, n.masterStyles);
  CXString first;
  bool haveFirst = false;
  for (CInterfacePtr<IDOMNode> page = firstChild(masterStyles); page; page = nextSibling(page)) {
    if (!isElementNamed(page, n.masterPage)) continue;
    CXString name, layoutName;
    if (!getPageLayoutName(page, &name, &layoutName)) continue;
    if (name == n.defaultPage || name == n.standard) return layoutName;
    if (!haveFirst) {
      first = layoutName;
      haveFirst = true;
    }
  }
  return first;
}

void readPageGeometry(IDOMNode* stylesRoot, tsODFProperties* props) {
  const tNames& n = names();
  const CXString layoutName = masterPageLayoutName(stylesRoot);
  const CInterfacePtr<IDOMNode> automatic = childNamed(stylesRoot, n.automaticStyles);
  for (CInterfacePtr<IDOMNode> style = firstChild(automatic); style; style = nextSibling(style)) {
    if (!isElementNamed(style, n.pageLayout) && !isElementNamed(style, n.pageMaster)) continue;
    if (attributeOf(style, n.name) == layoutName) {
      readPageLayout(style, props);
      return;
    }
  }
}

// ---- Fonts

void addFont(const CXString& family, CXString* list) {
  const CXString font = _removeQuotes(family);
  if (!_listContains(*list, font)) _appendStringAtList(list, font);
}

void _recursiveReadFontNames(IDOMNode* node, CXString* list, u32 depth) {
  if (depth >= kODFMaxWalkDepth) return;
  const tNames& n = names();
  for (CInterfacePtr<IDOMNode> child = firstChild(node); child; child = nextSibling(child)) {
    if (!isElement(child)) continue;
    CInterfacePtr<IDOMNode> properties = childNamed(child, n.textProperties);
    if (!properties) properties = childNamed(child, n.properties);
    if (properties) {
      CXString family;
      if (getAttributeValue(properties, n.fontFamily, &family)) addFont(family, list);
    } else {
      _recursiveReadFontNames(child, list, depth + 1);
    }
  }
}

// ---- Objects

int32 documentType(IAssetAccess* asset, IODFAssetStore* odfStore) {
  int32 type = 0;
  return isOpenDocumentAsset(asset, odfStore, &type) ? type : 0;
}

CXString objectLink(const CXString& href, int32 type) {
  const CXString decoded = _URL_Decode(href);
  return type >= kODFOldWriter ? _convertOldLink(decoded) : decoded;
}

void readFrame(IDOMNode* node, CODFFrame* frame) {
  const tNames& n = names();
  frame->styleName = attributeOf(node, n.styleName);
  frame->name = attributeOf(node, n.name);
  const CXString anchor = attributeOf(node, n.anchorType);
  frame->anchorType = anchor == CXString("page")        ? CODFFrame::kAnchorPage
                      : anchor == CXString("paragraph") ? CODFFrame::kAnchorParagraph
                      : anchor == CXString("char")      ? CODFFrame::kAnchorChar
                      : anchor == CXString("as-char")   ? CODFFrame::kAnchorAsChar
                                                        : CODFFrame::kAnchorOther;
  frame->width = _stringToInch(attributeOf(node, n.width));
  frame->height = _stringToInch(attributeOf(node, n.height));
  frame->zIndex = roundedNumber(attributeOf(node, n.zIndex));
}

// One node of the object walk: 1 when it was taken (and appended),
// 0 when its children are to be searched, -1 when an append failed.
int takeObject(IDOMNode* node, CODFObjectList* list, int32 type) {
  const tNames& n = names();
  CODFImage image;
  if (isElementNamed(node, n.frame) && hasAttributes(node)) {
    CODFFrame frame;
    readFrame(node, &frame);
    const CInterfacePtr<IDOMNode> first = firstChildElement(node);
    if (!first || !getImageProps(first, &image)) return 0;
    return list->append(CODFObject(objectLink(image.href, type), &frame, &image)) ? 1 : -1;
  }
  if (getImageProps(node, &image)) {
    return list->append(CODFObject(objectLink(image.href, type), nullptr, &image)) ? 1 : -1;
  }
  if (isElementNamed(node, n.section)) {
    const CInterfacePtr<IDOMNode> source = childNamed(node, n.sectionSource);
    CXString href;
    if (source && getAttributeValue(source, n.href, &href)) {
      return list->append(CODFObject(objectLink(href, type), nullptr, nullptr)) ? 1 : -1;
    }
  }
  return 0;
}

int findObjectsFrom(IDOMNode* node, CODFObjectList* list, int32 type, u32 depth) {
  if (depth >= kODFMaxWalkDepth) return 1;
  for (CInterfacePtr<IDOMNode> at(node); at; at = nextSibling(at)) {
    const int taken = takeObject(at, list, type);
    if (taken < 0) return 0;
    if (taken > 0) continue;
    const CInterfacePtr<IDOMNode> child = firstChild(at);
    if (child && !findObjectsFrom(child, list, type, depth + 1)) return 0;
  }
  return 1;
}

// ---- Text

bool isTextNode(IDOMNode* node, tDOMNodeType* type) {
  return node->getNodeType(type) == kcomSuccess && (*type == kDOMTextNode || *type == kDOMCDATASectionNode);
}

void appendText(const CXString& value, CXString* text, u32* budget) {
  if (value.isEmpty()) return;
  text->append(value);
  *budget = value.length() >= *budget ? 0 : *budget - value.length();
}

void appendUnit(CXString* text, unsigned short unit) { text->append(&unit, 1); }

bool endsWithCR(const CXString& text) { return !text.isEmpty() && text.charAt(text.length() - 1) == kCR; }

void readTextFrom(IDOMNode* node, CXString* text, u32* budget, unsigned flags, u32 depth) {
  if (depth >= kODFMaxWalkDepth) return;
  const tNames& n = names();
  const bool inTable = flags & kODFInTable;
  for (CInterfacePtr<IDOMNode> at(node); at && *budget > 0; at = nextSibling(at)) {
    tDOMNodeType type = kDOMElementNode;
    if (isTextNode(at, &type)) {
      CXString value;
      if ((flags & kODFInParagraph) && at->getNodeValue(&value) == kcomSuccess) appendText(value, text, budget);
      continue;
    }
    if (type != kDOMElementNode) continue;
    const CXString name = localNameOf(at);
    if (!inTable && name == n.lineBreak) {
      if (!endsWithCR(*text)) appendUnit(text, kCR);
      continue;
    }
    if (!inTable && name == n.tab) {
      appendUnit(text, kTab);
      continue;
    }
    const bool paragraph = name == n.p || name == n.h;
    unsigned childFlags = flags;
    if (name == n.table) childFlags |= kODFInTable;
    if (paragraph || name == n.span) childFlags |= kODFInParagraph;
    const CInterfacePtr<IDOMNode> child = firstChild(at);
    if (child) readTextFrom(child, text, budget, childFlags, depth + 1);
    if (!inTable && paragraph) appendUnit(text, kCR);
    if (name == n.tableCell) appendUnit(text, kTab);
    if (name == n.tableRow) appendUnit(text, kCR);
  }
}

// ---- The steps of the property read

int readMeta(IAssetAccess* asset, IODFAssetStore* odfStore, tsODFProperties* props) {
  const tNames& n = names();
  tMemberDocument meta;
  if (readMember(asset, odfStore, &IODFAssetStore::getMetaAsset, n.documentMeta, &meta) != tMemberRead::kRead) {
    return 0;
  }
  const CInterfacePtr<IDOMNode> metaNode = childNamed(meta.root, n.meta);
  for (CInterfacePtr<IDOMNode> child = firstChild(metaNode); child; child = nextSibling(child)) {
    if (isElement(child)) readPropertyFromMetaNode(child, props);
  }
  return 1;
}

// What getObjects answered for a package: its result and the objects it
// listed.
struct tObjectsRead {
  int read = 0;
  CODFObjectList list;
};

// The objects of the latest packages whose content the filter read, by
// their file's identity: the package's picture store lists them next, and
// finds them here instead of parsing content.xml and styles.xml again.
// A list is a few names and links a picture.
CRecentValues<tFileIdentity, std::shared_ptr<const tObjectsRead>>& objectsRead() {
  // Never destroyed: a cataloging thread may still look at the process's
  // exit.
  static auto* const kept = new CRecentValues<tFileIdentity, std::shared_ptr<const tObjectsRead>>(16);
  return *kept;
}

// Appends copies of `objects` to `list`; 1, or 0 when memory runs short.
int appendObjects(const CODFObjectList& objects, CODFObjectList* list) {
  for (const CODFObject* object = objects.head(); object; object = object->next) {
    if (!list->append(*object)) return 0;
  }
  return 1;
}

void readLinks(const CODFObjectList& list, const CXString& hostPath, tsODFProperties* props) {
  const tNames& n = names();
  for (const CODFObject* object = list.head(); object; object = object->next) {
    const CXString& link = object->link;
    if (link.isEmpty() || link.startsWith(n.pictures, kStringCompareExact)) continue;
    _appendStringAtList(&props->links,
                        link.startsWith(n.up, kStringCompareExact) ? getPathFromHostAndReference(hostPath, link) : link);
  }
}

// The objects of styles.xml, found while its tree is parsed: the tree goes
// before content.xml is parsed, since the two trees of a large template
// held at once were most of what reading it took (a presentation
// template's two members of 300 KB each parse into about 20 MB).
struct tStyleObjects {
  // The package has a styles.xml that was read.
  bool present = false;
  int read = 1;
  CODFObjectList list;
};

// The objects of the body of `contentRoot`, then of the styles whose
// objects were found before: 0 when either read failed (what was found
// before the failure is listed).
int joinObjects(IDOMNode* contentRoot, const tStyleObjects& styles, int32 type, CODFObjectList* list) {
  if (!readBodyObjects(contentRoot, type, list)) return 0;
  return !styles.present || (appendObjects(styles.list, list) && styles.read);
}

// styles.xml's page geometry, font names and, when `objects` is given, its
// objects, its tree given back on return; 0 when the member is there but is
// no styles document.
int readStyles(IAssetAccess* asset, IODFAssetStore* odfStore, int32 type, tsODFProperties* props,
               tStyleObjects* objects) {
  tMemberDocument styles;
  const tMemberRead stylesRead =
      readMember(asset, odfStore, &IODFAssetStore::getStylesAsset, names().documentStyles, &styles);
  if (stylesRead == tMemberRead::kUnexpected) return 0;
  if (stylesRead == tMemberRead::kRead) {
    if (props) {
      readPageGeometry(styles.root, props);
      readFontNames(styles.root, &props->fontNames);
    }
    if (objects) {
      objects->present = true;
      objects->read = readStyleObjects(styles.root, type, &objects->list);
    }
  }
  return 1;
}

// content.xml's text, font names and, with `styleObjects` (when links are
// read or the package is a file, `kept` then giving its identity), its
// objects.
void readContent(IAssetAccess* asset, IODFAssetStore* odfStore, const tStyleObjects* styleObjects,
                 const tFileIdentity* kept, int32 type, const CXString& hostPath, u32 maxChars, int withLinks,
                 tsODFProperties* props) {
  const tNames& n = names();
  tMemberDocument content;
  if (readMember(asset, odfStore, &IODFAssetStore::getContentAsset, n.documentContent, &content) !=
      tMemberRead::kRead) {
    return;
  }
  if (styleObjects) {
    auto objects = std::make_shared<tObjectsRead>();
    objects->read = joinObjects(content.root, *styleObjects, type, &objects->list);
    if (withLinks) readLinks(objects->list, hostPath, props);
    if (kept) objectsRead().keep(*kept, std::move(objects));
  }
  if (maxChars > 0) {
    u32 budget = maxChars;
    const CInterfacePtr<IDOMNode> body = childNamed(content.root, n.body);
    const CInterfacePtr<IDOMNode> first = firstChild(body);
    if (first) readTextNode(first, &props->text, &budget, 0);
  }
  readFontNames(content.root, &props->fontNames);
}

}  // namespace

// ---- Properties

void resetODFProps(tsODFProperties* props) { *props = tsODFProperties(); }

int isOpenDocumentAsset(IAssetAccess* asset, IODFAssetStore* odfStore, int32* type) {
  const tNames& n = names();
  tMemberDocument manifest;
  if (readMember(asset, odfStore, &IODFAssetStore::getManifestAsset, n.manifest, &manifest) != tMemberRead::kRead) {
    return 0;
  }
  int32 found = 0;
  bool hasContent = false, hasStyles = false;
  for (CInterfacePtr<IDOMNode> entry = firstChild(manifest.root); entry; entry = nextSibling(entry)) {
    if (!isElement(entry)) continue;
    CXString value;
    if (!found && getAttributeValue(entry, n.mediaType, &value)) {
      for (const tMediaType& row : kMediaTypes) {
        if (value == CXString(row.mediaType)) found = row.type;
      }
    }
    if (getAttributeValue(entry, n.fullPath, &value) && value == n.content) hasContent = true;
    if (getAttributeValue(entry, n.fullPath, &value) && value == n.stylesMember) hasStyles = true;
  }
  // A template may hold its styles alone, without a content member.
  if (!found || (!hasContent && !hasStyles)) return 0;
  if (type) *type = found;
  return 1;
}

int getOpenDocumentProperties(IAssetAccess* asset, IODFAssetStore* odfStore, tsODFProperties* props,
                              const CXString& hostPath, u32 maxChars, int readLinks) {
  resetODFProps(props);
  int32 type = 0;
  if (!isOpenDocumentAsset(asset, odfStore, &type) || !readMeta(asset, odfStore, props)) return 0;
  tFileIdentity file;
  const bool keep = fileIdentityOfAsset(asset, &file);
  const bool wantObjects = type != kODFDatabase && (readLinks || keep);
  tStyleObjects styleObjects;
  if (!readStyles(asset, odfStore, type, props, wantObjects ? &styleObjects : nullptr)) return 0;
  if (type != kODFDatabase) {
    readContent(asset, odfStore, wantObjects ? &styleObjects : nullptr, keep ? &file : nullptr, type, hostPath,
                maxChars, readLinks, props);
  }
  return 1;
}

int readPropertyFromMetaNode(IDOMNode* node, tsODFProperties* props) {
  const tNames& n = names();
  const CXString name = localNameOf(node);
  for (const tTextProperty& row : kTextProperties) {
    if (name == CXString(row.element)) return readChildValue(node, &(props->*row.member));
  }
  if (name == n.keyword) {
    CXString word;
    if (!readChildValue(node, &word)) return 0;
    _appendStringAtList(&props->keywords, word);
    return 1;
  }
  if (name == n.keywords) {
    int read = 1;
    for (CInterfacePtr<IDOMNode> child = firstChild(node); child; child = nextSibling(child)) {
      if (isElement(child) && !readPropertyFromMetaNode(child, props)) read = 0;
    }
    return read;
  }
  if (name == n.documentStatistic) {
    for (const tStatistic& row : kStatistics) {
      CXString value;
      if (getAttributeValue(node, CXString(row.attribute), &value)) props->*row.member = roundedNumber(value);
    }
  }
  return 1;
}

int getPageLayoutName(IDOMNode* node, CXString* name, CXString* layoutName) {
  const tNames& n = names();
  const bool hasName = getAttributeValue(node, n.name, name);
  const bool hasLayout =
      getAttributeValue(node, n.pageLayoutName, layoutName) || getAttributeValue(node, n.pageMasterName, layoutName);
  return hasName && hasLayout;
}

void readFontNames(IDOMNode* root, CXString* list) {
  const tNames& n = names();
  CInterfacePtr<IDOMNode> declarations = childNamed(root, n.fontFaceDecls);
  if (!declarations) declarations = childNamed(root, n.fontDecls);
  if (declarations) {
    for (CInterfacePtr<IDOMNode> face = firstChild(declarations); face; face = nextSibling(face)) {
      CXString family;
      if ((isElementNamed(face, n.fontFace) || isElementNamed(face, n.fontDecl)) &&
          getAttributeValue(face, n.fontFamily, &family)) {
        addFont(family, list);
      }
    }
    return;
  }
  for (const CXString* group : {&n.styles, &n.automaticStyles}) {
    const CInterfacePtr<IDOMNode> styles = childNamed(root, *group);
    if (styles) _recursiveReadFontNames(styles, list, 0);
  }
}

// ---- Objects

int getObjects(IAssetAccess* asset, IODFAssetStore* odfStore, CODFObjectList* list) {
  tFileIdentity file;
  if (asset && fileIdentityOfAsset(asset, &file)) {
    const std::optional<std::shared_ptr<const tObjectsRead>> kept = objectsRead().find(file);
    if (kept) return appendObjects((*kept)->list, list) && (*kept)->read;
  }
  const int32 type = documentType(asset, odfStore);
  if (!type) return 0;
  tStyleObjects styleObjects;
  if (!readStyles(asset, odfStore, type, nullptr, &styleObjects)) return 0;
  tMemberDocument content;
  if (readMember(asset, odfStore, &IODFAssetStore::getContentAsset, names().documentContent, &content) !=
      tMemberRead::kRead) {
    return 0;
  }
  return joinObjects(content.root, styleObjects, type, list);
}

int readBodyObjects(IDOMNode* contentRoot, int32 type, CODFObjectList* list) {
  const CInterfacePtr<IDOMNode> body = childNamed(contentRoot, names().body);
  if (!body) return 0;
  const CInterfacePtr<IDOMNode> bodyFirst = firstChild(body);
  return !bodyFirst || findObjectNames(bodyFirst, list, type);
}

int readStyleObjects(IDOMNode* stylesRoot, int32 type, CODFObjectList* list) {
  const tNames& n = names();
  for (const CXString* group : {&n.masterStyles, &n.styles}) {
    const CInterfacePtr<IDOMNode> styles = childNamed(stylesRoot, *group);
    if (!styles) return 0;
    const CInterfacePtr<IDOMNode> first = firstChild(styles);
    if (first && !findObjectNames(first, list, type)) return 0;
  }
  return 1;
}

int findObjectNames(IDOMNode* node, CODFObjectList* list, int32 type) {
  return !node || findObjectsFrom(node, list, type, 0);
}

int getImageProps(IDOMNode* node, CODFImage* image) {
  const tNames& n = names();
  if (!(isElementNamed(node, n.image) || isElementNamed(node, n.fillImage)) || !hasAttributes(node)) return 0;
  *image = CODFImage();
  image->href = attributeOf(node, n.href);
  image->name = attributeOf(node, n.name);
  image->displayName = attributeOf(node, n.displayName);
  image->simple = attributeOf(node, n.type) == n.simple;
  image->embed = attributeOf(node, n.show) == n.embed;
  image->onLoad = attributeOf(node, n.actuate) == n.onLoad;
  return 1;
}

int getObjectName(const CODFObjectList& list, const CXString& link, CXString* name) {
  for (const CODFObject* object = list.head(); object; object = object->next) {
    if (object->link != link) continue;
    if (object->frame) {
      *name = object->frame->name;
      return 1;
    }
    if (!object->image) return 0;
    *name = !object->image->displayName.isEmpty() ? object->image->displayName : object->image->name;
    return !name->isEmpty();
  }
  return 0;
}

// ---- Thumbnail

int getOpenDocumentThumbnail(IAssetAccess* asset, IODFAssetStore* odfStore, IPixmap** pixmap) {
  *pixmap = nullptr;
  CInterfacePtr<IAssetAccess> member;
  CInterfacePtr<IDataStream> stream;
  if (!asset || !odfStore || odfStore->getThumbnailAsset(asset, &member) != kcomSuccess || !member ||
      member->getDataStream(0, &stream) != kcomSuccess || !stream || !CPNGPixmap::createPixmap(stream, pixmap) ||
      !*pixmap) {
    return 0;
  }
  // A picture one pixel across or down is a writer's placeholder (the
  // office suite's own templates keep a 1 x 1 one), not the document's.
  unsigned bits = 0, width = 0, height = 0;
  if ((*pixmap)->getInfo(&bits, &width, &height) == kcomSuccess && width > 1 && height > 1) return 1;
  (*pixmap)->Release();
  *pixmap = nullptr;
  return 0;
}

// ---- Text

void readTextNode(IDOMNode* node, CXString* text, u32* budget, unsigned flags) {
  if (node) readTextFrom(node, text, budget, flags, 0);
}

// ---- Paths and dates

CXString getPathFromHostAndReference(const CXString& hostPath, const CXString& link) {
  const tNames& n = names();
  if (link.startsWith(n.http, kStringCompareExact)) return link;
  CXString host = hostPath, rest = link;
  while (rest.startsWith(n.up, kStringCompareExact)) {
    const int32 cut = std::max(host.lastIndexOf('/'), host.lastIndexOf('\\'));
    host = host.substring(0, cut < 0 ? 0 : u32(cut));
    rest = rest.length() > 3 ? rest.substring(3, rest.length() - 3) : CXString();
  }
  return host + "/" + rest;
}

int ODFDateStringToDate(const CXString& text, unsigned* seconds) {
  struct tField {
    u32 at, length;
    int* value;
  };
  std::tm parts = {};
  int year = 0, month = 0;
  const tField fields[] = {{0, 4, &year},           {5, 2, &month},          {8, 2, &parts.tm_mday},
                           {11, 2, &parts.tm_hour}, {14, 2, &parts.tm_min}, {17, 2, &parts.tm_sec}};
  bool allRead = true;
  for (const tField& field : fields) {
    int value = 0;
    bool read = field.at + field.length <= text.length();
    for (u32 i = 0; read && i < field.length; ++i) {
      const unsigned short unit = text.charAt(field.at + i);
      read = unit >= '0' && unit <= '9';
      value = value * 10 + (unit - '0');
    }
    if (read) *field.value = value;
    allRead = allRead && read;
  }
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_isdst = -1;  // the zone's own rule for that day
  const std::time_t instant = std::mktime(&parts);
  if (instant == std::time_t(-1) || instant < 0 || instant > std::time_t(0xFFFFFFFFu)) return 0;
  *seconds = unsigned(instant);
  return allRead;
}

// ---- DOM helpers

int getChildNodeByName(IDOMNode* node, const CXString& name, IDOMNode** child) {
  *child = nullptr;
  for (CInterfacePtr<IDOMNode> at = firstChild(node); at; at = nextSibling(at)) {
    if (isElementNamed(at, name)) {
      *child = at.detach();
      return 1;
    }
  }
  return 0;
}

int getAttributeValue(IDOMNode* node, const CXString& name, CXString* value) {
  CInterfacePtr<IDOMNamedNodeMap> attributes;
  unsigned count = 0;
  if (!node || node->getAttributes(&attributes) != kcomSuccess || !attributes ||
      attributes->getNumEntries(&count) != kcomSuccess) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IDOMNode> attribute;
    if (attributes->item(i, &attribute) != kcomSuccess || !attribute || localNameOf(attribute) != name) continue;
    return attribute->getNodeValue(value) == kcomSuccess;
  }
  return 0;
}

int readChildValue(IDOMNode* node, CXString* value) {
  *value = CXString();
  const CInterfacePtr<IDOMNode> child = firstChild(node);
  return !child || child->getNodeValue(value) == kcomSuccess;
}

// ---- Text helpers

namespace ODFText {

double _stringToInch(const CXString& length) {
  const u32 size = length.length();
  if (size < 2 || !startsWithNumber(length)) return 0;
  const CXString unit = length.substring(size - 2, 2);
  const double factor = unit == CXString("in") ? 1 : unit == CXString("cm") ? 0.3937 : unit == CXString("mm") ? 0.03937 : 0;
  if (factor == 0) return 0;
  double number = 0;
  length.substring(0, size - 2).stringToFloat(&number);
  return std::isfinite(number) ? number * factor : 0;
}

CXString _removeQuotes(const CXString& text) {
  CXString result;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit != '\'') appendUnit(&result, unit);
  }
  return result;
}

CXString _URL_Decode(const CXString& text) {
  const auto digit = [](unsigned short unit) -> unsigned {
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return 0;
  };
  if (text.indexOf('%') < 0) return text;
  CXString result;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit == '%' && i + 2 < text.length()) {
      appendUnit(&result, static_cast<unsigned short>(digit(text.charAt(i + 1)) * 16 + digit(text.charAt(i + 2))));
      i += 2;
    } else {
      appendUnit(&result, unit);
    }
  }
  return result;
}

CXString _convertOldLink(const CXString& link) {
  if (link.startsWith(CXString("#"), kStringCompareExact)) return link.substring(1, link.length() - 1);
  if (link.startsWith(CXString("./"), kStringCompareExact)) return CXString(".") + link;
  if (link.startsWith(CXString("http:"), kStringCompareExact)) return link;
  return CXString("../") + link;
}

bool _listContains(const CXString& list, const CXString& item) {
  u32 start = 0;
  const u32 length = list.length();
  if (length == 0) return false;
  while (start <= length) {
    int32 end = list.indexOf(CXString("\r"), start);
    const u32 stop = end < 0 ? length : u32(end);
    if (list.substring(start, stop - start) == item) return true;
    if (end < 0) break;
    start = stop + 1;
  }
  return false;
}

void _appendStringAtList(CXString* list, const CXString& item) {
  if (!list->isEmpty()) appendUnit(list, kCR);
  list->append(item);
}

}  // namespace ODFText
