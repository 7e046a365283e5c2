// The presentation structure operations of the worker (OpenXMLWorker.h):
// the id lists of the main presentation part and of the slide masters, the
// relationships between the presentation, its slides, masters and layouts,
// and the id counters that new list entries draw from. Relies on the DOM
// of OrvanComponents and the relationship walks (OpenXMLRelationWalks.h).

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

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
// One past the largest 32-bit value, held in 64 bits so that an id can be compared with it, or
// raised by one, without wrapping.
constexpr u64 kIdLimit = 0x100000000ull;

// The first child element of that local name.
int childElement(IDOMNode* parent, const char* localName, IDOMElement** child) {
  // The walk goes on while the callback returns 1 and stops at 0, so the match is reported through
  // `found` rather than through the walk's result. Namespaces are not compared. The AddRef gives
  // the caller its own reference, and callers that reuse one pointer for several lists set it to
  // null first.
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

// Reads the id attribute of the relationships namespace, written r:id. List entries can also carry
// a plain id, which takeId reads with an empty namespace, so the two must not be mixed up.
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
  // The whole text must be a number: "256abc" leaves `end` short of the terminator and is refused,
  // as is an empty text.
  if (end == digits.c_str() || *end || !std::isfinite(read)) return 0;
  *value = std::floor(read + 0.5);
  // Values from -2^32 up to, but not including, 2^32 pass, negative ones too, so callers apply
  // their own narrower range. Halves round upwards: 12.5 gives 13 and -2.5 gives -2.
  return *value >= -double(kIdLimit) && *value < double(kIdLimit);
}

// Checks the list entry's id against [low, high) and the ids met before,
// then raises the counter above it.
int takeId(IDOMNode* element, u64 low, u64 high, std::set<u64>* used, u32* counter) {
  // With the counter at 300, an entry with id 310 moves it to 311, while id 305 met afterwards
  // leaves it there. Gaps are not reused. A missing id, one out of range or one already in `used`
  // gives 0, which ends the caller's walk as a failure.
  double value = 0;
  if (!roundedNumber(element, "id", 1, &value) || value < double(low) || value >= double(high)) return 0;
  const u64 id = u64(value);
  if (!used->insert(id).second) return 0;
  // The largest 32-bit id has no successor that fits the counter, so it is accepted without
  // raising it.
  if (id + 1 < kIdLimit && u32(id + 1) > *counter) *counter = u32(id + 1);
  return 1;
}

int newMemoryStream(IDataStream** stream) { return !comFailed(createMemoryStreamInstance(stream)); }

}  // namespace

// Shared last step for edits of the presentation part and of slide masters. Relationship parts are
// stored directly by relsDeleteIds and relsAddTargets instead.
int COpenXMLWorker::storeRewrittenPart(IDOMElement* root, const CXString& path) {
  // Consumers that honour these attributes would keep markup this builder
  // no longer keeps consistent.
  for (const char* name : {"Ignorable", "PreserveAttributes"}) {
    CInterfacePtr<IDOMAttr> removed;
    // The result is ignored on purpose: a root without the attribute is as good as one it was
    // removed from.
    root->removeAttributeNS(CXString(kCompatibilityNamespace), CXString(name), &removed);
  }
  // The part is written into a fresh stream and handed to addStream only once that has succeeded,
  // so a failed write does not reach the package.
  CInterfacePtr<IDataStream> stream;
  return newMemoryStream(&stream) && writeXMLPart(root, stream) && addStream(stream, path);
}

