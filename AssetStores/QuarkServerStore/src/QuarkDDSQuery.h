// The query strings of document-server requests and how an answer's status
// line reports a failure: one holding "Error #<number> - <text>" fails
// whatever its HTTP status code, and so does any status outside 200 to 299.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_QUERY_H
#define QUARK_SERVER_STORE_QUARK_DDS_QUERY_H

#include <string>

#include "CHTTPHeader.h"
#include "CXString.h"
#include "PtrReference.h"

// The plug-in's error for a failure the document server reported.
constexpr int kQuarkDDSServerError = 10021;

// Every occurrence of `c` in `text` becomes "%" and its code in two
// upper-case hexadecimal digits.
void replaceHTMLChar(CXString* text, char c);
// A text as the value of one item: the characters that would end or
// split the item ("&", "#", "+", "%") and control bytes percent-encoded.
std::string encodedQueryValue(const std::string& value);
// Appends one item, its spaces, tabs and other control bytes
// percent-encoded: "?" before the first, "&" before later ones; an empty
// item changes nothing.
void appendHTTPParameterCXString(const CXString& item, CXString* query);
// The same for a C string; a null or empty item is skipped.
void appendHTTPParameter(const char* item, CXString* query);
// 1 when the answer reports no failure. Otherwise records error 10021 and
// returns 0: for "Error #" with the server's number as native error and its
// text as parameter, for a status outside 200 to 299 with the status code
// as native error and the reason phrase as parameter.
int setErrorFromHTTPHeader(PtrReference<CHTTPHeader> header);

#endif  // QUARK_SERVER_STORE_QUARK_DDS_QUERY_H
