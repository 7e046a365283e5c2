// Parts carried from one presentation package to another (OpenXMLContent.h
// and OpenXMLWorker.h): slides or a master loaded with what they reach,
// prepared against the receiving package (names that clash renamed, parts
// it holds already dropped, ids drawn from its counters) and added to it.
// Relies on the relationship walks (OpenXMLRelationWalks.h) and the DOM of
// OrvanComponents.

#include <string>
#include <vector>

#include "IDOMAttr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OpenXMLContent.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "OpenXMLZipEntries.h"
#include "ZipUtils.h"

namespace {

constexpr char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kCompatibilityNamespace[] = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr unsigned kEveryType = kRelationInvert;

bool hasEntry(CZipEntryList* entries, const CXString& name) {
  tZipEntry entry;
  return entries->getEntryByName(name, 0, &entry);
}

bool endsWith(const CXString& text, const char* suffix) { return text.endsWith(CXString(suffix), kStringCompareExact); }

// The part's relationships from the entries; 0 and a null stream when it
// has none.
int relationsOf(CZipEntryList* entries, const CXString& path, IDataStream** relations) {
  CXString name = path;
  return buildRelationsPath(&name) && hasEntry(entries, name) && zipGetStream(name, entries, relations);
}

// The first internal target that the mask selects.
int firstTarget(IDataStream* relations, const CXString& source, unsigned mask, CXString* target) {
  CListOf<CXString> targets;
  if (!relations || !relationsGetTargetsByType(relations, source, mask, &targets) || !targets.count) return 0;
  *target = targets.elements[0];
  return 1;
}

// The main document of the package and the targets of its relationships
// `ids`, in that order.
int mainTargets(CZipEntryList* entries, unsigned first, unsigned last, bool slides, CListOf<CXString>* targets) {
  CInterfacePtr<IDataStream> packageRelations;
  CInterfacePtr<IDataStream> main;
  CInterfacePtr<IDataStream> relations;
  CXString mainPath;
  CListOf<CXString> ids;
  CListOf<CXString> all;
  if (!zipGetStream(CXString("_rels/.rels"), entries, &packageRelations) ||
      !parseMainRelations(packageRelations, &mainPath, nullptr, nullptr) || mainPath.isEmpty() ||
      !buildFullTargetPath(CXString(), &mainPath) || !zipGetStream(mainPath, entries, &main) ||
      !COpenXMLWorker::readSlidesRelIds(main, first, last, slides ? &ids : nullptr, slides ? nullptr : &all)) {
    return 0;
  }
  // Master lists give every id: those outside first..last are dropped.
  for (u32 i = 0; !slides && i < all.count; ++i) {
    if (i >= first && i <= last && !ids.append(all.elements[i])) return 0;
  }
  return !ids.count ||
         (relationsOf(entries, mainPath, &relations) &&
          relationsGetTargetsByIdInOrder(relations, mainPath, ids, targets) && targets->count == ids.count);
}

// Extends the list, walked by index while it grows, by the targets of the
// relationships the mask selects.
int reachedParts(CZipEntryList* entries, unsigned mask, CListOf<CXString>* paths) {
  for (u32 i = 0; i < paths->count; ++i) {
    const CXString path = paths->elements[i];
    CInterfacePtr<IDataStream> relations;
    if (!endsWith(path, ".xml") || !relationsOf(entries, path, &relations)) continue;
    if (!(mask == kEveryType ? relationsGetAllTargets(relations, path, paths)
                             : relationsGetTargetsByType(relations, path, mask, paths))) {
      return 0;
    }
  }
  return 1;
}

// Writes a changed master back into its own stream, without the
// markup-compatibility attributes that would keep markup no longer kept
// consistent.
int rewriteMaster(IDOMElement* root, IDataStream* stream) {
  for (const char* name : {"Ignorable", "PreserveAttributes"}) {
    CInterfacePtr<IDOMAttr> removed;
    root->removeAttributeNS(CXString(kCompatibilityNamespace), CXString(name), &removed);
  }
  return writeXMLPart(root, stream);
}

// The master's layout list element; 0 when it has none.
int layoutList(IDOMElement* master, IDOMElement** list) {
  int found = 0;
  forEachChildElement(master, [&](IDOMElement* child) -> int {
    CXString name;
    if (comFailed(child->getLocalName(&name)) || name != CXString("sldLayoutIdLst")) return 1;
    child->AddRef();
    *list = child;
    found = 1;
    return 0;
  });
  return found;
}

// Removes the relationships `ids` from the stream and rewrites it.
int removeRelations(IDataStream* relations, const CListOf<CXString>& ids) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!openXMLPart(relations, "Relationships", &document, &root)) return 0;
  return forEachChildElement(root,
                             [&](IDOMElement* child) -> int {
                               CXString id;
                               return !getAttributeValue(child, "Id", "", 1, &id) || !isInStringList(id, ids) ||
                                      !comFailed(root->removeChild(child));
                             }) &&
         writeXMLPart(root, relations);
}

