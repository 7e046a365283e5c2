// The movie filter (MovieImport.h): registration, the tables, and the
// storing of what a movie's read gives into the asset's fields.

#include "MovieImport.h"
#include "CNumberFormat.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "IVideoAssetAccess.h"
#include "MemoryPixmaps.h"
#include "MovieReader.h"
#include "MovieStructure.h"
#include "MovieTags.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidDuration, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFrameRate, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRateVideo, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRateAudio, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVideoCodecName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVideoCodecDescription, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecDescription, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSamplingRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidChannelMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlbum, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlbumArtist, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGenre, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPublishingYear, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTrackNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDiscNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComposer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComment, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// In the order of tMovieFormat.
const tFilterFormatEntry kFormats[] = {
    {"mp4", 200, "mpg4", "", "video/mp4"},
    {"mov/qt", 201, "MooV", "TVOD", "video/quicktime"},
    {"m4v", 202, "M4V ", "", "video/x-m4v"},
    {"3gp/3g2", 203, "3gpp", "", "video/3gpp"},
    {"mkv", 204, "", "", "video/x-matroska"},
    {"webm", 205, "", "", "video/webm"},
    {"avi", 206, "VfW ", "", "video/x-msvideo"},
    {"flv", 207, "FLV ", "", "video/x-flv"},
    {"mpg/mpeg/m1v/m2v/vob", 208, "MPEG", "", "video/mpeg"},
    {"ts/m2ts/mts", 209, "", "", "video/mp2t"},
};
static_assert(std::size(kFormats) == unsigned(tMovieFormat::kCount));

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr u32 kNameString = 100;
// The channel modes of one and two channels; others are named by their
// layout ("5.1(side)").
constexpr u32 kMonoString = 300, kStereoString = 301;
// The read problems, after the format's name and a colon.
constexpr u32 kCutShortString = 110, kBrokenString = 111, kUnreadableString = 112, kNoStreamsString = 113,
              kUndecodableString = 114, kDamagedPictureString = 115, kNoLibrariesString = 116, kDamagedString = 117;

constexpr double kPixelsPerInch = 72.0;
constexpr int kDefaultThumbnailSize = 256;

// The tags that are texts, each into the first field that takes it: an
// "author" stands for the artist where a file has no "artist".
const struct {
  const char* key;
  const _GUID* field;
} kTextTags[] = {
    {"title", &g_fidTitle},
    {"artist", &g_fidAuthor},
    {"author", &g_fidAuthor},
    {"album", &g_fidAlbum},
    {"album_artist", &g_fidAlbumArtist},
    {"genre", &g_fidGenre},
    {"composer", &g_fidComposer},
    {"comment", &g_fidComment},
    {"copyright", &g_fidCopyright},
    {"encoder", &g_fidCreatingSoftware},
};

bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

bool isShot(IAssetAccess* access) {
  CInterfacePtr<IVideoAssetAccess> shot;
  return access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess && shot;
}

bool sameKey(const std::string& a, const char* b) {
  return CXString(a.c_str()).equals(CXString(b), kStringCompareIgnoreCase);
}

// The first tag of `key`, in any case; null when the file has none.
const std::string* tagOf(const tMovieProperties& properties, const char* key) {
  for (const auto& [name, value] : properties.tags) {
    if (sameKey(name, key) && !value.empty()) return &value;
  }
  return nullptr;
}

CXString secondsText(double seconds) {
  CXString text;
  text.floatToString(seconds, 2);
  return text;
}

CXString extensionOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  CXString extension;
  CuerSilentScope silent;
  if (asset->getFileNameExtension(&units) == kcomSuccess && units) extension = CXString(units);
  uStringDispose(units);
  return extension;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMovieImport, COrvanTarget)
