// One field a plug-in module offers (CModuleField.h): every answer comes
// from the module's field support, called outside the entry's lock.

#include <new>

#include "CCthLockGuard.h"
#include "CModuleField.h"
#include "CNativeModule.h"
#include "CStdArray.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "StandardRecordFields.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// A default master category asked of a field other than the categories
// field.
constexpr int kNotTheCategoriesField = 1003;
// The language whose names stand in for a language without one.
constexpr unsigned kFallbackLanguage = 1;
// The flags of a plain field, and those a standard record field adds.
constexpr unsigned kPlainFieldFlags = 0x28;
constexpr unsigned kEditableFlag = 0x1;
constexpr unsigned kIndexingBit0Flag = 0x2;
constexpr unsigned kIndexingBit1Flag = 0x4;

// Resetting an entry and reading its references share one process-wide
// lock, made on first use.
CCthRecursiveLock& sharedLock() {
  static CCthRecursiveLock lock;
  return lock;
}

template <class Member>
int handOut(Member* member, Member** out) {
  if (!out) return 1;
  if (!member) return uerNoError(kMissingMember);
  (*out = member)->AddRef();
  return 1;
}

const tStandardFieldDefinition* standardRecordField(const _GUID& field) {
  for (const tStandardFieldDefinition& row : g_AR_StandardFields)
    if (*row.guid == field) return &row;
  return nullptr;
}

}  // namespace

CFieldListEntry::CFieldListEntry() : CObjectHeap("FieldListEntry") {}

CFieldListEntry::~CFieldListEntry() { CFieldListEntry::reset(); }

int CFieldListEntry::newObject(CVelmoraSession* session, CNativeModule* module, const _GUID& fieldUID,
                               IFieldSupport* fieldSupport, CFieldListEntry** out) {
  *out = nullptr;
  CFieldListEntry* const made = new (std::nothrow) CFieldListEntry();
  if (!made) return uerNoError(kOutOfMemory);
  made->initialize(session, module, fieldUID, fieldSupport);
  *out = made;
  return 1;
}

int CFieldListEntry::initialize(CVelmoraSession* session, CNativeModule* module, const _GUID& fieldUID,
                                IFieldSupport* support) {
  tGuard guard(sharedLock());
  if (session) session->AddRef();
  if (module) module->AddRef();
  m_session = session;
  m_nativeModule = module;
  m_fieldUID = fieldUID;
  m_fieldSupport = support;
  return 1;
}

void CFieldListEntry::reset() {
  tGuard guard(sharedLock());
  CVelmoraSession* const session = m_session;
  CNativeModule* const module = m_nativeModule;
  m_session = nullptr;
  m_nativeModule = nullptr;
  guard.unlock();
  if (module) module->Release();
  if (session) session->Release();
}

int CFieldListEntry::getFieldUID(_GUID* uid) {
  *uid = m_fieldUID;
  return 1;
}

int CFieldListEntry::checkConsistency(CVelmoraSession** session, CNativeModule** module, IFieldSupport** fieldSupport) {
  tGuard shared(sharedLock());
  tGuard guard(m_lock);
  if ((session && !m_session) || (module && !m_nativeModule) || (fieldSupport && !m_fieldSupport))
    return uerNoError(kMissingMember);
  return handOut(m_session, session) && handOut(m_nativeModule, module) &&
         handOut(static_cast<IFieldSupport*>(m_fieldSupport), fieldSupport);
}

int CFieldListEntry::getNativeModule(CNativeModule** module) { return checkConsistency(nullptr, module, nullptr); }

int CFieldListEntry::getVelmoraSession(CVelmoraSession** session) {
  return checkConsistency(session, nullptr, nullptr);
}

int CFieldListEntry::fieldSupport(IFieldSupport** support) { return checkConsistency(nullptr, nullptr, support); }

template <class Extension>
CInterfacePtr<Extension> CFieldListEntry::extension(const _GUID& iid) {
  CInterfacePtr<IFieldSupport> support;
  CInterfacePtr<Extension> found;
  if (!fieldSupport(&support) || comFailed(support->QueryInterface(iid, reinterpret_cast<void**>(&found))))
    return CInterfacePtr<Extension>();
  return found;
}

