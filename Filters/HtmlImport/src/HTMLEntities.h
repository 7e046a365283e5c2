// The named character references of web pages: the HTML 4 entity names
// a page's text uses, each with its semicolon and one UTF-16 unit, shortest
// first, and a few older names pages still carry.

#ifndef HTML_ENTITIES_H
#define HTML_ENTITIES_H

#include "OrvanTypes.h"

struct tHTMLEntity {
  const char* name;  // with its semicolon
  u16 unit;
};

// The rows, grouped by length from 3 to 8 characters.
extern const tHTMLEntity g_htmlEntities[];
extern const u32 g_htmlEntityCount;

#endif  // HTML_ENTITIES_H
