// libgeotiff, loaded when the filter first meets a page with a GeoKey
// directory rather than linked (platform/libraryOnFirstUse.h): it pulls in
// PROJ with its SQLite database, and through PROJ's network support curl,
// LDAP, SSH and HTTP/2, none of which a page without GeoTIFF tables uses,
// while every cataloging process loads the plug-in to register it. It is
// opened by the file name that Debian 12 ships, libgeotiff.so.5.
#ifndef TIFF_IMPORT_GEOTIFF_GEO_TIFF_LIBRARY_H
#define TIFF_IMPORT_GEOTIFF_GEO_TIFF_LIBRARY_H

#include <geotiff/geo_normalize.h>
#include <geotiff/geo_simpletags.h>
#include <geotiff/geotiff.h>

#include "platform/libraryOnFirstUse.h"

// The calls the GeoTIFF tables (GeoTiffTables.h) make.
#define GEOTIFF_CALLS(CALL)               \
  CALL(geotiff, ST_Create)                \
  CALL(geotiff, ST_Destroy)               \
  CALL(geotiff, ST_SetKey)                \
  CALL(geotiff, GTIFNewSimpleTags)        \
  CALL(geotiff, GTIFFree)                 \
  CALL(geotiff, GTIFAllocDefn)            \
  CALL(geotiff, GTIFFreeDefn)             \
  CALL(geotiff, GTIFGetDefn)              \
  CALL(geotiff, GTIFFreeMemory)           \
  CALL(geotiff, GTIFKeyGetASCII)          \
  CALL(geotiff, GTIFGetPROJContext)       \
  CALL(geotiff, GTIFGetPCSInfoEx)         \
  CALL(geotiff, GTIFGetProjTRFInfoEx)     \
  CALL(geotiff, GTIFGetGCSInfoEx)         \
  CALL(geotiff, GTIFGetDatumInfoEx)       \
  CALL(geotiff, GTIFGetUOMLengthInfoEx)   \
  CALL(geotiff, GTIFGetUOMAngleInfoEx)    \
  CALL(geotiff, GTIFImageToPCS)           \
  CALL(geotiff, GTIFProj4ToLatLong)

struct tGeoTiffCalls {
  GEOTIFF_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null, every time,
// when the library cannot be had (the reason in *message when not null).
const tGeoTiffCalls* geoTiffCalls(CXString* message);

#endif  // TIFF_IMPORT_GEOTIFF_GEO_TIFF_LIBRARY_H
