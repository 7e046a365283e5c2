// The Windows Media filter plug-in created through the component registry
// by class ID, over headers built byte by byte and files that ffmpeg
// writes, each in a private test folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AsfImport.h"
#include "AsfTestBytes.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FilterPlugInTest.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IQuickTimeMovie.h"
#include "MovieFileAsset.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "WMVSettings.h"

namespace {

using namespace asftest;

// Drives the filter through its plug-in interface and checks what it writes into recording
// records. Bytes go in through read(), which stores them as movie.wmv, or through an asset over a
// file that a test has written to its folder. formatsTaking() offers one file to both formats,
// while the other reads name format 0. Headers built by hand pin down exact values and damaged
// layouts; movies encoded by ffmpeg serve where real frames or a real data object are needed.
// Settings reach the filter through the fixture's options, so they have to be saved before the
// read that depends on them.
class AsfImportTest : public FilterPlugInTest {
 protected:
  AsfImportTest() : FilterPlugInTest(ASF_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CLSID_AsfImport) {}

  tResultCode read(const std::string& bytes, CRecordingAssetInformation* info) {
    return FilterPlugInTest::read("movie.wmv", bytes, info);
  }
  // The formats of the filter (0 video, 1 audio) that take the file `path`,
  // and the record of the last one, which takes the read problems too.
  std::vector<unsigned> formatsTaking(const std::string& path, std::unique_ptr<CRecordingAssetInformation>* record) {
    std::vector<unsigned> taken;
    for (unsigned index = 0; index < 2; ++index) {
      // The record is built over a set of fields, so the read problems are added to the filter's
      // own fields to let a test see them.
      CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
      fields.add(g_fidReadProblems);
      auto info = std::make_unique<CRecordingAssetInformation>(fields);
      CTestFileAsset asset(path);
      // A refusal is an ordinary answer here: the index is left out of the result and the loop
      // goes on to the next format.
      if (filter->readAssetInformation(&asset, index, info.get()) == kcomSuccess) {
        taken.push_back(index);
        *record = std::move(info);
      }
      // Runs after an accepted read as well, because a damaged or shortened file can be taken and
      // still report a problem.
      takeError();
    }
    // When neither format takes the file, *record keeps what the caller passed in. Callers start
    // with an empty pointer and assert on it before they use it.
    return taken;
  }
};

TEST_F(AsfImportTest, AnEncodedFileGivesItsHeaderValues) {
  const std::string movie = folder.path("clip.wmv");
  // The test picture has no end of its own, so -t 2 bounds the movie to 2 seconds. One audio
  // channel at 22050 Hz gives the "Mono" and the sampling rate expected below.
  ASSERT_TRUE(
      ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=duration=2 -t 2 -c:v wmv2 -b:v 200k"
             " -c:a wmav2 -ac 1 -ar 22050 -metadata title=Clip -metadata author=Maker"
             " -metadata copyright=Nobody -metadata rating=Good " +
             movie));
  CRecordingAssetInformation* info = fresh();
  // A movie asset, not the plain test asset, is needed in the tests that expect a decoded frame,
  // since the thumbnail comes from the movie services.
  CMovieFileAsset asset(movie);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
  const struct {
    const _GUID* field;
    const char* text;
  } texts[] = {
      {&g_fidTitle, "Clip"},
      {&g_fidAuthor, "Maker"},
      {&g_fidCopyright, "Nobody"},
      {&g_fidWMVRating, "Good"},
      {&g_fidChannelMode, "Mono"},
      {&g_fidFileFormat, "Windows Media Video File"},
      {&g_fidFormatIdentifier, "video/x-ms-wmv"},
  };
  for (const auto& e : texts) EXPECT_EQ(e.text, info->text(*e.field)) << e.text;
  // Width and height are recorded in inches: 64 pixels at 72 dots per inch give 64 / 72, about
  // 0.889. The thumbnail further down is measured in pixels.
  EXPECT_DOUBLE_EQ(64 / 72.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(48 / 72.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  // The tolerance leaves room for the encoder, whose last audio or video frame need not end at
  // exactly 2 seconds.
  EXPECT_NEAR(2.0, info->real(g_fidDuration), 0.2) << "the preroll is not part of the play time";
  EXPECT_EQ(22050, info->integer(g_fidSamplingRate));
  EXPECT_GT(info->real(g_fidMuxRate), 0);
  EXPECT_FALSE(info->text(g_fidAudioCodecName).empty());
  CInterfacePtr<IPixmap> frame = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(frame) << "the first frame, through the movie services";
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, frame->getInfo(&bits, &width, &height));
  EXPECT_EQ(64u, width);
  EXPECT_EQ(48u, height);

  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IQuickTimeMovie, 0, 0, &preview));
  ASSERT_TRUE(preview);
  // getPreview() hands over a reference through the untyped pointer. It has to be cast back to the
  // interface that was asked for before it is released.
  static_cast<IQuickTimeMovie*>(preview)->Release();

  // A shot inside the movie: only the resolutions, and no picture of its
  // own to preview.
  const std::unique_ptr<FakeMovieAsset> shot = FakeMovieAsset::shot(&asset, 0, 9, 25.0);
  // The shot gets a record of its own: the title already read for the whole movie would spoil the
  // check that a shot has none.
  CRecordingAssetInformation* shotInfo = fresh();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(shot.get(), 0, shotInfo));
  EXPECT_DOUBLE_EQ(72.0, shotInfo->real(g_fidVerticalResolution));
  EXPECT_TRUE(shotInfo->has(g_fidFileFormat));
  EXPECT_FALSE(shotInfo->has(g_fidTitle));
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(shot.get(), 0, IID_IPixmap, 0, 0, &preview));
}