// Points every relationship of the full type of every record at `path`.
int pointRelations(COpenXMLContent* content, const CXString& type, const CXString& path, const char* recordType) {
  for (u32 i = 0; i < content->count; ++i) {
    COpenXMLPart& part = content->elements[i];
    if (!part.relationsStream || (recordType && part.contentType != CXString(recordType))) continue;
    if (!relationsReplaceTargetByType(part.relationsStream, part.path, type, path, nullptr)) return 0;
  }
  return 1;
}

// Drops the record `from` and points the references at `to`.
int redirect(COpenXMLContent* content, const CXString& from, const CXString& to) {
  CListOf<CXString> gone;
  return gone.append(from) && content->deleteParts(gone) && content->renamePart(from, to);
}

}  // namespace

// ---- The part list

int COpenXMLContent::loadSlideParts(CZipEntryList* entries, unsigned first, unsigned last, unsigned mask) {
  CInterfacePtr<IDataStream> types;
  CListOf<CXString> paths;
  return entries && zipGetStream(CXString(kContentTypesPath), entries, &types) && initPaths(types) &&
         mainTargets(entries, first, last, true, &paths) && reachedParts(entries, mask, &paths) &&
         loadStreams(entries, paths) && deleteUnusedLayouts() && deleteEmptyParts();
}

int COpenXMLContent::loadMasterParts(CZipEntryList* entries, unsigned first, unsigned last) {
  CInterfacePtr<IDataStream> types;
  CListOf<CXString> paths;
  return entries && zipGetStream(CXString(kContentTypesPath), entries, &types) && initPaths(types) &&
         mainTargets(entries, first, last, false, &paths) && reachedParts(entries, kEveryType, &paths) &&
         loadStreams(entries, paths) && deleteEmptyParts();
}

int COpenXMLContent::deleteUnusedLayouts() {
  CListOf<CXString> used;
  for (u32 i = 0; i < count; ++i) {
    const COpenXMLPart& part = elements[i];
    if (part.contentType == CXString(kSlideType) && part.relationsStream &&
        !relationsGetTargetsByType(part.relationsStream, part.path, kRelationSlideLayout, &used)) {
      return 0;
    }
  }
  CListOf<CXString> dropped;
  for (u32 i = count; i-- > 0;) {
    COpenXMLPart& master = elements[i];
    CInterfacePtr<IDOMDocument> document;
    CInterfacePtr<IDOMElement> root;
    CInterfacePtr<IDOMElement> list;
    if (master.contentType != CXString(kSlideMasterType) || !master.relationsStream) continue;
    if (!openXMLPart(master.dataStream, "sldMaster", &document, &root)) return 0;
    if (!layoutList(root, &list)) continue;
    CListOf<CXString> gone;
    const int walked = forEachChildElement(list, [&](IDOMElement* entry) -> int {
      CXString id;
      CListOf<CXString> ids;
      CListOf<CXString> targets;
      if (!getAttributeValue(entry, "id", kRelationshipsNamespace, 1, &id)) return 1;
      if (!ids.append(id) || !relationsGetTargetsByIdInOrder(master.relationsStream, master.path, ids, &targets)) {
        return 0;
      }
      if (targets.count && isInStringList(targets.elements[0], used)) return 1;
      return gone.append(id) && (!targets.count || appendStringAtList(targets.elements[0], &dropped)) &&
             !comFailed(list->removeChild(entry));
    });
    if (!walked || !rewriteMaster(root, master.dataStream) || !removeRelations(master.relationsStream, gone)) return 0;
  }
  return substractStringLists(&dropped, used) && deleteParts(dropped);
}

