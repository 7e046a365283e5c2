// The property records of a package read and the page views made of them
// (OfficeOpenXMLProperties.h).

#include "OfficeOpenXMLProperties.h"

#include <climits>

// The copy constructor runs through here as well, so a new field must be added in this one place
// to be copied at all.
COpenXMLPageProperties& COpenXMLPageProperties::operator=(const COpenXMLPageProperties& other) {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  id = other.id;
  text = other.text;
  notes = other.notes;
  name = other.name;
  range = other.range;
  // By now the texts and sizes are already assigned, so when this throws, an assigned record holds
  // the new texts with incomplete lists.
  if (!copyListOf(other.mediaIndices, &mediaIndices) || !copyListOf(other.fonts, &fonts)) throw std::bad_alloc();
  return *this;
}

// loadPageProps relies on this to empty what it does not copy, such as the subject and the word
// count. A field added to the class must be emptied here, or a reused record keeps its old value.
void COpenXMLProperties::reset() {
  kind = kOXMLKindUnknown;
  for (CXString* text : {&title, &subject, &author, &lastAuthor, &keywords, &description, &category, &contentStatus,
                         &application, &applicationVersion, &thumbnailPath}) {
    *text = CXString();
  }
  for (u32* number : {&created, &modified, &printed, &pages, &paragraphs, &words, &characters, &revision}) *number = 0;
  width = 0;
  height = 0;
  media.removeAll();
  pageList.removeAll();
}

// Works because the page kinds are the consecutive values 8 to 10; a document kind must not be
// numbered between them.
bool isOXMLPageKind(int kind) { return kind >= kOXMLKindSheet && kind <= kOXMLKindXPSPage; }

namespace {

int pageKindOf(int documentKind) {
  switch (documentKind) {
    case kOXMLKindWorkbook:
    case kOXMLKindWorkbookTemplate:
      return kOXMLKindSheet;
    case kOXMLKindPresentation:
    case kOXMLKindPresentationTemplate:
    case kOXMLKindSlideShow:
      return kOXMLKindSlide;
    case kOXMLKindXPSDocument:
      return kOXMLKindXPSPage;
    default:
      // Word-processing kinds have no page kind and stay as they are, as do page kinds, so a view
      // of a view keeps its kind.
      return documentKind;
  }
}

// The resources that the page names, in the page's order; an index that
// names no resource of the document is passed over.
int copyPageMedia(const COpenXMLPageProperties& page, const CListOf<COpenXMLResource>& documentMedia,
                  CListOf<COpenXMLResource>* media) {
  for (u32 i = 0; i < page.mediaIndices.count; ++i) {
    const u32 index = page.mediaIndices.elements[i];
    if (index < documentMedia.count && !media->append(documentMedia.elements[index])) return 0;
  }
  return 1;
}

}  // namespace

int COpenXMLProperties::loadPageProps(u32 index, const COpenXMLProperties& source) {
  // Tested before the reset, which would otherwise empty the source when both are the same record.
  if (&source == this || index >= source.pages) return 0;
  reset();
  kind = pageKindOf(source.kind);
  title = source.title;
  author = source.author;
  keywords = source.keywords;
  category = source.category;
  contentStatus = source.contentStatus;
  thumbnailPath = source.thumbnailPath;
  created = source.created;
  modified = source.modified;
  printed = source.printed;
  revision = source.revision;
  width = source.width;
  height = source.height;
  pages = 1;
  const bool sourceIsView = isOXMLPageKind(source.kind);
  // The indices of a page record count in the document's media, not in a view's shorter list. With
  // indices 4 and 1 a view holds two resources; looking them up again there would pass over 4 and
  // find the wrong one for 1.
  if (sourceIsView && !copyListOf(source.media, &media)) return 0;
  // A document may count more pages than it has records. Such a page still gives a view, with the
  // document's size and no page record.
  if (index >= source.pageList.count) return 1;
  const COpenXMLPageProperties& page = source.pageList.elements[index];
  width = page.width;
  height = page.height;
  if (!sourceIsView && !copyPageMedia(page, source.media, &media)) return 0;
  return pageList.append(page);
}

bool signedDecimal(const CXString& text, int* value) {
  const u32 length = text.length();
  u32 at = 0;
  bool negative = false;
  if (length > 0 && (text.charAt(0) == '-' || text.charAt(0) == '+')) {
    negative = text.charAt(0) == '-';
    at = 1;
  }
  // Refuses an empty text and a sign alone.
  if (at == length) return false;
  long long number = 0;
  for (; at < length; ++at) {
    const unsigned short unit = text.charAt(at);
    if (unit < '0' || unit > '9') return false;
    number = number * 10 + (unit - '0');
    // Tested at each digit, so a long run of digits cannot overflow the long long. One more than
    // INT_MAX is let through because "-2147483648" needs it.
    if (number > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) number = -number;
  // Refuses 2147483648 without a minus sign, which the test in the loop let pass.
  if (number > INT_MAX) return false;
  *value = int(number);
  return true;
}


// Compares numbers, not texts: both "256" and "0256" match 256. A record whose id is empty or not
// a number is passed over.
int getPageIndexByID(COpenXMLProperties* properties, int id, unsigned* index) {
  if (!properties || !index) return 0;
  for (u32 i = 0; i < properties->pageList.count; ++i) {
    int value = 0;
    if (signedDecimal(properties->pageList.elements[i].id, &value) && value == id) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

int getResourceId(CListOf<COpenXMLResource>* media, const CXString& path, const CXString& name,
                  tOXMLMediaType type, int external) {
  for (u32 i = 0; i < media->count; ++i) {
    COpenXMLResource& resource = media->elements[i];
    if (resource.path != path) continue;
    // Only a missing name is filled in; the type and external flag stay those of the first
    // relationship that gave this path.
    if (resource.name.isEmpty()) resource.name = name;
    return int(i);
  }
  COpenXMLResource resource;
  resource.path = path;
  resource.name = name;
  resource.type = type;
  resource.external = external;
  // The index is returned as an int with -1 for failure, so the list may not outgrow INT_MAX.
  if (media->count >= u32(INT_MAX) || !media->append(resource)) return -1;
  return int(media->count - 1);
}
