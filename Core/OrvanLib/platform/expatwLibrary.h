// The UTF-16 build of the expat XML parser, loaded when the first document
// is parsed with it rather than linked (libraryOnFirstUse.h), as the UTF-8
// build is (expatLibrary.h). It reports characters as 16-bit units (its
// XML_Char), which readers of UTF-16 text take as they come. It is opened
// by the file name that Debian 12's libexpat1 ships, libexpatw.so.1.
//
// A unit that includes this header sees expat's declarations for that
// build, so it must not include expatLibrary.h as well.

#ifndef EXPATW_LIBRARY_H
#define EXPATW_LIBRARY_H

#ifdef EXPAT_LIBRARY_H
#error "expatwLibrary.h and expatLibrary.h declare expat for different builds"
#endif
#define XML_UNICODE
#include <expat.h>

#include "platform/libraryOnFirstUse.h"

#define EXPATW_CALLS(CALL)                    \
  CALL(expatw, XML_ParserCreate)              \
  CALL(expatw, XML_ParserFree)                \
  CALL(expatw, XML_Parse)                     \
  CALL(expatw, XML_GetErrorCode)              \
  CALL(expatw, XML_GetFeatureList)            \
  CALL(expatw, XML_SetElementHandler)         \
  CALL(expatw, XML_SetCharacterDataHandler)   \
  CALL(expatw, XML_SetUnknownEncodingHandler) \
  CALL(expatw, XML_SetUserData)

// Pointers to the calls, typed as the headers declare them for this build.
struct tExpatwCalls {
  EXPATW_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, or when the library loaded does not
// report 16-bit characters, every time, with a message that names what is
// missing in *message (when not null). Safe on any thread.
const tExpatwCalls* expatwCalls(CXString* message);

#endif  // EXPATW_LIBRARY_H
