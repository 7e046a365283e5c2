// CRecordingAssetInformation: what a filter test hands a filter to fill. It
// keeps the values in a CMemoryAssetInformation, which accepts the fields
// it is made with (for a filter, those of its own table), and adds what a
// test asks of the filter's behaviour: fields it refuses (canSetFieldValue
// answers 0 and a setter stores nothing and fails, as a catalog refuses a
// field it does not hold), fields whose stores fail though they may be
// set (as the asset tag refuses a text that names no value of a
// string-enumeration field), the order of the set calls, and the pictures
// handed over (which the memory information does not keep). It answers
// IAssetInformationSrc2 through the memory information, so that sub-filter
// calls mark their source on it, and IAssetInformation2, under which a
// field it accepts and does not refuse can be read whether or not it holds
// a value, as a catalog reads the fields it has.
//
// Safe to share among threads. It lives on the test's stack: references
// are counted, never deleted.

#ifndef FILTER_TEST_SUPPORT_RECORDING_ASSET_INFORMATION_H
#define FILTER_TEST_SUPPORT_RECORDING_ASSET_INFORMATION_H

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "ICategoryList.h"
#include "IPixmap.h"
#include "IReferencedAssets.h"

class CRecordingAssetInformation final : public IAssetInformation, public IAssetInformation2 {
 public:
  // Accepts `fields`; fieldsOf(filter) for the fields of a filter's table.
  explicit CRecordingAssetInformation(const CStdSet<_GUID>& fields);
  CRecordingAssetInformation(const CRecordingAssetInformation&) = delete;
  CRecordingAssetInformation& operator=(const CRecordingAssetInformation&) = delete;

  // The fields of the table of `filter` (its IFieldSupport); empty when it
  // has none.
  static CStdSet<_GUID> fieldsOf(IUnknown* filter);

  // From now on `field` is refused.
  void refuse(const _GUID& field);
  // From now on every store into `field` fails, though it may be set.
  void failStores(const _GUID& field);
  // From now on every read of the field's value fails, as a catalog's read
  // of a record that cannot be loaded.
  void failReads(const _GUID& field);
  // From now on it answers ICategoryList with `categories`, which must
  // outlive it.
  void offerCategories(ICategoryList* categories) { m_categories = categories; }
  // From now on it answers IReferencedAssets with `referenced`, which must
  // outlive it.
  void offerReferencedAssets(IReferencedAssets* referenced) { m_referenced = referenced; }
  // From now on it answers IFieldSupport with `support`, which must outlive
  // it, as a record's information answers with its catalog's fields.
  void offerFieldSupport(IFieldSupport* support) { m_fieldSupport = support; }

  bool has(const _GUID& field);
  // The value of the field's kind; "" / 0 when none is set.
  std::string text(const _GUID& field);
  int integer(const _GUID& field);
  double real(const _GUID& field);
  // The last picture offered for `field`, refused or not; null when none.
  CInterfacePtr<IPixmap> pixmap(const _GUID& field);
  // Every field a setter was called for, refused ones included, in order.
  std::vector<_GUID> setCalls();
  // Every integer offered for `field`, in order (the memory information
  // keeps the first only, as a field of many values gets each in turn).
  std::vector<int> integersOffered(const _GUID& field);
  // The fields that hold a value.
  size_t count();

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode canSetFieldValue(_GUID field, int* canSet) override;
  tResultCode isFieldValueSet(_GUID field, int* isSet) override;
  tResultCode clearField(_GUID field) override;
  tResultCode setFieldBooleanValue(_GUID field, int value) override;
  tResultCode setFieldIntegerValue(_GUID field, int value) override;
  tResultCode setFieldEnumValue(_GUID field, int value) override;
  tResultCode setFieldRealValue(_GUID field, double value) override;
  tResultCode setFieldDateValue(_GUID field, unsigned value) override;
  tResultCode setFieldStringValue(_GUID field, unsigned short* text) override;
  tResultCode setFieldBinaryValue(_GUID field, void* data, int size) override;
  tResultCode setFieldPixmapValue(_GUID field, IPixmap* pixmap) override;
  tResultCode getFieldBooleanValue(_GUID field, int* value) override;
  tResultCode getFieldIntegerValue(_GUID field, int* value) override;
  tResultCode getFieldEnumValue(_GUID field, int* value) override;
  tResultCode getFieldRealValue(_GUID field, double* value) override;
  tResultCode getFieldDateValue(_GUID field, unsigned* value) override;
  tResultCode getFieldStringValue(_GUID field, unsigned short** text) override;
  tResultCode getFieldBinaryValueSize(_GUID field, int* size) override;
  tResultCode getFieldBinaryValue(_GUID field, void* data, int size, int* written) override;
  tResultCode getFieldPixmapValue(_GUID field, IPixmap** pixmap) override;

  tResultCode canGetFieldValue(_GUID field, int* canGet) override;

 private:
  // Records the call; false when the field's store is to fail.
  bool admits(const _GUID& field);
  // False when reads of the field are to fail.
  bool reads(const _GUID& field);
  // Whether a store into the field of GUID text `key` succeeds. REQUIRES:
  // m_lock is held.
  bool takes(const std::string& key) const;

  CInterfacePtr<IAssetInformation> m_values;
  std::mutex m_lock;
  std::set<std::string> m_accepted;  // field GUID texts
  std::set<std::string> m_refused;   // field GUID texts
  std::set<std::string> m_failing;   // field GUID texts
  std::set<std::string> m_failingReads;
  std::vector<_GUID> m_setCalls;
  std::map<std::string, std::vector<int>> m_integers;  // field GUID texts
  ICategoryList* m_categories = nullptr;
  IReferencedAssets* m_referenced = nullptr;
  IFieldSupport* m_fieldSupport = nullptr;
  std::map<std::string, CInterfacePtr<IPixmap>> m_pixmaps;
  std::atomic<u32> m_references{1};
};

#endif  // FILTER_TEST_SUPPORT_RECORDING_ASSET_INFORMATION_H
