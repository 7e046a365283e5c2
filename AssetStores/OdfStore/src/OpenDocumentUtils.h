// OpenDocumentUtils: the reading layer of OpenDocument packages and of the
// older office XML packages that preceded them, shared by the filter and
// the picture store of the OdfStore plug-in. It tells whether an asset is
// such a package and of which document type, reads the document
// properties, page geometry, statistics, font names, text and external
// links (tsODFProperties), and lists the images and frames of a document
// (CODFObjectList, OpenDocumentObjects.h).
//
// Package members are opened only through the ZIP store's typed openers
// (IODFAssetStore.h) and parsed with the base library's DOM (xmlRead.h).
// The DOM names elements and attributes by their local names, so every
// name matched here is a local name: the old and the new format put the
// same local names under different namespaces. Root elements are compared
// ignoring case, every other name and every value exactly.
//
// Every function answers 1 or 0 and records no error of its own; callers
// that probe silence the errors of the layers below.

#ifndef OPEN_DOCUMENT_UTILS_H
#define OPEN_DOCUMENT_UTILS_H

#include "CXString.h"
#include "OpenDocumentObjects.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IDOMNode;
class IODFAssetStore;
class IPixmap;

// Document types, from the media type of the manifest.
enum : int32 {
  kODFText = 1,
  kODFTextTemplate = 2,
  kODFTextMaster = 3,
  kODFGraphics = 4,
  kODFGraphicsTemplate = 5,
  kODFPresentation = 6,
  kODFPresentationTemplate = 7,
  kODFSpreadsheet = 8,
  kODFSpreadsheetTemplate = 9,
  kODFFormula = 14,
  kODFDatabase = 15,
  // The older format: from here on links are rewritten (_convertOldLink).
  kODFOldWriter = 100,
  kODFOldWriterGlobal = 101,
  kODFOldCalc = 102,
  kODFOldImpress = 103,
  kODFOldDraw = 104,
  kODFOldMath = 105,
};

// Element walks stop this many levels below where they start, keeping what
// they collected: the DOM holds whatever depth its reader allows, and a
// walk must not run out of stack on a document built to be deep.
constexpr u32 kODFMaxWalkDepth = 2000;

// The values of one package. Lists hold their items separated by a
// carriage return (0x0D).
struct tsODFProperties {
  CXString generator, title, description, subject, initialCreator, creationDate, creator, date, printDate;
  CXString keywords;  // a list
  CXString language;
  CXString fontNames;  // a list
  int32 objectCount = 0, oleObjectCount = 0, imageCount = 0, drawCount = 0, tableCount = 0, rowCount = 0,
        frameCount = 0, pageCount = 0, paragraphCount = 0, wordCount = 0, characterCount = 0, cellCount = 0;
  // Page geometry in inches.
  double width = 0, height = 0, topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
  int32 portrait = 1;  // 1 portrait, 0 otherwise
  CXString links;      // a list of the document's external files
  CXString text;       // the collected document text
};

// Empties every text, zeroes every number, sets portrait.
void resetODFProps(tsODFProperties* props);

// Whether `asset` is a package: its manifest's first entry with a media
// type of the table decides the type, and an entry "content.xml" must be
// listed. *type is set only on 1.
int isOpenDocumentAsset(IAssetAccess* asset, IODFAssetStore* odfStore, int32* type);

// The package's properties from meta.xml (required), styles.xml (page
// geometry and fonts; optional, but another root fails the read) and
// content.xml (links with `readLinks`, up to about `maxChars` characters
// of text, fonts). Links starting with ".." are made absolute from
// `hostPath`, links into the package's "Pictures/" are left out.
int getOpenDocumentProperties(IAssetAccess* asset, IODFAssetStore* odfStore, tsODFProperties* props,
                              const CXString& hostPath, u32 maxChars, int readLinks);

