// File specifications and the embedded files of a PDF: the records the
// document reader fills for the members of a collection.

#ifndef FILE_SPEC_H
#define FILE_SPEC_H

#include "CXString.h"
#include "PDFText.h"

// The collection item dictionary's /Index.
class CCollectionItem {
 public:
  int32 m_index = 0;
};

// The EF dictionary's /F: the embedded file stream.
class CEmbeddedFile {
 public:
  tPDFObjID m_fileObjID = 0;
};

// An embedded file stream's /Params.
class CEmbeddedFileParams {
 public:
  // PDF date form.
  CPDFText m_creationDate;
  CPDFText m_modDate;
  // Bytes.
  int32 m_size = 0;
};

class CFileSpec {
 public:
  CPDFText m_fs;  // a name
  CXString m_uf;  // the Unicode file name
  CPDFText m_dos;
  CPDFText m_mac;
  CPDFText m_unix;
  CCollectionItem m_ci;
  CEmbeddedFile m_ef;
  bool m_volatile = false;
};

// One embedded PDF document.
class CPDFDocEntry {
 public:
  // The name; with `strip`, without a leading "<digits>" prefix (the
  // digits may be absent) that a collection gives its members.
  CXString getName(bool strip) const;

  tPDFObjID m_streamObjID = 0;
  CXString m_name;
  int32 m_index = 0;
};

#endif  // FILE_SPEC_H
