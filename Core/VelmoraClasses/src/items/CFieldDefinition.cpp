// A field of a catalog table (CFieldDefinition.h).

#include "CFieldDefinition.h"

#include <algorithm>
#include <new>
#include <vector>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "CLayout.h"
#include "CModuleField.h"
#include "CPackUtils.h"
#include "CStdSet.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IStringListTable.h"
#include "items/StringEnumOrder.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

constexpr u32 kShortIDKey = 34;
constexpr u32 kUIDKey = 44;
constexpr u32 kNamesKey = "Nmes"_4cc;
constexpr u32 kTypeKey = 36;
constexpr u32 kIndexingKey = 33;
constexpr u32 kOptionsKey = 46;
constexpr u32 kValueTableKey = 37;

constexpr u32 kFlagsOption = "fFlg"_4cc;
constexpr u32 kInterpretationOption = "fVlI"_4cc;
constexpr u32 kValidatorsOption = "VlCn"_4cc;
constexpr u32 kEnabledKey = "Enbl"_4cc;
constexpr u32 kValidatorUIDKey = "GUID"_4cc;
constexpr u32 kValidatorConfigKey = "VlCn"_4cc;
constexpr u32 kDescriptionsOption = "Desc"_4cc;
constexpr u32 kValueModeOption = "FVMd"_4cc;
constexpr u32 kFormulaOption = "DFFm"_4cc;
constexpr u32 kInitialValueOption = "fIVl"_4cc;
constexpr u32 kLanguageKindOption = "MlFT"_4cc;
constexpr u32 kLanguageOption = "Lang"_4cc;
constexpr u32 kRelatedFieldOption = "MLPF"_4cc;
constexpr u32 kAssetUsageOption = "AUEL"_4cc;
constexpr u32 kEditorsOption = "ERLs"_4cc;
constexpr u32 kStringEnumOrderOption = "fESL"_4cc;
constexpr u32 kModuleFieldsOption = "fMtL"_4cc;
constexpr u32 kLinkedFieldsOption = "fLnk"_4cc;

constexpr tFieldValueMode kFormulaValue = 1;

// Without a stored 'fFlg': linking when adding, when updating and over all
// matching fields for every type but the table type, which has none.
constexpr u32 kDefaultFlags = kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate | kFieldFlagLinkAllMatching;


// Indexing bits.
constexpr u32 kSortIndexed = 0x1;
constexpr u32 kContentIndexed = 0x2;
constexpr u32 kWordIndexed = 0x4;

typedef CCthLockGuard<CCthSimpleLock> tGuard;

void store(int* out, int value) {
  if (out) *out = value;
}

}  // namespace

// The string-list table's events may reach the definition only while it
// lives: the adapter holds a child reference on it while registered.
CFieldDefinition::CFieldDefinition() : CObjectHeap("FieldDefinition") { CStringListTableListener::initialize(this); }

CFieldDefinition::~CFieldDefinition() { reset(); }

int CFieldDefinition::newObject(CVelmoraSession* session, CLayout* layout, IPack* definition, CFieldDefinition** out) {
  return newObject(session, layout, definition, nullptr, out);
}

int CFieldDefinition::newObject(CVelmoraSession* session, CLayout* layout, IPack* definition, IStringListTable* table,
                                CFieldDefinition** out) {
  auto* const object = new (std::nothrow) CFieldDefinition;
  if (!object) return uerNoError(kOutOfMemory);
  if (!object->initialize(session, layout, definition, table)) {
    object->Release();
    return 0;
  }
  *out = object;
  return 1;
}

