// The module lists of the asset-store manager (ModuleList.h): loading a
// component category's plug-ins through the component registry, each with
// its own options view, and reading the table they fill.

#include "assetstoremgr/ModuleList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "COptionsWrapper.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IComponentRegistry.h"
#include "ModuleIdentity.h"
#include "comRegistry.h"
#include "common/ComponentCalls.h"
#include "ommMemory.h"
#include "uStringUtils.h"

namespace {

// The registry is asked for this many class IDs first, and for all of them
// when it has more.
constexpr unsigned kFirstCapacity = 60;

// The class IDs of `category` in a block the caller frees with
// ommDisposePtr; 0 (error 22 when the block cannot be had) when there are
// none to be had.
int componentsOfCategory(const _GUID& category, _GUID** classIDs, unsigned* count) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (!registry) return 0;
  unsigned capacity = kFirstCapacity;
  for (;;) {
    void* block = nullptr;
    if (!ommNewPtr(u32(capacity * sizeof(_GUID)), &block)) return uerNoError(kgdbErrCannotAllocate);
    _GUID* const buffer = static_cast<_GUID*>(block);
    unsigned total = 0;
    if (comFailed(registry->getComponentsOfCategory(category, buffer, capacity, count, &total))) {
      ommDisposePtr(block);
      return 0;
    }
    if (total <= capacity) {
      *classIDs = buffer;
      return 1;
    }
    ommDisposePtr(block);
    capacity = total;
  }
}

}  // namespace

bool CModuleDesc::operator==(const CModuleDesc& other) const { return classID == other.classID; }

bool CModuleDesc::operator<(const CModuleDesc& other) const {
  return std::memcmp(&classID, &other.classID, sizeof classID) > 0;
}

void CModuleDesc::getModuleNameOrClassID(CXString* name) const {
  unsigned short* text = nullptr;
  if (module && succeeded(module->getUIName(getModuleDefaultLanguage(), &text)) && text) {
    *name = CXString(text);
    uStringDispose(text);
    return;
  }
  *name = CXString(classID);
}

CModuleList::CModuleList(const char* heapTypeName) : CObjectHeap(heapTypeName) {}

CModuleList::~CModuleList() = default;

void CModuleList::reset() { m_modules.clear(); }

int CModuleList::loadModules(const _GUID& category, IUnknown* host, IOptions* options, void* completionContext) {
  m_modules.clear();
  _GUID* classIDs = nullptr;
  unsigned count = 0;
  // Success in every case: a failure only leaves modules out.
  if (!componentsOfCategory(category, &classIDs, &count)) return 1;
  for (unsigned i = 0; i < count; ++i) {
    CModuleDesc desc;
    if (loadModule(classIDs[i], host, options, &desc) && completeModuleDesc(completionContext, &desc))
      keep(desc);
  }
  ommDisposePtr(classIDs);
  return 1;
}

int CModuleList::loadModule(const _GUID& classID, IUnknown* host, IOptions* options, CModuleDesc* desc) {
  COrvanCOM* const framework = comGetFramework();
  desc->classID = classID;
  CInterfacePtr<IOptions> view;
  if (!framework ||
      comFailed(framework->CoCreateInstance(classID, IID_IPlugInModule, reinterpret_cast<void**>(&desc->module))) ||
      !COptionsWrapper::createOptionsWrapper(options, CXString(classID), kOptionsPlugInModule, &view) ||
      comFailed(desc->module->initialize(host, view))) {
    return 0;
  }
  desc->activeAsAssetStore = desc->activeAsAssetProcessor = desc->activeAsMetadataBridge = 1;
  return 1;
}

int CModuleList::keep(const CModuleDesc& desc) {
  std::erase_if(m_modules, [&](const CModuleDesc& kept) { return kept.classID == desc.classID; });
  try {
    m_modules.push_back(desc);
  } catch (const std::bad_alloc&) {
    return uerNoError(kgdbErrOutOfMemory);
  }
  return 1;
}

const CModuleDesc* CModuleList::find(const _GUID& classID) const {
  const auto found = std::find_if(m_modules.begin(), m_modules.end(),
                                  [&](const CModuleDesc& kept) { return kept.classID == classID; });
  return found == m_modules.end() ? nullptr : &*found;
}

int CModuleList::getIndModuleDesc(unsigned index, CModuleDesc* desc) const {
  if (index >= m_modules.size()) return uerNoError(kgdbErrIndexPastEnd);
  *desc = m_modules[index];
  return 1;
}

int CModuleList::getModuleDesc(const _GUID& classID, CModuleDesc* desc) const {
  const CModuleDesc* const found = find(classID);
  if (!found) return 0;
  *desc = *found;
  return 1;
}
