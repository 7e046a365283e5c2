// What the tests of the TIFF and EXIF filters share
// (ExifFilterTestSupport.h).

#include "ExifFilterTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

const std::pair<const _GUID*, const char*> kMapFields[] = {
    {&g_fidCameraManufacturer, "manufacturer"},
    {&g_fidCameraModel, "model"},
    {&g_fidCreatingSoftware, "software"},
    {&g_fidImageOrientation, "orientation"},
    {&g_fidLensModel, "lens"},
    {&g_fidFlashFired, "flash"},
    {&g_fidDateCaptured, "date captured"},
    {&g_fidDateTimeOriginal, "date original"},
    {&g_fidDateTimeDigitized, "date digitized"},
    {&g_fidExposureTime, "exposure time"},
    {&g_fidFNumber, "f-number"},
    {&g_fidExposureBias, "exposure bias"},
    {&g_fidFocalLength, "focal length"},
    {&g_fidFocalLength35mmFilm, "focal length 35 mm"},
    {&g_fidISOSpeed, "ISO speed"},
    {&g_fidUserComment, "user comment"},
    {&g_fidGPSLatitude, "latitude"},
    {&g_fidGPSLongitude, "longitude"},
    {&g_fidGPSAltitude, "altitude"},
};

}  // namespace

CStreamAsset::CStreamAsset(const std::string& bytes) : CTestCounted(IID_IUnknown) {
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&m_stream));
  EXPECT_EQ(kcomSuccess, m_stream->write(bytes.data(), bytes.size()));
}

CStreamAsset::CStreamAsset(IDataStream* stream) : CTestCounted(IID_IUnknown), m_stream(stream) {}

std::string CStreamAsset::bytes() {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, m_stream->getSize(&size));
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, m_stream->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, m_stream->read(bytes.data(), size));
  }
  return bytes;
}

tResultCode CStreamAsset::getDataStream(int, IDataStream** out) {
  m_stream->setPos(0);
  m_stream->AddRef();
  *out = m_stream;
  return kcomSuccess;
}

void TiffImportPlugIn::SetUp() {
  InstalledLocales::SetUp();
  // EXIF dates are local times: a zone away from UTC shows that they are
  // taken so.
  setenv("TZ", "America/New_York", 1);
  tzset();
  const osFileSpec plugIn(TIFF_IMPORT_MODULE);
  ASSERT_EQ(1, comregRegisterModule(&plugIn));
}

tResultCode TiffImportPlugIn::createInstance(const _GUID& classID, const _GUID& iid, void** out) {
  return comGetFramework()->CoCreateInstance(classID, iid, out);
}

CInterfacePtr<IAssetInformation> exifInformation(const std::vector<const _GUID*>& refused) {
  CStdSet<_GUID> fields;
  for (const auto& [field, name] : kMapFields) {
    if (std::find(refused.begin(), refused.end(), field) == refused.end()) fields.add(*field);
  }
  CInterfacePtr<IAssetInformation> info;
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
  return info;
}

std::optional<std::string> stringField(IAssetInformation* info, const _GUID& field) {
  unsigned short* text = nullptr;
  if (info->getFieldStringValue(field, &text) != kcomSuccess || !text) return std::nullopt;
  const std::string utf8 = CXString(text).getUTF8String();
  uStringDispose(text);
  return utf8;
}

std::optional<double> realField(IAssetInformation* info, const _GUID& field) {
  double value = 0;
  if (info->getFieldRealValue(field, &value) != kcomSuccess) return std::nullopt;
  return value;
}

std::optional<unsigned> dateField(IAssetInformation* info, const _GUID& field) {
  unsigned value = 0;
  if (info->getFieldDateValue(field, &value) != kcomSuccess) return std::nullopt;
  return value;
}

std::vector<std::string> setFieldNames(IAssetInformation* info) {
  std::vector<std::string> names;
  for (const auto& [field, name] : kMapFields) {
    int isSet = 0;
    if (info->isFieldValueSet(*field, &isSet) == kcomSuccess && isSet) names.push_back(name);
  }
  return names;
}

std::optional<bool> booleanField(IAssetInformation* info, const _GUID& field) {
  int value = 0;
  if (info->getFieldBooleanValue(field, &value) != kcomSuccess) return std::nullopt;
  return value != 0;
}

void setBoolean(IAssetInformation* info, const _GUID& field, bool value) {
  info->clearField(field);
  EXPECT_EQ(kcomSuccess, info->setFieldBooleanValue(field, value));
}

void setString(IAssetInformation* info, const _GUID& field, const char* utf8) {
  info->clearField(field);
  const CXString text(utf8);
  EXPECT_EQ(kcomSuccess,
            info->setFieldStringValue(field, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated())));
}

void setReal(IAssetInformation* info, const _GUID& field, double value) {
  info->clearField(field);
  EXPECT_EQ(kcomSuccess, info->setFieldRealValue(field, value));
}

void setDate(IAssetInformation* info, const _GUID& field, unsigned value) {
  info->clearField(field);
  EXPECT_EQ(kcomSuccess, info->setFieldDateValue(field, value));
}

unsigned localTime(const char* text) {
  struct tm local = {};
  EXPECT_NE(nullptr, strptime(text, "%Y-%m-%d %H:%M:%S", &local)) << text;
  local.tm_isdst = -1;
  return unsigned(mktime(&local));
}
