// The icons of file types: over a database and two themes the test lays
// out, which MIME type a file type maps to, the icon names tried, which
// file of which theme and size is taken, and the drawn SVG and PNG icons;
// then over the machine's shared-mime-info and icon themes, that every
// kind of file the filters name, and a type no theme has an icon of, gets
// a picture, through the filter base's getSystemIcon.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IPixmap.h"
#include "SystemFileIcons.h"
#include "TestFolder.h"

namespace {

constexpr char kRedSquare[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#ff0000"/></svg>)";

// The pixel at (x, y) of a 32-bit pixmap as 0xRRGGBB.
u32 pixelAt(IPixmap* pixmap, unsigned x, unsigned y) {
  u8 pixel[4] = {};
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(x, y, x + 1, y + 1, sizeof pixel, pixel));
  return u32(pixel[0]) << 16 | u32(pixel[1]) << 8 | pixel[2];
}

class SystemFileIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("mime");
    folder.writeFile("mime/globs2",
                     "# comment\n50:audio/mpeg:*.mp3\n50:image/wmf:*.wmf\n60:text/x-csrc:*.c\n40:text/plain:*.c\n"
                     "50:application/x-thing:*.thing\n50:text/x-log:*.log\n");
    folder.writeFile("mime/aliases", "image/x-wmf image/wmf\naudio/x-mp3 audio/mpeg\n");
    folder.writeFile("mime/subclasses", "text/x-log text/plain\n");
    folder.writeFile("mime/icons", "application/x-thing:thing-icon\n");
    folder.writeFile("mime/generic-icons", "audio/mpeg:audio-x-generic\nimage/wmf:image-x-generic\n");
    for (const char* dir : {"first/scalable/mimetypes", "first/48x48/mimetypes", "second/256x256/mimetypes",
                            "second/64x64/legacy", "second/512x512/mimetypes", "second/48x48@2/mimetypes"}) {
      std::string path;
      for (const char* at = dir; *at; ++at) {
        path += *at;
        if (at[1] == '/' || !at[1]) folder.makeFolder(path);
      }
    }
    folder.writeFile("first/scalable/mimetypes/image-x-generic.svg", kRedSquare);
    folder.writeFile("first/48x48/mimetypes/audio-x-generic.png", "png");
    folder.writeFile("second/256x256/mimetypes/audio-mpeg.png", "png");
    folder.writeFile("second/512x512/mimetypes/audio-mpeg.png", "png");
    folder.writeFile("second/64x64/legacy/text-plain.png", "png");
    folder.writeFile("second/48x48@2/mimetypes/text-x-log.png", "png");
  }
  CSystemFileIcons icons() {
    return CSystemFileIcons({folder.path("mime"), {folder.path("first"), folder.path("second")}});
  }

  TestFolder folder;
};

TEST_F(SystemFileIcons, MapsFileTypesToMimeTypes) {
  CSystemFileIcons lookUp = icons();
  const struct {
    const char *extension, *named, *type;
  } cases[] = {
      {"mp3", "", "audio/mpeg"},
      {"MP3", "", "audio/mpeg"},
      {"wmf", "image/x-wmf", "image/wmf"},  // the alias's canonical type
      {"", "Audio/X-MP3", "audio/mpeg"},
      {"c", "", "text/x-csrc"},  // the heavier pattern
      {"xyz", "image/x-apm", "image/x-apm"},
      {"xyz", "", "application/octet-stream"},
      {"", "", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.type, lookUp.mimeTypeOf(c.extension, c.named)) << c.extension << c.named;
}

TEST_F(SystemFileIcons, TriesTheTypesNamesFromTheMostSpecific) {
  CSystemFileIcons lookUp = icons();
  EXPECT_EQ((std::vector<std::string>{"audio-mpeg", "audio-x-generic", "application-x-generic"}),
            lookUp.iconNamesOf("audio/mpeg"));
  EXPECT_EQ((std::vector<std::string>{"thing-icon", "application-x-thing", "application-x-generic"}),
            lookUp.iconNamesOf("application/x-thing"));
  EXPECT_EQ((std::vector<std::string>{"text-x-log", "text-plain", "text-x-generic", "application-x-generic"}),
            lookUp.iconNamesOf("text/x-log"));
}

TEST_F(SystemFileIcons, TakesTheFirstNameAnyThemeHoldsAtTheBestSize) {
  CSystemFileIcons lookUp = icons();
  // The type's own name in the second theme before the generic one in the
  // first; the smallest size not below the one asked, else the largest.
  EXPECT_EQ(folder.path("second/256x256/mimetypes/audio-mpeg.png"), lookUp.iconFileOf("audio/mpeg", 128));
  EXPECT_EQ(folder.path("second/512x512/mimetypes/audio-mpeg.png"), lookUp.iconFileOf("audio/mpeg", 300));
  EXPECT_EQ(folder.path("second/512x512/mimetypes/audio-mpeg.png"), lookUp.iconFileOf("audio/mpeg", 1024));
  EXPECT_EQ(folder.path("first/scalable/mimetypes/image-x-generic.svg"), lookUp.iconFileOf("image/wmf", 128));
  // A parent's icon, in any context folder; scaled folders are not sizes.
  EXPECT_EQ(folder.path("second/64x64/legacy/text-plain.png"), lookUp.iconFileOf("text/x-log", 128));
  EXPECT_EQ("", lookUp.iconFileOf("video/x-none", 128));
}

TEST_F(SystemFileIcons, DrawsIconsOverWhiteAtTheSizeAsked) {
  CSystemFileIcons lookUp = icons();
  CInterfacePtr<IPixmap> icon;
  ASSERT_EQ(kcomSuccess, lookUp.drawIcon("image/wmf", 32, &icon));
  unsigned depth = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, icon->getInfo(&depth, &width, &height));
  EXPECT_EQ(32u, width);
  EXPECT_EQ(32u, height);
  EXPECT_EQ(0xFF0000u, pixelAt(icon, 16, 16));
  // Drawn again from what was kept.
  CInterfacePtr<IPixmap> again;
  ASSERT_EQ(kcomSuccess, lookUp.drawIcon("image/wmf", 32, &again));
  EXPECT_EQ(0xFF0000u, pixelAt(again, 0, 31));
  // A PNG that is none, and a type without an icon.
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(kcomFailure, lookUp.drawIcon("audio/mpeg", 128, &none));
  EXPECT_EQ(kcomFailure, lookUp.drawIcon("video/x-none", 128, &none));
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(none));
}

