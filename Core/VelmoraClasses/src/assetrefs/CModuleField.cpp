// One link of field linking (CModuleField.h), read from an entry of a
// field definition's field-linking list.

#include "CModuleField.h"

#include <new>

#include "CCthLockGuard.h"
#include "CPackUtils.h"
#include "CStdSupport.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kModuleClassKey = "fCls"_4cc;
constexpr u32 kModuleFieldKey = "fFid"_4cc;
constexpr u32 kActiveKey = "fAct"_4cc;
constexpr u32 kMasterCategoryKey = "fCtT"_4cc;

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

}  // namespace

CModuleField::CModuleField() : CObjectHeap("ModuleField") {}

CModuleField::~CModuleField() = default;

int CModuleField::newObject(IPack* linkPack, CModuleField** out) {
  *out = nullptr;
  CModuleField* const made = new (std::nothrow) CModuleField();
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(linkPack)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

int CModuleField::initialize(IPack* linkPack) {
  if (!linkPack) return uerNoError(kNotAllowed);
  tGuard guard(m_lock);
  m_linkPack = linkPack;
  return !comFailed(linkPack->getGUID(kModuleClassKey, &m_moduleClassID)) &&
         !comFailed(linkPack->getGUID(kModuleFieldKey, &m_moduleFieldID));
}

int CModuleField::getUIDs(_GUID* moduleClassID, _GUID* moduleFieldID) {
  if (moduleClassID) *moduleClassID = m_moduleClassID;
  if (moduleFieldID) *moduleFieldID = m_moduleFieldID;
  return 1;
}

int CModuleField::isActive(int* active) {
  *active = 1;
  tGuard guard(m_lock);
  if (!m_linkPack) return uerNoError(kNotAllowed);
  if (!packHasKey(m_linkPack, kActiveKey)) return 1;
  int value = 0;
  if (comFailed(m_linkPack->getLong(kActiveKey, &value))) return 0;
  *active = value != 0;
  return 1;
}

int CModuleField::getDestinationMasterCategory(CXString* path) {
  *path = CXString();
  tGuard guard(m_lock);
  if (!m_linkPack) return uerNoError(kNotAllowed);
  return !packHasKey(m_linkPack, kMasterCategoryKey) || !comFailed(m_linkPack->getString(kMasterCategoryKey, path));
}

int CModuleField::checkConsistency() { return 1; }

void CModuleField::reset() { tGuard guard(m_lock); }

bool CModuleField::operator==(const CModuleField& other) const {
  return m_moduleClassID == other.m_moduleClassID && m_moduleFieldID == other.m_moduleFieldID;
}

bool CModuleField::operator<(const CModuleField& other) const {
  const CStdKeyOrder<_GUID> before;
  if (!(m_moduleClassID == other.m_moduleClassID)) return before(m_moduleClassID, other.m_moduleClassID);
  return before(m_moduleFieldID, other.m_moduleFieldID);
}
