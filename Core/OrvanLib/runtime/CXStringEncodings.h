// The byte encodings of CXString: the table of encoding codes and the ICU
// converters behind the named encodings.

#ifndef CX_STRING_ENCODINGS_H
#define CX_STRING_ENCODINGS_H

#include <unicode/ucnv.h>

#include <memory>

#include "CXString.h"

// The converter name of a listed code ("" for UTF-8), or null.
const char* cxsEncodingName(tMultiByteEncoding code);

// True for the names that select the built-in UTF-8 codec: null, "" and
// "UTF-8" in any letter case.
bool cxsIsUTF8Name(const char* name);

struct cxsConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using cxsConverter = std::unique_ptr<UConverter, cxsConverterCloser>;

// Opens the ICU converter of `name`; with `underscore` it writes "_" for
// the characters it cannot map. Null when the converter cannot be opened or
// configured. REQUIRES: `name` is not a UTF-8 name.
cxsConverter cxsOpenConverter(const char* name, bool underscore);

#endif  // CX_STRING_ENCODINGS_H