int CFieldDefinition::initialize(CVelmoraSession* session, CLayout* layout, IPack* definition,
                                 IStringListTable* table) {
  if (!layout || !definition) return uerNoError(kMissingMember);
  if (session) session->AddRef();
  m_session = session;
  layout->AddChildRef();
  m_layout = layout;
  m_definition = definition;
  int shortID = 0, type = 0, indexing = 0;
  if (comFailed(definition->getLong(kShortIDKey, &shortID)) || comFailed(definition->getGUID(kUIDKey, &m_uid)) ||
      comFailed(definition->getPack(kNamesKey, &m_names)) || comFailed(definition->getLong(kTypeKey, &type)) ||
      comFailed(definition->getLong(kIndexingKey, &indexing)) ||
      comFailed(definition->getPack(kOptionsKey, &m_options)))
    return 0;
  m_shortID = u32(shortID);
  m_type = u32(type);
  m_indexing = u32(indexing);
  m_flags = u32(longOption(kFlagsOption, int(m_type == kFieldTypeTable ? 0 : kDefaultFlags)));
  m_interpretation = u32(longOption(kInterpretationOption, 0));
  if (!readValidators() || !readDescriptions()) return 0;
  if (packHasKey(definition, kValueTableKey) && comFailed(definition->getString(kValueTableKey, &m_valueTableName)))
    return 0;
  if (m_type != kFieldTypeStringEnum) return 1;
  CInterfacePtr<IStringListTable> opened(table);
  return (table || openStringListTable(&opened)) && attachStringListTable(opened);
}

// Only enabled entries with a GUID count; an entry without its own
// configuration gets an empty one.
int CFieldDefinition::readValidators() {
  if (!packHasKey(m_options, kValidatorsOption)) return 1;
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (comFailed(m_options->getPack(kValidatorsOption, &list)) || comFailed(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry, configuration;
    int enabled = 0;
    _GUID uid = {};
    if (comFailed(list->getIndPack(index, &entry))) return 0;
    if (!packHasKey(entry, kEnabledKey) || !packHasKey(entry, kValidatorUIDKey)) continue;
    if (comFailed(entry->getLong(kEnabledKey, &enabled)) || comFailed(entry->getGUID(kValidatorUIDKey, &uid))) return 0;
    if (!enabled) continue;
    if (comFailed(packHasKey(entry, kValidatorConfigKey) ? entry->getPack(kValidatorConfigKey, &configuration)
                                                         : createRecPackInstance(&configuration)))
      return 0;
    if (!m_validators.put(uid, configuration)) return 0;
  }
  return 1;
}

int CFieldDefinition::readDescriptions() {
  if (!packHasKey(m_options, kDescriptionsOption)) return 1;
  CInterfacePtr<IPack> descriptions;
  unsigned count = 0;
  if (comFailed(m_options->getPack(kDescriptionsOption, &descriptions)) || comFailed(descriptions->countItems(&count)))
    return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned language = 0;
    CXString text;
    if (comFailed(descriptions->getIndKey(index, &language)) || comFailed(descriptions->getString(language, &text)) ||
        !m_descriptions.put(language, text))
      return 0;
  }
  return 1;
}

// The enumeration values live in the catalog's string-list table of the
// field's value table name.
int CFieldDefinition::openStringListTable(IStringListTable** table) {
  CInterfacePtr<CCatalog> catalog;
  return m_layout->getParent(&catalog) && catalog->getStringListTable(m_valueTableName, table);
}

int CFieldDefinition::attachStringListTable(IStringListTable* table) {
  if (!registerTo(table)) return 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  m_stringListTable = table;
  return 1;
}

// What is let go is released outside the lock: a table or session may run
// arbitrary code on its last release.
void CFieldDefinition::reset() {
  CLayout* layout = nullptr;
  CVelmoraSession* session = nullptr;
  CInterfacePtr<IStringListTable> table;
  {
    tGuard guard(m_lock);
    unregisterAll();
    m_stringEnumOrders.clear();
    m_linkedModuleFields.clear();
    layout = m_layout;
    session = m_session;
    table = m_stringListTable;
    m_layout = nullptr;
    m_session = nullptr;
    m_stringListTable = nullptr;
  }
  if (layout) layout->ReleaseChild();
  if (session) session->Release();
}

void CFieldDefinition::clearChildren() {
  tGuard guard(m_lock);
  unregisterAll();
}

int CFieldDefinition::longOption(u32 key, int absent) {
  int value = absent;
  if (packHasKey(m_options, key) && comFailed(m_options->getLong(key, &value))) return absent;
  return value;
}

