// The record a ZIP entry's description is written into, as the cataloger's
// asset tag offers it: every value kept by field and type, the fields a
// test names refused (their settable test answers no and their setters
// fail), optionally without IAssetInformation4 or without ICategoryList,
// and a flat category list of whole paths that counts its finds and adds.
// Modelled on the POSIX store tests' recording information. Safe to share
// among threads; a find yields before it answers, so that a find and an add
// of two threads interleave unless the caller keeps them apart.

#ifndef ZIP_STORE_TESTS_RECORDING_ZIP_INFORMATION_H
#define ZIP_STORE_TESTS_RECORDING_ZIP_INFORMATION_H

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"

class RecordingZipInformation : public IAssetInformation, public IAssetInformation4, public ICategoryList {
 public:
  explicit RecordingZipInformation(bool wide = true, bool offersCategories = true)
      : m_wide(wide), m_offersCategories(offersCategories) {}

  // ---- What the test sets up and reads

  std::set<std::string> refused;  // GUID texts of the fields refused
  // Whole category paths, in the order they were added; ids from 1.
  std::vector<std::string> categories;
  int finds = 0;
  int adds = 0;
  // Every value set, by field GUID text: "<type> <value>".
  std::map<std::string, std::string> values;

  void refuse(const _GUID& field) { refused.insert(text(field)); }
  bool has(const _GUID& field) const { return values.count(text(field)) != 0; }
  std::string value(const _GUID& field) const {
    const auto found = values.find(text(field));
    return found == values.end() ? "<unset>" : found->second;
  }
  // The path of the category the record was assigned; "<none>" without.
  std::string category() const {
    const auto found = values.find(text(g_fidCategories));
    if (found == values.end()) return "<none>";
    const size_t id = std::stoul(found->second.substr(4));
    return id >= 1 && id <= categories.size() ? categories[id - 1] : "<bad id>";
  }

  // ---- IUnknown: the record lives on the test's stack.

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) {
      *out = static_cast<IAssetInformation*>(this);
    } else if (iid == IID_IAssetInformation4 && m_wide) {
      *out = static_cast<IAssetInformation4*>(this);
    } else if (iid == IID_ICategoryList && m_offersCategories) {
      *out = static_cast<ICategoryList*>(this);
    } else {
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }

  // ---- IAssetInformation

  tResultCode canSetFieldValue(_GUID field, int* canSet) override {
    *canSet = refused.count(text(field)) ? 0 : 1;
    return kcomSuccess;
  }
  tResultCode isFieldValueSet(_GUID field, int* isSet) override {
    *isSet = has(field) ? 1 : 0;
    return kcomSuccess;
  }
  tResultCode clearField(_GUID) override { return kcomNotImplemented; }
  tResultCode setFieldBooleanValue(_GUID field, int value) override {
    return store(field, "bool", std::to_string(value));
  }
  tResultCode setFieldIntegerValue(_GUID field, int value) override {
    return store(field, "int", std::to_string(value));
  }
  tResultCode setFieldEnumValue(_GUID, int) override { return kcomNotImplemented; }
  tResultCode setFieldRealValue(_GUID field, double value) override {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.2f", value);
    return store(field, "real", shown);
  }
  tResultCode setFieldDateValue(_GUID field, unsigned value) override {
    return store(field, "date", std::to_string(value));
  }
  tResultCode setFieldStringValue(_GUID field, unsigned short* units) override {
    return store(field, "text", units ? CXString(units).getUTF8String() : "<null>");
  }
  tResultCode setFieldBinaryValue(_GUID, void*, int) override { return kcomNotImplemented; }
  tResultCode setFieldPixmapValue(_GUID, IPixmap*) override { return kcomNotImplemented; }
  tResultCode getFieldBooleanValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldIntegerValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldEnumValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldRealValue(_GUID, double*) override { return kcomNotImplemented; }
  tResultCode getFieldDateValue(_GUID, unsigned*) override { return kcomNotImplemented; }
  tResultCode getFieldStringValue(_GUID, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValueSize(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValue(_GUID, void*, int, int*) override { return kcomNotImplemented; }
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override { return kcomNotImplemented; }

  // ---- IAssetInformation4

  tResultCode getFieldIntArrayValue(_GUID, int*, unsigned*) override { return kcomNotImplemented; }
  tResultCode setFieldIntArrayValue(_GUID, int*, unsigned) override { return kcomNotImplemented; }
  tResultCode getFieldInt64Value(_GUID, long long*) override { return kcomNotImplemented; }
  tResultCode setFieldInt64Value(_GUID field, long long value) override {
    return store(field, "int64", std::to_string(value));
  }
  tResultCode getFieldDisplayValue(_GUID, CXString*) override { return kcomNotImplemented; }

  // ---- ICategoryList: whole paths, looked up exactly.

  tResultCode getCategoryName(int, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getCategoryType(int, unsigned*) override { return kcomNotImplemented; }
  tResultCode countSubCategories(int, unsigned*) override { return kcomNotImplemented; }
  tResultCode getIndSubCategory(int, unsigned, int*) override { return kcomNotImplemented; }
  tResultCode findCategory(unsigned short* path, int* id) override {
    const std::string name = CXString(path).getUTF8String();
    std::unique_lock<std::mutex> guard(m_lock);
    ++finds;
    for (size_t i = 0; i < categories.size(); ++i) {
      if (categories[i] == name) {
        *id = int(i + 1);
        return kcomSuccess;
      }
    }
    guard.unlock();
    std::this_thread::yield();
    return kcomFailure;
  }
  tResultCode findDirIDCategory(unsigned, unsigned, int*) override { return kcomNotImplemented; }
  tResultCode findDirPathCategory(unsigned short*, int*) override { return kcomNotImplemented; }
  tResultCode addCategory(unsigned short* path, int parent, int* id) override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++adds;
    if (parent != 0) return kcomFailure;
    categories.push_back(CXString(path).getUTF8String());
    *id = int(categories.size());
    return kcomSuccess;
  }
  tResultCode addDirIDCategory(unsigned, unsigned, unsigned short*, int, int*) override { return kcomNotImplemented; }
  tResultCode addDirPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomNotImplemented; }
  tResultCode findURLPathCategory(unsigned short*, int*) override { return kcomNotImplemented; }
  tResultCode addURLPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomNotImplemented; }

 private:
  static std::string text(const _GUID& field) { return CXString(field).getUTF8String(); }
  tResultCode store(const _GUID& field, const char* type, const std::string& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (refused.count(text(field))) return kcomFailure;
    values[text(field)] = std::string(type) + " " + value;
    return kcomSuccess;
  }

  const bool m_wide;
  const bool m_offersCategories;
  std::mutex m_lock;
};

#endif  // ZIP_STORE_TESTS_RECORDING_ZIP_INFORMATION_H
