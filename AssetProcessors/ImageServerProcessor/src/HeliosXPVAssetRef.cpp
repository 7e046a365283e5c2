// The page reference of the XPV page store (HeliosXPVAssetRef.h).

#include "HeliosXPVAssetRef.h"

#include <new>

#include "CXString.h"
#include "HeliosXPVAssetAccess.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IHeliosXPVAssetAccess.h"
#include "ImageServerProcessorIDs.h"
#include "InterfaceQueries.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr char kKind[] = "HELIOS XPV";

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CHeliosXPVAssetRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CHeliosXPVAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

tResultCode CHeliosXPVAssetRef::createAssetRef(IUnknown* source, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CHeliosXPVAssetRef* const ref = new (std::nothrow) CHeliosXPVAssetRef;
  if (!ref) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = ref->initialize(source) == kcomSuccess &&
                    ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CHeliosXPVAssetRef::initialize(IUnknown* source) {
  if (partOf<IAssetAccess>(source, IID_IAssetAccess)) {
    if (!partOf<IHeliosXPVAssetAccess>(source, IID_IHeliosXPVAssetAccess)) return kcomFailure;
  } else if (!partOf<IDataStream>(source, IID_IDataStream)) {
    return kcomFailure;
  }
  return CBaseAssetRef::initialize(source);
}

tResultCode CHeliosXPVAssetRef::getAssetStoreCLSID(_GUID* classID) {
  if (!classID) return kcomFailure;
  *classID = CLSID_HeliosXPVAssetStore;
  return kcomSuccess;
}

tResultCode CHeliosXPVAssetRef::getDisplayString(unsigned short** kind, unsigned short** text) {
  if (!kind || !text) return kcomFailure;
  *kind = nullptr;
  const tResultCode shown = getBaseDisplayString(text);
  if (shown != kcomSuccess) return shown;
  if (CXString(kKind).getNewUString(kind)) return kcomSuccess;
  uStringDispose(*text);
  *text = nullptr;
  return kcomFailure;
}

tResultCode CHeliosXPVAssetRef::getAccess(int, IAssetAccess* document, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  unsigned pageIndex = 0;
  if (getPageIndex(&pageIndex) != kcomSuccess) return kcomFailure;
  return CHeliosXPVAssetAccess::createAssetAccess(document, pageIndex, nullptr, out);
}