int CFieldDefinition::stringOption(u32 key, CXString* text) {
  *text = CXString();
  return !packHasKey(m_options, key) || !comFailed(m_options->getString(key, text));
}

int CFieldDefinition::getShortID(u32* id) {
  *id = m_shortID;
  return 1;
}

int CFieldDefinition::getFieldUID(_GUID* uid) {
  *uid = m_uid;
  return 1;
}

int CFieldDefinition::getFieldType(u32* type) {
  *type = m_type;
  return 1;
}

int CFieldDefinition::getValueInterpretation(u32* interpretation) {
  *interpretation = m_interpretation;
  return 1;
}

int CFieldDefinition::getIndexing(u32* indexing) {
  *indexing = m_indexing;
  return 1;
}

int CFieldDefinition::getFlags(u32* flags) {
  *flags = m_flags;
  return 1;
}

int CFieldDefinition::getValueTableName(CXString* name) {
  *name = m_valueTableName;
  return 1;
}

int CFieldDefinition::isSortIndexed(int* indexed) {
  *indexed = (m_indexing & kSortIndexed) != 0;
  return 1;
}

int CFieldDefinition::isContentIndexed(int* indexed) {
  *indexed = (m_indexing & kContentIndexed) != 0;
  return 1;
}

int CFieldDefinition::isWordIndexed(int* indexed) {
  *indexed = (m_indexing & kWordIndexed) != 0;
  return 1;
}

int CFieldDefinition::isMandatory(int* mandatory) {
  *mandatory = flag(kFieldFlagMandatory);
  return 1;
}

int CFieldDefinition::showInSortPopup(int* show) {
  *show = !flag(kFieldFlagHiddenInSort);
  return 1;
}

int CFieldDefinition::showInFindWindow(int* show) {
  *show = !flag(kFieldFlagHiddenInFind);
  return 1;
}

int CFieldDefinition::getFieldLinkingModeForAdding(int* first, int* second) {
  store(first, flag(kFieldFlagLinkOnAdd));
  store(second, flag(kFieldFlagLinkOnAddSecond));
  return 1;
}

int CFieldDefinition::getFieldLinkingModeForUpdating(int* first, int* second, int* third) {
  store(first, flag(kFieldFlagLinkOnUpdate));
  store(second, flag(kFieldFlagLinkOnUpdateSecond));
  store(third, flag(kFieldFlagLinkOnUpdateThird));
  return 1;
}

int CFieldDefinition::getFieldLinkingModeForSaving(int* linking) {
  *linking = flag(kFieldFlagLinkOnSave);
  return 1;
}

int CFieldDefinition::getFieldLinkingUseAllMatchingFields(int* all) {
  *all = flag(kFieldFlagLinkAllMatching);
  return 1;
}

u32 CFieldDefinition::hashCode() {
  tGuard guard(m_lock);
  return u32(13 + 17 * u32(reinterpret_cast<uintptr_t>(m_layout)) + 17 * m_shortID);
}

int CFieldDefinition::equals(CFieldDefinition* other) {
  CInterfacePtr<CLayout> mine, theirs;
  if (!other || !getParent(&mine) || !other->getParent(&theirs)) return 0;
  return mine == theirs && m_shortID == other->m_shortID;
}

int CFieldDefinition::getParent(CLayout** layout) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_layout) return uerNoError(kMissingMember);
  m_layout->AddRef();
  *layout = m_layout;
  return 1;
}

int CFieldDefinition::getFieldDefinitionPack(IPack** pack) {
  if (!m_definition) return uerNoError(kMissingMember);
  m_definition->AddRef();
  *pack = m_definition;
  return 1;
}

int CFieldDefinition::checkConsistency(CVelmoraSession** session, IStringListTable** table) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if ((session && !m_session) || (table && !m_stringListTable)) return uerNoError(kMissingMember);
  if (session) {
    m_session->AddRef();
    *session = m_session;
  }
  if (table) {
    m_stringListTable->AddRef();
    *table = m_stringListTable;
  }
  return 1;
}

