// The OPI-server filter (ImageServerImport.h): the server's tools
// (HeliosTools.h) and their output (HELIOSUtils.h), the pixmap of the
// layout tool's Photoshop files (PhotoshopPixmap.h) and the XPV preview
// files (XPVReader.h).

#include "ImageServerImport.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "CInterfacePtr.h"
#include "CReferencedAssets.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "HeliosImageValues.h"
#include "HeliosTools.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IMultiPageAssetAccess.h"
#include "IPixmap.h"
#include "IReferencedAssets.h"
#include "PhotoshopPixmap.h"
#include "ToolOutputFile.h"
#include "XPVReader.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr int kDefaultThumbnailSize = 256;
constexpr u32 kPhotoshop30 = 14;
constexpr int kLayoutQuality = 75;
constexpr double kLayoutResolution = 72.0;

const u32 kColorModes[] = {0, 1, 2};
const u32 kColorModels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 41, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 40, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 40, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 40, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 40, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 42, 0, 0, u32(std::size(kColorModes)), kColorModes, 0, nullptr},
    {g_fidColorModel, 7, 40, 0, 0, u32(std::size(kColorModels)), kColorModels, 0, nullptr},
    {g_fidCompression, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorChannels, 2, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitsPerChannel, 2, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHeliosImageInfo, 0, 44, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 81, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 40, 0, 0, 0, nullptr, 0, nullptr},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

tResultCode handOutText(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

// Deletes a temporary copy that getAssetAsFile made, silently, when the
// operation ends.
class CTemporaryCopy {
 public:
  CTemporaryCopy() = default;
  ~CTemporaryCopy() {
    if (!isTemporary || !file) return;
    CuerSilentScope silent;
    file->deleteAsset();
  }
  CTemporaryCopy(const CTemporaryCopy&) = delete;
  CTemporaryCopy& operator=(const CTemporaryCopy&) = delete;

  int isTemporary = 0;
  osFileSpec path;
  CInterfacePtr<IAssetAccess> file;
};

// The whole output of a tool as text, each LF made CR.
bool outputText(IDataStream* stream, CXString* text) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size > 0xFFFFFFFFu || stream->setPos(0) != kcomSuccess) return false;
  std::string bytes(size_t(size), '\0');
  if (size && stream->read(bytes.data(), size) != kcomSuccess) return false;
  std::replace(bytes.begin(), bytes.end(), '\n', '\r');
  *text = bytes.c_str();
  return true;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CImageServerImport, COrvanTarget)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CImageServerImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CImageServerImport, CImageServerImport::guid, "Orvan.Filter.HELIOS.1", "Orvan HELIOS Filter",
                          1, kFilterCategories)

CImageServerImport::CImageServerImport() : CFilterModule(1, std::size(kFields), kFields, 0, nullptr) {}

void CImageServerImport::OnFinalRelease() {
  {
    const std::lock_guard<std::mutex> guard(m_formatsLock);
    m_formats.clear();
  }
  CFilterModule::OnFinalRelease();
}

tResultCode CImageServerImport::initialize(IUnknown* host, IOptions* options) {
  if (CFilterModule::initialize(host, options) != kcomSuccess) return kcomFailure;
  loadFormatList();
  return kcomSuccess;
}

bool CImageServerImport::loadFormatList() {
  CToolOutputFile output;
  CInterfacePtr<IDataStream> stream;
  CHeliosInfo server;
  if (!output.create() || !callHeliosInfo(output.path(), heliosToolTimeLimit(options())) || !output.open(&stream) ||
      !parseHeliosInfo(stream, &server)) {
    return false;
  }
  const std::lock_guard<std::mutex> guard(m_formatsLock);
  appendServerFormats(server, &m_formats);
  return true;
}

bool CImageServerImport::formatAt(unsigned index, CHeliosFormat* format) {
  const std::lock_guard<std::mutex> guard(m_formatsLock);
  if (index >= m_formats.size()) return false;
  *format = *m_formats[index];
  return true;
}

tResultCode CImageServerImport::formatText(unsigned index, CXString CHeliosFormat::*text, unsigned short** out) {
  CHeliosFormat format;
  if (!formatAt(index, &format)) return kcomIndexOutOfRange;
  return handOutText(format.*text, out);
}

tResultCode CImageServerImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CImageServerImport::showAboutDialog() { return kcomSuccess; }

tResultCode CImageServerImport::countSupportedFormats(unsigned* count) {
  const std::lock_guard<std::mutex> guard(m_formatsLock);
  *count = unsigned(m_formats.size());
  return kcomSuccess;
}

tResultCode CImageServerImport::getIndSupportedFormat(unsigned index, unsigned, unsigned short** name) {
  return formatText(index, &CHeliosFormat::displayName, name);
}

