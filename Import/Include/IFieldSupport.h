// IFieldSupport to IFieldSupport5: how a module (a filter, an asset store,
// the class library) describes the fields it supplies: their identifiers
// (FieldIdentifiers.h), types, flags, localised names and string-enumeration
// values. CFieldSupport.h implements them over a static table.
//
// ICategoryFieldSupport: the category (keyword) fields a filter can fill,
// described by a field support of their own.
//
// Five separate interfaces, each with its own slots after those of IUnknown;
// an object answers each through its own part. Names are new UTF-16 texts
// that the caller frees with uStringDispose (uStringUtils.h). Operations that
// look a field up answer kcomIndexOutOfRange for a field the module does
// not describe.

#ifndef I_FIELD_SUPPORT_H
#define I_FIELD_SUPPORT_H

#include "IUnknown.h"

// {EF563E80-6A4A-11D2-8F30-0000C0E166DC}
inline constexpr _GUID IID_IFieldSupport = {
    0xEF563E80, 0x6A4A, 0x11D2, {0x8F, 0x30, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {1CE24570-1ED7-11D5-A096-0080AD783050}
inline constexpr _GUID IID_IFieldSupport2 = {
    0x1CE24570, 0x1ED7, 0x11D5, {0xA0, 0x96, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {9F21513A-7648-4151-8AAF-94F5EDDBF8EE}
inline constexpr _GUID IID_IFieldSupport3 = {
    0x9F21513A, 0x7648, 0x4151, {0x8A, 0xAF, 0x94, 0xF5, 0xED, 0xDB, 0xF8, 0xEE}};
// {EF359B07-24A6-4F7B-A35D-A7276145C214}
inline constexpr _GUID IID_IFieldSupport4 = {
    0xEF359B07, 0x24A6, 0x4F7B, {0xA3, 0x5D, 0xA7, 0x27, 0x61, 0x45, 0xC2, 0x14}};
// {A997BD0B-69FB-444C-A446-B7C87D1D6936}
inline constexpr _GUID IID_IFieldSupport5 = {
    0xA997BD0B, 0x69FB, 0x444C, {0xA4, 0x46, 0xB7, 0xC8, 0x7D, 0x1D, 0x69, 0x36}};

// {DFE875E8-2B41-11D4-A471-000502BBDBCD}
inline constexpr _GUID IID_ICategoryFieldSupport = {
    0xDFE875E8, 0x2B41, 0x11D4, {0xA4, 0x71, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

// How a field carries values in several languages. Its values belong to the
// field definitions, which name them.
enum kMultipleLanguagesFieldType : int32 {};

class IFieldSupport : public IUnknown {
 public:
  virtual tResultCode countFields(unsigned* count) = 0;
  // The identifier of field `index`, from 0.
  virtual tResultCode getIndFieldID(unsigned index, _GUID* field) = 0;
  // The field's name in `language`: *found 1 and a new text in *name, or
  // *found 0 with *name untouched when the module has no name for it.
  virtual tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) = 0;
  // The field's type code (CFieldSupport.h, tFieldEntry3).
  virtual tResultCode getFieldType(_GUID field, unsigned* type) = 0;
  virtual tResultCode countStringEnumValues(_GUID field, unsigned* count) = 0;
  // String-enumeration value `index` of the field: its value ID in *valueID
  // and its name as getFieldName gives names.
  virtual tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                            unsigned short** name, int* found) = 0;

 protected:
  ~IFieldSupport() = default;
};

class IFieldSupport2 : public IUnknown {
 public:
  virtual tResultCode getFieldFlags(_GUID field, unsigned* flags) = 0;

 protected:
  ~IFieldSupport2() = default;
};

class IFieldSupport3 : public IUnknown {
 public:
  virtual tResultCode getDefaultMasterCategoryName(unsigned short** name) = 0;

 protected:
  ~IFieldSupport3() = default;
};

class IFieldSupport4 : public IUnknown {
 public:
  // How the field's values are read (CFieldSupport.h, tFieldEntry3).
  virtual tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) = 0;

 protected:
  ~IFieldSupport4() = default;
};

class IFieldSupport5 : public IUnknown {
 public:
  // The column fields of a table field. With `subFields` null, their number
  // in *count; otherwise the first *count of them (at most as many as there
  // are) copied into `subFields`, *count unchanged.
  virtual tResultCode getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) = 0;
  virtual tResultCode getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind,
                                                      unsigned* count, _GUID* fields) = 0;

 protected:
  ~IFieldSupport5() = default;
};

class ICategoryFieldSupport : public IUnknown {
 public:
  // The field support of the category fields, with one reference; it has
  // no fields when the module declares none.
  virtual tResultCode getCategoryFieldSupport(IFieldSupport** support) = 0;

 protected:
  ~ICategoryFieldSupport() = default;
};

#endif  // I_FIELD_SUPPORT_H
