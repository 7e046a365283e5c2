// EcwImport: the filter plug-in of ECW images (.ecw). It reads only the
// file's fixed header (ECWParser.h) into the size, resolution, band count,
// compression rate, original size, datum and projection fields; it gives
// no thumbnail and no preview, and it never writes.

#include <cmath>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "ECWParser.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"
#include "uStringUtils.h"

namespace {

// {8FC418EF-F553-4A57-B230-4E4FD4511C71}
constexpr _GUID kEcwImportClass = {0x8FC418EF, 0xF553, 0x4A57, {0xB2, 0x30, 0x4E, 0x4F, 0xD4, 0x51, 0x1C, 0x71}};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfBands, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalWidth, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalHeight, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeographicDatum, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeographicProjection, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCompressionRate, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {{"ecw", 200, "ECW", "", "image/x-ecw"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The largest real whose integer part a signed 64-bit integer holds.
constexpr double kLargestWholeReal = 9223372036854775807.0;

// The decimal text of a real above 0: its integer part, then "," and up to
// five decimals without trailing zeros. Empty for a value not above 0, not
// finite, or too large for a 64-bit integer part.
std::string decimalTextOf(double value) {
  if (!(value > 0) || !std::isfinite(value) || value >= kLargestWholeReal) return std::string();
  const long long whole = (long long)value;
  std::string text = std::to_string(whole);
  if (value > double(whole)) {
    // Below 100000: the fraction is below 1.
    const unsigned fraction = unsigned((value - double(whole)) * 100000);
    if (fraction > 0) {
      std::string decimals = std::to_string(fraction);
      decimals.insert(0, 5 - decimals.size(), '0');
      decimals.erase(decimals.find_last_not_of('0') + 1);
      text += "," + decimals;
    }
  }
  return text;
}

// Sets the string field to the real's decimal text, without asking
// whether it may be set; nothing for a value that has none.
void setFloat64InStringField(double value, const _GUID& field, IAssetInformation* info) {
  const std::string text = decimalTextOf(value);
  if (text.empty()) return;
  unsigned short* units = nullptr;
  if (!CXString(text.c_str()).getNewUString(&units)) return;
  info->setFieldStringValue(field, units);
  uStringDispose(units);
}

class CEcwImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CEcwImport)
 public:
  CEcwImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    u32 width = 0, height = 0;
    u16 bands = 0, ratio = 0;
    double first = 0, second = 0;
    u8 datum[17] = {}, projection[17] = {};
    if (!CECW_Parser::parseECW(asset, &width, &height, &bands, &ratio, &first, &second, datum, projection))
      return kcomFailure;
    info->setFieldRealValue(g_fidHorizontalResolution, kDefaultPixelsPerInch);
    info->setFieldRealValue(g_fidVerticalResolution, kDefaultPixelsPerInch);
    if (bands != 0) info->setFieldIntegerValue(g_fidNumberOfBands, bands);
    if (ratio != 0) info->setFieldRealValue(g_fidAssetCompressionRate, 100.0 - 100.0 / ratio);
    setFieldString(info, g_fidGeographicDatum, CXString(reinterpret_cast<const char*>(datum)));
    setFieldString(info, g_fidGeographicProjection, CXString(reinterpret_cast<const char*>(projection)));
    if (width != 0) info->setFieldRealValue(g_fidWidth, width / kDefaultPixelsPerInch);
    if (height != 0) info->setFieldRealValue(g_fidHeight, height / kDefaultPixelsPerInch);
    setFloat64InStringField(first, g_fidOriginalWidth, info);
    setFloat64InStringField(second, g_fidOriginalHeight, info);
    setFileFormat(info, 0);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess*, unsigned, _GUID, unsigned, unsigned, void**) override {
    return kcomNotImplemented;
  }

  // No setup dialog; the answer leaves `changed` as it was.
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }

 private:
  static bool quickTest(IAssetAccess* asset, unsigned formatIndex) {
    CInterfacePtr<IDataStream> stream;
    return formatIndex == 0 && asset && asset->getDataStream(0, &stream) == kcomSuccess &&
           CECW_Parser::hasSignature(stream);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CEcwImport, kEcwImportClass, "Orvan.Filter.ECW.1", "Orvan ECW Filter", 1, kFilterCategories)