// Threads asking at once share one drawing, and icons past the bound of
// those kept are drawn all the same.
TEST_F(SystemFileIcons, IconsAskedAtOnceOrPastTheBoundComeOutWhole) {
  CSystemFileIcons lookUp = icons();
  constexpr unsigned kThreads = 6;
  std::vector<u32> centres(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CInterfacePtr<IPixmap> icon;
      if (lookUp.drawIcon("image/wmf", 24, &icon) == kcomSuccess) centres[t] = pixelAt(icon, 12, 12);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<u32>(kThreads, 0xFF0000u), centres);

  for (unsigned size = 1; size <= CSystemFileIcons::kMostIconsKept + 4; ++size) {
    CInterfacePtr<IPixmap> icon;
    ASSERT_EQ(kcomSuccess, lookUp.drawIcon("image/wmf", size, &icon)) << size;
    EXPECT_EQ(0xFF0000u, pixelAt(icon, size / 2, size / 2)) << size;
  }
}

// A filter of the program's own with a format table, for getSystemIcon.
const tFilterFormatEntry kFormats[] = {
    {"mp3", 200, "MPG3", "hook", "audio/mpeg"},
    {"qxd/qxp", 201, "XDOC", "XPR3", "application/vnd.quark.quarkxpress"},
    {"wmf", 202, "WMF ", "ogle", "image/x-wmf"},
    {"xyz", 203, "XYZ ", "????", "application/x-nothing-known"},
    // A media type whose generic icon no theme has.
    {"vmdl", 204, "VMDL", "????", "model/x-velmora-test"},
};
class CIconFilter : public CFilterModule {
 public:
  CIconFilter() : CFilterModule(1, 0, nullptr, std::size(kFormats), kFormats) {}
};

TEST(MachineFileIcons, EveryKindOfFileGetsAPictureOfTheMachinesThemes) {
  CIconFilter* const filter = new CIconFilter;
  const struct {
    const char *extension, *macType;
  } cases[] = {{"mp3", ""}, {"", "XDOC"}, {"qxp", ""}, {"wmf", ""}, {"emf", ""}, {"xyz", ""}, {"vmdl", ""}, {"", ""},
               {"pdf", ""}, {"jpg", ""},  {"odt", ""}, {"mov", ""}, {"ttf", ""}, {"txt", ""}, {"zip", ""}};
  for (const auto& c : cases) {
    CInterfacePtr<IPixmap> icon;
    ASSERT_EQ(kcomSuccess, filter->getSystemIcon(nullptr, c.extension, c.macType, "", &icon))
        << c.extension << c.macType << " (shared-mime-info, adwaita-icon-theme)";
    unsigned depth = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, icon->getInfo(&depth, &width, &height));
    EXPECT_EQ(CFilterModule::kSystemIconSize, width);
    bool drawn = false;
    for (unsigned y = 0; y < height && !drawn; y += 4)
      for (unsigned x = 0; x < width && !drawn; x += 4) drawn = pixelAt(icon, x, y) != 0xFFFFFF;
    EXPECT_TRUE(drawn) << c.extension << c.macType << ": the icon is not blank";
  }
  EXPECT_EQ(kcomFailure, filter->getSystemIcon(nullptr, "mp3", "", "", nullptr));
  EXPECT_EQ(0u, filter->ExternalRelease());
}

}  // namespace
