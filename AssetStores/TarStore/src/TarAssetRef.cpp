// CTarAssetRef (TarAssetRef.h): the reference pack and its resolving by a
// new walk of the archive.

#include "TarAssetRef.h"

#include <new>
#include <vector>

#include "FourCharCode.h"
#include "InterfaceQueries.h"
#include "ITarAssetAccess.h"
#include "ModuleIdentity.h"
#include "TarAssetAccess.h"
#include "TarAssetParser.h"
#include "TarHeader.h"
#include "TarStoreErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kPathKey = "TarP"_4cc;
constexpr u32 kBytesType = "Byte"_4cc;
constexpr unsigned kArchiveLabelString = 103;
// Paths longer than this are shown cut.
constexpr size_t kShownPathBytes = 511;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTarAssetRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CTarAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

tResultCode CTarAssetRef::createAssetRef(IUnknown* source, tMultiByteEncoding encoding, IAssetRef** out) {
  *out = nullptr;
  CTarAssetRef* const ref = new (std::nothrow) CTarAssetRef;
  if (!ref) return tarStoreError(ktarErrOutOfMemory, __FILE__, __LINE__);
  const bool made = ref->open(source, encoding) == kcomSuccess &&
                    ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CTarAssetRef::open(IUnknown* source, tMultiByteEncoding encoding) {
  m_encoding = encoding;
  if (!source) return kcomFailure;
  CInterfacePtr<IAssetAccess> access = partOf<IAssetAccess>(source, IID_IAssetAccess);
  if (!access) return CBaseAssetRef::initialize(source);
  const CInterfacePtr<ITarAssetAccess> entry = partOf<ITarAssetAccess>(source, IID_ITarAssetAccess);
  std::vector<char> path(size_t(kTarMaxPathBytes) + 1, '\0');
  if (!entry || entry->getPathname(path.data(), int(path.size())) != kcomSuccess) {
    return kcomFailure;
  }
  unsigned char** pack = nullptr;
  CuerSilentScope silent;
  if (!upkNewRec(&pack) ||
      !upkRecPutPtr(pack, kPathKey, kBytesType, path.data(), u32(std::char_traits<char>::length(path.data())))) {
    upkDispose(pack);
    return kcomFailure;
  }
  replacePack(pack);
  return kcomSuccess;
}

bool CTarAssetRef::storedPath(std::string* bytes) const {
  CuerSilentScope silent;
  unsigned char has = 0;
  u32 size = 0;
  if (!pack() || !upkRecHasKey(pack(), kPathKey, &has) || !has ||
      !upkRecGetItemInfo(pack(), kPathKey, nullptr, &size)) {
    return false;
  }
  std::vector<char> buffer(size_t(size) + 1, 0);
  u32 type = 0;
  if (!upkRecGetPtr(pack(), kPathKey, &type, buffer.data(), &size)) return false;
  bytes->assign(buffer.data(), size);
  return true;
}

tResultCode CTarAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_TarStore;
  return kcomSuccess;
}

tResultCode CTarAssetRef::getDisplayString(unsigned short** kind, unsigned short** path) {
  *kind = nullptr;
  *path = nullptr;
  std::string bytes;
  if (!storedPath(&bytes)) return kcomFailure;
  if (bytes.size() > kShownPathBytes) bytes.resize(kShownPathBytes);
  CXString shown;
  if (!CTarAssetAccess::getUStringFromPathname(bytes, m_encoding, &shown)) return kcomFailure;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kArchiveLabelString, 0);
  if (!label.getNewUString(kind)) return kcomFailure;
  if (shown.getNewUString(path)) return kcomSuccess;
  uStringDispose(*kind);
  *kind = nullptr;
  return kcomFailure;
}

tResultCode CTarAssetRef::getAccess(int, IAssetAccess* archive, IAssetAccess** out) {
  *out = nullptr;
  std::string wanted;
  CInterfacePtr<IAssetParser> parser;
  if (!archive || !storedPath(&wanted) ||
      CTarAssetParser::createAssetParser(archive, m_encoding, &parser, CTarAssetParser::tPurpose::kFinding) !=
          kcomSuccess) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccess> entry;
  _GUID relation;
  while (parser->getNextRelatedAsset(&entry, &relation) == kcomSuccess) {
    const CInterfacePtr<ITarAssetAccess> tar = partOf<ITarAssetAccess>(entry, IID_ITarAssetAccess);
    std::vector<char> path(wanted.size() + 2, '\0');
    if (tar && tar->getPathname(path.data(), int(path.size())) == kcomSuccess && wanted == path.data()) {
      *out = entry.detach();
      return kcomSuccess;
    }
    entry = nullptr;
  }
  return kcomFailure;
}
