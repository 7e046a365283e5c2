// RasterFilterTest: the fixture of the raster filter plug-ins' tests
// (FilterPlugInTest.h: the plug-in made by class ID) with what they ask of
// a filter's pictures: the preview of a file, its pixels read whole or one
// at a time, the programs that write the files (ImageMagick, netpbm), and
// Pillow's decode of the same file, the second decoder they compare with
// (Filters/BmpImport/tests/pil_decode.py, run by the system's Python).

#ifndef FILTER_TEST_SUPPORT_RASTER_FILTER_TEST_H
#define FILTER_TEST_SUPPORT_RASTER_FILTER_TEST_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "TestErrors.h"

// The pixels of a picture, rows packed top to bottom; empty pixels when
// they could not be read.
struct tRasterPicture {
  unsigned bits = 0, width = 0, height = 0;
  std::vector<u8> pixels;
};

class RasterFilterTest : public FilterPlugInTest {
 protected:
  using FilterPlugInTest::FilterPlugInTest;

  // A new information that accepts the filter's fields and the read
  // problems that any reader may tell, kept until the test ends.
  CRecordingAssetInformation* information() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    return m_infos.emplace_back(std::make_unique<CRecordingAssetInformation>(fields)).get();
  }
  // readAssetInformation of the file at `path`, or of `bytes` written to
  // a new file of the folder. The asset is kept until the test ends, since
  // the thumbnail may read it.
  tResultCode readFileInto(const std::string& path, CRecordingAssetInformation* info, unsigned formatIndex = 0) {
    CTestFileAsset* asset = m_assets.emplace_back(std::make_unique<CTestFileAsset>(path)).get();
    return filter->readAssetInformation(asset, formatIndex, info);
  }
  tResultCode readBytes(const std::string& bytes, CRecordingAssetInformation* info, unsigned formatIndex = 0) {
    return readFileInto(newFile(bytes), info, formatIndex);
  }
  // `bytes` written to a new file of the test's folder; its path.
  std::string newFile(const std::string& bytes) {
    return folder.writeFile("picture" + std::to_string(m_files++), bytes);
  }

  // The preview of the file at `path` under `formatIndex`, and in *result
  // what getPreview answered; null when refused. The asset is kept until
  // the test ends, since the preview reads it.
  CInterfacePtr<IPixmap> previewOfFile(const std::string& path, unsigned formatIndex = 0,
                                       tResultCode* result = nullptr) {
    CTestFileAsset* asset = m_assets.emplace_back(std::make_unique<CTestFileAsset>(path)).get();
    void* out = nullptr;
    const tResultCode answer = filter->getPreview(asset, formatIndex, IID_IPixmap, 0, 0, &out);
    if (result) *result = answer;
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
  // The same for `bytes` written to a new file of the test's folder.
  CInterfacePtr<IPixmap> preview(const std::string& bytes, unsigned formatIndex = 0, tResultCode* result = nullptr) {
    return previewOfFile(newFile(bytes), formatIndex, result);
  }
  // Expects `bytes`, a file the filter does not take, to get no field and
  // no preview and to leave no error, so that the filter manager's next
  // filter is not blamed for it; `what` names it in the messages.
  void expectPassedSilently(const std::string& bytes, const char* what) {
    CRecordingAssetInformation* info = information();
    EXPECT_EQ(kcomFailure, readBytes(bytes, info)) << what;
    EXPECT_EQ(0u, info->count()) << what;
    tResultCode result = kcomSuccess;
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(bytes, 0, &result))) << what;
    EXPECT_EQ(kcomFailure, result) << what;
    EXPECT_EQ(0u, takeError()) << what;
  }

  // The whole picture of `pixmap`.
  static tRasterPicture picture(IPixmap* pixmap) {
    tRasterPicture picture;
    if (!pixmap || pixmap->getInfo(&picture.bits, &picture.width, &picture.height) != kcomSuccess) return picture;
    std::vector<u8> pixels(size_t(pixmapRowBytes(picture.width, picture.bits)) * picture.height);
    if (pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(pixels.size()), pixels.data()) ==
        kcomSuccess) {
      picture.pixels = std::move(pixels);
    }
    return picture;
  }
  // The bytes of the pixel at (x, y) of a picture of 8 bits or more.
  static std::vector<u8> pixelAt(IPixmap* pixmap, unsigned x, unsigned y) {
    unsigned bits = 0, width = 0, height = 0;
    if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return {};
    std::vector<u8> pixel(bits / 8);
    if (pixmap->getPixelsInRect(x, y, x + 1, y + 1, unsigned(pixel.size()), pixel.data()) != kcomSuccess) return {};
    return pixel;
  }

  // Runs `command` through the shell with {} standing for the test's
  // folder, its messages discarded; whether it succeeded.
  bool run(std::string command) const {
    for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, folder.root());
    return std::system(("{ " + command + "; } 2>/dev/null").c_str()) == 0;
  }
  static std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Pillow's decode of the file at `path` as 32-bit RGBA rows, by the
  // script `script` run by `python`; empty pixels when it cannot read it.
  static tRasterPicture pillowDecode(const std::string& python, const std::string& script, const std::string& path) {
    tRasterPicture decoded;
    decoded.bits = 32;
    FILE* pipe = popen((python + " " + script + " " + path + " 2>/dev/null").c_str(), "r");
    if (!pipe) return decoded;
    if (std::fscanf(pipe, "%u %u", &decoded.width, &decoded.height) == 2 && std::fgetc(pipe) == '\n') {
      decoded.pixels.resize(size_t(decoded.width) * decoded.height * 4);
      decoded.pixels.resize(std::fread(decoded.pixels.data(), 1, decoded.pixels.size(), pipe));
    }
    if (pclose(pipe) != 0) decoded.pixels.clear();
    return decoded;
  }

  // Writes "source.ppm" into the test's folder, the picture the tools
  // convert: 13 x 7 pixels, colours varying along both axes.
  void writeSourcePhoto() {
    std::string ppm = "P6 13 7 255\n";
    for (unsigned y = 0; y < 7; ++y)
      for (unsigned x = 0; x < 13; ++x) ppm += {char(x * 19), char(y * 37), char(x * y * 5)};
    folder.writeFile("source.ppm", ppm);
  }
  // Expects the preview of the file `name` of the test's folder under
  // `formatIndex` to have `bits` bits a pixel and Pillow's pixels (its
  // decode by `script` run by `python`).
  void expectPillowsPixels(const std::string& name, unsigned bits, const std::string& python, const std::string& script,
                           unsigned formatIndex = 0) {
    const std::string path = folder.path(name);
    const tRasterPicture ours = picture(previewOfFile(path, formatIndex));
    EXPECT_EQ(bits, ours.bits) << name;
    EXPECT_EQ("", differenceFromPillow(ours, pillowDecode(python, script, path))) << name;
  }

  // Where `ours` differs from Pillow's RGBA decode `theirs` by more than
  // `tolerance` in a channel ("" when nowhere), in the system's pixel
  // conventions: 1 bit black, 8-bit grey 0 white, 16 bits that grey and
  // alpha, 24-bit RGB and 32-bit RGBA.
  static std::string differenceFromPillow(const tRasterPicture& ours, const tRasterPicture& theirs, int tolerance = 0) {
    if (ours.pixels.empty() || theirs.pixels.empty()) return "no pixels";
    if (ours.width != theirs.width || ours.height != theirs.height) return "another size";
    const size_t rowBytes = size_t(pixmapRowBytes(ours.width, ours.bits));
    for (unsigned y = 0; y < ours.height; ++y) {
      for (unsigned x = 0; x < ours.width; ++x) {
        const u8* row = ours.pixels.data() + y * rowBytes;
        const u8* want = theirs.pixels.data() + (size_t(y) * ours.width + x) * 4;
        u8 got[4] = {0, 0, 0, 255};
        if (ours.bits == 1) {
          got[0] = got[1] = got[2] = (row[x / 8] >> (7 - x % 8) & 1) ? 0 : 255;
        } else if (ours.bits <= 16) {
          const u8* pixel = row + x * (ours.bits / 8);
          got[0] = got[1] = got[2] = u8(255 - pixel[0]);
          if (ours.bits == 16) got[3] = pixel[1];
        } else {
          for (unsigned c = 0; c < ours.bits / 8; ++c) got[c] = row[x * (ours.bits / 8) + c];
        }
        for (int c = 0; c < 4; ++c) {
          if (std::abs(int(got[c]) - int(want[c])) <= tolerance) continue;
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) + " is " +
                 std::to_string(got[c]) + ", Pillow has " + std::to_string(want[c]);
        }
      }
    }
    return "";
  }

 private:
  std::vector<std::unique_ptr<CTestFileAsset>> m_assets;
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_infos;
  unsigned m_files = 0;
};

#endif  // FILTER_TEST_SUPPORT_RASTER_FILTER_TEST_H
