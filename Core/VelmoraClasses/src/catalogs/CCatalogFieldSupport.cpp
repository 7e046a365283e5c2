// The catalog's field support for plug-ins (CCatalogFieldSupport.h): every
// answer comes from the table's layout and its field definitions, which
// take their own locks.

#include "CCatalogFieldSupport.h"

#include <new>

#include "CAppEnv.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "CStdSet.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The catalog engine's error for a table that cannot be read.
constexpr int kNoLayout = 8000;

// Fills `fields` with the layout's field GUIDs in ascending order, without
// the language-field GUIDs.
int fieldsInOrder(CLayout* layout, CStdVector<_GUID>* fields) {
  CStdSet<_GUID> uids;
  CStdSet<_GUID>::CIterator it;
  _GUID uid = {};
  if (!layout->getFieldUIDs(0, &uids) || !fields->clear() || !uids.iterator(&it)) return 0;
  while (it.next(&uid))
    if (!fields->add(uid)) return 0;
  return 1;
}

// `text` as a new buffer in `*out` when `found`.
int handOutName(int found, const CXString& text, unsigned short** out) { return !found || text.getNewUString(out); }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CCatalogFieldSupport, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogFieldSupport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CCatalogFieldSupport, IID_IFieldSupport5, IFieldSupport5)
ORVAN_INTERFACE_PART(CCatalogFieldSupport, IID_ICategoryFieldSupport, ICategoryFieldSupport)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCatalogFieldSupport, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CCatalogFieldSupport, IFieldSupport5)
ORVAN_IMPLEMENT_IUNKNOWN(CCatalogFieldSupport, ICategoryFieldSupport)

CCatalogFieldSupport::CCatalogFieldSupport() { increaseModuleUsage(__FILE__, __LINE__); }

CCatalogFieldSupport::~CCatalogFieldSupport() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCatalogFieldSupport::OnFinalRelease() {
  m_categoryFieldSupport = nullptr;
  m_layout = nullptr;
  m_catalog = nullptr;
  if (m_env) m_env->Release();
  m_env = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CCatalogFieldSupport::newObject(CAppEnv* env, CCatalog* catalog, tLayoutTable table, const _GUID& iid,
                                    void** out) {
  CCatalogFieldSupport* const made = new (std::nothrow) CCatalogFieldSupport;
  if (!made) return uerNoError(kOutOfMemory);
  const int done = made->initialize(env, catalog, table) && !comFailed(made->ExternalQueryInterface(iid, out));
  made->ExternalRelease();
  return done;
}

int CCatalogFieldSupport::initialize(CAppEnv* env, CCatalog* catalog, tLayoutTable table) {
  if (!env || !catalog) return uerNoError(kBadArgument);
  env->AddRef();
  if (m_env) m_env->Release();
  m_env = env;
  m_catalog = catalog;
  m_table = table;
  m_layout = nullptr;
  return catalog->getLayout(CXString(table != kLayoutTableRecords ? "Categories" : "AssetRecords"), &m_layout);
}

int CCatalogFieldSupport::fieldDefinition(const _GUID& field, CFieldDefinition** definition) {
  if (!m_layout) return uerNoError(kNoLayout);
  return m_layout->getFieldDefinition(field, definition);
}

// ---- Indexed access

int CCatalogFieldSupport::indexFields_locked() {
  if (!m_indexedFields.isEmpty()) return 1;
  if (!m_layout) return uerNoError(kNoLayout);
  return fieldsInOrder(m_layout, &m_indexedFields);
}

int CCatalogFieldSupport::countFields(unsigned* count) {
  std::lock_guard<std::mutex> guard(m_lazy);
  if (!indexFields_locked()) return 0;
  *count = m_indexedFields.size();
  return 1;
}

int CCatalogFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  std::lock_guard<std::mutex> guard(m_lazy);
  return indexFields_locked() && index < m_indexedFields.size() && m_indexedFields.get(index, field);
}

// ---- Per field

int CCatalogFieldSupport::getFieldName(const _GUID& field, unsigned language, int* found, unsigned short** name) {
  CInterfacePtr<CFieldDefinition> definition;
  CXString text;
  return fieldDefinition(field, &definition) && definition->getName(language, &text, found) &&
         handOutName(*found, text, name);
}

int CCatalogFieldSupport::getFieldType(const _GUID& field, unsigned* type) {
  CInterfacePtr<CFieldDefinition> definition;
  return fieldDefinition(field, &definition) && definition->getFieldType(type);
}

