// An asset information in memory that takes every field a filter supports:
// what the fuzz targets and benchmarks that read whole files through a
// filter hand it.

#ifndef FUZZ_FILTER_FIELDS_INFORMATION_H
#define FUZZ_FILTER_FIELDS_INFORMATION_H

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "FilterModule.h"

// Null when the information cannot be made.
inline CInterfacePtr<IAssetInformation> filterFieldsInformation(CFilterModule* filter) {
  CStdSet<_GUID> fields;
  unsigned count = 0;
  filter->countFields(&count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field;
    if (filter->getIndFieldID(i, &field) == kcomSuccess) fields.add(field);
  }
  CInterfacePtr<IAssetInformation> made;
  CMemoryAssetInformation::newObject(fields, &made);
  return made;
}

#endif  // FUZZ_FILTER_FIELDS_INFORMATION_H
