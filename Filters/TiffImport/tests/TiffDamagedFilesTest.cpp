// The TIFF filter over damaged files laid byte by byte and cut from real
// ones: each gets a clear error of its own, or a record without thumbnail
// where the directory is good and the pixels are not, never a crash, and
// libtiff's complaints reach the filter's log, never standard error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "TiffTestSupport.h"
#include "ospAppFolders.h"

namespace {

// `entries` with the value of `tag` replaced.
std::vector<tHandEntry> with(std::vector<tHandEntry> entries, u16 tag, u32 value) {
  for (tHandEntry& entry : entries) {
    if (entry.tag == tag) entry.value = value;
  }
  return entries;
}

// `count` directories in a chain, each of the same 4 x 4 grey image whose
// pixels follow the last one.
std::string manyPages(u32 count) {
  const std::vector<tHandEntry> entries = greyEntries(4, 4);
  const u32 directoryBytes = 2 + 12 * u32(entries.size()) + 4;
  const u32 pixelsAt = 8 + count * directoryBytes;
  // The entries of handMadeTiff's first directory, laid at each offset
  // with the next one's offset.
  const std::string directory = handMadeTiff(with(entries, 273, pixelsAt), "").substr(8, directoryBytes);
  std::string file = std::string("II*\0", 4) + littleEndian32(8);
  file.reserve(pixelsAt + 16);
  for (u32 page = 0; page < count; ++page) {
    file += directory;
    file.replace(file.size() - 4, 4, littleEndian32(page + 1 < count ? 8 + (page + 1) * directoryBytes : 0));
  }
  return file + std::string(16, '\x40');
}

class TiffDamagedFiles : public TiffFilterPlugIn {
 protected:
  // Reads the file of `bytes`; its result, and the thread's error and its
  // text in `error` and `text` (then reset).
  tResultCode readBytes(const std::string& bytes, CRecordingAssetInformation* info, unsigned* error = nullptr,
                        std::string* text = nullptr) {
    const tResultCode result = read("damaged.tif", bytes, info);
    if (text) *text = pendingErrorParam();
    const unsigned number = takeError();
    if (error) *error = number;
    return result;
  }
  // The preview's result; a pixmap only with success.
  tResultCode previewOf(const std::string& bytes, unsigned* error) {
    const std::string path = folder.writeFile("preview.tif", bytes);
    CTestFileAsset asset(path);
    void* made = nullptr;
    const tResultCode result = filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &made);
    EXPECT_EQ(result == kcomSuccess, made != nullptr);
    if (made) {
      pixelsOf(static_cast<IPixmap*>(made));
      static_cast<IPixmap*>(made)->Release();
    }
    *error = takeError();
    return result;
  }
};

