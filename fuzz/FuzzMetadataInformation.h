// The asset information of the metadata fuzzers (metadata_pack_fuzzer,
// xmd_sidecar_fuzzer): an in-memory record with a field of every type 0 to
// 10 (the data size and width among them), an enumeration of two values
// and a 64-bit field, each value kept as the bytes of its kind; the
// catalog reference of a pack that the fuzzers read for; and the record
// reads, listing and write the side-car fuzzers run on a pack.

#ifndef FUZZ_METADATA_INFORMATION_H
#define FUZZ_METADATA_INFORMATION_H

#include <map>
#include <string>
#include <vector>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CMetadataPackUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "uStringUtils.h"

namespace {

constexpr _GUID fuzzField(unsigned n) {
  return {0x3E5D7A10, 0x6C2B, 0x4F8E, {0x9A, 0x41, 0x0D, 0x72, 0xB3, 0xC5, 0xE6, u8(n)}};
}

struct tField {
  _GUID id;
  unsigned type;
  const char* name;
};

const tField kFields[] = {
    {fuzzField(0), kFieldTypeString, "Text"},     {fuzzField(1), kFieldTypeBoolean, "Flag"},
    {fuzzField(2), kFieldTypeInt32, "Count"},     {g_fidAssetDataSize, kFieldTypeInt32, "Data size"},
    {fuzzField(3), kFieldTypeReal, "Ratio"},      {g_fidWidth, kFieldTypeReal, "Width"},
    {fuzzField(4), kFieldTypeDate, "When"},       {fuzzField(5), kFieldTypeBinary, "Blob"},
    {fuzzField(6), kFieldTypePicture, "Picture"}, {fuzzField(7), kFieldTypeStringEnum, "Colour"},
    {fuzzField(8), kFieldTypeAudio, "Sound"},     {fuzzField(9), kFieldTypeInt64, "Big"},
    {fuzzField(10), kFieldTypeTable, "Table"},
};

const tField* findField(const _GUID& id) {
  for (const tField& field : kFields) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

// One asset's values by field, each kept as the bytes of its kind.
class FuzzInformation final : public IAssetInformation, public IAssetInformation4, public IFieldSupport {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) *out = static_cast<IAssetInformation*>(this);
    if (iid == IID_IAssetInformation4) *out = static_cast<IAssetInformation4*>(this);
    if (iid == IID_IFieldSupport) *out = static_cast<IFieldSupport*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }

  tResultCode canSetFieldValue(_GUID f, int* can) override {
    *can = findField(f) != nullptr;
    return kcomSuccess;
  }
  tResultCode isFieldValueSet(_GUID f, int* set) override {
    *set = m_values.count(key(f)) != 0;
    return kcomSuccess;
  }
  tResultCode clearField(_GUID f) override {
    m_values.erase(key(f));
    return kcomSuccess;
  }
  tResultCode setFieldBooleanValue(_GUID f, int v) override { return put(f, &v, sizeof v); }
  tResultCode setFieldIntegerValue(_GUID f, int v) override { return put(f, &v, sizeof v); }
  tResultCode setFieldEnumValue(_GUID f, int v) override { return put(f, &v, sizeof v); }
  tResultCode setFieldRealValue(_GUID f, double v) override { return put(f, &v, sizeof v); }
  tResultCode setFieldDateValue(_GUID f, unsigned v) override { return put(f, &v, sizeof v); }
  tResultCode setFieldStringValue(_GUID f, unsigned short* text) override {
    return text ? put(f, text, uStringLength(text) * sizeof(unsigned short)) : kcomFailure;
  }
  tResultCode setFieldBinaryValue(_GUID f, void* data, int size) override {
    return size < 0 || (size && !data) ? kcomFailure : put(f, data, size_t(size));
  }
  tResultCode setFieldPixmapValue(_GUID, IPixmap*) override { return kcomFailure; }
  tResultCode setFieldInt64Value(_GUID f, long long v) override { return put(f, &v, sizeof v); }
  tResultCode setFieldIntArrayValue(_GUID, int*, unsigned) override { return kcomFailure; }
  tResultCode getFieldIntArrayValue(_GUID, int*, unsigned*) override { return kcomFailure; }
  tResultCode getFieldDisplayValue(_GUID, CXString*) override { return kcomFailure; }

