// The write-back of a camera raw file: the record's values go into the
// raw's XMP side-car, never into the raw, which stays as the camera wrote
// it. The side-car is the one the XMP side-car bridge pairs with the raw
// (IMG_0001.NEF and IMG_0001.xmp beside it), which reads it back as the
// raw's XMP when the raw is cataloged again; the bridge makes it when it
// is missing. The XMP filter writes the values into a copy of its packet
// (a new packet for a new side-car), and the new packet replaces the old
// one only once whole: a side-car on disk is written beside itself and
// moved over the old one (ReplacedFile.h), so that a side-car is never
// left half written, and a new side-car that could not be filled is
// removed again.

#ifndef RAW_CAMERA_IMPORT_SIDECAR_RAW_SIDE_CAR_H
#define RAW_CAMERA_IMPORT_SIDECAR_RAW_SIDE_CAR_H

#include "IUnknown.h"

class CFilterModule;
class IAssetAccess;
class IAssetInformation;

// The plug-in's error for a side-car that cannot be had or written; the
// side-car's path or name and the reason are its parameter.
inline constexpr int kRawErrorSideCar = 8001;

// Writes `info` into the side-car of `raw` through `filter`'s XMP
// sub-filter, the side-car found or made through the XMP side-car bridge
// of `host` (the filter's host, an IAssetStoreMgr). 0; 0x80000008 with
// error 8001 when there is no bridge or side-car, or the new packet cannot
// be made or written; 0x80000008 with no error when the XMP filter had
// nothing to write. The side-car is left as it was on failure.
tResultCode rawWriteSideCar(CFilterModule* filter, IUnknown* host, IAssetAccess* raw, IAssetInformation* info);

#endif  // RAW_CAMERA_IMPORT_SIDECAR_RAW_SIDE_CAR_H
