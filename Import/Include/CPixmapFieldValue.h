// CPixmapFieldValue: a picture kept in a binary field as a pixmap pack in
// stream byte order, such as the thumbnail. The kind comes with the field
// values; until then making one fails as not implemented (error
// 0x80000001), so no object of it exists yet.

#ifndef C_PIXMAP_FIELD_VALUE_H
#define C_PIXMAP_FIELD_VALUE_H

#include "CFieldValue.h"
#include "CStdArray.h"

class IPack;

class CPixmapFieldValue : public CFieldValue {
 public:
  // The pixmap of a pack in host byte order.
  static int newObject(IPack* pixmap, CPixmapFieldValue** out);
  // No pixmap.
  static int newObject(CPixmapFieldValue** out);
  // Whether it holds a pixmap, and the pack's bytes in stream byte order.
  int getCoreValue(int* has, CStdArray<unsigned char>* bytes);
  int getWidth(unsigned int* width);
  int getHeight(unsigned int* height);
};

#endif  // C_PIXMAP_FIELD_VALUE_H
