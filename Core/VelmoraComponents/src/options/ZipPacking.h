// Packing files into a ZIP archive with the ZIP packer of the local
// session's default application environment, as the backups do.

#ifndef ZIP_PACKING_H
#define ZIP_PACKING_H

#include "CXString.h"

class IAssetAccessCollection2;

// Adds `inputs` to the archive `zipName` in `destinationFolder` (an archive
// of that name keeps its entries): 1, or 0 with the error of the step that
// failed recorded (20 for a packer module without IAssetPackaging).
int packWithZipPacker(IAssetAccessCollection2* inputs, const CXString& destinationFolder, const CXString& zipName);

#endif  // ZIP_PACKING_H
