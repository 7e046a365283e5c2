// The configurable filter (ConfigurableImport.h): registration, the format
// queries answered from the definitions, matching, reading and previews.

#include "ConfigurableImport.h"

#include <iterator>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CNSImagePixmap.h"
#include "CPNGPixmap.h"
#include "ComponentCategories.h"
#include "DefaultFileIcon.h"
#include "EtcThumbnails.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "MacResMgr.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNoFormat = 0xFFFFFFFFu;
constexpr u32 kTextResource = "TEXT"_4cc;
constexpr u32 kStringListResource = "STR#"_4cc;
constexpr u32 kStringResource = "STR "_4cc;
constexpr u32 kPictureResource = "PICT"_4cc;
constexpr int16_t kCreatingSoftwareID = -16396;
constexpr char kMacRoman[] = "MacRoman";

const tFieldEntry3 kFields[] = {
    {g_fidNotes, 0, 0x2D, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
};
static_assert(std::size(kFields) == 6);

const _GUID kFilterCategories[] = {CATID_FilterModule};

bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

int jpegPixmap(const void* data, size_t size, IPixmap** pixmap) {
  return size > 0 && size <= 0xFFFFFFFFu &&
         createMemoryPixmapInstanceFromJPEG(const_cast<void*>(data), unsigned(size), 0, 0, pixmap) == kcomSuccess;
}

// The whole data stream of an asset.
int streamBytes(IAssetAccess* asset, std::vector<unsigned char>* bytes) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size == 0 || size > 0xFFFFFFFFu || stream->setPos(0) != kcomSuccess) {
    return 0;
  }
  bytes->resize(size_t(size));
  return stream->read(bytes->data(), size) == kcomSuccess;
}

// The asset written by a command, as JPEG and else as PNG.
int previewPixmap(IAssetAccess* asset, IPixmap** pixmap) {
  std::vector<unsigned char> bytes;
  CuerSilentScope silent;
  return streamBytes(asset, &bytes) && (jpegPixmap(bytes.data(), bytes.size(), pixmap) ||
                                        CPNGPixmap::createPixmap(bytes.data(), unsigned(bytes.size()), pixmap));
}

// The first resource of `type` in the fork, its bytes.
int firstResource(CMacResFile& fork, u32 type, std::string* bytes) {
  unsigned char** data = nullptr;
  u32 size = 0;
  if (!fork.isOpen() || !fork.get1IndResource(type, 0, &data) || !data || !fork.sizeResource(data, &size)) return 0;
  bytes->assign(reinterpret_cast<const char*>(*data), size);
  return 1;
}

// The fork's first 'PICT', decoded by the system image class (which has
// no picture interpreter behind it on this platform: the step yields
// nothing there and the caller goes on).
int pictPixmap(IAssetAccess* asset, IPixmap** pixmap) {
  CMacResFile fork;
  std::string bytes;
  CuerSilentScope silent;
  return fork.open(asset, 0) && firstResource(fork, kPictureResource, &bytes) &&
         CNSImagePixmap::newObject(bytes.data(), unsigned(bytes.size()), pixmap);
}

CXString macRoman(const std::string& bytes) {
  CXString text;
  text.setChars(bytes.data(), u32(bytes.size()), kMacRoman);
  return text;
}

// The Pascal string at the start of `bytes`; empty when it overruns them.
std::string pascalString(const std::string& bytes, size_t at, size_t* next) {
  const size_t length = at < bytes.size() ? u8(bytes[at]) : 0;
  *next = at + 1 + length;
  return at < bytes.size() && *next <= bytes.size() ? bytes.substr(at + 1, length) : std::string();
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CConfigurableImport, COrvanTarget)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CConfigurableImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CConfigurableImport::CConfigurableImport() : CFilterModule(1, std::size(kFields), kFields, 0, nullptr) {}

void CConfigurableImport::OnFinalRelease() {
  if (options()) options()->setOptionIntegerValue(kGenericFormatListReadOption, 1);
  m_manager = nullptr;
  m_formats.clear();
  CFilterModule::OnFinalRelease();
}

tResultCode CConfigurableImport::initialize(IUnknown* host, IOptions* options) {
  const tResultCode initialized = CFilterModule::initialize(host, options);
  if (initialized != kcomSuccess) return initialized;
  m_formats.load(options, 1);
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_manager));
}

tResultCode CConfigurableImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CConfigurableImport::showAboutDialog() { return kcomSuccess; }
tResultCode CConfigurableImport::hasSetup() { return 1; }
tResultCode CConfigurableImport::hasSetup(unsigned) { return 1; }

