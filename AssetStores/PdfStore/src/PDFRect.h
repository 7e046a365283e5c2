// A rectangle in PDF user-space units, written as "[ l b r t ]" with a
// given number of fraction digits.

#ifndef PDF_RECT_H
#define PDF_RECT_H

#include "PDFText.h"

class CPDFRect : public CPDFObject {
 public:
  CPDFRect() = default;
  CPDFRect(double left, double bottom, double right, double top, u16 precision = 5)
      : m_bottom(bottom), m_left(left), m_top(top), m_right(right), m_precision(precision) {}

  int writeObjectData(IDataStream* stream) override;
  // Width and height rounded to whole units, halves up.
  virtual u32 getWidth() const;
  virtual u32 getHeight() const;
  virtual double getWidthF() const { return m_right - m_left; }
  virtual double getHeightF() const { return m_top - m_bottom; }
  virtual void setEmpty() { m_bottom = m_left = m_top = m_right = 0; }

  double m_bottom = 0;
  double m_left = 0;
  double m_top = 0;
  double m_right = 0;
  u16 m_precision = 5;
};

#endif  // PDF_RECT_H
