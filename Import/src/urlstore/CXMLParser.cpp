// The WebDAV answers (RFC 4918): multistatus of PROPFIND and prop of
// LOCK, walked through the DOM of the base library's expat reader.

#include "CXMLParser.h"

#include <new>
#include <string>

#include "CHTTPParser.h"
#include "CToken.h"
#include "IDOMDocument.h"
#include "URLCommonUtils.h"
#include "UrlStackErrors.h"
#include "ommMemory.h"
#include "xmlRead.h"

namespace {

bool named(const CXString& name, const char* wanted) {
  return name.equals(CXString(wanted), kStringCompareIgnoreCase);
}

// A value's UTF-8 bytes, for the token readers.
struct tValueBytes {
  explicit tValueBytes(const CXString& value) : bytes(value.getUTF8String()) {}
  CToken token() const {
    return bytes.empty() ? CToken() : CToken(0, unsigned(bytes.size() - 1), bytes.c_str());
  }
  std::string bytes;
};

// The calendar fields of a date as a time, the seconds dropped: a WebDAV
// date is an HTTP date (Greenwich time) or an ISO 8601 one, whose reader
// gives the fields in UTC.
template <class Reader>
bool timeOf(const CXString& value, Reader read, u32* time) {
  const tValueBytes bytes(value);
  const CToken token = bytes.token();
  unsigned short year = 0;
  unsigned char month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!(token.*read)(&year, &month, &day, &hour, &minute, &second)) return false;
  *time = createUniversalTime(year, month, day, hour, minute, 0);
  return true;
}

// The path of an href: an absolute URL's scheme and authority are dropped.
CXString hrefPath(const CXString& href) {
  const int scheme = int(href.indexOf(CXString("://"), 0));
  if (scheme <= 0) return href;
  const int path = int(href.indexOf(CXString("/"), u32(scheme + 3)));
  return path < 0 ? CXString("/") : href.substring(u32(path), 0x7FFFFFFF);
}

// A folder's path is written with and without its final "/".
CXString withoutFinalSlash(const CXString& path) {
  const u32 length = path.length();
  return length > 1 && path.charAt(length - 1) == '/' ? path.substring(0, length - 1) : path;
}

bool isBlankUnit(unsigned short unit) { return unit == '\r' || unit == '\n' || unit == '\t' || unit == ' '; }

// Whether the next element child of `node` is named `wanted`.
bool firstElementIs(CXMLNode& node, const char* wanted) {
  CXString name;
  return CXMLParser::getSubNode(node, name) && named(name, wanted);
}

}  // namespace

CXMLParser::CXMLParser(unsigned char** handle) {
  CInterfacePtr<IDOMDocument> document;
  {
    const CommHdlLock lock(handle);
    if (!xmlBufferToDocument(*handle, ommGetHdlSize(handle), &document) || !document) return;
  }
  static_cast<CXMLNode&>(*this) = CXMLNode(document);
}

int CXMLParser::getSubNode(CXMLNode& node, CXMLNode& child, CXString& name) {
  while (node.getNextChild(child)) {
    tDOMNodeType type = kDOMElementNode;
    if (child.getType(type) && type == kDOMElementNode) return child.getName(name);
  }
  return 0;
}

int CXMLParser::getSubNode(CXMLNode& node, CXString& name) {
  CXMLNode child;
  return getSubNode(node, child, name);
}

int CXMLParser::getNodeContent(CXMLNode& node, CXString& value) {
  CXMLNode child;
  while (node.getNextChild(child)) {
    tDOMNodeType type = kDOMElementNode;
    if (child.getType(type) && type == kDOMTextNode) return child.getValue(value) && normalizeValue(value);
  }
  return 0;
}

int CXMLParser::normalizeValue(CXString& text) {
  u32 start = 0;
  u32 end = text.length();
  while (start < end && isBlankUnit(text.charAt(start))) ++start;
  while (end > start && isBlankUnit(text.charAt(end - 1))) --end;
  if (start > 0 || end < text.length()) text = text.substring(start, end - start);
  return 1;
}

int CXMLParser::parsePropFind(unsigned char** handle, PtrReference<CFileInfo>& fileInfo) {
  CXMLParser parser(handle);
  CXMLNode child;
  CXString name;
  while (getSubNode(parser, child, name)) {
    if (!named(name, "multistatus")) return uerNoError(kErrorUnexpectedElement);
    if (!parseMultistatus(child, fileInfo)) return 0;
  }
  return 1;
}

int CXMLParser::parseLock(unsigned char** handle, PtrReference<CFileInfo>& fileInfo) {
  CXMLParser parser(handle);
  CXMLNode child;
  CXString name;
  while (getSubNode(parser, child, name)) {
    if (named(name, "prop") && !parseProp(child, fileInfo)) return 0;
  }
  return 1;
}