TEST_F(AsfImportTest, TheThumbnailFrameIsTheOneTheSettingsName) {
  const std::string movie = folder.path("count.wmv");
  // Black for the first second, white after it.
  ASSERT_TRUE(
      ffmpeg("-f lavfi -i color=c=black:s=32x32:r=10:d=1 -f lavfi -i color=c=white:s=32x32:r=10:d=2"
             " -filter_complex concat=n=2:v=1:a=0 -c:v wmv2 -b:v 500k " +
             movie));
  // The first case has a time of 2 but also the start flag, and the flag wins: frameTime() gives 0
  // and the frame is black. With the flag at 0, the time counts: 2 gives white and 0 gives black
  // again.
  const struct {
    int atStart, seconds;
    bool white;
  } cases[] = {{1, 2, false}, {0, 2, true}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // The settings have to be stored before the read, because the thumbnail is chosen while the
    // asset information is read.
    ASSERT_TRUE(saveSettings(&options, tWMVSettings{c.atStart, c.seconds}));
    CMovieFileAsset asset(movie);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
    CInterfacePtr<IPixmap> frame = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(frame);
    unsigned char pixel[8] = {};
    // Takes a single pixel from the middle of the 32 by 32 picture, away from the edges.
    ASSERT_EQ(kcomSuccess, frame->getPixelsInRect(16, 16, 17, 17, sizeof pixel, pixel));
    // One colour byte is enough to tell black from white. It is compared with the middle of the
    // range because lossy encoding need not give back exactly 0 or 255.
    EXPECT_EQ(c.white, pixel[1] > 128) << int(pixel[1]);
  }
}

