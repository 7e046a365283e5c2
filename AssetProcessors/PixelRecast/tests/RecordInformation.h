// CRecordInformation: the information of an item that is a catalog record,
// as the converter tells one: it answers ICategoryList (here a category
// tree in memory) besides IAssetInformation, whose values and further
// interfaces are those of a CMemoryAssetInformation of the fields it is
// made with; binary values, which that information does not keep, the
// record keeps itself. It lives on the test's stack: references are
// counted, never deleted.

#ifndef PIXELRECAST_TESTS_RECORD_INFORMATION_H
#define PIXELRECAST_TESTS_RECORD_INFORMATION_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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
  tResultCode setFieldBinaryValue(_GUID field, void* data, int size) override {
    binaryOf(field) = std::string(static_cast<const char*>(data), size_t(size));
    return kcomSuccess;
  }
  RECORD_INFORMATION_FORWARD(setFieldPixmapValue, (_GUID field, IPixmap* pixmap), (field, pixmap))
  RECORD_INFORMATION_FORWARD(getFieldBooleanValue, (_GUID field, int* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldIntegerValue, (_GUID field, int* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldEnumValue, (_GUID field, int* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldRealValue, (_GUID field, double* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldDateValue, (_GUID field, unsigned* value), (field, value))
  RECORD_INFORMATION_FORWARD(getFieldStringValue, (_GUID field, unsigned short** text), (field, text))
  tResultCode getFieldBinaryValueSize(_GUID field, int* size) override {
    *size = int(binaryOf(field).size());
    return *size ? kcomSuccess : kcomFailure;
  }
  tResultCode getFieldBinaryValue(_GUID field, void* data, int size, int* written) override {
    const std::string& value = binaryOf(field);
    if (value.empty() || size < int(value.size())) return kcomFailure;
    std::memcpy(data, value.data(), value.size());
    *written = int(value.size());
    return kcomSuccess;
  }
  RECORD_INFORMATION_FORWARD(getFieldPixmapValue, (_GUID field, IPixmap** pixmap), (field, pixmap))

 private:
  void released(u32) override {}

  std::string& binaryOf(const _GUID& field) {
    for (auto& [key, value] : m_binaries)
      if (key == field) return value;
    return m_binaries.emplace_back(field, std::string()).second;
  }

  CInterfacePtr<IAssetInformation> m_values;
  std::vector<std::pair<_GUID, std::string>> m_binaries;
  CMemoryCategoryList m_categories;
};

#undef RECORD_INFORMATION_FORWARD

#endif  // PIXELRECAST_TESTS_RECORD_INFORMATION_H
