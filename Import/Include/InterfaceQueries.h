// What the plug-ins ask of the objects they are handed: an
// interface of an object (null when it does not answer it) and a new text
// one of its operations makes, taken over as a CXString.

#ifndef INTERFACE_QUERIES_H
#define INTERFACE_QUERIES_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IUnknown.h"
#include "uStringUtils.h"

// Null also when the object fails the query but leaves its answer set.
template <class Interface>
CInterfacePtr<Interface> partOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  if (object && object->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) part = nullptr;
  return part;
}

// `call(&units)` must answer 0 with a text; true when it did.
template <class Call>
bool takeText(const Call& call, CXString* text) {
  unsigned short* units = nullptr;
  const bool got = call(&units) == kcomSuccess && units;
  if (got) *text = CXString(units);
  uStringDispose(units);
  return got;
}

#endif  // INTERFACE_QUERIES_H