TEST_F(AsfImportTest, HeaderObjectsGiveTheirFields) {
  // The values are chosen so that the source of a result shows. Stream 1 has 400000 bit/s in the
  // bit rate list and 450000 in its extended properties, and the latter is expected. A frame time
  // of 400000 units of 100 ns is 40 ms, thus 25 frames per second, which agrees with 750 frames in
  // 30 seconds. The codec entry of type 7 stands between the video and audio entries, so the audio
  // codec is found only if that entry is stepped over by its exact length. The video codec's
  // information stops at its zero byte and gives "v1".
  const std::string objects =
      fileProperties(300000000, 500000) + videoStream(1, 640, 480) + audioStream(2, 2, 44100) +
      streamBitrates({{1, 400000}, {2, 96000}}) +
      codecList(3, codecEntry(1, "VideoCodec", "Video details", std::string("v1\0x", 4)) +
                       codecEntry(7, "Other", "Skipped whole", "zzz") +
                       codecEntry(2, "AudioCodec", "Audio details", "a2")) +
      contentDescription("Title", "Author", "Copyright", "Description", "Rating") +
      extendedContent(6, descriptor("Application", 0, utf16("App")) + descriptor("WMFSDKVersion", 0, utf16("1.0")) +
                             descriptor("WMFSDKNeeded", 0, utf16("0.9")) + descriptor("AspectRatioX", 3, le(16, 4)) +
                             descriptor("AspectRatioY", 3, le(9, 4)) + descriptor("Unknown", 5, le(1, 2))) +
      headerExtension(
          extendedStream(1, 450000, 400000) +
          metadata(2, metadataRecord(1, "IsVBR", 2, le(1, 2)) + metadataRecord(1, "NumberOfFrames", 4, le(750, 8))));
  CRecordingAssetInformation* info = fresh();
  // The count of 8 covers the top-level objects; the two inside the header extension are not part
  // of it.
  ASSERT_EQ(kcomSuccess, read(header(8, objects), info));
  const struct {
    const _GUID* field;
    const char* text;
  } texts[] = {
      {&g_fidTitle, "Title"},
      {&g_fidAuthor, "Author"},
      {&g_fidCopyright, "Copyright"},
      {&g_fidDescription, "Description"},
      {&g_fidWMVRating, "Rating"},
      {&g_fidApplication, "App"},
      {&g_fid_WMF_SDK_Version, "1.0"},
      {&g_fid_WMF_SDK_Needed, "0.9"},
      {&g_fidVideoCodecName, "VideoCodec"},
      {&g_fidVideoCodecDescription, "Video details"},
      {&g_fidVideoCodecInformation, "v1"},
      {&g_fidAudioCodecName, "AudioCodec"},
      {&g_fidAudioCodecDescription, "Audio details"},
      {&g_fidAudioCodecInformation, "a2"},
      {&g_fidChannelMode, "Stereo"},
  };
  for (const auto& e : texts) EXPECT_EQ(e.text, info->text(*e.field)) << e.text;
  // The units differ from those in the header: 300000000 units of 100 ns become 30 seconds, 500000
  // bit/s become 500, and pixels become inches.
  const struct {
    const _GUID* field;
    double value;
  } reals[] = {
      {&g_fidWidth, 640 / 72.0}, {&g_fidHeight, 480 / 72.0},  {&g_fidDuration, 30.0},     {&g_fidFrameRate, 25.0},
      {&g_fidMuxRate, 500.0},    {&g_fidBitRateVideo, 450.0}, {&g_fidBitRateAudio, 96.0},
  };
  for (const auto& e : reals) EXPECT_DOUBLE_EQ(e.value, info->real(*e.field));
  EXPECT_EQ(44100, info->integer(g_fidSamplingRate));
  EXPECT_EQ(16, info->integer(g_fidAspectRationX));
  EXPECT_EQ(9, info->integer(g_fidAspectRationY));
  // The IsVBR record names stream 1, the video stream. No record names stream 2, so the audio flag
  // is expected to be 0 rather than absent.
  EXPECT_EQ(1, info->integer(g_fidVideoIsVBR));
  EXPECT_EQ(0, info->integer(g_fidAudioIsVBR));
}

TEST_F(AsfImportTest, RatesGatheredBeforeTheStreamsAreKnownStillCount) {
  // The bit rates and the extended stream properties come before the stream objects that tell
  // which number is video and which is audio. The reader has to keep them by stream number until
  // both are known. Stream 3 again prefers the extended 300000 over 250000, and stream 4 has just
  // the 64000 of the list.
  const std::string objects = streamBitrates({{3, 250000}, {4, 64000}}) + fileProperties(100000000, 0) +
                              headerExtension(extendedStream(3, 300000, 333333)) + videoStream(3, 320, 240) +
                              audioStream(4, 1, 8000);
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, read(header(5, objects), info));
  EXPECT_DOUBLE_EQ(300.0, info->real(g_fidBitRateVideo));
  EXPECT_DOUBLE_EQ(64.0, info->real(g_fidBitRateAudio));
  // A frame time of 333333 units gives 10000000 / 333333, about 30.00003 frames per second, hence
  // the tolerance.
  EXPECT_NEAR(30.0, info->real(g_fidFrameRate), 0.001);
  EXPECT_EQ("Mono", info->text(g_fidChannelMode));
  EXPECT_FALSE(info->has(g_fidMuxRate)) << "a rate of 0 is cleared";
}

