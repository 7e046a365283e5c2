// The cataloger asset tag as field support (CCatalogerAssetTag.h): the
// catalog's record fields, which the catalog's field support of its records
// table describes but for the types (the tag's own, from the item's
// layout), and the field support of the categories, for a module that
// fills category fields without a category source of its own.

#include "CCatalogFieldSupport.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "IUnknown.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "uerErrors.h"

int CCatalogerAssetTag::getRecordFieldSupport(IFieldSupport** support) {
  *support = nullptr;
  if (!m_recordLayout || !m_catalog) return uerNoError(kTagOperationRefused);
  if (!m_recordFieldSupport) {
    IFieldSupport* made = nullptr;
    if (!CCatalogFieldSupport::newObject(m_appEnv, m_catalog, kLayoutTableRecords, IID_IFieldSupport,
                                         reinterpret_cast<void**>(&made)))
      return 0;
    m_recordFieldSupport = made;
    made->Release();
  }
  *support = m_recordFieldSupport;
  (*support)->AddRef();
  return 1;
}

int CCatalogerAssetTag::assureRecordFieldsForIndexedAccess() {
  if (!m_recordFieldIDs.isEmpty() && m_recordFieldIDsWithLanguages == m_sourceIsTag) return 1;
  if (!m_recordLayout) return uerNoError(kTagOperationRefused);
  CStdSet<_GUID> fields;
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  if (!m_recordLayout->getFieldUIDs(m_sourceIsTag, &fields) || !m_recordFieldIDs.clear() || !fields.iterator(&it))
    return 0;
  while (it.next(&field))
    if (!m_recordFieldIDs.add(field)) return 0;
  m_recordFieldIDsWithLanguages = m_sourceIsTag;
  return 1;
}

int CCatalogerAssetTag::countFields(unsigned* count) {
  if (!assureRecordFieldsForIndexedAccess()) return 0;
  *count = m_recordFieldIDs.size();
  return 1;
}

int CCatalogerAssetTag::getIndFieldID(unsigned index, _GUID* field) {
  return assureRecordFieldsForIndexedAccess() && m_recordFieldIDs.get(index, field);
}

int CCatalogerAssetTag::getValueInterpretation(const _GUID& field, unsigned* interpretation) {
  CInterfacePtr<CFieldDefinition> definition;
  u32 value = 0;
  if (!m_recordLayout) return uerNoError(kTagOperationRefused);
  if (!m_recordLayout->getFieldDefinition(field, &definition) || !definition->getValueInterpretation(&value)) return 0;
  *interpretation = value;
  return 1;
}

int CCatalogerAssetTag::getCategoryFieldSupport(IFieldSupport** support) {
  *support = nullptr;
  // While a source describes the categories, the tag keeps the one it made;
  // without a source it follows the catalog's categories table as it is now.
  if (!m_categorySource || !m_catalogCategoryFieldSupport) {
    m_catalogCategoryFieldSupport = nullptr;
    IFieldSupport* made = nullptr;
    if (!CCatalogFieldSupport::newObject(m_appEnv, m_catalog, kLayoutTableCategories, IID_IFieldSupport,
                                         reinterpret_cast<void**>(&made)))
      return 0;
    m_catalogCategoryFieldSupport = made;
    made->Release();
  }
  *support = m_catalogCategoryFieldSupport;
  (*support)->AddRef();
  return 1;
}

namespace {

// The record fields' support as `Interface`, or null.
template <class Interface>
CInterfacePtr<Interface> recordSupportAs(CCatalogerAssetTag* tag, const _GUID& iid) {
  CInterfacePtr<IFieldSupport> support;
  CInterfacePtr<Interface> part;
  if (tag->getRecordFieldSupport(&support) &&
      comFailed(support->QueryInterface(iid, reinterpret_cast<void**>(&part))))
    part = nullptr;
  return part;
}

}  // namespace

// Each forwarded call answers as the catalog's field support does: 0, or
// 0x80000008 on any failure.
#define FORWARD_TO_RECORD_SUPPORT(Interface, iid, call)                                \
  CInterfacePtr<Interface> support = recordSupportAs<Interface>(pThis, iid);            \
  return support ? support->call : kcomFailure

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IFieldSupport, queryInterface)

tResultCode CCatalogerAssetTag::XIFieldSupport::countFields(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport);
  return comResultOf(pThis->countFields(count));
}

tResultCode CCatalogerAssetTag::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport);
  return comResultOf(pThis->getIndFieldID(index, field));
}

tResultCode CCatalogerAssetTag::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                              unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport);
  FORWARD_TO_RECORD_SUPPORT(IFieldSupport, IID_IFieldSupport, getFieldName(field, language, found, name));
}

tResultCode CCatalogerAssetTag::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport);
  return comResultOf(pThis->getFieldType(field, type));
}

tResultCode CCatalogerAssetTag::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport);
  FORWARD_TO_RECORD_SUPPORT(IFieldSupport, IID_IFieldSupport, countStringEnumValues(field, count));
}

tResultCode CCatalogerAssetTag::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                       unsigned* valueID, unsigned short** name,
                                                                       int* found) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport);
  FORWARD_TO_RECORD_SUPPORT(IFieldSupport, IID_IFieldSupport,
                            getIndStringEnumValue(field, language, index, valueID, name, found));
}

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IFieldSupport4, queryInterface)

tResultCode CCatalogerAssetTag::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport4);
  return comResultOf(pThis->getValueInterpretation(field, interpretation));
}

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IFieldSupport5, queryInterface)

tResultCode CCatalogerAssetTag::XIFieldSupport5::getTableFieldUIDs(const _GUID& field, _GUID* subFields,
                                                                    unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport5);
  FORWARD_TO_RECORD_SUPPORT(IFieldSupport5, IID_IFieldSupport5, getTableFieldUIDs(field, subFields, count));
}

tResultCode CCatalogerAssetTag::XIFieldSupport5::getMultipleLanguagesInformation(const _GUID& field,
                                                                                  kMultipleLanguagesFieldType* kind,
                                                                                  unsigned* language, _GUID* uid) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IFieldSupport5);
  FORWARD_TO_RECORD_SUPPORT(IFieldSupport5, IID_IFieldSupport5, getMultipleLanguagesInformation(field, kind, language, uid));
}

#undef FORWARD_TO_RECORD_SUPPORT

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, ICategoryFieldSupport, queryInterface)

tResultCode CCatalogerAssetTag::XICategoryFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, ICategoryFieldSupport);
  return comResultOf(pThis->getCategoryFieldSupport(support));
}
