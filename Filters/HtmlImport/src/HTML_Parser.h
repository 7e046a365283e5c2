// The metadata of a web page, read without building a document tree: the
// page's bytes (or UTF-16 units, for a page that starts with the UTF-16
// little-endian mark) are scanned for fixed lower-case tag and attribute
// patterns, compared ignoring ASCII case, and what lies between them is
// copied into the 13 rows of a CMetadataStrings table of 16-bit texts:
//
//   0 title, 1 publisher (else author), 2 copyright, 3 description,
//   4 keywords, 5 abstract, 6 generator, 7 templatebase, 8 document-state,
//   9 classification, 10 resource-type, 11 lastupdated, 12 page text.
//
// The parse also finds the page's character set and, on request, the
// pictures it shows. Every routine answers 1 on success and 0 on failure;
// a pattern not found is no failure, its row stays empty.

#ifndef HTML_PARSER_H
#define HTML_PARSER_H

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MetadataStrings.h"

// The filter's settings the parse reads: whether to collect the page text,
// and the most characters of it when `limitText` is 1.
struct tHTMLSetupValues {
  int addText = 1;
  u32 maxText = 0;
  int limitText = 0;
};

constexpr u32 kHTMLStringCount = 13;
constexpr u32 kHTMLTitle = 0, kHTMLPageText = 12;
// The character-set buffer: a length byte and at most 30 characters.
constexpr u32 kHTMLCharsetBufferBytes = 31;

class CHTML_Parser {
 public:
  virtual ~CHTML_Parser() = default;

  // The page of `asset` into `strings` (13 rows of 16-bit texts) and its
  // character set into `charset`. With `pictureList` given it receives the
  // pictures the page shows (an ommNewPtr block of LF-ended locations, null
  // when there are none), listed from the unchanged bytes; an MHT archive
  // gives that list only. A page starting FF FE is parsed as UTF-16.
  int parseHTML(IAssetAccess* asset, int isMHT, const tHTMLSetupValues& settings, CMetadataStrings* strings,
                u8* charset, char** pictureList);
  // The UTF-16 page of `stream`: the same rows without character set or
  // pictures, values copied unit for unit.
  int parseUnicodeHTML(IDataStream* stream, const tHTMLSetupValues& settings, CMetadataStrings* strings);
  // The rendered picture of the page of `asset` (its URL, else its POSIX
  // path) in *pixmap with one reference (CWebKitPixmap); 0 without a
  // location or a rendering; `side` pixels across when from 1 to 1023
  // (CWebKitPixmap::createInstance). The manager and the flag play no part.
  int getHTMLPreview(IAssetAccess* asset, IUnknown* manager, IPixmap** pixmap, int flag, unsigned side = 0);
  // Every row with its character references replaced and its white space
  // collapsed; 0 only for a null table.
  int correctHTMLStrings(CMetadataStrings* strings);

  // Whether `unit` counts as white space: below 0x21, U+00A0, U+00AD or
  // U+3000.
  static int isEmptyChar(u16 unit);
};

#endif  // HTML_PARSER_H