  tResultCode getFieldBooleanValue(_GUID f, int* v) override { return get(f, v, sizeof *v); }
  tResultCode getFieldIntegerValue(_GUID f, int* v) override { return get(f, v, sizeof *v); }
  tResultCode getFieldEnumValue(_GUID f, int* v) override { return get(f, v, sizeof *v); }
  tResultCode getFieldRealValue(_GUID f, double* v) override { return get(f, v, sizeof *v); }
  tResultCode getFieldDateValue(_GUID f, unsigned* v) override { return get(f, v, sizeof *v); }
  tResultCode getFieldInt64Value(_GUID f, long long* v) override { return get(f, v, sizeof *v); }
  tResultCode getFieldStringValue(_GUID f, unsigned short** text) override {
    const auto value = m_values.find(key(f));
    if (value == m_values.end()) return kcomFailure;
    std::vector<unsigned short> units(value->second.size() / 2 + 1, 0);
    value->second.copy(reinterpret_cast<char*>(units.data()), units.size() * 2 - 2);
    return uStringNewCopy(units.data(), text) == kcomSuccess ? kcomSuccess : kcomFailure;
  }
  tResultCode getFieldBinaryValueSize(_GUID f, int* size) override {
    const auto value = m_values.find(key(f));
    if (value == m_values.end()) return kcomFailure;
    *size = int(value->second.size());
    return kcomSuccess;
  }
  tResultCode getFieldBinaryValue(_GUID f, void* data, int size, int* written) override {
    const auto value = m_values.find(key(f));
    if (value == m_values.end() || size < 0) return kcomFailure;
    *written = int(value->second.copy(static_cast<char*>(data), size_t(size)));
    return kcomSuccess;
  }
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override { return kcomFailure; }

  tResultCode countFields(unsigned* count) override {
    *count = unsigned(std::size(kFields));
    return kcomSuccess;
  }
  tResultCode getIndFieldID(unsigned index, _GUID* id) override {
    if (index >= std::size(kFields)) return kcomFailure;
    *id = kFields[index].id;
    return kcomSuccess;
  }
  tResultCode getFieldName(_GUID f, unsigned, int* found, unsigned short** name) override {
    const tField* const field = findField(f);
    *found = field != nullptr;
    return field ? uStringNewFromCharString(field->name, name) : kcomSuccess;
  }
  tResultCode getFieldType(_GUID f, unsigned* type) override {
    const tField* const field = findField(f);
    if (!field) return kcomFailure;
    *type = field->type;
    return kcomSuccess;
  }
  tResultCode countStringEnumValues(_GUID, unsigned* count) override {
    *count = 2;
    return kcomSuccess;
  }
  tResultCode getIndStringEnumValue(_GUID, unsigned, unsigned index, unsigned* valueID, unsigned short** name,
                                    int* found) override {
    if (index >= 2) return kcomFailure;
    *valueID = index ? 5 : 3;
    *found = 1;
    return uStringNewFromCharString(index ? "Green" : "Red", name);
  }

 private:
  static std::string key(const _GUID& f) { return std::string(reinterpret_cast<const char*>(&f), sizeof f); }
  tResultCode put(const _GUID& f, const void* data, size_t size) {
    if (!findField(f)) return kcomFailure;
    m_values[key(f)].assign(static_cast<const char*>(data), size);
    return kcomSuccess;
  }
  tResultCode get(const _GUID& f, void* value, size_t size) {
    const auto stored = m_values.find(key(f));
    if (stored == m_values.end() || stored->second.size() != size) return kcomFailure;
    stored->second.copy(static_cast<char*>(value), size);
    return kcomSuccess;
  }

  std::map<std::string, std::string> m_values;
};

// The first catalog reference the pack holds, else a made-up one.
inline std::string knownReference(IPack* pack) {
  CInterfacePtr<IPack> catalogs, catalog;
  unsigned type = 0, size = 0;
  if (pack->getPack("CMet"_4cc, &catalogs) != kcomSuccess || catalogs->getIndPack(0, &catalog) != kcomSuccess ||
      catalog->getItemInfo("CRef"_4cc, &type, &size) != kcomSuccess || size > 4096) {
    return "catalog";
  }
  std::string bytes(size, '\0');
  if (catalog->getByteArray("CRef"_4cc, reinterpret_cast<unsigned char*>(bytes.data()), &size) != kcomSuccess) {
    return "catalog";
  }
  return bytes.substr(0, size);
}

// What the side-car fuzzers do with a pack that read: record 7 read for a
// catalog reference it holds and for one it never holds, its record
// references listed (a listing that succeeds hands out its list), and the
// record written back into the pack; whether that write succeeded.
inline bool fuzzReadListAndWriteRecord(IPack* pack) {
  CMetadataPackUtils utils;
  const std::string known = knownReference(pack), unknown("\xFF\xFE", 2);
  FuzzInformation other;
  utils.readVelmoraMetadata(pack, unknown.data(), unsigned(unknown.size()), 7, &other);
  FuzzInformation information;
  utils.readVelmoraMetadata(pack, known.data(), unsigned(known.size()), 7, &information);
  CInterfacePtr<IPack> references;
  if (utils.getRecordReferences(pack, nullptr, &references)) fuzzCheck(references != nullptr);
  return utils.writeVelmoraMetadata(pack, known.data(), unsigned(known.size()), 7, &information);
}

}  // namespace

#endif  // FUZZ_METADATA_INFORMATION_H
