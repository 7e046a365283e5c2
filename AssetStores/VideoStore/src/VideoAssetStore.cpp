// CVideoAssetStore (VideoAssetStore.h): registration, the plug-in answers,
// the field table, the settings and the operations the store does not
// offer. Recognition is in VideoAssetStoreFormats.cpp, the record fields
// in VideoAssetStoreInformation.cpp.

#include "VideoAssetStore.h"

#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr int kNoShotList = 51012;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 1 boolean, 2 32-bit integer, 3 real, 4 date, 9
// 64-bit integer; interpretation 3 is a length, 4 a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 558, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 42, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 42, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 40, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidVersionVideo, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 40, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 40, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRateVideo, 3, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFrameRate, 3, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDuration, 3, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShotStart, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShotEnd, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeyFrame, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShotInfo, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeyFrameInfo, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIsStreamable, 1, 41, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 85, 0, 0, 0, nullptr, 0, nullptr},
};

// The options under which each member of the settings is kept, in the
// order they are read and written.
struct tSettingOption {
  _GUID option;
  u32 tVideoSupportSettings::*member;
};
const tSettingOption kSettingOptions[] = {
    {{0xB73910F7, 0xF36D, 0x45DE, {0x88, 0x8E, 0x09, 0xE2, 0xC3, 0x70, 0x77, 0x77}},
     &tVideoSupportSettings::isShotDetection},
    {{0x89B8FBD5, 0x7EFB, 0x4EEC, {0xBC, 0x19, 0x60, 0xFD, 0x1A, 0x77, 0x02, 0x99}},
     &tVideoSupportSettings::shotDetectionMode},
    {{0xE4F50EEF, 0x2CF4, 0x44BB, {0x8D, 0xD0, 0xAC, 0x1D, 0x7B, 0xC2, 0x1E, 0xD8}},
     &tVideoSupportSettings::shotCreationMode},
    {{0xB5A90495, 0x2BE1, 0x4AA2, {0x8C, 0x2A, 0xDB, 0x08, 0x6F, 0xE6, 0xC1, 0x19}},
     &tVideoSupportSettings::shotDetectionFrames},
    {{0xFAE9F93B, 0x4414, 0x4758, {0x9A, 0xF5, 0xAA, 0x27, 0xDB, 0x57, 0xA1, 0xE9}},
     &tVideoSupportSettings::tempFileMode},
    {{0xEA6CF0F7, 0x5860, 0x4C75, {0x8A, 0x64, 0xA1, 0xB7, 0x1B, 0x3D, 0x48, 0x86}},
     &tVideoSupportSettings::timeInSeconds},
    {{0xFA75EC40, 0x95BA, 0x444E, {0xBF, 0x04, 0xF3, 0x2E, 0xC9, 0xF7, 0xBD, 0x8B}}, &tVideoSupportSettings::frames},
    {{0x4828405F, 0xDA7E, 0x4FB3, {0x84, 0x85, 0xB6, 0xD0, 0xA0, 0x7D, 0xC6, 0x9A}},
     &tVideoSupportSettings::detectEveryXFrames},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CVideoAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IVideoAssetStore, VideoAssetStore)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CVideoAssetStore, CLSID_VideoAssetStore, "Orvan.AssetStore.MPEG.1", "Orvan MPEG AssetStore",
                          1, kStoreCategories)

ORVAN_IMPLEMENT_IUNKNOWN(CVideoAssetStore, VideoAssetStore)

CVideoAssetStore::CVideoAssetStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

void CVideoAssetStore::OnFinalRelease() {
  m_manager = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

tResultCode CVideoAssetStore::initialize(IUnknown* host, IOptions* options) {
  CBaseAssetStore::initialize(nullptr, options);
  m_manager = nullptr;
  if (!host) return kcomNoInterface;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_manager));
}

tResultCode CVideoAssetStore::getUIName(unsigned language, unsigned short** name) {
  *name = nullptr;
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), kNameString, language);
  if (text.isEmpty() && language != 0) text.loadRsrc(getModuleRsrcFile(), kNameString, 0);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CVideoAssetStore::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CVideoAssetStore::showAboutDialog() { return kcomSuccess; }

tResultCode CVideoAssetStore::createAssetRef(IAssetAccess*, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  return kcomNotImplemented;
}

tResultCode CVideoAssetStore::openAssetParser(IAssetAccess*, IAssetParser** out) {
  *out = nullptr;
  uerNoError(kNoShotList);
  return kcomFailure;
}

tResultCode CVideoAssetStore::getStreamingServerURL(CItem*, const CXString&, unsigned, const CXString&, unsigned,
                                                    CXString*) {
  return kcomNotImplemented;
}

tResultCode CVideoAssetStore::XVideoAssetStore::getStreamingServerURL(CItem* item, const CXString& server,
                                                                      unsigned int port, const CXString& path,
                                                                      unsigned int flags, CXString* url) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetStore, VideoAssetStore);
  return pThis->getStreamingServerURL(item, server, port, path, flags, url);
}

void CVideoAssetStore::loadSettings(tVideoSupportSettings* settings) {
  *settings = tVideoSupportSettings();
  IOptions* const stored = options();
  if (!stored) return;
  for (const tSettingOption& entry : kSettingOptions) {
    int has = 0, value = 0;
    if (stored->optionHasValue(entry.option, &has) == kcomSuccess && has &&
        stored->getOptionIntegerValue(entry.option, &value) == kcomSuccess) {
      settings->*entry.member = u32(value);
    }
  }
}

void CVideoAssetStore::saveSettings(const tVideoSupportSettings& settings) {
  IOptions* const stored = options();
  if (!stored) return;
  for (const tSettingOption& entry : kSettingOptions) stored->setOptionIntegerValue(entry.option, int(settings.*entry.member));
}
