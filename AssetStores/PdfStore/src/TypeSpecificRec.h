// What the PDF image reader gathers about a document: its information
// record (version, counts, document information texts, job ticket and
// catalog entries, font names), the working state of a walk over the
// pages' resources, and the list of images the walked pages place.

#ifndef TYPE_SPECIFIC_REC_H
#define TYPE_SPECIFIC_REC_H

#include "CSimpleListOf.h"
#include "CStdSet.h"
#include "CXString.h"
#include "PDFText.h"

class CPDFReader;
class CStateRec;

// The document information record that CPDFReader::getInfo fills.
class CTypeSpecificRec {
 public:
  CTypeSpecificRec() { reset(); }
  virtual ~CTypeSpecificRec() = default;
  // Numbers to their initial values (-1.0 for the version, job ticket
  // version and JavaScript value, 0 for the others), texts empty.
  virtual void reset();

  // Major plus minor, the minor divided by ten until it is at most 0.9.
  double m_pdfVersion = -1.0;
  int32 m_pageCount = 0;
  int32 m_fontCount = 0;
  int32 m_encrypted = 0;
  int32 m_jobTicketVersionGiven = 0;
  double m_jobTicketVersion = -1.0;
  double m_javaScript = -1.0;
  CXString m_creator;
  CXString m_author;
  CXString m_producer;
  CXString m_keywords;
  CXString m_title;
  CXString m_subject;
  CXString m_jobTicketAuditTime;
  CXString m_jobTicketAuditCreator;
  CXString m_jobTicketName;
  CXString m_uriBase;
  // The distinct font names, joined by CR.
  CXString m_fontNames;
};

// The working state of one resource walk: the reader, an optional state
// record and the distinct font names found so far.
class CParseData {
 public:
  CParseData() = default;
  CParseData(const CParseData&) = delete;
  CParseData& operator=(const CParseData&) = delete;
  virtual ~CParseData() = default;

  // Empties the font names and keeps both pointers (either may be null).
  virtual void init(CPDFReader* reader, CStateRec* state);
  // A name already kept is kept once. 0 when memory runs out.
  virtual int addFontName(const CPDFText& name);
  // The names in their order, joined by CR, and their count.
  virtual int getFontNames(CXString* names, unsigned int* count);

  CPDFReader* getReader() const { return m_reader; }
  CStateRec* getState() const { return m_state; }

 private:
  CPDFReader* m_reader = nullptr;
  CStateRec* m_state = nullptr;
  CStdSet<CPDFText> m_fontNames;
};

// One font dictionary's callback state: the walk and the /BaseFont found.
struct tReadSingleFontRefCon {
  CParseData* data;
  CPDFText fontName;
};

// The object IDs of the images the walked pages place, once for each
// resource name under which a page uses one.
class CPDFImageList : public CSimpleListOf<unsigned long long, 128> {};

#endif  // TYPE_SPECIFIC_REC_H
