// The video readers' asset-level operations through a session's real
// asset-store manager with the POSIX file store, whose temporary folder is
// a private one of the test (TMPDIR): the MXF essence extracted into a
// cached ".dv" or ".mpg" file and opened by the platform movie layer, the
// decompressed copy of a compressed Flash file, movies' frames against
// FFmpeg's, local files for file and in-memory assets, and the sound tracks
// of the player formats laid out here. Compiled into
// VelmoraComponentsTests, which gives the session.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CQuickTimeMovie.h"
#include "CQuickTimeUtils.h"
#include "IPixmap.h"
#include "MXFReader.h"
#include "TmpFileHandling.h"
#include "VideoReader.h"
#include "VideoTestFile.h"
#include "VideoTmpFileHandling.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "assetstoremgr/TempFileTestLookups.h"
#include "osFileSpec.h"

namespace video_reader_files_test {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The arguments go through a shell unquoted, so paths in them must hold no spaces or shell
// characters. Messages are thrown away, and the exit status alone tells whether FFmpeg succeeded.
bool ffmpeg(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " 2>/dev/null").c_str()) == 0;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixels of a 24-bit pixmap and its size; the pixmap is released.
std::vector<u8> pixelsOf(IPixmap* pixmap, unsigned* width, unsigned* height) {
  // `width` and `height` are read back to size the buffer, so neither may be null. The caller's
  // reference is used up here, and the pixmap must not be touched afterwards.
  unsigned bits = 0;
  pixmap->getInfo(&bits, width, height);
  std::vector<u8> rgb(size_t(*width) * *height * 3);
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, *width, *height, unsigned(rgb.size()), rgb.data()));
  pixmap->Release();
  return rgb;
}

// The peak signal-to-noise ratio in decibels over all bytes. Pictures of different sizes, or empty
// ones, give 0 and so miss any threshold; equal ones give 99 in place of a division by zero. If
// each byte is off by 4 the result is 10 * log10(65025 / 16) = 36.1, if each is off by 5 it is
// 34.2.
double psnr(const std::vector<u8>& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) squares += std::pow(double(a[i]) - u8(b[i]), 2);
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

class VideoReaderFiles : public AssetStoreMgrTest {
 protected:
  VideoReaderFiles() { m_storeModules = {POSIX_FILE_STORE_MODULE}; }

  void SetUp() override {
    AssetStoreMgrTest::SetUp();
    // mkdtemp() writes the folder's real name over the X's, so the pattern has to be an array that
    // can be changed. The later chmod() sets the owner's rights alone, whatever the umask left.
    char pattern[] = "/tmp/velmora-video-reader-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_root = pattern;
    m_temporary = m_root / "temporary";
    fs::create_directory(m_temporary);
    ASSERT_EQ(0, chmod(m_temporary.c_str(), 0700));
  }
  void TearDown() override {
    // With an error code given, remove_all() does not throw, so the base class's TearDown() is
    // reached even if the folder cannot be removed.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
    AssetStoreMgrTest::TearDown();
  }

  // A file FFmpeg writes into the root from the test picture.
  void write(const std::string& name, const std::string& options) {
    // `options` follows directly on the picture source's own settings, so it has to begin with one
    // of them, such as size=176x144; what comes after the first space are output options. The
    // assertion leaves this method alone, and the calling test goes on.
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=rate=25:" + options + " -threads 1 " + (m_root / name).string())) << name;
  }

  // Runs `body` in a session whose manager's temporary folder is the
  // test's, with the native access of the root's file `name`.
  void withFile(const std::string& name, const std::function<void(IAssetStoreMgr*, IAssetAccess*)>& body) {
    // The body runs inside the session, and its two pointers are borrowed: they are released once
    // it returns, so it must not keep them. A fatal assertion in the body returns from the body
    // alone, and TMPDIR is still unset afterwards.
    withSession({{"Video", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
      ASSERT_EQ(0, setenv("TMPDIR", m_temporary.c_str(), 1));
      const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Video");
      ASSERT_TRUE(manager);
      osFileSpec path((m_root / name).c_str());
      CInterfacePtr<IAssetAccess> source;
      ASSERT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&path, &source));
      body(manager, source);
      unsetenv("TMPDIR");
    });
  }

  // The sources and FFmpeg's reference files lie in m_root. m_temporary is kept apart from them,
  // so that a listing of it shows what the code under test has left there. It lasts for the whole
  // test, across several calls of withFile().
  fs::path m_root, m_temporary;
};

