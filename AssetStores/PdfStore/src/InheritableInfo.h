// The page attributes a page inherits from its ancestors in the page tree.

#ifndef INHERITABLE_INFO_H
#define INHERITABLE_INFO_H

#include "PDFRect.h"

class CPDFInheritableInfo {
 public:
  CPDFInheritableInfo() { init(); }
  virtual ~CPDFInheritableInfo() = default;
  // Nothing given, both boxes empty, no rotation, user unit 1.
  virtual void init();

  bool m_mediaBoxGiven = false;
  CPDFRect m_mediaBox;
  bool m_cropBoxGiven = false;
  CPDFRect m_cropBox;
  bool m_rotateGiven = false;
  // Quarter turns, 0 to 3.
  int32 m_rotate = 0;
  double m_userUnit = 1.0;
};

#endif  // INHERITABLE_INFO_H