int CCatalogFieldSupport::countStringEnumValues(const _GUID& field, unsigned* count) {
  CInterfacePtr<CFieldDefinition> definition;
  CStdVector<int> ids;
  if (!fieldDefinition(field, &definition) || !definition->getStringEnumIDs(&ids)) return 0;
  *count = ids.size();
  return 1;
}

int CCatalogFieldSupport::getIndStringEnumValue(const _GUID& field, unsigned language, unsigned index,
                                                unsigned* valueID, unsigned short** name, int* found) {
  CInterfacePtr<CFieldDefinition> definition;
  CStdVector<int> ids;
  int id = 0;
  CXString text;
  if (!fieldDefinition(field, &definition) || !definition->getStringEnumIDs(&ids) || index >= ids.size() ||
      !ids.get(index, &id) || !definition->getStringEnumName(id, language, &text, found) ||
      !handOutName(*found, text, name))
    return 0;
  *valueID = unsigned(id);
  return 1;
}

// A failed creation is tried again at the next call.
int CCatalogFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  std::lock_guard<std::mutex> guard(m_lazy);
  if (!m_categoryFieldSupport &&
      !newObject(m_env, m_catalog, kLayoutTableCategories, IID_IFieldSupport,
                 reinterpret_cast<void**>(&m_categoryFieldSupport)))
    return 0;
  (*support = m_categoryFieldSupport)->AddRef();
  return 1;
}

int CCatalogFieldSupport::getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) {
  CInterfacePtr<CFieldDefinition> definition;
  u32 type = 0;
  if (!fieldDefinition(field, &definition) || !definition->getFieldType(&type)) return 0;
  if (type != kFieldTypeTable) {
    *count = 0;
    return 1;
  }
  CXString table;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CLayout> rows;
  CStdVector<_GUID> columns;
  if (!definition->getValueTableName(&table) || !definition->getParent(&layout) || !layout->getParent(&catalog) ||
      !catalog->getLayout(table, &rows) || !fieldsInOrder(rows, &columns))
    return 0;
  if (!subFields) {
    *count = columns.size();
    return 1;
  }
  unsigned copied = 0;
  while (copied < *count && columns.get(copied, &subFields[copied])) ++copied;
  *count = copied;
  return 1;
}

int CCatalogFieldSupport::getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind,
                                                          unsigned* language, _GUID* uid) {
  CInterfacePtr<CFieldDefinition> definition;
  int read = 0;
  if (!fieldDefinition(field, &definition) || !definition->getMultipleLanguagesInformation(&read, language, uid))
    return 0;
  if (kind) *kind = kMultipleLanguagesFieldType(read);
  return 1;
}

// ---- The parts

tResultCode CCatalogFieldSupport::XIFieldSupport::countFields(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport);
  return comResultOf(pThis->countFields(count));
}

tResultCode CCatalogFieldSupport::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport);
  return comResultOf(pThis->getIndFieldID(index, field));
}

tResultCode CCatalogFieldSupport::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                               unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport);
  return comResultOf(pThis->getFieldName(field, language, found, name));
}

tResultCode CCatalogFieldSupport::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport);
  return comResultOf(pThis->getFieldType(field, type));
}

tResultCode CCatalogFieldSupport::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport);
  return comResultOf(pThis->countStringEnumValues(field, count));
}

tResultCode CCatalogFieldSupport::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language,
                                                                        unsigned index, unsigned* valueID,
                                                                        unsigned short** name, int* found) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport);
  return comResultOf(pThis->getIndStringEnumValue(field, language, index, valueID, name, found));
}

tResultCode CCatalogFieldSupport::XIFieldSupport5::getTableFieldUIDs(const _GUID& field, _GUID* subFields,
                                                                     unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport5);
  return comResultOf(pThis->getTableFieldUIDs(field, subFields, count));
}

tResultCode CCatalogFieldSupport::XIFieldSupport5::getMultipleLanguagesInformation(
    const _GUID& field, kMultipleLanguagesFieldType* kind, unsigned* language, _GUID* uid) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, IFieldSupport5);
  return comResultOf(pThis->getMultipleLanguagesInformation(field, kind, language, uid));
}

tResultCode CCatalogFieldSupport::XICategoryFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  ORVAN_METHOD_PROLOGUE(CCatalogFieldSupport, ICategoryFieldSupport);
  return comResultOf(pThis->getCategoryFieldSupport(support));
}