TEST_F(VideoReaderFiles, TheMXFEssenceIsExtractedOnceAndOpensAsAMovie) {
  const struct {
    const char* name;
    const char* options;
    int isDV;
    const char* extension;
    const char* copyFormat;
  } cases[] = {
      {"d.mxf", "size=720x576 -t 2 -c:v dvvideo -pix_fmt yuv420p -f mxf", 1, ".dv", "rawvideo"},
      {"m.MXF", "size=352x288 -t 2 -c:v mpeg2video -f mxf", 0, ".mpg", "mpeg2video"},
  };
  for (const auto& c : cases) {
    write(c.name, c.options);
    // FFmpeg copies the same video stream out without coding it again, so the extracted file can
    // be compared with it byte for byte.
    const fs::path copied = m_root / (std::string(c.name) + ".copy");
    ASSERT_TRUE(ffmpeg("-i " + (m_root / c.name).string() + " -map 0:v:0 -c:v copy -f " + c.copyFormat + " " +
                       copied.string()));
    const std::string reference = fileBytes(copied);
    withFile(c.name, [&](IAssetStoreMgr* manager, IAssetAccess* source) {
      u64 size = 0, offset = 0;
      int isMPEG2 = 0;
      u32 firstWord = 0;
      u8 key[16];
      // The offset and the key found here are what extractFile() needs to find the essence, so
      // this call has to come first.
      ASSERT_EQ(1, CMXFReader::getVideoStreamInfo(source, nullptr, &size, &offset, &isMPEG2, &firstWord, key));
      CTempFileInfo info;
      tTmpFileSettings settings;
      ASSERT_EQ(tResultCode(kcomSuccess), CMXFReader::extractFile(source, manager, c.isDV, offset, key, &info, &settings))
          << c.name;
      const std::string path = pathOf(info.peekAssetAccess());
      EXPECT_EQ(m_temporary.string(), fs::path(path).parent_path().string());
      EXPECT_EQ(c.extension, fs::path(path).extension().string());
      // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
      EXPECT_TRUE(fileBytes(path) == reference) << c.name;
      EXPECT_EQ(reference.size(), settings.dataLength);
      const std::set<std::string> names = namesIn(m_temporary);

      // The second call finds the file.
      struct stat first {}, again {};
      ASSERT_EQ(0, stat(path.c_str(), &first));
      CTempFileInfo second;
      ASSERT_EQ(tResultCode(kcomSuccess), CMXFReader::extractFile(source, manager, c.isDV, offset, key, &second, nullptr));
      EXPECT_EQ(path, pathOf(second.peekAssetAccess()));
      ASSERT_EQ(0, stat(path.c_str(), &again));
      // An unchanged inode shows that the file was not replaced by a new one of the same name,
      // which the path and the folder's listing could not tell.
      EXPECT_EQ(first.st_ino, again.st_ino);
      EXPECT_EQ(names, namesIn(m_temporary));

      // The movie layer opens the extracted file and gives a frame.
      CInterfacePtr<IAssetAccess> extracted;
      // The access is taken from `info`, which stays alive to the end of the body, while the movie
      // reads from the file.
      ASSERT_TRUE(info.getTempFileAssetAccess(&extracted));
      CInterfacePtr<IQuickTimeMovie> movie;
      ASSERT_TRUE(CQuickTimeMovie::newObject(extracted, manager, &movie)) << c.name;
      IPixmap* frame = nullptr;
      ASSERT_TRUE(CQuickTimeUtils::getPixmap(movie, 1, &frame)) << c.name;
      unsigned width = 0, height = 0;
      // pixelsOf() also releases the frame.
      EXPECT_FALSE(pixelsOf(frame, &width, &height).empty());
      EXPECT_GT(width, 0u);
    });
  }
}

