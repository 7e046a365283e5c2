// The part list and "[Content_Types].xml" (OpenXMLContent.h). Relies on
// the relationship walks and path rules of the builder and on the ZIP
// entry reader.

#include "OpenXMLContent.h"

#include "CXMLOutput.h"

#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLZipEntries.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

constexpr char kContentTypesNamespace[] = "http://schemas.openxmlformats.org/package/2006/content-types";

CXString tail(const CXString& text, u32 from) { return text.substring(from, text.length() - from); }

// The extension a Default record writes: the path after its last ".", or
// the whole path when it has none after its first character.
CXString defaultExtension(const CXString& path) {
  const int32 dot = path.lastIndexOf('.');
  return dot <= 0 ? path : tail(path, u32(dot) + 1);
}

int appendEntry(IDOMDocument* document, IDOMElement* root, const char* name, const char* keyName, const CXString& key,
                const CXString& contentType) {
  CInterfacePtr<IDOMElement> element;
  return !comFailed(document->createElementNS(CXString(kContentTypesNamespace), CXString(name), &element)) &&
         !comFailed(element->setAttribute(CXString(keyName), key)) &&
         !comFailed(element->setAttribute(CXString("ContentType"), contentType)) &&
         !comFailed(root->appendChild(element));
}

// The slide master serialised without its list of layouts, into a new
// memory stream.
int masterWithoutLayouts(IDataStream* master, IDataStream** out) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!openXMLPart(master, "sldMaster", &document, &root)) return 0;
  const int removed = forEachChildElement(root, [&](IDOMElement* child) {
    CXString name;
    return comFailed(child->getLocalName(&name)) || name != CXString("sldLayoutIdLst") ||
           !comFailed(root->removeChild(child));
  });
  if (!removed) return 0;
  return !comFailed(createMemoryStreamInstance(out)) && xmlNodeToStream(root, kxmlEncodingUTF8, *out);
}

bool hasEntry(CZipEntryList* entries, const CXString& name) {
  tZipEntry entry;
  return entries->getEntryByName(name, 0, &entry);
}

}  // namespace

COpenXMLPart::COpenXMLPart(IDataStream* data, IDataStream* relations, const CXString& path, const CXString& contentType,
                           int isDefault)
    : path(path.startsWith(CXString("/"), kStringCompareExact) ? tail(path, 1) : path),
      contentType(contentType),
      isDefault(isDefault) {
  dataStream = data;
  relationsStream = relations;
}

int COpenXMLContent::initPaths(IDataStream* stream) {
  removeAll();
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!openXMLPart(stream, "Types", &document, &root)) return 0;
  bool anyDefault = false;
  const int read = forEachChildElement(root, [&](IDOMElement* child) -> int {
    CXString path;
    CXString type;
    const int isDefault = !getAttributeValue(child, "PartName", "", 1, &path);
    if ((isDefault && !getAttributeValue(child, "Extension", "", 1, &path)) ||
        !getAttributeValue(child, "ContentType", "", 1, &type)) {
      return 1;
    }
    anyDefault = anyDefault || isDefault;
    return append(COpenXMLPart(nullptr, nullptr, path, type, isDefault));
  });
  // Without a Default the package cannot type its relationships parts.
  return read && anyDefault;
}

int COpenXMLContent::exportContentStream(IDataStream* stream) {
  static const char kSeed[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"></Types>";
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!stream || !xmlBufferToDocument(kSeed, sizeof kSeed - 1, &document) || !xmlGetFirstElement(document, &root)) {
    return 0;
  }
  CListOf<CXString> written;
  for (u32 i = 0; i < count; ++i) {
    const COpenXMLPart& part = elements[i];
    if (part.isDefault) {
      const CXString extension = defaultExtension(part.path);
      if (isInStringList(extension, written)) continue;
      if (!written.append(extension) ||
          !appendEntry(document, root, "Default", "Extension", extension, part.contentType)) {
        return 0;
      }
    } else if (!appendEntry(document, root, "Override", "PartName", CXString("/") + part.path, part.contentType)) {
      return 0;
    }
  }
  return writeXMLPart(root, stream);
}

