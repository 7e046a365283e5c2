// The test readers of JPEG, PNG and TIFF files (ImageFileReaders.h).

#include "ImageFileReaders.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <lcms2.h>

// Last: libtiff declares int32 and int64 of its own, deprecated, which the
// headers above must not meet.
#include <tiffio.h>

namespace {

// Decodes JPEG, PNG and TIFF bytes from memory into plain structs for tests to compare, and
// produces an ICC profile. Each reader sets up its library over the byte string, copies header
// fields and metadata out, then decodes samples; `read` becomes true only after the last decoding
// call has done its work. libjpeg and libpng report fatal errors by a jump back to the reader,
// which then frees the library's state, while libtiff reports through return values. The results
// own their data, so nothing in them points into library memory.
struct tReadErrors {
  // Has to stay the first member: libjpeg knows only this part, and readErrorExit casts its
  // address back to the whole struct to reach `jump`.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Takes the place of libjpeg's own handler, which would end the process. An error_exit must not
// return, so it jumps to the setjmp in readJPEG.
void readErrorExit(j_common_ptr decompressor) {
  std::longjmp(reinterpret_cast<tReadErrors*>(decompressor->err)->jump, 1);
}

void decodeInto(jpeg_decompress_struct* decompressor, const std::string& bytes, tJPEGFile* file) {
  jpeg_mem_src(decompressor, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // libjpeg drops these markers unless asked before the header is read. The limit 0xFFFF is above
  // the 65533 bytes a marker can hold, so none is cut short.
  for (int code : {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13}) jpeg_save_markers(decompressor, code, 0xFFFF);
  jpeg_read_header(decompressor, TRUE);
  // The list keeps the order of the file, which matters to tests that join a profile from its
  // pieces. Its memory goes away with the decompressor, hence the copies.
  for (jpeg_saved_marker_ptr m = decompressor->marker_list; m; m = m->next) {
    file->markers.push_back({m->marker, std::string(reinterpret_cast<const char*>(m->data), m->data_length)});
  }
  file->colorSpace = decompressor->jpeg_color_space;
  file->adobe = decompressor->saw_Adobe_marker;
  file->adobeTransform = decompressor->Adobe_transform;
  file->densityUnit = decompressor->density_unit;
  file->xDensity = decompressor->X_density;
  file->yDensity = decompressor->Y_density;
  // The slot is null when the header defined no table 0; the vector then stays empty. The 64
  // values are in the same order as in a compressor, so the two can be compared directly.
  if (decompressor->quant_tbl_ptrs[0]) {
    file->luminanceTable.assign(decompressor->quant_tbl_ptrs[0]->quantval,
                                decompressor->quant_tbl_ptrs[0]->quantval + 64);
  }
  jpeg_start_decompress(decompressor);
  // The output fields are settled by jpeg_start_decompress and must not be read before it.
  file->width = decompressor->output_width;
  file->height = decompressor->output_height;
  file->components = decompressor->output_components;
  const size_t rowBytes = size_t(file->width) * file->components;
  file->pixels.resize(rowBytes * file->height);
  while (decompressor->output_scanline < decompressor->output_height) {
    JSAMPROW row = file->pixels.data() + rowBytes * decompressor->output_scanline;
    jpeg_read_scanlines(decompressor, &row, 1);
  }
  jpeg_finish_decompress(decompressor);
  file->read = true;
}

struct tReadSource {
  const std::string* bytes;
  size_t position;
};

// png_error does not return, so the copy runs only when the whole request fits. A 5-byte string
// already fails at the 8-byte PNG signature, as 0 + 8 > 5.
void readData(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<tReadSource*>(png_get_io_ptr(png));
  if (source->position + length > source->bytes->size()) png_error(png, "cut");
  std::memcpy(data, source->bytes->data() + source->position, length);
  source->position += length;
}

void readInto(png_structp png, png_infop info, tPNGFile* file) {
  png_read_info(png, info);
  png_get_IHDR(png, info, &file->width, &file->height, &file->bitDepth, &file->colorType, &file->interlace, nullptr,
               nullptr);
  png_get_pHYs(png, info, &file->xPerMetre, &file->yPerMetre, &file->physUnit);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  // Without a profile the call gives 0 and both strings stay empty. The profile is binary, so its
  // size has to come from the library and not from a closing zero.
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
    file->iccName = name;
    file->icc.assign(reinterpret_cast<const char*>(profile), profileSize);
  }
  png_set_interlace_handling(png);
  // Has to follow the interlace request and come before the row size is asked, so that the rows
  // allocated below match what libpng will write into them.
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  file->rows.assign(file->height, std::vector<u8>(rowBytes));
  std::vector<png_bytep> pointers;
  // The pointers lead into the vectors of `rows`, which must not be resized until the image is
  // read.
  for (auto& row : file->rows) pointers.push_back(row.data());
  png_read_image(png, pointers.data());
  // Passing `info` again stores the chunks that follow the pixels too, so the texts are fetched
  // after this call. With several texts, the last one stays in the result.
  png_read_end(png, info);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    file->xmpKey = texts[i].key;
    // For the iTXt kinds, numbered from 1 up, libpng keeps the length in itxt_length; for tEXt and
    // zTXt it is in text_length.
    file->xmp.assign(texts[i].text, texts[i].compression >= 1 ? texts[i].itxt_length : texts[i].text_length);
    file->xmpCompression = texts[i].compression;
  }
  file->read = true;
}

// libtiff over a file in memory.
struct tMemoryFile {
  std::string bytes;
  toff_t position = 0;
};

// Gives fewer bytes than asked near the end and 0 at or beyond it: at position 90 of 100, a
// request for 20 gives 10. The comparison comes before the subtraction because toff_t is unsigned.
tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<tMemoryFile*>(handle);
  const toff_t available = file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
  const tsize_t count = tsize_t(std::min<toff_t>(available, toff_t(size)));
  std::memcpy(buffer, file->bytes.data() + file->position, count);
  file->position += count;
  return count;
}
tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<tMemoryFile*>(handle);
  file->position = whence == SEEK_SET   ? offset
                   : whence == SEEK_CUR ? file->position + offset
                                        : file->bytes.size() + offset;
  return file->position;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<tMemoryFile*>(handle)->bytes.size(); }
