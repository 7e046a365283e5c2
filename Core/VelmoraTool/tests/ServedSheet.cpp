// What the served tests read of VelmoraSearch's output (ServedSheet.h).

#include "ServedSheet.h"

#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProgramRuns.h"
#include "ServedInstance.h"

namespace {

// The dimensions are set only after both the header and the pixels have decoded, so a width of 0
// marks a failure even when the pixel buffer has already been sized.
tDecodedImage decodedJPEG(const std::string& path) {
  const std::string bytes = fileText(path);
  tDecodedImage picture;
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (tjDecompressHeader3(decoder, reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &width, &height,
                          &subsampling, &colours) == 0) {
    // Three bytes a pixel in rows without padding, which the pitch of 0 below asks for: 4 by 2
    // pixels take 24 bytes. The cast comes first so that the product is not computed in int.
    picture.pixels.resize(size_t(width) * height * 3);
    if (tjDecompress2(decoder, reinterpret_cast<const u8*>(bytes.data()), bytes.size(), picture.pixels.data(), width, 0,
                      height, TJPF_RGB, 0) == 0) {
      picture.width = unsigned(width), picture.height = unsigned(height), picture.channels = 3;
    }
  }
  tjDestroy(decoder);
  return picture;
}

tDecodedImage decodedPNG(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  tDecodedImage picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  // Has to follow the begin call, which fills in the file's own format, and precede
  // PNG_IMAGE_SIZE, which computes from this field: 4 by 2 pixels in RGBA take 32 bytes.
  image.format = PNG_FORMAT_RGBA;
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    picture.width = image.width, picture.height = image.height, picture.channels = 4;
  }
  png_image_free(&image);
  return picture;
}

bool varies(const std::string& path) {
  const tDecodedImage picture = decodedImage(path);
  const std::vector<u8>& pixels = picture.pixels;
  // The width test turns away a failed decode, whose buffer may be sized without holding a whole
  // picture.
  return picture.width > 0 && std::any_of(pixels.begin(), pixels.end(), [&](u8 p) { return p != pixels[0]; });
}

}  // namespace

tDecodedImage decodedImage(const std::string& path) {
  // The length test keeps the subtraction in range. The match is case-sensitive, so "a.PNG" goes
  // to the JPEG decoder.
  return path.size() > 4 && path.substr(path.size() - 4) == ".png" ? decodedPNG(path) : decodedJPEG(path);
}

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  // An unterminated last line counts, and a final newline adds no empty one: "a\n\nb\n" gives "a",
  // "" and "b".
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

std::vector<tSheetPicture> sheetPictures(const std::string& sheet, const std::string& root) {
  const std::string page = fileText(sheet);
  std::vector<tSheetPicture> pictures;
  for (size_t at = page.find("<img src=\""); at != std::string::npos; at = page.find("<img src=\"", at + 1)) {
    // 10 and 7 are the lengths of the two markers. For <img src="t/1.jpg" alt="a"> at 0, source is
    // 10, alt is 17 and the name starts at 24.
    const size_t source = at + 10, alt = page.find("\" alt=\"", source);
    if (alt == std::string::npos) break;
    tSheetPicture picture;
    picture.name = page.substr(alt + 7, page.find('"', alt + 7) - alt - 7);
    picture.file = root + "/" + page.substr(source, alt - source);
    picture.varies = varies(picture.file);
    pictures.push_back(picture);
  }
  return pictures;
}

std::string sheetOf(const ServedInstance& instance) { return instance.root() + "/sheet.html"; }

tToolRun writeSheet(const ServedInstance& instance, const std::string& query) {
  return instance.runProgram("VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                               "-catname", ServedInstance::kCatalog, "-thumbnails",
                                               instance.root() + "/thumbnails", "-sheet", sheetOf(instance), query});
}

tSheetInBrowser openSheetInChromium(const std::string& sheet, const std::string& root) {
  tSheetInBrowser seen;
  // Beside the sheet, so that its relative image paths still resolve and the sheet itself stays
  // unchanged.
  const std::string probe = sheet + ".probe.html";
  // The temporary stream closes at the end of this statement, so the page is complete before
  // Chromium reads it. An image that failed also counts as complete, hence the naturalWidth test;
  // a sheet without images reports 'loaded'.
  std::ofstream(probe) << fileText(sheet)
                       << "<script>window.addEventListener('load', () => { document.body.dataset.images = "
                          "[...document.images].every(i => i.complete && i.naturalWidth > 0) ? 'loaded' : "
                          "'broken'; });</script>\n";
  std::vector<std::string> flags = {"--headless",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + root + "/chromium-profile",
                                    "--virtual-time-budget=10000",
                                    "--dump-dom",
                                    "file://" + probe};
  // Chromium refuses to start as root with its sandbox on.
  if (geteuid() == 0) flags.insert(flags.begin(), "--no-sandbox");
  if (!std::filesystem::exists("/usr/bin/chromium")) {
    seen.output = "chromium is not installed";
    return seen;
  }
  const tToolRun opened = runProgram("/usr/bin/chromium", flags);
  seen.opened = opened.status == 0 && opened.out.find("<body") != std::string::npos;
  // The script's dataset.images appears in the dumped page as the attribute data-images. The
  // script's own text, dumped too, never spells it that way and so cannot match.
  seen.loaded = seen.opened && opened.out.find("data-images=\"loaded\"") != std::string::npos;
  seen.output = seen.opened ? opened.out : "chromium could not start: " + opened.err;
  return seen;
}
