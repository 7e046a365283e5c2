// The address under which an RTSP streaming server plays a catalogued video
// or one shot of it: "rtsp://<server>:<port>/<path>/<name><shot query>".
// The name and the path are the catalog's texts, so they are put in as
// URI path text (RFC 3986): the name percent-encoded as one segment, the
// path as segments whose "/" are kept; everything but the unreserved
// characters (letters, digits, "-", ".", "_", "~") is encoded from its
// UTF-8 bytes. The shot query (CVideoAssetRef::getShotString) is already
// URI text and goes in as it is.

#ifndef VIDEO_STORE_STREAMING_SERVER_URL_H
#define VIDEO_STORE_STREAMING_SERVER_URL_H

#include "CXString.h"

// `text` percent-encoded; "/" kept when `keepSlashes`.
CXString percentEncoded(const CXString& text, bool keepSlashes);

// One "/" between the port and the path and one between the path and the
// name, each left out where the path already has it; an empty path gives
// a single "/".
CXString streamingServerURL(const CXString& server, unsigned port, const CXString& path, const CXString& name,
                            const CXString& shotQuery);

#endif  // VIDEO_STORE_STREAMING_SERVER_URL_H
