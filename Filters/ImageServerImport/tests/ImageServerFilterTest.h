// ImageServerImport: the fixture of the OPI-server filter plug-in's tests
// (FilterPlugInTest.h), with a stand-in server: tools written into the
// "bin" folder of the test's folder, which a HELIOSInstallPath file of the
// test's names as the installation through the base library's record of
// the machine's fixed places. "oiinfo" lists managers (TIFF, EPS and the
// page-layout documents), "oiimginfo" prints the text the test wrote beside
// the image, and "layout" records its arguments and writes a Photoshop file
// the test built. Images are reached through the POSIX file store's
// accesses.

#ifndef IMAGE_SERVER_IMPORT_TESTS_IMAGE_SERVER_FILTER_TEST_H
#define IMAGE_SERVER_IMPORT_TESTS_IMAGE_SERVER_FILTER_TEST_H

#include <cstdlib>
#include <fstream>
#include <string>

#include "FilterPlugInTest.h"
#include "ImageServerImport.h"
#include "PsdFileBuilder.h"
#include "TestPaths.h"
#include "UnixFileAssetAccess.h"
#include "platform/osFileSharingPlatform.h"
#include "uStringUtils.h"

inline const char kManagers[] =
    "Manager type : Image\nScope : (1) TIFF images\nFiletype : TIFF\n"
    "Manager type : Image\nScope : EPS images\nFiletype : epsf\n"
    "Manager type : Image\nScope : again\nFiletype : EPSF\n"
    "Manager type : Image\nScope : unknown\nFiletype : GIFf\n"
    "Manager type : Color\nFiletype : PDF \n"
    "Manager type : Itoc\nScope : Documents\nFiletype : XPPV\n"
    "Manager type : Itoc\nFiletype : XPPV\n";

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : std::string();
  uStringDispose(units);
  return text;
}

inline std::string imageInfoText(u32 columns, u32 rows, const char* resolution, const char* colorSpace, u32 channels,
                                 u32 bits) {
  return "File type: TIFF\nObject 1:\nType: Image\nColumns: " + std::to_string(columns) +
         "\nRows: " + std::to_string(rows) + "\nX resolution: " + resolution + "\nY resolution: " + resolution +
         "\nNumber of channels: " + std::to_string(channels) + "\nBits per channel: " + std::to_string(bits) +
         "\nColorspace: " + colorSpace + "\nCompression: LZW\nImage type: TIFF\nMain access method: Raster\n";
}

class ImageServerImport : public FilterPlugInTest {
 protected:
  ImageServerImport()
      : FilterPlugInTest(IMAGE_SERVER_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CImageServerImport::guid) {}

  void SetUp() override {
    m_platform = osFileSharingPlatform();
    folder.makeFolder("bin");
    osFileSharingPlatform().heliosInstallPathFile = folder.writeFile("HELIOSInstallPath", folder.path() + "\n");
    tool("oiinfo", std::string("cat <<'EOF'\n") + kManagers + "EOF\n");
    tool("oiimginfo", "[ -f \"$1.info\" ] && cat \"$1.info\"\n");
    psd_file::tDocument preview;
    preview.width = 3;
    preview.height = 2;
    preview.image({"\x10\x11\x12\x13\x14\x15", "\x20\x21\x22\x23\x24\x25", "\x30\x31\x32\x33\x34\x35"});
    folder.writeFile("preview.psd", preview.bytes());
    tool("layout", "for a; do last=\"$a\"; done\nprintf '%s\\n' \"$@\" > \"" + folder.path("args.txt") + "\"\ncp \"" +
                       folder.path("preview.psd") + "\" \"${last#*\\}}\"\n");
    FilterPlugInTest::SetUp();
  }
  void TearDown() override {
    FilterPlugInTest::TearDown();
    osFileSharingPlatform() = m_platform;
  }

  void tool(const std::string& name, const std::string& script) {
    folder.writeFile("bin/" + name, "#!/bin/sh\n" + script, 0755);
  }
  std::string layoutArgument(const std::string& key) {
    std::ifstream file(folder.path("args.txt"));
    for (std::string line; std::getline(file, line);) {
      if (line.compare(0, key.size(), key) == 0) return line;
    }
    return "";
  }

  CInterfacePtr<IAssetAccess> image(const std::string& name, const std::string& bytes, const std::string& info) {
    folder.writeFile(name, bytes);
    if (!info.empty()) folder.writeFile(name + ".info", info);
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path(name).c_str(), nullptr, &made));
    return made;
  }

  unsigned formatCount() {
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
    return count;
  }

  const std::string kTiff = std::string("II*\0", 4) + std::string(100, '\0');

 private:
  tFileSharingPlatform m_platform;
};

#endif  // IMAGE_SERVER_IMPORT_TESTS_IMAGE_SERVER_FILTER_TEST_H
