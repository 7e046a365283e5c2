// IFormatEntry, IFormatEntry2: one entry of a filter manager's format list
// (IFilterMgr::getIndFormatEntry), a file format that a filter reads, with
// its state in the asset-handling set's format list. Texts handed out are
// new NUL-terminated copies, freed with uStringDispose. Every operation
// returns 0 on success and a failing result code otherwise.

#ifndef I_FORMAT_ENTRY_H
#define I_FORMAT_ENTRY_H

#include "IUnknown.h"

class CXString;

// {C00C0F84-38D1-49B0-8B19-12373E0262F3}
inline constexpr _GUID IID_IFormatEntry = {
    0xC00C0F84, 0x38D1, 0x49B0, {0x8B, 0x19, 0x12, 0x37, 0x3E, 0x02, 0x62, 0xF3}};
// {880C53EE-2345-4B86-B9F4-BB147A2738B4}
inline constexpr _GUID IID_IFormatEntry2 = {
    0x880C53EE, 0x2345, 0x4B86, {0xB9, 0xF4, 0xBB, 0x14, 0x7A, 0x27, 0x38, 0xB4}};

class IFormatEntry : public IUnknown {
 public:
  // The format's name for people in `language`.
  virtual tResultCode getUIName(unsigned int language, unsigned short** name) = 0;
  virtual tResultCode getDefaultExtension(unsigned short** extension) = 0;
  virtual tResultCode getDefaultMacType(unsigned short** type) = 0;
  // 0 when the entry has no filter or the filter lacks the format, else the
  // entry's active flag.
  virtual tResultCode getActive(int* active) = 0;
  virtual tResultCode getFormatIndexInFilter(unsigned int* index) = 0;
  virtual tResultCode getFilterClassID(_GUID* classID) = 0;
  // 0 when the filter has a setup dialog for the format (or, for an entry
  // without format index, the module has one); failing when the entry has
  // no filter.
  virtual tResultCode hasSetup() = 0;

 protected:
  ~IFormatEntry() = default;
};

class IFormatEntry2 : public IUnknown {
 public:
  // The stored active flag, whatever the filter.
  virtual tResultCode getActiveOnly(int* active) = 0;
  // Whether the entry has a filter and a valid format index.
  virtual tResultCode getAvailable(int* available) = 0;
  // The filter's identifier of the format; empty when it has none.
  virtual tResultCode getIdentifier(CXString* identifier) = 0;

 protected:
  ~IFormatEntry2() = default;
};

#endif  // I_FORMAT_ENTRY_H
