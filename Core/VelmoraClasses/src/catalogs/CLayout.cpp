// The table layout (CLayout.h): loading the definitions, the language-field
// mapping, the lookups, the validators set, the fields to preset and the
// table's field events.

#include "CLayout.h"

#include <cstdint>
#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "ITableClient.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int kLanguageFieldKind = 1;
// New items get the initial value of plain fields whose flags carry this
// bit, never that of formula fields.
constexpr u32 kFieldFlagPreset = 0x2;
constexpr tFieldValueMode kPlainValueMode = 0;

u32 identityOf(const void* object) { return u32(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CLayout::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CLayout, m_fieldChannel), 0};
ORVAN_OFFSETOF_END

CLayout::CLayout() : CObjectHeap("Layout") {}

CLayout::~CLayout() { CLayout::reset(); }

int CLayout::newObject(CVelmoraSession* session, CCatalog* catalog, const CXString& table, ITableClient* client,
                       CLayout** layout) {
  auto* const made = new (std::nothrow) CLayout;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, catalog, table, client)) {
    made->reset();
    made->Release();
    return 0;
  }
  *layout = made;
  return 1;
}

// The layout is not shared yet, so nothing is locked; the definitions may
// still ask the layout for its catalog, which takes the lock itself.
int CLayout::initialize(CVelmoraSession* session, CCatalog* catalog, const CXString& table, ITableClient* client) {
  if (!session || !catalog || !client) return uerNoError(kMissingMember);
  session->AddRef();
  m_session = session;
  catalog->AddChildRef();
  m_parent = catalog;
  m_client = client;
  m_tableName = table;
  CClosingListener::initialize(this);
  CTableLayoutListener::initialize(this);
  CInterfacePtr<IPack> all;
  unsigned count = 0;
  if (comFailed(client->getAllFieldDefinitions(&all)) || comFailed(all->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    CInterfacePtr<IPack> pack;
    if (comFailed(all->getIndKey(index, &key)) || comFailed(all->getPack(key, &pack)) ||
        !takeDefinition_locked(session, pack))
      return 0;
  }
  return CClosingListener::registerTo(static_cast<IUnknown*>(client)) &&
         CTableLayoutListener::registerTo(static_cast<IUnknown*>(client));
}

int CLayout::takeDefinition_locked(CVelmoraSession* session, IPack* pack) {
  CInterfacePtr<CFieldDefinition> definition;
  _GUID uid = {};
  return CFieldDefinition::newObject(session, this, pack, &definition) && definition->getFieldUID(&uid) &&
         m_definitions.put(uid, definition) && updateVirtualFieldMapping_locked(definition);
}

int CLayout::updateVirtualFieldMapping_locked(CFieldDefinition* definition) {
  _GUID uid = {};
  _GUID languageField = {};
  int kind = 0;
  if (!definition->getFieldUID(&uid) || !m_languageFields.removeValue(uid) ||
      !definition->getMultipleLanguagesInformation(&kind, nullptr, &languageField))
    return 0;
  return kind != kLanguageFieldKind || m_languageFields.put(languageField, uid);
}

// ---- Channel and lifecycle

int CLayout::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CLayout::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

void CLayout::reset() {
  CCatalog* parent = nullptr;
  CVelmoraSession* session = nullptr;
  {
    Guard guard(m_lock);
    m_definitions.clear();
    m_validators.clear();
    forgetFieldCaches_locked();
    m_languageFields.clear();
    CTableLayoutListener::unregisterAll();
    CClosingListener::unregisterAll();
    parent = m_parent;
    session = m_session;
    m_parent = nullptr;
    m_session = nullptr;
  }
  if (parent) parent->ReleaseChild();
  if (session) session->Release();
}

void CLayout::clearChildren() {
  Guard guard(m_lock);
  m_definitions.clear();
  forgetFieldCaches_locked();
  CTableLayoutListener::unregisterAll();
  CClosingListener::unregisterAll();
}

int CLayout::hasClosed(long long, int32) {
  reset();
  return 1;
}

// ---- Members

int CLayout::checkConsistency(CVelmoraSession** session, ITableClient** client) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  const bool complete =
      handOutMember(m_session, session) && handOutMember(static_cast<ITableClient*>(m_client), client);
  return complete ? 1 : uerNoError(kMissingMember);
}

int CLayout::hasMembers_locked() { return m_session && m_client ? 1 : uerNoError(kMissingMember); }

int CLayout::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CLayout::getTableName(CXString* table) {
  *table = m_tableName;
  return 1;
}

int CLayout::getParent(CCatalog** catalog) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  return handOutMember(m_parent, catalog) ? 1 : uerNoError(kMissingMember);
}

int CLayout::isValid(int* valid) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *valid = m_session ? 1 : 0;
  return 1;
}

u32 CLayout::hashCode() {
  Guard guard(m_lock);
  return 17u * identityOf(m_parent) + 13u + 17u * identityOf(m_client);
}

int CLayout::equals(CLayout* other) {
  if (!other) return 0;
  if (other == this) return 1;
  CCatalog* parent = nullptr;
  ITableClient* client = nullptr;
  {
    Guard guard(other->m_lock);
    parent = other->m_parent;
    client = other->m_client;
  }
  Guard guard(m_lock);
  return parent == m_parent && client == m_client ? 1 : 0;
}

// ---- Field questions

int CLayout::hasFieldDefinition(const _GUID& field, int* has) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *has = m_definitions.contains(field) || m_languageFields.contains(field) ? 1 : 0;
  return 1;
}

