// CMp3Import: the filter of MPEG audio files (the Mp3Import plug-in). It
// reads the header of the first audio frame (MPEG version and layer, bit
// and sampling rate, channels and channel mode and the flags) with the
// encoder's frame count in it where there is one (the duration, and the
// average bit rate of a variable bit rate), else the duration from the
// length of the audio between the tags, and the ID3 tags (title, artist,
// album, year, track and disc, comment, genre, composer, copyright, URL,
// encoder, lyrics), takes the tag's attached picture as the thumbnail,
// and, when the settings (MP3SetupValues.h) ask for it, assigns the asset
// to categories built from its artist, genre, album and year. A file cut
// short of the frames its encoder counted, or whose first frame header is
// damaged, is reported to the cataloger (AssetInformationText.h). It
// writes nothing back and makes no preview.

#ifndef MP3_IMPORT_H
#define MP3_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class IAssetAccess;
class IAssetInformation;
class CMP3Reader;
struct tMP3Info;

// {81BC1EA9-A59D-11D4-B6BD-0080AD7830A1}
inline constexpr _GUID CLSID_Mp3Import = {0x81BC1EA9, 0xA59D, 0x11D4, {0xB6, 0xBD, 0x00, 0x80, 0xAD, 0x78, 0x30, 0xA1}};

class CMp3Import : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CMp3Import)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CMp3Import();

  static constexpr const _GUID& guid = CLSID_Mp3Import;

  // 0, or 0x80000008 with no field set when the asset is no MPEG audio
  // stream or its tags or its first frame header cannot be read; a first
  // frame header of reserved values gives 0, the tags and a read problem.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  // 0 (a setup) only where a user interface can be shown.
  tResultCode hasSetup(unsigned formatIndex) override;
  // The settings are edited outside the plug-in: *changed 0 and
  // 0x80000001.
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  tResultCode showAboutDialog() override;

 protected:
  ~CMp3Import() override = default;

 private:
  // String `id` of the plug-in's resources; empty when it has none.
  CXString resourceText(u32 id);
  void readThumbnail(CMP3Reader& reader, IAssetAccess* asset, IAssetInformation* info);
  void readFrameHeader(const tMP3Info& header, IAssetInformation* info);
  void readTags(CMP3Reader& reader, IAssetInformation* info);
  void assignCategories(CMP3Reader& reader, IAssetInformation* info);
  // Finds or adds the category at `path` and assigns it; a failure skips
  // the path.
  void assignCategoryPath(IAssetInformation* info, const CXString& path);
};

#endif  // MP3_IMPORT_H
