// Asking an engine object for an interface it must answer.

#ifndef QUERY_PART_H
#define QUERY_PART_H

#include "IUnknown.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// `object`'s interface `iid` into *part with a reference; 8016 when there
// is no object or it does not answer (then *part is null).
template <class Interface>
int queryPart(IUnknown* object, const _GUID& iid, Interface** part) {
  *part = nullptr;
  return (object && !comFailed(object->QueryInterface(iid, reinterpret_cast<void**>(part))) && *part) ||
         uerNoError(kdbeErrNoInterface);
}

#endif  // QUERY_PART_H
