// One request to a QuarkXPress document server, from connecting to
// closing: the request line and the fixed header fields ("Connection"
// "close", "User-Agent", "Host"), an upload's body with its length, the
// reply's header checked for the server's "Error #" convention and for a
// status outside 200 to 299, and the body read into a stream or parsed as
// XML. No connection outlives its request and nothing is cached.
//
// The server information request, whose answer gives the server's version
// as (major << 16) | (minor << 8) | patch, is here too: it chooses how text
// is asked for.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_EXCHANGE_H
#define QUARK_SERVER_STORE_QUARK_DDS_EXCHANGE_H

#include "CURL.h"
#include "CXString.h"
#include "OrvanTypes.h"
#include "PtrReference.h"

class IDataStream;
class IDOMDocument;
class IDOMNode;

// The request line formats of the server's requests.
inline constexpr char kQuarkDDSGet[] = "GET %s HTTP/1.0";
inline constexpr char kQuarkDDSPost[] = "POST %s HTTP/1.1";

// Servers of this version and later are asked for text through "/xml/".
constexpr u32 kQuarkDDSXMLTextVersion = 0x70200;

// One exchange over `serverURL` (null: 0 and no error). `target` is the
// path with its query. A `body` is sent with its "Content-Length"; an
// `answer` receives the reply's body from its start (null: the header
// alone is read), and only when the reply reports no failure
// (setErrorFromHTTPHeader): an error page never reaches it. 1 when the
// server reported no failure and the body, if asked for, was read. A
// `sent` (may be null) tells whether the request's header went out, so
// that a failed upload the server may still hold can be deleted.
int runQuarkDDSExchange(const PtrReference<CURL>& serverURL, const char* requestFormat, const CXString& target,
                        IDataStream* body, IDataStream* answer, bool* sent = nullptr);
// A GET whose answer is XML, parsed into a new document with one
// reference in *out.
int requestQuarkDDSXML(const PtrReference<CURL>& serverURL, const CXString& target, IDOMDocument** out);
// The node values of `node`'s children from the first on, up to the first
// that cannot be read. 0 for a null node, one without children or one
// whose first child has no readable value; `text` is emptied first.
int getChildNodeText(IDOMNode* node, CXString* text);
// A version text "major[.minor[.patch]]" (at most 255 bytes read) in the
// server's version number; minor and patch are held to 255.
u32 parseQuarkDDSVersion(const CXString& text);
// Asks "/getserverinfo" for SERVERINFO/VERSIONINFO/VERSIONSTR; 1 with
// *version set, 0 leaving it unchanged.
int readQuarkDDSServerVersion(const PtrReference<CURL>& serverURL, u32* version);
// The version an answer to "/getserverinfo" gives; 1 with *version set, 0
// leaving it unchanged.
int getVersionFromServerInfo(IDOMDocument* answer, u32* version);

#endif  // QUARK_SERVER_STORE_QUARK_DDS_EXCHANGE_H
