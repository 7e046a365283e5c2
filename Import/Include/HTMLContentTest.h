// Whether a file's first bytes are those of a web page: after an optional
// byte-order mark (UTF-8, or UTF-16 in either order whose first eight
// characters are Latin-1) and white space, "<html", "<head", ";; <pre>" or
// "<!" in any letter case; a file that starts like an XML document is no
// page. The web-page filter recognises pages by it, and the plain-text
// filter leaves such files to that filter.

#ifndef HTML_CONTENT_TEST_H
#define HTML_CONTENT_TEST_H

#include <string>

#include "IAssetAccess.h"
#include "IDataStream.h"

// Whether `bytes` (the first bytes of a file, after its mark) begin a page.
bool isHTMLBuffer(const std::string& bytes);
// Whether the stream's first 128 bytes begin a page.
bool isHTMLStream(IDataStream* stream);
// The same for the asset's data stream.
bool isHTMLAsset(IAssetAccess* asset);

#endif  // HTML_CONTENT_TEST_H
