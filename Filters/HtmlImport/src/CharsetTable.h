// The character sets a web page may declare: the names of its charset
// attribute with their Windows code pages, and the code pages the
// conversion to UTF-16 has an encoding for (CXString's encoding codes).

#ifndef HTML_CHARSET_TABLE_H
#define HTML_CHARSET_TABLE_H

#include "CXString.h"

constexpr u32 kCodePageLatin1 = 28591;
constexpr u32 kCodePageUTF8 = 65001;
constexpr u32 kNoCodePageMapping = 0xFFFFFFFFu;

// The code page of the charset `name` (`length` bytes, compared ignoring
// A-Z case); 0 when the table has no such name. "x-user-defined" is
// ISO-8859-1.
int charsetCodePage(const char* name, u32 length, u32* codePage);
// The row of `codePage` in the conversion mapping; kNoCodePageMapping when
// it has none.
u32 codePageMappingIndex(u32 codePage);
// The encoding of a row of the mapping. REQUIRES: index is a row.
tMultiByteEncoding codePageEncoding(u32 index);

#endif  // HTML_CHARSET_TABLE_H