tResultCode CImageServerImport::getIndDefaultExtension(unsigned index, unsigned short** text) {
  CHeliosFormat format;
  if (!formatAt(index, &format)) return kcomIndexOutOfRange;
  std::string extension = format.extension.getUTF8String();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return handOutText(CXString(extension.c_str()), text);
}

tResultCode CImageServerImport::getIndDefaultMacType(unsigned index, unsigned short** text) {
  return formatText(index, &CHeliosFormat::macType, text);
}

tResultCode CImageServerImport::getIndDefaultMacSignature(unsigned index, unsigned short** text) {
  return formatText(index, &CHeliosFormat::macCreator, text);
}

tResultCode CImageServerImport::getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) {
  loadFormatList();
  return formatText(index, &CHeliosFormat::formatIdentifier, identifier);
}

tResultCode CImageServerImport::getIndSupportedFormatPriority(unsigned index, int* priority) {
  CHeliosFormat format;
  if (!formatAt(index, &format)) return kcomIndexOutOfRange;
  *priority = formatPriority(format.imageType);
  return kcomSuccess;
}

bool CImageServerImport::quickTest(IAssetAccess* asset, unsigned index, CHeliosFormat* detected) {
  CHeliosFormat format;
  if (!formatAt(index, &format) || !isOfImageType(asset, format.imageType)) return false;
  *detected = format;
  return true;
}

tResultCode CImageServerImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                     IAssetInformation* info) {
  CHeliosFormat format;
  if (!info || !quickTest(asset, formatIndex, &format)) return kcomFailure;
  return format.pageLayout ? readPageLayoutInformation(asset, formatIndex, info)
                           : readImageInformation(asset, formatIndex, info);
}

tResultCode CImageServerImport::readPageLayoutInformation(IAssetAccess* asset, unsigned formatIndex,
                                                          IAssetInformation* info) {
  CInterfacePtr<IAssetAccess> xpv;
  if (!CXPVReader::getXPVAssetAccess(asset, &xpv)) return kcomFailure;
  CXPVReader reader;
  if (!reader.initialize(xpv)) return kcomSuccess;
  setFileFormat(info, formatIndex);
  info->setFieldEnumValue(g_fidColorMode, 2);
  double width = 0;
  double height = 0;
  double resolution = 0;
  if (reader.getImageSize(0, &width, &height, &resolution)) {
    info->setFieldRealValue(g_fidWidth, width);
    info->setFieldRealValue(g_fidHeight, height);
    info->setFieldRealValue(g_fidHorizontalResolution, resolution);
    info->setFieldRealValue(g_fidVerticalResolution, resolution);
  }
  CXString text;
  if (settable(info, g_fidDocumentText) && reader.getDocumentText(&text)) setFieldString(info, g_fidDocumentText, text);
  if (settable(info, g_fidFontNames) && reader.getFontNames(&text)) setFieldString(info, g_fidFontNames, text);
  info->setFieldIntegerValue(g_fidNumberOfPages, int(reader.getPageCount()));
  CXString links;
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IReferencedAssets> referenced;
  CInterfacePtr<IAssetAccessCollection> collection;
  if (settable(info, g_fidContainedAssets) && reader.getImageLinks(&links) && !links.isEmpty() && host() &&
      host()->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) == kcomSuccess &&
      info->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&referenced)) == kcomSuccess &&
      CReferencedAssets::createAssetAccessCollection(manager, asset, links, &collection, nullptr) == kcomSuccess) {
    referenced->setReferencedAssets(collection);
  }
  CInterfacePtr<IPixmap> page;
  if (settable(info, g_fidThumbnail) && reader.getPagePixmap(0, &page)) info->setFieldPixmapValue(g_fidThumbnail, page);
  return kcomSuccess;
}

tResultCode CImageServerImport::readImageInformation(IAssetAccess* asset, unsigned formatIndex,
                                                     IAssetInformation* info) {
  CTemporaryCopy file;
  tImageInfo image;
  CDocInfo doc;
  CXString text;
  if (getAssetAsFile(asset, 1, &file.isTemporary, &file.path, &file.file) != kcomSuccess ||
      !getInformation(file.path, &image, &doc, &text)) {
    return kcomFailure;
  }
  setFileFormat(info, formatIndex);
  setImageValues(image, info);
  setFieldString(info, g_fidHeliosImageInfo, text);
  const tHeliosColorValues color = colorValuesOf(image);
  if (color.hasModel) info->setFieldEnumValue(g_fidColorModel, color.model);
  info->setFieldEnumValue(g_fidColorMode, color.mode);
  // The thumbnail's outcome does not change the read's.
  getThumbnail(file.path, image, info);
  return kcomSuccess;
}

