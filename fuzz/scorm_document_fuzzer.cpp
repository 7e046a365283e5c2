// Arbitrary bytes as an XML document of a SCORM package, read by the
// ScormStore plug-in's reader: as a manifest, as a page document, and
// through the record fill that tries both, from a document path with
// folders. Whatever the bytes, a record that is taken is of a kind the fill
// promises, resources and items carry only the kinds their vocabulary
// gives, a resource lists each file once, and a record that is refused
// leaves the caller's untouched. The paths are classified by extension as
// items are.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "ScormInfo.h"
#include "ScormReader.h"
#include "uerErrors.h"

namespace {

void checkManifest(const CSCORMInfo& info) {
  for (const CSCORMResource& resource : info.resources) {
    fuzzCheck(resource.type == scormTypeResource);
    std::set<std::string> seen;
    for (const CXString& file : resource.files) fuzzCheck(seen.insert(file.getUTF8String()).second);
  }
}

void checkPageDocument(const CSCORMInfo& info) {
  for (const CSCORMResource& resource : info.resources) {
    fuzzCheck(resource.type == scormTypePage || resource.type == scormTypeSource);
    fuzzCheck(resource.files.empty());
    CSCORMInfo item;
    item = resource;
    item.updateType();
    fuzzCheck(item.type == resource.type || item.type == scormTypeImage || item.type == scormTypeMedia);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBytesStream input(data, size);
  CBytesAsset document(&input);

  CSCORMInfo manifest;
  ParseScormXML(&document, scormTypePackage, &manifest);
  checkManifest(manifest);

  CSCORMInfo page;
  page.path = "course/pages/doc.xml";
  ParseScormXML(&document, scormTypePagesGroup, &page);
  checkPageDocument(page);

  CSCORMInfo filled;
  filled.identifier = "untouched";
  if (getSCORMInfo(&document, CXString("course/doc.xml"), 1, &filled)) {
    fuzzCheck(filled.type == scormTypePackage || filled.type == scormTypePagesGroup || filled.type == scormTypePage);
    fuzzCheck(filled.path == CXString("course/doc.xml"));
    if (filled.type == scormTypePackage) {
      checkManifest(filled);
    } else {
      checkPageDocument(filled);
    }
  } else {
    fuzzCheck(filled.identifier == CXString("untouched") && filled.resources.empty());
  }
  uerResetError();
  return 0;
}
