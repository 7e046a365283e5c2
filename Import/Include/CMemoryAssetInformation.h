// CMemoryAssetInformation: a plain in-memory receiver of the field values
// that a filter delivers through IAssetInformation (IAssetInformation.h).
// It accepts values only for the fields allowed when it is made, keeps the
// first value given for each field until the field is cleared, and hands
// the values back by kind. Through IAssetInformationSrc2 it records which
// information source delivered them.
//
// Values are kept in three maps by kind, not by field type: real values;
// one map of 32-bit values shared by Boolean (0 or 1), integer,
// enumeration and date values; and texts. A getter reads the map of its own
// kind, so getFieldIntegerValue answers a date's number. Binary and picture
// values are not kept.
//
// Every operation takes the object's recursive lock, so a filter may
// deliver values on one thread while another reads them. The members
// answer flags; the parts turn 1 into 0 and 0 into kcomFailure.

#ifndef CMEMORY_ASSET_INFORMATION_H
#define CMEMORY_ASSET_INFORMATION_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"

class CMemoryAssetInformation : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Makes an object whose allowed fields are `fields` and stores its
  // IAssetInformation in *out with one reference; error 1000 and 0 when it
  // cannot be allocated.
  static int newObject(const CStdSet<_GUID>& fields, IAssetInformation** out);

  // Adds `fields` to the allowed fields.
  int initialize(const CStdSet<_GUID>& fields);

  // 1 when the field is allowed and has no value yet.
  int canSetFieldValue(const _GUID& field, int* canSet);
  int isFieldValueSet(const _GUID& field, int* isSet);
  // Removes the field's value from every map; it can then be set again.
  int clearField(const _GUID& field);

  // Each stores the value when the field is allowed and has none yet and
  // answers whether the store succeeded. A field that is not allowed or
  // already has a value is left alone, and the answer is 1.
  int setFieldBooleanValue(const _GUID& field, int value);  // stored as 0 or 1
  int setFieldIntegerValue(const _GUID& field, int value);
  int setFieldEnumValue(const _GUID& field, int value);
  int setFieldRealValue(const _GUID& field, double value);
  int setFieldDateValue(const _GUID& field, unsigned value);
  // A null or empty text stores nothing and answers 1.
  int setFieldStringValue(const _GUID& field, const unsigned short* text);
  // Stores nothing; 1.
  int setFieldBinaryValue(const _GUID& field, void* data, int size);
  // Stores nothing; 0.
  int setFieldPixmapValue(const _GUID& field, IPixmap* pixmap);

  // Each answers the value from the map of its kind; 0 when that map holds
  // none for the field.
  int getFieldBooleanValue(const _GUID& field, int* value);
  int getFieldIntegerValue(const _GUID& field, int* value);
  int getFieldEnumValue(const _GUID& field, int* value);
  int getFieldRealValue(const _GUID& field, double* value);
  int getFieldDateValue(const _GUID& field, unsigned* value);
  // A new copy that the caller frees with uStringDispose.
  int getFieldStringValue(const _GUID& field, unsigned short** text);
  // Each answers 0.
  int getFieldBinaryValueSize(const _GUID& field, int* size);
  int getFieldBinaryValue(const _GUID& field, void* data, int size, int* written);
  int getFieldPixmapValue(const _GUID& field, IPixmap** pixmap);

  // Records the source and holds `support` (null lets go of the one held).
  int setInformationSource(const _GUID& source, IFieldSupport* support);
  // The recorded source (NULL_GUID at first) and the held support with a
  // reference added, or null.
  int getInformationSource(_GUID* source, IFieldSupport** support);

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformation, IAssetInformation)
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
  ORVAN_END_INTERFACE_PART(IAssetInformation)

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformationSrc2, IAssetInformationSrc2)
  tResultCode setInformationSource(_GUID source, IFieldSupport* support) override;
  tResultCode getInformationSource(_GUID* source, IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(IAssetInformationSrc2)

 private:
  CMemoryAssetInformation();
  ~CMemoryAssetInformation() override;

  // Runs `body` (returning a flag) under the lock; 0 when the lock cannot
  // be taken.
  template <class Body>
  int locked(Body body);
  // Stores `value` in `map` under the rules of the setters.
  template <class Value>
  int setValue(CStdMap<_GUID, Value>& map, const _GUID& field, const Value& value);
  // Reads `field` from `map`.
  template <class Value>
  int getValue(const CStdMap<_GUID, Value>& map, const _GUID& field, Value* value);

  _GUID m_source = NULL_GUID;
  CInterfacePtr<IFieldSupport> m_support;
  CCthRecursiveLock m_lock;
  CStdSet<_GUID> m_allowedFields;
  CStdSet<_GUID> m_setFields;
  CStdMap<_GUID, double> m_realValues;
  CStdMap<_GUID, int32> m_longValues;
  CStdMap<_GUID, CXString> m_textValues;
};

#endif  // CMEMORY_ASSET_INFORMATION_H
