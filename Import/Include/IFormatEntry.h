// IFormatEntry, IFormatEntry2: one entry of a filter manager's format list
// (IFilterMgr::getIndFormatEntry), a file format that a filter reads, with
// its state in the asset-handling set's format list. An entry is available
// when it has a filter and a format index in it (not 0xFFFFFFFF); what only
// the filter can tell fails on an unavailable entry (error 85, 0x80000008)
// unless the entry cached it. Texts handed out are new NUL-terminated
// copies, freed with uStringDispose. Every operation returns 0 on success
// and a failing result code otherwise.
//
// The slot order is the interfaces' contract.

#ifndef I_FORMAT_ENTRY_H
#define I_FORMAT_ENTRY_H

#include "IUnknown.h"

class CXString;
class IPlugInModule;

// {59C10FD0-6DAA-11D2-8F32-0000C0E166DC}
inline constexpr _GUID IID_IFormatEntry = {
    0x59C10FD0, 0x6DAA, 0x11D2, {0x8F, 0x32, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {4F49E699-C897-4CD6-BBBB-7A82FC672516}
inline constexpr _GUID IID_IFormatEntry2 = {
    0x4F49E699, 0xC897, 0x4CD6, {0xBB, 0xBB, 0x7A, 0x82, 0xFC, 0x67, 0x25, 0x16}};

class IFormatEntry : public IUnknown {
 public:
  // The filter with one reference; 0x80000008 when the entry has none.
  virtual tResultCode getFilter(IPlugInModule** filter) = 0;
  // The entry's position in the format list when it was made or last set.
  virtual tResultCode getIndex(unsigned int* index) = 0;
  virtual tResultCode setIndex(unsigned int index) = 0;
  // The format's name for people in `language`: language 0, or an
  // unavailable entry, gives the name the saved list keeps; any other
  // language is asked of the filter once and then cached.
  virtual tResultCode getUIName(unsigned int language, unsigned short** name) = 0;
  virtual tResultCode getFilterClassID(_GUID* classID) = 0;
  // The filter's display name in `language`, cached per language.
  virtual tResultCode getFilterName(unsigned int language, unsigned short** name) = 0;
  virtual tResultCode getDefaultExtension(unsigned short** extension) = 0;
  virtual tResultCode getDefaultMacType(unsigned short** type) = 0;
  // Never cached: the filter's answer when available.
  virtual tResultCode getDefaultMacSignature(unsigned short** signature) = 0;
  virtual tResultCode getFormatIndexInFilter(unsigned int* index) = 0;
  // A valid index makes the entry available and refreshes its extension
  // and Mac type from the filter.
  virtual tResultCode setFormatIndexInFilter(unsigned int index) = 0;
  // 1 when available and active, else 0.
  virtual tResultCode getActive(int* active) = 0;
  // 0 always; setting the flag on an unavailable entry records error 6 and
  // leaves it unchanged.
  virtual tResultCode setActive(int active) = 0;
  // 0 when a setup dialog exists (the module's for an entry without format
  // index); 1 without a filter.
  virtual tResultCode hasSetup() = 0;
  // *changed non-zero when the filter's settings changed; the owner's
  // format list is then rebuilt on its next use. 0x80000001 without filter.
  virtual tResultCode showSetupDialog(int* changed) = 0;

 protected:
  ~IFormatEntry() = default;
};

class IFormatEntry2 : public IUnknown {
 public:
  // The stored active flag, whether the entry is available or not.
  virtual tResultCode getActiveOnly(int* active) = 0;
  // 1 when the entry has a filter and a valid format index.
  virtual tResultCode getAvailable(int* available) = 0;
  // Language 0 replaces the name the saved list keeps, any other the
  // cached localised name.
  virtual tResultCode setUIName(unsigned int language, unsigned short* name) = 0;
  // The filter's identifier of the format; empty, with 0, when it has none.
  virtual tResultCode getIdentifier(CXString* identifier) = 0;

 protected:
  ~IFormatEntry2() = default;
};

#endif  // I_FORMAT_ENTRY_H
