// The GeoTIFF tables of a TIFF page (GeoTiffTables.h).

#include "geotiff/GeoTiffTables.h"

#include <geotiff/geovalues.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "FieldIdentifiers.h"
#include "geotiff/GeoTiffLibrary.h"
#include "reader/TiffImageFields.h"

namespace {

// The library's calls; only used once geoSetFields has loaded them.
const tGeoTiffCalls& geo() { return *geoTiffCalls(nullptr); }

constexpr u16 kModelPixelScale = 33550;
constexpr u16 kModelTiepoint = 33922;
constexpr u16 kModelTransformation = 34264;
constexpr u16 kGeoKeyDirectory = 34735;
constexpr u16 kGeoDoubleParams = 34736;
constexpr u16 kGeoAsciiParams = 34737;
// No table of a real file comes near this.
constexpr u64 kLargestTable = u64(1) << 20;

// The labels of the information's lines.
enum : unsigned {
  kModelLabel = 10300,
  kProjectedLabel = 10301,
  kProjectionLabel = 10302,
  kGeographicLabel = 10303,
  kDatumLabel = 10304,
  kLinearUnitsLabel = 10305,
  kAngularUnitsLabel = 10306,
  kUpperLeftLabel = 10307,
  kLowerLeftLabel = 10308,
  kUpperRightLabel = 10309,
  kLowerRightLabel = 10310,
  kCenterLabel = 10311,
  kProjectedModel = 10320,
  kGeographicModel = 10321,
  kGeocentricModel = 10322,
};

struct tSimpleTagsFree {
  void operator()(ST_TIFF* tags) const { geo().ST_Destroy(tags); }
};
struct tGeoTiffFree {
  void operator()(GTIF* geoTiff) const { geo().GTIFFree(geoTiff); }
};
struct tDefinitionFree {
  void operator()(GTIFDefn* definition) const { geo().GTIFFreeDefn(definition); }
};

// Copies the tag's values into libgeotiff's tags in the host's order;
// false when the page stores it in another type or beyond the limit.
bool addTag(const CTiffStructure& structure, const CTiffDirectory& directory, u16 tag, ST_TIFF* tags) {
  const tTiffEntry* entry = directory.find(tag);
  std::vector<u8> value;
  if (!entry || entry->count == 0 || entry->count > kLargestTable ||
      !structure.readValue(*entry, kLargestTable, &value)) {
    return false;
  }
  const bool big = structure.header().bigEndian;
  CByteReader reader(value.data(), value.size());
  switch (entry->type) {
    case kTiffShort: {
      std::vector<u16> shorts(size_t(entry->count));
      for (u16& number : shorts) number = reader.read16(big);
      return reader.ok() && geo().ST_SetKey(tags, tag, int(shorts.size()), STT_SHORT, shorts.data());
    }
    case kTiffDouble: {
      std::vector<double> doubles(size_t(entry->count));
      for (double& number : doubles) number = std::bit_cast<double>(reader.read64(big));
      return reader.ok() && geo().ST_SetKey(tags, tag, int(doubles.size()), STT_DOUBLE, doubles.data());
    }
    case kTiffAscii:
      if (value.back() != 0) value.push_back(0);
      return geo().ST_SetKey(tags, tag, int(value.size()), STT_ASCII, value.data());
    default:
      return false;
  }
}

// A name of libgeotiff's, freed.
std::string taken(char* name) {
  std::string text = name ? name : "";
  if (name) geo().GTIFFreeMemory(name);
  return text;
}

std::string citation(GTIF* geoTiff, geokey_t key) {
  char text[512] = {};
  return geo().GTIFKeyGetASCII(geoTiff, key, text, sizeof text) > 0 ? std::string(text) : std::string();
}

// The names of a definition's parts.
struct tNames {
  std::string projected, projection, geographic, datum, linearUnits, angularUnits;
};

bool isCode(short code) { return code > 0 && code != KvUserDefined; }

tNames namesOf(GTIF* geoTiff, const GTIFDefn& definition) {
  int ownContext = 0;
  void* const context = geo().GTIFGetPROJContext(geoTiff, 1, &ownContext);
  tNames names;
  char* name = nullptr;
  short projection = 0, units = 0, geographic = 0, datum = 0, meridian = 0, ellipsoid = 0;
  double factor = 0, parameters[7] = {};
  if (isCode(definition.PCS) &&
      geo().GTIFGetPCSInfoEx(context, definition.PCS, &name, &projection, &units, &geographic)) {
    names.projected = taken(name);
  } else {
    names.projected = citation(geoTiff, PCSCitationGeoKey);
    if (names.projected.empty()) names.projected = citation(geoTiff, GTCitationGeoKey);
  }
  if (isCode(definition.ProjCode) &&
      geo().GTIFGetProjTRFInfoEx(context, definition.ProjCode, &name, &projection, parameters)) {
    names.projection = taken(name);
  }
  if (isCode(definition.GCS) && geo().GTIFGetGCSInfoEx(context, definition.GCS, &name, &datum, &meridian, &units)) {
    names.geographic = taken(name);
  } else {
    names.geographic = citation(geoTiff, GeogCitationGeoKey);
  }
  if (isCode(definition.Datum) && geo().GTIFGetDatumInfoEx(context, definition.Datum, &name, &ellipsoid)) {
    names.datum = taken(name);
  }
  if (isCode(definition.UOMLength) && geo().GTIFGetUOMLengthInfoEx(context, definition.UOMLength, &name, &factor)) {
    names.linearUnits = taken(name);
  }
  if (isCode(definition.UOMAngle) && geo().GTIFGetUOMAngleInfoEx(context, definition.UOMAngle, &name, &factor)) {
    names.angularUnits = taken(name);
  }
  return names;
}

class CInformationLines {
 public:
  explicit CInformationLines(CFilterModule* filter) : m_filter(filter) {}

