// CAssetHelper: the asset-level operations that items, assets, the
// cataloger and asset actions share, on the stores' asset accesses: names,
// the content digest, creating, copying and moving an asset into a
// container, check-in and undoing a check-out, and the side-car rules.
//
// A side-car belongs to an asset without being part of it: the metadata file
// a metadata bridge keeps beside it, or a colour plate of a DCS image. The
// helper knows no side-car format; it asks the modules of the asset-handling
// set, in a fixed order, with error reporting switched off, and passes over
// a module that gives none.
//
// Operations answer 1 or 0; the stores' failures stand as their errors.

#ifndef C_ASSET_HELPER_H
#define C_ASSET_HELPER_H

#include "CStdPtrVector.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CAppEnv;
class CVelmoraSession;
class CXString;
class IAssetAccess;

class CAssetHelper {
 public:
  CAssetHelper() = delete;

  // Called by workOnSideCars for each side-car, with the target's
  // corresponding side-car when a target was given (else null).
  typedef void (*tSideCarProc)(void* context, IAssetAccess* sideCar, IAssetAccess* targetSideCar);

  // ---- Names and content

  // The asset's original name (IAssetAccess2) when the store keeps one,
  // else its name in its container.
  static int getOriginalName(IAssetAccess* asset, CXString* name);
  static int getIAssetAccessName(IAssetAccess* asset, CXString* name);
  // The MD5 digest of the data stream as 32 lower-case hexadecimal digits;
  // `digest` is unchanged on failure.
  static int buildIAssetAccessContentMD5(IAssetAccess* asset, CXString* digest);
  // Where the asset's side-cars live: its external metadata container, else
  // its container.
  static int getSideCarContainer(IAssetAccess* asset, IAssetAccess** container);

  // ---- Creating, copying, moving (`session` may be null)

  // A new asset in `container` made after `model`; with `useModelFolder`
  // inside a new folder made after the model's own container.
  static int createContainedAsset(CVelmoraSession* session, IAssetAccess* container, IAssetAccess* model,
                                  int useModelFolder, IAssetAccess** out);
  // Copies (moves) `source` to `destination`, or, with `isContainer`, to a
  // new asset created in it first. A failed copy or move deletes the
  // target. `out` may be null.
  static int copyIAssetAccess(CVelmoraSession* session, IAssetAccess* destination, int isContainer,
                              IAssetAccess* source, IAssetAccess** out);
  static int moveIAssetAccess(CVelmoraSession* session, IAssetAccess* destination, int isContainer,
                              IAssetAccess* source, IAssetAccess** out);

  // ---- Versions

  // Checks `workingCopy` in as a new version of `versioned`; without
  // `keepWorkingCopy` the working copy is deleted afterwards.
  static int checkinIAssetAccess(IAssetAccess* versioned, IAssetAccess* workingCopy, u32 version,
                                 const CXString& loginName, const CXString& comment, int keepWorkingCopy);
  // `workingCopy` may be null; its deletion does not change the result.
  static int undoCheckoutIAssetAccess(IAssetAccess* versioned, IAssetAccess* workingCopy, const CXString& text,
                                      int keepWorkingCopy);

  // ---- Side-cars

  // The side-car that `module` gives for `asset` (with `external`, through
  // IExternalMetadata when the module answers it, else as its conversion
  // with `command`), and with a target the target's side-car of the same
  // name. `command`, `target` and `targetSideCar` may be null.
  static int getSideCarAsset(CAppEnv* env, const _GUID& module, IAssetAccess* asset, IAssetAccess* target,
                             const char* command, int external, u32 version, IAssetAccess** sideCar,
                             IAssetAccess** targetSideCar);
  // Calls `proc` for every side-car: the DCS plates, the four metadata
  // bridges, then the manager's other modules in its order. Always 1.
  static int workOnSideCars(CAppEnv* env, IAssetAccess* asset, IAssetAccess* target, u32 version, tSideCarProc proc,
                            void* context);
  // 1 when `asset` is itself the side-car of another asset.
  static int isSideCarAsset(CAppEnv* env, IAssetAccess* asset);
  // Appends every side-car of `asset`, with a reference, to `out`.
  static int getAllSideCars(CAppEnv* env, IAssetAccess* asset, CStdPtrVector<IAssetAccess*>* out);
  // Copies the source's side-cars next to the destination: into it with
  // `isContainer`, else into its side-car container; `out` receives the
  // copies.
  static int copySideCars(CAppEnv* env, IAssetAccess* destination, int isContainer, IAssetAccess* source,
                          CStdPtrVector<IAssetAccess*>* out);
  // Both always 1; the first is the second for version 0.
  static int deleteSideCars(CAppEnv* env, IAssetAccess* asset);
  static int deleteSideCars(CAppEnv* env, IAssetAccess* asset, u32 version);
  // The version operations applied to the side-cars of `versioned`, whose
  // counterparts beside the working copy are found by name.
  static int checkoutSideCars(CAppEnv* env, IAssetAccess* folder, IAssetAccess* versioned, const CXString& text);
  static int checkinSideCars(CAppEnv* env, IAssetAccess* versioned, IAssetAccess* workingCopy, u32 version,
                             const CXString& loginName, const CXString& comment, int keepWorkingCopy,
                             CStdPtrVector<IAssetAccess*>* checkedIn);
  static int undoCheckoutSideCars(CAppEnv* env, IAssetAccess* versioned, IAssetAccess* workingCopy,
                                  const CXString& text, int keepWorkingCopy);
};

#endif  // C_ASSET_HELPER_H
