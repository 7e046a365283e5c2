// The MP3 filter (Mp3Import.h): registration, the tables, and the reading
// of a stream's frame header and tags into the asset's fields.

#include "Mp3Import.h"

#include <iterator>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "DefaultFileIcon.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IPixmap.h"
#include "MP3Reader.h"
#include "MP3SetupValues.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDuration, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlbum, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPublishingYear, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComment, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGenre, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMPEGVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMPEGLayer, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCRCProtected, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSamplingRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPadded, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPrivateBit, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidChannelMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidModeExtension, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyrightApplied, 1, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginal, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEmphasis, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComposer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageURL, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLyrics, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTrackNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDiscNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};
static_assert(std::size(kFields) == 32);

const tFilterFormatEntry kFormats[] = {
    {"mp3", 200, "MPG3", "hook", "audio/mpeg"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The string numbers of the header fields' texts, by field value.
constexpr u32 g_tableVersion[4] = {328, 329, 330, 331};
constexpr u32 g_tableLayer[4] = {332, 333, 334, 335};
constexpr u32 g_tableChannel[4] = {336, 337, 338, 339};
constexpr u32 g_tableModeExtension[4] = {476, 477, 476, 476};
constexpr u32 g_tableEmphasis[4] = {324, 325, 326, 327};
// The codec by layer as the other sound and movie filters name theirs,
// after FFmpeg (0 is reserved).
constexpr const char* kCodecNames[4] = {nullptr, "mp3", "mp2", "mp1"};

// The category branches and the placeholders of missing values.
constexpr u32 kRootString = 1008;
constexpr u32 kArtistsBranch = 1000, kGenresBranch = 1001, kAlbumsBranch = 1002, kYearsBranch = 1003;
constexpr u32 kUnknownArtist = 1004, kUnknownGenre = 1005, kUnknownAlbum = 1006, kUnknownYear = 1007;
// The read problems.
constexpr u32 kCutShortString = 1100, kDamagedHeaderString = 1101;
// Channel mode 3 is one channel; the others carry two.
constexpr u32 kMonoMode = 3;

bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

// A value as one level of a category path: its colons doubled, so that
// the level is not split.
CXString level(CXString text) {
  text.replaceAllSubstrings(CXString(":"), CXString("::"));
  return text;
}

// The year of the tag: version 2.4's recording time ("2019-06-01"), else
// the year frame of the earlier versions or version 1.
CXString yearOf(const CMP3Reader& reader) {
  CXString year;
  if (reader.textFrame("TYE", "TDRC", &year) && year.length() >= 4) return year.substring(0, 4);
  year = CXString();
  reader.id3GetYear(&year);
  return year;
}

// The number before the "/" of a track or part-of-set frame ("3/12").
void setPositionField(const CMP3Reader& reader, const char* id22, const char* id23, IAssetInformation* info,
                      const _GUID& field) {
  CXString text;
  long long number = 0;
  if (reader.textFrame(id22, id23, &text) && text.stringToInt64(&number) && number > 0 && number <= 0x7FFFFFFF)
    info->setFieldIntegerValue(field, int(number));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMp3Import, COrvanTarget)
ORVAN_INTERFACE_PART(CMp3Import, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CMp3Import, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CMp3Import::CMp3Import() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

CXString CMp3Import::resourceText(u32 id) {
  unsigned short* units = nullptr;
  CXString text;
  if (CFilterModule::getUIName(0, id, &units) == kcomSuccess && units) text = CXString(units);
  uStringDispose(units);
  return text;
}

tResultCode CMp3Import::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || !CMP3Reader::isMP3Asset(asset)) return kcomFailure;
  CMP3Reader reader(asset);
  tMP3Info header{};
  if (!reader.valid() || !reader.getInformation(&header) || CMP3Reader::isADTSHeader(header)) return kcomFailure;
  setFileFormat(info, formatIndex);
  readThumbnail(reader, asset, info);
  if (CMP3Reader::isValidHeader(header)) {
    readFrameHeader(header, info);
  } else {
    reportReadProblem(info, resourceText(kDamagedHeaderString));
  }
  if (header.countedBytes > header.audioBytes) {
    CXString problem;
    problem.Format(resourceText(kCutShortString), CXString((long long)header.audioBytes),
                   CXString((long long)header.countedBytes));
    reportReadProblem(info, problem);
  }
  readTags(reader, info);
  assignCategories(reader, info);
  return kcomSuccess;
}

void CMp3Import::readThumbnail(CMP3Reader& reader, IAssetAccess* asset, IAssetInformation* info) {
  if (!settable(info, g_fidThumbnail)) return;
  CInterfacePtr<IPixmap> picture;
  if (!reader.id3GetPicture(255, &picture) && getSystemIcon(asset, kFormats[0].extension, kFormats[0].macType,
                                                            kFormats[0].macCreator, &picture) != kcomSuccess) {
    // Without an icon of the type in the desktop's icon theme, the
    // built-in icon of files.
    createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon), g_defaultIconSize, 0, 0, &picture);
  }
  if (picture) info->setFieldPixmapValue(g_fidThumbnail, picture);
}