TEST_F(TiffDamagedFiles, AnUnreadableDirectoryIsAClearErrorAndSetsNothing) {
  const std::string picture = folder.path("real.tif");
  ASSERT_TRUE(makePicture(picture, "-depth 8 -compress LZW"));
  const std::string real = fileBytes(picture);
  const struct {
    const char* name;
    std::string bytes;
  } kFiles[] = {
      {"eight bytes", std::string("II*\0\x08\0\0\0", 8)},
      {"first directory past the end", std::string("II*\0", 4) + littleEndian32(100000) + std::string(8, '\0')},
      {"a real file cut before its directory", real.substr(0, real.size() / 2)},
      {"a directory of more entries than it holds", std::string("II*\0\x08\0\0\0\xFF\x7F", 10) + std::string(40, '\0')},
      {"BigTIFF with a bad offset size", std::string("II+\0\x04\0\0\0", 8) + std::string(16, '\0')},
      {"a directory without an image", handMadeTiff({{259, 3, 1}, {262, 3, 1}}, "")},
      {"2^31 x 2^31 pixels", handMadeTiff(with(with(with(greyEntries(16, 8), 256, 1u << 31), 257, 1u << 31), 278,
                                               1u << 31), std::string(128, '\x80'))},
  };
  testing::internal::CaptureStderr();
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    CRecordingAssetInformation* info = fresh();
    unsigned error = 0;
    std::string text;
    EXPECT_EQ(kcomFailure, readBytes(file.bytes, info, &error, &text));
    EXPECT_EQ(0u, info->count());
    if (std::string(file.name) != "BigTIFF with a bad offset size") {
      EXPECT_EQ(8000u, error);
      EXPECT_FALSE(text.empty());
    }
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(TiffDamagedFiles, ADirectoryReadWithPixelsThatAreNotGivesARecordWithoutThumbnail) {
  const std::vector<tHandEntry> grey = greyEntries(16, 8);
  const std::string pixels(16 * 8, '\x80');
  const struct {
    const char* name;
    std::string bytes;
    const char* compression;
  } kFiles[] = {
      {"strip past the end", handMadeTiff(with(grey, 273, 100000), pixels), "None"},
      {"strip cut", handMadeTiff(grey, pixels.substr(0, 64)), "None"},
      {"strip byte count past the end", handMadeTiff(with(grey, 279, 1u << 30), pixels.substr(0, 64)), "None"},
      {"unknown compression", handMadeTiff(with(grey, 259, 12345), pixels), "Other"},
      {"a compression libtiff lacks", handMadeTiff(with(grey, 259, 34712), pixels), "JPEG 2000"},
      {"2^31 x 1 pixels", handMadeTiff(with(grey, 256, 1u << 31), pixels), "None"},
  };
  CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  fields.add(g_fidReadProblems);
  testing::internal::CaptureStderr();
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    CRecordingAssetInformation info(fields);
    ASSERT_EQ(kcomSuccess, readBytes(file.bytes, &info));
    EXPECT_EQ("TIFF Image", info.text(g_fidFileFormat));
    EXPECT_EQ(file.compression, info.text(g_fidCompression));
    EXPECT_FALSE(info.pixmap(g_fidThumbnail)) << "no thumbnail of pixels that do not decode";
    const std::string problem = info.text(g_fidReadProblems);
    EXPECT_EQ(0u, problem.find("TIFF: the image's pixels cannot be decoded: ")) << problem;
    EXPECT_GT(problem.size(), 45u) << "with the reason";
    unsigned error = 0;
    EXPECT_EQ(kcomFailure, previewOf(file.bytes, &error));
    EXPECT_TRUE(error == 8000 || error == 1000) << error;
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(TiffDamagedFiles, ChainsThatLoopOrRunLongAreReadAsFarAsTheyGo) {
  const std::vector<tHandEntry> grey = greyEntries(4, 2);
  const std::string pixels(8, '\x20');
  // Two directories pointing at each other: the second is the first's copy
  // laid behind the pixels.
  const std::string first = handMadeTiff(grey, pixels);
  const u32 secondAt = u32(first.size());
  std::string twoLoop = handMadeTiff(grey, pixels, secondAt);
  twoLoop += handMadeTiff(grey, "", 8).substr(8, 2 + 12 * grey.size() + 4);
  const struct {
    const char* name;
    std::string bytes;
    int pages;
    u8 grey;
  } kChains[] = {
      {"a directory that links to itself", handMadeTiff(grey, pixels, 8), 1, 0x20},
      {"two directories linking to each other", twoLoop, 2, 0x20},
      {"65,535 pages", manyPages(65535), 65535, 0x40},
  };
  for (const auto& chain : kChains) {
    SCOPED_TRACE(chain.name);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readBytes(chain.bytes, info));
    EXPECT_EQ(chain.pages, info->integer(g_fidNumberOfPages));
    EXPECT_TRUE(info->pixmap(g_fidThumbnail));
    const CInterfacePtr<IPixmap> pages = preview(folder.writeFile("chain.tif", chain.bytes));
    ASSERT_TRUE(pages);
    CInterfacePtr<IMultiPage> multiPage;
    ASSERT_EQ(kcomSuccess, pages->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&multiPage)));
    EXPECT_EQ(kcomSuccess, multiPage->setPage(unsigned(chain.pages - 1)));
    const tPixels last = pixelsOf(pages);
    ASSERT_EQ(4u, last.width);
    EXPECT_EQ(std::vector<u8>(4 * 3, chain.grey), std::vector<u8>(last.bytes.begin(), last.bytes.begin() + 12));
  }
}

TEST_F(TiffDamagedFiles, LibtiffsWarningsGoToTheFiltersLog) {
  std::filesystem::create_directories(ospGetLogsDir());
  const std::string log = std::string(ospGetLogsDir()) + "/TiffImport.log";
  const uintmax_t before = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
  // A private tag libtiff does not know, of a number this test alone uses.
  std::vector<tHandEntry> entries = greyEntries(4, 2);
  entries.push_back({65123, 4, 7});
  testing::internal::CaptureStderr();
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, read("warned-about.tif", handMadeTiff(entries, std::string(8, '\0')), info));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // What was appended since (other tests of the machine may append too).
  std::ifstream in(log, std::ios::binary);
  in.seekg(std::streamoff(before));
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t line = logged.find("warned-about.tif");
  ASSERT_NE(std::string::npos, line) << logged;
  EXPECT_NE(std::string::npos, logged.find("65123", line));
}

TEST_F(TiffDamagedFiles, TheFuzzTargetsKeptInputsAreReadOrRefusedCleanly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TIFF_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = fileBytes(entry.path().string());
    CRecordingAssetInformation* info = fresh();
    readBytes(bytes, info);
    unsigned error = 0;
    const tResultCode previewed = previewOf(bytes, &error);
    // A directory declaring 9217 samples a pixel made libtiff ask for a
    // 7 GB strip buffer before its blocks were bounded.
    if (entry.path().filename() == "samples-beyond-any-buffer") {
      EXPECT_EQ(kcomFailure, previewed);
    }
    ++inputs;
  }
  EXPECT_GE(inputs, 9);
}

TEST_F(TiffDamagedFiles, ThreadsReadingAtOnceEachGetTheirOwnError) {
  const std::vector<tHandEntry> grey = greyEntries(8, 4);
  const std::string damaged[2] = {handMadeTiff(with(grey, 273, 100000), std::string(32, '\0')),
                                  handMadeTiff(with(grey, 259, 12345), std::string(32, '\0'))};
  const std::string paths[2] = {folder.writeFile("one.tif", damaged[0]), folder.writeFile("two.tif", damaged[1])};
  std::string texts[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        CTestFileAsset asset(paths[t]);
        void* out = nullptr;
        filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out);
        const std::string text = pendingErrorParam();
        uerResetError();
        if (i == 0) texts[t] = text;
        if (text != texts[t]) texts[t] = "changed: " + text;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(texts[0].empty());
  EXPECT_FALSE(texts[1].empty());
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_EQ(std::string::npos, texts[0].find("changed"));
  EXPECT_EQ(std::string::npos, texts[1].find("changed"));
}

}  // namespace
