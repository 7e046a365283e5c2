// The presentation builder's readers and editors of relationships parts,
// and the DOM lookups under every XML part it parses. Parts are read whole
// into a DOM document by the base library's namespace-aware reader; a
// stream that is not XML, or whose root element has another local name,
// fails every reader. Walks visit the child elements of the root in
// document order; an internal target is turned into a part name against the
// source part (OpenXMLPackagePaths.h), a target that does not resolve ends
// the walk with 0, and the targets gathered so far stay in the list. Lists
// never receive a duplicate. Every function answers 1 or 0 and records no
// error.

#ifndef OPEN_XML_RELATION_WALKS_H
#define OPEN_XML_RELATION_WALKS_H

#include <string>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "xmlDOMUtils.h"

class IDataStream;
class IDOMNode;

// The relationship type mask of relationsGetTargetsByType.
constexpr unsigned kRelationSlide = 0x1;
constexpr unsigned kRelationSlideMaster = 0x2;
constexpr unsigned kRelationSlideLayout = 0x4;
constexpr unsigned kRelationTheme = 0x8;
constexpr unsigned kRelationNotesSlide = 0x10;
constexpr unsigned kRelationNotesMaster = 0x20;
// Selects every type that none of the other set bits names.
constexpr unsigned kRelationInvert = 0x80000000;

// The full relationship type of an office-document relationship ("slide"
// gives the namespace folder + "slide").
CXString officeRelationType(const char* name);

// 1 and *value when the node has an attribute of that local name and, when
// `matchNamespace` is set, of that namespace URI ("" for none).
int getAttributeValue(IDOMNode* node, const char* localName, const char* namespaceURI, int matchNamespace,
                      CXString* value);
// 1 and the first child node, of any kind, whose node name equals `name`.
int getChildNodeByName(IDOMNode* node, const char* name, IDOMNode** child);

// Calls visit(element) for every child element of `parent` in order while
// it answers 1; 0 when a visit answered 0. A visit may remove the element
// it is given.
template <typename Visit>
int forEachChildElement(IDOMNode* parent, Visit visit) {
  CInterfacePtr<IDOMElement> child;
  for (int more = xmlGetFirstElement(parent, &child); more;) {
    CInterfacePtr<IDOMElement> next;
    more = xmlGetNextElement(child, &next);
    if (!visit(static_cast<IDOMElement*>(child))) return 0;
    child = next;
  }
  return 1;
}

// Parses the part and hands out the document and its root element, which
// must have the local name `rootName`.
int openXMLPart(IDataStream* stream, const char* rootName, IDOMDocument** document, IDOMElement** root);
// Empties the stream and writes the element into it as the whole part.
int writeXMLPart(IDOMNode* root, IDataStream* stream);

// The package relationships: each non-null text receives the Target of the
// relationship of the main document, core properties or extended
// properties. 0 also when the last of those met has no Target.
int parseMainRelations(IDataStream* stream, CXString* mainDocument, CXString* coreProperties,
                       CXString* extendedProperties);
// Every internal target; external relationships and those without Target
// are passed over.
int relationsGetAllTargets(IDataStream* stream, const CXString& source, CListOf<CXString>* targets);
// The internal targets of the relationships that the type mask selects.
int relationsGetTargetsByType(IDataStream* stream, const CXString& source, unsigned mask, CListOf<CXString>* targets);
// The targets of the relationships whose Id is in `ids`, in the order of the
// part (external ones as written).
int relationsGetTargetsById(IDataStream* stream, const CXString& source, const CListOf<CXString>& ids,
                            CListOf<CXString>* targets);
// The same in the order of `ids`; a relationship without Id fails.
int relationsGetTargetsByIdInOrder(IDataStream* stream, const CXString& source, const CListOf<CXString>& ids,
                                   CListOf<CXString>* targets);
// Points every relationship of the full type `type` at the part `target`
// and rewrites the stream when one changed; *changed (may be null) says
// whether one did.
int relationsReplaceTargetByType(IDataStream* stream, const CXString& source, const CXString& type,
                                 const CXString& target, int* changed);

// --- External links (OpenXMLExternalLinks.cpp) ---
// The kinds of link of an external relationship, by its Target: a file
// URL ("file://"), a web URL (any other URL: "http://", "https://",
// "mailto:") or a path (anything else).
constexpr unsigned char kLinkFileURL = 0x1;
constexpr unsigned char kLinkPath = 0x2;
constexpr unsigned char kLinkWebURL = 0x4;
// The kind of link a Target is: a file URL, a web URL for every other
// target that begins with a URI scheme of two or more characters and a ":"
// (one letter and a ":" is a drive, part of a path), else a path.
unsigned char externalLinkKind(const CXString& target);
// Link modes of a rewritten link: an internal relationship to a part, a
// file URL, a path.
constexpr unsigned kLinkToPart = 0;
constexpr unsigned kLinkAsFileURL = 1;
constexpr unsigned kLinkAsPath = 2;

// Appends, each once, the decoded links of the external relationships of
// the kinds in `mask`: "%20" read as a blank, a file URL without its
// "file://", a path resolved against `baseFolder` (a "/" in front and
// behind; none leaves it as written), and a leading "//" of file URLs and
// paths reduced to "/". A path that climbs out of the base folder fails.
int relationsGetExternalTargets(IDataStream* stream, const CXString& baseFolder, unsigned char mask,
                                CListOf<CXString>* links);
// Rewrites every external relationship whose decoded link (no "//"
// reduced) is in `oldLinks` with the text at the same position of
// `newTexts` after the link mode, rewriting the stream when one changed.
// The changed relationships' ids into `ids` and whether one changed into
// `changed` (both may be null). A mode other than the three fails.
int relationsReplaceExternalTargets(IDataStream* stream, const CXString& source, const CXString& baseFolder,
                                    const CListOf<CXString>& oldLinks, const CListOf<CXString>& newTexts,
                                    unsigned mode, CListOf<CXString>* ids, int* changed);
// Re-bases the external relationships whose Target is a relative path,
// written against the folder `oldFolder`, onto `newFolder` (both folders
// with a "/" in front and behind): the target names the same file from
// the new folder. URLs and absolute paths are kept as written. The
// rewritten relationships are handed out in *root (with their *document),
// and not written, so that a caller can change several parts at once or
// none; *root stays null when nothing changed. 0 for a stream that is no
// relationships part and for a target that climbs above the root.
int relationsRebaseRelativeTargets(IDataStream* stream, const CXString& oldFolder, const CXString& newFolder,
                                   IDOMDocument** document, IDOMElement** root);
// Turns the link attributes of the relationships `ids` in a part's text
// into embed attributes (any prefix: ":link=" before the quoted id).
void linksToEmbeds(std::string* text, const CListOf<CXString>& ids);

#endif  // OPEN_XML_RELATION_WALKS_H