tResultCode CConfigurableImport::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

tResultCode CConfigurableImport::showSetupDialog(unsigned, int* changed) { return showSetupDialog(changed); }

tResultCode CConfigurableImport::getDefaultMasterCategoryName(unsigned short** name) {
  return CXString("$Keywords").getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CConfigurableImport::countSupportedFormats(unsigned* count) {
  m_formats.load(options(), 0);
  *count = m_formats.size();
  return kcomSuccess;
}

tResultCode CConfigurableImport::definitionText(unsigned index, CXString (CGenericFormat::*text)(),
                                                unsigned short** out) {
  m_formats.load(options(), 0);
  CGenericFormat* format = nullptr;
  if (!m_formats.get(index, &format)) return kcomIndexOutOfRange;
  const CXString value = (format->*text)();
  format->Release();
  return value.getNewUString(out) ? kcomSuccess : kcomFailure;
}

tResultCode CConfigurableImport::getIndSupportedFormat(unsigned index, unsigned, unsigned short** name) {
  return definitionText(index, &CGenericFormat::getName, name);
}
tResultCode CConfigurableImport::getIndDefaultExtension(unsigned index, unsigned short** text) {
  return definitionText(index, &CGenericFormat::getExtension, text);
}
tResultCode CConfigurableImport::getIndDefaultMacType(unsigned index, unsigned short** text) {
  return definitionText(index, &CGenericFormat::getFileType, text);
}
tResultCode CConfigurableImport::getIndDefaultMacSignature(unsigned index, unsigned short** text) {
  m_formats.load(options(), 0);
  if (index >= m_formats.size()) return kcomIndexOutOfRange;
  return CXString().getNewUString(text) ? kcomSuccess : kcomFailure;
}
tResultCode CConfigurableImport::getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) {
  return definitionText(index, &CGenericFormat::getFileFormatIdentifier, identifier);
}

int CConfigurableImport::matchFormat(IAssetAccess* asset, unsigned index, CGenericFormat** format) {
  *format = nullptr;
  if (index == kNoFormat) return 1;
  m_formats.load(options(), 0);
  CGenericFormat* candidate = nullptr;
  if (!m_formats.get(index, &candidate)) return 0;
  const CXString extension = candidate->getExtension(), type = candidate->getFileType();
  bool matches = false;
  CXString assetExtension;
  if (!extension.isEmpty() && !(assetExtension = etcThumbnailExtension(asset)).isEmpty()) {
    matches = assetExtension.equals(extension, kStringCompareIgnoreCase);
  } else if (!type.isEmpty()) {
    const CXString assetType = etcThumbnailMacType(asset);
    matches = !assetType.isEmpty() && assetType == type;
  }
  if (!matches) {
    candidate->Release();
    return 0;
  }
  *format = candidate;
  return 1;
}

int CConfigurableImport::createTempAsset(const CXString& type, IAssetAccess** asset) {
  CXString folderPath;
  CInterfacePtr<IAssetAccess> folder, model;
  unsigned short *name = nullptr, *extension = nullptr, *empty = nullptr, *emptyCreator = nullptr;
  osFileSpec path;
  if (!m_manager || !ospGetTempDir(0, &folderPath)) return 0;
  path = osFileSpec(folderPath);
  const bool named = CXString("generic").getNewUString(&name) && type.getNewUString(&extension) &&
                     CXString().getNewUString(&empty) && CXString().getNewUString(&emptyCreator);
  const bool made = named && m_manager->createNativeFileAssetAccess(&path, &folder) == kcomSuccess && folder &&
                    m_manager->createTempAssetAccessFromData(&name, nullptr, nullptr, &empty, &emptyCreator, &extension,
                                                             nullptr, nullptr, &model) == kcomSuccess &&
                    model && folder->createRelatedAsset(ID_AssetRelationContains, 0, model, asset) == kcomSuccess &&
                    *asset;
  for (unsigned short* units : {name, extension, empty, emptyCreator}) {
    if (units) uStringDispose(units);
  }
  return made;
}

int CConfigurableImport::externalPreview(IAssetAccess* asset, CGenericFormat* format, bool withMetadata,
                                         IPixmap** pixmap) {
  CXString type;
  CInterfacePtr<IAssetAccess> preview, metadata;
  if (!format || !format->useExternalApplication() || !format->getPreviewFileType(&type) ||
      !createTempAsset(type, &preview)) {
    return 0;
  }
  int got = 0;
  if (!withMetadata || createTempAsset(CXString("xml"), &metadata)) {
    got = format->getExternalInfo(m_manager, asset, preview, metadata) && previewPixmap(preview, pixmap);
  }
  CuerSilentScope silent;
  preview->deleteAsset();
  if (metadata) metadata->deleteAsset();
  return got;
}

