// CadImport: the filter plug-in of five CAD and 3-D model formats: ArchiCAD
// library parts, DWF packages, AutoCAD drawings, IsoDraw drawings and
// SketchUp models. It never interprets a drawing: each format carries a
// ready-made preview image, and some a version or document properties,
// which one reader per format finds (CadReader.h and its kin). The preview
// becomes the thumbnail and the preview pixmap: PNG through the base
// library, GIF and TIFF through their filters reached by class ID, a bare
// Windows bitmap through the bitmap pixmap. It only reads.

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BMPUtils.h"
#include "CBMPPixmap.h"
#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "COrvanObjectFactory.h"
#include "ComponentCategories.h"
#include "DWFReader.h"
#include "DWGReader.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "GSMReader.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "ISODrawReader.h"
#include "OrvanModule.h"
#include "SKPReader.h"
#include "SubFilterClassIDs.h"

namespace {

// {B809904A-B229-4F04-81EB-9E8A402E887D}
constexpr _GUID kCadImportClass = {0xB809904A, 0xB229, 0x4F04, {0x81, 0xEB, 0x9E, 0x8A, 0x40, 0x2E, 0x88, 0x7D}};
// The GIF filter's class.
constexpr _GUID kGifImportClass = {0x2E15A8C1, 0x1AED, 0x11D6, {0xB6, 0x0B, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

enum tFormat : unsigned { kGSM, kDWF, kDWG, kISO, kSKP, kFormatCount };

constexpr u64 kShortestImage = 5;

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProgramVersion, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProducer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastEditDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"gsm", 200, "", "", "image/gsm"},   {"dwf", 201, "", "", "image/x-dwf"}, {"dwg", 202, "", "", "image/x-dwg"},
    {"iso", 204, "", "", "image/iso"},   {"skp", 205, "", "", "image/x-skp"},
};
static_assert(std::size(kFormats) == kFormatCount);

const _GUID kFilterCategories[] = {CATID_FilterModule};

std::unique_ptr<CCadReader> readerFor(unsigned formatIndex) {
  switch (formatIndex) {
    case kGSM:
      return std::make_unique<CGSMReader>();
    case kDWF:
      return std::make_unique<CDWFReader>();
    case kDWG:
      return std::make_unique<CDWGReader>();
    case kISO:
      return std::make_unique<CISODrawReader>();
    case kSKP:
      return std::make_unique<CSKPReader>();
    default:
      return nullptr;
  }
}

// The reader of the format, initialised on the asset; null when the index
// is past the table or the data are not of the format.
std::unique_ptr<CCadReader> openReader(IAssetAccess* asset, unsigned formatIndex) {
  std::unique_ptr<CCadReader> reader = readerFor(formatIndex);
  if (!reader || !reader->initialize(asset)) return nullptr;
  return reader;
}

// The number in the text's characters [start, start + count), rounded; 0
// for no digits or a range past the end.
int numberAt(const CXString& text, u32 start, u32 count) {
  if (start >= text.length()) return 0;
  double value = 0;
  text.substring(start, count).stringToFloat(&value);
  return int(value + 0.5);
}

class CCadImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CCadImport)
 public:
  CCadImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode initialize(IUnknown* host, IOptions* options) override {
    if (!is76orLaterVersion()) return kcomNotImplemented;
    return CFilterModule::initialize(host, options);
  }
  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, 100, name);
  }
  tResultCode showAboutDialog() override { return kcomSuccess; }
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override {
    if (index >= kFormatCount) return CFilterModule::getIndSupportedFormatPriority(index, priority);
    if (!priority) return kcomFailure;
    *priority = 1;
    return kcomSuccess;
  }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    const std::unique_ptr<CCadReader> reader = openReader(asset, formatIndex);
    if (!reader || !info) return kcomFailure;
    setFileFormat(info, formatIndex);
    fillFields(reader.get(), formatIndex, info);
    setThumbnail(reader.get(), info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    if (!preview) return kcomFailure;
    *preview = nullptr;
    const std::unique_ptr<CCadReader> reader = openReader(asset, formatIndex);
    CInterfacePtr<IDataStream> image;
    CInterfacePtr<IPixmap> pixmap;
    if (!reader || !reader->getImageDataStream(&image) || !getPixmapFromImageStream(image, &pixmap)) {
      return kcomFailure;
    }
    *preview = pixmap.detach();
    return kcomSuccess;
  }

  // The pixmap of a preview image, by its first four bytes: 1 or 0.
  int getPixmapFromImageStream(IDataStream* stream, IPixmap** out) {
    *out = nullptr;
    u64 size = 0;
    u8 start[4] = {};
    if (!stream || stream->getSize(&size) != kcomSuccess || size < kShortestImage || stream->setPos(0) != 0 ||
        stream->read(start, 4) != 0)
      return 0;
    if (start[0] == 0x89 && start[1] == 'P' && start[2] == 'N' && start[3] == 'G') {
      return CPNGPixmap::createPixmap(stream, out);
    }
    if (start[0] == 'G' && start[1] == 'I' && start[2] == 'F' && start[3] == '8') {
      return getPixmapFromFilterModule(stream, kGifImportClass, out);
    }
    if ((start[0] == 'M' && start[1] == 'M') || (start[0] == 'I' && start[1] == 'I')) {
      return getPixmapFromFilterModule(stream, CLSID_TiffImport, out);
    }
    if (start[0] == 0x28 && start[1] == 0 && start[2] == 0 && start[3] == 0) return bareBitmap(stream, out);
    return 0;
  }

  // The preview that the installed filter of `classID` makes of the
  // stream: 1 or 0.
  int getPixmapFromFilterModule(IDataStream* stream, const _GUID& classID, IPixmap** out) {
    *out = nullptr;
    CInterfacePtr<IFilterMgr> manager;
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IFilter1> other;
    CInterfacePtr<IAssetAccess> asset;
    if (!host() || host()->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
        !manager || manager->getModule(classID, &module) != kcomSuccess || !module ||
        module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&other)) != kcomSuccess || !other ||
        createAssetAccessFromStream(stream, nullptr, &asset) != kcomSuccess || !asset)
      return 0;
    void* made = nullptr;
    if (other->getPreview(asset, 0, IID_IPixmap, 0, 0, &made) != kcomSuccess || !made) return 0;
    *out = static_cast<IPixmap*>(made);
    return 1;
  }

  // The date of an ISO 8601 text (YYYY-MM-DDThh:mm:ss, missing parts 0)
  // taken as local time; none for a date before 1970 or past the largest
  // the 32-bit date value holds, which would wrap to some other date.
  void setDateField(IAssetInformation* info, const _GUID& field, const CXString& text) {
    if (!info || text.isEmpty()) return;
    std::tm broken = {};
    broken.tm_year = numberAt(text, 0, 4) - 1900;
    broken.tm_mon = numberAt(text, 5, 2) - 1;
    broken.tm_mday = numberAt(text, 8, 2);
    broken.tm_hour = numberAt(text, 11, 2);
    broken.tm_min = numberAt(text, 14, 2);
    broken.tm_sec = numberAt(text, 17, 2);
    broken.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&broken);
    if (seconds == std::time_t(-1) || seconds < 0 || seconds > std::time_t(0xFFFFFFFFu)) return;
    info->setFieldDateValue(field, unsigned(seconds));
  }

  // The texts joined by carriage returns.
  void setStringFieldFromList(IAssetInformation* info, const _GUID& field, const std::vector<CXString>& list) {
    if (!info || list.empty()) return;
    std::string joined;
    for (size_t index = 0; index < list.size(); ++index) {
      if (index != 0) joined += '\r';
      joined += list[index].getUTF8String();
    }
    setFieldString(info, field, CXString(joined.c_str()));
  }

 private:
  static int bareBitmap(IDataStream* stream, IPixmap** out) {
    tBitmapInfo bitmap = {};
    return stream->setPos(0) == 0 && getBitmapInformation(stream, 1, &bitmap) &&
           CBMPPixmap::createPixmap(stream, &bitmap, out) == kcomSuccess && *out;
  }

  void fillFields(CCadReader* reader, unsigned formatIndex, IAssetInformation* info) {
    CXString text;
    if (formatIndex == kDWG && static_cast<CDWGReader*>(reader)->getVersionString(&text)) {
      setFieldString(info, g_fidProgramVersion, text);
    }
    if (formatIndex == kSKP) setFieldString(info, g_fidProgramVersion, static_cast<CSKPReader*>(reader)->versionText());
    if (formatIndex == kDWF) fillDWFFields(static_cast<CDWFReader*>(reader), info);
  }

  void fillDWFFields(CDWFReader* reader, IAssetInformation* info) {
    CXString version;
    if (reader->getFormatVersion(&version)) setFieldString(info, g_fidFormatVersion, version);
    u32 pages = 0;
    if (reader->getNumberOfPages(&pages)) info->setFieldIntegerValue(g_fidNumberOfPages, int(pages));
    CDWFInfo merged;
    if (!reader->getAllPagesInfo(&merged)) return;
    setFieldString(info, g_fidAuthor, merged.author);
    setFieldString(info, g_fidApplication, merged.application);
    setFieldString(info, g_fidProducer, merged.producer);
    setFieldString(info, g_fidKeywords, merged.keywords);
    setFieldString(info, g_fidDescription, merged.description);
    setFieldString(info, g_fidCopyright, merged.copyright);
    setFieldString(info, g_fidTitle, merged.title);
    setDateField(info, g_fidCreationDate, merged.creationTime);
    setDateField(info, g_fidModificationDate, merged.modificationTime);
    setStringFieldFromList(info, g_fidFontNames, merged.fontNames);
    info->setFieldRealValue(g_fidWidth, merged.width);
    info->setFieldRealValue(g_fidHeight, merged.height);
  }

  // A missing or unknown preview leaves the thumbnail unset.
  void setThumbnail(CCadReader* reader, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    CInterfacePtr<IDataStream> image;
    CInterfacePtr<IPixmap> pixmap;
    if (reader->getImageDataStream(&image) && getPixmapFromImageStream(image, &pixmap)) {
      info->setFieldPixmapValue(g_fidThumbnail, pixmap);
    }
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CCadImport, kCadImportClass, "Orvan.Filter.CAD.1", "Orvan CAD Filter", 1, kFilterCategories)
