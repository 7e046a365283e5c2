// IStructPropertyStorage: one property set of a compound file (a simple
// property set: one stream), read-only. Values are read by id or by
// dictionary name into CPropVariant values (PropVariant.h of the
// compound-file library) and listed through IEnumStatPropStg. Every
// writing operation, and stat, answers 0x80000001.

#ifndef I_STRUCT_PROPERTY_STORAGE_H
#define I_STRUCT_PROPERTY_STORAGE_H

#include "IUnknown.h"
#include "SSTTypes.h"

class CPropSpec;
class CPropVariant;
class IEnumStatPropStg;

// {88B689AD-D469-473C-9902-F6824FBB61AF}
inline constexpr _GUID IID_IStructPropertyStorage = {
    0x88B689AD, 0xD469, 0x473C, {0x99, 0x02, 0xF6, 0x82, 0x4F, 0xBB, 0x61, 0xAF}};

class IStructPropertyStorage : public IUnknown {
 public:
  // Reads the property of each specifier into the value of the same index.
  // A specifier that finds no property leaves its value untouched; id 1
  // gives the set's code page as an unsigned value. The first value that
  // cannot be read stops the loop with 0x80000008 (it is left empty; the
  // values before it stay filled). A set that cannot be loaded (no code
  // page, a damaged dictionary) answers 0x80000008 on every call.
  virtual tResultCode readMultiple(unsigned count, const CPropSpec* specs, CPropVariant* values) = 0;
  virtual tResultCode writeMultiple(unsigned count, const CPropSpec* specs, const CPropVariant* values,
                                    unsigned firstId) = 0;
  virtual tResultCode deleteMultiple(unsigned count, const CPropSpec* specs) = 0;
  virtual tResultCode readPropertyNames(unsigned count, const unsigned* ids, CXString* names) = 0;
  virtual tResultCode writePropertyNames(unsigned count, const unsigned* ids, const CXString* names) = 0;
  virtual tResultCode deletePropertyNames(unsigned count, const unsigned* ids) = 0;
  virtual tResultCode commit(unsigned flags) = 0;
  virtual tResultCode revert() = 0;
  // An enumerator of the set's properties, with one reference.
  virtual tResultCode enumerate(IEnumStatPropStg** enumerator) = 0;
  virtual tResultCode setTimes(const tSST_Filetime* created, const tSST_Filetime* accessed,
                               const tSST_Filetime* modified) = 0;
  virtual tResultCode setClass(const _GUID& clsid) = 0;
  virtual tResultCode stat(CStatStg* stat) = 0;

 protected:
  ~IStructPropertyStorage() = default;
};

#endif  // I_STRUCT_PROPERTY_STORAGE_H
