// One metadata template (CMetadataTemplate.h): not built yet.

#include "CMetadataTemplate.h"

#include "uerErrors.h"

int CMetadataTemplate::createMetadataTemplate(CVelmoraSession*, int, IPack*, CMetadataTemplate**) {
  return uerNoError(int(kcomNotImplemented));
}