TEST_F(VideoReaderFiles, AMalformedPacketFailsTheExtractionAndLeavesNoFile) {
  // The 20 bytes appended below are a 16-byte key and a length in BER form: 0x83 announces three
  // length bytes, and 10 00 00 makes 1,048,576 bytes of content, of which none follow.
  write("m.mxf", "size=352x288 -t 1 -c:v mpeg2video -f mxf");
  // A packet whose length reaches past the file's end.
  std::ofstream(m_root / "m.mxf", std::ios::binary | std::ios::app)
      << std::string("\x06\x0E\x2B\x34\x01\x02\x01\x01\x0D\x01\x03\x01\x15\x01\x05\x01\x83\x10\x00\x00", 20);
  withFile("m.mxf", [&](IAssetStoreMgr* manager, IAssetAccess* source) {
    u64 size = 0, offset = 0;
    int isMPEG2 = 0;
    u32 firstWord = 0;
    u8 key[16];
    // The damage lies behind everything FFmpeg wrote, so the stream is still found and it is the
    // extraction that fails.
    ASSERT_EQ(1, CMXFReader::getVideoStreamInfo(source, nullptr, &size, &offset, &isMPEG2, &firstWord, key));
    CTempFileInfo info;
    EXPECT_EQ(tResultCode(kcomFailure), CMXFReader::extractFile(source, manager, 0, offset, key, &info, nullptr));
    EXPECT_EQ(nullptr, info.peekAssetAccess());
  });
  // Looked at after the session has ended, so a partly written file would show here whether
  // extractFile() or the clean-up of `info` had to remove it.
  EXPECT_TRUE(namesIn(m_temporary).empty());
}

TEST_F(VideoReaderFiles, ACompressedFlashFileIsDecompressedOnce) {
  write("a.swf", "size=176x144 -t 1 -c:v flv1 -f swf");
  const std::string fws = fileBytes(m_root / "a.swf");
  // The first 8 bytes of a Flash file, its signature, version and length, stay uncompressed; the
  // rest is the body to compress. The unnamed stream is closed at the end of the statement, so the
  // file is complete before Python reads it.
  std::ofstream(m_root / "body") << fws.substr(8);
  ASSERT_EQ(0, std::system(("python3 -c \"import sys, zlib; open(sys.argv[2], 'wb').write(zlib.compress(open(sys.argv[1], "
                            "'rb').read()))\" " +
                            (m_root / "body").string() + " " + (m_root / "body.z").string())
                               .c_str()));
  // The signature changes to CWS, while the 5 bytes of version and length are kept: the length is
  // that of the uncompressed file. The second file lacks the last 100 bytes, so its zlib stream
  // breaks off before its end.
  const std::string cws = "CWS" + fws.substr(3, 5) + fileBytes(m_root / "body.z");
  std::ofstream(m_root / "c.swf", std::ios::binary) << cws;
  std::ofstream(m_root / "cut.swf", std::ios::binary) << cws.substr(0, cws.size() - 100);

  withFile("c.swf", [&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CTempFileInfo info;
    int decompressed = 0;
    ASSERT_EQ(tResultCode(kcomSuccess), CVideoReader::decompressIfCompressedFlash(source, manager, &decompressed, &info));
    EXPECT_EQ(1, decompressed);
    const std::string path = pathOf(info.peekAssetAccess());
    EXPECT_EQ(".swf", fs::path(path).extension().string());
    // The copy has to equal FFmpeg's file in full, including the signature, which is FWS again.
    EXPECT_TRUE(fileBytes(path) == fws);
    const std::set<std::string> names = namesIn(m_temporary);

    CTempFileInfo again;
    // Set back to 0, so that the 1 expected below has to come from the second call, which finds
    // the copy instead of making it.
    decompressed = 0;
    ASSERT_EQ(tResultCode(kcomSuccess), CVideoReader::decompressIfCompressedFlash(source, manager, &decompressed, &again));
    EXPECT_EQ(1, decompressed);
    EXPECT_EQ(path, pathOf(again.peekAssetAccess()));
    EXPECT_EQ(names, namesIn(m_temporary));
  });
  // The folder may still hold the copy made from c.swf, so the listing is compared with this one
  // and not with an empty set.
  const std::set<std::string> before = namesIn(m_temporary);
  withFile("cut.swf", [&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CTempFileInfo info;
    int decompressed = 0;
    EXPECT_EQ(tResultCode(kcomFailure), CVideoReader::decompressIfCompressedFlash(source, manager, &decompressed, &info));
  });
  // No temporary file is left behind.
  EXPECT_EQ(before, namesIn(m_temporary));
}