void CMp3Import::readFrameHeader(const tMP3Info& header, IAssetInformation* info) {
  setFieldString(info, g_fidMPEGVersion, resourceText(g_tableVersion[header.version]));
  setFieldString(info, g_fidMPEGLayer, resourceText(g_tableLayer[header.layer]));
  if (const char* codec = kCodecNames[header.layer]) setFieldString(info, g_fidAudioCodecName, CXString(codec));
  setFieldString(info, g_fidChannelMode, resourceText(g_tableChannel[header.channelMode]));
  setFieldString(info, g_fidModeExtension, resourceText(g_tableModeExtension[header.modeExtension]));
  setFieldString(info, g_fidEmphasis, resourceText(g_tableEmphasis[header.emphasis]));
  info->setFieldBooleanValue(g_fidCRCProtected, int(header.crc));
  info->setFieldBooleanValue(g_fidPadded, int(header.padding));
  info->setFieldBooleanValue(g_fidPrivateBit, int(header.privateBit));
  info->setFieldBooleanValue(g_fidCopyrightApplied, int(header.copyright));
  info->setFieldBooleanValue(g_fidOriginal, int(header.original));
  // A stream whose frames differ in bit rate is known by its average.
  const u32 bitRate = header.averageBitRate ? header.averageBitRate
                                            : CMP3Reader::bitRate(header.version, header.layer, header.bitRateIndex);
  info->setFieldIntegerValue(g_fidBitRate, int(bitRate));
  info->setFieldIntegerValue(g_fidAudioChannels, header.channelMode == kMonoMode ? 1 : 2);
  info->setFieldIntegerValue(g_fidSamplingRate,
                             int(CMP3Reader::samplingRate(header.version, header.samplingRateIndex)));
  if (header.duration > 0) info->setFieldRealValue(g_fidDuration, header.duration);
}

void CMp3Import::readTags(CMP3Reader& reader, IAssetInformation* info) {
  using tGetter = int (CID3TagUtils::*)(CXString*) const;
  const struct {
    const _GUID* field;
    tGetter get;
  } texts[] = {
      {&g_fidTitle, &CID3TagUtils::id3GetTitle},
      {&g_fidAuthor, &CID3TagUtils::id3GetInterpret},
      {&g_fidAlbum, &CID3TagUtils::id3GetAlbum},
      {&g_fidComment, &CID3TagUtils::id3GetComment},
      {&g_fidComposer, &CID3TagUtils::id3GetComposer},
      {&g_fidCopyright, &CID3TagUtils::id3GetCopyright},
      {&g_fidImageURL, &CID3TagUtils::id3GetUserURL},
      {&g_fidCreatingSoftware, &CID3TagUtils::id3GetEncodedBy},
      {&g_fidLyrics, &CID3TagUtils::id3GetUnsynchronizedLyrics},
  };
  for (const auto& entry : texts) {
    CXString text;
    if ((reader.*entry.get)(&text)) setFieldString(info, *entry.field, text);
  }
  u32 genreString = 0;
  CXString genre;
  if (reader.id3GetGenre(&genreString, &genre)) {
    setFieldString(info, g_fidGenre, genreString ? resourceText(genreString) : genre);
  }
  setFieldString(info, g_fidPublishingYear, yearOf(reader));
  setPositionField(reader, "TRK", "TRCK", info, g_fidTrackNumber);
  setPositionField(reader, "TPA", "TPOS", info, g_fidDiscNumber);
}

