// Relationships parts and the package path rules (OfficeOpenXMLRelations.h).

#include "OfficeOpenXMLRelations.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OfficeOpenXMLPartReader.h"
#include "uStringUtils.h"

namespace {

// The state of one relationships parse.
struct tRelationsParse {
  std::vector<CRel>* relations;
  // Lets the handler end the parse when the list cannot grow.
  COXMLPartReader* reader;
};

// Compares the whole attribute name, and gives an empty text for an attribute that is missing.
CXString attributeText(const XML_Char** attributes, const char* name) {
  const XML_Char* const value = GetAttributeTextPointer(attributes, name);
  return value ? CXString(value) : CXString();
}

// "a/b/image" has its last slash at 3, so the 5 units from 4 on give "image". Keeping only this
// part lets the transitional and strict forms of a type, which differ in what comes before it,
// compare equal.
CXString typeAfterLastSlash(const CXString& type) {
  const int32 slash = type.lastIndexOf('/');
  return slash < 0 ? type : type.substring(u32(slash) + 1, type.length() - u32(slash) - 1);
}

// Removes the first `count` units of the text when it begins with
// `prefix` (all of it when count is 0).
bool removePrefix(CXString* text, const char* prefix, u32 count = 0) {
  const CXString start(prefix);
  if (!text->startsWith(start, kStringCompareExact)) return false;
  // A count below the prefix length keeps the end of the prefix in the text.
  if (count == 0) count = start.length();
  *text = text->substring(count, text->length() - count);
  return true;
}

void normaliseTarget(CRel* relation) {
  CXString* const target = &relation->target;
  if (relation->external) {
    target->replaceAllSubstrings(CXString("%20"), CXString(" "));
    // The host form keeps the "/" of its path: 16 of its 17 characters go.
    if (removePrefix(target, "file:///") || removePrefix(target, "file://localhost/", 16)) return;
  }
  // Removed here, the "/" would let a part's own folder be put before the
  // target when it is resolved: remember it.
  relation->absolute = removePrefix(target, "/") && !relation->external;
}

// The target as a member path, or as written when external.
CXString resolvedTarget(const CRel& relation, const CXString& sourcePart) {
  // Works on a copy: the stored target stays relative, and is resolved against the source path at
  // each query.
  CXString target = relation.target;
  if (!relation.external && !relation.absolute) buildAbsolutePath(sourcePart, &target);
  return target;
}

void XMLCALL ParseRelationsHandler(void* user, const XML_Char* name, const XML_Char** attributes) {
  tRelationsParse* const parse = static_cast<tRelationsParse*>(user);
  // The root element "Relationships" ends with an "s" and so does not match.
  if (!isNodeNameEnd(name, "Relationship")) return;
  CRel relation;
  relation.id = attributeText(attributes, "Id");
  relation.target = attributeText(attributes, "Target");
  relation.type = typeAfterLastSlash(attributeText(attributes, "Type"));
  const XML_Char* const mode = GetAttributeTextPointer(attributes, "TargetMode");
  // Any other mode, or none, makes the relationship internal.
  relation.external = mode && isNodeName(mode, "External");
  // Must follow the line that sets external, which decides how the target is rewritten.
  normaliseTarget(&relation);
  try {
    parse->relations->push_back(relation);
  } catch (...) {
    // The exception is not allowed to pass through expat's C code; stopping the parser ends the
    // part instead.
    parse->reader->stopParsing();
  }
}

// The folder of a path: up to its last "/", empty when it has none after
// its first character.
CXString folderOf(const CXString& path) {
  // "ppt/slides/slide2.xml" gives "ppt/slides", that gives "ppt", and that gives an empty text,
  // which then stays empty however often this is applied.
  const int32 slash = path.lastIndexOf('/');
  return slash <= 0 ? CXString() : path.substring(0, u32(slash));
}

}  // namespace

int CRelations::init(IDataStream* stream, const CXString& sourcePart) {
  // Failing here leaves the old relationships and the old source path together.
  if (!stream || comFailed(stream->setPos(0))) return 0;
  std::vector<CRel> parsed;
  COXMLPartReader reader(stream);
  tRelationsParse parse = {&parsed, &reader};
  CExpatCallbacks callbacks;
  callbacks.startElement = ParseRelationsHandler;
  callbacks.userValue = &parse;
  const int parsedWhole = reader.parsePart(callbacks);
  // Taken over even when the part was malformed. List and source path change together, because
  // resolvedTarget would put targets under the wrong folder with a source that is not theirs.
  m_relations.swap(parsed);
  m_sourcePart = sourcePart;
  return parsedWhole;
}

int CRelations::init(IAssetAccess* rels, const CXString& sourcePart) {
  CInterfacePtr<IDataStream> stream;
  if (!rels || comFailed(rels->getDataStream(0, &stream)) || !stream) return 0;
  return init(stream, sourcePart);
}

