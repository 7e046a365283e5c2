// CRecordInformation: the information of an item that is a catalog record,
// as the converter tells one: it answers ICategoryList (here a category
// tree in memory) besides IAssetInformation, whose values and further
// interfaces are those of a CMemoryAssetInformation of the fields it is
// made with. It lives on the
// test's stack: references are counted, never deleted.

#ifndef PIXELRECAST_TESTS_RECORD_INFORMATION_H
#define PIXELRECAST_TESTS_RECORD_INFORMATION_H

#include <initializer_list>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "IAssetInformation.h"
#include "MemoryCategoryList.h"
#include "TestUnknown.h"

#define RECORD_INFORMATION_FORWARD(operation, parameters, arguments) \
  tResultCode operation parameters override { return m_values->operation arguments; }

class CRecordInformation final : public CTestCounted<IAssetInformation> {
 public:
  explicit CRecordInformation(std::initializer_list<const _GUID*> fields) : CTestCounted(IID_IAssetInformation) {
    CStdSet<_GUID> allowed;
    for (const _GUID* field : fields) allowed.add(*field);
    CMemoryAssetInformation::newObject(allowed, &m_values);
  }
  // The values, as a plain information that is no record.
  IAssetInformation* values() const { return m_values; }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_ICategoryList) return m_categories.QueryInterface(iid, out);
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) return CTestCounted::QueryInterface(iid, out);
    // The information's further interfaces (its sources, among them) are
    // those of the values.
    return m_values->QueryInterface(iid, out);
  }
  RECORD_INFORMATION_FORWARD(canSetFieldValue, (_GUID field, int* can), (field, can))
  RECORD_INFORMATION_FORWARD(isFieldValueSet, (_GUID field, int* set), (field, set))
  RECORD_INFORMATION_FORWARD(clearField, (_GUID field), (field))
  RECORD_INFORMATION_FORWARD(setFieldBooleanValue, (_GUID field, int value), (field, value))
  RECORD_INFORMATION_FORWARD(setFieldIntegerValue, (_GUID field, int value), (field, value))
  RECORD_INFORMATION_FORWARD(setFieldEnumValue, (_GUID field, int value), (field, value))
  RECORD_INFORMATION_FORWARD(setFieldRealValue, (_GUID field, double value), (field, value))
  RECORD_INFORMATION_FORWARD(setFieldDateValue, (_GUID field, unsigned value), (field, value))
  RECORD_INFORMATION_FORWARD(setFieldStringValue, (_GUID field, unsigned short* text), (field, text))
  RECORD_INFORMATION_FORWARD(setFieldBinaryValue, (_GUID field, void* data, int size), (field, data, size))
  RECORD_INFORMATION_FORWARD(setFieldPixmapValue, (_GUID field, IPixmap* pixmap), (field, pixmap))
  RECORD_INFORMATION_FORWARD(getFieldBooleanValue, (_GUID field, int* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldIntegerValue, (_GUID field, int* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldEnumValue, (_GUID field, int* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldRealValue, (_GUID field, double* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldDateValue, (_GUID field, unsigned* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldStringValue, (_GUID field, unsigned short** text), (field, text))
  RECORD_INFORMATION_FORWARD(getFieldBinaryValueSize, (_GUID field, int* size), (field, size))
  RECORD_INFORMATION_FORWARD(getFieldBinaryValue, (_GUID field, void* data, int size, int* written),
                             (field, data, size, written))
  RECORD_INFORMATION_FORWARD(getFieldPixmapValue, (_GUID field, IPixmap** pixmap), (field, pixmap))

 private:
  void released(u32) override {}

  CInterfacePtr<IAssetInformation> m_values;
  CMemoryCategoryList m_categories;
};

#undef RECORD_INFORMATION_FORWARD

#endif  // PIXELRECAST_TESTS_RECORD_INFORMATION_H
