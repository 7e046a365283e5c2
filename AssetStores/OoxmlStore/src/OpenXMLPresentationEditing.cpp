// The presentation structure operations of the worker (OpenXMLWorker.h):
// the id lists of the main presentation part and of the slide masters, the
// relationships between the presentation, its slides, masters and layouts,
// and the id counters that new list entries draw from. Relies on the DOM
// of OrvanComponents and the relationship walks (OpenXMLRelationWalks.h).

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "IDOMAttr.h"
#include "IDataStream.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackageRelationsNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kCompatibilityNamespace[] = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr char kSlideType[] = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
constexpr u64 kIdLimit = 0x100000000ull;

// The first child element of that local name.
int childElement(IDOMNode* parent, const char* localName, IDOMElement** child) {
  const CXString wanted(localName);
  int found = 0;
  forEachChildElement(parent, [&](IDOMElement* element) -> int {
    CXString name;
    if (comFailed(element->getLocalName(&name)) || name != wanted) return 1;
    element->AddRef();
    *child = element;
    found = 1;
    return 0;
  });
  return found;
}

int relationId(IDOMNode* element, CXString* id) {
  return getAttributeValue(element, "id", kRelationshipsNamespace, 1, id);
}

// A decimal attribute read as a real number and rounded to the nearest
// integer; 0 when absent, not a number or outside 0..2^32-1.
int roundedNumber(IDOMNode* element, const char* name, int matchNamespace, double* value) {
  CXString text;
  if (!getAttributeValue(element, name, "", matchNamespace, &text)) return 0;
  const std::string digits = text.getUTF8String();
  char* end = nullptr;
  const double read = std::strtod(digits.c_str(), &end);
  if (end == digits.c_str() || *end || !std::isfinite(read)) return 0;
  *value = std::floor(read + 0.5);
  return *value >= -double(kIdLimit) && *value < double(kIdLimit);
}

// Checks the list entry's id against [low, high) and the ids met before,
// then raises the counter above it.
int takeId(IDOMNode* element, u64 low, u64 high, std::set<u64>* used, u32* counter) {
  double value = 0;
  if (!roundedNumber(element, "id", 1, &value) || value < double(low) || value >= double(high)) return 0;
  const u64 id = u64(value);
  if (!used->insert(id).second) return 0;
  if (id + 1 < kIdLimit && u32(id + 1) > *counter) *counter = u32(id + 1);
  return 1;
}

int newMemoryStream(IDataStream** stream) { return !comFailed(createMemoryStreamInstance(stream)); }

}  // namespace

int COpenXMLWorker::storeRewrittenPart(IDOMElement* root, const CXString& path) {
  // Consumers that honour these attributes would keep markup this builder
  // no longer keeps consistent.
  for (const char* name : {"Ignorable", "PreserveAttributes"}) {
    CInterfacePtr<IDOMAttr> removed;
    root->removeAttributeNS(CXString(kCompatibilityNamespace), CXString(name), &removed);
  }
  CInterfacePtr<IDataStream> stream;
  return newMemoryStream(&stream) && writeXMLPart(root, stream) && addStream(stream, path);
}

