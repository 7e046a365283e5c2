// ICategoryInformation and ICategoryInformation2: a category's field values
// as the cataloger's asset tag offers them to plug-ins, the metadata
// bridges among them, which read and write them by category ID and one of
// their own category fields (linked to the catalog's category fields as
// record fields are), and find categories by the value of a catalog
// category field.
//
// Slots after those of IUnknown, in this order. Results: 0 when done,
// 0x80000008 otherwise. Texts are NUL-terminated UTF-16; a text handed out
// is a new copy, freed with uStringDispose (uStringUtils.h). A found list
// comes with one reference and holds at most one ID, the lowest match.

#ifndef I_CATEGORY_INFORMATION_H
#define I_CATEGORY_INFORMATION_H

#include "IUnknown.h"

class IPixmap;
class IUnsortedIDList;

// {4CA88267-0FE7-43B5-A8C0-BB64D51024CB}
inline constexpr _GUID IID_ICategoryInformation = {
    0x4CA88267, 0x0FE7, 0x43B5, {0xA8, 0xC0, 0xBB, 0x64, 0xD5, 0x10, 0x24, 0xCB}};

// {995C7560-F0AC-430E-89FC-13AF52B52AEB}
inline constexpr _GUID IID_ICategoryInformation2 = {
    0x995C7560, 0xF0AC, 0x430E, {0x89, 0xFC, 0x13, 0xAF, 0x52, 0xB5, 0x2A, 0xEB}};

class ICategoryInformation : public IUnknown {
 public:
  virtual tResultCode canSetFieldValue(int category, _GUID field, int* canSet) = 0;
  virtual tResultCode isFieldValueSet(int category, _GUID field, int* isSet) = 0;
  virtual tResultCode clearField(int category, _GUID field) = 0;
  virtual tResultCode setFieldBooleanValue(int category, _GUID field, int value) = 0;
  // Into a field linked to the categories field: assigns category `value`
  // to the asset's record.
  virtual tResultCode setFieldIntegerValue(int category, _GUID field, int value) = 0;
  virtual tResultCode setFieldEnumValue(int category, _GUID field, int value) = 0;
  virtual tResultCode setFieldRealValue(int category, _GUID field, double value) = 0;
  virtual tResultCode setFieldDateValue(int category, _GUID field, unsigned value) = 0;
  virtual tResultCode setFieldStringValue(int category, _GUID field, unsigned short* text) = 0;
  virtual tResultCode setFieldBinaryValue(int category, _GUID field, void* data, int size) = 0;
  virtual tResultCode setFieldPixmapValue(int category, _GUID field, IPixmap* pixmap) = 0;
  virtual tResultCode getFieldBooleanValue(int category, _GUID field, int* value) = 0;
  virtual tResultCode getFieldIntegerValue(int category, _GUID field, int* value) = 0;
  virtual tResultCode getFieldEnumValue(int category, _GUID field, int* value) = 0;
  virtual tResultCode getFieldRealValue(int category, _GUID field, double* value) = 0;
  virtual tResultCode getFieldDateValue(int category, _GUID field, unsigned* value) = 0;
  virtual tResultCode getFieldStringValue(int category, _GUID field, unsigned short** text) = 0;
  virtual tResultCode getFieldBinaryValueSize(int category, _GUID field, int* size) = 0;
  virtual tResultCode getFieldBinaryValue(int category, _GUID field, void* data, int size, int* copied) = 0;
  virtual tResultCode getFieldPixmapValue(int category, _GUID field, IPixmap** pixmap) = 0;
  // The catalog's own category field `field`, not linked.
  virtual tResultCode findByBooleanFieldValue(_GUID field, int value, IUnsortedIDList** found) = 0;
  virtual tResultCode findByIntegerFieldValue(_GUID field, int value, IUnsortedIDList** found) = 0;
  virtual tResultCode findByEnumFieldValue(_GUID field, int value, IUnsortedIDList** found) = 0;
  virtual tResultCode findByRealFieldValue(_GUID field, double value, IUnsortedIDList** found) = 0;
  virtual tResultCode findByDateFieldValue(_GUID field, unsigned value, IUnsortedIDList** found) = 0;
  virtual tResultCode findByStringFieldValue(_GUID field, unsigned short* value, IUnsortedIDList** found) = 0;

 protected:
  ~ICategoryInformation() = default;
};

class ICategoryInformation2 : public IUnknown {
 public:
  virtual tResultCode canGetFieldValue(int category, _GUID field, int* canGet) = 0;

 protected:
  ~ICategoryInformation2() = default;
};

#endif  // I_CATEGORY_INFORMATION_H