TEST_F(AsfImportTest, ChannelCountsAndPictureSize) {
  const struct {
    uint16_t channels;
    const char* mode;
  } cases[] = {{1, "Mono"}, {2, "Stereo"}, {6, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    std::unique_ptr<CRecordingAssetInformation> info;
    // With an audio stream and no video stream, format 1 must take the file and format 0 must
    // refuse it.
    EXPECT_EQ(std::vector<unsigned>{1},
              formatsTaking(folder.writeFile("sound.wma", header(1, audioStream(1, c.channels, 48000))), &info));
    ASSERT_TRUE(info);
    // Six channels have no mode name, so the text is empty while the count is still recorded.
    EXPECT_EQ(c.mode, info->text(g_fidChannelMode));
    EXPECT_EQ(c.channels, info->integer(g_fidAudioChannels)) << "the count, whatever the mode";
    EXPECT_FALSE(info->has(g_fidWidth)) << "no picture";
  }
}

// A file of sound alone is a Windows Media Audio file whatever its name; an
// unreadable header leaves the name to decide. A header that cannot be
// read, and a file cut short of its data object, are read problems.
TEST_F(AsfImportTest, TheFormatFollowsTheStreamsAndProblemsAreReported) {
  const std::string sound = folder.path("sound.wma"), movie = folder.path("clip.wmv");
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=2 -c:a wmav2 -metadata title=Song " + sound));
  ASSERT_TRUE(
      ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=duration=2 -t 2 -c:v wmv2 -c:a wmav2 " + movie));
  std::ifstream file(sound, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Half of the encoded file still holds the whole header, so the streams decide the format, but
  // the data object runs past the end. The damaged cases keep the 16 bytes of the header GUID,
  // which is enough to be recognised, and fill the size and what follows with 0xFF. With no
  // streams to go by, .wma leads to format 1 and .wmv to format 0.
  const struct {
    const char* name;
    std::string bytes;
    unsigned format;
    const char* formatName;
    const char* problem;
  } cases[] = {
      {"sound.wma", bytes, 1, "Windows Media Audio File", ""},
      {"sound named as a video.wmv", bytes, 1, "Windows Media Audio File", ""},
      {"cut.wma", bytes.substr(0, bytes.size() / 2), 1, "Windows Media Audio File",
       "Windows Media: the file is cut short at byte "},
      {"damaged.wma", bytes.substr(0, 16) + std::string(64, '\xFF'), 1, "Windows Media Audio File",
       "Windows Media: the header of the file is damaged; only its format is known."},
      {"damaged.wmv", bytes.substr(0, 16) + std::string(64, '\xFF'), 0, "Windows Media Video File",
       "Windows Media: the header of the file is damaged; only its format is known."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CRecordingAssetInformation> info;
    EXPECT_EQ(std::vector<unsigned>{c.format}, formatsTaking(folder.writeFile(c.name, c.bytes), &info));
    ASSERT_TRUE(info);
    EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
    // Compares the start of the text, because the message about a shortened file goes on with a
    // byte position that depends on the encoder.
    EXPECT_EQ(0u, info->text(g_fidReadProblems).rfind(c.problem, 0)) << info->text(g_fidReadProblems);
    // An empty prefix matches every text, so the cases without a problem need this exact
    // comparison as well.
    if (!*c.problem) {
      EXPECT_EQ("", info->text(g_fidReadProblems));
    }
  }
  std::unique_ptr<CRecordingAssetInformation> video;
  EXPECT_EQ(std::vector<unsigned>{0}, formatsTaking(movie, &video));
  ASSERT_TRUE(video);
  EXPECT_EQ("Windows Media Video File", video->text(g_fidFileFormat));
  EXPECT_EQ("", video->text(g_fidReadProblems));
}

TEST_F(AsfImportTest, DamagedHeadersSetOnlyTheFileFormat) {
  // A readable title stands in several cases, such as the header that promises two objects and
  // holds one. There the title is parsed before the failure, so its absence shows that values
  // already read are reset.
  const std::string title = contentDescription("T", "", "", "", "");
  // The first two cases probe the size limit. A header without objects takes 30 bytes: GUID 16,
  // size 8, count 4 and two reserved bytes. Followed by 24 zero bytes the file has 54, and 30 is
  // not smaller than 54 - 24, so the header is refused. In the metadata name case, offset 4 of the
  // record holds the name length, changed there from 12 to 11.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"30 bytes", header(0, "").substr(0, 30)},
      {"header as large as the file less 24", header(0, "").substr(0, 30) + std::string(24, '\0')},
      {"second reserved byte not 2", header(1, title, 1)},
      {"more objects than the header holds", header(2, title)},
      {"object size below its header", header(1, guid(g_ASF_Codec_List_Object_GUID) + le(10, 8) + title)},
      {"object past the header", header(1, guid(g_ASF_Codec_List_Object_GUID) + le(100000, 8))},
      {"odd content length", header(1, object(g_ASF_Content_Description_Object_GUID, le(3, 2) + le(0, 8) + "abc"))},
      {"content past its object", header(1, object(g_ASF_Content_Description_Object_GUID, le(40, 2) + le(0, 8)))},
      {"descriptor value of odd length", header(2, title + extendedContent(1, descriptor("Other", 1, "abc")))},
      {"descriptor name of length 0", header(1, extendedContent(1, le(0, 2) + le(0, 2) + le(2, 2) + "ab"))},
      {"known descriptor of another type", header(1, extendedContent(1, descriptor("AspectRatioX", 0, utf16("1"))))},
      {"known number shorter than 32 bits", header(1, extendedContent(1, descriptor("AspectRatioY", 3, le(1, 2))))},
      {"metadata longer than 0xFFFF",
       header(1, headerExtension(metadata(1, le(0, 2) + le(1, 2) + le(12, 2) + le(2, 2) + le(0x10000, 4))))},
      {"metadata name of odd length",
       header(1, headerExtension(metadata(1, metadataRecord(1, "IsVBR", 2, le(1, 2)).replace(4, 2, le(11, 2)))))},
      {"extension object past the extension",
       header(1, headerExtension(guid(g_ASF_Metadata_Object_GUID) + le(500, 8)))},
      {"extension data past its object",
       header(1, object(g_ASF_Header_Extension_Object_GUID, std::string(18, '\0') + le(1000, 4)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    // The read succeeds although the header is unreadable: the GUID in front identifies the file,
    // and its format is still recorded.
    ASSERT_EQ(kcomSuccess, read(c.bytes, info));
    EXPECT_TRUE(info->has(g_fidFileFormat));
    EXPECT_FALSE(info->has(g_fidTitle));
    EXPECT_FALSE(info->has(g_fidDuration));
    takeError();
  }
}

TEST_F(AsfImportTest, FilesWithoutTheHeaderGuidAreRefused) {
  // The GUID alone fails on length, as more than 16 bytes are required. The other GUID is followed
  // by 100 zero bytes, so its length can't be the reason for the refusal.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"the GUID alone", guid(g_ASF_Header_Object_GUID)},
      {"another GUID first", guid(g_ASF_Codec_List_Object_GUID) + std::string(100, '\0')},
      {"text", std::string(200, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomFailure, read(c.bytes, info));
    // A refused file must leave the record empty, without even the file format that a damaged
    // header still gets.
    EXPECT_EQ(0u, info->count());
    // Opens the file that read() has just written, so the preview is tried on the same bytes.
    CTestFileAsset asset(folder.path("movie.wmv"));
    void* preview = nullptr;
    EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IQuickTimeMovie, 0, 0, &preview));
    takeError();
  }
}

TEST_F(AsfImportTest, PreviewKindsAndSettings) {
  // A header with one video stream and no frames is enough here, since no picture is decoded.
  CTestFileAsset asset(folder.writeFile("movie.wmv", header(1, videoStream(1, 64, 48))));
  void* preview = nullptr;
  // The two results differ on purpose: an interface the filter doesn't offer as a preview is not
  // implemented, while a pixmap is a known kind that this asset can't supply.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IDataStream, 0, 0, &preview));
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview)) << "only a shot has one";
  EXPECT_EQ(1, filter->hasSetup(0));
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(0, &changed));
  tWMVSettings settings;
  EXPECT_EQ(0u, settings.frameTime()) << "the first frame by default";
  settings.thumbnailAtStart = 0;
  settings.timeInSeconds = 12;
  ASSERT_TRUE(saveSettings(&options, settings));
  // Starts from the defaults, whose frameTime() is 0. The 12 below therefore needs both values to
  // be loaded: the flag left at 1, or the time left at 0, would give 0 again.
  tWMVSettings loaded;
  loadSettings(&options, &loaded);
  EXPECT_EQ(12u, loaded.frameTime());
}

}  // namespace
