// The records the SCORM reader (ScormReader.h) makes of a package's XML
// documents: one CSCORMInfo per document or item, holding the resources a
// manifest lists, the pages of a pages group or the sources a page shows,
// each a CSCORMResource. Paths are package-relative, '/'-separated, with
// the hrefs' "%20" already read as blanks (appendPath).

#ifndef SCORM_STORE_SCORM_INFO_H
#define SCORM_STORE_SCORM_INFO_H

#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

// The kind shared by records, resources and items. Stored in references
// ('SCTP'): the values are fixed.
typedef int32 tSCORMType;
constexpr tSCORMType scormTypeNone = 0;
constexpr tSCORMType scormTypePackage = 1;      // a manifest whose root "manifest" was read
constexpr tSCORMType scormTypeSource = 10;      // a file named by a "src" attribute of a page
constexpr tSCORMType scormTypeImage = 11;       // by extension only (CSCORMInfo::updateType)
constexpr tSCORMType scormTypeMedia = 12;       // by extension only (CSCORMInfo::updateType)
constexpr tSCORMType scormTypeResource = 50;    // a "resource" of a manifest
constexpr tSCORMType scormTypePagesGroup = 51;  // a page document whose root is "pagesGroup"
constexpr tSCORMType scormTypeFile = 70;        // a file a resource lists
constexpr tSCORMType scormTypePage = 71;        // a "page" of a group, or a page document

class CSCORMResource {
 public:
  CSCORMResource() = default;
  // Only the path and the kind set.
  CSCORMResource(const CXString& path, tSCORMType type);

  // Appends `file` unless the same path (exact) is listed already.
  void addFile(const CXString& file);

  tSCORMType type = scormTypeNone;
  CXString identifier;    // "identifier" of a resource, "id" of a page
  CXString resourceType;  // "type" of a resource
  CXString scormType;     // "scormtype" of a resource
  CXString path;          // of a page, or of a file made from a path
  CXString title;         // "title" of a page
  // The resource's files in document order, its own href first, each once.
  std::vector<CXString> files;
};

class CSCORMInfo {
 public:
  // Empties every text and the list; kind and sizes 0.
  void reset();
  // Reset, then the resource's kind, identifier and path, with one child
  // of kind scormTypeFile per listed file, in order.
  CSCORMInfo& operator=(const CSCORMResource& resource);
  // An image or media extension of `path` (behind its last '.', which must
  // not open the path; compared exactly) sets the kind to scormTypeImage or
  // scormTypeMedia; any other leaves it.
  void updateType();

  tSCORMType type = scormTypeNone;
  CXString identifier;  // the manifest's, or that of the resource made from
  CXString version;     // the manifest's "version"
  // Of the document or item; the base its hrefs resolve from. Empty for
  // the package itself.
  CXString path;
  double width = 0;  // of a root "page"
  double height = 0;
  std::vector<CSCORMResource> resources;
};

// Replaces `*base`, the path of a document, by the path `relative` names
// from that document's folder: "%20" read as a blank, each leading "../"
// climbing one folder while there is one (a "../" above the package stays).
// Without `base` nothing happens.
void appendPath(CXString* base, const CXString& relative);

#endif  // SCORM_STORE_SCORM_INFO_H
