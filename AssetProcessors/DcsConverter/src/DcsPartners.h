// Finding the partner files of a DCS 1.0 set: the main file of a plate and
// the plates of a main file, by the names the main file's header gives or
// by the suffixes plate files are named with, in the asset's side-car
// folder.

#ifndef DCS_PARTNERS_H
#define DCS_PARTNERS_H

#include <string>
#include <vector>

#include "IUnknown.h"

class IAssetAccess;

// Name suffixes, compared ignoring case; an empty entry stands for the
// bare base name.
typedef std::vector<const char*> tDcsSuffixes;

extern const tDcsSuffixes g_dcsMainSuffixes;
// Cyan, magenta, yellow and black, in the order of eDcsPlate.
extern const tDcsSuffixes g_dcsPlateSuffixes[4];
extern const tDcsSuffixes g_dcsAnyPlateSuffixes;

// *isPlate: the asset's name ends with a plate suffix and is more than
// it. The result is that of the name query.
tResultCode checkSeparationFile(IAssetAccess* asset, int* isPlate);

// The asset named `name` in `folder`, with one reference, looked up
// related to `near` (which may be null); 0x80000008 when there is none.
tResultCode dcsFindInFolder(IAssetAccess* folder, IAssetAccess* near, const std::string& name, IAssetAccess** out);

// The partner of `asset` in its side-car folder, with one reference: the
// file `headerName` names, when it is a plain name other than the asset's
// own and is found; else the first of the names made by replacing the
// first suffix of `suffixes` that ends the asset's name with each entry of
// `replacements`. Module error 51012 and 0x80000008 when none is found.
tResultCode mapAssetByName(IAssetAccess* asset, const std::string& headerName, const tDcsSuffixes& suffixes,
                           const tDcsSuffixes& replacements, IAssetAccess** partner);

// The name of the ZIP file a set is packed into: the main file's original
// name without its extension, and ".zip".
std::string dcsZipName(IAssetAccess* main);

#endif  // DCS_PARTNERS_H