int COpenXMLContent::deleteDuplicates(CZipEntryList* entries, const CListOf<CXString>& targetMasters,
                                      CListOf<CXString>* mastersToUpdate) {
  if (!entries) return 0;
  for (u64 i = 0; i < entries->count(); ++i) {
    tZipEntry* entry = nullptr;
    if (!entries->getPtr(i, &entry) || entry->deleted) continue;
    const CXString name = entry->getName();
    CInterfacePtr<IDataStream> data;
    COpenXMLPart equal;
    if (endsWith(name, ".rels") || endsWith(name, ".xml") || name.endsWith(CXString("/"), kStringCompareExact)) {
      continue;
    }
    if (!zipGetStream(name, entries, &data)) return 0;
    if (getByStream(data, &equal, nullptr) && !redirect(this, equal.path, name)) return 0;
  }
  for (u32 i = 0; i < targetMasters.count; ++i) {
    const CXString& target = targetMasters.elements[i];
    CInterfacePtr<IDataStream> data;
    CInterfacePtr<IDataStream> relations;
    COpenXMLPart incoming;
    if (!zipGetStream(target, entries, &data)) return 0;
    if (!getMasterByStream(data, &incoming, nullptr)) continue;
    CXString incomingTheme;
    CXString targetTheme;
    CInterfacePtr<IDataStream> themeData;
    COpenXMLPart equalTheme;
    if (!firstTarget(incoming.relationsStream, incoming.path, kRelationTheme, &incomingTheme)) return 0;
    if (!relationsOf(entries, target, &relations) ||
        !firstTarget(relations, target, kRelationTheme, &targetTheme) ||
        !zipGetStream(targetTheme, entries, &themeData) || !getByStream(themeData, &equalTheme, nullptr) ||
        equalTheme.path != incomingTheme) {
      continue;
    }
    CListOf<CXString> layouts;
    if (!relationsGetTargetsByType(relations, target, kRelationSlideLayout, &layouts) ||
        !redirect(this, incoming.path, target) || !redirect(this, incomingTheme, targetTheme)) {
      return 0;
    }
    for (u32 k = 0; mastersToUpdate && k < mastersToUpdate->count; ++k) {
      if (mastersToUpdate->elements[k] == incoming.path) mastersToUpdate->elements[k] = target;
    }
    for (u32 k = 0; k < layouts.count; ++k) {
      CInterfacePtr<IDataStream> layout;
      COpenXMLPart equalLayout;
      if (!zipGetStream(layouts.elements[k], entries, &layout)) return 0;
      if (getByStream(layout, &equalLayout, nullptr) && !redirect(this, equalLayout.path, layouts.elements[k])) {
        return 0;
      }
    }
  }
  return 1;
}

int COpenXMLContent::renumberMasterIds(unsigned* next) {
  if (!next) return 0;
  for (u32 i = 0; i < count; ++i) {
    COpenXMLPart& master = elements[i];
    CInterfacePtr<IDOMDocument> document;
    CInterfacePtr<IDOMElement> root;
    CInterfacePtr<IDOMElement> list;
    if (master.contentType != CXString(kSlideMasterType)) continue;
    if (!openXMLPart(master.dataStream, "sldMaster", &document, &root) || !layoutList(root, &list) ||
        !forEachChildElement(list,
                             [&](IDOMElement* entry) -> int {
                               return !comFailed(entry->setAttribute(CXString("id"), CXString(std::to_string((*next)++).c_str())));
                             }) ||
        !rewriteMaster(root, master.dataStream)) {
      return 0;
    }
  }
  return 1;
}