  void add(unsigned label, const std::string& value) {
    if (value.empty()) return;
    if (!m_text.empty()) m_text += "\n";
    m_text += tiffModuleString(m_filter, label).getUTF8String() + ": " + value;
  }
  void add(unsigned label, short code, const std::string& name) {
    if (!isCode(code)) return add(label, name);
    add(label, std::to_string(code) + (name.empty() ? "" : " (" + name + ")"));
  }
  const std::string& text() const { return m_text; }

 private:
  CFilterModule* const m_filter;
  std::string m_text;
};

std::string modelName(CFilterModule* filter, short model) {
  unsigned name = 0;
  if (model == ModelTypeProjected) name = kProjectedModel;
  if (model == ModelTypeGeographic) name = kGeographicModel;
  if (model == ModelTypeGeocentric) name = kGeocentricModel;
  return name ? tiffModuleString(filter, name).getUTF8String() : std::string();
}

// A corner in model coordinates, and in degrees for a projected model.
std::string corner(GTIF* geoTiff, GTIFDefn* definition, double x, double y) {
  if (!geo().GTIFImageToPCS(geoTiff, &x, &y)) return std::string();
  char text[160];
  if (definition->Model != ModelTypeProjected) {
    snprintf(text, sizeof text, "%.7f, %.7f", x, y);
    return text;
  }
  double longitude = x, latitude = y;
  if (geo().GTIFProj4ToLatLong(definition, 1, &longitude, &latitude)) {
    snprintf(text, sizeof text, "%.3f, %.3f (%.7f, %.7f)", x, y, longitude, latitude);
  } else {
    snprintf(text, sizeof text, "%.3f, %.3f", x, y);
  }
  return text;
}

}  // namespace

int geoSetFields(CFilterModule* filter, const CTiffStructure& structure, const CTiffDirectory& directory, u32 width,
                 u32 height, IAssetInformation* info) {
  if (!directory.find(kGeoKeyDirectory) || !geoTiffCalls(nullptr)) return 0;
  const std::unique_ptr<ST_TIFF, tSimpleTagsFree> tags(geo().ST_Create());
  if (!tags || !addTag(structure, directory, kGeoKeyDirectory, tags.get())) return 0;
  for (const u16 tag : {kGeoDoubleParams, kGeoAsciiParams, kModelPixelScale, kModelTiepoint, kModelTransformation}) {
    addTag(structure, directory, tag, tags.get());
  }
  const std::unique_ptr<GTIF, tGeoTiffFree> geoTiff(geo().GTIFNewSimpleTags(tags.get()));
  const std::unique_ptr<GTIFDefn, tDefinitionFree> definition(geo().GTIFAllocDefn());
  if (!geoTiff || !definition || !geo().GTIFGetDefn(geoTiff.get(), definition.get()) || !definition->DefnSet) return 0;
  const tNames names = namesOf(geoTiff.get(), *definition);
  const bool projected = definition->Model == ModelTypeProjected;
  CInformationLines lines(filter);
  lines.add(kModelLabel, modelName(filter, definition->Model));
  if (projected) {
    lines.add(kProjectedLabel, definition->PCS, names.projected);
    lines.add(kProjectionLabel, definition->ProjCode, names.projection);
  }
  lines.add(kGeographicLabel, definition->GCS, names.geographic);
  lines.add(kDatumLabel, definition->Datum, names.datum);
  if (projected) lines.add(kLinearUnitsLabel, definition->UOMLength, names.linearUnits);
  lines.add(kAngularUnitsLabel, definition->UOMAngle, names.angularUnits);
  const double right = width, bottom = height;
  lines.add(kUpperLeftLabel, corner(geoTiff.get(), definition.get(), 0, 0));
  lines.add(kLowerLeftLabel, corner(geoTiff.get(), definition.get(), 0, bottom));
  lines.add(kUpperRightLabel, corner(geoTiff.get(), definition.get(), right, 0));
  lines.add(kLowerRightLabel, corner(geoTiff.get(), definition.get(), right, bottom));
  lines.add(kCenterLabel, corner(geoTiff.get(), definition.get(), right / 2, bottom / 2));
  filter->setFieldString(info, g_fidGeoTiffInformation, CXString(lines.text().c_str()));
  filter->setFieldString(info, g_fidGeographicProjection,
                         CXString((projected ? names.projected : names.geographic).c_str()));
  filter->setFieldString(info, g_fidGeographicDatum, CXString(names.datum.c_str()));
  return 1;
}
