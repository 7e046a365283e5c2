// CDisplayInformation: the information of an asset as a text watermark
// reads it: fields that are set with their display values
// (IAssetInformation4), fields that are not set, and fields it does not
// know, which cannot be asked about. Every other operation fails. It lives
// on the test's stack: references are counted, never deleted.

#ifndef WATERMARKSTAMPER_TESTS_DISPLAY_INFORMATION_H
#define WATERMARKSTAMPER_TESTS_DISPLAY_INFORMATION_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CXString.h"
#include "IAssetInformation.h"
#include "TestUnknown.h"

// The fields of `values` (by key) are set and show those texts; the
// fields of `unreadable` it does not know.
class CDisplayInformation : public CTestCounted<IAssetInformation>, public IAssetInformation4 {
 public:
  CDisplayInformation(std::map<std::string, std::string> values, std::vector<_GUID> unreadable = {})
      : CTestCounted(IID_IAssetInformation), m_values(std::move(values)), m_unreadable(std::move(unreadable)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IAssetInformation4) {
      *out = static_cast<IAssetInformation4*>(this);
      AddRef();
      return kcomSuccess;
    }
    return CTestCounted::QueryInterface(iid, out);
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  tResultCode isFieldValueSet(_GUID field, int* set) override {
    for (const _GUID& refused : m_unreadable)
      if (refused == field) return kcomFailure;
    *set = m_values.count(key(field)) ? 1 : 0;
    return kcomSuccess;
  }
  tResultCode getFieldDisplayValue(_GUID field, CXString* text) override {
    const auto found = m_values.find(key(field));
    if (found == m_values.end()) return kcomFailure;
    *text = CXString(found->second.c_str());
    return kcomSuccess;
  }

  tResultCode canSetFieldValue(_GUID, int*) override { return kcomFailure; }
  tResultCode clearField(_GUID) override { return kcomFailure; }
  tResultCode setFieldBooleanValue(_GUID, int) override { return kcomFailure; }
  tResultCode setFieldIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setFieldEnumValue(_GUID, int) override { return kcomFailure; }
  tResultCode setFieldRealValue(_GUID, double) override { return kcomFailure; }
  tResultCode setFieldDateValue(_GUID, unsigned) override { return kcomFailure; }
  tResultCode setFieldStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setFieldBinaryValue(_GUID, void*, int) override { return kcomFailure; }
  tResultCode setFieldPixmapValue(_GUID, IPixmap*) override { return kcomFailure; }
  tResultCode getFieldBooleanValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getFieldIntegerValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getFieldEnumValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getFieldRealValue(_GUID, double*) override { return kcomFailure; }
  tResultCode getFieldDateValue(_GUID, unsigned*) override { return kcomFailure; }
  tResultCode getFieldStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getFieldBinaryValueSize(_GUID, int*) override { return kcomFailure; }
  tResultCode getFieldBinaryValue(_GUID, void*, int, int*) override { return kcomFailure; }
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override { return kcomFailure; }
  tResultCode getFieldIntArrayValue(_GUID, int*, unsigned*) override { return kcomFailure; }
  tResultCode setFieldIntArrayValue(_GUID, int*, unsigned) override { return kcomFailure; }
  tResultCode getFieldInt64Value(_GUID, long long*) override { return kcomFailure; }
  tResultCode setFieldInt64Value(_GUID, long long) override { return kcomFailure; }

  static std::string key(const _GUID& field) { return std::string(reinterpret_cast<const char*>(&field), sizeof field); }

 private:
  void released(u32) override {}
  std::map<std::string, std::string> m_values;
  std::vector<_GUID> m_unreadable;
};

#endif  // WATERMARKSTAMPER_TESTS_DISPLAY_INFORMATION_H
