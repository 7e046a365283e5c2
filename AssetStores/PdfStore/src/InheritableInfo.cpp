// The inherited page attributes.

#include "InheritableInfo.h"

void CPDFInheritableInfo::init() {
  m_mediaBoxGiven = m_cropBoxGiven = m_rotateGiven = false;
  m_mediaBox.setEmpty();
  m_cropBox.setEmpty();
  m_rotate = 0;
  m_userUnit = 1.0;
}