int CXMLParser::parseMultistatus(CXMLNode& node, PtrReference<CFileInfo>& fileInfo) {
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    if (named(name, "response") && !parseResponse(child, fileInfo)) return 0;
  }
  return 1;
}

int CXMLParser::parseResponse(CXMLNode& node, PtrReference<CFileInfo>& fileInfo) {
  const CXString requestPath = fileInfo->getURL()->getEncodedPath();
  PtrReference<CFileInfo> target;
  bool member = false;
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    if (named(name, "href")) {
      CXString href;
      if (!getNodeContent(child, href)) return 0;
      const CXString path = hrefPath(href);
      member = !withoutFinalSlash(path).equals(withoutFinalSlash(requestPath), kStringCompareExact);
      if (!member) {
        target = fileInfo;
        continue;
      }
      PtrReference<CURL> url;
      if (!fileInfo->getURL()->dup(url) || !url->setPath(path)) return 0;
      CFileInfo* const made = new (std::nothrow) CFileInfo(url);
      if (!made) return urlBaseError(kurlBaseErrOutOfMemory);
      target = made;
    } else if (named(name, "propstat")) {
      // A propstat belongs to the href before it.
      if (!target) return 0;
      if (parsePropStat(child, target) && member && !fileInfo->addRelatedAsset(target)) return 0;
    }
  }
  return target ? 1 : 0;
}

int CXMLParser::parsePropStat(CXMLNode& node, PtrReference<CFileInfo>& target) {
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    if (named(name, "prop")) {
      if (!parseProp(child, target)) return 0;
    } else if (named(name, "status")) {
      CXString status;
      if (!getNodeContent(child, status)) return 0;
      // The status element holds the status line without its end.
      const std::string line = status.getUTF8String() + "\r\n";
      CHTTPParser parser(line.c_str());
      unsigned short code = 0;
      CXString statusLine;
      tHTTPVersion version = kHTTPVersion11;
      return parser.parseStatusLine(&code, statusLine, &version) && code >= 200 && code <= 299;
    }
  }
  return 1;
}

int CXMLParser::parseProp(CXMLNode& node, PtrReference<CFileInfo>& target) {
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    CXString value;
    u32 time = 0;
    if (named(name, "creationdate")) {
      if (!getNodeContent(child, value) || !timeOf(value, &CToken::isISO8601Date, &time)) return 0;
      target->setCreationDate(time);
    } else if (named(name, "getcontentlength")) {
      u64 size = 0;
      if (!getNodeContent(child, value)) return 0;
      const tValueBytes bytes(value);
      if (!bytes.token().isANumber64(&size, 15)) return 0;
      target->setSize(size);
    } else if (named(name, "getlastmodified")) {
      if (!getNodeContent(child, value) || !timeOf(value, &CToken::isADate, &time)) return 0;
      target->setModificationDate(time);
    } else if (named(name, "resourcetype")) {
      target->getURL()->setFileType(firstElementIs(child, "collection") ? kFileTypeFolder : kFileTypeFile);
    } else if (named(name, "getcontenttype")) {
      if (!getNodeContent(child, value)) return 0;
      target->setContentType(value);
    } else if (named(name, "lockdiscovery")) {
      if (!parseLockDiscovery(child, target)) return 0;
    }
  }
  return 1;
}

int CXMLParser::parseLockDiscovery(CXMLNode& node, PtrReference<CFileInfo>& target) {
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    if (named(name, "activelock") && !parseActiveLock(child, target)) return 0;
  }
  return 1;
}

int CXMLParser::parseActiveLock(CXMLNode& node, PtrReference<CFileInfo>& target) {
  CLockInfo* const made = new (std::nothrow) CLockInfo();
  if (!made) return urlBaseError(kurlBaseErrOutOfMemory);
  PtrReference<CLockInfo> lock(made);
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    if (named(name, "lockscope")) {
      if (firstElementIs(child, "exclusive")) lock->setExclusive(1);
    } else if (named(name, "locktoken")) {
      if (!parseLockToken(child, lock)) return 0;
    }
  }
  if (lock->isExclusive()) target->setLockInfo(lock);
  return 1;
}

int CXMLParser::parseLockToken(CXMLNode& node, PtrReference<CLockInfo>& lock) {
  CXMLNode child;
  CXString name;
  while (getSubNode(node, child, name)) {
    if (!named(name, "href")) continue;
    CXString token;
    if (!getNodeContent(child, token)) return 0;
    lock->setLockToken(token);
  }
  return 1;
}
