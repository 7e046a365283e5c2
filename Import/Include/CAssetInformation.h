// CAssetInformation: a class-library holder of one IAssetInformation
// interface (IAssetInformation.h), offering its field operations as plain
// member functions with CXString texts and success flags. It keeps no
// values itself.
//
// Every field operation takes the field GUID first and returns 1 when the
// wrapped call succeeded, else 0. Without a wrapped interface (before
// initialize, after reset) each returns 0, records no error and leaves its
// outputs untouched. canGetFieldValue needs the optional IAssetInformation2
// and the multiple-value and 64-bit operations IAssetInformation4; without
// the extension they return 0.
//
// Each operation holds the holder's recursive lock around the wrapped
// call, so one holder serialises all calls into its interface; the
// interface is called on the caller's thread. Counted through the object
// heap (type "AssetInformation").

#ifndef C_ASSET_INFORMATION_H
#define C_ASSET_INFORMATION_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "IAssetInformation.h"

class CXString;

class CAssetInformation : public virtual CObjectHeap {
 public:
  // A holder without an interface, with one reference for the caller;
  // error 1000 and 0 when it cannot be allocated.
  static int newObject(CAssetInformation** out);

  ~CAssetInformation() override;

  // Holds `information` with a reference of its own, releasing any held
  // before; always 1.
  int initialize(IAssetInformation* information);
  // Releases the wrapped interface; the holder can be initialised again.
  void reset() override;

  int canSetFieldValue(const _GUID& field, int* canSet);
  int isFieldValueSet(const _GUID& field, int* isSet);
  int clearField(const _GUID& field);

  int setFieldBooleanValue(const _GUID& field, int value);
  int setFieldIntegerValue(const _GUID& field, int value);
  int setFieldEnumValue(const _GUID& field, int value);
  int setFieldRealValue(const _GUID& field, double value);
  int setFieldDateValue(const _GUID& field, unsigned value);
  // Hands the text over as a UTF-16 copy made for the call; 0 when the copy
  // cannot be made.
  int setFieldStringValue(const _GUID& field, const CXString& text);
  int setFieldBinaryValue(const _GUID& field, void* data, int size);
  int setFieldPixmapValue(const _GUID& field, IPixmap* pixmap);

  int getFieldBooleanValue(const _GUID& field, int* value);
  int getFieldIntegerValue(const _GUID& field, int* value);
  int getFieldEnumValue(const _GUID& field, int* value);
  int getFieldRealValue(const _GUID& field, double* value);
  int getFieldDateValue(const _GUID& field, unsigned* value);
  // Replaces *text only when the read succeeds.
  int getFieldStringValue(const _GUID& field, CXString* text);
  int getFieldBinaryValueSize(const _GUID& field, int* size);
  int getFieldBinaryValue(const _GUID& field, void* buffer, int bufferSize, int* size);
  // The caller receives the reference.
  int getFieldPixmapValue(const _GUID& field, IPixmap** pixmap);

  // Through IAssetInformation2.
  int canGetFieldValue(const _GUID& field, int* canGet);
  // Through IAssetInformation4: enumeration value IDs (count in and out as
  // IAssetInformation4::getFieldIntArrayValue says) and 64-bit integers.
  int setFieldMultipleEnumValues(const _GUID& field, int* values, unsigned count);
  int getFieldMultipleEnumValues(const _GUID& field, int* values, unsigned* count);
  int setFieldLongValue(const _GUID& field, const long long& value);
  int getFieldLongValue(const _GUID& field, long long* value);

  // 17 x + 13 (unsigned 32-bit), x the low 32 bits of the wrapped
  // interface's address.
  u32 hashCode();
  // 1 when both holders wrap the same interface object.
  int equals(CAssetInformation* other);

 private:
  CAssetInformation();

  // The wrapped interface with a reference, or null.
  CInterfacePtr<IAssetInformation> wrapped();
  // Runs `call` on the wrapped interface under the lock: 1 when it
  // returned success, 0 without an interface.
  template <class Call>
  int callWrapped(Call call);
  // The same on the extension `iid` of the wrapped interface; 0 when the
  // extension is missing.
  template <class Extension, class Call>
  int callExtension(const _GUID& iid, Call call);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IAssetInformation> m_information;
};

#endif  // C_ASSET_INFORMATION_H