void CRelations::clear(const CXString& sourcePart) {
  m_relations.clear();
  m_sourcePart = sourcePart;
}

// Ignored relationships are found as well: the ignore flag matters only to addResourcesToList.
// When several match, the first in document order wins, and *target is not touched when none does.
int CRelations::getTarget(const CXString& key, int byType, CXString* target, CXString* name) const {
  if (!target) return 0;
  for (const CRel& relation : m_relations) {
    if ((byType ? relation.type : relation.id) != key) continue;
    *target = resolvedTarget(relation, m_sourcePart);
    if (name) *name = relation.name;
    return 1;
  }
  return 0;
}

int CRelations::getInternalTargets(const CXString& type, CListOf<CXString>* targets) const {
  for (const CRel& relation : m_relations) {
    if (relation.external || relation.type != type) continue;
    // Targets appended before a failure stay in the list.
    if (!targets->append(resolvedTarget(relation, m_sourcePart))) return 0;
  }
  return 1;
}

void CRelations::setTargetName(const CXString& id, const CXString& name) {
  // A relationship without an "Id" attribute is stored with an empty id, which an empty search
  // would match.
  if (id.isEmpty()) return;
  for (CRel& relation : m_relations) {
    if (relation.id != id) continue;
    relation.name = name;
    return;
  }
}

void CRelations::setToIgnore(const CXString& id, int flag) {
  if (id.isEmpty()) return;
  for (CRel& relation : m_relations) {
    if (relation.id != id) continue;
    // Has an effect only when set before addResourcesToList runs; a resource that is already
    // listed is not taken out again.
    relation.ignore = flag;
    return;
  }
}

namespace {

// Whether a relationship gives a media entry, and of which type. An external "hyperlink" counts as
// a linked resource, while an internal "slideLayout" gives false, which keeps the parts of the
// package itself out of the media list.
bool mediaTypeOf(const CRel& relation, tOXMLMediaType* type) {
  static const struct {
    const char* relationType;
    tOXMLMediaType mediaType;
  } kMediaTypes[] = {{"image", kOXMLMediaImage}, {"video", kOXMLMediaVideo}, {"audio", kOXMLMediaAudio}};
  for (const auto& known : kMediaTypes) {
    if (relation.type != CXString(known.relationType)) continue;
    *type = known.mediaType;
    return true;
  }
  *type = kOXMLMediaLinked;
  return relation.external != 0;
}

bool isInList(const CListOf<u32>& list, u32 value) {
  for (u32 i = 0; i < list.count; ++i) {
    if (list.elements[i] == value) return true;
  }
  return false;
}

}  // namespace

// Both lists may already hold entries: a page calls this for its slide, layout and master in turn,
// and a picture used by two of them is listed once.
void CRelations::addResourcesToList(CListOf<COpenXMLResource>* media, CListOf<u32>* pageMedia) const {
  for (const CRel& relation : m_relations) {
    tOXMLMediaType type;
    if (relation.ignore || !mediaTypeOf(relation, &type)) continue;
    const int index =
        getResourceId(media, resolvedTarget(relation, m_sourcePart), relation.name, type, relation.external);
    // A negative index means that memory ran out; the entries added so far stay valid.
    if (index < 0) return;
    if (!isInList(*pageMedia, u32(index)) && !pageMedia->append(u32(index))) return;
  }
}

int getRelationsUPath(const CXString& partPath, unsigned short** relsPath) {
  const int32 slash = partPath.lastIndexOf('/');
  // Without a slash this is -1 + 1 = 0: the folder is empty and the whole path is the name, so
  // "a.xml" gives "_rels/a.xml.rels" and an empty path gives "_rels/.rels".
  const u32 nameStart = u32(slash + 1);
  const CXString path = partPath.substring(0, nameStart) + "_rels/" +
                        partPath.substring(nameStart, partPath.length() - nameStart) + ".rels";
  return path.getNewUString(relsPath);
}

// With source "ppt/slides/slide2.xml" and target "../media/image1.png", the folder "ppt/slides"
// becomes "ppt" and the result is "ppt/media/image1.png". A "../" beyond the top folder is
// dropped, since the folder is empty by then. Only leading ones are resolved; one further inside
// the target stays as written.
void buildAbsolutePath(const CXString& sourcePart, CXString* target) {
  if (sourcePart.isEmpty()) return;
  if (removePrefix(target, "/")) return;
  CXString folder = folderOf(sourcePart);
  while (removePrefix(target, "../")) folder = folderOf(folder);
  // With no folder left the target stands alone; joining it would put a "/" in front, which member
  // paths never have.
  if (!folder.isEmpty()) *target = folder + "/" + *target;
}