TEST_F(VideoReaderFiles, MovieFramesMatchFFmpegs) {
  const struct {
    const char* name;
    const char* options;
  } cases[] = {
      {"a.mov", "size=320x240 -t 5 -c:v mpeg4 -q:v 2 -f mov"},
      {"a.mp4", "size=320x240 -t 5 -c:v mpeg4 -q:v 2 -f mp4"},
      {"a.dv", "size=720x576 -t 5 -pix_fmt yuv420p -c:v dvvideo -f dv"},
  };
  for (const auto& c : cases) write(c.name, c.options);
  for (const auto& c : cases) {
    withFile(c.name, [&](IAssetStoreMgr* manager, IAssetAccess* source) {
      CVideoReader reader(nullptr);
      EXPECT_EQ(tResultCode(kcomSuccess), reader.getQuickTimeInfo(source, manager, 0, 0, 0, nullptr, nullptr, nullptr));
      ASSERT_TRUE(reader.hasMovie()) << c.name;
      // Both times lie inside the 5 seconds of each film; the second one makes the reader move
      // away from the start.
      for (unsigned seconds : {0u, 3u}) {
        IPixmap* frame = nullptr;
        ASSERT_EQ(1, reader.getQuickTimePreview(&frame, seconds)) << c.name;
        unsigned width = 0, height = 0;
        const std::vector<u8> ours = pixelsOf(frame, &width, &height);
        const fs::path reference = m_root / (std::string(c.name) + std::to_string(seconds) + ".rgb");
        // FFmpeg scales its frame to the size the reader gave, because psnr() returns 0 for
        // buffers of different lengths. The limit of 35 dB allows a mean squared difference of
        // about 20, or some 4.5 steps a byte, which leaves room for rounding between two decoders.
        ASSERT_TRUE(ffmpeg("-ss " + std::to_string(seconds) + " -i " + (m_root / c.name).string() +
                           " -frames:v 1 -vf scale=" + std::to_string(width) + ":" + std::to_string(height) +
                           " -f rawvideo -pix_fmt rgb24 " + reference.string()));
        EXPECT_GT(psnr(ours, fileBytes(reference)), 35.0) << c.name << " at " << seconds << " s";
      }
    });
  }
}

TEST_F(VideoReaderFiles, LocalFilesForFileAndInMemoryAssets) {
  std::ofstream(m_root / "a.bin") << "local bytes";
  withFile("a.bin", [&](IAssetStoreMgr* manager, IAssetAccess* source) {
    osFileSpec fileSpec;
    CXString path;
    CInterfacePtr<IAssetAccess> file;
    // A file asset is not copied: the path, the file spec and the returned access all lead to the
    // original in m_root.
    ASSERT_EQ(tResultCode(kcomSuccess), CVideoReader::getAssetAsFile(source, manager, &fileSpec, &path, &file));
    EXPECT_EQ((m_root / "a.bin").string(), path.getUTF8String());
    EXPECT_EQ(path.getUTF8String(), fileSpec.getUTF8String());
    EXPECT_EQ((m_root / "a.bin").string(), pathOf(file));

    // An asset in memory gets a temporary copy, deleted with its wrapper.
    CVideoTestFile memory("in-memory bytes", "clip.mov");
    CXString copyPath;
    CInterfacePtr<IAssetAccess> copy;
    ASSERT_EQ(tResultCode(kcomSuccess), CVideoReader::getAssetAsFile(&memory, manager, nullptr, &copyPath, &copy));
    // The path is kept as a value of its own, so it can still be looked up after the access is
    // gone.
    const fs::path copied = copyPath.getUTF8String();
    EXPECT_EQ("in-memory bytes", fileBytes(copied));
    EXPECT_TRUE(fs::exists(copied));
    // Dropping this reference deletes the temporary file, so a caller has to hold the access for
    // as long as it uses the path.
    copy = nullptr;
    EXPECT_FALSE(fs::exists(copied));

    // Without a manager there is no copy.
    CXString none;
    EXPECT_EQ(tResultCode(kcomFailure), CVideoReader::getAssetAsFile(&memory, nullptr, nullptr, &none, nullptr));
  });
}