// Checks the presentation's lists and raises nextSlideId and nextMasterId above the ids in use.
// presAddIds and presMasterAddLayouts take numbers from these counters without looking at the
// existing entries, so this has to run before them or new ids could collide. It also records the
// notes master's path.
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
  // A list that is absent is accepted; a list with a bad entry is not. A master entry without r:id
  // still reserves its number but adds no relationship to resolve.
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
    // Just the first notes master entry counts. An empty list passes, but an entry without r:id is
    // refused.
    if (xmlGetFirstElement(list, &first) && !relationId(first, &notesRelation)) return 0;
  }
  list = nullptr;
  if (childElement(root, "sldIdLst", &list) &&
      !forEachChildElement(list, [&](IDOMElement* entry) -> int {
        CXString id;
        // Slides are held to more than masters: the number must lie below the master range, r:id
        // must be present, and two entries may not share one relationship.
        return takeId(entry, kFirstSlideId, kFirstMasterId, &slideIds, &nextSlideId) && relationId(entry, &id) &&
               !isInStringList(id, slideRelations) && slideRelations.append(id);
      })) {
    return 0;
  }
  // With nothing to resolve, the presentation's relationships are not needed, so the check
  // succeeds without reading them.
  if (!masterRelations.count && !slideRelations.count && notesRelation.isEmpty()) return 1;

  CInterfacePtr<IDataStream> relations;
  CListOf<CXString> masters;
  CListOf<CXString> slides;
  // The counts are compared because an id without a usable target would otherwise go unnoticed and
  // leave a shorter list.
  if (!getRelationsStream(presentationPath, &relations) ||
      !relationsGetTargetsByIdInOrder(relations, presentationPath, masterRelations, &masters) ||
      masters.count != masterRelations.count ||
      !relationsGetTargetsByIdInOrder(relations, presentationPath, slideRelations, &slides) ||
      slides.count != slideRelations.count) {
    return 0;
  }
  // Slides are merely checked for presence. Masters get no such check here, because the last loop
  // opens them anyway.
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
    // Layout ids go into the same set and counter as the master ids. A layout whose number equals
    // that of a master, or of a layout under another master, is therefore a duplicate and fails
    // the check.
    if (childElement(masterRoot, "sldLayoutIdLst", &layouts) &&
        !forEachChildElement(layouts, [&](IDOMElement* entry) -> int {
          return takeId(entry, kFirstMasterId, kIdLimit, &masterIds, &nextMasterId);
        })) {
      return 0;
    }
  }
  return 1;
}

// Returns the cx and cy of sldSz as they stand, in English Metric Units, 914400 to the inch:
// 12192000 by 6858000 is a slide of 13.33 by 7.5 inches. A presentation without sldSz gives 0.
// *width may already be set when the height fails, so use neither value after a 0.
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
  // roundedNumber lets through values beyond the range of int, and converting such a double to int
  // is undefined behaviour, so the range is tested before the cast.
  const auto fits = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0; };
  if (!roundedNumber(size, "cx", 0, &value) || !fits(value)) return 0;
  *width = int(value);
  if (!roundedNumber(size, "cy", 0, &value) || !fits(value)) return 0;
  *height = int(value);
  return 1;
}

// Counts the parts declared with the slide content type, not the entries of sldIdLst. The two
// agree only as long as deleting a slide also removes its content type, which presDeleteSlides
// does through content.deleteParts.
int COpenXMLWorker::getNumberOfSlides(unsigned* count) {
  return loaded && count && content.getNumberOfElementsByType(CXString(kSlideType), count);
}

int COpenXMLWorker::presentationGetSlidesRelIds(IDataStream* presentation, unsigned first, unsigned last,
                                                CListOf<CXString>* slideIds, CListOf<CXString>* masterIds) {
  // Adds just the `loaded` check; readSlidesRelIds itself works on the given stream alone and does
  // not ask for a loaded package.
  return loaded && readSlidesRelIds(presentation, first, last, slideIds, masterIds);
}

int COpenXMLWorker::readSlidesRelIds(IDataStream* presentation, unsigned first, unsigned last,
                                     CListOf<CXString>* slideIds, CListOf<CXString>* masterIds) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!openXMLPart(presentation, "presentation", &document, &root)) return 0;
  CInterfacePtr<IDOMElement> list;
  // Either output may be null to skip its list, and a list missing from the part adds nothing
  // without being an error.
  if (slideIds && childElement(root, "sldIdLst", &list)) {
    unsigned position = 0;
    if (!forEachChildElement(list, [&](IDOMElement* entry) -> int {
          // Past the range the walk has to go on with 1, since 0 would count as a failure. With
          // first 1 and last 2 in a deck of four, positions 1 and 2 are appended and position 3 is
          // passed over.
          if (position > last) return 1;
          CXString id;
          // An entry without r:id appends nothing but still takes up a position, so the entries
          // after it keep their numbers.
          const int kept = position < first || !relationId(entry, &id) || slideIds->append(id);
          ++position;
          return kept;
        })) {
      return 0;
    }
  }
  list = nullptr;
  // The slide range does not apply to masters: their ids are appended for the whole list.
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
  // Ids are appended in list order, which presMasterGetLayouts keeps for its positions. A master
  // without a layout list gives success and no ids.
  return !childElement(root, "sldLayoutIdLst", &list) || forEachChildElement(list, [&](IDOMElement* entry) -> int {
           CXString id;
           return !relationId(entry, &id) || ids->append(id);
         });
}

