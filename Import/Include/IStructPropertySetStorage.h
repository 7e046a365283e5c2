// IStructPropertySetStorage: the property sets of a compound-file storage
// (the streams whose names begin with U+0005). A storage answers it only
// when it holds at least one such stream.

#ifndef I_STRUCT_PROPERTY_SET_STORAGE_H
#define I_STRUCT_PROPERTY_SET_STORAGE_H

#include "IUnknown.h"

class IStructStorage;

// {F415FBC6-F88C-4B22-9212-3811FA1A5180}
inline constexpr _GUID IID_IStructPropertySetStorage = {
    0xF415FBC6, 0xF88C, 0x4B22, {0x92, 0x12, 0x38, 0x11, 0xFA, 0x1A, 0x51, 0x80}};

class IStructPropertySetStorage : public IUnknown {
 public:
  virtual tResultCode create(const _GUID& fmtid, const _GUID* clsid, unsigned flags, unsigned mode,
                             IUnknown** storage) = 0;
  // The property set `fmtid`.
  virtual tResultCode open(const _GUID& fmtid, unsigned mode, IUnknown** storage) = 0;
  virtual tResultCode del(const _GUID& fmtid) = 0;
  virtual tResultCode enumerate(IUnknown** enumerator) = 0;

 protected:
  ~IStructPropertySetStorage() = default;
};

#endif  // I_STRUCT_PROPERTY_SET_STORAGE_H
