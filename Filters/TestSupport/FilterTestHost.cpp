// The host of the filter tests (FilterTestHost.h).

#include "FilterTestHost.h"

#include "CXString.h"
#include "SubFilterClassIDs.h"
#include "TestFormatEntry.h"
#include "TestStreamAsset.h"
#include "osFileSpec.h"

CFilterTestHost::CFilterTestHost()
    : m_xmp(new CRecordingSubFilter), m_exif(new CRecordingSubFilter), m_iptc(new CRecordingSubFilter) {
  // Each entry's first reference belongs to the list and is given back by remove() or the
  // destructor. This order is what getIndFormatEntry answers: index 0 is XMP, 1 is EXIF and 2 is
  // IPTC.
  m_entries = {new CTestFormatEntry(m_xmp->plugIn(), CLSID_XMPFilter, 0),
               new CTestFormatEntry(m_exif->plugIn(), CLSID_EXIFFilter, 0),
               new CTestFormatEntry(m_iptc->plugIn(), CLSID_IPTCFilter, 0)};
}

CFilterTestHost::~CFilterTestHost() {
  // The entries were made over the sub-filters' plug-ins, so they are released first, while the
  // host still holds the doubles. The assets in m_files are deleted after this body, whatever
  // their reference counts.
  for (IFormatEntry* entry : m_entries) entry->Release();
  for (const auto& [classID, module] : m_modules) module->Release();
  m_xmp->ExternalRelease();
  m_exif->ExternalRelease();
  m_iptc->ExternalRelease();
}

void CFilterTestHost::remove(const _GUID& classID) {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<IFormatEntry*> kept;
  for (IFormatEntry* entry : m_entries) {
    // Preset so that an entry that leaves it untouched compares as the null ID, not as stray
    // memory.
    _GUID listed = NULL_GUID;
    entry->getFilterClassID(&listed);
    if (listed == classID) {
      entry->Release();
    } else {
      kept.push_back(entry);
    }
  }
  // The remaining entries close up in order: with EXIF removed, the count falls from 3 to 2 and
  // index 1 answers IPTC.
  m_entries = kept;
}

// The lookup stops at the first match, so a second module offered under the same class ID is held
// but not handed out.
void CFilterTestHost::offerModule(const _GUID& classID, IPlugInModule* module) {
  std::lock_guard<std::mutex> guard(m_lock);
  module->AddRef();
  m_modules.emplace_back(classID, module);
}

tResultCode CFilterTestHost::getModule(_GUID classID, IPlugInModule** module) {
  return offeredModule(classID, module);
}

tResultCode CFilterTestHost::getModule(const _GUID& classID, IPlugInModule** module) {
  return offeredModule(classID, module);
}

tResultCode CFilterTestHost::getFilterModuleByClassID(_GUID classID, IPlugInModule** module) {
  return offeredModule(classID, module);
}

tResultCode CFilterTestHost::offeredModule(const _GUID& classID, IPlugInModule** module) {
  std::lock_guard<std::mutex> guard(m_lock);
  *module = nullptr;
  for (const auto& [offered, held] : m_modules) {
    if (!(offered == classID)) continue;
    *module = held;
    held->AddRef();
    return kcomSuccess;
  }
  return kcomFailure;
}

tResultCode CFilterTestHost::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // The two managers are separate bases, so the cast has to pick the right one before the pointer
  // passes through void**. IUnknown gets the same base that unknown() gives, which keeps the
  // object's identity single.
  if (iid == IID_IUnknown || iid == IID_IAssetStoreMgr) *out = static_cast<IAssetStoreMgr*>(this);
  if (iid == IID_IFilterMgr) *out = static_cast<IFilterMgr*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode CFilterTestHost::createTempAssetAccessFromData(unsigned short** name, IDataStream* data,
                                                           IDataStream* resource, unsigned short**, unsigned short**,
                                                           unsigned short**, unsigned int*, unsigned int*,
                                                           IAssetAccess** access) {
  *access = CTestStreamAsset::create(data, resource);
  if (!*access) return kcomFailure;
  ++m_temporaryAssets;
  std::lock_guard<std::mutex> guard(m_lock);
  // A missing name is recorded as an empty one, so that each asset made still has its entry in the
  // list.
  m_temporaryAssetNames.push_back(name && *name ? CXString(*name).getUTF8String() : "");
  return kcomSuccess;
}

std::vector<std::string> CFilterTestHost::temporaryAssetNames() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_temporaryAssetNames;
}

tResultCode CFilterTestHost::createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) {
  *access = nullptr;
  if (!opensNativeFiles) return kcomNotImplemented;
  if (!path) return kcomFailure;
  std::lock_guard<std::mutex> guard(m_lock);
  m_files.push_back(std::make_unique<CTestFileAsset>(path->getCharBuf()));
  // This reference is the caller's; ownership stays with m_files. Opening one path twice makes two
  // assets and lists the path twice.
  m_files.back()->AddRef();
  *access = m_files.back().get();
  return kcomSuccess;
}

std::vector<std::string> CFilterTestHost::nativeFilePaths() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<std::string> paths;
  for (const auto& file : m_files) paths.push_back(file->path());
  return paths;
}

tResultCode CFilterTestHost::countFormatEntries(unsigned int* count) {
  std::lock_guard<std::mutex> guard(m_lock);
  *count = unsigned(m_entries.size());
  return kcomSuccess;
}

tResultCode CFilterTestHost::getIndFormatEntry(unsigned int index, IFormatEntry** entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  *entry = nullptr;
  // With three entries, index 2 is the last and 3 is refused, leaving a null entry.
  if (index >= m_entries.size()) return kcomIndexOutOfRange;
  *entry = m_entries[index];
  (*entry)->AddRef();
  return kcomSuccess;
}