int COpenXMLWorker::presGetFreeSlideIds() {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!getStream(presentationPath, &stream) || !openXMLPart(stream, "presentation", &document, &root)) return 0;
  std::set<u64> masterIds;
  std::set<u64> slideIds;
  CListOf<CXString> masterRelations;
  CListOf<CXString> slideRelations;
  CXString notesRelation;
  CInterfacePtr<IDOMElement> list;
  if (childElement(root, "sldMasterIdLst", &list) &&
      !forEachChildElement(list, [&](IDOMElement* entry) -> int {
        CXString id;
        return takeId(entry, kFirstMasterId, kIdLimit, &masterIds, &nextMasterId) &&
               (!relationId(entry, &id) || masterRelations.append(id));
      })) {
    return 0;
  }
  list = nullptr;
  if (childElement(root, "notesMasterIdLst", &list)) {
    CInterfacePtr<IDOMElement> first;
    if (xmlGetFirstElement(list, &first) && !relationId(first, &notesRelation)) return 0;
  }
  list = nullptr;
  if (childElement(root, "sldIdLst", &list) &&
      !forEachChildElement(list, [&](IDOMElement* entry) -> int {
        CXString id;
        return takeId(entry, kFirstSlideId, kFirstMasterId, &slideIds, &nextSlideId) && relationId(entry, &id) &&
               !isInStringList(id, slideRelations) && slideRelations.append(id);
      })) {
    return 0;
  }
  if (!masterRelations.count && !slideRelations.count && notesRelation.isEmpty()) return 1;

  CInterfacePtr<IDataStream> relations;
  CListOf<CXString> masters;
  CListOf<CXString> slides;
  if (!getRelationsStream(presentationPath, &relations) ||
      !relationsGetTargetsByIdInOrder(relations, presentationPath, masterRelations, &masters) ||
      masters.count != masterRelations.count ||
      !relationsGetTargetsByIdInOrder(relations, presentationPath, slideRelations, &slides) ||
      slides.count != slideRelations.count) {
    return 0;
  }
  for (u32 i = 0; i < slides.count; ++i) {
    if (!exists(slides.elements[i])) return 0;
  }
  if (!notesRelation.isEmpty()) {
    CListOf<CXString> ids;
    CListOf<CXString> notes;
    if (!ids.append(notesRelation) || !relationsGetTargetsByIdInOrder(relations, presentationPath, ids, &notes) ||
        notes.count != 1 || !exists(notes.elements[0])) {
      return 0;
    }
    notesMasterPath = notes.elements[0];
  }
  for (u32 i = 0; i < masters.count; ++i) {
    CInterfacePtr<IDataStream> master;
    CInterfacePtr<IDOMDocument> masterDocument;
    CInterfacePtr<IDOMElement> masterRoot;
    CInterfacePtr<IDOMElement> layouts;
    if (!getStream(masters.elements[i], &master) ||
        !openXMLPart(master, "sldMaster", &masterDocument, &masterRoot)) {
      return 0;
    }
    if (childElement(masterRoot, "sldLayoutIdLst", &layouts) &&
        !forEachChildElement(layouts, [&](IDOMElement* entry) -> int {
          return takeId(entry, kFirstMasterId, kIdLimit, &masterIds, &nextMasterId);
        })) {
      return 0;
    }
  }
  return 1;
}

int COpenXMLWorker::presGetDimensions(int* width, int* height) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMElement> size;
  if (!loaded || !width || !height || !getStream(presentationPath, &stream) ||
      !openXMLPart(stream, "presentation", &document, &root) || !childElement(root, "sldSz", &size)) {
    return 0;
  }
  double value = 0;
  const auto fits = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0; };
  if (!roundedNumber(size, "cx", 0, &value) || !fits(value)) return 0;
  *width = int(value);
  if (!roundedNumber(size, "cy", 0, &value) || !fits(value)) return 0;
  *height = int(value);
  return 1;
}

int COpenXMLWorker::getNumberOfSlides(unsigned* count) {
  return loaded && count && content.getNumberOfElementsByType(CXString(kSlideType), count);
}

int COpenXMLWorker::presentationGetSlidesRelIds(IDataStream* presentation, unsigned first, unsigned last,
                                                CListOf<CXString>* slideIds, CListOf<CXString>* masterIds) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!loaded || !openXMLPart(presentation, "presentation", &document, &root)) return 0;
  CInterfacePtr<IDOMElement> list;
  if (slideIds && childElement(root, "sldIdLst", &list)) {
    unsigned position = 0;
    if (!forEachChildElement(list, [&](IDOMElement* entry) -> int {
          if (position > last) return 1;
          CXString id;
          const int kept = position < first || !relationId(entry, &id) || slideIds->append(id);
          ++position;
          return kept;
        })) {
      return 0;
    }
  }
  list = nullptr;
  return !masterIds || !childElement(root, "sldMasterIdLst", &list) ||
         forEachChildElement(list, [&](IDOMElement* entry) -> int {
           CXString id;
           return !relationId(entry, &id) || masterIds->append(id);
         });
}

int COpenXMLWorker::masterGetLayoutsRelIds(IDataStream* master, CListOf<CXString>* ids) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMElement> list;
  if (!loaded || !ids || !openXMLPart(master, "sldMaster", &document, &root)) return 0;
  return !childElement(root, "sldLayoutIdLst", &list) || forEachChildElement(list, [&](IDOMElement* entry) -> int {
           CXString id;
           return !relationId(entry, &id) || ids->append(id);
         });
}

int COpenXMLWorker::presDeleteSlides(unsigned first, int last, CListOf<CXString>* relationIds) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMElement> list;
  if (!loaded || !relationIds || !getStream(presentationPath, &stream) ||
      !openXMLPart(stream, "presentation", &document, &root)) {
    return 0;
  }
  if (childElement(root, "sldIdLst", &list)) {
    long long position = 0;
    if (!forEachChildElement(list, [&](IDOMElement* entry) -> int {
          const long long at = position++;
          if (at < first || (last >= 0 && at > last)) return 1;
          CXString id;
          return (!relationId(entry, &id) || relationIds->append(id)) && !comFailed(list->removeChild(entry));
        })) {
      return 0;
    }
  }
  return storeRewrittenPart(root, presentationPath);
}

