// The side-car files of the metadata bridges as assets: the name of an
// asset in its container, the look-up of a side-car by name beside it and
// the making of a new, empty one, through the asset accesses of the store
// that holds them (so a side-car lives wherever its asset does).

#ifndef SIDE_CAR_ASSETS_H
#define SIDE_CAR_ASSETS_H

#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"

class IDataStream;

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

// Writes `size` bytes as the whole content of `stream`, from position 0,
// and flushes it. The caller hands over bytes that are complete, so the
// stream is emptied only once there is something whole to put in.
int replaceStreamContent(IDataStream* stream, const unsigned char* bytes, u32 size);
// Replaces the side-car's content with `size` bytes. A file side-car
// (IUnixFileAssetAccess2) is replaced through a new file beside it that
// takes its name once written and flushed, keeping its mode and owner, so
// a crash leaves the old or the new content whole; other stores' side-cars
// are written through their data stream (mode 1) as replaceStreamContent
// does.
int replaceSideCarContent(IAssetAccess* sideCar, const unsigned char* bytes, u32 size);

#endif  // SIDE_CAR_ASSETS_H
