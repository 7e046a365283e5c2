// The record tables of the catalog engine as the class library uses them:
// ITable adds records, ITablePrivate names the table, IFieldProperties and
// IFieldProperties2 look its fields up by GUID. Each interface is declared
// up to the operations its callers use so far; the catalog engine declares
// the rest in slot order behind them. Results: 0, or kcomFailure with the
// error recorded; null out-arguments are skipped.

#ifndef I_TABLE_H
#define I_TABLE_H

#include "CXString.h"
#include "IUnknown.h"

class IPack;
class IRecord;

// A field's type: a code (0 text, 1 boolean, 2 32-bit integer, 3 real, 4
// date, 5 binary, 6 picture, 7 string enumeration, 8 audio, 9 64-bit
// integer, 10 table) and a qualifier (for code 7 the name of the field's
// string-list table).
struct tFieldType {
  u32 type = 0;
  CXString qualifier;
};

// {A18E3B3A-7BE9-4946-9240-C3ABE342DB0B}
inline constexpr _GUID IID_ITable = {0xA18E3B3A, 0x7BE9, 0x4946, {0x92, 0x40, 0xC3, 0xAB, 0xE3, 0x42, 0xDB, 0x0B}};
// {10C295EE-3239-40CF-B5A2-AA488E392309}
inline constexpr _GUID IID_ITablePrivate = {
    0x10C295EE, 0x3239, 0x40CF, {0xB5, 0xA2, 0xAA, 0x48, 0x8E, 0x39, 0x23, 0x09}};
// {301E79E6-B208-4AAB-930F-825A0D14CFA2}
inline constexpr _GUID IID_IFieldProperties = {
    0x301E79E6, 0xB208, 0x4AAB, {0x93, 0x0F, 0x82, 0x5A, 0x0D, 0x14, 0xCF, 0xA2}};
// {9F28D2E7-5811-42D1-BE87-E427C48FE0F5}
inline constexpr _GUID IID_IFieldProperties2 = {
    0x9F28D2E7, 0x5811, 0x42D1, {0xBE, 0x87, 0xE4, 0x27, 0xC4, 0x8F, 0xE0, 0xF5}};

class ITable : public IUnknown {
 public:
  // Adds the record; with `skipPermissionCheck` non-zero the "$CreateItem"
  // permission is not checked.
  virtual tResultCode addRecord(IRecord* record, int* newID, int skipPermissionCheck, IRecord** stored) = 0;

 protected:
  ~ITable() = default;
};

class ITablePrivate : public IUnknown {
 public:
  // The table's name ("AssetRecords", "Categories", ...).
  virtual tResultCode getName(CXString* name) = 0;

 protected:
  ~ITablePrivate() = default;
};

class IFieldProperties : public IUnknown {
 public:
  // `found` tells whether the table has a field of that GUID.
  virtual tResultCode getByGlobalID(_GUID guid, unsigned* fieldID, CXString* name, tFieldType* type, unsigned* flags,
                                    int* found) = 0;
  virtual tResultCode getGlobalID(unsigned fieldID, _GUID* guid, int* found) = 0;

 protected:
  ~IFieldProperties() = default;
};

class IFieldProperties2 : public IUnknown {
 public:
  // Every property of a field by GUID; `names` is a record pack of its
  // names keyed by language ID.
  virtual tResultCode getFieldProperties(_GUID guid, unsigned* fieldID, tFieldType* type, unsigned* language,
                                         CXString* name, unsigned* flags, CXString* qualifier, IPack** names,
                                         IPack** additional) = 0;

 protected:
  ~IFieldProperties2() = default;
};

#endif  // I_TABLE_H
