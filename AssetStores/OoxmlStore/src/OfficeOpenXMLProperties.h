// The records that a read of an Office Open XML or XPS package fills
// (OfficeOpenXMLPackage.h): the document's kind and properties, the list of
// its media and linked resources, one page record per sheet, slide or XPS
// page, and the page view of one of those pages that the page accesses and
// stores keep.
//
// Multi-valued texts (keywords, categories) hold their items separated by
// carriage returns. Not thread-safe: a record belongs to one caller.

#ifndef OFFICE_OPEN_XML_PROPERTIES_H
#define OFFICE_OPEN_XML_PROPERTIES_H

#include <new>

#include "CListOf.h"
#include "CXString.h"
#include "OrvanTypes.h"

// Document kinds (also the filter's format indices); pages of a document
// get the page kinds when a page view is made of them.
enum : int {
  kOXMLKindUnknown = -1,
  kOXMLKindWordDocument = 0,
  kOXMLKindWordTemplate = 1,
  kOXMLKindWorkbook = 2,
  kOXMLKindWorkbookTemplate = 3,
  kOXMLKindPresentation = 4,
  kOXMLKindPresentationTemplate = 5,
  kOXMLKindSlideShow = 6,
  kOXMLKindXPSDocument = 7,
  kOXMLKindSheet = 8,
  kOXMLKindSlide = 9,
  kOXMLKindXPSPage = 10,
};
// The wanted kind of a read that takes any kind.
constexpr int kOXMLAnyKind = 100;

enum tOXMLMediaType : int {
  kOXMLMediaLinked = 0,  // another linked target
  kOXMLMediaImage = 1,
  kOXMLMediaVideo = 2,
  kOXMLMediaAudio = 3,
};

// One media file or linked resource of a document.
struct COpenXMLResource {
  CXString path;  // member path, or the normalised target of an external relationship
  CXString name;  // display name, may be empty
  tOXMLMediaType type = kOXMLMediaLinked;
  int external = 0;  // 1 when the relationship's target mode is "External"
};

// Copies a list whole: 1, or 0 when memory runs out (`to` then holds part
// of the list).
template <typename T>
int copyListOf(const CListOf<T>& from, CListOf<T>* to) {
  if (&from == to) return 1;
  to->removeAll();
  for (u32 i = 0; i < from.count; ++i) {
    if (!to->append(from.elements[i])) return 0;
  }
  return 1;
}

// One sheet, slide or XPS page (one record for a whole word-processing
// document).
class COpenXMLPageProperties {
 public:
  COpenXMLPageProperties() = default;
  // Copies every field. Throws std::bad_alloc when a list cannot be copied,
  // so that the CListOf holding the record keeps its contents.
  COpenXMLPageProperties(const COpenXMLPageProperties& other) { *this = other; }
  COpenXMLPageProperties& operator=(const COpenXMLPageProperties& other);
  virtual ~COpenXMLPageProperties() = default;

  double width = 0;  // inches
  double height = 0;
  CXString id;  // the slide id or the sheetId; empty for XPS pages and word-processing documents
  CXString text;
  CXString notes;  // the slide's notes text
  CXString name;   // the sheet name
  CXString range;  // the sheet's used range, "A1:C7"
  // Indices into the document's media list, each once, in order of first use.
  CListOf<u32> mediaIndices;
  CListOf<CXString> fonts;  // in order of appearance, may repeat
};

class COpenXMLProperties {
 public:
  COpenXMLProperties() = default;
  COpenXMLProperties(const COpenXMLProperties&) = delete;
  COpenXMLProperties& operator=(const COpenXMLProperties&) = delete;
  virtual ~COpenXMLProperties() = default;

  // Empties every field and sets the kind to kOXMLKindUnknown.
  void reset();
  // Makes this record the page view of page `index` of `source`: the page
  // kind (a view of a view keeps its kind), the document's title, author,
  // keywords, category, content status, thumbnail path, dates, revision and
  // size, one page, no paragraph, word or character count; the page record
  // with its own size alone in the page list (its media indices still count
  // in the document's media list), and as media the resources that record
  // names, in its order (a view's media list is copied whole). Every other
  // field is emptied. Fails (0, this record unchanged) when index is not
  // below the source's pages count or `source` is this record; 0 when
  // memory runs out.
  int loadPageProps(u32 index, const COpenXMLProperties& source);

  int kind = kOXMLKindUnknown;
  CXString title;
  CXString subject;
  CXString author;
  CXString lastAuthor;
  CXString keywords;
  CXString description;
  CXString category;
  CXString contentStatus;
  CXString application;
  CXString applicationVersion;
  CXString thumbnailPath;
  u32 created = 0;  // seconds since 1970, 0 for none
  u32 modified = 0;
  u32 printed = 0;
  u32 pages = 0;
  u32 paragraphs = 0;
  u32 words = 0;
  u32 characters = 0;
  u32 revision = 0;
  double width = 0;  // inches, 0 when unknown
  double height = 0;
  // Every media and linked resource, each once. Invariant: every media
  // index of a page record of a document is below its count.
  CListOf<COpenXMLResource> media;
  CListOf<COpenXMLPageProperties> pageList;  // in document order
};

// Whether the kind is one of a page view.
bool isOXMLPageKind(int kind);

// Whether the text is an optional sign and decimal digits only, in the
// range of an int: 1 with the number in *value, else 0.
bool signedDecimal(const CXString& text, int* value);

// The position of the first page record whose id text is a signed decimal
// equal to `id`: 1, or 0 with *index unchanged when none is (or index is
// null).
int getPageIndexByID(COpenXMLProperties* properties, int id, unsigned* index);

// The index of the first resource with exactly the path `path`, which gets
// `name` when its own name is empty; a new resource is appended when there
// is none. -1 when memory runs out.
int getResourceId(CListOf<COpenXMLResource>* media, const CXString& path, const CXString& name,
                  tOXMLMediaType type, int external);

#endif  // OFFICE_OPEN_XML_PROPERTIES_H
