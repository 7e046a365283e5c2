// The Office Open XML package reader: an Office Open XML package (word-
// processing documents, workbooks including binary workbooks,
// presentations, their templates and slide shows) or an XPS package read
// into one COpenXMLProperties record. The package is any access whose
// members are found by findRelatedAssetByName(ID_AssetRelationContains,
// memberPath): a ZIP archive opened by the ZIP store, or an unpacked
// package folder.
//
// A read parses "_rels/.rels", "[Content_Types].xml", the core and extended
// properties and the main part's relationships, then the reader of the
// document kind fills the page records and the media list
// (OfficeOpenXMLWordprocessing.h, OfficeOpenXMLSpreadsheet.h,
// OfficeOpenXMLPresentation.h, OfficeOpenXMLXPS.h). Nothing is recorded in
// the thread's error state: callers report. Reads of different packages may
// run on several threads at once.

#ifndef OFFICE_OPEN_XML_PACKAGE_H
#define OFFICE_OPEN_XML_PACKAGE_H

#include "OfficeOpenXMLProperties.h"

class COXMLInfo;
class CRelations;
class CXString;
class IAssetAccess;

// The kinds of parts, each parsed with its own handlers.
enum tPartType : int {
  kOXMLPartContentTypes = 0,
  kOXMLPartProperties = 1,  // core and extended properties
  kOXMLPartWordDocument = 2,
  kOXMLPartWorkbook = 3,
  kOXMLPartWorksheet = 4,
  kOXMLPartSheetDrawing = 5,
  kOXMLPartPresentation = 6,
  kOXMLPartXPS = 7,
};

// Reads the package. wantedKind kOXMLAnyKind takes any document kind, any
// other value must equal the kind found. maxChars is the character budget
// of the document text (0 none, negative unlimited). `properties` may be
// null (only the kind is found), so may `kind`.
// 1 on success, with the kind in *kind. 0 when the package is null, has no
// "_rels/.rels" or it does not parse or names no main part
// ("officeDocument", else "fixedrepresentation"), or the main part's
// target is empty; when "[Content_Types].xml" is missing or malformed or
// gives no kind, or not the wanted one. The properties are reset first and
// stay reset (kind -1) when the read fails. Missing core or extended
// properties, thumbnail and main-part relationships leave their fields
// empty; a malformed properties part keeps what it gave before the error.
int getOfficeOpenXMLProperties(IAssetAccess* package, int wantedKind, int maxChars, COpenXMLProperties* properties,
                               unsigned* kind);
// The kind of the package without a record:
// getOfficeOpenXMLProperties(package, kOXMLAnyKind, 0, null, kind).
int isOfficeOpenXMLAsset(IAssetAccess* package, unsigned* kind);

// The asset's display name: its original name when it offers IAssetAccess2
// and that answers, else its name in its container; the caller frees it
// with uStringDispose. 1, or 0 with *name null.
int getAssetName(IAssetAccess* access, unsigned short** name);

// The member `path` of the package: by the whole path first, then one
// folder at a time for a package whose folders are containers of their own
// (an unpacked folder). 1 with one reference in *member, or 0.
int findPackageMember(IAssetAccess* package, const CXString& path, IAssetAccess** member);

// Parses one part with the handlers of its kind, after clearing the
// context's per-part state; the text buffer is appended to the accumulator
// afterwards in every case. 1 when the part parsed (a part of no bytes
// parses); 0 when it is malformed, cannot be read, or the kind is unknown.
int ParseOXMLPart(IAssetAccess* part, tPartType type, COXMLInfo* info);
// The member at `path` parsed as above; 0 when it is missing too.
int parsePackagePart(IAssetAccess* package, const CXString& path, tPartType type, COXMLInfo* info);
// Reads the relationships part of the member `partPath` into *relations
// with that path as source. When it is missing or malformed, *relations
// holds what it gave (nothing when missing) with that source, so that no
// earlier part's relationships answer for this one. 1 when it parsed.
int readPartRelations(IAssetAccess* package, const CXString& partPath, CRelations* relations);

#endif  // OFFICE_OPEN_XML_PACKAGE_H