int COpenXMLContent::setFormat(unsigned format) {
  static const char* const kMainTypes[] = {kPresentationMainType, kSlideShowMainType, kTemplateMainType};
  if (format == 0) return count > 0;
  if (format > 3) return 0;
  for (u32 i = count; i-- > 0;) {
    for (const char* type : kMainTypes) {
      if (elements[i].contentType != CXString(type)) continue;
      elements[i].contentType = kMainTypes[format - 1];
      return 1;
    }
  }
  return 0;
}

template <typename Match>
int COpenXMLContent::find(Match match, COpenXMLPart* part, unsigned* index) const {
  for (u32 i = 0; i < count; ++i) {
    if (!match(elements[i])) continue;
    if (part) *part = elements[i];
    if (index) *index = i;
    return 1;
  }
  return 0;
}

int COpenXMLContent::getByPath(const CXString& path, COpenXMLPart* part, unsigned* index) const {
  return !path.isEmpty() && find([&](const COpenXMLPart& each) { return each.path == path; }, part, index);
}

int COpenXMLContent::getByType(const CXString& contentType, COpenXMLPart* part, unsigned* index) const {
  return !contentType.isEmpty() &&
         find([&](const COpenXMLPart& each) { return each.contentType == contentType; }, part, index);
}

int COpenXMLContent::getByStream(IDataStream* data, COpenXMLPart* part, unsigned* index) const {
  return data && find([&](const COpenXMLPart& each) { return streamsAreEqual(each.dataStream, data); }, part, index);
}

int COpenXMLContent::getMasterByStream(IDataStream* master, COpenXMLPart* part, unsigned* index) const {
  CInterfacePtr<IDataStream> wanted;
  if (!masterWithoutLayouts(master, &wanted)) return 0;
  return find(
      [&](const COpenXMLPart& each) {
        CInterfacePtr<IDataStream> candidate;
        return each.contentType == CXString(kSlideMasterType) && masterWithoutLayouts(each.dataStream, &candidate) &&
               streamsAreEqual(candidate, wanted);
      },
      part, index);
}

int COpenXMLContent::getType(const CXString& path, CXString* contentType) const {
  COpenXMLPart part;
  if (!contentType || !getByPath(path, &part, nullptr)) return 0;
  *contentType = part.contentType;
  return 1;
}

int COpenXMLContent::getPathsByType(const CXString& contentType, CListOf<CXString>* paths) const {
  for (u32 i = 0; i < count; ++i) {
    if (elements[i].contentType == contentType && !appendStringAtList(elements[i].path, paths)) return 0;
  }
  return 1;
}

int COpenXMLContent::getNumberOfElementsByType(const CXString& contentType, unsigned* found) const {
  if (!found) return 0;
  *found = 0;
  for (u32 i = 0; i < count; ++i) *found += elements[i].contentType == contentType;
  return 1;
}

int COpenXMLContent::addParts(const CListOf<COpenXMLPart>& parts) {
  for (u32 i = 0; i < parts.count; ++i) {
    if (!append(parts.elements[i])) return 0;
  }
  return 1;
}

int COpenXMLContent::deleteParts(const CListOf<CXString>& paths) {
  for (u32 i = count; i-- > 0;) {
    if (isInStringList(elements[i].path, paths) && !remove(i)) return 0;
  }
  return 1;
}

int COpenXMLContent::deleteEmptyParts() {
  for (u32 i = count; i-- > 0;) {
    if (!elements[i].dataStream && !remove(i)) return 0;
  }
  return 1;
}

int COpenXMLContent::isUsed(const CXString& path) const {
  for (u32 i = 0; i < count; ++i) {
    if (!elements[i].relationsStream) continue;
    CListOf<CXString> targets;
    relationsGetAllTargets(elements[i].relationsStream, elements[i].path, &targets);
    if (isInStringList(path, targets)) return 1;
  }
  return 0;
}

