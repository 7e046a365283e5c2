// The side-car files of the metadata bridges as assets: the name of an
// asset in its container, the look-up of a side-car by name beside it and
// the making of a new, empty one, through the asset accesses of the store
// that holds them (so a side-car lives wherever its asset does).

#ifndef SIDE_CAR_ASSETS_H
#define SIDE_CAR_ASSETS_H

#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"

// A UTF-16 copy of a text for the length of a call; get() is null when the
// copy could not be made.
class CSideCarText {
 public:
  explicit CSideCarText(const CXString& text);
  ~CSideCarText();
  CSideCarText(const CSideCarText&) = delete;
  CSideCarText& operator=(const CSideCarText&) = delete;

  unsigned short* get() const { return m_units; }

 private:
  unsigned short* m_units = nullptr;
};

// The name of `asset` in its container; 0 when it has none.
int sideCarAssetName(IAssetAccess* asset, CXString* name);

// The asset named `name` in `container` (ID_AssetRelationContains, searched
// from `from`, which may be null); 0 when there is none.
int findSideCar(IAssetAccess* container, const CXString& name, IAssetAccess* from, IAssetAccess** sideCar);

// A new, empty file `name` in `container`, modelled on a temporary asset of
// the manager with that name and the given Macintosh type, creator and
// extension texts (each may be null: none). Fails, leaving nothing, when
// the store cannot give the file that very name.
int createEmptySideCar(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& name, const char* macType,
                       const char* macCreator, const char* extension, IAssetAccess** sideCar);

#endif  // SIDE_CAR_ASSETS_H
