// The sound filter (AudioImport.h): registration, the tables, and the
// storing of what a sound file's read gives into the asset's fields.

#include "AudioImport.h"
#include "CNumberFormat.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "AssetInformationText.h"
#include "AudioKinds.h"
#include "AudioReader.h"
#include "AudioStructure.h"
#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "ComponentCategories.h"
#include "DefaultFileIcon.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IVideoAssetAccess.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Tells whether an asset is a sound file of the format asked about and, if so, copies its
// properties, tags and picture into the asset's fields. One read runs through
// readAssetInformation: the kind is told first, then the file's structure is checked, then its
// properties are read with the help of that structure, and four store and report steps pass the
// results on. These steps share nothing but their parameters. A format index is at once a row of
// kFormats and a value of tAudioFormat, so table and enumeration must change together.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDuration, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSamplingRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidChannelMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioSampleSize, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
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
    {g_fidLyrics, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

// In the order of tAudioFormat.
const tFilterFormatEntry kFormats[] = {
    {"wav/wave", 200, "WAVE", "", "audio/wav"},        {"aif/aiff/aifc", 201, "AIFF", "", "audio/aiff"},
    {"au/snd", 202, "ULAW", "", "audio/basic"},        {"flac", 203, "FLAC", "", "audio/flac"},
    {"ogg/oga", 204, "OggS", "", "audio/ogg"},         {"opus", 205, "", "", "audio/opus"},
    {"m4a/m4b/m4p/m4r", 206, "M4A ", "", "audio/mp4"}, {"aac/adts", 207, "", "", "audio/aac"},
};
// This compares the counts only. Two rows swapped would still compile, yet files would then get
// the wrong name, icon and type: FLAC is value 3 of tAudioFormat and has to stay row 3 here.
static_assert(std::size(kFormats) == unsigned(tAudioFormat::kCount));

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr u32 kNameString = 100;
// The read problems, after the format's name and a colon.
constexpr u32 kCutShortString = 110, kBrokenString = 111, kUnreadableString = 112;
constexpr u32 kMonoString = 300, kStereoString = 301;

constexpr int kDefaultThumbnailSize = 256;

// The tags that are texts, each into the first field that takes it.
const struct {
  // Compared exactly by tagOf, so in capitals as the readers deliver the keys. Row order is
  // priority: COMMENT stands before DESCRIPTION and wins when a file has both.
  const char* key;
  const _GUID* field;
} kTextTags[] = {
    {"TITLE", &g_fidTitle},
    {"ARTIST", &g_fidAuthor},
    {"ALBUM", &g_fidAlbum},
    {"ALBUMARTIST", &g_fidAlbumArtist},
    {"GENRE", &g_fidGenre},
    {"COMPOSER", &g_fidComposer},
    {"COMMENT", &g_fidComment},
    {"DESCRIPTION", &g_fidComment},
    {"COPYRIGHT", &g_fidCopyright},
    {"ENCODEDBY", &g_fidCreatingSoftware},
    {"ENCODER", &g_fidCreatingSoftware},
    {"LYRICS", &g_fidLyrics},
};

// Needs both a successful call and a nonzero answer, so a failed query counts as not settable.
bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

// A shot inside a movie is told by its offering IVideoAssetAccess; readAssetInformation turns such
// assets away.
bool isShot(IAssetAccess* access) {
  CInterfacePtr<IVideoAssetAccess> shot;
  return access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess && shot;
}

// Empty when the asset gives no extension, which audioKindOf accepts. The text goes into the
// CXString before the units are disposed of, and the disposal is reached on failure too.
CXString extensionOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  CXString extension;
  CuerSilentScope silent;
  if (asset->getFileNameExtension(&units) == kcomSuccess && units) extension = CXString(units);
  uStringDispose(units);
  return extension;
}

// The result points into `properties.tags`, so it is valid only while those stay alive and
// unchanged. Empty values are passed over, so a later filled tag of the same key is still found.
const std::string* tagOf(const tAudioProperties& properties, const char* key) {
  for (const auto& [name, value] : properties.tags) {
    if (name == key && !value.empty()) return &value;
  }
  return nullptr;
}

