// CMovieImport: the filter of movie files (the MovieImport plug-in): the
// MPEG-4 family (MP4, QuickTime, M4V, 3GPP), Matroska and WebM, AVI, Flash
// Video, MPEG program and elementary video streams and MPEG transport
// streams, read through FFmpeg over the asset's own data stream. It fills
// the format, the picture size, duration, frame rate, codecs, bit rates,
// sound format and the container's tags (title, artist, album, genre,
// year, track, disc, composer, comment, copyright, creation time,
// encoder), and takes the thumbnail from a decoded frame (MovieReader.h).
// A file of its kinds that cannot be read whole (cut short, damaged,
// undecodable) still gets its format and what could be read, and each
// problem is reported to the cataloger (AssetInformationText.h).
//
// Shots of a video (IVideoAssetAccess) are left to the video store, sound
// files, Windows Media and MPEG audio to their filters (MovieFormats.h).
// It writes nothing back.

#ifndef MOVIE_IMPORT_H
#define MOVIE_IMPORT_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "IDataStream.h"
#include "MovieFormats.h"

class CMovieReader;
struct tMovieProperties;
struct tMovieDamage;
struct tMovieProblem;
struct tMoviePicture;

// {9DA5FA75-9EDC-40E7-B0F2-9874C4C1AD46}
inline constexpr _GUID CLSID_MovieImport = {
    0x9DA5FA75, 0x9EDC, 0x40E7, {0xB0, 0xF2, 0x98, 0x74, 0xC4, 0xC1, 0xAD, 0x46}};

class CMovieImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CMovieImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CMovieImport();

  static constexpr const _GUID& guid = CLSID_MovieImport;

  // 0x80000008 when the asset is no movie of the format `formatIndex`
  // (tMovieFormat), or a shot; else 0, whatever could be read.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap: the thumbnail's picture, fitting width x height (at its
  // display size when either is 0). Other kinds: 0x80000001.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

 protected:
  ~CMovieImport() override = default;

 private:
  // The asset's stream and size when it is a movie of `formatIndex`.
  static bool openMovie(IAssetAccess* asset, unsigned formatIndex, CInterfacePtr<IDataStream>& stream, u64* size,
                        tMovieKind* kind);
  void storeProperties(const tMovieProperties& properties, IAssetInformation* info);
  void storeTags(const tMovieProperties& properties, IAssetInformation* info);
  void storeThumbnail(CMovieReader& reader, IAssetInformation* info);
  void reportDamage(const tMovieDamage& damage, unsigned formatIndex, IAssetInformation* info);
  void reportProblem(const tMovieProblem& problem, unsigned formatIndex, IAssetInformation* info);
  // The text of string `id` of the plug-in's resources.
  CXString resourceText(u32 id);
};

#endif  // MOVIE_IMPORT_H
