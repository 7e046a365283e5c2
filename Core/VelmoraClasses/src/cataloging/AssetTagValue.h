// The value of one write through the cataloger asset tag
// (CCatalogerAssetTag.h), of the kind its setter names, so that every
// setter runs the same linking and conversion path.

#ifndef ASSET_TAG_VALUE_H
#define ASSET_TAG_VALUE_H

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPixmap.h"

struct tAssetTagValue {
  enum tKind { kBoolean, kInteger, kEnum, kReal, kDate, kString, kBinary, kPixmap, kInt64, kIntArray };

  explicit tAssetTagValue(tKind of) : kind(of) {}
  // A value of one of the kinds held in `integer`.
  tAssetTagValue(tKind of, long long value) : kind(of), integer(value) {}

  tKind kind;
  // Boolean, integer, enumeration, date and 64-bit values.
  long long integer = 0;
  double real = 0.0;
  CXString text;
  const void* bytes = nullptr;
  unsigned size = 0;
  IPixmap* pixmap = nullptr;
  CStdSet<int> ids;
};

// The picture that one pixmap write hands from target to target: at first
// the caller's, then what each target made of it.
struct tAssetTagPictures {
  explicit tAssetTagPictures(IPixmap* pixmap) : current(pixmap) {}

  // Replaces the current picture with one the tag made.
  void take(IPixmap* pixmap) {
    made = pixmap;
    current = pixmap;
  }

  // Not held while it is the caller's.
  IPixmap* current;
  CInterfacePtr<IPixmap> made;
  // Whether `current` already is the full-size copy for picture fields.
  bool fullSizeMade = false;
};

// The pack item types of the values that the tag's category queries
// compare.
constexpr u32 kPackBooleanType = "Bool"_4cc;
constexpr u32 kPackLongType = "Long"_4cc;
constexpr u32 kPackRealType = "Dble"_4cc;
constexpr u32 kPackTextType = "UChr"_4cc;

#endif  // ASSET_TAG_VALUE_H
