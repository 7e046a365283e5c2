// CVideoAssetStore: the plug-in that recognises video files by their first
// bytes and name extension, fills the records of videos and of the shots a
// shot provider presents inside them (IVideoAssetAccess.h), and files a
// video and all of its shots under one category named after the video. It
// neither browses, nor lists shots, nor opens them. The module glue
// registers it; the asset-store base gives its interface parts, field
// support and live-object count.
//
// One store may serve several cataloging threads at once: its only shared
// state is the category list of the information, whose find-or-add is
// locked.

#ifndef VIDEO_ASSET_STORE_H
#define VIDEO_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"
#include "IAssetStoreMgr.h"
#include "IVideoAssetStore.h"
#include "OrvanTypes.h"
#include "VideoFormats.h"
#include "VideoSupportSettings.h"

// {393EB20F-1BCD-40BD-9813-FB7A28090B12}
inline constexpr _GUID CLSID_VideoAssetStore = {
    0x393EB20F, 0x1BCD, 0x40BD, {0x98, 0x13, 0xFB, 0x7A, 0x28, 0x09, 0x0B, 0x12}};

class IAssetAccess;
class IAssetInformation;

class CVideoAssetStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CVideoAssetStore)

 public:
  CVideoAssetStore();

  // ---- IPlugInModule
  // Keeps the options and the asset-store manager of `host`; the result of
  // querying the manager.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // String 100, in language 0 when the language has none.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;

  // ---- IAssetStore
  // A whole file that quickTest recognises gets page number 0 and its
  // category; a shot its fields and its video's category. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;

  // ---- IAssetStoreInAsset
  // Shot references come with the shot reference: 0x80000001 until then.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The store lists no shots: error 51012 and 0x80000008.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** out) override;

  // ---- IVideoAssetStore: needs the shot reference, 0x80000001 until then.
  tResultCode getStreamingServerURL(CItem* item, const CXString& server, unsigned port, const CXString& path,
                                    unsigned flags, CXString* url);

  // Whether `access` is a video of this store, and its format code (0 when
  // not): videoFormatOf.
  static bool quickTest(IAssetAccess* access, u32* format) { return videoFormatOf(access, format); }

  // The settings in the store's options (VideoSupportSettings.h).
  void loadSettings(tVideoSupportSettings* settings) { loadVideoSupportSettings(options(), settings); }
  void saveSettings(const tVideoSupportSettings& settings) { saveVideoSupportSettings(options(), settings); }

  ORVAN_BEGIN_INTERFACE_PART(VideoAssetStore, IVideoAssetStore)
  tResultCode getStreamingServerURL(CItem* item, const CXString& server, unsigned int port, const CXString& path,
                                    unsigned int flags, CXString* url) override;
  ORVAN_END_INTERFACE_PART(VideoAssetStore)

  // Lets go of the asset-store manager too.
  void OnFinalRelease() override;

 private:
  // The record fields of a shot, each step skipped when its source fails.
  void setShotFields(IAssetAccess* access, IAssetInformation* information);
  // Files the asset under "<string 103>:<video name>", made when missing.
  // Errors are silenced; false when the field is left unset.
  bool addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  // Held while the video's category is looked up and made, so that threads
  // cataloging shots of one video make it once.
  CCthSimpleLock m_categoryLock;
};

#endif  // VIDEO_ASSET_STORE_H
