// The font file of a family name through fontconfig, over the fonts
// installed by scripts/install-deps (fonts-urw-base35, fonts-dejavu-core).

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "FontFaceLookup.h"

namespace {

bool isFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(FontFaceLookup, FamiliesGiveTheirInstalledFaces) {
  const struct {
    const char* family;
    const char* file;
  } cases[] = {
      // Nimbus Sans stands in for Helvetica through fontconfig's aliases.
      {"Helvetica", "NimbusSans-Regular.otf"},
      {"Nimbus Sans", "NimbusSans-Regular.otf"},
      {"DejaVu Sans", "DejaVuSans.ttf"},
  };
  for (const auto& c : cases) {
    const std::string path = fontFileForFamily(c.family);
    EXPECT_TRUE(isFile(path)) << c.family << ": " << path;
    EXPECT_EQ(c.file, fileName(path)) << c.family;
  }
}

TEST(FontFaceLookup, UnknownFamiliesGetTheClosestFaceAndNoNameGetsNone) {
  // A name that is no family, with the characters of fontconfig's pattern
  // syntax, is still taken as one name and matched to an installed face.
  for (const char* family : {"No Such Family 42", "Sans:weight=bold-12"})
    EXPECT_TRUE(isFile(fontFileForFamily(family))) << family;
  EXPECT_EQ("", fontFileForFamily(""));
}

}  // namespace