int COpenXMLContent::deletePartsWithRelations(const CListOf<CXString>& paths) {
  // Rounds rather than recursion: every round removes records or ends, so
  // parts that refer to each other end the walk as well.
  CListOf<CXString> names;
  for (u32 i = 0; i < paths.count; ++i) {
    if (!names.append(paths.elements[i])) return 0;
  }
  while (names.count > 0) {
    CListOf<CXString> orphans;
    for (u32 i = count; i-- > 0;) {
      if (!isInStringList(elements[i].path, names)) continue;
      if (elements[i].relationsStream) relationsGetAllTargets(elements[i].relationsStream, elements[i].path, &orphans);
      if (!remove(i)) return 0;
    }
    for (u32 i = orphans.count; i-- > 0;) {
      if (isUsed(orphans.elements[i]) && !orphans.remove(i)) return 0;
    }
    names.removeAll();
    for (u32 i = 0; i < orphans.count; ++i) {
      if (!names.append(orphans.elements[i])) return 0;
    }
  }
  return 1;
}

int COpenXMLContent::renamePart(const CXString& oldPath, const CXString& newPath) {
  if (oldPath.isEmpty() || newPath.isEmpty()) return 0;
  for (u32 i = 0; i < count; ++i) {
    COpenXMLPart& part = elements[i];
    if (part.path == oldPath) {
      part.path = newPath;
      continue;
    }
    if (!part.relationsStream) continue;
    CInterfacePtr<IDOMDocument> document;
    CInterfacePtr<IDOMElement> root;
    if (!openXMLPart(part.relationsStream, "Relationships", &document, &root)) return 0;
    bool changed = false;
    const int walked = forEachChildElement(root, [&](IDOMElement* child) -> int {
      CXString target;
      CXString mode;
      const bool external = getAttributeValue(child, "TargetMode", "", 1, &mode) && mode == CXString("External");
      if (external || !getAttributeValue(child, "Target", "", 1, &target) || !buildFullTargetPath(part.path, &target) ||
          target != oldPath) {
        return 1;
      }
      CXString relative = newPath;
      changed = true;
      return buildRelativeTargetPath(part.path, &relative) &&
             !comFailed(child->setAttribute(CXString("Target"), relative));
    });
    if (!walked) return 0;
    if (changed && !writeXMLPart(root, part.relationsStream)) return 0;
  }
  return 1;
}

int COpenXMLContent::renamePaths(CZipEntryList* entries) {
  if (!entries) return 0;
  for (u32 i = 0; i < count; ++i) {
    const CXString path = elements[i].path;
    if (!hasEntry(entries, path)) continue;
    const int32 dot = path.lastIndexOf('.');
    const CXString extension = dot < 0 ? CXString() : tail(path, u32(dot));
    CXString stem = dot < 0 ? path : path.substring(0, u32(dot));
    while (!stem.isEmpty() && stem.charAt(stem.length() - 1) >= '0' && stem.charAt(stem.length() - 1) <= '9') {
      stem = stem.substring(0, stem.length() - 1);
    }
    CXString candidate;
    for (int number = 1;; ++number) {
      candidate = stem + CXString(number) + extension;
      if (!hasEntry(entries, candidate) && !getByPath(candidate, nullptr, nullptr)) break;
    }
    if (!renamePart(path, candidate)) return 0;
  }
  return 1;
}

int COpenXMLContent::loadStreams(CZipEntryList* entries, const CListOf<CXString>& paths) {
  if (!entries) return 0;
  for (u32 i = 0; i < paths.count; ++i) {
    const CXString& name = paths.elements[i];
    COpenXMLPart part;
    unsigned index = 0;
    const bool known = getByPath(name, &part, &index);
    if (!known) {
      const int32 dot = name.lastIndexOf('.');
      CXString type;
      if (dot <= 0 || !getType(tail(name, u32(dot) + 1), &type)) return 0;
      part = COpenXMLPart(nullptr, nullptr, name, type, 1);
    }
    CInterfacePtr<IDataStream> data;
    CInterfacePtr<IDataStream> relations;
    CXString relationsName = name;
    if (!zipGetStream(name, entries, &data) || !buildRelationsPath(&relationsName)) return 0;
    if (hasEntry(entries, relationsName) && !zipGetStream(relationsName, entries, &relations)) return 0;
    part.dataStream = data;
    part.relationsStream = relations;
    if (!known) {
      if (!append(part)) return 0;
    } else if (!remove(index) || !insert(i < count ? i : count, part)) {
      return 0;
    }
  }
  return 1;
}
