// Asset collections (CAssetCollection.h): not built yet, so they answer
// nothing.

#include "CAssetCollection.h"

#include "uerErrors.h"

CAssetCollection::CAssetCollection() : CObjectHeap("AssetCollection") {}

CAssetCollection::CIterator::CIterator() : CObjectHeap("AssetCollectionIterator") {}

int CAssetCollection::iterator(CIterator** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CAssetCollection::getAsPathOrXMLAssetReferences(const CXString&, CXString*) {
  return uerNoError(int(kcomNotImplemented));
}

CCustomAssetCollection::CCustomAssetCollection() : CObjectHeap("AssetCollection") {}

int CCustomAssetCollection::newObject(CVelmoraSession*, CCustomAssetCollection** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CCustomAssetCollection::add(CAsset*) { return uerNoError(int(kcomNotImplemented)); }

CAssetParserAssetCollection::CAssetParserAssetCollection() : CObjectHeap("AssetCollection") {}

int CAssetParserAssetCollection::newObject(CVelmoraSession*, const CXString&, IAssetAccess*,
                                           CAssetParserAssetCollection** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}