// The leading number of "3" or "3/12"; false when there is none.
bool leadingNumber(const std::string& text, int* number) {
  int value = 0;
  size_t at = 0;
  // At most nine digits are taken, since 999999999 fits an int and ten digits might not. "3/12"
  // stops at the slash with 3.
  for (; at < text.size() && at < 9 && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + (text[at] - '0');
  // Zero counts as no number, so "0/12" fails like "A1" does, and `number` is left as it was.
  if (at == 0 || value == 0) return false;
  *number = value;
  return true;
}

// The year of a date tag ("2021", "2021-05-01", "2021-05-01T10:00:00Z").
CXString yearOf(const std::string& date) {
  // Four leading digits make a year: "20210501" gives "2021", while "May 2021" has none and is
  // kept whole.
  const bool year = date.size() >= 4 && std::strspn(date.c_str(), "0123456789") >= 4;
  return CXString((year ? date.substr(0, 4) : date).c_str());
}

// The cover art decoded, a JPEG at a scale that still reaches `side` (so
// that a picture whose header declares a huge size is not decoded at it).
bool pictureOf(const std::string& bytes, unsigned side, IPixmap** pixmap) {
  static const u8 kJPEG[] = {0xFF, 0xD8, 0xFF};
  static const u8 kPNG[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto* data = reinterpret_cast<const u8*>(bytes.data());
  // The size is compared first so that memcmp stays inside the bytes; an empty picture fails both
  // tests and the caller goes on to an icon.
  if (bytes.size() > sizeof kJPEG && std::memcmp(data, kJPEG, sizeof kJPEG) == 0) {
    return createMemoryPixmapInstanceFromJPEG(const_cast<u8*>(data), unsigned(bytes.size()), side, side, pixmap) ==
               kcomSuccess &&
           *pixmap;
  }
  return bytes.size() > sizeof kPNG && std::memcmp(data, kPNG, sizeof kPNG) == 0 &&
         CPNGPixmap::createPixmap(data, unsigned(bytes.size()), pixmap) && *pixmap;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAudioImport, COrvanTarget)
ORVAN_INTERFACE_PART(CAudioImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CAudioImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CAudioImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CAudioImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CAudioImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CAudioImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CAudioImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CAudioImport::CAudioImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

CXString CAudioImport::resourceText(u32 id) {
  unsigned short* units = nullptr;
  CXString text;
  // The base class has to be named here: this class's own getUIName takes no id and hides the
  // base's overload that does.
  if (CFilterModule::getUIName(0, id, &units) == kcomSuccess && units) text = CXString(units);
  uStringDispose(units);
  return text;
}

tResultCode CAudioImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!asset || !info || formatIndex >= unsigned(tAudioFormat::kCount) || isShot(asset)) return kcomFailure;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  tAudioKind kind;
  {
    // Most assets asked about are no sound file: no error to show.
    CuerSilentScope silent;
    // The silence ends with this block, so it does not cover the structure check and the reading
    // below.
    if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) {
      return kcomFailure;
    }
    kind = audioKindOf(stream, extensionOf(asset));
  }
  // An unknown file has the format kCount, which no accepted index equals. A FLAC stream in Ogg is
  // of format kFLAC, so it is refused under the Ogg Vorbis index 4 and taken under 3, whatever its
  // name.
  if (unsigned(kind.format) != formatIndex) return kcomFailure;
  setFileFormat(info, formatIndex);
  // Must come before the properties, whose readers draw on it: Sun audio gets its duration from
  // the data bytes counted here, and ADTS its first frame's position.
  const tAudioStructure structure = checkAudioStructure(stream, size, kind);
  const tAudioProperties properties = readAudioProperties(stream, size, kind, structure);
  storeProperties(properties, info);
  storeTags(properties, info);
  storeThumbnail(properties, asset, formatIndex, info);
  reportProblems(structure, properties, formatIndex, info);
  // Damage does not make the read fail; it is recorded as a read problem beside the fields that
  // could be filled.
  return kcomSuccess;
}

void CAudioImport::storeProperties(const tAudioProperties& properties, IAssetInformation* info) {
  // Zero stands for unknown and leaves the field unset. An ADTS file whose header gives channel
  // configuration 0, for example, gets neither a channel count nor a channel mode.
  const auto setInteger = [info](const _GUID& field, int value) {
    if (value > 0) info->setFieldIntegerValue(field, value);
  };
  if (properties.duration > 0) info->setFieldRealValue(g_fidDuration, properties.duration);
  setInteger(g_fidSamplingRate, properties.sampleRate);
  setInteger(g_fidAudioChannels, properties.channels);
  setInteger(g_fidAudioSampleSize, properties.bitsPerSample);
  setInteger(g_fidBitRate, properties.bitRate);
  setFieldString(info, g_fidAudioCodecName, CXString(properties.codec.c_str()));
  // Other layouts have no mode text: a file of 6 channels gets its count alone.
  if (properties.channels == 1 || properties.channels == 2) {
    setFieldString(info, g_fidChannelMode, resourceText(properties.channels == 1 ? kMonoString : kStereoString));
  }
}

