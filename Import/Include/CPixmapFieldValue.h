// CPixmapFieldValue: a picture kept in a binary field, such as the
// thumbnail, as a thumbnail pack (uthThumbnail.h). The value holds the pack
// in host byte order and shares it with whoever handed it in, who must not
// change it afterwards; the record stores its bytes in stream byte order.
//
// Operations return 1 on success and 0 on failure; what needs the picture
// of an empty value fails (getIPixmap with error 54), and errors of the
// pixmap components pass through. Every operation holds the value's
// recursive lock, also while it decodes and encodes.

#ifndef C_PIXMAP_FIELD_VALUE_H
#define C_PIXMAP_FIELD_VALUE_H

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"

class IPack;
class IPixmap;

class CPixmapFieldValue : public CFieldValue {
 public:
  // The picture of a pack in host byte order, shared (a null pack is error
  // 28). Error 1000 when memory runs out.
  static int newObject(IPack* pixmap, CPixmapFieldValue** out);
  // No picture.
  static int newObject(CPixmapFieldValue** out);

  ~CPixmapFieldValue() override;
  // Drops the pack.
  void reset() override;

  int hasValue(int* has) override;
  int clearValue() override;
  // Whether a pack is held, and (when `bytes` is given) its bytes in
  // stream byte order; no bytes for an empty value.
  int getCoreValue(int* has, CStdArray<unsigned char>* bytes);
  // The pack's 'TWid' and 'THei'; 0 for an empty value. A pack without the
  // item fails.
  int getWidth(unsigned int* width);
  int getHeight(unsigned int* height);

  // The picture decoded into a new memory pixmap, reduced towards a
  // non-zero `width` or `height` where the thumbnail reader can; `option`
  // is the reader's.
  int getIPixmap(unsigned width, unsigned height, int option, IPixmap** out);
  // The encoding of `pixmap` (copied into a memory pixmap first when it
  // cannot encode itself) replaces the held pack. A failed copy keeps the
  // old picture, a failed encoding leaves the value empty.
  int setIPixmap(IPixmap* pixmap);
  // Turns the picture by a multiple of 90 degrees (others: error 223); a
  // turn that is a whole number of 360 degrees but 0 still re-encodes.
  int rotate(int degrees);
  // Lets the picture stretch its levels to the full range.
  int optimize();

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // Not supported: both return 0 and record nothing.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CPixmapFieldValue();
  // The pack's 32-bit item `key`.
  int getDimension(unsigned key, unsigned* size);
  // Decodes at full size, lets `change` work on the pixels and stores the
  // result.
  template <class Change>
  int changePixels(Change change);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IPack> m_pack;
};

#endif  // C_PIXMAP_FIELD_VALUE_H
