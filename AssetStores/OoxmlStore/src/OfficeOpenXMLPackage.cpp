// Reading a package (OfficeOpenXMLPackage.h): its relationships, content
// types and document properties, part by part through the handlers of each
// part kind.

#include "OfficeOpenXMLPackage.h"

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OfficeOpenXMLHandlers.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPartReader.h"
#include "OfficeOpenXMLPresentation.h"
#include "OfficeOpenXMLSpreadsheet.h"
#include "OfficeOpenXMLWordprocessing.h"
#include "OfficeOpenXMLXPS.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

bool handlersOf(tPartType type, CExpatCallbacks* callbacks) {
  switch (type) {
    case kOXMLPartContentTypes:
      callbacks->startElement = ParseContentTypesHandlerStart;
      return true;
    case kOXMLPartProperties:
      callbacks->startElement = ParsePropertiesHandlerStart;
      callbacks->endElement = ParsePropertiesHandlerEnd;
      callbacks->characterData = ParsePropertiesHandlerData;
      return true;
    case kOXMLPartWordDocument:
      callbacks->startElement = ParseWordDocHandlerStart;
      callbacks->endElement = ParseGeneralHandlerEnd;
      callbacks->characterData = ParseGeneralHandlerData;
      return true;
    case kOXMLPartWorkbook:
      callbacks->startElement = ParseSpreadsheetHandlerStart;
      callbacks->endElement = ParseGeneralHandlerEnd;
      callbacks->characterData = ParseGeneralHandlerData;
      return true;
    case kOXMLPartWorksheet:
      callbacks->startElement = ParseSpreadsheetHandlerStart;
      callbacks->endElement = ParseSpreadsheetHandlerEnd;
      callbacks->characterData = ParseSpreadsheetHandlerData;
      return true;
    case kOXMLPartSheetDrawing:
      callbacks->startElement = ParseSpreadsheetHandlerStart;
      callbacks->endElement = ParseTextHandlerEnd;
      callbacks->characterData = ParseTextHandlerData;
      return true;
    case kOXMLPartPresentation:
      callbacks->startElement = ParsePresentationHandlerStart;
      callbacks->endElement = ParseGeneralHandlerEnd;
      callbacks->characterData = ParseGeneralHandlerData;
      return true;
    case kOXMLPartXPS:
      callbacks->startElement = ParseXPSHandlerStart;
      callbacks->endElement = ParseXPSHandlerEnd;
      callbacks->characterData = ParseGeneralHandlerData;
      return true;
    default:
      return false;
  }
}

tResultCode relatedByName(IAssetAccess* container, const CXString& name, IAssetAccess** found) {
  unsigned short* const units = const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated());
  if (!units) return kcomFailure;
  return container->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, found);
}

// One folder at a time; an empty step ("a//b", a trailing "/") finds
// nothing.
int findMemberByFolders(IAssetAccess* package, const CXString& path, IAssetAccess** member) {
  tAccessRef current(package);
  u32 start = 0;
  for (;;) {
    const int32 slash = path.indexOf(CXString("/"), start);
    const u32 end = slash < 0 ? path.length() : u32(slash);
    if (end == start) return 0;
    tAccessRef next;
    if (comFailed(relatedByName(current, path.substring(start, end - start), &next)) || !next) return 0;
    current = next;
    if (slash < 0) break;
    start = end + 1;
  }
  *member = current.detach();
  return 1;
}

// The properties part of the package relationship of that type, when
// there is one.
void readPropertiesPart(IAssetAccess* package, COXMLInfo* info, const char* relationType) {
  CXString path;
  tAccessRef part;
  if (!info->packageRelations.getTarget(CXString(relationType), 1, &path, nullptr) ||
      !findPackageMember(package, path, &part)) {
    return;
  }
  ParseOXMLPart(part, kOXMLPartProperties, info);
}

// Every separator of a list of keywords or categories becomes a CR, and
// one blank after it is dropped.
void separateByCR(CXString* text) {
  if (text->isEmpty()) return;
  // From UTF-16, as text from bytes has its line feeds made CRs already.
  static const unsigned short kLineFeed[] = {'\n', 0};
  const CXString cr("\r");
  text->replaceAllSubstrings(CXString(kLineFeed), cr);
  text->replaceAllSubstrings(CXString(";"), cr);
  text->replaceAllSubstrings(CXString(","), cr);
  text->replaceAllSubstrings(CXString("\r "), cr);
}