// ---- Sound tracks of the player formats

constexpr u32 kPlayerWidth = 100, kPlayerHeight = 80, kPlayerBlocks = 2, kPlayerRecords = 3;

// Records of audio blocks whose bytes count up from a value of their own,
// so that each slice shows where it was cut, and frames of one value.
std::string playerRecords() {
  // A record is 2 * 512 bytes of sound and 100 * 80 * 2 = 16000 bytes of picture, 17024 in all.
  // Block n of the file starts counting at 7n, so the first block of the second record starts at
  // 14; the values wrap after 255, twice or more in a block.
  std::string bytes;
  for (u32 record = 0; record < kPlayerRecords; ++record) {
    for (u32 block = 0; block < kPlayerBlocks; ++block) {
      for (u32 i = 0; i < 512; ++i) bytes += char(i + (record * kPlayerBlocks + block) * 7);
    }
    bytes += std::string(kPlayerWidth * kPlayerHeight * 2, '\x33');
  }
  return bytes;
}

std::string mtvPlayerFile(u32 frameSizeError = 0) {
  // A header of 512 bytes, then the records. `frameSizeError` is added to the frame size of 16000
  // at 56, so any value but 0 makes that field disagree with the width and height before it. The
  // four bytes at 48 give 5, 6 and 5 bits for the colours and 16 frames per second.
  std::string bytes(512, '\0');
  bytes.replace(0, 3, "AMV");
  bytes.replace(11, 7, "ACTIONS");
  bytes.replace(43, 3, "MP3");
  putLE(&bytes, 46, 128, 2);
  bytes.replace(48, 4, "\x05\x06\x05\x10");
  putLE(&bytes, 52, kPlayerWidth, 2);
  putLE(&bytes, 54, kPlayerHeight, 2);
  putLE(&bytes, 56, kPlayerWidth * kPlayerHeight * 2 + frameSizeError, 2);
  putLE(&bytes, 62, kPlayerBlocks, 2);
  bytes.replace(74, 2, "TL");
  return bytes + playerRecords();
}

std::string nxvPlayerFile() {
  std::string bytes(512, '\0');
  bytes.replace(0, 8, "NXV File");
  bytes.replace(12, 5, "1.0.0");
  putLE(&bytes, 20, kPlayerWidth, 1);
  putLE(&bytes, 21, kPlayerHeight, 1);
  putLE(&bytes, 23, 40, 1);
  putLE(&bytes, 40, kPlayerBlocks, 1);
  bytes += playerRecords();
  // This sound is cut from offset 0 of each block, so the first block itself has to open with the
  // WAVE header. The 16 bytes replace as many, and the blocks and frames behind them stay in
  // place.
  bytes.replace(512, 16, "RIFF\x24\x00\x00\x00WAVEfmt "s);
  return bytes;
}

// The 500 bytes from `offset` into each audio block, as the file holds
// them.
std::string blockSound(const std::string& file, u32 offset) {
  std::string sound;
  // Of each 512-byte block 500 bytes are sound: offset 12 skips the first 12 bytes, offset 0
  // leaves out the last 12. For the second block of the second record and offset 12 the cut starts
  // at 512 + 17024 + 512 + 12 = 18060. Six blocks give 3000 bytes.
  const u32 record = kPlayerBlocks * 512 + kPlayerWidth * kPlayerHeight * 2;
  for (u32 r = 0; r < kPlayerRecords; ++r) {
    for (u32 b = 0; b < kPlayerBlocks; ++b) sound += file.substr(512 + r * record + b * 512 + offset, 500);
  }
  return sound;
}

// An SMV video header of 32 x 16 pixels at 10 frames per second, 4 frames
// per 1000-byte block, the header's own frame count `frames`, padded to
// its data start; then five blocks.
std::string smvVideo(u32 frames) {
  // The five blocks of 1000 bytes hold 5 * 4 = 20 frames, whatever count `frames` puts in the
  // header, so a test can make the two disagree.
  std::string bytes(42, '\0');
  bytes.replace(0, 9, "SMV002000");
  putLE(&bytes, 9, 32, 3);
  putLE(&bytes, 12, 16, 3);
  putLE(&bytes, 15, 12, 3);
  putLE(&bytes, 21, 1000, 3);
  putLE(&bytes, 24, 10, 3);
  putLE(&bytes, 27, frames, 3);
  putLE(&bytes, 36, 4, 3);
  return bytes + std::string(5000, '\x77');
}

