// CiWorkProperties: what the iWork package reader (IWorkPackageReader.h)
// learns of a Keynote, Pages or Numbers document in one pass: metadata,
// page count and sizes, and per-page lists (one entry a slide or sheet, a
// Pages document has one) of texts, notes, thumbnails, images, media and
// fonts. Several values are *CR lists*: one text whose entries are
// separated by a carriage return (U+000D), kept free of empty and repeated
// entries by appendStringAtList.
//
// A property set has value semantics and belongs to one caller at a time.

#ifndef IWORK_STORE_IWORK_PROPERTIES_H
#define IWORK_STORE_IWORK_PROPERTIES_H

#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

// Format codes of a document.
enum : u32 { kiWorkNone = 0, kiWorkKeynote = 2, kiWorkPages = 3, kiWorkNumbers = 4 };

// Appends `entry` to the CR list unless it is empty or already one of the
// list's entries (exact comparison); a CR goes before it when the list is
// not empty.
void appendStringAtList(CXString* list, const CXString& entry);

class CiWorkProperties {
 public:
  CiWorkProperties();
  virtual ~CiWorkProperties();
  CiWorkProperties(const CiWorkProperties&) = default;
  CiWorkProperties& operator=(const CiWorkProperties&) = default;

  // Empties every text and list, zeroes counters, dates and sizes.
  void reset();
  // This set becomes page `index` of `document` alone: the document's
  // format, version, metadata and soundtracks, the page's entries (its
  // media with the soundtrack paths added) and size, page count 1. 0, and
  // this set unchanged, when index is not below the document's page count;
  // 0 also when one of the document's per-page lists is too short (the set
  // then holds the entries found before it).
  int loadSlideProps(unsigned index, const CiWorkProperties& document);
  // The release year ("09") and product version ("5.0") that `version`
  // names for the format; either pointer may be null. 0 for no iWork format
  // or an empty version.
  int getFormatVersion(CXString* year, CXString* productVersion) const;

  u32 format = kiWorkNone;
  CXString version;
  CXString title, authors, keywords, comment, copyright;
  CXString soundtracks;
  std::vector<CXString> texts, notes, thumbnails, images, media, fonts;
  std::vector<double> pageWidths, pageHeights;
  u32 pageCount = 0;
  // No reader fills these; they stay 0.
  u32 paragraphCount = 0, characterCount = 0;
  u32 creationDate = 0, modificationDate = 0;
  double width = 0, height = 0;
};

#endif  // IWORK_STORE_IWORK_PROPERTIES_H
