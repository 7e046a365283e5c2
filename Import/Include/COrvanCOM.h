// The component framework: the process-wide singleton through which objects
// are created by class ID (through the component registry, comRegistry.h),
// new GUIDs are made, and each thread's current error object is kept.
//
// The framework runs from the first comInit to the comExit that matches
// the last one; comGetFramework is null outside that window, and callers
// that may run outside it test for null. Hosts start and stop it from their
// start-up and shut-down threads.
//
// A thread's current error object is the first error it raised that nobody
// has taken yet (uerErrors.h records errors through it): SetErrorInfo keeps
// the first and refuses the others until GetErrorInfo takes it.

#ifndef C_ORVAN_COM_H
#define C_ORVAN_COM_H

#include "IUnknown.h"

class IOrvanErrorInfo;

class COrvanCOM {
 public:
  COrvanCOM() = default;
  COrvanCOM(const COrvanCOM&) = delete;
  COrvanCOM& operator=(const COrvanCOM&) = delete;
  virtual ~COrvanCOM();

  // There are no threading models: each returns 0, CoUninitialize does
  // nothing.
  tResultCode CoInitialize();
  tResultCode CoInitializeEx(int multiThreaded);
  void CoUninitialize();

  // Creates an object of class `clsid` and answers its interface `iid` in
  // *out (comregCreateInstance).
  tResultCode CoCreateInstance(const _GUID& clsid, const _GUID& iid, void** out);
  // A new random UUID from the system's generator; returns 0.
  tResultCode CoCreateGuid(_GUID* out);

  // A new, empty error object of class CLSID_OrvanError.
  tResultCode CreateErrorInfo(IOrvanErrorInfo** out);
  // Takes the calling thread's current error object: its reference passes
  // to the caller and the slot is empty afterwards. kcomFailure and null
  // when the slot is empty.
  tResultCode GetErrorInfo(IOrvanErrorInfo** out);
  // Makes `info` the thread's current error object with a reference of the
  // slot's own. A silent thread (error mode 2) stores nothing and returns 0;
  // a thread that holds an error already keeps it and returns kcomFailure.
  // REQUIRES: info is not null.
  tResultCode SetErrorInfo(IOrvanErrorInfo* info);
};

extern "C" {

// Starts the framework, or counts one more user: 1 on success. Every call
// is matched by one comExit, also a failed one.
int comInit();
// Counts a user off (comregExit); the last one destroys the framework.
void comExit();
COrvanCOM* comGetFramework();

}  // extern "C"

#endif  // C_ORVAN_COM_H
