// FreeType 2, loaded when text is first measured or drawn rather than
// linked (libraryOnFirstUse.h): a process that draws no text never maps it
// nor the compression libraries it pulls in. It is opened by the file name
// that Debian 12 ships, libfreetype.so.6.
#ifndef FREETYPE_LIBRARY_H
#define FREETYPE_LIBRARY_H

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "platform/libraryOnFirstUse.h"

// The calls the text layer makes.
#define FREETYPE_CALLS(CALL)      \
  CALL(freetype, FT_Init_FreeType) \
  CALL(freetype, FT_Done_FreeType) \
  CALL(freetype, FT_New_Face)      \
  CALL(freetype, FT_New_Memory_Face) \
  CALL(freetype, FT_Done_Face)     \
  CALL(freetype, FT_Set_Pixel_Sizes) \
  CALL(freetype, FT_Select_Size)   \
  CALL(freetype, FT_Load_Char)     \
  CALL(freetype, FT_Bitmap_Init)   \
  CALL(freetype, FT_Bitmap_Convert) \
  CALL(freetype, FT_Bitmap_Done)

// Pointers to the calls, typed as the headers declare them.
struct tFreeTypeCalls {
  FREETYPE_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tFreeTypeCalls* freetypeCalls(CXString* message);

#endif  // FREETYPE_LIBRARY_H