ORVAN_INTERFACE_PART(CMovieImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMovieImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CMovieImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CMovieImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CMovieImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CMovieImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CMovieImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CMovieImport::CMovieImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

CXString CMovieImport::resourceText(u32 id) {
  unsigned short* units = nullptr;
  CXString text;
  if (CFilterModule::getUIName(0, id, &units) == kcomSuccess && units) text = CXString(units);
  uStringDispose(units);
  return text;
}

bool CMovieImport::openMovie(IAssetAccess* asset, unsigned formatIndex, CInterfacePtr<IDataStream>& stream, u64* size,
                             tMovieKind* kind) {
  if (!asset || formatIndex >= unsigned(tMovieFormat::kCount) || isShot(asset)) return false;
  // Most assets asked about are no movie: no error to show.
  CuerSilentScope silent;
  u8 head[kMovieHeadBytes];
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(size) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess) {
    return false;
  }
  const u64 length = std::min<u64>(*size, kMovieHeadBytes);
  if (stream->read(head, length) != kcomSuccess) return false;
  *kind = movieKindOf(head, length, extensionOf(asset));
  return unsigned(kind->format) == formatIndex;
}

tResultCode CMovieImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  tMovieKind kind;
  if (!info || !openMovie(asset, formatIndex, stream, &size, &kind)) return kcomFailure;
  setFileFormat(info, formatIndex);
  const tMovieDamage damage = checkMovieStructure(stream, size, kind.layout);
  if (damage.kind != tMovieDamage::kNone) reportDamage(damage, formatIndex, info);
  CXString why;
  const tMovieCalls* calls = movieCalls(&why);
  if (!calls) {
    CXString text;
    reportReadProblem(info, text.Format(resourceText(kNoLibrariesString), why) < 0 ? why : text);
    return kcomSuccess;
  }
  CMovieReader reader(*calls, stream, size, kind.demuxer);
  if (reader.opened()) {
    const tMovieProperties properties = reader.properties();
    storeProperties(properties, info);
    storeTags(properties, info);
    reader.checkData();
    storeThumbnail(reader, info);
  }
  for (const tMovieProblem& problem : reader.takeProblems()) reportProblem(problem, formatIndex, info);
  return kcomSuccess;
}

void CMovieImport::storeProperties(const tMovieProperties& properties, IAssetInformation* info) {
  const auto setReal = [info](const _GUID& field, double value) {
    if (value > 0) info->setFieldRealValue(field, value);
  };
  const auto setInteger = [info](const _GUID& field, double value) {
    if (value >= 0.5 && value < 0x7FFFFFFF) info->setFieldIntegerValue(field, int(std::lround(value)));
  };
  setReal(g_fidDuration, properties.duration);
  setInteger(g_fidBitRate, properties.bitRate);
  const tMovieVideo& video = properties.video;
  if (video.present) {
    if (video.width && video.height) {
      info->setFieldRealValue(g_fidHorizontalResolution, kPixelsPerInch);
      info->setFieldRealValue(g_fidVerticalResolution, kPixelsPerInch);
      info->setFieldRealValue(g_fidWidth, video.width / kPixelsPerInch);
      info->setFieldRealValue(g_fidHeight, video.height / kPixelsPerInch);
    }
    setReal(g_fidFrameRate, video.frameRate);
    setReal(g_fidBitRateVideo, video.bitRate);
    setFieldString(info, g_fidVideoCodecName, CXString(video.codec.c_str()));
    setFieldString(info, g_fidVideoCodecDescription, CXString(video.codecDescription.c_str()));
  }
  const tMovieAudio& audio = properties.audio;
  if (audio.present) {
    setReal(g_fidBitRateAudio, audio.bitRate);
    setInteger(g_fidSamplingRate, audio.sampleRate);
    setInteger(g_fidAudioChannels, audio.channels);
    setFieldString(info, g_fidAudioCodecName, CXString(audio.codec.c_str()));
    setFieldString(info, g_fidAudioCodecDescription, CXString(audio.codecDescription.c_str()));
    const CXString mode = audio.channels == 1   ? resourceText(kMonoString)
                          : audio.channels == 2 ? resourceText(kStereoString)
                                                : CXString(audio.layout.c_str());
    setFieldString(info, g_fidChannelMode, mode);
  }
}

