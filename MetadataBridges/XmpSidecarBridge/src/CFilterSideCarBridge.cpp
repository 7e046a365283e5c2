// CFilterSideCarBridge (CFilterSideCarBridge.h): finding, recognising and
// making side-cars, and handing them to the host's filter manager.
//
// A file with the side-car's name but other content is somebody's data,
// not a side-car: it is neither handed to the filters nor replaced by a new
// side-car.

#include "CFilterSideCarBridge.h"

#include <cassert>
#include <cstring>

#include "CAssetHelper.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "SideCarAssets.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoCollection = 507;

// Nonzero only when there is a host, it answers success and it really sets the pointer. A null
// host gives 0 before any call is made.
template <typename T>
int hostInterface(IUnknown* host, const _GUID& iid, T** out) {
  return host && host->QueryInterface(iid, reinterpret_cast<void**>(out)) == kcomSuccess && *out;
}

}  // namespace

// Only a reference to `kind` is kept. The asserts guard hasSideCarLead: its buffer holds kMaxLead
// bytes, and a signature longer than leadSize would be compared with bytes never read. They vanish
// in builds with NDEBUG.
CFilterSideCarBridge::CFilterSideCarBridge(const tSideCarKind& kind) : m_kind(kind) {
  assert(kind.leadSize <= kMaxLead);
  assert(kind.signatures[0].size() <= kind.leadSize && kind.signatures[1].size() <= kind.leadSize);
}

void CFilterSideCarBridge::OnFinalRelease() {
  // The host is let go before the base class finishes the object.
  m_host = nullptr;
  CMetadataBridgeFrame::OnFinalRelease();
}

tResultCode CFilterSideCarBridge::initialize(IUnknown* host, IOptions*) {
  m_host = host;
  return kcomSuccess;
}

tResultCode CFilterSideCarBridge::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection** assets) {
  // Cleared first, so a caller who passed a pointer finds null after the failure.
  if (assets) *assets = nullptr;
  uerNoError(kErrorNoCollection);
  return kcomFailure;
}

// ---- Finding and recognising side-cars

int CFilterSideCarBridge::hasSideCarLead(IAssetAccess* asset) {
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  unsigned char lead[kMaxLead];
  // The order matters, since each step relies on the one before. With a leadSize of 11, a file of
  // 10 bytes is refused before anything is read, and `lead` is used only after a successful read.
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size < m_kind.leadSize || stream->setPos(0) != kcomSuccess || stream->read(lead, m_kind.leadSize) != kcomSuccess)
    return 0;
  // Only the signature's own length is compared: <?xpacket has 9 bytes, so the last 2 of 11 are
  // ignored. An empty signature must be skipped, because comparing 0 bytes would match every file.
  for (const std::string_view signature : m_kind.signatures)
    if (!signature.empty() && std::memcmp(lead, signature.data(), signature.size()) == 0) return 1;
  return 0;
}

int CFilterSideCarBridge::isMetadataAsset(IAssetAccess* asset) {
  CuerSilentScope silent;
  CXString name;
  // The name is tested first, so files with another ending are never opened.
  return sideCarAssetName(asset, &name) && name.endsWith(CXString(m_kind.ending), kStringCompareIgnoreCase) &&
         hasSideCarLead(asset);
}

int CFilterSideCarBridge::lookUpSideCar(IAssetAccess* asset, int create, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  CXString name, wanted;
  CInterfacePtr<IAssetAccess> container;
  if (!sideCarAssetName(asset, &name) || !sideCarNameOf(name, &wanted) ||
      !CAssetHelper::getSideCarContainer(asset, &container) || !container)
    return 0;
  CInterfacePtr<IAssetAccess> found;
  // With `create`, finding nothing is the normal case and its errors are silenced. The scope
  // closes before the side-car is made, so errors from making it are still recorded.
  if (create) {
    CuerSilentScope silent;
    findSideCar(container, wanted, asset, &found);
  } else {
    findSideCar(container, wanted, asset, &found);
  }
  if (found) {
    // Ends the lookup even with `create`, so a file of other content never reaches
    // createEmptySideCar.
    if (!hasSideCarLead(found)) return 0;
    *sideCar = found.detach();
    return 1;
  }
  CInterfacePtr<IAssetStoreMgr> manager;
  // Without `create`, or with a host that offers no IAssetStoreMgr, this gives 0 and *sideCar
  // stays null.
  return create && hostInterface(m_host, IID_IAssetStoreMgr, &manager) &&
         createEmptySideCar(manager, container, wanted, nullptr, nullptr, m_kind.newExtension, sideCar);
}

// ---- Handing side-cars to the filters

void CFilterSideCarBridge::passSideCarToFilters(IAssetAccess* asset, bool write, IAssetInformation* info) {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> sideCar;
  if (!m_host || !lookUpSideCar(asset, 0, &sideCar)) return;
  CInterfacePtr<IFilterMgr3> filters3;
  CInterfacePtr<IFilterMgr> filters;
  // IFilterMgr is asked for only when the host lacks IFilterMgr3, so the side-car is handed over
  // once at most.
  if (hostInterface(m_host, IID_IFilterMgr3, &filters3)) {
    write ? filters3->writeAssetInformation(info, sideCar) : filters3->readAssetInformation(sideCar, info);
  } else if (hostInterface(m_host, IID_IFilterMgr, &filters)) {
    write ? filters->writeAssetInformation(info, sideCar) : filters->readAssetInformation(sideCar, info);
  }
}

// ---- IAssetMetadata

tResultCode CFilterSideCarBridge::readAssetInformation(IAssetAccess* asset, void*, unsigned, int,
                                                       IAssetInformation* info) {
  passSideCarToFilters(asset, false, info);
  return kcomSuccess;
}

tResultCode CFilterSideCarBridge::writeAssetInformation(void*, unsigned, int, IAssetInformation* info,
                                                        IAssetAccess* asset) {
  passSideCarToFilters(asset, true, info);
  return kcomSuccess;
}

// ---- IExternalMetadata

tResultCode CFilterSideCarBridge::getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) {
  // The one caller that passes `create` on; reading and writing look up with 0.
  return comResultOf(lookUpSideCar(asset, create, sideCar));
}