int CFieldDefinition::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CFieldDefinition::getName(CXString* name) {
  int found = 0;
  if (!getName(uiuGetModuleDefaultLanguage(), name, &found)) return 0;
  return found || !comFailed(m_names->getString(0, name));
}

int CFieldDefinition::getName(unsigned language, CXString* name, int* found) {
  const bool present = packHasKey(m_names, language);
  store(found, present);
  return !present || !name || !comFailed(m_names->getString(language, name));
}

int CFieldDefinition::getDescription(unsigned language, int* found, CXString* description) {
  *found = m_descriptions.get(language, description);
  return 1;
}

int CFieldDefinition::getValueMode(tFieldValueMode* mode) {
  *mode = longOption(kValueModeOption, 0);
  return 1;
}

int CFieldDefinition::getFormula(CXString* formula) { return stringOption(kFormulaOption, formula); }

int CFieldDefinition::getInitialValue(CXString* value) { return stringOption(kInitialValueOption, value); }

int CFieldDefinition::hasValidators(int* present) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  *present = m_validators.size() != 0;
  return 1;
}

int CFieldDefinition::getMultipleLanguagesInformation(int* kind, unsigned* language, _GUID* uid) {
  const int heldKind = longOption(kLanguageKindOption, 0);
  const auto heldLanguage = unsigned(longOption(kLanguageOption, 0));
  store(kind, heldKind);
  if (language) *language = heldLanguage;
  if (!uid) return 1;
  if (heldKind == 0) {
    *uid = m_uid;
    return 1;
  }
  if (heldKind == 1) return CGUIDUtils::createLanguageFieldUID(m_uid, heldLanguage, uid);
  *uid = NULL_GUID;
  return !packHasKey(m_options, kRelatedFieldOption) || !comFailed(m_options->getGUID(kRelatedFieldOption, uid));
}

int CFieldDefinition::isAssetUsageLoggingEnabled(tAssetUsage usage, int* enabled) {
  *enabled = 0;
  if (!packHasKey(m_options, kAssetUsageOption)) return 1;
  unsigned count = 0;
  if (comFailed(m_options->getLongArray(kAssetUsageOption, nullptr, &count))) return 0;
  std::vector<int> usages(count);
  if (count && comFailed(m_options->getLongArray(kAssetUsageOption, usages.data(), &count))) return 0;
  usages.resize(std::min<size_t>(count, usages.size()));
  *enabled = std::find(usages.begin(), usages.end(), usage) != usages.end();
  return 1;
}

int CFieldDefinition::isEditable(int* editable, int* editableByUser) {
  store(editable, 0);
  store(editableByUser, 0);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CUserContext> user;
  if (!getVelmoraSession(&session) || !session->getUserContext(&user)) return 0;
  if (!takesValues()) return 1;
  store(editable, 1);
  return !editableByUser || !flag(kFieldFlagEditable) || userMayEdit(user, editableByUser);
}

bool CFieldDefinition::takesValues() {
  return longOption(kValueModeOption, 0) != kFormulaValue && m_uid != g_fidRecordID && m_uid != g_fidCatalogName &&
         m_uid != g_fidHostItemID;
}

int CFieldDefinition::userMayEdit(CUserContext* user, int* may) {
  int admin = 0;
  if (!user->isAdmin(&admin)) return 0;
  if (admin || !flag(kFieldFlagEditRestricted)) {
    *may = 1;
    return 1;
  }
  return !packHasKey(m_options, kEditorsOption) || listedAsEditor(user, may);
}

// Each entry is raw UTF-16 text, two bytes a unit, without a terminator.
int CFieldDefinition::listedAsEditor(CUserContext* user, int* listed) {
  CXString uid;
  CStdSet<CXString> roles;
  CInterfacePtr<IPack> editors;
  unsigned count = 0;
  if (!user->getUniqueUserID(&uid) || !user->getRoleUIDs(&roles) ||
      comFailed(m_options->getPack(kEditorsOption, &editors)) || comFailed(editors->countItems(&count)))
    return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned type = 0, size = 0;
    if (comFailed(editors->getIndPtr(index, &type, nullptr, &size))) return 0;
    std::vector<unsigned short> units((size + 1) / 2 + 1, 0);
    if (size && comFailed(editors->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(units.data()), &size)))
      return 0;
    units[size / 2] = 0;  // an odd last byte is no unit
    const CXString editor(units.data());
    if (editor == uid || roles.contains(editor)) {
      *listed = 1;
      return 1;
    }
  }
  return 1;
}

