// tOwnedText: a UTF-16 text handed out by an interface (uStringUtils.h),
// freed with uStringDispose at the end of the owner's scope.

#ifndef OWNED_TEXT_H
#define OWNED_TEXT_H

#include "uStringUtils.h"

struct tOwnedText {
  tOwnedText() = default;
  ~tOwnedText() { uStringDispose(units); }
  tOwnedText(const tOwnedText&) = delete;
  tOwnedText& operator=(const tOwnedText&) = delete;

  unsigned short* units = nullptr;
};

#endif  // OWNED_TEXT_H
