// IComponentRegistry: the interface through which modules register their
// classes with the component registry (comRegistry.h), and through which
// anyone may list the classes of a component category.
//
// The registry's object is a process-wide static: its AddRef and Release
// only count, and it answers no QueryInterface.

#ifndef I_COMPONENT_REGISTRY_H
#define I_COMPONENT_REGISTRY_H

#include "IUnknown.h"

class osFileSpec;

// A GUID's text form in braces: 38 characters and a NUL.
constexpr unsigned kcomGUIDTextSize = 39;

class IComponentRegistry : public IUnknown {
 public:
  // Reads the braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  // (hexadecimal digits of either case) from the first 38 characters of
  // `text`: 1, or 0 leaving *out alone when the text is shorter, a brace or
  // hyphen is misplaced or another character appears.
  virtual int stringToGUID(char* text, _GUID* out) = 0;
  // Writes the upper-case braced text form into `out`, which holds at
  // least kcomGUIDTextSize bytes.
  virtual void GUIDtoString(_GUID guid, char* out) = 0;
  // Registers the class `clsid` of the module at `module` with its
  // `categoryCount` categories; the first GUID list is not used, and the
  // ProgID and description are not kept. A class registered before keeps
  // its first registration.
  virtual tResultCode registerComponent(const osFileSpec* module, const _GUID& clsid, const char* progID,
                                        const char* description, unsigned count1, const _GUID* list1,
                                        unsigned categoryCount, const _GUID* categories) = 0;
  // Forgets the class; the ProgID is not used.
  virtual tResultCode unregisterComponent(const _GUID& clsid, const char* progID) = 0;
  // The classes of `category`, as comregGetComponentsOfCategory lists them.
  virtual tResultCode getComponentsOfCategory(const _GUID& category, _GUID* out, unsigned capacity, unsigned* returned,
                                              unsigned* total) = 0;

 protected:
  ~IComponentRegistry() = default;
};

#endif  // I_COMPONENT_REGISTRY_H