int CFieldDefinition::getStringEnumIDs(unsigned language, int32* sortType, CStdVector<int>* ids) {
  CInterfacePtr<IStringListTable> table;
  if (!checkConsistency(nullptr, &table) || !ids->clear()) return 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  // Entries with one text for all languages share the table order.
  const unsigned key = hasOneTextPerEntry() ? 0 : language;
  tStringEnumOrder order;
  if (!m_stringEnumOrders.get(key, &order) && !cacheStringEnumOrder_locked(table, key, &order)) return 0;
  if (sortType) *sortType = order.sortType;
  return ids->addAll(order.ids.data(), unsigned(order.ids.size()));
}

int CFieldDefinition::getStringEnumIDs(CStdVector<int>* ids) {
  return getStringEnumIDs(uiuGetModuleDefaultLanguage(), nullptr, ids);
}

// The sort type is kept with the order so that every later call reports
// what the computation found (a missing stored order reports 0).
int CFieldDefinition::cacheStringEnumOrder_locked(IStringListTable* table, unsigned language, tStringEnumOrder* order) {
  CInterfacePtr<IPack> sortOption;
  if (!hasOneTextPerEntry() && packHasKey(m_options, kStringEnumOrderOption) &&
      comFailed(m_options->getPack(kStringEnumOrderOption, &sortOption)))
    return 0;
  try {
    if (!computeStringEnumOrder(table, sortOption, language, &order->ids, &order->sortType)) return 0;
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  return m_stringEnumOrders.put(language, *order);
}

int CFieldDefinition::getStringEnumName(int id, unsigned language, CXString* name, int* found) {
  CInterfacePtr<IStringListTable> table;
  if (!checkConsistency(nullptr, &table)) return 0;
  int inLanguage = 0;
  if (comFailed(table->getEntryByID(id, hasOneTextPerEntry() ? 0 : language, name, &inLanguage))) return 0;
  store(found, inLanguage);
  return 1;
}

int CFieldDefinition::getStringEnumName(int id, CXString* name) {
  return getStringEnumName(id, uiuGetModuleDefaultLanguage(), name, nullptr);
}

int CFieldDefinition::getLinkedModuleFields(int filter, CStdPtrSet<CModuleField*>* fields) {
  if (!fields->clear()) return 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (m_linkedModuleFields.isEmpty() && (!parseFieldLinkingPack_locked(kModuleFieldsOption, filter) ||
                                         !parseFieldLinkingPack_locked(kLinkedFieldsOption, filter))) {
    m_linkedModuleFields.clear();
    return 0;
  }
  return fields->addAll(m_linkedModuleFields);
}

int CFieldDefinition::parseFieldLinkingPack_locked(u32 option, int filter) {
  if (!packHasKey(m_options, option)) return 1;
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (comFailed(m_options->getPack(option, &list)) || comFailed(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    CModuleField* field = nullptr;
    int active = 0;
    if (comFailed(list->getIndPack(index, &entry)) || !CModuleField::newObject(entry, &field)) return 0;
    const int kept =
        field->isActive(&active) && ((filter == 0 || filter == active) ? m_linkedModuleFields.add(field) : 1);
    field->Release();
    if (!kept) return 0;
  }
  return 1;
}

int CFieldDefinition::stringListTableEntryAdded(long long source, int32, int32) {
  return stringListTableEntryEntriesChanged(source);
}

int CFieldDefinition::stringListTableEntryUpdated(long long source, int32) {
  return stringListTableEntryEntriesChanged(source);
}

int CFieldDefinition::stringListTableEntryDeleted(long long source, int32) {
  return stringListTableEntryEntriesChanged(source);
}

int CFieldDefinition::stringListTableEntryEntriesChanged(long long) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  return m_stringEnumOrders.clear();
}
