// Asset tags (CCatalogerAssetTag.h): not built yet, so none is made.

#include "CCatalogerAssetTag.h"

#include "uerErrors.h"

int CCatalogerAssetTag::newObject(const CXString&, const CXString&, CCatalog*, CItem*, int, tCatalogerAssetTagPurpose,
                                  CCataloger*, const CStdSet<_GUID>*, const _GUID&, void** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}
