// The web page of a served catalog in headless Chromium, driven through
// chromium-driver by Selenium (web_page_check.py) as a user uses it: log
// in, search, see the thumbnails load as images, open a record and read its
// camera model, download its asset and compare the bytes, browse a
// category, log out and be refused afterwards. Skipped, saying why, where
// Chromium, its driver or Selenium cannot start. The result grid's
// screenshot is left beside the test program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRuns.h"
#include "TestPaths.h"
#include "served/ServedWebCatalog.h"

namespace {

// web_page_check.py's status when the browser cannot start here.
constexpr int kCannotStart = 3;

TEST(WebPage, AUserFindsOpensDownloadsAndBrowsesInChromium) {
  ServedWebCatalog* const served = ServedWebCatalog::get();
  if (!served) GTEST_SKIP() << "no served catalog";
  const std::string downloads = served->instance().root() + "/downloads";
  const tServedPhoto& opened = served->photos()[1];
  const tToolRun page = runProgram(
      "/usr/bin/python3",
      {WEB_PAGE_CHECK, served->base(), ServedInstance::kAdministrator, ServedInstance::kCatalog, "common",
       std::to_string(ServedWebCatalog::kPhotos), opened.name, "Camera model", opened.model, "Places>Harbour",
       std::to_string(ServedWebCatalog::kHarbourPhotos), served->instance().root() + "/" + opened.path,
       WEB_PAGE_SCREENSHOT, downloads},
      {std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword});
  if (page.status == kCannotStart) GTEST_SKIP() << page.out << page.err;
  EXPECT_EQ(0, page.status) << page.out << page.err;
  EXPECT_TRUE(std::filesystem::exists(WEB_PAGE_SCREENSHOT));
}

}  // namespace
