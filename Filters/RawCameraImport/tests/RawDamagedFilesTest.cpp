// Damaged raws through the camera raw filter: sensor data that run past
// the end of the file, a tile table that points outside it, a preview
// whose offset lies past the end, sizes no sensor has, files cut short
// anywhere, and the headers of makers' formats over data of no format.
// Each gives a record, with the damage as a read problem and without a
// thumbnail when none can be made, or a failure with the filter's error;
// never a crash. LibRaw's messages go to the filter's log, never to
// standard error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FieldIdentifiers.h"
#include "RawFilterTestSupport.h"
#include "TestPaths.h"
#include "ospAppFolders.h"

namespace {

constexpr uint16_t kTagImageWidth = 256, kTagImageLength = 257, kTagStripOffsets = 273, kTagTileOffsets = 324;

class RawDamagedFiles : public RawFilterTest {
 protected:
  // The read under the DNG format, which the damaged DNG files keep.
  tResultCode readDng(const std::string& path, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    return filter->readAssetInformation(&asset, 0, info);
  }
  // An information that takes the filter's fields and the read problems.
  CRecordingAssetInformation* withProblems() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_infos.emplace_back(new CRecordingAssetInformation(fields));
    return m_infos.back().get();
  }
  std::string problems(CRecordingAssetInformation* info) { return info->text(g_fidReadProblems); }
  // The filter's log, and what was written to it from `offset` on.
  static std::string logPath() {
    std::filesystem::create_directories(ospGetLogsDir());
    return std::string(ospGetLogsDir()) + "/RawCameraImport.log";
  }
  static uintmax_t logSize() { return std::filesystem::exists(logPath()) ? std::filesystem::file_size(logPath()) : 0; }
  static std::string loggedSince(uintmax_t offset) {
    std::ifstream in(logPath(), std::ios::binary);
    in.seekg(std::streamoff(offset));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  size_t fileSize(const std::string& path) { return size_t(std::filesystem::file_size(path)); }

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_infos;
};

TEST_F(RawDamagedFiles, DamageToTheSensorDataIsAReadProblemOfTheRecord) {
  testing::internal::CaptureStderr();
  // Sensor data that begin a few bytes before the end.
  tRawFileLayout bare;
  bare.preview = tRawFileLayout::tPreview::kNone;
  const std::string cut = raw("cut.dng", bare);
  ASSERT_TRUE(rewriteTagValues(cut, 0, kTagStripOffsets, uint32_t(fileSize(cut) - 1000)));
  // Tiles that lie far outside the file.
  tRawFileLayout tiled = bare;
  tiled.tiled = true;
  const std::string lying = raw("lying-tiles.dng", tiled);
  ASSERT_TRUE(rewriteTagValues(lying, 0, kTagTileOffsets, 0x7FFFFF00));
  for (const std::string& path : {cut, lying}) {
    SCOPED_TRACE(path);
    CRecordingAssetInformation* info = withProblems();
    ASSERT_EQ(kcomSuccess, readDng(path, info));
    EXPECT_EQ("Camera raw (DNG)", info->text(g_fidFileFormat));
    EXPECT_EQ("VX-2", info->text(g_fidCameraModel));
    EXPECT_EQ(0u, problems(info).find("Camera raw: the raw data")) << problems(info);
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(RawDamagedFiles, APreviewPastTheEndGivesWayToTheDevelopedPicture) {
  tRawFileLayout layout;
  layout.previewWidth = 320;
  layout.previewHeight = 240;
  const std::string path = raw("lost-preview.dng", layout);
  ASSERT_TRUE(rewriteTagValues(path, 0, kTagStripOffsets, 0x7FFFFFF0));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readDng(path, info));
  const tRgbPicture thumbnail = pictureOf(info->pixmap(g_fidThumbnail));
  EXPECT_EQ(256u, thumbnail.width);
  EXPECT_EQ(192u, thumbnail.height);
  EXPECT_TRUE(markIsTopLeft(thumbnail));
}

TEST_F(RawDamagedFiles, SizesNoSensorHasAreRefusedBeforeAnythingIsAllocated) {
  const uintmax_t logged = logSize();
  for (const uint32_t side : {60000u, 0xFFFFu}) {
    SCOPED_TRACE(side);
    tRawFileLayout layout;
    layout.previewWidth = 320;
    layout.previewHeight = 240;
    const std::string path = raw("huge.dng", layout);
    ASSERT_TRUE(rewriteTagValues(path, 1, kTagImageWidth, side));
    ASSERT_TRUE(rewriteTagValues(path, 1, kTagImageLength, side));
    CRecordingAssetInformation* info = fresh();
    // LibRaw refuses the sensor data, or the filter refuses to develop
    // them: no more than the fields and the embedded preview, which needs
    // no sensor data, come of the file.
    if (readDng(path, info) == kcomSuccess) {
      EXPECT_EQ(320u, pictureOf(info->pixmap(g_fidThumbnail)).width);
      CTestFileAsset asset(path);
      void* full = nullptr;
      if (filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &full) == kcomSuccess) {
        EXPECT_EQ(320u, pictureOf(static_cast<IPixmap*>(full)).width) << "the embedded preview, not developed";
        static_cast<IPixmap*>(full)->Release();
      }
    }
  }
  // LibRaw opens the 60000-pixel square, whose development the log says
  // was refused.
  const std::string log = loggedSince(logged);
  const size_t line = log.find("huge.dng");
  ASSERT_NE(std::string::npos, line) << log;
  EXPECT_NE(std::string::npos, log.find("developing the sensor data would take", line)) << log;
}

TEST_F(RawDamagedFiles, FilesCutShortAnywhereNeverTakeMoreThanOneFormat) {
  tRawFileLayout nef;
  nef.dng = false;
  nef.make = "NIKON CORPORATION";
  nef.model = "NIKON D70";
  for (const tRawFileLayout& layout : {tRawFileLayout(), nef}) {
    const std::string whole = fileBytes(raw("whole.raw", layout));
    for (const double part : {0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
      SCOPED_TRACE(layout.make + " cut at " + std::to_string(part));
      const std::string path =
          folder.writeFile(layout.dng ? "cut.dng" : "cut.nef", whole.substr(0, size_t(double(whole.size()) * part)));
      EXPECT_LE(formatsReading(path).size(), 1u);
    }
  }
}

TEST_F(RawDamagedFiles, AFormatsHeaderOverOtherDataIsNoRawOfAnyFormat) {
  std::string junk(4096, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 2654435761u) >> 11);
  for (const std::string& header : {std::string("FUJIFILMCCD-RAW 0201FF393101"), std::string("IIRO\x08\0\0\0", 8),
                                    std::string("\0MRM\0\0\0\x10", 8), std::string("FOVb"),
                                    std::string("IIU\0\x08\0\0\0", 8), std::string("\0\0\0\030ftypcrx \0\0\0\1", 16),
                                    std::string("II\x1a\0\0\0HEAPCCDR", 14), std::string("IIII\x08\0\0\0", 8)}) {
    SCOPED_TRACE(header.substr(0, 4));
    uerResetError();
    EXPECT_TRUE(formatsReading(folder.writeFile("wrong.raw", header + junk)).empty());
  }
}

TEST_F(RawDamagedFiles, LibRawsMessagesGoToTheFiltersLog) {
  const uintmax_t before = logSize();
  tRawFileLayout bare;
  bare.preview = tRawFileLayout::tPreview::kNone;
  const std::string path = raw("logged-about.dng", bare);
  ASSERT_TRUE(rewriteTagValues(path, 0, kTagStripOffsets, uint32_t(fileSize(path) - 100)));
  testing::internal::CaptureStderr();
  ASSERT_EQ(kcomSuccess, readDng(path, fresh()));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  const std::string logged = loggedSince(before);
  const size_t line = logged.find("logged-about.dng");
  ASSERT_NE(std::string::npos, line) << logged;
  EXPECT_NE(std::string::npos, logged.find("raw data", line));
}

TEST_F(RawDamagedFiles, EveryInputKeptForTheFuzzerIsReadUnderOneFormatAtMost) {
  const std::filesystem::path kept = std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz" / "raw_camera_fuzzer";
  testing::internal::CaptureStderr();
  size_t inputs = 0;
  for (const auto& input : std::filesystem::directory_iterator(kept)) {
    SCOPED_TRACE(input.path().filename().string());
    EXPECT_LE(formatsReading(input.path().string()).size(), 1u);
    ++inputs;
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_GE(inputs, 8u);
}

}  // namespace
