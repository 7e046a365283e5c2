// libpng 1.6, loaded when the first PNG image is encoded or decoded rather
// than linked (libraryOnFirstUse.h): a process that codes none never maps
// it. It is opened by the file name that Debian 12 ships, libpng16.so.16.
#ifndef LIBPNG_LIBRARY_H
#define LIBPNG_LIBRARY_H

#include <png.h>

#include "platform/libraryOnFirstUse.h"

// The calls the PNG coding (pngCoding.cpp), the PNG pixmap (CPNGPixmap.h)
// and the decoded images (CDecodedImage.h) make. The header's png_jmpbuf
// macro names png_set_longjmp_fn.
#define PNG_CALLS(CALL)                       \
  CALL(png, png_create_read_struct)           \
  CALL(png, png_create_write_struct)          \
  CALL(png, png_create_info_struct)           \
  CALL(png, png_destroy_read_struct)          \
  CALL(png, png_destroy_write_struct)         \
  CALL(png, png_set_longjmp_fn)               \
  CALL(png, png_longjmp)                      \
  CALL(png, png_error)                        \
  CALL(png, png_get_error_ptr)                \
  CALL(png, png_get_io_ptr)                   \
  CALL(png, png_get_io_state)                 \
  CALL(png, png_get_io_chunk_type)            \
  CALL(png, png_set_read_fn)                  \
  CALL(png, png_set_write_fn)                 \
  CALL(png, png_set_read_status_fn)           \
  CALL(png, png_read_info)                    \
  CALL(png, png_read_update_info)             \
  CALL(png, png_read_row)                     \
  CALL(png, png_read_end)                     \
  CALL(png, png_write_info)                   \
  CALL(png, png_write_row)                    \
  CALL(png, png_write_end)                    \
  CALL(png, png_set_IHDR)                     \
  CALL(png, png_set_pHYs)                     \
  CALL(png, png_get_valid)                    \
  CALL(png, png_get_color_type)               \
  CALL(png, png_get_bit_depth)                \
  CALL(png, png_get_channels)                 \
  CALL(png, png_get_rowbytes)                 \
  CALL(png, png_get_image_width)              \
  CALL(png, png_get_image_height)             \
  CALL(png, png_get_PLTE)                     \
  CALL(png, png_get_tRNS)                     \
  CALL(png, png_get_bKGD)                     \
  CALL(png, png_get_iCCP)                     \
  CALL(png, png_get_sRGB)                     \
  CALL(png, png_get_gAMA)                     \
  CALL(png, png_get_cHRM)                     \
  CALL(png, png_set_scale_16)                 \
  CALL(png, png_set_packing)                  \
  CALL(png, png_set_palette_to_rgb)           \
  CALL(png, png_set_expand_gray_1_2_4_to_8)   \
  CALL(png, png_set_tRNS_to_alpha)            \
  CALL(png, png_set_invert_mono)              \
  CALL(png, png_set_interlace_handling)       \
  CALL(png, png_image_begin_read_from_memory) \
  CALL(png, png_image_finish_read)            \
  CALL(png, png_image_free)

// Pointers to the calls, typed as the headers declare them.
struct tPngCalls {
  PNG_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tPngCalls* pngCalls(CXString* message);

// The calls for code that libpng runs (its callbacks): the library is
// loaded by then.
inline const tPngCalls& pngLoadedCalls() { return *pngCalls(nullptr); }

#endif  // LIBPNG_LIBRARY_H
