// CAssetCollection and its kinds: sets of assets that are handed around as
// one (the assets inside a container, the assets a user chose), and their
// rendering as location texts. They come with the asset collections; until
// then each operation declared here fails as not implemented (error
// 0x80000001).

#ifndef C_ASSET_COLLECTION_H
#define C_ASSET_COLLECTION_H

#include "CObjectHeap.h"

class CAsset;
class CVelmoraSession;
class CXString;
class IAssetAccess;

class CAssetCollection : public virtual CObjectHeap {
 public:
  // A walk over the collection's assets.
  class CIterator : public virtual CObjectHeap {
   protected:
    CIterator();
  };

  virtual int iterator(CIterator** out);
  // Newline-separated POSIX paths when every asset is a native file, else
  // an XML asset-reference list in the set `setName`.
  int getAsPathOrXMLAssetReferences(const CXString& setName, CXString* out);

 protected:
  CAssetCollection();
};

// A collection of the assets the caller adds.
class CCustomAssetCollection : public CAssetCollection {
 public:
  static int newObject(CVelmoraSession* session, CCustomAssetCollection** out);
  int add(CAsset* asset);

 protected:
  CCustomAssetCollection();
};

// The assets inside a container, enumerated by the set's asset parser.
class CAssetParserAssetCollection : public CAssetCollection {
 public:
  static int newObject(CVelmoraSession* session, const CXString& setName, IAssetAccess* container,
                       CAssetParserAssetCollection** out);

 protected:
  CAssetParserAssetCollection();
};

#endif  // C_ASSET_COLLECTION_H
