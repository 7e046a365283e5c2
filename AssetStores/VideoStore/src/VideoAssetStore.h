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

class CAssetReferencePart;
class IAssetAccess;
class IAssetInformation;
class IDataStream;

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

  // The shot reference (VideoAssetRef.h) stored in `stream`; 0x80000008
  // when the stream holds none.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset
  // The reference of a shot and the access of its video; 0x80000001 for an
  // access that is no shot or whose reference cannot be made.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The store lists no shots: error 51012 and 0x80000008.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** out) override;

  // ---- IVideoAssetStore
  // The RTSP address of the item's video (StreamingServerURL.h): for an
  // asset reference holding a shot of this store, the video's name and the
  // shot's times; else the item's asset name, or its record name. `flags`
  // is not used. 0x80000008 when the item has no asset reference, its shot
  // cannot be read or there is no name; no error is raised of its own.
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
  // The video's name and the shot query of the shot reference in `part`.
  bool readShotPart(CAssetReferencePart* part, CXString* name, CXString* shotQuery);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  // Held while the video's category is looked up and made, so that threads
  // cataloging shots of one video make it once.
  CCthSimpleLock m_categoryLock;
};

#endif  // VIDEO_ASSET_STORE_H
