// What the TIFF filter's tests share: files made by the Debian programs
// the tests run (ImageMagick, libtiff's tools, exiftool, geotiff-bin) and
// files laid byte by byte for damaged input; libtiff's own rendering and
// the readers' answers the filter is compared with; the pixels of a
// pixmap; and the fixture that creates the plug-in's TIFF filter by class
// ID with the filter tests' host (Filters/TestSupport).

#ifndef TIFF_IMPORT_TESTS_TIFF_TEST_SUPPORT_H
#define TIFF_IMPORT_TESTS_TIFF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

// ---- Programs

// Runs `command` through the shell, its output dropped; whether it ended
// with status 0.
bool runQuietly(const std::string& command);
// The standard output of `command`.
std::string outputOf(const std::string& command);

std::string fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// A picture of `geometry` (a gradient with noise) written by ImageMagick
// to `path` with `options` before the output.
bool makePicture(const std::string& path, const std::string& options, const std::string& geometry = "37x23");
// exiftool's values of `tags` ("IFD0:Artist", "XMP-dc:Title") in `path`,
// in their order, as texts without formatting; "-" for a tag it has none
// of. One run of exiftool for them all.
std::vector<std::string> exiftoolValues(const std::string& path, const std::vector<std::string>& tags);
// Sets tag `tag` of the first directory to `value` with tiffset.
bool tiffset(const std::string& path, unsigned tag, const std::string& value);

// ---- libtiff's reading of a file

// libtiff's RGBA rendering of directory `directory` (TIFFReadRGBAImage,
// rows top to bottom, as stored), premultiplied as libtiff gives it.
struct tRendering {
  u32 width = 0, height = 0;
  std::vector<u32> pixels;  // TIFFGetR and its family take them apart
};
tRendering libtiffRendering(const std::string& path, unsigned directory = 0);

// ---- Pixmaps

struct tPixels {
  unsigned bits = 0, width = 0, height = 0;
  std::vector<u8> bytes;
};
// The whole picture of `pixmap`; empty when it cannot be read.
tPixels pixelsOf(IPixmap* pixmap);
// The largest difference of a channel between a pixmap's 24- or 32-bit
// pixels and libtiff's rendering, both premultiplied by alpha; -1 when
// their sizes differ.
int worstDifference(const tPixels& pixels, const tRendering& rendering);

// A file of solid 8-bit grey images written by libtiff: the chain's
// directories in order, each followed by the SubIFDs of its sub-images;
// `reduced` marks an image of the chain as a reduced-resolution copy.
struct tSyntheticImage {
  u32 width = 1, height = 1;
  u8 grey = 0;
  bool reduced = false;
  std::vector<tSyntheticImage> subImages;
};
bool writeSyntheticTiff(const std::string& path, const std::vector<tSyntheticImage>& chain);

// ---- Files laid byte by byte

// The 4 bytes of `value`, little-endian.
std::string littleEndian32(u32 value);

// A little-endian TIFF of one 8-bit grey strip: each entry (tag, type,
// value) of one value, in the order given, then the directory's next
// offset, then `pixels`, whose offset the entries may name by
// kPixelsOffset (273) or give themselves.
struct tHandEntry {
  u16 tag, type;
  u32 value;
};
inline constexpr u32 kPixelsOffset = 0xFFFFFFFF;
std::string handMadeTiff(const std::vector<tHandEntry>& entries, const std::string& pixels, u32 next = 0);
// The entries of a grey `width` x `height` image in one strip behind the
// directory, compressed as `compression` says.
std::vector<tHandEntry> greyEntries(u32 width, u32 height, u32 compression = 1);

// ---- The fixture

// The TIFF filter of the built plug-in with the filter tests' host, whose
// sub-filter doubles record what the filter hands them.
class TiffFilterPlugIn : public FilterPlugInTest {
 protected:
  TiffFilterPlugIn();

  // Thumbnails of `size` pixels from now on.
  void useThumbnailSize(int size);
  // The preview of the file `path` at `width` x `height` (0 and 0: full
  // size); null when the filter made none.
  CInterfacePtr<IPixmap> preview(const std::string& path, unsigned width = 0, unsigned height = 0);
};

#endif  // TIFF_IMPORT_TESTS_TIFF_TEST_SUPPORT_H
