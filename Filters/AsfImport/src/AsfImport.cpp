// The Windows Media filter (AsfImport.h): registration, the tables, and
// the storing of a header's values into the asset's fields.

#include "AsfImport.h"

#include <iterator>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CQuickTimeMovie.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IPixmap.h"
#include "IQuickTimeMovie.h"
#include "IVideoAssetAccess.h"
#include "WMVReader.h"
#include "WMVSettings.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The table handed to the CFilterModule constructor. Every field that storeHeader() and
// storeThumbnail() write has a row here, so a new value stored there needs a new row as well.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRateVideo, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRateAudio, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMuxRate, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFrameRate, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDuration, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidChannelMode, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSamplingRate, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWMVRating, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidApplication, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fid_WMF_SDK_Version, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fid_WMF_SDK_Needed, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAspectRationX, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAspectRationY, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVideoCodecName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVideoCodecDescription, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVideoCodecInformation, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVideoIsVBR, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecDescription, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioCodecInformation, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAudioIsVBR, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    // The count itself, beside the mono/stereo mode, so that sound of
    // every container is found by the same field.
    {g_fidAudioChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(std::size(kFields) == 33);

// A file with video is a Windows Media Video file; one of sound alone is
// a Windows Media Audio file.
enum { kVideoFormat, kAudioFormat };
// The rows must stand in the order of the enum above: readAssetInformation() compares the caller's
// format index with kVideoFormat (0) and kAudioFormat (1), and hasAudioName() takes the extension
// from row kAudioFormat.
const tFilterFormatEntry kFormats[] = {
    {"wmv", 200, "WMV ", "TVOD", "video/x-ms-wmv"},
    {"wma", 201, "WMA ", "TVOD", "audio/x-ms-wma"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// Pictures are stored at a fixed 72 dots per inch, and width and height as inches at that
// resolution.
constexpr double kDotsPerInch = 72.0;
constexpr double kUnitsPerSecond = 10000000.0;  // 100 ns
constexpr u32 kStereoString = 336, kMonoString = 339;
// The read problems: a header that cannot be read, packets cut short.
constexpr u32 kDamagedHeaderString = 110, kCutShortString = 111;

// Needs both a successful call and a nonzero answer, so a query that fails counts as not settable.
bool settable(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}

// Compares without regard to case, so WMA and wma both match. A name whose extension cannot be had
// counts as not audio, which makes formatOf() fall back to video.
bool hasAudioName(IAssetAccess* access) {
  unsigned short* units = nullptr;
  CuerSilentScope silent;
  const bool audio = access->getFileNameExtension(&units) == kcomSuccess && units &&
                     CXString(units).equals(CXString(kFormats[kAudioFormat].extension), kStringCompareIgnoreCase);
  // The extension belongs to this function once returned, so it is disposed of on every path, but
  // only after the comparison has used it.
  uStringDispose(units);
  return audio;
}

// The format of a file: by its streams where the header can be read, else
// by its name.
unsigned formatOf(IAssetAccess* access, const CWMVReader& reader) {
  // Without a readable header the stream numbers are all 0 and say nothing, so the name decides.
  if (!reader.valid()) return hasAudioName(access) ? kAudioFormat : kVideoFormat;
  // Only sound without video is audio. A header that names neither kind of stream still counts as
  // video.
  return reader.hasAudio() && !reader.hasVideo() ? kAudioFormat : kVideoFormat;
}

// A shot is known by the interface its access object offers; the pointer serves only for the
// question and is dropped on return.
bool isShot(IAssetAccess* access) {
  CInterfacePtr<IVideoAssetAccess> shot;
  return access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess && shot;
}

// A value that is 0 clears its field rather than storing 0.
void setRealOrClear(IAssetInformation* info, const _GUID& field, double value) {
  // The test is for greater than 0, so a negative value or a NaN clears the field too.
  if (value > 0) {
    info->setFieldRealValue(field, value);
  } else {
    info->clearField(field);
  }
}

// The whole-number counterpart of setRealOrClear(): a 0 from the reader means the header did not
// give the value, and clearing keeps it from being shown as a real 0.
void setIntegerOrClear(IAssetInformation* info, const _GUID& field, u32 value) {
  if (value) {
    info->setFieldIntegerValue(field, int(value));
  } else {
    info->clearField(field);
  }
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAsfImport, COrvanTarget)
ORVAN_INTERFACE_PART(CAsfImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CAsfImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CAsfImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CAsfImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CAsfImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CAsfImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CAsfImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CAsfImport::CAsfImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

// Looks only at the first 16 bytes of the file, so it also accepts a file whose header turns out
// to be damaged further on. readAssetInformation() relies on that to tell a damaged Windows Media
// file from a file of another kind.
int CAsfImport::quickTest(IAssetAccess* access) {
  if (!access) return 0;
  if (!isShot(access)) return CWMVReader::isWMV(access);
  // A shot has no file header of its own to test, so the test goes to the movie that holds it. Any
  // step that fails on the way there gives 0.
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> movie;
  return access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) == kcomSuccess &&
         inAsset && inAsset->getHostAssetAccess(&movie) == kcomSuccess && CWMVReader::isWMV(movie);
}

tResultCode CAsfImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || !quickTest(asset)) return kcomFailure;
  if (isShot(asset)) {
    // A shot is a stretch of video, so it is refused as audio whatever its movie's name is.
    if (formatIndex != kVideoFormat) return kcomFailure;
    setFileFormat(info, formatIndex);
    // The shot's own picture is the provider's, which offers none here.
    info->setFieldRealValue(g_fidHorizontalResolution, kDotsPerInch);
    info->setFieldRealValue(g_fidVerticalResolution, kDotsPerInch);
    return kcomSuccess;
  }
  // The result of initialize() is not needed here: a failure shows in valid(), and the format must
  // be decided in either case.
  CWMVReader reader;
  reader.initialize(asset);
  // Refused before any field is written, so a call with the wrong format index leaves the
  // information as it was.
  if (formatOf(asset, reader) != formatIndex) return kcomFailure;
  setFileFormat(info, formatIndex);
  // quickTest() has already found the header's GUID, so the file is Windows Media but damaged. The
  // call still succeeds, with the format set and the problem reported, and no other field is
  // touched.
  if (!reader.valid()) {
    reportReadProblem(info, resourceText(kDamagedHeaderString));
    return kcomSuccess;
  }
  // With a header of 5,000 bytes and a data object of 1,000,000, dataEnd() is 1,005,000; a file of
  // 900,000 bytes is then reported with both numbers. A data object that could not be read gives a
  // dataEnd() of 0, which never triggers the report. The header itself is whole, so its values are
  // stored all the same.
  if (reader.dataEnd() > reader.streamSize()) {
    CXString problem;
    problem.Format(resourceText(kCutShortString), CXString((long long)reader.streamSize()),
                   CXString((long long)reader.dataEnd()));
    reportReadProblem(info, problem);
  }
  storeHeader(reader, info);
  storeThumbnail(reader, info);
  return kcomSuccess;
}

// Gives an empty text when the string cannot be loaded.
CXString CAsfImport::resourceText(u32 id) {
  unsigned short* units = nullptr;
  CXString text;
  // The class name is needed: the two-argument getUIName() of this class hides the base's
  // three-argument one.
  if (CFilterModule::getUIName(0, id, &units) == kcomSuccess && units) text = CXString(units);
  uStringDispose(units);
  return text;
}

// Expects a reader whose header was read. The getters leave their outputs alone when it was not,
// which is why the locals start at 0.
void CAsfImport::storeHeader(const CWMVReader& reader, IAssetInformation* info) {
  u32 width = 0, height = 0, maximum = 0, video = 0, audio = 0, channels = 0, samplesPerSecond = 0;
  double horizontal = 0, vertical = 0, frameRate = 0;
  u64 playDuration = 0;
  reader.getImageSizes(&width, &height, &horizontal, &vertical);
  reader.getWMVInfo(&playDuration, &frameRate);
  reader.getWMVDataRates(&maximum, &video, &audio, &channels, &samplesPerSecond);
  // Sound alone has no picture size, and these four fields are then left as they are. A picture of
  // 640 by 480 is stored as 8.89 by 6.67 inches at 72 dots per inch.
  if (width && height) {
    info->setFieldRealValue(g_fidHorizontalResolution, kDotsPerInch);
    info->setFieldRealValue(g_fidVerticalResolution, kDotsPerInch);
    info->setFieldRealValue(g_fidWidth, width / kDotsPerInch);
    info->setFieldRealValue(g_fidHeight, height / kDotsPerInch);
  }
  // 100,000,000 units are stored as 10 seconds. Unlike the rates below, a duration of 0 is stored
  // as 0.
  info->setFieldRealValue(g_fidDuration, double(playDuration) / kUnitsPerSecond);
  setRealOrClear(info, g_fidFrameRate, frameRate);
  // The header gives bits per second and the fields hold thousands of them: 128,000 is stored as
  // 128.
  setRealOrClear(info, g_fidMuxRate, maximum / 1000.0);
  setRealOrClear(info, g_fidBitRateVideo, video / 1000.0);
  setRealOrClear(info, g_fidBitRateAudio, audio / 1000.0);
  setIntegerOrClear(info, g_fidSamplingRate, samplesPerSecond);
  setIntegerOrClear(info, g_fidAudioChannels, channels);
  // Other counts have no name here: six channels set g_fidAudioChannels to 6 and leave the mode
  // untouched.
  if (channels == 1 || channels == 2)
    setFieldString(info, g_fidChannelMode, resourceText(channels == 1 ? kMonoString : kStereoString));
  const CXString *content = nullptr, *strings = nullptr;
  const u32* numbers = nullptr;
  const CWMVReader::tCodec *videoCodec = nullptr, *audioCodec = nullptr;
  bool videoIsVBR = false, audioIsVBR = false;
  // The pointers filled in here lead into the reader's own members, so they hold only while the
  // reader lives and is not initialized again.
  if (!reader.getDescriptors(&content, &strings, &numbers, &videoCodec, &audioCodec, &videoIsVBR, &audioIsVBR)) return;
  const std::pair<const _GUID*, CXString> texts[] = {
      {&g_fidTitle, content[CWMVReader::kTitle]},
      {&g_fidAuthor, content[CWMVReader::kAuthor]},
      {&g_fidCopyright, content[CWMVReader::kCopyright]},
      {&g_fidDescription, content[CWMVReader::kDescription]},
      {&g_fidWMVRating, content[CWMVReader::kRating]},
      {&g_fidApplication, strings[CWMVReader::kApplication]},
      {&g_fid_WMF_SDK_Version, strings[CWMVReader::kSDKVersion]},
      {&g_fid_WMF_SDK_Needed, strings[CWMVReader::kSDKNeeded]},
      {&g_fidVideoCodecName, videoCodec->name},
      {&g_fidVideoCodecDescription, videoCodec->description},
      {&g_fidVideoCodecInformation, CXString(videoCodec->information.c_str())},
      {&g_fidAudioCodecName, audioCodec->name},
      {&g_fidAudioCodecDescription, audioCodec->description},
      {&g_fidAudioCodecInformation, CXString(audioCodec->information.c_str())},
  };
  for (const auto& [field, text] : texts) setFieldString(info, *field, text);
  // A descriptor that the header lacks has left its number at 0, which clears the field.
  setIntegerOrClear(info, g_fidAspectRationX, numbers[CWMVReader::kAspectRatioX]);
  setIntegerOrClear(info, g_fidAspectRationY, numbers[CWMVReader::kAspectRatioY]);
  // Both flags are stored even when false, so a file without sound gets a false audio flag, not an
  // empty field.
  info->setFieldBooleanValue(g_fidVideoIsVBR, videoIsVBR);
  info->setFieldBooleanValue(g_fidAudioIsVBR, audioIsVBR);
}

void CAsfImport::storeThumbnail(const CWMVReader& reader, IAssetInformation* info) {
  u32 width = 0, height = 0;
  double horizontal = 0, vertical = 0;
  // The cheap questions come first, so that no movie is opened when the field cannot be set or
  // when the file, being sound alone, has no picture.
  if (!settable(info, g_fidThumbnail) || !reader.getImageSizes(&width, &height, &horizontal, &vertical) || !width ||
      !height) {
    return;
  }
  tWMVSettings settings;
  loadSettings(options(), &settings);
  CInterfacePtr<IPixmap> frame;
  // A frame that cannot be had is no error: the thumbnail stays as it was and the other fields
  // keep their values.
  if (reader.getPreview(&frame, settings.frameTime(), host()) && frame)
    info->setFieldPixmapValue(g_fidThumbnail, frame);
}

// Format index, width and height are ignored, as the movie is handed out whole. The kind is
// checked first, so an unknown one gives kcomNotImplemented even with a null `preview`, which is
// then not written to.
tResultCode CAsfImport::getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) {
  if (type != IID_IQuickTimeMovie && type != IID_IPixmap) return kcomNotImplemented;
  if (!preview || !quickTest(asset)) return kcomFailure;
  *preview = nullptr;
  if (type == IID_IPixmap) {
    // Only a shot has a picture of its own, and its provider offers none
    // here.
    return isShot(asset) ? kcomNotImplemented : kcomFailure;
  }
  // Stays null without a host or when the host has no store manager; the movie is then asked for
  // with a null manager.
  CInterfacePtr<IAssetStoreMgr> manager;
  if (host()) host()->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager));
  // A plain pointer, not a CInterfacePtr, because the reference passes to the caller through
  // `preview`, and the caller must release it.
  IQuickTimeMovie* movie = nullptr;
  if (!CQuickTimeMovie::newObject(asset, manager, &movie) || !movie) return kcomFailure;
  *preview = movie;
  return kcomSuccess;
}

tResultCode CAsfImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CAsfImport::showAboutDialog() { return kcomSuccess; }

ORVAN_IMPLEMENT_CREATABLE(CAsfImport, CLSID_AsfImport, "Orvan.Filter.WMV.1", "Orvan WMV Filter", 1, kFilterCategories)
