// A source record for the processor's tests: the filter tests' recording
// information for every value, and the asset reference, a binary field
// that the recording information does not keep, held as bytes.

#ifndef IMAGE_SERVER_PROCESSOR_TESTS_REFERENCE_RECORD_H
#define IMAGE_SERVER_PROCESSOR_TESTS_REFERENCE_RECORD_H

#include <cstring>
#include <string>

#include "FieldIdentifiers.h"
#include "RecordingAssetInformation.h"

// Serves one asset's field values to the code under test out of two stores. The two binary reads
// compare the field with g_fidAssetReference and answer from m_reference; every other call goes on
// to values unchanged. Writes, clears and the set queries are not split, so for the reference
// field too they reach values, and the bytes given to the constructor stay as they are.
class CReferenceRecord final : public IAssetInformation {
 public:
  CReferenceRecord(const CStdSet<_GUID>& fields, std::string reference)
      : values(fields), m_reference(std::move(reference)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IAssetInformation)) return kcomNoInterface;
    *out = static_cast<IAssetInformation*>(this);
    return kcomSuccess;
  }
  // The count is constant and nothing is ever deleted through Release. The record belongs to
  // whoever declares it and has to outlive every pointer handed out by QueryInterface, which for
  // the same reason adds no reference.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode canSetFieldValue(_GUID f, int* can) override { return values.canSetFieldValue(f, can); }
  tResultCode isFieldValueSet(_GUID f, int* is) override { return values.isFieldValueSet(f, is); }
  tResultCode clearField(_GUID f) override { return values.clearField(f); }
  tResultCode setFieldBooleanValue(_GUID f, int v) override { return values.setFieldBooleanValue(f, v); }
  tResultCode setFieldIntegerValue(_GUID f, int v) override { return values.setFieldIntegerValue(f, v); }
  tResultCode setFieldEnumValue(_GUID f, int v) override { return values.setFieldEnumValue(f, v); }
  tResultCode setFieldRealValue(_GUID f, double v) override { return values.setFieldRealValue(f, v); }
  tResultCode setFieldDateValue(_GUID f, unsigned v) override { return values.setFieldDateValue(f, v); }
  tResultCode setFieldStringValue(_GUID f, unsigned short* t) override { return values.setFieldStringValue(f, t); }
  tResultCode setFieldBinaryValue(_GUID f, void* d, int s) override { return values.setFieldBinaryValue(f, d, s); }
  tResultCode setFieldPixmapValue(_GUID f, IPixmap* p) override { return values.setFieldPixmapValue(f, p); }
  tResultCode getFieldBooleanValue(_GUID f, int* v) override { return values.getFieldBooleanValue(f, v); }
  tResultCode getFieldIntegerValue(_GUID f, int* v) override { return values.getFieldIntegerValue(f, v); }
  tResultCode getFieldEnumValue(_GUID f, int* v) override { return values.getFieldEnumValue(f, v); }
  tResultCode getFieldRealValue(_GUID f, double* v) override { return values.getFieldRealValue(f, v); }
  tResultCode getFieldDateValue(_GUID f, unsigned* v) override { return values.getFieldDateValue(f, v); }
  tResultCode getFieldStringValue(_GUID f, unsigned short** t) override { return values.getFieldStringValue(f, t); }
  tResultCode getFieldBinaryValueSize(_GUID f, int* size) override {
    if (!(f == g_fidAssetReference)) return values.getFieldBinaryValueSize(f, size);
    *size = int(m_reference.size());
    return kcomSuccess;
  }
  tResultCode getFieldBinaryValue(_GUID f, void* data, int size, int* written) override {
    if (!(f == g_fidAssetReference)) return values.getFieldBinaryValue(f, data, size, written);
    // The bytes are copied whole or not at all: with a reference of 12 bytes and room for 8 the
    // call fails and leaves both the buffer and the written count untouched. An empty reference
    // succeeds with 0 bytes.
    if (size < int(m_reference.size())) return kcomFailure;
    std::memcpy(data, m_reference.data(), m_reference.size());
    *written = int(m_reference.size());
    return kcomSuccess;
  }
  tResultCode getFieldPixmapValue(_GUID f, IPixmap** p) override { return values.getFieldPixmapValue(f, p); }

  // Public, so that a test can reach the recorded values directly, without going through the
  // interface.
  CRecordingAssetInformation values;

 private:
  // Used as a byte container: its size counts embedded zero bytes, and no terminator is added to
  // what the reads report.
  std::string m_reference;
};

#endif  // IMAGE_SERVER_PROCESSOR_TESTS_REFERENCE_RECORD_H