// A sound part of a 20-byte format, a "fact" chunk and `dataSize` bytes.
std::string smvSound(u32 dataSize) {
  // The data starts at 60: 12 bytes of RIFF header, 8 + 20 of format, 8 + 4 of "fact" and the 8 of
  // the data chunk's header. A reader that took the usual 44 would cut the sound in the wrong
  // place.
  std::string bytes(60 + dataSize, '\0');
  bytes.replace(0, 4, "RIFF");
  putLE(&bytes, 4, u32(bytes.size() - 8), 4);
  bytes.replace(8, 8, "WAVEfmt ");
  putLE(&bytes, 16, 20, 4);
  putLE(&bytes, 20, 0x11, 2);
  putLE(&bytes, 22, 1, 2);
  putLE(&bytes, 24, 22050, 4);
  bytes.replace(40, 4, "fact");
  putLE(&bytes, 44, 4, 4);
  bytes.replace(52, 4, "data");
  putLE(&bytes, 56, dataSize, 4);
  for (u32 i = 0; i < dataSize; ++i) bytes[60 + i] = char(i * 3);
  return bytes;
}

// The silent file of `samples` samples.
std::string silence(u32 samples) {
  // A header of 44 bytes and one zero byte for each sample: one channel of 8 bits at 8000 samples
  // per second, so 8000 samples last one second. The RIFF size is the file's without its first 8
  // bytes, samples + 36.
  std::string bytes = "RIFF"s + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\0') + "data" +
                      std::string(4 + samples, '\0');
  putLE(&bytes, 4, samples + 36, 4);
  putLE(&bytes, 16, 16, 4);
  putLE(&bytes, 20, 1, 2);
  putLE(&bytes, 22, 1, 2);
  putLE(&bytes, 24, 8000, 4);
  putLE(&bytes, 28, 8000, 4);
  putLE(&bytes, 32, 1, 2);
  putLE(&bytes, 34, 8, 2);
  putLE(&bytes, 40, samples, 4);
  return bytes;
}

