// A plug-in's view of one record (TableRecord.h).

#include "plugins/TableRecord.h"

#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

ORVAN_BEGIN_INTERFACE_MAP(CTableRecord, COrvanTarget)
ORVAN_INTERFACE_PART(CTableRecord, IID_ITableRecord, ITableRecord)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTableRecord, ITableRecord, queryInterface)
#define TABLE_RECORD_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CTableRecord, ITableRecord, name, parameters, arguments)
ITABLERECORD_OPERATIONS(TABLE_RECORD_FORWARD)
#undef TABLE_RECORD_FORWARD

CTableRecord::CTableRecord() : CGDBObject("CTableRecord") { increaseModuleUsage(__FILE__, __LINE__); }

CTableRecord::~CTableRecord() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CTableRecord::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IRecord && m_record) return m_record->QueryInterface(iid, out);
  return ExternalQueryInterface(iid, out);
}

int CTableRecord::initialize(IRecord* record) {
  m_record = record;
  return 1;
}

// ---- Reading

int CTableRecord::isFieldValueSet(unsigned int fieldID, int* set) {
  return succeeded(m_record->hasFieldEntry(fieldID, set));
}

int CTableRecord::getFieldBinaryValueSize(unsigned int fieldID, int* size) {
  return succeeded(m_record->getBinary(fieldID, nullptr, size));
}

int CTableRecord::getFieldBooleanValue(unsigned int fieldID, int* value) {
  return succeeded(m_record->getBool(fieldID, value));
}

int CTableRecord::getFieldIntegerValue(unsigned int fieldID, int* value) {
  return succeeded(m_record->getInteger(fieldID, value));
}

int CTableRecord::getFieldEnumValue(unsigned int fieldID, int* value) {
  return succeeded(m_record->getStringEnum(fieldID, value));
}

int CTableRecord::getFieldRealValue(unsigned int fieldID, double* value) {
  return succeeded(m_record->getReal(fieldID, value));
}

int CTableRecord::getFieldDateValue(unsigned int fieldID, unsigned int* value) {
  return succeeded(m_record->getDate(fieldID, value));
}

int CTableRecord::getFieldStringValue(unsigned int fieldID, unsigned short** value) {
  CXString text;
  return succeeded(m_record->getString(fieldID, &text)) && text.getNewUString(value);
}

int CTableRecord::getFieldBinaryValue(unsigned int fieldID, void* buffer, int capacity, int* size) {
  *size = capacity;
  return succeeded(m_record->getBinary(fieldID, static_cast<unsigned char*>(buffer), size));
}

int CTableRecord::getFieldPixmapValue(unsigned int fieldID, IPixmap** pixmap) {
  int size = 0;
  CInterfacePtr<IPack> pack;
  unsigned char* bytes = nullptr;
  if (!getFieldBinaryValueSize(fieldID, &size) || size < 0 || comFailed(createRecPackInstance(&pack)) ||
      comFailed(pack->allocPtr(unsigned(size), &bytes))) {
    return 0;
  }
  const int read = succeeded(m_record->getBinary(fieldID, bytes, &size));
  pack->releasePtr();
  return read && succeeded(pack->swap(0)) && succeeded(createMemoryPixmapFromPackInstance(pack, 0, 0, 1, pixmap));
}

// ---- Writing

int CTableRecord::clearValue(unsigned int fieldID) { return succeeded(m_record->setEntryUndefined(fieldID)); }

int CTableRecord::setFieldBooleanValue(unsigned int fieldID, int value) {
  return succeeded(m_record->putBool(fieldID, value));
}

int CTableRecord::setFieldIntegerValue(unsigned int fieldID, int value) {
  return succeeded(m_record->putInteger(fieldID, value));
}

int CTableRecord::setFieldEnumValue(unsigned int fieldID, int value) {
  return succeeded(m_record->putStringEnum(fieldID, value));
}

int CTableRecord::setFieldRealValue(unsigned int fieldID, double value) {
  return succeeded(m_record->putReal(fieldID, value));
}

int CTableRecord::setFieldDateValue(unsigned int fieldID, unsigned int value) {
  return succeeded(m_record->putDate(fieldID, value));
}

int CTableRecord::setFieldStringValue(unsigned int fieldID, unsigned short* value) {
  return value && succeeded(m_record->putString(fieldID, CXString(value)));
}

int CTableRecord::setFieldBinaryValue(unsigned int fieldID, void* data, int size) {
  return succeeded(m_record->putBinary(fieldID, static_cast<unsigned char*>(data), size));
}

int CTableRecord::setFieldPixmapValue(unsigned int fieldID, IPixmap* pixmap) {
  CInterfacePtr<IPixmapOperations> operations;
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (!interfaceOf(pixmap, IID_IPixmapOperations, &operations) || comFailed(operations->compressToPack(&pack)) ||
      !pack || comFailed(pack->swap(1)) || comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&bytes))) {
    return 0;
  }
  const int stored = succeeded(m_record->putBinary(fieldID, const_cast<unsigned char*>(bytes), int(size)));
  pack->releasePtr();
  return stored;
}
