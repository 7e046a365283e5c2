// The reference of the imaging pixmap's load-time sRGB conversion in the
// tests: libvips's ICC transform (the embedded profile to sRGB, perceptual)
// of 8-bit RGB pixels, in a program of its own so that the test program
// does not carry libvips.
//
//   VipsICCReference <width> <height> <pixels> <profile> <output>
//
// reads packed RGB rows and the profile from the files named and writes
// the converted rows; exit status 0 on success.

#include <vips/vips.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || VIPS_INIT(argv[0]) != 0) return 2;
  vips_concurrency_set(1);
  const int width = std::stoi(argv[1]), height = std::stoi(argv[2]);
  const std::vector<char> pixels = readFile(argv[3]), profile = readFile(argv[4]);
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * height * 3 || profile.empty()) return 2;
  VipsImage* const source = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  source->Type = VIPS_INTERPRETATION_sRGB;
  vips_image_set_blob_copy(source, VIPS_META_ICC_NAME, profile.data(), profile.size());
  VipsImage* converted = nullptr;
  size_t size = 0;
  void* out = nullptr;
  const bool done =
      vips_icc_transform(source, &converted, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_PERCEPTUAL, nullptr) ==
          0 &&
      (out = vips_image_write_to_memory(converted, &size)) != nullptr &&
      std::ofstream(argv[5], std::ios::binary).write(static_cast<const char*>(out), std::streamsize(size)).good();
  g_free(out);
  if (converted) g_object_unref(converted);
  g_object_unref(source);
  vips_shutdown();
  return done ? 0 : 1;
}
