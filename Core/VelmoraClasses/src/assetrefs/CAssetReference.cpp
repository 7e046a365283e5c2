// Asset references (CAssetReference.h): not built yet, so they answer
// nothing.

#include "CAssetReference.h"

#include "uerErrors.h"

CAssetReference::CAssetReference() : CObjectHeap("AssetReference") {}

int CAssetReference::newObject(CVelmoraSession*, CItem*, const _GUID&, const CXString&, CAssetReference** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CAssetReference::newObject(CVelmoraSession*, const CXString&, const CXString&, CAssetReference** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CAssetReference::newObject(CVelmoraSession*, CAsset*, int, const CXString&, CAssetReference** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CAssetReference::hasValue(int*) { return uerNoError(int(kcomNotImplemented)); }

int CAssetReference::getCoreValue(CStdArray<unsigned char>*) { return uerNoError(int(kcomNotImplemented)); }

int CAssetReference::getAsset(int, int, int, CAsset**) { return uerNoError(int(kcomNotImplemented)); }

int CAssetReference::newObject(CVelmoraSession*, CCatalog*, const CStdArray<unsigned char>&, const CXString&,
                               CAssetReference**) {
  return uerNoError(int(kcomNotImplemented));
}

int CAssetReference::countLevels(unsigned*) { return uerNoError(int(kcomNotImplemented)); }

int CAssetReference::replaceHostAssetReference(CAssetReference*, CAssetReference*) {
  return uerNoError(int(kcomNotImplemented));
}