void CAudioImport::storeTags(const tAudioProperties& properties, IAssetInformation* info) {
  // Fields already filled, known by address, which works because rows for one field point to the
  // same identifier. Only a tag that was found claims its field, so ENCODER still serves when
  // ENCODEDBY is missing.
  std::vector<const _GUID*> done;
  for (const auto& tag : kTextTags) {
    const std::string* value = tagOf(properties, tag.key);
    if (!value || std::find(done.begin(), done.end(), tag.field) != done.end()) continue;
    done.push_back(tag.field);
    setFieldString(info, *tag.field, CXString(value->c_str()));
  }
  if (const std::string* date = tagOf(properties, "DATE")) setFieldString(info, g_fidPublishingYear, yearOf(*date));
  // Shared by track and disc without mixing them up, as each is stored only after leadingNumber
  // has succeeded and set it.
  int number = 0;
  if (const std::string* track = tagOf(properties, "TRACKNUMBER"); track && leadingNumber(*track, &number)) {
    info->setFieldIntegerValue(g_fidTrackNumber, number);
  }
  if (const std::string* disc = tagOf(properties, "DISCNUMBER"); disc && leadingNumber(*disc, &number)) {
    info->setFieldIntegerValue(g_fidDiscNumber, number);
  }
}

void CAudioImport::storeThumbnail(const tAudioProperties& properties, IAssetAccess* asset, unsigned formatIndex,
                                  IAssetInformation* info) {
  // Asked first, so that no picture is decoded or icon fetched for a field that cannot take it.
  if (!settable(info, g_fidThumbnail)) return;
  int size = kDefaultThumbnailSize;
  // The size is set again because the call may succeed with a value below 1, which would be no use
  // as a side length.
  if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &size) != kcomSuccess || size < 1) {
    size = kDefaultThumbnailSize;
  }
  CInterfacePtr<IPixmap> picture;
  const tFilterFormatEntry& format = kFormats[formatIndex];
  // The order is the preference: the file's own cover art, then the system's icon for the type,
  // which is asked for only when no cover could be decoded.
  if (!pictureOf(properties.picture, unsigned(size), &picture) &&
      getSystemIcon(asset, format.extension, format.macType, format.macCreator, &picture) != kcomSuccess) {
    // Without an icon service of the platform, the built-in icon of files.
    createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon), g_defaultIconSize, 0, 0, &picture);
  }
  if (picture) info->setFieldPixmapValue(g_fidThumbnail, picture);
}

// Reports one problem at most, the most specific first: a file cut short, then a broken part, then
// properties that could not be read.
void CAudioImport::reportProblems(const tAudioStructure& structure, const tAudioProperties& properties,
                                  unsigned formatIndex, IAssetInformation* info) {
  const CXString format = resourceText(kFormats[formatIndex].uiNameString) + CXString(": ");
  CXString detail;
  if (structure.cutShort) {
    // The resource text has to take the position of the damage first and the expected end second.
    detail.Format(resourceText(kCutShortString), CNumberFormat::commaGroupedText(structure.damagedAt),
                  CNumberFormat::commaGroupedText(structure.expectedEnd));
    reportReadProblem(info, format + detail);
  } else if (structure.broken) {
    detail.Format(resourceText(kBrokenString), CNumberFormat::commaGroupedText(structure.damagedAt));
    reportReadProblem(info, format + detail);
  } else if (!properties.read) {
    // A damaged part explains a header that cannot be read.
    reportReadProblem(info, format + resourceText(kUnreadableString));
  }
}

tResultCode CAudioImport::getUIName(unsigned language, unsigned short** name) {
  // Passes the caller's language on, unlike resourceText, which asks with 0.
  return CFilterModule::getUIName(language, kNameString, name);
}

// Shows nothing and reports success.
tResultCode CAudioImport::showAboutDialog() { return kcomSuccess; }

ORVAN_IMPLEMENT_CREATABLE(CAudioImport, CLSID_AudioImport, "Orvan.Filter.Audio.1", "Orvan Audio Filter", 1,
                          kFilterCategories)
