// Bundle tests: the children of a folder asset, looked up by name.

#include "CAssetBundles.h"

#include <string>

#include "CXString.h"
#include "IAssetAccess.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The child `name` of `asset` with one reference for the caller, or null.
IAssetAccess* childOf(IAssetAccess* asset, const char16_t* name) {
  // The lookup takes a pointer to non-const units, so it gets a copy of the name and not the
  // caller's constant text.
  std::u16string units(name);
  IAssetAccess* child = nullptr;
  const tResultCode result = asset->findRelatedAssetByName(
      ID_AssetRelationContains, reinterpret_cast<unsigned short*>(units.data()), nullptr, &child);
  return comFailed(result) ? nullptr : child;
}

bool hasChild(IAssetAccess* asset, const char16_t* name) {
  IAssetAccess* child = childOf(asset, name);
  // Only the pointer's value is tested after this, so the reference can go back first.
  if (child) child->Release();
  return child != nullptr;
}

bool hasGrandchild(IAssetAccess* asset, const char16_t* name, const char16_t* inner) {
  IAssetAccess* child = childOf(asset, name);
  if (!child) return false;
  const bool found = hasChild(child, inner);
  // The child has to stay referenced until the inner lookup through it is done.
  child->Release();
  return found;
}

bool hasExtension(IAssetAccess* asset, const char* extension) {
  unsigned short* units = nullptr;
  // A call that succeeds but yields no text counts as having no extension.
  if (comFailed(asset->getFileNameExtension(&units)) || !units) return false;
  const bool equal = CXString(units).equals(CXString(extension), kStringCompareIgnoreCase);
  uStringDispose(units);
  return equal;
}

// A folder asset, looked into with the thread silent.
template <class Test>
int folderTest(IAssetAccess* asset, Test test) {
  if (!asset) return 0;
  CuerSilentScope silent;
  return asset->hasDataStream() && test() ? 1 : 0;
}

}  // namespace

int CMacBundle::isMacBundle(IAssetAccess* asset) {
  return folderTest(asset, [&] {
    // Contents/PkgInfo is enough whatever the asset's extension is; TXT.rtf counts only together
    // with the extension rtfd, in any letter case.
    if (hasGrandchild(asset, u"Contents", u"PkgInfo")) return true;
    return hasExtension(asset, "rtfd") && hasChild(asset, u"TXT.rtf");
  });
}

int CSCORMBundle::isSCORMBundle(IAssetAccess* asset) {
  // Both files must be present; the second is not looked up when the first is missing.
  return folderTest(asset, [&] { return hasChild(asset, u"imsmanifest.xml") && hasChild(asset, u"ims_xml.xsd"); });
}