int COpenXMLContent::resetSlideLayout(const CXString& path) {
  return pointRelations(this, officeRelationType("slideLayout"), path, kSlideType);
}

int COpenXMLContent::renameNotesMasterPath(const CXString& path) {
  return pointRelations(this, officeRelationType("notesMaster"), path, nullptr);
}

int COpenXMLContent::resetRelativeLinks(const CXString& oldFolder, const CXString& newFolder) {
  CXString from = oldFolder, to = newFolder;
  from.replaceAllSubstrings(CXString("\\"), CXString("/"));
  to.replaceAllSubstrings(CXString("\\"), CXString("/"));
  // Every part's new relationships are made first and written only when
  // all could be: a link that does not resolve changes no part.
  struct tRebased {
    IDataStream* stream;
    CInterfacePtr<IDOMDocument> document;
    CInterfacePtr<IDOMElement> root;
  };
  std::vector<tRebased> rebased;
  for (u32 i = 0; i < count; ++i) {
    IDataStream* const relations = elements[i].relationsStream;
    if (!relations) continue;
    tRebased part{relations, {}, {}};
    if (!relationsRebaseRelativeTargets(relations, from, to, &part.document, &part.root)) return 0;
    if (part.root) rebased.push_back(std::move(part));
  }
  for (const tRebased& part : rebased) {
    if (!writeXMLPart(part.root, part.stream)) return 0;
  }
  return 1;
}

namespace {

// A folder with a "/" in front and behind, its separators "/".
CXString withSlashes(const CXString& folder) {
  CXString text = folder;
  text.replaceAllSubstrings(CXString("\\"), CXString("/"));
  if (!text.startsWith(CXString("/"), kStringCompareExact)) text = CXString("/") + text;
  if (!text.endsWith(CXString("/"), kStringCompareExact)) text += CXString("/");
  return text;
}

}  // namespace

// ---- The receiving package

int COpenXMLWorker::getSlidesContent(unsigned first, unsigned last, int keepDesign, COpenXMLContent* out) {
  return loaded && out &&
         out->loadSlideParts(&zipEntries, first, last, keepDesign ? kEveryType : kEveryType | kRelationSlideLayout);
}

int COpenXMLWorker::mergeExternalContent(COpenXMLContent* incoming, const CXString& sourceFolder,
                                         const CXString& layout) {
  CListOf<CXString> masters;
  // Links re-based from the source's folder need the target's folder.
  if (!sourceFolder.isEmpty() && documentFolder.isEmpty()) return 0;
  if (!loaded || !incoming || !content.getPathsByType(CXString(kSlideMasterType), &masters) ||
      !incoming->renamePaths(&zipEntries) || !incoming->deleteDuplicates(&zipEntries, masters, nullptr) ||
      (!layout.isEmpty() && !incoming->resetSlideLayout(layout)) ||
      (!sourceFolder.isEmpty() && !incoming->resetRelativeLinks(withSlashes(sourceFolder), documentFolder)) ||
      !incoming->renumberMasterIds(&nextMasterId)) {
    return 0;
  }
  if (notesMasterPath.isEmpty()) return 1;
  CListOf<CXString> notesMasters;
  return incoming->renameNotesMasterPath(notesMasterPath) &&
         incoming->getPathsByType(CXString(kNotesMasterType), &notesMasters) &&
         incoming->deletePartsWithRelations(notesMasters);
}

