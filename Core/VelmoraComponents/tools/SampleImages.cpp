// VelmoraSampleImages: writes a deterministic tree of JPEG files for the
// demonstration and the cataloging benchmarks, with the base library's own
// encoder, and a manifest of what it wrote.
//
//   VelmoraSampleImages <folder> <count> [<width>x<height>]
//
// The files spread over nested folders (one with an accented name); each
// name holds two words of a fixed list, some of them accented, and a
// number. Without a size the files cycle through a few sizes; every file's
// pixels depend on its number, so that no two files have the same content.
// "<folder>/manifest.tsv" gets one line per file: the path below the folder,
// the width and the height, separated by tabs; its name is one that no
// filter takes (a ".txt" would be cataloged as plain text), so that a run
// over the whole folder shows how a file of no known format fails. The folder must not exist
// yet or be empty of JPEG files; nothing outside it is written.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CPixelMap.h"
#include "CXString.h"
#include "OrvanLib.h"
#include "ofiFiles.h"

namespace {

constexpr int kQuality = 85;

constexpr const char* kFolders[] = {"Trips/Coast", "Trips/Mountains/Été", "Family", "Work/Projects/2026"};
constexpr const char* kWords[] = {"harbour", "lantern", "meadow", "glacier", "café", "orchard", "bridge", "Zürich"};
struct tSize {
  unsigned width;
  unsigned height;
};
constexpr tSize kSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {480, 640}, {320, 240}};

template <typename T, size_t N>
constexpr size_t countOf(const T (&)[N]) {
  return N;
}

// Pixels of gradients with a pattern of the file's number and noise, which
// gives the files the size of photos of their dimensions.
bool paint(CPixelMap* map, tSize size, unsigned number) {
  if (!map->newPixelMap(size.width, size.height, 24, upmOrderRGB, upmAlignByte, 1, 0)) return false;
  u8* pixels = map->lockPixels();
  u32 noise = number * 2654435761u + 1;
  for (u32 y = 0; y < size.height; ++y) {
    u8* row = pixels + u64(y) * map->rowBytes;
    for (u32 x = 0; x < size.width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const u8 grain = u8(noise >> 26);
      row[3 * x] = u8(u64(x) * 191 / size.width + grain);
      row[3 * x + 1] = u8(u64(y) * 191 / size.height + grain);
      row[3 * x + 2] = u8((((x / 16 + y / 16) * (number + 7)) ^ number) % 192 + grain);
    }
  }
  map->unlockPixels();
  return true;
}

int writeBlock(void* data, unsigned size, void* context) {
  return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size;
}

bool writeJPEG(const std::filesystem::path& path, tSize size, unsigned number) {
  CPixelMap map;
  if (!paint(&map, size, number)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = map.pixelMapToJPEGStream(kQuality, writeBlock, file);
  return std::fclose(file) == 0 && written;
}

std::string nameOf(unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04u", number);
  const size_t words = countOf(kWords);
  return std::string(kWords[number % words]) + " " + kWords[(3 * number + number / words + 1) % words] + " " + digits +
         ".jpg";
}

bool parseSize(const char* text, tSize* size) {
  char* end = nullptr;
  size->width = unsigned(std::strtoul(text, &end, 10));
  if (*end != 'x') return false;
  size->height = unsigned(std::strtoul(end + 1, &end, 10));
  return *end == 0 && size->width > 0 && size->height > 0 && size->width <= 20000 && size->height <= 20000;
}

int usage() {
  std::fprintf(stderr, "usage: VelmoraSampleImages <folder> <count> [<width>x<height>]\n");
  return 2;
}

int writeSamples(const std::filesystem::path& root, unsigned count, const tSize* fixedSize) {
  std::ofstream manifest(root / "manifest.tsv", std::ios::trunc);
  for (unsigned number = 0; number < count; ++number) {
    const std::filesystem::path folder = std::filesystem::path(kFolders[number % countOf(kFolders)]);
    const tSize size = fixedSize ? *fixedSize : kSizes[number % countOf(kSizes)];
    const std::filesystem::path relative = folder / nameOf(number);
    // The samples are for any user to catalog.
    if (!ofiCreateFolders(CXString((root / folder).c_str()), 1) || !writeJPEG(root / relative, size, number)) {
      std::fprintf(stderr, "VelmoraSampleImages: could not write %s\n", (root / relative).c_str());
      return 1;
    }
    manifest << relative.string() << '\t' << size.width << '\t' << size.height << '\n';
  }
  manifest.close();
  return manifest ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  tSize fixedSize = {};
  char* end = nullptr;
  const unsigned long count = argc >= 3 ? std::strtoul(argv[2], &end, 10) : 0;
  if (argc < 3 || argc > 4 || *end != 0 || count == 0 || count > 100000 ||
      (argc == 4 && !parseSize(argv[3], &fixedSize))) {
    return usage();
  }
  if (!OrvanLib_init(argv[0])) {
    std::fprintf(stderr, "VelmoraSampleImages: the base library did not start\n");
    return 1;
  }
  const int status = !ofiCreateFolders(CXString(argv[1]), 1)
                         ? 1
                         : writeSamples(argv[1], unsigned(count), argc == 4 ? &fixedSize : nullptr);
  OrvanLib_exit();
  return status;
}
