// Arbitrary bytes cut into named members (FuzzPackageMembers.h) of an
// in-memory package, served through a package opener over memory in place
// of the ZIP store's, and read as an OpenDocument package: its properties
// with text and links, and its objects. The reads must keep their
// promises: no properties and no objects for a package that is not an
// OpenDocument one, no link into the package's "Pictures/" folder, links
// made absolute from the host path, no text for a database document, and
// an object list whose count is its length.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FuzzDOMSupport.h"
#include "FuzzPackageMembers.h"
#include "IODFAssetStore.h"
#include "OpenDocumentUtils.h"

namespace {

// The package's fixed members by name, as the ZIP store opens them.
class CMemoryODFStore final : public IODFAssetStore {
 public:
  explicit CMemoryODFStore(CFuzzPackage* package) : m_package(package) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getContentAsset(IAssetAccess*, IAssetAccess** member) override { return find("content.xml", member); }
  tResultCode getStylesAsset(IAssetAccess*, IAssetAccess** member) override { return find("styles.xml", member); }
  tResultCode getMetaAsset(IAssetAccess*, IAssetAccess** member) override { return find("meta.xml", member); }
  tResultCode getManifestAsset(IAssetAccess*, IAssetAccess** member) override {
    return find("META-INF/manifest.xml", member);
  }
  tResultCode getThumbnailAsset(IAssetAccess*, IAssetAccess** member) override {
    return find("Thumbnails/thumbnail.png", member);
  }
  tResultCode getContainedAsset(IAssetAccess*, unsigned short* name, IAssetAccess** member) override {
    return find(CXString(name).getUTF8String(), member);
  }
  tResultCode openAssetParser(IAssetAccess*, IAssetParser**) override { return kcomNotImplemented; }

 private:
  tResultCode find(const std::string& name, IAssetAccess** member) {
    *member = nullptr;
    const auto found = m_package->members().find(name);
    if (found == m_package->members().end()) return kcomFailure;
    *member = &found->second->access;
    return kcomSuccess;
  }

  CFuzzPackage* m_package;
};

constexpr u32 kBudget = 64;

void readProperties(CFuzzPackage* package, CMemoryODFStore* store) {
  int32 type = 0;
  const int isPackage = isOpenDocumentAsset(package, store, &type);
  tsODFProperties props;
  const int read = getOpenDocumentProperties(package, store, &props, CXString("/host/doc.odt"), kBudget, 1);
  check(!read || isPackage);
  if (!read) return;
  const CXString pictures("Pictures/"), up("..");
  u32 start = 0;
  const CXString& links = props.links;
  while (start < links.length()) {
    int32 end = links.indexOf(CXString("\r"), start);
    const u32 stop = end < 0 ? links.length() : u32(end);
    const CXString link = links.substring(start, stop - start);
    check(!link.startsWith(pictures, kStringCompareExact) && !link.startsWith(up, kStringCompareExact));
    start = stop + 1;
  }
  check(type != kODFDatabase || props.text.isEmpty());
}

void readObjectList(CFuzzPackage* package, CMemoryODFStore* store) {
  CODFObjectList list;
  int32 type = 0;
  const int listed = getObjects(package, store, &list);
  check(!listed || isOpenDocumentAsset(package, store, &type));
  u32 count = 0;
  for (const CODFObject* object = list.head(); object; object = object->next) ++count;
  check(count == list.count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFrameworkWithFuzzDOM();
  (void)started;
  CFuzzPackage package(data, size);
  CMemoryODFStore store(&package);
  readProperties(&package, &store);
  readObjectList(&package, &store);
  return 0;
}
