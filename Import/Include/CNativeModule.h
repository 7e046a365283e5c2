// CNativeModule: the class library's handle on one plug-in module, named
// by its class ID (NULL_GUID: the system itself, whose fields are the
// record and category fields). Field list entries (CModuleField.h) keep
// the module they belong to. The handle comes with the native modules;
// until then none is made (error 0x80000001).

#ifndef C_NATIVE_MODULE_H
#define C_NATIVE_MODULE_H

#include "CObjectHeap.h"
#include "OrvanGUID.h"

class CNativeModule : public virtual CObjectHeap {
 public:
  // The handle of module `moduleUID`, with one reference for the caller.
  static int newObject(const _GUID& moduleUID, CNativeModule** out);

 protected:
  CNativeModule();
};

#endif  // C_NATIVE_MODULE_H
