// The UTF-8 form of a text that a filter call hands out (a format's
// extension, Macintosh type or identifier), the handed-out copy disposed
// of; "<failed N>" when the call answers N or hands out nothing.

#ifndef FILTER_TEST_SUPPORT_HANDED_OUT_TEXT_H
#define FILTER_TEST_SUPPORT_HANDED_OUT_TEXT_H

#include <string>

#include "CXString.h"
#include "IUnknown.h"
#include "uStringUtils.h"

// `call` takes the unsigned short** out-argument and answers a result code.
template <class tCall>
std::string handedOut(tCall call) {
  unsigned short* text = nullptr;
  const tResultCode result = call(&text);
  if (result != kcomSuccess || !text) return "<failed " + std::to_string(result) + ">";
  const std::string utf8 = CXString(text).getUTF8String();
  uStringDispose(text);
  return utf8;
}

#endif  // FILTER_TEST_SUPPORT_HANDED_OUT_TEXT_H
