// CPDFParameters: the PDF settings of one QuarkXPress output request, kept
// in a record pack of the processor's options and sent to the document
// server as the query text of a PDF request (the HTML parameters).
//
// The HTML parameters are items "name=value" joined by "&", values inserted
// as they stand; an explicit text, when set, replaces the generated one and
// is neither stored in a pack nor copied with the object.

#ifndef QUARK_SERVER_STORE_PDF_PARAMETERS_H
#define QUARK_SERVER_STORE_PDF_PARAMETERS_H

#include "CXString.h"
#include "OrvanTypes.h"

class IPack;

class CPDFParameters {
 public:
  // Bits of the hyperlink flags.
  enum : u32 { kIncludeHyperlinks = 0x1, kListsAsHyperlinks = 0x2, kIndexesAsHyperlinks = 0x4, kListsAsBookmarks = 0x8 };
  // Bits of the OPI flags.
  enum : u32 { kUseOPI = 0x1, kOmitTIFF = 0x2, kOmitTIFFAndEPS = 0x4 };
  // Bit 31 of the composite colours and of the separation plates.
  enum : u32 { kBlankPages = 0x80000000u };

  CPDFParameters() { reset(); }
  // Copies the four texts and the ten numbers; the copy has no explicit text.
  CPDFParameters(const CPDFParameters& other);
  CPDFParameters& operator=(const CPDFParameters& other);
  virtual ~CPDFParameters() = default;

  // Texts empty, numbers 0, the subset threshold 100.
  virtual void reset();
  // The four texts (exact case) and the hyperlink, font and OPI settings.
  virtual bool equals(const CPDFParameters& other) const;
  // The explicit text when set, else the text made from the fields. Always
  // true.
  virtual bool getHTMLParameters(CXString* text) const;
  virtual bool setHTMLParameters(const CXString& text);
  // A new record pack of the settings with one reference in *out; false at
  // the first item that cannot be put.
  virtual bool saveToPack(IPack** out) const;
  // Resets, then reads each item the pack holds; false at the first failing
  // read, keeping the items read before it.
  virtual bool initFromPack(IPack* pack);

  CXString m_title;
  CXString m_author;
  CXString m_subject;
  CXString m_keywords;
  u32 m_hyperlinks;
  u32 m_embedAllFonts;
  u32 m_subsetFonts;
  u32 m_subsetThreshold;
  u32 m_opi;
  u32 m_outputType;
  u32 m_compositeColors;
  u32 m_plates;
  u32 m_registration;
  u32 m_bleed;
  CXString m_explicitHTML;
};

#endif  // QUARK_SERVER_STORE_PDF_PARAMETERS_H
