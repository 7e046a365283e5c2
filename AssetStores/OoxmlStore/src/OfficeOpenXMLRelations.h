// The relationships of one part of a package (its "_rels/<name>.rels"
// part, or "_rels/.rels" for the package itself), and the path rules of
// packages: where a part's relationships part lies and how a target is
// resolved against the part that names it. Member paths never begin with
// "/".

#ifndef OFFICE_OPEN_XML_RELATIONS_H
#define OFFICE_OPEN_XML_RELATIONS_H

#include <vector>

#include "CListOf.h"
#include "CXString.h"
#include "OfficeOpenXMLProperties.h"

class IAssetAccess;
class IDataStream;

// One relationship.
struct CRel {
  CXString id;
  CXString target;  // normalised (see CRelations::init)
  CXString type;    // the relationship type after its last "/": "officeDocument", "image"
  CXString name;    // display name set later, may stay empty
  int external = 0;  // the target mode is "External"
  int absolute = 0;  // an internal target that began with "/": package-absolute, never resolved against the source
  int ignore = 0;    // left out of the media list
};

class CRelations {
 public:
  CRelations() = default;
  CRelations(const CRelations&) = delete;
  CRelations& operator=(const CRelations&) = delete;
  virtual ~CRelations() = default;

  // Parses a relationships part, replacing the list by its relationships in
  // document order (those before an error when the part is malformed) and
  // the source path by `sourcePart` (empty for the package's own). Every
  // element whose name ends with "Relationship" gives one, from its
  // attributes "Id", "Target", "TargetMode" and "Type". An external target
  // has each "%20" turned into a blank and a leading "file:///" (8
  // characters) or else "file://localhost/" (16 characters) removed; any
  // other target loses a leading "/", which makes an internal one
  // package-absolute. 1 when the part parsed; 0 when the
  // stream cannot be positioned at its start or the part is malformed.
  int init(IDataStream* stream, const CXString& sourcePart);
  // The same over the access's data stream; 0 when it has none.
  int init(IAssetAccess* rels, const CXString& sourcePart);
  // No relationships, with `sourcePart` as source: those of a part that
  // has no relationships part.
  void clear(const CXString& sourcePart);

  // The first relationship whose type (byType 1) or Id (byType 0) equals
  // `key`: its target into *target (an internal one that is not
  // package-absolute resolved against the source path), its name into *name when name is not null. 0 when none
  // matches or target is null.
  int getTarget(const CXString& key, int byType, CXString* target, CXString* name) const;
  // Appends the resolved targets of every internal relationship of exactly
  // that type: 1, or 0 when memory runs out.
  int getInternalTargets(const CXString& type, CListOf<CXString>* targets) const;
  // Change the first relationship with that Id; nothing for an empty id.
  void setTargetName(const CXString& id, const CXString& name);
  void setToIgnore(const CXString& id, int flag);
  // Adds the media of the relationships not ignored, in order, to `media`
  // (getResourceId) and their indices to `pageMedia`, each index once:
  // "image", "video" and "audio" relationships as media types 1 to 3, an
  // external one of another type as type 0, internal ones of other types
  // not at all. Stops at the first change that memory refuses.
  void addResourcesToList(CListOf<COpenXMLResource>* media, CListOf<u32>* pageMedia) const;

  const CXString& sourcePart() const { return m_sourcePart; }
  const std::vector<CRel>& relations() const { return m_relations; }

 private:
  std::vector<CRel> m_relations;
  CXString m_sourcePart;
};

// The path of the relationships part of `partPath`: its folder, "_rels/",
// its name and ".rels" ("ppt/slides/slide2.xml" gives
// "ppt/slides/_rels/slide2.xml.rels"), as a new text the caller frees with
// uStringDispose. 0 when memory runs out.
int getRelationsUPath(const CXString& partPath, unsigned short** relsPath);
// Resolves *target against the part `sourcePart` that names it: unchanged
// for an empty source; a target beginning with "/" is package-absolute and
// loses that character; otherwise each leading "../" takes one folder off
// the source's folder before the two are joined.
void buildAbsolutePath(const CXString& sourcePart, CXString* target);

#endif  // OFFICE_OPEN_XML_RELATIONS_H