// Takes the entries out of sldIdLst and reports their relationship ids; relationships and parts
// are left to the other overload. `last` is inclusive, and a negative value means to the end: in
// five slides, first 2 with last -1 removes positions 2, 3 and 4.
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
          // Positions count the entries as they were before the deletion, so removing one does not
          // shift the range for those that follow.
          const long long at = position++;
          if (at < first || (last >= 0 && at > last)) return 1;
          CXString id;
          // The id is read before the entry is removed, as it is the one lead to the slide's
          // relationship. An entry without r:id is removed too, but reports nothing.
          return (!relationId(entry, &id) || relationIds->append(id)) && !comFailed(list->removeChild(entry));
        })) {
      return 0;
    }
  }
  return storeRewrittenPart(root, presentationPath);
}

// Deletes slides together with the parts that nothing else uses. `removed` grows from the deleted
// slides to what they reach, `kept` to what the presentation still reaches, and the difference
// goes. A layout shared with a remaining slide is in both lists and stays; a picture used by the
// deleted slide alone goes.
int COpenXMLWorker::presDeleteSlides(unsigned first, int last) {
  CListOf<CXString> ids;
  CListOf<CXString> removed;
  CListOf<CXString> kept;
  // The order matters: the slides' relationships must be gone before `kept` is collected, or the
  // walk from the presentation would still reach the deleted slides and nothing of theirs would be
  // removed.
  if (!presDeleteSlides(first, last, &ids) || !relsDeleteIds(presentationPath, ids, &removed) ||
      !collectReferencedParts(&removed) || !kept.append(presentationPath) || !collectReferencedParts(&kept) ||
      !substractStringLists(&removed, kept) || !content.deleteParts(removed)) {
    return 0;
  }
  for (u32 i = removed.count; i-- > 0;) {
    const CXString& path = removed.elements[i];
    zipEntries.deleteEntryByName(path);
    // A part's relationships are an entry of their own in the package and would be left behind.
    // The result of deleting it is ignored, as a part need not have one.
    CXString relations = path;
    if (path.endsWith(CXString(".xml"), kStringCompareExact) && buildRelationsPath(&relations)) {
      zipEntries.deleteEntryByName(relations);
    }
  }
  return 1;
}