// A result of 0 says the file cannot be mapped, so libtiff fetches its data through readProc.
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

}  // namespace

tJPEGFile readJPEG(const std::string& bytes) {
  tJPEGFile file;
  jpeg_decompress_struct decompressor = {};
  tReadErrors errors;
  // jpeg_std_error fills in every handler, so the replacement has to be assigned after it. The
  // error manager must be in place before the decompressor is created, as creation may report
  // errors as well.
  decompressor.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = readErrorExit;
  jpeg_create_decompress(&decompressor);
  // setjmp gives 0 at first and decoding runs; after an error it returns a second time with 1, and
  // control goes straight on to the destroy call.
  if (!setjmp(errors.jump)) decodeInto(&decompressor, bytes, &file);
  jpeg_destroy_decompress(&decompressor);
  return file;
}

tPNGFile readPNG(const std::string& bytes) {
  tPNGFile file;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  tReadSource source{&bytes, 0};
  if (!setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &source, readData);
    readInto(png, info, &file);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return file;
}

tTIFFImage readTIFF(const std::string& bytes) {
  tTIFFImage image;
  tMemoryFile file{bytes};
  // The handler is global to libtiff: warnings stay silent in the process after this function
  // returns.
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff =
      TIFFClientOpen("memory", "rc", &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc);
  if (!tiff) return image;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &image.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &image.length);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &image.photometric);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &image.samples);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &image.bitsPerSample);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &image.compression);
  TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &image.resolutionUnit);
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &image.xResolution);
  u16* extra = nullptr;
  // The array belongs to libtiff, and only the kind of the first extra sample is kept. Without the
  // tag, count and kind stay 0.
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &image.extraCount, &extra) && image.extraCount) {
    image.extraKind = extra[0];
  }
  image.strips = TIFFNumberOfStrips(tiff);
  image.strip.resize(TIFFStripSize(tiff));
  const tsize_t decoded = TIFFReadEncodedStrip(tiff, 0, image.strip.data(), tsize_t(image.strip.size()));
  // A failed decode gives -1 and a short strip gives a smaller count, so either leaves `read`
  // false. Strip 0 alone is decoded; `strips` lets a test see whether there are more.
  image.read = decoded == tsize_t(image.strip.size());
  TIFFClose(tiff);
  return image;
}

std::string sRGBProfile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // The first call, with no buffer, only reports the size; the second fills a string of that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}
