// The GeoTIFF tables of a TIFF page, read through libgeotiff (loaded when
// the first such page is read, GeoTiffLibrary.h): the GeoKey
// directory (tag 34735) with its double and ASCII parameters (34736,
// 34737) and the model's tie points, pixel scale or transformation (33922,
// 33550, 34264), taken from the page's directory as stored and handed to
// libgeotiff as its in-memory tags, so that libtiff's process-wide tag
// extenders stay untouched.
//
// Fields: g_fidGeographicProjection, the projected coordinate system's
// name, or the geographic one's for a geographic model;
// g_fidGeographicDatum, the datum's name; g_fidGeoTiffInformation, lines
// of the model type, the coordinate systems, projection, datum and units
// with their EPSG codes, and the four corners and the centre in model
// coordinates and, for a projected model, in degrees of longitude and
// latitude (as listgeo's corner table gives them). Names come from the
// EPSG tables of PROJ behind libgeotiff; user-defined systems are named by
// their citation keys. Labels are the module strings 10300 to 10322.

#ifndef TIFF_IMPORT_GEOTIFF_GEO_TIFF_TABLES_H
#define TIFF_IMPORT_GEOTIFF_GEO_TIFF_TABLES_H

#include "FilterModule.h"
#include "reader/TiffStructure.h"

class IAssetInformation;

// Sets the fields of the page's GeoTIFF tables; 1 when it holds a GeoKey
// directory that libgeotiff reads, 0 (nothing set) otherwise, also when
// the library cannot be loaded. `width` and
// `height` are the page's stored size, whose corners are given.
int geoSetFields(CFilterModule* filter, const CTiffStructure& structure, const CTiffDirectory& directory, u32 width,
                 u32 height, IAssetInformation* info);

#endif  // TIFF_IMPORT_GEOTIFF_GEO_TIFF_TABLES_H