// Asked for every field of every record and query: one hold of the lock.
int CLayout::getFieldDefinition(const _GUID& field, CFieldDefinition** definition) {
  Guard guard(m_lock);
  if (!guard.locked() || !hasMembers_locked()) return 0;
  _GUID key = field;
  m_languageFields.get(field, &key);
  if (m_definitions.get(key, definition)) return 1;
  CXString text(key);
  return uerNoErrorParam(kFieldMissing, &text);
}

int CLayout::getFieldUIDs(int withLanguageFields, CStdSet<_GUID>* uids) {
  Guard guard(m_lock);
  if (!guard.locked() || !m_definitions.getKeys(uids)) return 0;
  if (!withLanguageFields) return 1;
  CStdSet<_GUID> languageFields;
  return m_languageFields.getKeys(&languageFields) && uids->addAll(languageFields);
}

int CLayout::findFieldUID(u32 shortID, _GUID* uid) {
  Guard guard(m_lock);
  if (!guard.locked() || !hasMembers_locked()) return 0;
  CStdPtrMap<_GUID, CFieldDefinition*>::CIterator it;
  m_definitions.iterator(&it);
  _GUID key = {};
  CFieldDefinition* definition = nullptr;
  while (it.next(&key, &definition)) {
    u32 id = 0;
    const int read = definition->getShortID(&id);
    definition->Release();
    if (!read) return 0;
    if (id == shortID) {
      *uid = key;
      return 1;
    }
  }
  return uerNoError(kNotAllowed);
}

int CLayout::getFieldUIDsWithValidators(CStdSet<_GUID>* uids) {
  Guard guard(m_lock);
  if (!guard.locked() || !uids->clear()) return 0;
  return updateFieldCacheUIDsWithValidators_locked() && uids->addAll(m_validators);
}

template <class Visit>
int CLayout::eachDefinition_locked(Visit visit) {
  CStdSet<_GUID> fields;
  if (!m_definitions.getKeys(&fields)) return 0;
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  _GUID uid = {};
  while (it.next(&uid)) {
    CInterfacePtr<CFieldDefinition> definition;
    if (!getFieldDefinition(uid, &definition) || !visit(uid, definition)) return 0;
  }
  return 1;
}

int CLayout::updateFieldCacheUIDsWithValidators_locked() {
  if (m_validatorsValid) return 1;
  m_validatorsValid =
      m_validators.clear() && eachDefinition_locked([&](const _GUID& uid, CFieldDefinition* definition) -> int {
        int checked = 0;
        int kind = 0;
        _GUID languageField = {};
        if (!definition->hasValidators(&checked) || (!checked && !definition->isMandatory(&checked))) return 0;
        return !checked ||
               (m_validators.add(uid) && definition->getMultipleLanguagesInformation(&kind, nullptr, &languageField) &&
                (kind != kLanguageFieldKind || m_validators.add(languageField)));
      });
  return m_validatorsValid;
}

int CLayout::getPresetFieldDefinitions(std::vector<CInterfacePtr<CFieldDefinition>>* definitions) {
  Guard guard(m_lock);
  if (!guard.locked() || !updatePresetFields_locked()) return 0;
  *definitions = m_presetFields;
  return 1;
}

int CLayout::updatePresetFields_locked() {
  if (m_presetFieldsValid) return 1;
  m_presetFields.clear();
  m_presetFieldsValid = eachDefinition_locked([&](const _GUID&, CFieldDefinition* definition) -> int {
    tFieldValueMode mode = 0;
    u32 flags = 0;
    if (!definition->getValueMode(&mode) || !definition->getFlags(&flags)) return 0;
    if (mode == kPlainValueMode && (flags & kFieldFlagPreset) != 0) m_presetFields.emplace_back(definition);
    return 1;
  });
  return m_presetFieldsValid;
}

void CLayout::forgetFieldCaches_locked() {
  m_validatorsValid = 0;
  m_presetFieldsValid = 0;
  m_presetFields.clear();
}

// ---- Field events

int CLayout::fieldAdded(long long, int32 catalog, const CXString&, const _GUID& field, unsigned shortID) {
  return refetchField(catalog, field, shortID, &CUpdateSourceTableLayout<CLayout>::notifyFieldAdded);
}

int CLayout::fieldUpdated(long long, int32 catalog, const CXString&, const _GUID& field, unsigned shortID) {
  return refetchField(catalog, field, shortID, &CUpdateSourceTableLayout<CLayout>::notifyFieldUpdated);
}

int CLayout::refetchField(int32 catalog, const _GUID& field, unsigned shortID, tNotify notify) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ITableClient> client;
  CInterfacePtr<IPack> pack;
  int taken = checkConsistency(&session, &client) && !comFailed(client->getFieldDefinition(shortID, &pack));
  {
    Guard guard(m_lock);
    taken = taken && guard.locked() && takeDefinition_locked(session, pack);
    forgetFieldCaches_locked();
  }
  (m_fieldChannel.*notify)(this, catalog, m_tableName, field, shortID);
  return taken;
}

int CLayout::fieldDeleted(long long, int32 catalog, const CXString&, const _GUID& field, unsigned shortID) {
  CInterfacePtr<CVelmoraSession> session;
  int removed = checkConsistency(&session, nullptr);
  {
    Guard guard(m_lock);
    removed = removed && guard.locked() && m_definitions.remove(field, nullptr) && m_languageFields.removeValue(field);
    forgetFieldCaches_locked();
  }
  m_fieldChannel.notifyFieldDeleted(this, catalog, m_tableName, field, shortID);
  return removed;
}