void CImageServerImport::setImageValues(const tImageInfo& image, IAssetInformation* info) {
  if (image.columns) info->setFieldRealValue(g_fidWidth, inchesOf(image.columns, image.xResolution));
  if (image.rows) info->setFieldRealValue(g_fidHeight, inchesOf(image.rows, image.yResolution));
  info->setFieldRealValue(g_fidHorizontalResolution, resolutionOrDefault(image.xResolution));
  info->setFieldRealValue(g_fidVerticalResolution, resolutionOrDefault(image.yResolution));
  if (image.channels) info->setFieldIntegerValue(g_fidColorChannels, int(image.channels));
  if (image.bitsPerChannel) info->setFieldIntegerValue(g_fidBitsPerChannel, int(image.bitsPerChannel));
  if (image.compression < kheliosCompressionCount)
    setFieldString(info, g_fidCompression, CXString(getComprString(image.compression)));
  if (image.lastPage) info->setFieldIntegerValue(g_fidNumberOfPages, int(image.lastPage));
}

bool CImageServerImport::getInformation(const osFileSpec& file, tImageInfo* image, CDocInfo* doc, CXString* text) {
  CToolOutputFile output;
  CInterfacePtr<IDataStream> stream;
  if (!output.create() || !callHeliosImageInfo(file, output.path(), heliosToolTimeLimit(options())) ||
      !output.open(&stream) || !parseImageInfo(stream, image, doc)) {
    return false;
  }
  return !text || outputText(stream, text);
}

bool CImageServerImport::getPixmap(const osFileSpec& file, const tImageInfo& image, u32 maxWidth, u32 maxHeight,
                                   IPixmap** pixmap) {
  *pixmap = nullptr;
  tImageInfo parameters = image;
  parameters.colorSpace = image.colorSpace == kheliosGrayscale ? kheliosGrayscale : kheliosRGB;
  parameters.compression = 0;
  parameters.imageType = kPhotoshop30;
  parameters.useProfile = 1;
  parameters.includeProfile = 0;
  parameters.flipHorizontal = 0;
  parameters.flipVertical = 0;
  parameters.rotate = 0;
  parameters.pageNumber = 1;
  parameters.quality = kLayoutQuality;
  parameters.cropLeft = parameters.cropTop = parameters.cropRight = parameters.cropBottom = 0;
  parameters.usePixelSize = 1;
  parameters.xResolution = parameters.yResolution = kLayoutResolution;
  parameters.profilePath[0] = 0;
  renderSize(image, maxWidth, maxHeight, &parameters.columns, &parameters.rows);
  CToolOutputFile output;
  CInterfacePtr<IDataStream> stream;
  if (!output.create() ||
      !callHeliosLayout(file, &parameters, CXString(), 0, output.path(), nullptr, nullptr,
                        heliosToolTimeLimit(options())) ||
      !output.open(&stream)) {
    return false;
  }
  CPhotoshopPixmap* const made = new (std::nothrow) CPhotoshopPixmap;
  if (!made) return false;
  const bool ready = made->initialize(stream) == kcomSuccess &&
                     made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap)) == kcomSuccess;
  made->ExternalRelease();
  return ready;
}

void CImageServerImport::getThumbnail(const osFileSpec& file, const tImageInfo& image, IAssetInformation* info) {
  if (!settable(info, g_fidThumbnail)) return;
  int size = kDefaultThumbnailSize;
  if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &size) != kcomSuccess) {
    size = kDefaultThumbnailSize;
  }
  CInterfacePtr<IPixmap> pixmap;
  if (getPixmap(file, image, u32(size), u32(size), &pixmap)) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}

tResultCode CImageServerImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                           void** preview) {
  *preview = nullptr;
  if (type != IID_IPixmap) return kcomNotImplemented;
  CHeliosFormat format;
  if (!quickTest(asset, formatIndex, &format)) return kcomFailure;
  IPixmap** const pixmap = reinterpret_cast<IPixmap**>(preview);
  if (format.pageLayout) {
    CInterfacePtr<IAssetAccess> xpv;
    return CXPVReader::getXPVAssetAccess(asset, &xpv) && CXPVReader::getPixmap(xpv, pixmap) == kcomSuccess
               ? kcomSuccess
               : kcomFailure;
  }
  CInterfacePtr<IMultiPageAssetAccess> page;
  if (asset->QueryInterface(IID_IMultiPageAssetAccess, reinterpret_cast<void**>(&page)) == kcomSuccess && page) {
    return page->getPixmap(0, 0, pixmap) == kcomSuccess || page->getPixmap(1, 0, pixmap) == kcomSuccess ? kcomSuccess
                                                                                                        : kcomFailure;
  }
  CTemporaryCopy file;
  tImageInfo image;
  CDocInfo doc;
  if (getAssetAsFile(asset, 1, &file.isTemporary, &file.path, &file.file) != kcomSuccess ||
      !getInformation(file.path, &image, &doc, nullptr) || !getPixmap(file.path, image, 0, 0, pixmap)) {
    return kcomFailure;
  }
  return kcomSuccess;
}
