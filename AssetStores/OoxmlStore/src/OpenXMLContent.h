// The presentation builder's part list: one record per entry of a
// package's "[Content_Types].xml" (a Default per extension or an Override
// per part name), also used to carry parts loaded from one package, with
// their data and relationships, to another. Order matters: it is the order
// of the entries written back and of the parts added to a package. Lookups
// compare exactly and answer the first match. Every operation answers 1 or
// 0, stops at its first failed step leaving the list as far as it got, and
// records no error.

#ifndef OPEN_XML_CONTENT_H
#define OPEN_XML_CONTENT_H

#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "IDataStream.h"

class CZipEntryList;

// The main part content types of the package formats (setFormat).
constexpr char kPresentationMainType[] =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
constexpr char kSlideShowMainType[] = "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
constexpr char kTemplateMainType[] = "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
constexpr char kSlideMasterType[] = "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
constexpr char kSlideType[] = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
constexpr char kSlideLayoutType[] = "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
constexpr char kNotesMasterType[] = "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml";

// One record, copied by value; the streams are shared on copy.
class COpenXMLPart {
 public:
  COpenXMLPart() = default;
  // A leading "/" of `path` is dropped.
  COpenXMLPart(IDataStream* data, IDataStream* relations, const CXString& path, const CXString& contentType,
               int isDefault);

  CInterfacePtr<IDataStream> dataStream;       // the part's bytes once loaded, else null
  CInterfacePtr<IDataStream> relationsStream;  // its relationships part once loaded, else null
  CXString path;                               // the part name, or the extension of a Default
  CXString contentType;
  int isDefault = 0;  // 1: typed per extension (Default); 0: per part name (Override)
};

class COpenXMLContent : public CListOf<COpenXMLPart> {
 public:
  // Empties the list and fills it from a content-types part (root Types):
  // children with PartName become Overrides, else with Extension Defaults;
  // children without either or without ContentType are passed over.
  int initPaths(IDataStream* stream);
  // Writes the list into the stream as a whole content-types part: one
  // Default per extension (the first record of that extension wins), an
  // Override per part-name record.
  int exportContentStream(IDataStream* stream);
  // 0 leaves the types (0 for an empty list); 1 to 3 give the main part,
  // the last record of a main type, the presentation, slide-show or
  // template type; above 3 fails.
  int setFormat(unsigned format);

  // The first record of that path, content type or data (equal bytes); its
  // copy and index into the non-null out-arguments. An empty text or a null
  // stream finds nothing.
  int getByPath(const CXString& path, COpenXMLPart* part, unsigned* index) const;
  int getByType(const CXString& contentType, COpenXMLPart* part, unsigned* index) const;
  int getByStream(IDataStream* data, COpenXMLPart* part, unsigned* index) const;
  // The first slide master equal to `master` apart from its list of layouts.
  int getMasterByStream(IDataStream* master, COpenXMLPart* part, unsigned* index) const;
  int getType(const CXString& path, CXString* contentType) const;
  // Appends the path of every record of the type (no duplicates).
  int getPathsByType(const CXString& contentType, CListOf<CXString>* paths) const;
  int getNumberOfElementsByType(const CXString& contentType, unsigned* count) const;

  int addParts(const CListOf<COpenXMLPart>& parts);
  int deleteParts(const CListOf<CXString>& paths);
  // Removes every record without data.
  int deleteEmptyParts();
  // 1 when the relationships of some record reach the part.
  int isUsed(const CXString& path) const;
  // Removes the named records and, in turn, the parts that only they
  // referred to.
  int deletePartsWithRelations(const CListOf<CXString>& paths);
  // Renames the record and points every relationship of the list that
  // reaches the old name at the new one.
  int renamePart(const CXString& oldPath, const CXString& newPath);
  // Gives every record whose path is an entry of `entries` the first free
  // name of its stem and a number ("slide2.xml" among slides 1 to 4 becomes
  // "slide5.xml").
  int renamePaths(CZipEntryList* entries);
  // Loads the data and relationships of the named parts from the archive;
  // the records of names with an Override then stand first, in the order of
  // the names, and those typed by extension after them.
  int loadStreams(CZipEntryList* entries, const CListOf<CXString>& paths);

  // --- Parts carried between packages (OpenXMLSlideCopy.cpp) ---
  // Fills the list from a package's entries with the slides at positions
  // first..last (0xFFFFFFFF: to the end) and every part they reach through
  // relationships of the types `mask` selects (OpenXMLRelationWalks.h),
  // slides first in presentation order, then drops the layouts no slide
  // uses.
  int loadSlideParts(CZipEntryList* entries, unsigned first, unsigned last, unsigned mask);
  // The same for the slide masters at positions first..last and every part
  // they reach.
  int loadMasterParts(CZipEntryList* entries, unsigned first, unsigned last);
  // Drops the layouts that no slide of the list uses from the list and
  // from their masters' layout lists and relationships.
  int deleteUnusedLayouts();
  // Drops the parts that the package of `entries` holds already (media of
  // equal bytes; a master equal apart from its layout list with an equal
  // theme, and then its equal layouts) and points the references at the
  // package's parts; each dropped master's name in `mastersToUpdate`
  // (may be null) becomes the package's master.
  int deleteDuplicates(CZipEntryList* entries, const CListOf<CXString>& targetMasters,
                       CListOf<CXString>* mastersToUpdate);
  // Gives every layout list entry of every master a new id from *next.
  int renumberMasterIds(unsigned* next);
  // Points every slide's layout, or every notes master relationship, at
  // the part `path`.
  int resetSlideLayout(const CXString& path);
  int renameNotesMasterPath(const CXString& path);
  // Re-bases the relative external links of the held parts, written
  // against `oldFolder`, onto `newFolder` (a "\\" in either read as "/";
  // both with a "/" in front and behind), so that they name the same files
  // from there; URLs and absolute paths stay as written. A link that climbs
  // above the root fails the whole call and changes no part; a part without
  // a change keeps its bytes.
  int resetRelativeLinks(const CXString& oldFolder, const CXString& newFolder);

  // --- External links of the held parts (OpenXMLExternalLinks.cpp) ---
  // The decoded links of the kinds in `mask` (OpenXMLRelationWalks.h),
  // paths as written.
  int getExternalLinks(unsigned char mask, CListOf<CXString>* links);
  // Rewrites the links at the positions of `oldLinks` with `newTexts` after
  // the link mode, in the held relationships.
  int resetExternalLinks(const CListOf<CXString>& oldLinks, const CListOf<CXString>& newTexts, unsigned mode);
  // Embeds the linked files: each access's data become a new held media
  // part (a name no held part has) and the links to it internal; fails
  // before anything changes when there are fewer accesses than links.
  int resolveExternalLinks(const CListOf<CXString>& links, const CInterfaceList& accesses);

 private:
  template <typename Match>
  int find(Match match, COpenXMLPart* part, unsigned* index) const;
};

#endif  // OPEN_XML_CONTENT_H
