// The doubles of the JPEG filter's tests: an asset over bytes with an
// optional resource fork, and an asset information that records every
// value it is given, the thumbnail included, and refuses the fields a test
// names. The information is safe to share among threads. Also the check of
// a filter's field table that the filters' tests share.

#ifndef JPEG_IMPORT_TESTS_JPEG_TEST_DOUBLES_H
#define JPEG_IMPORT_TESTS_JPEG_TEST_DOUBLES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

// An asset whose data stream and resource fork are memory streams of the
// components over bytes; no fork when `fork` is empty.
class JpegAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit JpegAsset(std::string bytes, std::string fork = "")
      : CTestCounted(IID_IUnknown), m_bytes(std::move(bytes)), m_fork(std::move(fork)) {}

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override { return streamOf(m_bytes, out); }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = nullptr;
    return m_fork.empty() ? kcomFailure : streamOf(m_fork, out);
  }

  static tResultCode streamOf(const std::string& bytes, IDataStream** out) {
    if (createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    return (*out)->write(bytes.data(), bytes.size());
  }

 private:
  void released(u32) override {}

  std::string m_bytes;
  std::string m_fork;
};

class RecordingInformation final : public IAssetInformation {
 public:
  std::set<std::string> refused;  // field GUID texts

  static std::string key(const _GUID& field) { return CXString(field).getCharBuf(); }

  bool has(const _GUID& field) {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string name = key(field);
    return m_reals.count(name) || m_integers.count(name) || m_texts.count(name) || m_pixmaps.count(name);
  }
  double real(const _GUID& field) { return lookup(m_reals, field); }
  int integer(const _GUID& field) { return lookup(m_integers, field); }
  std::string text(const _GUID& field) { return lookup(m_texts, field); }
  // The picture given (null when none or a null one was given).
  CInterfacePtr<IPixmap> pixmap(const _GUID& field) { return lookup(m_pixmaps, field); }
  size_t count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reals.size() + m_integers.size() + m_texts.size() + m_pixmaps.size();
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IAssetInformation) return kcomNoInterface;
    *out = static_cast<IAssetInformation*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }

  tResultCode canSetFieldValue(_GUID field, int* canSet) override {
    *canSet = refused.count(key(field)) || has(field) ? 0 : 1;
    return kcomSuccess;
  }
  tResultCode isFieldValueSet(_GUID field, int* isSet) override {
    *isSet = has(field);
    return kcomSuccess;
  }
  tResultCode clearField(_GUID) override { return kcomNotImplemented; }
  tResultCode setFieldBooleanValue(_GUID field, int value) override { return store(m_integers, field, value); }
  tResultCode setFieldIntegerValue(_GUID field, int value) override { return store(m_integers, field, value); }
  tResultCode setFieldEnumValue(_GUID field, int value) override { return store(m_integers, field, value); }
  tResultCode setFieldRealValue(_GUID field, double value) override { return store(m_reals, field, value); }
  tResultCode setFieldDateValue(_GUID field, unsigned value) override { return store(m_integers, field, int(value)); }
  tResultCode setFieldStringValue(_GUID field, unsigned short* units) override {
    return store(m_texts, field, CXString(units).getUTF8String());
  }
  tResultCode setFieldBinaryValue(_GUID, void*, int) override { return kcomNotImplemented; }
  tResultCode setFieldPixmapValue(_GUID field, IPixmap* pixmap) override {
    return store(m_pixmaps, field, CInterfacePtr<IPixmap>(pixmap));
  }
  tResultCode getFieldBooleanValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldIntegerValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldEnumValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldRealValue(_GUID, double*) override { return kcomNotImplemented; }
  tResultCode getFieldDateValue(_GUID, unsigned*) override { return kcomNotImplemented; }
  tResultCode getFieldStringValue(_GUID, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValueSize(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValue(_GUID, void*, int, int*) override { return kcomNotImplemented; }
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override { return kcomNotImplemented; }

 private:
  template <class Map, class Value>
  tResultCode store(Map& map, const _GUID& field, const Value& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    map[key(field)] = value;
    return kcomSuccess;
  }
  template <class Map>
  typename Map::mapped_type lookup(Map& map, const _GUID& field) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto entry = map.find(key(field));
    return entry == map.end() ? typename Map::mapped_type() : entry->second;
  }

  std::mutex m_lock;
  std::map<std::string, double> m_reals;
  std::map<std::string, int> m_integers;
  std::map<std::string, std::string> m_texts;
  std::map<std::string, CInterfacePtr<IPixmap>> m_pixmaps;
};

// One row of a filter's field table as a test expects it.
struct tExpectedField {
  const _GUID* field;
  unsigned type, flags, enumCount;
};

// Expects the field support of `filter` to list exactly `rows`, in their
// order, with their types, flags and numbers of string-enumeration values.
template <size_t N>
void expectFieldTable(IUnknown* filter, const tExpectedField (&rows)[N]) {
  CInterfacePtr<IFieldSupport> fields;
  CInterfacePtr<IFieldSupport2> flags;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport2, reinterpret_cast<void**>(&flags)));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  ASSERT_EQ(N, count);
  for (unsigned index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    _GUID field = {};
    unsigned value = 0;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(index, &field));
    EXPECT_EQ(*rows[index].field, field);
    ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &value));
    EXPECT_EQ(rows[index].type, value);
    ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &value));
    EXPECT_EQ(rows[index].flags, value);
    ASSERT_EQ(kcomSuccess, fields->countStringEnumValues(field, &value));
    EXPECT_EQ(rows[index].enumCount, value);
  }
}

#endif  // JPEG_IMPORT_TESTS_JPEG_TEST_DOUBLES_H