TEST_F(VideoReaderFiles, TheSoundOfEachPlayerFormatIsWrittenOnceAndFoundAgain) {
  const std::string mtv = mtvPlayerFile(), nxv = nxvPlayerFile(), sound = smvSound(3000);
  // In the first file the video header starts behind the sound, at 3060, and its data at 3060 + 42
  // = 3102. The second has no sound, so a silent one is expected as long as the header's count
  // says: 50 frames at 10 per second are 5 seconds, 40000 samples. Its frame count is still the 20
  // that the data holds, as it is for the header count of 9999.
  const std::string smv = sound + smvVideo(9999), silentSMV = smvVideo(50);
  // The raw YUV case takes its size and rate from its name, 4 x 2 pixels at 10 frames per second.
  // A frame has 4 * 2 * 3 / 2 = 12 bytes, so 60 bytes are 5 frames, half a second, and 4000
  // samples of silence.
  const struct {
    const char* name;
    std::string file;
    const char* ext;
    std::string sound;
    u32 width, height;
    double frameRate;
    tMTVInfo2 mtv;
    tSMVJPEGInfo2 smv;
  } cases[] = {
      {"a.mtv", mtv, "mp3", blockSound(mtv, 12), kPlayerWidth, kPlayerHeight, 16, {5, 6, 5, 2, 0}, {}},
      {"a.NXV", nxv, "wav", blockSound(nxv, 0), kPlayerWidth, kPlayerHeight, 16, {5, 6, 5, 2, 3}, {}},
      {"a.smv", smv, "wav", sound, 32, 16, 10, {}, {3000 + 60 + 42, 1000, 20, 4}},
      {"b.smv", silentSMV, "wav", silence(40000), 32, 16, 10, {}, {42, 1000, 20, 4}},
      {"clip_4x2_10.yuv", std::string(5 * 12, '\x80'), "wav", silence(4000), 4, 2, 10, {}, {}},
  };
  // The MTV and NXV files are of one size with the same bytes where the
  // sources' fingerprints are taken: the NXV's lookup meets the MTV's
  // reference file, which names a sound of another kind, and extracts its
  // own.
  for (const auto& c : cases) {
    std::ofstream(m_root / c.name, std::ios::binary) << c.file;
    withFile(c.name, [&](IAssetStoreMgr* manager, IAssetAccess* source) {
      CTempFileInfo info;
      tTmpFileSettings settings;
      u32 width = 0, height = 0;
      double rate = 0;
      // Both structures start at zero, because the cases of other formats expect zeros in them.
      tMTVInfo2 mtvInfo{};
      tSMVJPEGInfo2 smvInfo{};
      ASSERT_EQ(tResultCode(kcomSuccess),
                CVideoTmpFileHandling::getAudioFileFromVideoFile(source, manager, c.ext, &width, &height, &rate,
                                                                 &mtvInfo, &smvInfo, &info, &settings))
          << c.name;
      const std::string path = pathOf(info.peekAssetAccess());
      EXPECT_EQ(m_temporary.string(), fs::path(path).parent_path().string());
      EXPECT_EQ("."s + c.ext, fs::path(path).extension().string());
      EXPECT_TRUE(fileBytes(path) == c.sound) << c.name << " " << fileBytes(path).size();
      EXPECT_EQ(c.sound.size(), settings.dataLength);
      EXPECT_EQ(c.width, width) << c.name;
      EXPECT_EQ(c.height, height) << c.name;
      EXPECT_EQ(c.frameRate, rate) << c.name;
      EXPECT_EQ(c.mtv.redBits, mtvInfo.redBits) << c.name;
      EXPECT_EQ(c.mtv.greenBits, mtvInfo.greenBits) << c.name;
      EXPECT_EQ(c.mtv.blueBits, mtvInfo.blueBits) << c.name;
      EXPECT_EQ(c.mtv.blocksPerFrame, mtvInfo.blocksPerFrame) << c.name;
      EXPECT_EQ(c.mtv.records, mtvInfo.records) << c.name;
      EXPECT_EQ(c.smv.dataStart, smvInfo.dataStart) << c.name;
      EXPECT_EQ(c.smv.blockSize, smvInfo.blockSize) << c.name;
      EXPECT_EQ(c.smv.frames, smvInfo.frames) << c.name;
      EXPECT_EQ(c.smv.framesPerBlock, smvInfo.framesPerBlock) << c.name;
      const std::set<std::string> names = namesIn(m_temporary);

      // The second call finds the file and still reads the header.
      CTempFileInfo again;
      // Cleared so that the value checked below has to come from the second call. The outputs
      // passed as null are simply not wanted.
      width = 0;
      ASSERT_EQ(tResultCode(kcomSuccess),
                CVideoTmpFileHandling::getAudioFileFromVideoFile(source, manager, c.ext, &width, nullptr, nullptr,
                                                                 nullptr, nullptr, &again, nullptr))
          << c.name;
      EXPECT_EQ(path, pathOf(again.peekAssetAccess()));
      EXPECT_EQ(c.width, width);
      EXPECT_EQ(names, namesIn(m_temporary));
    });
  }
}