void CMovieImport::storeTags(const tMovieProperties& properties, IAssetInformation* info) {
  std::vector<const _GUID*> done;
  for (const auto& tag : kTextTags) {
    const std::string* value = tagOf(properties, tag.key);
    if (!value || std::find(done.begin(), done.end(), tag.field) != done.end()) continue;
    done.push_back(tag.field);
    setFieldString(info, *tag.field, CXString(value->c_str()));
  }
  const std::string* date = tagOf(properties, "date");
  if (!date) date = tagOf(properties, "year");
  if (date) setFieldString(info, g_fidPublishingYear, CXString(yearOfDate(*date).c_str()));
  int number = 0;
  if (const std::string* track = tagOf(properties, "track"); track && numberOfPosition(*track, &number)) {
    info->setFieldIntegerValue(g_fidTrackNumber, number);
  }
  if (const std::string* disc = tagOf(properties, "disc"); disc && numberOfPosition(*disc, &number)) {
    info->setFieldIntegerValue(g_fidDiscNumber, number);
  }
  u32 seconds = 0;
  if (const std::string* created = tagOf(properties, "creation_time");
      created && secondsOfISODateTime(*created, &seconds)) {
    info->setFieldDateValue(g_fidDocumentCreationDate, seconds);
  }
}

void CMovieImport::storeThumbnail(CMovieReader& reader, IAssetInformation* info) {
  if (!reader.hasPicture() || !settable(info, g_fidThumbnail)) return;
  int size = kDefaultThumbnailSize;
  if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &size) != kcomSuccess || size < 1) {
    size = kDefaultThumbnailSize;
  }
  tMoviePicture picture;
  CInterfacePtr<IPixmap> pixmap;
  if (reader.thumbnail(u32(size), &picture) &&
      newMemoryPixmap(24, picture.width, picture.height, picture.rgb, &pixmap) == kcomSuccess) {
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  }
}

void CMovieImport::reportDamage(const tMovieDamage& damage, unsigned formatIndex, IAssetInformation* info) {
  CXString detail;
  if (damage.kind == tMovieDamage::kCutShort && damage.expectedEnd > damage.at) {
    detail.Format(resourceText(kCutShortString), CNumberFormat::commaGroupedText(damage.at),
                  CNumberFormat::commaGroupedText(damage.expectedEnd));
  } else {
    detail.Format(resourceText(kBrokenString), CNumberFormat::commaGroupedText(damage.at));
  }
  reportReadProblem(info, resourceText(kFormats[formatIndex].uiNameString) + CXString(": ") + detail);
}

void CMovieImport::reportProblem(const tMovieProblem& problem, unsigned formatIndex, IAssetInformation* info) {
  CXString detail;
  const CXString reason(problem.reason.c_str());
  switch (problem.kind) {
    case tMovieProblem::kUnreadable:
      detail.Format(resourceText(kUnreadableString), reason);
      break;
    case tMovieProblem::kNoStreams:
      detail = resourceText(kNoStreamsString);
      break;
    case tMovieProblem::kPictureUndecodable:
      detail.Format(resourceText(kUndecodableString), secondsText(problem.seconds), reason);
      break;
    case tMovieProblem::kPictureDamaged:
      detail.Format(resourceText(kDamagedPictureString), secondsText(problem.seconds));
      break;
    case tMovieProblem::kDamaged:
      detail.Format(resourceText(kDamagedString), reason);
      break;
  }
  reportReadProblem(info, resourceText(kFormats[formatIndex].uiNameString) + CXString(": ") + detail);
}

tResultCode CMovieImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                     unsigned height, void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  tMovieKind kind;
  if (!preview || !openMovie(asset, formatIndex, stream, &size, &kind)) return kcomFailure;
  *preview = nullptr;
  const tMovieCalls* calls = movieCalls(nullptr);
  if (!calls) return kcomFailure;
  CMovieReader reader(*calls, stream, size, kind.demuxer);
  tMoviePicture picture;
  IPixmap* pixmap = nullptr;
  if (!reader.opened() || !reader.thumbnail(width && height ? std::max(width, height) : 0, &picture) ||
      newMemoryPixmap(24, picture.width, picture.height, picture.rgb, &pixmap) != kcomSuccess) {
    return kcomFailure;
  }
  *preview = pixmap;
  return kcomSuccess;
}

tResultCode CMovieImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CMovieImport::showAboutDialog() { return kcomSuccess; }

ORVAN_IMPLEMENT_CREATABLE(CMovieImport, CLSID_MovieImport, "Orvan.Filter.Movie.1", "Orvan Movie Filter", 1,
                          kFilterCategories)