void readDocumentParts(IAssetAccess* package, COXMLInfo* info) {
  switch (info->kind) {
    case kOXMLKindWordDocument:
    case kOXMLKindWordTemplate:
      return readWordprocessing(package, info);
    case kOXMLKindWorkbook:
    case kOXMLKindWorkbookTemplate:
      return parseWorkbook(package, info);
    case kOXMLKindPresentation:
    case kOXMLKindPresentationTemplate:
    case kOXMLKindSlideShow:
      return parsePresentation(package, info);
    case kOXMLKindXPSDocument:
      return parseXPSDocument(package, info);
    default:
      return;
  }
}

// Steps after the kind: properties, thumbnail and the main part's
// relationships.
void readDocument(IAssetAccess* package, COXMLInfo* info) {
  COpenXMLProperties* const properties = info->properties;
  properties->kind = info->kind;
  readPropertiesPart(package, info, "core-properties");
  readPropertiesPart(package, info, "extended-properties");
  separateByCR(&properties->keywords);
  separateByCR(&properties->category);
  if (!info->packageRelations.getTarget(CXString("thumbnail"), 1, &properties->thumbnailPath, nullptr)) {
    properties->thumbnailPath = CXString();
  }
  readPartRelations(package, info->mainPart, &info->partRelations);
  readDocumentParts(package, info);
}

int readPackage(IAssetAccess* package, int wantedKind, int maxChars, COpenXMLProperties* properties,
                unsigned* kind) {
  if (!package) return 0;
  if (properties) properties->reset();
  tAccessRef packageRels;
  if (!findPackageMember(package, CXString("_rels/.rels"), &packageRels)) return 0;
  COXMLInfo info(properties, maxChars);
  if (!info.ok() || !info.init(packageRels)) return 0;
  tAccessRef contentTypes;
  if (!findPackageMember(package, CXString("[Content_Types].xml"), &contentTypes) ||
      !ParseOXMLPart(contentTypes, kOXMLPartContentTypes, &info) || info.kind == kOXMLKindUnknown ||
      (wantedKind != kOXMLAnyKind && wantedKind != info.kind)) {
    return 0;
  }
  if (kind) *kind = unsigned(info.kind);
  if (properties) readDocument(package, &info);
  return 1;
}

}  // namespace

int getOfficeOpenXMLProperties(IAssetAccess* package, int wantedKind, int maxChars, COpenXMLProperties* properties,
                               unsigned* kind) {
  // The parts' failures are answers of the read, not errors of the caller.
  CuerSilentScope silent;
  return readPackage(package, wantedKind, maxChars, properties, kind);
}

int isOfficeOpenXMLAsset(IAssetAccess* package, unsigned* kind) {
  return getOfficeOpenXMLProperties(package, kOXMLAnyKind, 0, nullptr, kind);
}

int getAssetName(IAssetAccess* access, unsigned short** name) {
  *name = nullptr;
  if (!access) return 0;
  CInterfacePtr<IAssetAccess2> access2;
  if (!comFailed(access->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&access2))) && access2 &&
      !comFailed(access2->getAssetOriginalName(name)) && *name) {
    return 1;
  }
  uStringDispose(*name);
  *name = nullptr;
  return !comFailed(access->getNameInContainer(name)) && *name;
}

int findPackageMember(IAssetAccess* package, const CXString& path, IAssetAccess** member) {
  *member = nullptr;
  if (!package || path.isEmpty()) return 0;
  tAccessRef found;
  if (!comFailed(relatedByName(package, path, &found)) && found) {
    *member = found.detach();
    return 1;
  }
  return path.indexOf('/') >= 0 && findMemberByFolders(package, path, member);
}

int ParseOXMLPart(IAssetAccess* part, tPartType type, COXMLInfo* info) {
  CExpatCallbacks callbacks;
  if (!part || !info || !handlersOf(type, &callbacks)) return 0;
  info->prepareForParsing();
  CInterfacePtr<IDataStream> stream;
  if (comFailed(part->getDataStream(0, &stream)) || !stream) return 0;
  COXMLPartReader reader(stream);
  info->setPartReader(&reader);
  callbacks.userValue = info;
  const int parsed = reader.parsePart(callbacks);
  info->setPartReader(nullptr);
  info->flushText();
  return parsed;
}

int parsePackagePart(IAssetAccess* package, const CXString& path, tPartType type, COXMLInfo* info) {
  tAccessRef part;
  return findPackageMember(package, path, &part) && ParseOXMLPart(part, type, info);
}

int readPartRelations(IAssetAccess* package, const CXString& partPath, CRelations* relations) {
  relations->clear(partPath);
  unsigned short* relsPath = nullptr;
  if (!getRelationsUPath(partPath, &relsPath)) return 0;
  tAccessRef rels;
  const int found = findPackageMember(package, CXString(relsPath), &rels);
  uStringDispose(relsPath);
  return found && relations->init(rels, partPath);
}