TEST_F(VideoReaderFiles, PlayerFilesWhoseSoundCannotBeTakenLeaveNoFile) {
  std::string cutSound = smvSound(3000) + smvVideo(9999);
  // The field at 56 is the sound's data size. The file has 3060 + 5042 = 8102 bytes, so the size
  // becomes 8034 and the sound would end 8 bytes before the end of the file, too few for a video
  // header.
  putLE(&cutSound, 56, u32(cutSound.size() - 68), 4);  // D + 68 reaches the file's size
  std::string noFrames = smvVideo(0);
  // One thing is off in each file: a frame size of 16002 for 16000, MTV content under another
  // extension, a sound that runs too far, a sound of no bytes, a frame count of 0, a wrong first
  // word, 61 bytes where a frame has 12, and a name without a frame rate.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"bad.mtv", mtvPlayerFile(2)},
      {"a.avi", mtvPlayerFile()},
      {"cut.smv", cutSound},
      {"empty.smv", smvSound(0) + smvVideo(9999)},
      {"none.smv", noFrames},
      {"x.smv", "RIFX" + smvVideo(9999)},
      {"clip_4x2_10.yuv", std::string(61, '\x80')},
      {"clip_4x2.yuv", std::string(60, '\x80')},
  };
  for (const auto& c : cases) {
    std::ofstream(m_root / c.name, std::ios::binary) << c.file;
    withFile(c.name, [&](IAssetStoreMgr* manager, IAssetAccess* source) {
      CTempFileInfo info;
      u32 width = 7;
      EXPECT_EQ(tResultCode(kcomFailure),
                CVideoTmpFileHandling::getAudioFileFromVideoFile(source, manager, "wav", &width, nullptr, nullptr,
                                                                 nullptr, nullptr, &info, nullptr))
          << c.name;
      // A refused file must leave the caller's width alone, so the 7 has to survive.
      EXPECT_EQ(7u, width) << c.name;
      EXPECT_EQ(nullptr, info.peekAssetAccess()) << c.name;
    });
  }
  // The folder is shared by the whole loop, so a file left by any of the cases shows here.
  EXPECT_TRUE(namesIn(m_temporary).empty());
  // A null manager and a null file info each have to end in a failure code, not a crash.
  withFile("a.avi", [&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CTempFileInfo info;
    EXPECT_EQ(tResultCode(kcomFailure), CVideoTmpFileHandling::getAudioFileFromVideoFile(
                                            source, nullptr, "wav", nullptr, nullptr, nullptr, nullptr, nullptr, &info,
                                            nullptr));
    EXPECT_EQ(tResultCode(kcomFailure), CVideoTmpFileHandling::getAudioFileFromVideoFile(
                                            source, manager, "wav", nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr));
  });
}

// An asset inside another one, with no data of its own: its name, and its
// host's data.
class CInnerAsset final : public CAssetAccessStub, public IAssetAccessInAsset {
 public:
  // The host is borrowed: no reference is taken, so it has to outlive this object.
  CInnerAsset(std::string name, IAssetAccess* host) : m_name(std::move(name)), m_host(host) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // Both base classes lead to IUnknown, so one of them has to be chosen, and the same one each
    // time, for callers to compare identities. The casts matter as well, since the two interfaces
    // lie at different addresses in the object.
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IAssetAccessInAsset) *out = static_cast<IAssetAccessInAsset*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Reaching 0 deletes nothing, because the test keeps the object on the stack.
  u32 Release() override { return --m_count; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  // This answer is what marks the asset as having no bytes of its own, so that the data has to be
  // looked for in the host.
  int hasDataStream() override { return 0; }
  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    // The caller gets a reference of its own and releases it, which leaves the host's count as it
    // was.
    m_host->AddRef();
    *out = m_host;
    return kcomSuccess;
  }

 private:
  std::string m_name;
  IAssetAccess* m_host;
  u32 m_count = 1;
};

TEST_F(VideoReaderFiles, AnAssetWithoutDataOfItsOwnGivesItsHostsSound) {
  const std::string mtv = mtvPlayerFile();
  std::ofstream(m_root / "host.bin", std::ios::binary) << mtv;
  withFile("host.bin", [&](IAssetStoreMgr* manager, IAssetAccess* host) {
    // The extension .MTV is found on the inner asset alone, as the host is called host.bin, while
    // the bytes are found in the host alone. Success therefore needs the name of the one and the
    // data of the other.
    CInnerAsset inner("inner.MTV", host);
    CTempFileInfo info;
    u32 width = 0;
    ASSERT_EQ(tResultCode(kcomSuccess), CVideoTmpFileHandling::getAudioFileFromVideoFile(
                                            &inner, manager, "mp3", &width, nullptr, nullptr, nullptr, nullptr, &info,
                                            nullptr));
    EXPECT_EQ(kPlayerWidth, width);
    // The sound is the one the host's file would give directly, cut 12 bytes into each block.
    EXPECT_TRUE(fileBytes(pathOf(info.peekAssetAccess())) == blockSound(mtv, 12));
  });
}

}  // namespace video_reader_files_test