void CMp3Import::assignCategories(CMP3Reader& reader, IAssetInformation* info) {
  CMP3SetupValues setup;
  setup.loadOptions(options());
  if (!settable(info, g_fidCategories) ||
      !(setup.artistsTree || setup.genresTree || setup.albumsTree || setup.yearsTree)) {
    return;
  }
  CXString artist, album, year, genre;
  u32 genreString = 0;
  reader.id3GetInterpret(&artist);
  reader.id3GetAlbum(&album);
  year = yearOf(reader);
  if (reader.id3GetGenre(&genreString, &genre) && genreString) genre = resourceText(genreString);
  artist = level(artist);
  album = level(album);
  year = level(year);
  genre = level(genre);
  const CXString colon(":");
  const CXString root = resourceText(kRootString) + colon;
  const auto orElse = [&](const CXString& value, u32 placeholder) {
    return value.isEmpty() ? resourceText(placeholder) : value;
  };
  const CXString artistLevel = orElse(artist, kUnknownArtist), genreLevel = orElse(genre, kUnknownGenre),
                 albumLevel = orElse(album, kUnknownAlbum), yearLevel = orElse(year, kUnknownYear);
  const bool any = setup.forUnknown;
  if (setup.artistsTree && (any || (!artist.isEmpty() && !album.isEmpty()))) {
    assignCategoryPath(info, root + resourceText(kArtistsBranch) + colon + artistLevel + colon + albumLevel);
  }
  if (setup.genresTree && (any || (!genre.isEmpty() && !artist.isEmpty() && !album.isEmpty()))) {
    assignCategoryPath(
        info, root + resourceText(kGenresBranch) + colon + genreLevel + colon + artistLevel + colon + albumLevel);
  }
  if (setup.yearsTree && (any || (!year.isEmpty() && !album.isEmpty()))) {
    assignCategoryPath(info, root + resourceText(kYearsBranch) + colon + yearLevel + colon + albumLevel);
  }
  if (setup.albumsTree && (any || !album.isEmpty())) {
    assignCategoryPath(info, root + resourceText(kAlbumsBranch) + colon + albumLevel);
  }
}

void CMp3Import::assignCategoryPath(IAssetInformation* info, const CXString& path) {
  CInterfacePtr<ICategoryList> categories;
  unsigned short* units = nullptr;
  if (info->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&categories)) != kcomSuccess || !categories ||
      !path.getNewUString(&units)) {
    return;
  }
  int id = 0;
  if (categories->findCategory(units, &id) == kcomSuccess || categories->addCategory(units, 0, &id) == kcomSuccess) {
    info->setFieldIntegerValue(g_fidCategories, id);
  }
  uStringDispose(units);
}

tResultCode CMp3Import::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CMp3Import::getDefaultMasterCategoryName(unsigned short** name) {
  return name && CXString("$Categories").getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMp3Import::hasSetup(unsigned) { return canShowUI() ? 0 : 1; }

tResultCode CMp3Import::showSetupDialog(unsigned, int* changed) {
  if (changed) *changed = 0;
  CMP3SetupValues setup;
  setup.loadOptions(options());
  return kcomNotImplemented;
}

tResultCode CMp3Import::showAboutDialog() { return kcomSuccess; }

ORVAN_IMPLEMENT_CREATABLE(CMp3Import, CLSID_Mp3Import, "Orvan.Filter.MP3.1", "Orvan MP3 Filter", 1, kFilterCategories)
