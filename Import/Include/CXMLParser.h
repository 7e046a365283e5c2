// CXMLParser: the reader of the two WebDAV answers the HTTP session
// receives, a PROPFIND's multistatus and a LOCK's prop, into the remote
// file information of the requested resource: size, dates, content type,
// whether it is a folder, its exclusive lock, and for a folder one file
// information per member. The body is parsed into a DOM document by the
// base library's expat reader (xmlRead.h); elements are recognised by
// local name ignoring ASCII case, under any namespace prefix, and
// elements the reader does not know are passed over, as WebDAV asks of
// clients.
//
// The file information changes in place while the answer is read, so a
// failure part way keeps what was read before it. A missing or malformed
// required value (a date, a size, a content type, a status) fails its prop
// and so its propstat: in a PROPFIND answer the response goes on without
// it, in a LOCK answer the LOCK fails. A response without href fails the
// PROPFIND answer. A body that is not well-formed XML changes nothing and
// succeeds.
//
// Errors: this module's error 23 for a PROPFIND answer whose document is
// not a multistatus; the base library's 1000 for allocations.

#ifndef C_XML_PARSER_H
#define C_XML_PARSER_H

#include "CFileInfo.h"
#include "CLockInfo.h"
#include "CXMLNode.h"
#include "PtrReference.h"

class CXMLParser : public CXMLNode {
 public:
  static constexpr int kErrorUnexpectedElement = 23;

  // The cursor over the document parsed from the handle's bytes (its lock
  // state is kept); empty when they are not well-formed XML.
  explicit CXMLParser(unsigned char** handle);

  static int parsePropFind(unsigned char** handle, PtrReference<CFileInfo>& fileInfo);
  static int parseLock(unsigned char** handle, PtrReference<CFileInfo>& fileInfo);

  // The element readers, each on the cursor of its element.
  static int parseMultistatus(CXMLNode& node, PtrReference<CFileInfo>& fileInfo);
  // A response whose href is the request path (or it and "/") describes
  // the file information itself; any other describes a member, appended to
  // its related assets after each propstat that succeeds.
  static int parseResponse(CXMLNode& node, PtrReference<CFileInfo>& fileInfo);
  // Succeeds when its prop did and its status (if any) is 2xx; the status
  // ends it.
  static int parsePropStat(CXMLNode& node, PtrReference<CFileInfo>& target);
  static int parseProp(CXMLNode& node, PtrReference<CFileInfo>& target);
  static int parseLockDiscovery(CXMLNode& node, PtrReference<CFileInfo>& target);
  // An exclusive lock becomes the target's lock information; a shared one
  // is not kept.
  static int parseActiveLock(CXMLNode& node, PtrReference<CFileInfo>& target);
  static int parseLockToken(CXMLNode& node, PtrReference<CLockInfo>& lock);

  // From the node's position: the next element child and its local name
  // (0 when none), and the next text child's value without the blanks and
  // line breaks around it (0 when none).
  static int getSubNode(CXMLNode& node, CXString& name);
  static int getSubNode(CXMLNode& node, CXMLNode& child, CXString& name);
  static int getNodeContent(CXMLNode& node, CXString& value);
  // Drops carriage returns, line feeds, tabs and spaces at both ends.
  static int normalizeValue(CXString& text);
};

#endif  // C_XML_PARSER_H