int CConfigurableImport::fallbackThumbnail(IAssetAccess* asset, CGenericFormat* format, IPixmap** pixmap) {
  if (pictPixmap(asset, pixmap) || (format && format->getCustomThumbnail(pixmap))) return 1;
  const CXString extension = etcThumbnailExtension(asset), type = etcThumbnailMacType(asset);
  {
    CuerSilentScope silent;
    if (getSystemIcon(asset, extension.getUTF8String().c_str(), type.getUTF8String().c_str(), "", pixmap) ==
            kcomSuccess &&
        *pixmap) {
      return 1;
    }
  }
  if ((!extension.isEmpty() && etcThumbnailFile(etcThumbnailPath("Extensions/" + etcThumbnailName(extension)), pixmap)) ||
      (!type.isEmpty() && etcThumbnailFile(etcThumbnailPath("MacFileTypes/" + etcThumbnailName(type)), pixmap)) ||
      etcThumbnailFile(etcThumbnailPath("default.jpg"), pixmap)) {
    return 1;
  }
  return jpegPixmap(g_defaultIcon, g_defaultIconSize, pixmap);
}

void CConfigurableImport::readResources(IAssetAccess* asset, IAssetInformation* info) {
  CMacResFile fork;
  fork.open(asset, 0);
  std::string bytes;
  if (settable(info, g_fidNotes) && firstResource(fork, kTextResource, &bytes)) {
    setFieldString(info, g_fidNotes, macRoman(bytes));
  }
  CInterfacePtr<ICategoryList> categories;
  if (settable(info, g_fidCategories) && firstResource(fork, kStringListResource, &bytes) && bytes.size() > 2 &&
      info->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&categories)) == kcomSuccess && categories) {
    // The count in the first two bytes is not trusted: the strings run to
    // the end of the resource.
    for (size_t at = 2, next = 0; at < bytes.size(); at = next) {
      const std::string name = pascalString(bytes, at, &next);
      if (next > bytes.size()) break;
      if (name.empty()) continue;
      unsigned short* units = nullptr;
      int id = 0;
      if (!macRoman(name).getNewUString(&units)) break;
      const bool found =
          categories->findCategory(units, &id) == kcomSuccess || categories->addCategory(units, 0, &id) == kcomSuccess;
      uStringDispose(units);
      if (!found || info->setFieldIntegerValue(g_fidCategories, id) != kcomSuccess) break;
    }
  }
  if (settable(info, g_fidCreatingSoftware) && fork.isOpen()) {
    unsigned char** data = nullptr;
    u32 size = 0;
    if ((fork.get1Resource(kStringResource, kCreatingSoftwareID, &data) ||
         fork.get1IndResource(kStringResource, 0, &data)) &&
        data && fork.sizeResource(data, &size)) {
      size_t next = 0;
      const std::string text = pascalString(std::string(reinterpret_cast<const char*>(*data), size), 0, &next);
      setFieldString(info, g_fidCreatingSoftware, macRoman(text));
    }
  }
}

tResultCode CConfigurableImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                      IAssetInformation* info) {
  CGenericFormat* matched = nullptr;
  if (!asset || !info || !matchFormat(asset, formatIndex, &matched)) return kcomFailure;
  CInterfacePtr<CGenericFormat> format(matched);
  if (matched) matched->Release();
  if (format && settable(info, g_fidFileFormat)) setFileFormat(info, formatIndex);
  if (settable(info, g_fidThumbnail)) {
    CInterfacePtr<IPixmap> thumbnail;
    if (!externalPreview(asset, format, true, &thumbnail) && !fallbackThumbnail(asset, format, &thumbnail)) {
      return kcomFailure;
    }
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
  }
  readResources(asset, info);
  return kcomSuccess;
}

tResultCode CConfigurableImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                            void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  CGenericFormat* matched = nullptr;
  if (!asset || !preview || !matchFormat(asset, formatIndex, &matched)) return kcomFailure;
  CInterfacePtr<CGenericFormat> format(matched);
  if (matched) matched->Release();
  IPixmap* pixmap = nullptr;
  const int got = format && format->useExternalApplication() ? externalPreview(asset, format, false, &pixmap)
                                                             : pictPixmap(asset, &pixmap);
  if (!got) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CConfigurableImport, CLSID_ConfigurableImport, "Orvan.Filter.Generic.1",
                          "Orvan Generic Filter", 1, kFilterCategories)
