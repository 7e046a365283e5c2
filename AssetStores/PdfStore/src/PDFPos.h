// Where an object lies in a PDF file: directly at an offset, or as an
// entry of an object stream.

#ifndef PDF_POS_H
#define PDF_POS_H

#include "PDFText.h"

class CPDFPos {
 public:
  CPDFPos() = default;
  CPDFPos(tPDFObjID objStreamObjID, u32 objStreamIndex, u64 offset, tPDFObjID currentObjID)
      : m_objStreamObjID(objStreamObjID),
        m_objStreamIndex(objStreamIndex),
        m_offset(offset),
        m_currentObjID(currentObjID) {}
  virtual ~CPDFPos() = default;

  // 0 when the object lies directly in the file.
  virtual tPDFObjID getObjStreamObjID() const { return m_objStreamObjID; }
  virtual u32 getObjStreamIndex() const { return m_objStreamIndex; }
  // In the file, or in an object stream's decoded data.
  virtual u64 getOffset() const { return m_offset; }
  virtual tPDFObjID getCurrentObjID() const { return m_currentObjID; }

  bool operator==(const CPDFPos& other) const {
    return m_objStreamObjID == other.m_objStreamObjID && m_objStreamIndex == other.m_objStreamIndex &&
           m_offset == other.m_offset && m_currentObjID == other.m_currentObjID;
  }
  bool operator!=(const CPDFPos& other) const { return !(*this == other); }

  tPDFObjID m_objStreamObjID = 0;
  u32 m_objStreamIndex = 0;
  u64 m_offset = 0;
  tPDFObjID m_currentObjID = 0;
};

#endif  // PDF_POS_H