// Removes the relationships with the given ids from the part at `path` and gathers the full paths
// of their internal targets. Ids that match no relationship are ignored, but the relationships
// part itself must exist.
int COpenXMLWorker::relsDeleteIds(const CXString& path, const CListOf<CXString>& ids, CListOf<CXString>* targets) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CXString relationsPath = path;
  if (!loaded || !targets || !buildRelationsPath(&relationsPath) || !getStream(relationsPath, &stream) ||
      !openXMLPart(stream, "Relationships", &document, &root)) {
    return 0;
  }
  // A target that cannot be read or resolved clears this flag. The walk still continues, but the
  // changed tree is then not stored.
  int sound = 1;
  forEachChildElement(root, [&](IDOMElement* relationship) -> int {
    CXString id;
    CXString target;
    CXString mode;
    if (!getAttributeValue(relationship, "Id", "", 1, &id) || !isInStringList(id, ids)) return 1;
    // An external target, such as a web link, is no part of the package: its relationship is
    // removed without adding a path to `targets`.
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

// Extends the list with what its parts refer to, directly or through other parts. The list is its
// own work queue: paths appended by one pass are visited by later ones. Masters and layouts refer
// to each other, so the loop ends only because relationsGetAllTargets is relied on not to append a
// path already listed.
int COpenXMLWorker::collectReferencedParts(CListOf<CXString>* paths) {
  if (!loaded || !paths) return 0;
  for (u32 i = 0; i < paths->count; ++i) {
    // A copy, not a reference: the call below appends to this same list, which may move its
    // elements while the path is still in use.
    const CXString path = paths->elements[i];
    CXString relationsPath = path;
    CInterfacePtr<IDataStream> relations;
    // Parts that are not XML, such as pictures, and parts without relationships stay in the list
    // but lead no further.
    if (!path.endsWith(CXString(".xml"), kStringCompareExact) || !buildRelationsPath(&relationsPath) ||
        !exists(relationsPath)) {
      continue;
    }
    if (!getStream(relationsPath, &relations) || !relationsGetAllTargets(relations, path, paths)) return 0;
  }
  return 1;
}

// Appends one relationship per target. The new ids go to `ids`, which may be null, in the order of
// `targets`, so callers can pair them by index. A target that is already related gets a second
// relationship.
int COpenXMLWorker::relsAddTargets(const CXString& path, const CListOf<CXString>& targets, const CXString& type,
                                   CListOf<CXString>* ids) {
  if (!loaded) return 0;
  // Answered before the relationships are opened, so an empty list succeeds even for a part that
  // has none.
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
      // The counter is never set back, so new ids cannot repeat each other even though they are
      // not added to `used`. With rId1 and rId3 taken, two targets get rId2 and rId4.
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

namespace {

constexpr char kPresentationNamespace[] = "http://schemas.openxmlformats.org/presentationml/2006/main";

// Elements and attributes are created by local name and namespace: the
// writer chooses the prefixes.

// The list element `name` of `parent`, or a new one inserted before the
// first of `places` that exists (appended when `append` is set and none
// does).
int listElement(IDOMDocument* document, IDOMElement* parent, const char* name,
                std::initializer_list<const char*> places, bool append, IDOMElement** list) {
  // The schema fixes the order of these elements, so a new list needs a known neighbour. `places`
  // is tried in the order given, and the first one present decides the position.
  if (childElement(parent, name, list)) return 1;
  CInterfacePtr<IDOMElement> before;
  for (const char* place : places) {
    if (childElement(parent, place, &before)) break;
  }
  // Without a neighbour the right position is unknown, so this fails unless the caller allows the
  // end. Inserting before a null node then appends, as the DOM defines it.
  if (!before && !append) return 0;
  return !comFailed(document->createElementNS(CXString(kPresentationNamespace), CXString(name), list)) &&
         !comFailed(parent->insertBefore(*list, before));
}

// Appends an entry of a list: the attributes in the order given, `id`
// without namespace, "r:id" the relationship id.
int appendEntry(IDOMDocument* document, IDOMElement* list, const char* name,
                std::initializer_list<std::pair<const char*, CXString>> attributes) {
  CInterfacePtr<IDOMElement> entry;
  if (comFailed(document->createElementNS(CXString(kPresentationNamespace), CXString(name), &entry))) return 0;
  for (const auto& [attribute, value] : attributes) {
    // "r:id" is just a marker in the argument list; the attribute is set as id in the
    // relationships namespace.
    const bool relation = std::string(attribute) == "r:id";
    if (comFailed(relation ? entry->setAttributeNS(CXString(kRelationshipsNamespace), CXString("id"), value)
                           : entry->setAttribute(CXString(attribute), value))) {
      return 0;
    }
  }
  return !comFailed(list->appendChild(entry));
}

CXString decimal(u32 value) { return CXString(std::to_string(value).c_str()); }

// The first internal target of the relationships of that type.
int firstTargetOfType(IDataStream* relations, const CXString& source, unsigned mask, CXString* target) {
  CListOf<CXString> targets;
  if (!relationsGetTargetsByType(relations, source, mask, &targets) || !targets.count) return 0;
  *target = targets.elements[0];
  return 1;
}

}  // namespace

// Adds list entries for relationships that already exist; the ids come from relsAddTargets. A list
// that is missing can be created only when one of its named neighbours is there, sldSz being the
// last resort for each of the three.
int COpenXMLWorker::presAddIds(const CXString& path, const CListOf<CXString>& slideIds,
                               const CListOf<CXString>& masterIds, const CListOf<CXString>& notesMasterIds) {
  if (!loaded) return 0;
  if (!slideIds.count && !masterIds.count && !notesMasterIds.count) return 1;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!getStream(path, &stream) || !openXMLPart(stream, "presentation", &document, &root)) return 0;
  if (slideIds.count) {
    CInterfacePtr<IDOMElement> list;
    if (!listElement(document, root, "sldIdLst", {"sldSz"}, false, &list)) return 0;
    for (u32 i = 0; i < slideIds.count; ++i) {
      // The counter moves on for every entry, as the ids handed out are
      // never taken again.
      const u32 id = nextSlideId++;
      if (!appendEntry(document, list, "sldId", {{"id", decimal(id)}, {"r:id", slideIds.elements[i]}})) return 0;
    }
  }
  if (masterIds.count) {
    CInterfacePtr<IDOMElement> list;
    // The slide list is handled first and may be new by now, so it can serve as the neighbour. If
    // all three lists are new, masters go before slides and notes masters then go directly before
    // slides, which gives masters, notes masters, slides, sldSz.
    if (!listElement(document, root, "sldMasterIdLst", {"notesMasterIdLst", "sldIdLst", "sldSz"}, false, &list)) {
      return 0;
    }
    for (u32 i = 0; i < masterIds.count; ++i) {
      const u32 id = nextMasterId++;
      if (!appendEntry(document, list, "sldMasterId", {{"id", decimal(id)}, {"r:id", masterIds.elements[i]}})) {
        return 0;
      }
    }
  }
  if (notesMasterIds.count) {
    CInterfacePtr<IDOMElement> list;
    if (!listElement(document, root, "notesMasterIdLst", {"sldIdLst", "sldSz"}, false, &list)) return 0;
    for (u32 i = 0; i < notesMasterIds.count; ++i) {
      // A notes master entry has no number of its own, so no counter is used.
      if (!appendEntry(document, list, "notesMasterId", {{"r:id", notesMasterIds.elements[i]}})) return 0;
    }
  }
  return storeRewrittenPart(root, path);
}

// Makes parts known to the presentation: first the relationships, whose new ids are then needed
// for the list entries. The arguments are part paths, and an empty list is simply skipped.
int COpenXMLWorker::presEnableSlides(const CListOf<CXString>& slides, const CListOf<CXString>& masters,
                                     const CListOf<CXString>& notesMasters) {
  CListOf<CXString> slideIds;
  CListOf<CXString> masterIds;
  CListOf<CXString> notesMasterIds;
  return relsAddTargets(presentationPath, masters, officeRelationType("slideMaster"), &masterIds) &&
         relsAddTargets(presentationPath, slides, officeRelationType("slide"), &slideIds) &&
         relsAddTargets(presentationPath, notesMasters, officeRelationType("notesMaster"), &notesMasterIds) &&
         presAddIds(presentationPath, slideIds, masterIds, notesMasterIds);
}

// Relates the layouts to the master and lists them there. The layouts' own relationships, which
// name their master, are not touched here.
int COpenXMLWorker::presMasterAddLayouts(const CXString& master, const CListOf<CXString>& layouts) {
  if (!loaded) return 0;
  if (!layouts.count) return 1;
  CListOf<CXString> ids;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMElement> list;
  if (!relsAddTargets(master, layouts, officeRelationType("slideLayout"), &ids) || !getStream(master, &stream) ||
      !openXMLPart(stream, "sldMaster", &document, &root) ||
      !listElement(document, root, "sldLayoutIdLst", {"txStyles"}, true, &list)) {
    return 0;
  }
  for (u32 i = 0; i < ids.count; ++i) {
    // Layout ids come from the master counter because the two share one number range, in which
    // presGetFreeSlideIds refuses duplicates.
    const u32 id = nextMasterId++;
    if (!appendEntry(document, list, "sldLayoutId", {{"r:id", ids.elements[i]}, {"id", decimal(id)}})) return 0;
  }
  return storeRewrittenPart(root, master);
}

int COpenXMLWorker::presSlidesSetLayout(const CListOf<CXString>& slides, const CXString& layout) {
  if (!loaded) return 0;
  for (u32 i = 0; i < slides.count; ++i) {
    CInterfacePtr<IDataStream> relations;
    CXString relationsPath = slides.elements[i];
    // The relationships are stored again only when a layout target was really replaced, so slides
    // that need no change are not rewritten.
    int changed = 0;
    if (!buildRelationsPath(&relationsPath) || !getStream(relationsPath, &relations) ||
        !relationsReplaceTargetByType(relations, slides.elements[i], officeRelationType("slideLayout"), layout,
                                      &changed) ||
        (changed && !addStream(relations, relationsPath))) {
      return 0;
    }
  }
  return 1;
}

// Turns slide positions into part paths, by way of the relationship ids, and points those slides
// to `layout`. `last` is inclusive and may lie beyond the last slide.
int COpenXMLWorker::slidesSetLayout(unsigned first, unsigned last, const CXString& layout) {
  CInterfacePtr<IDataStream> presentation;
  CInterfacePtr<IDataStream> relations;
  CListOf<CXString> ids;
  CListOf<CXString> slides;
  return loaded && !layout.isEmpty() && getStream(presentationPath, &presentation) &&
         presentationGetSlidesRelIds(presentation, first, last, &ids, nullptr) &&
         getRelationsStream(presentationPath, &relations) &&
         relationsGetTargetsByIdInOrder(relations, presentationPath, ids, &slides) &&
         presSlidesSetLayout(slides, layout);
}

int COpenXMLWorker::presMasterGetLayouts(const CXString& master, CListOf<CXString>* layouts) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDataStream> relations;
  CListOf<CXString> ids;
  // Every listed layout must be related: a list entry whose relationship is
  // gone names no layout, and leaving it out would shift the positions.
  const u32 before = layouts ? layouts->count : 0;
  return loaded && layouts && getStream(master, &stream) && masterGetLayoutsRelIds(stream, &ids) &&
         (!ids.count ||
          (getRelationsStream(master, &relations) && relationsGetTargetsByIdInOrder(relations, master, ids, layouts) &&
           layouts->count == before + ids.count));
}

// Finds the layout and master in use at a slide position. The ids of slides 0 to `position` are
// read and the last one is taken, so a position beyond the end means the last slide: position 9 in
// a deck of three gives the third.
int COpenXMLWorker::presGetMasterLayout(unsigned position, CXString* master, CXString* layout) {
  CInterfacePtr<IDataStream> presentation;
  CInterfacePtr<IDataStream> relations;
  CListOf<CXString> slideIds;
  CListOf<CXString> masterIds;
  if (!loaded || !getStream(presentationPath, &presentation) ||
      !presentationGetSlidesRelIds(presentation, 0, position, &slideIds, &masterIds) ||
      !getRelationsStream(presentationPath, &relations)) {
    return 0;
  }
  CListOf<CXString> wanted;
  CListOf<CXString> found;
  CXString foundMaster;
  CXString foundLayout;
  if (slideIds.count) {
    CInterfacePtr<IDataStream> slideRelations;
    CInterfacePtr<IDataStream> layoutRelations;
    // A slide does not name its master, so the path leads from the slide's relationships to its
    // layout, and from the layout's relationships to the master.
    if (!wanted.append(slideIds.elements[slideIds.count - 1]) ||
        !relationsGetTargetsByIdInOrder(relations, presentationPath, wanted, &found) || found.count != 1 ||
        !getRelationsStream(found.elements[0], &slideRelations) ||
        !firstTargetOfType(slideRelations, found.elements[0], kRelationSlideLayout, &foundLayout) ||
        !getRelationsStream(foundLayout, &layoutRelations) ||
        !firstTargetOfType(layoutRelations, foundLayout, kRelationSlideMaster, &foundMaster)) {
      return 0;
    }
  } else {
    CListOf<CXString> layouts;
    // Without slides, the first layout of the first listed master stands in. A presentation
    // without a master, or a master without layouts, gives 0.
    if (!masterIds.count || !wanted.append(masterIds.elements[0]) ||
        !relationsGetTargetsByIdInOrder(relations, presentationPath, wanted, &found) || found.count != 1 ||
        !presMasterGetLayouts(found.elements[0], &layouts) || !layouts.count) {
      return 0;
    }
    foundMaster = found.elements[0];
    foundLayout = layouts.elements[0];
  }
  // Either output may be null, and both are left untouched unless the whole lookup has succeeded.
  if (master) *master = foundMaster;
  if (layout) *layout = foundLayout;
  return 1;
}
