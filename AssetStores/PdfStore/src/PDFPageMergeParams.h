// CPDFPageMergeParams: the settings of one page merge run, read from and
// written to its parameter text, a row of Key=value or Key="value" items
// separated by blanks or tabs. The one key, PDFFile (any case; a later
// item replaces an earlier one), names the PDF file that the run creates
// or extends in its destination container; other keys are ignored. In an
// options pack the text is the item 'PPrS'.
//
// The name travels from action parameters to the container's create and
// lookup, where stores map names onto paths: outputName refuses a name
// that could leave the container.

#ifndef PDF_PAGE_MERGE_PARAMS_H
#define PDF_PAGE_MERGE_PARAMS_H

#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanTypes.h"

class IPackSDK;

// The options pack item that holds the parameter text.
inline constexpr u32 kpdfMergeParametersKey = "PPrS"_4cc;
// Recorded for a file name that would reach outside the container.
inline constexpr int kpdfErrBadFileName = 28;

class CPDFPageMergeParams {
 public:
  CPDFPageMergeParams() = default;
  // Parses `text` (UTF-16, may be null).
  explicit CPDFPageMergeParams(const unsigned short* text);
  // Parses the pack's 'PPrS' text; a missing pack or item leaves the name
  // empty.
  explicit CPDFPageMergeParams(IPackSDK* options);
  CPDFPageMergeParams(const CPDFPageMergeParams&) = default;
  CPDFPageMergeParams& operator=(const CPDFPageMergeParams&) = default;

  void reset() { m_fileName = CXString(); }
  // Empties the name, then takes it from the text's last PDFFile item.
  // Always 1.
  int parseParameterString(const CXString& text);
  // PDFFile="name", or empty for an empty name. A name holding a double
  // quote can only have come unquoted, so it is written unquoted: the
  // text parses back to the same name.
  void createParametersString(CXString* out) const;
  // Stores createParametersString as 'PPrS' in `pack`; success flag.
  int putToPack(IPackSDK* pack) const;

  const CXString& fileName() const { return m_fileName; }
  // The file the run writes: the name with ".pdf" appended ("pdf" after a
  // final "."), kept when it ends with ".pdf" in any case. 0 for an empty
  // name (no error); 0 with error 28 for a name that holds "/" or U+0000,
  // or is "." or "..".
  int outputName(CXString* out) const;

 private:
  CXString m_fileName;
};

#endif  // PDF_PAGE_MERGE_PARAMS_H