// The images, frames and linked sections of the body, then of the master
// styles and styles of styles.xml when there is one, appended to `list`.
// styles.xml is parsed first and its document let go before content.xml
// is parsed, here as in getOpenDocumentProperties: the two documents of a
// package are never held at once. For a package that is a file, getOpenDocumentProperties keeps what this
// answers for the latest sixteen read (by the file's path, size and
// modification time), and this finds it there without parsing anything.
int getObjects(IAssetAccess* asset, IODFAssetStore* odfStore, CODFObjectList* list);

// The package's own thumbnail ("Thumbnails/thumbnail.png") decoded, in
// *pixmap with one reference; 0 for none, one that does not decode, and a
// placeholder of one pixel across or down.
int getOpenDocumentThumbnail(IAssetAccess* asset, IODFAssetStore* odfStore, IPixmap** pixmap);

// The name of the first object whose link equals `link`: its frame's name
// when it has a frame, else its image's display name, else the image's
// name, whichever is not empty; 0 when none applies.
int getObjectName(const CODFObjectList& list, const CXString& link, CXString* name);

// `link` as a path from the folder of `hostPath`: "http:" links stay as
// they are; each leading ".." climbs one folder of the host path.
CXString getPathFromHostAndReference(const CXString& hostPath, const CXString& link);

// "yyyy-mm-ddThh:mm:ss" (anything may follow) as local time, in seconds
// since 1970. 1 only when all six numbers were read and the time converts;
// a converted time is stored even when a later field failed.
int ODFDateStringToDate(const CXString& text, unsigned* seconds);

// ---- The steps of the reads, for the tests.

// One child of meta.xml's "meta" element into `props`.
int readPropertyFromMetaNode(IDOMNode* node, tsODFProperties* props);
// A master page's name and page-layout name; 1 when both are there.
int getPageLayoutName(IDOMNode* node, CXString* name, CXString* layoutName);
// The objects of content.xml's body; 0 for a document without one.
int readBodyObjects(IDOMNode* contentRoot, int32 type, CODFObjectList* list);
// The objects of styles.xml's master styles and styles; 0 when either
// group is missing (those of the groups before it are appended).
int readStyleObjects(IDOMNode* stylesRoot, int32 type, CODFObjectList* list);
// The objects of `node`, its following siblings and their descendants.
int findObjectNames(IDOMNode* node, CODFObjectList* list, int32 type);
// An "image" or "fill-image" element with attributes into *image.
int getImageProps(IDOMNode* node, CODFImage* image);
// The text of `node`, its following siblings and their descendants while
// *budget is above 0; `flags` tell what encloses the node
// (kODFInParagraph, kODFInTable).
constexpr unsigned kODFInParagraph = 1;
constexpr unsigned kODFInTable = 2;
void readTextNode(IDOMNode* node, CXString* text, u32* budget, unsigned flags);
// The declared fonts of `root`, or, without declarations, the fonts of its
// styles' text properties, each once.
void readFontNames(IDOMNode* root, CXString* list);

// ---- DOM helpers: each answers 1 when found.

// The first child whose local name is `name`, with one reference.
int getChildNodeByName(IDOMNode* node, const CXString& name, IDOMNode** child);
// The value of the attribute whose local name is `name`.
int getAttributeValue(IDOMNode* node, const CXString& name, CXString* value);
// The value of the node's first child; empty (and 1) without children.
int readChildValue(IDOMNode* node, CXString* value);

// ---- Text helpers.
namespace ODFText {
// "<number>in", "<number>cm" or "<number>mm" in inches; anything else 0.
double _stringToInch(const CXString& length);
// The text without its single quotes.
CXString _removeQuotes(const CXString& text);
// Each "%" with two hexadecimal digits (an invalid digit counts as 0)
// becomes the character of that byte value.
CXString _URL_Decode(const CXString& text);
// An older package's link: "#x" is the member x, "./x" and "x" are
// beside the document ("../x"), "http:" links stay.
CXString _convertOldLink(const CXString& link);
// Whether the CR-separated list holds `item` exactly.
bool _listContains(const CXString& list, const CXString& item);
// Appends `item`, after a CR unless the list is empty.
void _appendStringAtList(CXString* list, const CXString& item);
}  // namespace ODFText

#endif  // OPEN_DOCUMENT_UTILS_H
