// CiWorkProperties (IWorkProperties.h): the one-page sets and product
// versions, and the CR list rule.

#include "IWorkProperties.h"

#include <string>

namespace {

bool listHolds(const std::string& list, const std::string& entry) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('\r', start);
    if (end == std::string::npos) end = list.size();
    if (list.compare(start, end - start, entry) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The document's entry `index` of `list` appended to `page`; false when the
// list is too short.
bool takeEntry(const std::vector<CXString>& list, unsigned index, std::vector<CXString>* page) {
  if (index >= list.size()) return false;
  page->push_back(list[index]);
  return true;
}

struct tVersionRow {
  const char* prefix;
  const char* year;
  const char* keynote;
  const char* pages;
  const char* numbers;
};

const tVersionRow kVersions[] = {
    {"92008", "09", "5.0", "4.0", "2.0"}, {"72007", "08", "4.0", "4.0", "1.0"}, {"2006", "07", "4.0", "3.0", ""},
    {"2005", "06", "3.0", "2.0", ""},     {"2004", "05", "2.0", "1.0", ""},
};
const tVersionRow kOtherVersion = {"", "", "1.0", "", ""};

}  // namespace

void appendStringAtList(CXString* list, const CXString& entry) {
  if (entry.isEmpty()) return;
  const std::string text = list->getUTF8String();
  if (!text.empty() && listHolds(text, entry.getUTF8String())) return;
  if (!text.empty()) list->append(CXString('\r'));
  list->append(entry);
}

CiWorkProperties::CiWorkProperties() = default;
CiWorkProperties::~CiWorkProperties() = default;

void CiWorkProperties::reset() { *this = CiWorkProperties(); }

int CiWorkProperties::loadSlideProps(unsigned index, const CiWorkProperties& document) {
  if (index >= document.pageCount) return 0;
  format = document.format;
  version = document.version;
  title = document.title;
  authors = document.authors;
  keywords = document.keywords;
  comment = document.comment;
  copyright = document.copyright;
  soundtracks = document.soundtracks;
  texts.clear(), notes.clear(), thumbnails.clear(), images.clear(), media.clear(), fonts.clear();
  pageWidths.clear(), pageHeights.clear();
  pageCount = 1;
  paragraphCount = characterCount = 0;
  creationDate = document.creationDate;
  modificationDate = document.modificationDate;
  if (!takeEntry(document.thumbnails, index, &thumbnails) || !takeEntry(document.images, index, &images) ||
      !takeEntry(document.media, index, &media)) {
    return 0;
  }
  const std::string tracks = document.soundtracks.getUTF8String();
  for (size_t start = 0; start < tracks.size();) {
    size_t end = tracks.find('\r', start);
    if (end == std::string::npos) end = tracks.size();
    appendStringAtList(&media.back(), CXString(tracks.substr(start, end - start).c_str()));
    start = end + 1;
  }
  if (!takeEntry(document.texts, index, &texts) || !takeEntry(document.notes, index, &notes) ||
      !takeEntry(document.fonts, index, &fonts)) {
    return 0;
  }
  width = index < document.pageWidths.size() ? document.pageWidths[index] : document.width;
  height = index < document.pageHeights.size() ? document.pageHeights[index] : document.height;
  return 1;
}

int CiWorkProperties::getFormatVersion(CXString* year, CXString* productVersion) const {
  if (format < kiWorkKeynote || format > kiWorkNumbers || version.isEmpty()) return 0;
  const tVersionRow* row = &kOtherVersion;
  for (const tVersionRow& candidate : kVersions) {
    if (version.startsWith(CXString(candidate.prefix), kStringCompareExact)) {
      row = &candidate;
      break;
    }
  }
  if (year) *year = CXString(row->year);
  if (productVersion) {
    *productVersion = CXString(format == kiWorkKeynote ? row->keynote : format == kiWorkPages ? row->pages : row->numbers);
  }
  return 1;
}
