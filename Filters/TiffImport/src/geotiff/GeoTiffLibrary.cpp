// Loading libgeotiff on first use (GeoTiffLibrary.h).

#include "geotiff/GeoTiffLibrary.h"

const tGeoTiffCalls* geoTiffCalls(CXString* message) {
  static CLibraryCalls<tGeoTiffCalls> calls(
      LIBRARY_LOAD_ONE(tGeoTiffCalls, GEOTIFF_CALLS, geotiff, "GeoTIFF", "libgeotiff.so.5"),
      "The GeoTIFF library could not be loaded");
  return calls.get(message);
}