int CFieldListEntry::getName(unsigned language, int* inLanguage, CXString* name) {
  CInterfacePtr<IFieldSupport> support;
  if (inLanguage) *inLanguage = 0;
  if (!fieldSupport(&support)) return 0;
  int found = 0;
  unsigned short* text = nullptr;
  if (comFailed(support->getFieldName(m_fieldUID, language, &found, &text))) return 0;
  if (inLanguage) *inLanguage = found;
  if (!found && comFailed(support->getFieldName(m_fieldUID, kFallbackLanguage, &found, &text))) return 0;
  *name = found ? CXString(text) : CXString(m_fieldUID);
  uStringDispose(text);
  return 1;
}

int CFieldListEntry::getName(CXString* name) { return getName(uiuGetModuleDefaultLanguage(), nullptr, name); }

int CFieldListEntry::getFieldType(unsigned* type) {
  CInterfacePtr<IFieldSupport> support;
  return fieldSupport(&support) && !comFailed(support->getFieldType(m_fieldUID, type));
}

int CFieldListEntry::getFieldValueInterpretation(unsigned* interpretation) {
  *interpretation = 0;
  CInterfacePtr<IFieldSupport4> support = extension<IFieldSupport4>(IID_IFieldSupport4);
  return !support || !comFailed(support->getValueInterpretation(m_fieldUID, interpretation));
}

int CFieldListEntry::getStringEnumIDs(unsigned language, CStdVector<int>* ids) {
  CInterfacePtr<IFieldSupport> support;
  unsigned count = 0;
  if (!ids->clear() || !fieldSupport(&support) || comFailed(support->countStringEnumValues(m_fieldUID, &count)))
    return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned id = 0;
    unsigned short* text = nullptr;
    int found = 0;
    if (comFailed(support->getIndStringEnumValue(m_fieldUID, language, index, &id, &text, &found))) return 0;
    uStringDispose(text);
    if (!ids->add(int(id))) return 0;
  }
  return 1;
}

int CFieldListEntry::getStringEnumName(int id, unsigned language, CXString* name, int* hasName) {
  if (name) *name = CXString();
  if (hasName) *hasName = 0;
  CInterfacePtr<IFieldSupport> support;
  unsigned count = 0;
  if (!fieldSupport(&support) || comFailed(support->countStringEnumValues(m_fieldUID, &count))) return 0;
  int result = 1;
  for (unsigned index = 0; index < count; ++index) {
    unsigned valueID = 0;
    unsigned short* text = nullptr;
    int found = 0;
    if (comFailed(support->getIndStringEnumValue(m_fieldUID, language, index, &valueID, &text, &found))) {
      result = 0;
      continue;
    }
    if (int(valueID) == id) {
      if (name) *name = found ? CXString(text) : CXString();
      if (hasName) *hasName = found;
    }
    uStringDispose(text);
  }
  return result;
}

int CFieldListEntry::getDefaultMasterCategoryName(CXString* name) {
  *name = CXString();
  if (!(m_fieldUID == g_fidCategories)) return uerNoError(kNotTheCategoriesField);
  CInterfacePtr<IFieldSupport3> support = extension<IFieldSupport3>(IID_IFieldSupport3);
  if (!support) return 1;
  unsigned short* text = nullptr;
  if (comFailed(support->getDefaultMasterCategoryName(&text))) return 0;
  *name = CXString(text);
  uStringDispose(text);
  return 1;
}

int CFieldListEntry::getTableFieldUIDs(CStdSet<_GUID>* columns) {
  if (!columns->clear()) return 0;
  CInterfacePtr<IFieldSupport5> support = extension<IFieldSupport5>(IID_IFieldSupport5);
  if (!support) return 1;
  unsigned count = 0;
  CStdArray<_GUID> uids;
  if (comFailed(support->getTableFieldUIDs(m_fieldUID, nullptr, &count))) return 0;
  if (!count) return 1;
  if (!uids.initialize(count) || comFailed(support->getTableFieldUIDs(m_fieldUID, uids.elements, &count))) return 0;
  return columns->addAll(uids.elements, count < uids.count ? count : uids.count);
}

int CFieldListEntry::getFieldSupportFlags(unsigned* flags) {
  CInterfacePtr<IFieldSupport2> support = extension<IFieldSupport2>(IID_IFieldSupport2);
  if (support) return !comFailed(support->getFieldFlags(m_fieldUID, flags));
  *flags = kPlainFieldFlags;
  const tStandardFieldDefinition* const row = standardRecordField(m_fieldUID);
  if (!row) return 1;
  if (row->flagA) *flags |= kEditableFlag;
  if (row->indexing & 0x1) *flags |= kIndexingBit0Flag;
  if (row->indexing & 0x2) *flags |= kIndexingBit1Flag;
  return 1;
}
