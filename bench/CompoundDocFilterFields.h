// The fields the compound-document filter's benchmarks have it read: every
// field of its table but the thumbnail, whose icon no reader beside it
// makes.

#ifndef BENCH_COMPOUND_DOC_FILTER_FIELDS_H
#define BENCH_COMPOUND_DOC_FILTER_FIELDS_H

#include "CStdSet.h"
#include "CompoundDocImport.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"

inline CStdSet<_GUID> fieldsWithoutThumbnail(CCompoundDocImport* filter) {
  CStdSet<_GUID> fields;
  IFieldSupport* support = static_cast<IFieldSupport*>(filter->GetInterface(IID_IFieldSupport));
  unsigned count = 0;
  support->countFields(&count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field{};
    if (support->getIndFieldID(i, &field) == kcomSuccess && field != g_fidThumbnail) fields.add(field);
  }
  return fields;
}

#endif  // BENCH_COMPOUND_DOC_FILTER_FIELDS_H
