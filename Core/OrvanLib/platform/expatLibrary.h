// The expat XML parser, loaded when the first XML text is parsed rather
// than linked (libraryOnFirstUse.h): a process that parses none never maps
// it. It is opened by the file name that Debian 12 ships, libexpat.so.1.
#ifndef EXPAT_LIBRARY_H
#define EXPAT_LIBRARY_H

#include <expat.h>

#include "platform/libraryOnFirstUse.h"

// The calls the reader framework (CXMLReader.h) makes.
#define EXPAT_CALLS(CALL)                          \
  CALL(expat, XML_ParserCreate)                    \
  CALL(expat, XML_ParserCreateNS)                  \
  CALL(expat, XML_ParserFree)                      \
  CALL(expat, XML_Parse)                           \
  CALL(expat, XML_StopParser)                      \
  CALL(expat, XML_SetElementHandler)               \
  CALL(expat, XML_SetCharacterDataHandler)         \
  CALL(expat, XML_SetCommentHandler)               \
  CALL(expat, XML_SetExternalEntityRefHandler)     \
  CALL(expat, XML_SetEntityDeclHandler)            \
  CALL(expat, XML_SetDoctypeDeclHandler)           \
  CALL(expat, XML_SetProcessingInstructionHandler) \
  CALL(expat, XML_SetCdataSectionHandler)          \
  CALL(expat, XML_SetNamespaceDeclHandler)         \
  CALL(expat, XML_SetNotationDeclHandler)          \
  CALL(expat, XML_SetUnparsedEntityDeclHandler)    \
  CALL(expat, XML_SetNotStandaloneHandler)         \
  CALL(expat, XML_SetDefaultHandler)               \
  CALL(expat, XML_SetDefaultHandlerExpand)         \
  CALL(expat, XML_SetUnknownEncodingHandler)       \
  CALL(expat, XML_SetParamEntityParsing)           \
  CALL(expat, XML_SetUserData)

// Pointers to the calls, typed as the headers declare them.
struct tExpatCalls {
  EXPAT_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tExpatCalls* expatCalls(CXString* message);

#endif  // EXPAT_LIBRARY_H
