// The reference scans of the OPI plug-in's units over files the tests
// write, reached through the POSIX file store's accesses: the format test
// of a layout file's first bytes, and the scans' answers for data that are
// short, broken or of another format.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IAssetAccess.h"
#include "OPIReferences.h"
#include "OpiFixtures.h"
#include "TestFolder.h"
#include "UnixFileAssetAccess.h"

namespace {

using namespace opi_fixtures;

class OpiReferences : public ::testing::Test {
 protected:
  CInterfacePtr<IAssetAccess> file(const std::string& bytes) {
    const std::string path = folder.writeFile("f" + std::to_string(m_files++), bytes);
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, &made));
    return made;
  }

  TestFolder folder;

 private:
  int m_files = 0;
};

TEST_F(OpiReferences, FormatFromTheFirstBytes) {
  const std::string pad(20, 'x');
  const struct {
    std::string bytes;
    tLayoutType format;
  } kCases[] = {
      {"II*\0" + pad, kopiTIFF},
      {std::string("II\0\0", 4) + pad, kopiTIFF},
      {std::string("MM\0*", 4) + pad, kopiTIFF},
      {"MMx*" + pad, kopiTIFF},
      {"IIxy" + pad, kopiUnknownFormat},
      {"\xC5\xD0\xD3\xC6" + pad, kopiEPS},
      {"%!PS-Adobe-2.0" + pad, kopiEPS},
      {"%PDF-1.4" + pad, kopiPDF},
      {"\xFF\xD8\xFF\xE0" + pad, kopiJPEG},
      {"GIF89a" + pad, kopiUnknownFormat},
      // The data must hold more than the 20 bytes looked at.
      {std::string("%!PS-Adobe-3.0 EPSF-", 20), kopiUnknownFormat},
      {std::string("%!PS-Adobe-3.0 EPSF-3", 21), kopiEPS},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    tLayoutType format = 99;
    EXPECT_EQ(c.format != kopiUnknownFormat, getLayoutType(file(c.bytes), &format));
    EXPECT_EQ(c.format, format);
  }
}

TEST_F(OpiReferences, HeliosReferenceText) {
  const struct {
    const char* reference;
    const char* path;
  } kCases[] = {
      {"{0012AB}/Volumes/Images/photo.tif", "/Volumes/Images/photo.tif"},
      {"/plain/path.tif", "/plain/path.tif"},
      {"{a}b}c", "b}c"},
      {"{id}\\\\server\\share\\img.tif", "servershareimg.tif"},
      {"}", ""},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.path, getPathnameFromHeliosLayoutRef(c.reference)) << c.reference;
}

TEST_F(OpiReferences, TiffImageIDInEitherByteOrderAndBrokenDirectories) {
  for (bool big : {false, true}) {
    tOPIReference reference;
    EXPECT_EQ(1, getOPIInfoFromTIFF(file(tiff(big, "{77}/Vol/a\\b.tif")), &reference)) << big;
    EXPECT_EQ("/Vol/ab.tif", reference.path);
    EXPECT_EQ(kopiHelios, reference.system);
    EXPECT_EQ(0, reference.row);
  }
  tOPIReference reference;
  // A value of up to four bytes stands in the entry itself.
  EXPECT_EQ(1, getOPIInfoFromTIFF(file(tiff(false, "p.t")), &reference));
  EXPECT_EQ("p.t", reference.path);
  // Another type, or no tag: a TIFF without a reference.
  for (u16 type : {u16(1), u16(0)}) {
    EXPECT_EQ(1, getOPIInfoFromTIFF(file(tiff(true, "{x}/a.tif", type)), &reference));
    EXPECT_EQ(kopiNoSystem, reference.system);
    EXPECT_EQ("", reference.path);
  }
  // A directory or value past the end of the data.
  std::string directoryOutside = tiff(false, "{x}/a.tif");
  directoryOutside.replace(4, 4, le32(0xFFFFFF00));
  EXPECT_EQ(0, getOPIInfoFromTIFF(file(directoryOutside), &reference));
  std::string valueOutside = tiff(false, "{x}/a.tif");
  valueOutside.replace(8 + 2 + 12 + 8, 4, le32(0x7FFFFFF0));
  EXPECT_EQ(1, getOPIInfoFromTIFF(file(valueOutside), &reference));
  EXPECT_EQ("", reference.path);
  std::string tooManyEntries = tiff(true, "{x}/a.tif");
  tooManyEntries.replace(8, 2, bigEndian16(0xFFFF));
  EXPECT_EQ(0, getOPIInfoFromTIFF(file(tooManyEntries), &reference));
  EXPECT_EQ(0, getOPIInfoFromTIFF(file("GIF89a" + std::string(30, '\0')), &reference));
}

TEST_F(OpiReferences, JpegHeliosRecords) {
  const struct {
    std::string file;
    int scanned;
    const char* path;
  } kCases[] = {
      {jpeg(heliosRecord("HSIDHOPI", "{5}/Images/big.tif")), 1, "/Images/big.tif"},
      {jpeg(heliosRecord("HSIDXXXX", "{5}/no") + heliosRecord("HSIDHOPI", "/Images/b\\x.tif")), 1, "/Images/b\\x.tif"},
      {jpeg(heliosRecord("HSIDXXXX", "nothing")), 1, ""},
      // A record longer than what is left ends the walk.
      {jpeg("HSIDHOPI" + bigEndian16(500) + "/short"), 1, ""},
      {jpeg(heliosRecord("HSIDHOPI", "/x"), false), 0, ""},
  };
  for (const auto& c : kCases) {
    tOPIReference reference;
    EXPECT_EQ(c.scanned, getOPIInfoFromJPEG(file(c.file), &reference)) << c.path;
    EXPECT_EQ(c.path, reference.path);
    EXPECT_EQ(c.scanned ? kopiHelios : kopiNoSystem, reference.system);
  }
}

TEST_F(OpiReferences, PostScriptThatIsTooShortOrNoDSC) {
  tOPIReference reference;
  EXPECT_EQ(0, getOPIInfoFromEPSF(file("%!PS-Adobe-3.0\n%HEL"), &reference));
  EXPECT_EQ(1, getOPIInfoFromEPSF(file("%!PS\n%%CompFileName: /x/y.eps\n%%EndComments\n"), &reference));
  EXPECT_EQ(kopiNoSystem, reference.system);
  EXPECT_EQ("", reference.path);
  EXPECT_EQ(0, getOPIInfoFromPDF(file("%PDF-1.4\n%%CompFileName: /x\n"), &reference));
}

}  // namespace
