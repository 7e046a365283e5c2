// CAudioImport: the filter of sound files (the AudioImport plug-in): WAVE,
// AIFF and AIFF-C, Sun audio, FLAC (also in Ogg), Ogg Vorbis, Opus and
// MPEG-4 sound (AAC, Apple Lossless). It sets the duration, sample rate,
// channels, bits per sample, bit rate and codec, the tags (title, artist,
// album, album artist, genre, year, track, disc, comment, composer,
// copyright, encoder, lyrics) and the tags' cover art as the thumbnail,
// else the icon of the type. A file of its kind that it cannot read whole
// gets a record with what could be read and a read problem. It writes
// nothing back and makes no preview. MPEG audio is the MP3 filter's.

#ifndef AUDIO_IMPORT_H
#define AUDIO_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class IAssetAccess;
class IAssetInformation;
struct tAudioProperties;
struct tAudioStructure;

// {3F0C5D52-7B1E-4C38-9A57-2E6B8D41C0A3}
inline constexpr _GUID CLSID_AudioImport = {
    0x3F0C5D52, 0x7B1E, 0x4C38, {0x9A, 0x57, 0x2E, 0x6B, 0x8D, 0x41, 0xC0, 0xA3}};

class CAudioImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CAudioImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAudioImport();

  static constexpr const _GUID& guid = CLSID_AudioImport;

  // 0x80000008 with no field set when the asset is no sound file of the
  // format `formatIndex`; else 0, with read problems for what could not
  // be read.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

 protected:
  ~CAudioImport() override = default;

 private:
  // String `id` of the plug-in's resources; empty when it has none.
  CXString resourceText(u32 id);
  void storeProperties(const tAudioProperties& properties, IAssetInformation* info);
  void storeTags(const tAudioProperties& properties, IAssetInformation* info);
  void storeThumbnail(const tAudioProperties& properties, IAssetAccess* asset, unsigned formatIndex,
                      IAssetInformation* info);
  void reportProblems(const tAudioStructure& structure, const tAudioProperties& properties, unsigned formatIndex,
                      IAssetInformation* info);
};

#endif  // AUDIO_IMPORT_H
