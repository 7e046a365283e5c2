// An asset information in memory that takes every field a filter supports:
// what the fuzz targets and benchmarks that read whole files through a
// filter hand it. On request it also answers the filter's field support as
// its own fields, as a catalog's information answers the catalog's, for the
// steps that look fields up by name, and a category tree as the catalog's.

#ifndef FUZZ_FILTER_FIELDS_INFORMATION_H
#define FUZZ_FILTER_FIELDS_INFORMATION_H

#include <atomic>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "FilterModule.h"
#include "ICategoryList.h"

// The memory information `values` with the field support of `filter`
// (when given) and the category tree `categories` (when given); counted,
// deleted by its last release.
class CFieldsOfFilterInformation final : public IAssetInformation {
 public:
  CFieldsOfFilterInformation(IAssetInformation* values, CFilterModule* filter, ICategoryList* categories)
      : m_values(values), m_filter(filter), m_categories(categories) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) {
      *out = static_cast<IAssetInformation*>(this);
      AddRef();
      return kcomSuccess;
    }
    if (iid == IID_IFieldSupport && m_filter) return m_filter->ExternalQueryInterface(iid, out);
    if (iid == IID_ICategoryList && m_categories) return m_categories->QueryInterface(iid, out);
    return m_values->QueryInterface(iid, out);
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    const u32 left = --m_references;
    if (left == 0) delete this;
    return left;
  }

#define FIELDS_OF_FILTER_FORWARD(name, params, args) \
  tResultCode name params override { return m_values->name args; }
  FIELDS_OF_FILTER_FORWARD(canSetFieldValue, (_GUID f, int* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(isFieldValueSet, (_GUID f, int* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(clearField, (_GUID f), (f))
  FIELDS_OF_FILTER_FORWARD(setFieldBooleanValue, (_GUID f, int v), (f, v))
  FIELDS_OF_FILTER_FORWARD(setFieldIntegerValue, (_GUID f, int v), (f, v))
  FIELDS_OF_FILTER_FORWARD(setFieldEnumValue, (_GUID f, int v), (f, v))
  FIELDS_OF_FILTER_FORWARD(setFieldRealValue, (_GUID f, double v), (f, v))
  FIELDS_OF_FILTER_FORWARD(setFieldDateValue, (_GUID f, unsigned v), (f, v))
  FIELDS_OF_FILTER_FORWARD(setFieldStringValue, (_GUID f, unsigned short* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(setFieldBinaryValue, (_GUID f, void* d, int s), (f, d, s))
  FIELDS_OF_FILTER_FORWARD(setFieldPixmapValue, (_GUID f, IPixmap* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldBooleanValue, (_GUID f, int* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldIntegerValue, (_GUID f, int* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldEnumValue, (_GUID f, int* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldRealValue, (_GUID f, double* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldDateValue, (_GUID f, unsigned* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldStringValue, (_GUID f, unsigned short** v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldBinaryValueSize, (_GUID f, int* v), (f, v))
  FIELDS_OF_FILTER_FORWARD(getFieldBinaryValue, (_GUID f, void* d, int s, int* w), (f, d, s, w))
  FIELDS_OF_FILTER_FORWARD(getFieldPixmapValue, (_GUID f, IPixmap** v), (f, v))
#undef FIELDS_OF_FILTER_FORWARD

 private:
  ~CFieldsOfFilterInformation() = default;

  CInterfacePtr<IAssetInformation> m_values;
  CFilterModule* const m_filter;
  ICategoryList* const m_categories;
  std::atomic<u32> m_references{1};
};

// Every field `filter` supports.
inline CStdSet<_GUID> filterFieldSet(CFilterModule* filter) {
  CStdSet<_GUID> fields;
  unsigned count = 0;
  filter->countFields(&count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field;
    if (filter->getIndFieldID(i, &field) == kcomSuccess) fields.add(field);
  }
  return fields;
}

// Null when the information cannot be made. With `withFields` it answers
// the filter's IFieldSupport, with `categories` ICategoryList; the filter
// and the tree must outlive it then.
inline CInterfacePtr<IAssetInformation> filterFieldsInformation(CFilterModule* filter, bool withFields = false,
                                                                ICategoryList* categories = nullptr) {
  CInterfacePtr<IAssetInformation> made;
  CMemoryAssetInformation::newObject(filterFieldSet(filter), &made);
  if (!made || (!withFields && !categories)) return made;
  CInterfacePtr<IAssetInformation> wrapped;
  *&wrapped = new CFieldsOfFilterInformation(made, withFields ? filter : nullptr, categories);
  return wrapped;
}

#endif  // FUZZ_FILTER_FIELDS_INFORMATION_H
