// The XMP filter (XmpImport.h): registration, tables, the quick test and
// previews. Reading is in XmpImportRead.cpp, writing in XmpImportWrite.cpp.

#include "XmpImport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MyMetaXAP.h"
#include "XmpMaps.h"
#include "XmpNamespaces.h"
#include "uStringUtils.h"

namespace {

// {814B7531-E7F0-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kXmpImportClass = {0x814B7531, 0xE7F0, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

const u32 kUrgencyValues[] = {1, 2, 3, 4, 5, 6, 7, 8};
const u32 kLabelValues[] = {1, 2, 3, 4, 5, 6, 7, 8};
const u32 kRatingValues[] = {1, 2, 3, 4, 5};

// Where each enumeration's names begin among the module's strings: the
// value ID is added to it.
struct tEnumerationNames {
  const _GUID& field;
  unsigned firstString;
};
const tEnumerationNames kEnumerationNames[] = {{g_fidUrgency, 700}, {g_fidLabel, 710}, {g_fidRating, 720}};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageURL, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyrightApplied, 1, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOwner, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUsageTerms, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCertificate, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSupplementalCategories, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCCategory, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCDateCreated, 4, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalTransmissionReference, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCountry, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCity, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProvinceState, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalObjectName, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCredits, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSource, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidByline, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBylineTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUrgency, 7, 0x29, 0, 0, std::size(kUrgencyValues), kUrgencyValues, 0, nullptr},
    {g_fidSpecialInstructions, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHeadline, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCaption, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCaptionWriter, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProducer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCountryCode, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIntellectualGenre, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCScene, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCSubjectCode, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoCity, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoCountry, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoAddress, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoPostalCode, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoProvinceState, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoEmail, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoPhone, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContactInfoWebURL, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraModel, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraManufacturer, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAperture, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidApertureStr, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMaxAperture, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMaxApertureStr, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShutterTime, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFNumber, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubjectDistance, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureBias, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureProgram, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMeterMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFlashMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFocalLength, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureTime, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLightSource, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateCaptured, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidISOSpeed, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateTimeOriginal, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateTimeDigitized, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSLatitude, 3, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSLongitude, 3, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSAltitude, 3, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSImageDirection, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSDate, 2, 0x28, 5, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSTime, 2, 0x28, 6, 0, 0, nullptr, 0, nullptr},
    {g_fidFNumberStr, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureTimeStr, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSerialNumber, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLensInfo, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFocalLength35mmFilm, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEXIFVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFlashPixVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSceneType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSceneCaptureType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContrast, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSaturation, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSharpness, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWhiteBalanceMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSensingMethod, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCustomRendered, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDigitalZoomRatio, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageSource, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLocation, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidXMPMetaData, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUserComment, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidXMPDocumentID, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidXMPInstanceID, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidXMPOriginalDocumentID, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidXMPDerivedFromDocumentID, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidXMPDerivedFromInstanceID, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorModel, 7, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRating, 7, 0x2B, 9, 0, std::size(kRatingValues), kRatingValues, 0, nullptr},
    {g_fidLabel, 7, 0x2B, 8, 0, std::size(kLabelValues), kLabelValues, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"xmp", 200, "TEXT", "CRaw", "text/xml"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr char kXmlPrefix[] = "<?xml";
constexpr char kXpacketPrefix[] = "<?xpacket";
constexpr char kXmpMetaPrefix[] = "<x:xmpmeta";
constexpr char kPacketID[] = "W5M0MpCehiHzreSzNTczkc9d";
constexpr u32 kPacketIDSearch = 2048;

bool startsWith(const std::string& data, const char* prefix) { return data.rfind(prefix, 0) == 0; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CXmpImport, COrvanTarget)
ORVAN_INTERFACE_PART(CXmpImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFilter3, IFilter3)
ORVAN_INTERFACE_PART(CXmpImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CXmpImport::CXmpImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {
  for (const tXmpMapEntry& entry : g_xmpVelmoraMap) {
    unsigned type = 0;
    m_mapFieldTypes.push_back(getFieldType(entry.field, &type) == kcomSuccess ? type : kNoFieldType);
  }
}

int CXmpImport::quickTest(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return 0;
  const u64 wanted = std::strlen(kXpacketPrefix) + kPacketIDSearch - 1 + std::strlen(kPacketID);
  std::string head(std::min(size, wanted), '\0');
  if (!head.empty() && stream->read(head.data(), head.size()) != kcomSuccess) return 0;
  size_t skip = 0;
  if (startsWith(head, kXmlPrefix)) {
    skip = std::strlen(kXmlPrefix);
  } else if (startsWith(head, kXpacketPrefix)) {
    skip = std::strlen(kXpacketPrefix);
  }
  if (skip) {
    const size_t found = head.find(kPacketID, skip);
    if (found != std::string::npos && found < skip + kPacketIDSearch) return 1;
  }
  return startsWith(head, kXmpMetaPrefix) ? 1 : 0;
}

int CXmpImport::openPacket(IAssetAccess* asset, int mode, CMyMetaXAP* xap, IDataStream** stream) {
  if (!asset || asset->getDataStream(mode, stream) != kcomSuccess || !*stream || !quickTest(*stream)) return 0;
  if (!xap->initialize()) return 0;
  return xap->parse(*stream) ? 1 : -1;
}

tResultCode CXmpImport::getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  *preview = nullptr;
  CMyMetaXAP xap;
  CInterfacePtr<IDataStream> stream;
  if (openPacket(asset, 0, &xap, &stream) != 1) return kcomFailure;
  IPixmap* pixmap = nullptr;
  if (!xap.getPixmap(kXmpNsXMP, "Thumbnails", &pixmap) && !xap.getPixmap(kXmpNsXMP, "PageInfo", &pixmap)) {
    return kcomFailure;
  }
  *preview = pixmap;
  return kcomSuccess;
}

tResultCode CXmpImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CXmpImport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                              unsigned short** name, int* found) {
  const tResultCode result = CFilterModule::getIndStringEnumValue(field, language, index, valueID, name, found);
  if (result != kcomSuccess) return result;
  for (const tEnumerationNames& names : kEnumerationNames) {
    unsigned short* own = nullptr;
    if (field != names.field || CFilterModule::getUIName(language, names.firstString + *valueID, &own) != kcomSuccess ||
        !own) {
      continue;
    }
    uStringDispose(*name);
    *name = own;
    *found = 1;
  }
  return result;
}

tResultCode CXmpImport::getIndSupportedFormatPriority(unsigned, int* priority) {
  *priority = 0;
  return kcomSuccess;
}

tResultCode CXmpImport::showAboutDialog() { return kcomSuccess; }

CXString CXmpImport::moduleString(unsigned stringID) {
  unsigned short* units = nullptr;
  CXString text;
  if (CFilterModule::getUIName(0, stringID, &units) == kcomSuccess && units) text = CXString(units);
  uStringDispose(units);
  return text;
}

ORVAN_IMPLEMENT_CREATABLE(CXmpImport, kXmpImportClass, "Orvan.Filter.XMP.1", "Orvan XMP Filter", 1, kFilterCategories)