int COpenXMLWorker::addNewContent(const COpenXMLContent& incoming) {
  if (!loaded) return 0;
  CListOf<CXString> slides, masters, layouts, notesMasters;
  for (u32 i = 0; i < incoming.count; ++i) {
    const COpenXMLPart& part = incoming.elements[i];
    CXString relationsPath = part.path;
    if (!addStream(part.dataStream, part.path) ||
        (part.relationsStream &&
         (!buildRelationsPath(&relationsPath) || !addStream(part.relationsStream, relationsPath))) ||
        !content.append(COpenXMLPart(nullptr, nullptr, part.path, part.contentType, part.isDefault))) {
      return 0;
    }
    const CXString& type = part.contentType;
    CListOf<CXString>* kind = type == CXString(kSlideType)          ? &slides
                              : type == CXString(kSlideMasterType)  ? &masters
                              : type == CXString(kSlideLayoutType)  ? &layouts
                              : type == CXString(kNotesMasterType)  ? &notesMasters
                                                                    : nullptr;
    if (kind && !kind->append(part.path)) return 0;
    if (kind == &slides) ++addedSlides;
  }
  if (!presEnableSlides(slides, masters, notesMasters)) return 0;
  // Layouts of masters already here are listed in them, one master a
  // round; layouts of new masters are listed there already.
  while (layouts.count) {
    CXString roundMaster;
    CListOf<CXString> collected;
    for (u32 i = 0; i < layouts.count;) {
      CListOf<CXString> owners;
      if (!getRelatedTargets(layouts.elements[i], officeRelationType("slideMaster"), &owners)) return 0;
      const bool unlisted = !owners.count || isInStringList(owners.elements[0], masters);
      if (!unlisted && roundMaster.isEmpty()) roundMaster = owners.elements[0];
      const bool ofRound = !unlisted && owners.elements[0] == roundMaster;
      if (ofRound && !collected.append(layouts.elements[i])) return 0;
      if (unlisted || ofRound) {
        if (!layouts.remove(i)) return 0;
      } else {
        ++i;
      }
    }
    if (!roundMaster.isEmpty() && !presMasterAddLayouts(roundMaster, collected)) return 0;
  }
  return 1;
}

int COpenXMLWorker::getRelatedTargets(const CXString& path, const CXString& type, CListOf<CXString>* targets) {
  CInterfacePtr<IDataStream> relations;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!loaded || !targets || !getRelationsStream(path, &relations) ||
      !openXMLPart(relations, "Relationships", &document, &root)) {
    return 0;
  }
  return forEachChildElement(root, [&](IDOMElement* child) -> int {
    CXString kind;
    CXString mode;
    CXString target;
    if (!getAttributeValue(child, "Type", "", 1, &kind)) return 0;
    if (kind != type || (getAttributeValue(child, "TargetMode", "", 1, &mode) && mode == CXString("External"))) {
      return 1;
    }
    return getAttributeValue(child, "Target", "", 1, &target) && buildFullTargetPath(path, &target) &&
           appendStringAtList(target, targets);
  });
}

int COpenXMLWorker::presAddMaster(IAssetAccess* source, CXString* master) {
  CListOf<CXString> targetMasters;
  CListOf<CXString> incomingMasters;
  CInterfacePtr<IDataStream> stream;
  CZipEntryList entries;
  COpenXMLContent incoming;
  int isZip = 0;
  if (!loaded || !source || !master || !content.getPathsByType(CXString(kSlideMasterType), &targetMasters) ||
      !isZipArchive(source, 0, &isZip) || !isZip || comFailed(source->getDataStream(0, &stream)) || !stream ||
      !entries.initFromStream(stream, kPackageReadEncoding) || !incoming.loadMasterParts(&entries, 0, 0) ||
      !incoming.renamePaths(&zipEntries) ||
      !incoming.getPathsByType(CXString(kSlideMasterType), &incomingMasters) || !incomingMasters.count ||
      !incoming.deleteDuplicates(&zipEntries, targetMasters, &incomingMasters) ||
      !incoming.renumberMasterIds(&nextMasterId)) {
    return 0;
  }
  const CXString name = incomingMasters.elements[0];
  if (!addNewContent(incoming)) return 0;
  *master = name;
  return 1;
}