int COpenXMLWorker::presDeleteSlides(unsigned first, int last) {
  CListOf<CXString> ids;
  CListOf<CXString> removed;
  CListOf<CXString> kept;
  if (!presDeleteSlides(first, last, &ids) || !relsDeleteIds(presentationPath, ids, &removed) ||
      !collectReferencedParts(&removed) || !kept.append(presentationPath) || !collectReferencedParts(&kept) ||
      !substractStringLists(&removed, kept) || !content.deleteParts(removed)) {
    return 0;
  }
  for (u32 i = removed.count; i-- > 0;) {
    const CXString& path = removed.elements[i];
    zipEntries.deleteEntryByName(path);
    CXString relations = path;
    if (path.endsWith(CXString(".xml"), kStringCompareExact) && buildRelationsPath(&relations)) {
      zipEntries.deleteEntryByName(relations);
    }
  }
  return 1;
}

int COpenXMLWorker::relsDeleteIds(const CXString& path, const CListOf<CXString>& ids, CListOf<CXString>* targets) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CXString relationsPath = path;
  if (!loaded || !targets || !buildRelationsPath(&relationsPath) || !getStream(relationsPath, &stream) ||
      !openXMLPart(stream, "Relationships", &document, &root)) {
    return 0;
  }
  int sound = 1;
  forEachChildElement(root, [&](IDOMElement* relationship) -> int {
    CXString id;
    CXString target;
    CXString mode;
    if (!getAttributeValue(relationship, "Id", "", 1, &id) || !isInStringList(id, ids)) return 1;
    const bool external = getAttributeValue(relationship, "TargetMode", "", 1, &mode) && mode == CXString("External");
    if (!getAttributeValue(relationship, "Target", "", 1, &target) ||
        (!external && (!buildFullTargetPath(path, &target) || !appendStringAtList(target, targets)))) {
      sound = 0;
      return 1;
    }
    return !comFailed(root->removeChild(relationship));
  });
  return sound && writeXMLPart(root, stream) && addStream(stream, relationsPath);
}

int COpenXMLWorker::collectReferencedParts(CListOf<CXString>* paths) {
  if (!loaded || !paths) return 0;
  for (u32 i = 0; i < paths->count; ++i) {
    const CXString path = paths->elements[i];
    CXString relationsPath = path;
    CInterfacePtr<IDataStream> relations;
    if (!path.endsWith(CXString(".xml"), kStringCompareExact) || !buildRelationsPath(&relationsPath) ||
        !exists(relationsPath)) {
      continue;
    }
    if (!getStream(relationsPath, &relations) || !relationsGetAllTargets(relations, path, paths)) return 0;
  }
  return 1;
}

int COpenXMLWorker::relsAddTargets(const CXString& path, const CListOf<CXString>& targets, const CXString& type,
                                   CListOf<CXString>* ids) {
  if (!loaded) return 0;
  if (!targets.count) return 1;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CXString relationsPath = path;
  if (!buildRelationsPath(&relationsPath) || !getStream(relationsPath, &stream) ||
      !openXMLPart(stream, "Relationships", &document, &root)) {
    return 0;
  }
  CListOf<CXString> used;
  forEachChildElement(root, [&](IDOMElement* relationship) -> int {
    CXString id;
    return !getAttributeValue(relationship, "Id", "", 1, &id) || used.append(id);
  });
  unsigned counter = 0;
  for (u32 i = 0; i < targets.count; ++i) {
    CXString target = targets.elements[i];
    CXString id;
    do {
      id = CXString(("rId" + std::to_string(++counter)).c_str());
    } while (isInStringList(id, used));
    CInterfacePtr<IDOMElement> relationship;
    if (!buildRelativeTargetPath(path, &target) ||
        comFailed(document->createElementNS(CXString(kPackageRelationsNamespace), CXString("Relationship"),
                                            &relationship)) ||
        comFailed(relationship->setAttribute(CXString("Id"), id)) ||
        comFailed(relationship->setAttribute(CXString("Type"), type)) ||
        comFailed(relationship->setAttribute(CXString("Target"), target)) ||
        comFailed(root->appendChild(relationship)) || (ids && !ids->append(id))) {
      return 0;
    }
  }
  return writeXMLPart(root, stream) && addStream(stream, relationsPath);
}
