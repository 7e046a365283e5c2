// Arbitrary bytes cut into named members (FuzzPackageMembers.h), served by
// an in-memory package folder, and read as an Office Open XML package with
// every kind and no limit on the text. The read must keep its promises: a
// failed read leaves the record reset, a successful one gives a document
// kind and the same kind as the quick test, and a page record for every
// page it counts, whose media name resources of the document. Each member is also parsed as
// a relationships part, whose media list must name each resource once and
// give every page index below the media count.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FuzzCheck.h"
#include "FuzzPackageMembers.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLRelations.h"
#include "uerErrors.h"

namespace {

void checkReset(const COpenXMLProperties& properties) {
  fuzzCheck(properties.kind == kOXMLKindUnknown && properties.title.isEmpty() && properties.created == 0 &&
            properties.pages == 0 && properties.media.count == 0 && properties.pageList.count == 0);
}

// Every sheet, slide or XPS page counted has its record; word-processing
// documents have one. Each record's media indices name resources of the
// document, each once.
void checkPages(const COpenXMLProperties& properties) {
  const bool word = properties.kind == kOXMLKindWordDocument || properties.kind == kOXMLKindWordTemplate;
  fuzzCheck(properties.pageList.count == (word ? 1 : properties.pages));
  for (u32 p = 0; p < properties.pageList.count; ++p) {
    const CListOf<u32>& media = properties.pageList.elements[p].mediaIndices;
    for (u32 i = 0; i < media.count; ++i) {
      fuzzCheck(media.elements[i] < properties.media.count);
      for (u32 j = 0; j < i; ++j) fuzzCheck(media.elements[j] != media.elements[i]);
    }
  }
}

void readPackage(CFuzzPackage* package) {
  COpenXMLProperties properties;
  properties.title = "stale";
  unsigned kind = 77;
  const int read = getOfficeOpenXMLProperties(package, kOXMLAnyKind, -1, &properties, &kind);
  unsigned quickKind = 77;
  fuzzCheck(isOfficeOpenXMLAsset(package, &quickKind) == read);
  if (!read) {
    checkReset(properties);
    fuzzCheck(kind == 77 && quickKind == 77);
    return;
  }
  fuzzCheck(kind <= unsigned(kOXMLKindXPSDocument) && properties.kind == int(kind) && quickKind == kind);
  checkPages(properties);
  // Another wanted kind fails and leaves the record reset.
  COpenXMLProperties other;
  fuzzCheck(getOfficeOpenXMLProperties(package, int(kind) == 0 ? 1 : 0, 0, &other, nullptr) == 0);
  checkReset(other);
}

void readRelationships(IDataStream* stream, const std::string& source) {
  CRelations relations;
  relations.init(stream, CXString(source.c_str()));
  CListOf<COpenXMLResource> media;
  CListOf<u32> pageMedia;
  relations.addResourcesToList(&media, &pageMedia);
  for (u32 i = 0; i < pageMedia.count; ++i) {
    fuzzCheck(pageMedia.elements[i] < media.count);
    for (u32 j = 0; j < i; ++j) fuzzCheck(pageMedia.elements[j] != pageMedia.elements[i]);
  }
  for (u32 i = 0; i < media.count; ++i) {
    for (u32 j = 0; j < i; ++j) fuzzCheck(media.elements[j].path != media.elements[i].path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uerSetMode(kuerModeSilent);
  CFuzzPackage package(data, size);
  readPackage(&package);
  for (const auto& [name, member] : package.members()) readRelationships(&member->stream, name);
  return 0;
}
