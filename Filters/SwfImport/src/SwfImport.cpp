// SwfImport: the filter plug-in of SWF movies, plain and zlib-compressed.
// It fills the format fields and the version from the header, and takes
// thumbnails and previews as a frame its own player renders after playing
// the movie for a while (FlashPixmap.h). Settings: CFlashFilterParameters.

#include <cstdio>
#include <iterator>

#include "CFlashFilterParameters.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CPackOwner.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FlashPixmap.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "OrvanModule.h"
#include "StoredOptionPack.h"
#include "uerErrors.h"

namespace {

// {F0FC9D63-19C3-44B0-A3DD-910F45DA035B}
constexpr _GUID kSwfImportClass = {0xF0FC9D63, 0x19C3, 0x44B0, {0xA3, 0xDD, 0x91, 0x0F, 0x45, 0xDA, 0x03, 0x5B}};
// The settings pack. {FB6710C6-325B-4E0C-B3AF-434B701443C8}
constexpr _GUID kSettingsOption = {0xFB6710C6, 0x325B, 0x4E0C, {0xB3, 0xAF, 0x43, 0x4B, 0x70, 0x14, 0x43, 0xC8}};

constexpr int kDefaultThumbnailSize = 256;

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProgramVersion, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"swf", 200, "SWF ", "TVOD", "application/x-shockwave-flash"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// "FWS" or "CWS"; *version gets the header's version byte (0 when the
// header cannot be read).
bool quickTest(IDataStream* stream, unsigned char* version) {
  if (version) *version = 0;
  unsigned char start[4] = {};
  if (!stream || stream->setPos(0) != kcomSuccess || stream->read(start, 4) != kcomSuccess) return false;
  if (version) *version = start[3];
  return (start[0] == 'F' || start[0] == 'C') && start[1] == 'W' && start[2] == 'S';
}

class CSwfImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CSwfImport)
 public:
  CSwfImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode initialize(IUnknown* host, IOptions* options) override {
    if (!is76orLaterVersion()) return kcomNotImplemented;
    return CFilterModule::initialize(host, options);
  }
  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, 100, name);
  }
  tResultCode showAboutDialog() override { return kcomSuccess; }
  tResultCode hasSetup(unsigned formatIndex) override { return formatIndex != 0 || !canShowUI() ? 1 : 0; }
  tResultCode showSetupDialog(unsigned, int*) override { return kcomFailure; }
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override {
    if (index >= std::size(kFormats)) return CFilterModule::getIndSupportedFormatPriority(index, priority);
    if (!priority) return kcomFailure;
    *priority = 1;
    return kcomSuccess;
  }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (formatIndex != 0 || !asset || !info) return kcomFailure;
    CFlashFilterParameters settings;
    loadSettings(&settings);
    CInterfacePtr<IDataStream> stream;
    unsigned char version = 0;
    if (asset->getDataStream(0, &stream) != kcomSuccess || !quickTest(stream, &version)) return kcomFailure;
    setFileFormat(info, 0);
    if (version != 0) {
      char text[4];
      std::snprintf(text, sizeof text, "%u", unsigned(version));
      setFieldString(info, g_fidProgramVersion, CXString(text));
    }
    setThumbnail(stream, settings, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    if (formatIndex != 0 || !asset || !preview) return kcomFailure;
    *preview = nullptr;
    CInterfacePtr<IDataStream> stream;
    CFlashFilterParameters settings;
    if (asset->getDataStream(0, &stream) != kcomSuccess || !quickTest(stream, nullptr) || !loadSettings(&settings))
      return kcomFailure;
    const unsigned width = settings.fixedSize ? settings.width : 0;
    const unsigned height = settings.fixedSize ? settings.height : 0;
    IPixmap* pixmap = nullptr;
    if (!CFlashPixmap::createInstance(stream, width, height, settings.playTime(), &pixmap)) return kcomFailure;
    *preview = pixmap;
    return kcomSuccess;
  }

  // Settings never stored, or unreadable, are the defaults.
  bool loadSettings(CFlashFilterParameters* parameters) {
    if (!parameters) return false;
    parameters->reset();
    if (!options()) return true;
    CuerSilentScope silent;
    CPackOwner pack;
    bool present = false;
    if (!readOptionRecordPack(options(), kSettingsOption, &pack, &present) || !parameters->bInitFromPack(pack.pack))
      parameters->reset();
    return true;
  }

  bool saveSettings(const CFlashFilterParameters& parameters) {
    unsigned char** handle = nullptr;
    if (!options() || !upkNewRec(&handle)) return false;
    CPackOwner pack(handle);
    return parameters.bSaveToPack(pack.pack) && writeOptionRecordPack(options(), kSettingsOption, pack.pack);
  }

 private:
  // A movie that does not render leaves the thumbnail unset.
  void setThumbnail(IDataStream* stream, const CFlashFilterParameters& settings, IAssetInformation* info) {
    int wanted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &wanted) != kcomSuccess || !wanted) return;
    int size = kDefaultThumbnailSize;
    if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &size) != kcomSuccess || size < 1)
      size = kDefaultThumbnailSize;
    IPixmap* pixmap = nullptr;
    if (!CFlashPixmap::createInstance(stream, unsigned(size), unsigned(size), settings.playTime(), &pixmap)) return;
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
    pixmap->Release();
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CSwfImport, kSwfImportClass, "Orvan.Filter.Flash.1", "Orvan Flash Filter", 1,
                          kFilterCategories)
