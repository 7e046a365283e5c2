// Little CMS 2, loaded when the first PNG image that describes its colours
// is decoded rather than linked (libraryOnFirstUse.h): a process that
// converts no colours never maps it. It is opened by the file name that
// Debian 12 ships, liblcms2.so.2.
#ifndef LITTLE_CMS_LIBRARY_H
#define LITTLE_CMS_LIBRARY_H

#include <lcms2.h>

#include "platform/libraryOnFirstUse.h"

// The calls the PNG pixmap makes to convert colours to sRGB.
#define LITTLE_CMS_CALLS(CALL)              \
  CALL(lcms2, cmsBuildGamma)                \
  CALL(lcms2, cmsFreeToneCurve)             \
  CALL(lcms2, cmsCreateRGBProfile)          \
  CALL(lcms2, cmsCreate_sRGBProfile)        \
  CALL(lcms2, cmsOpenProfileFromMem)        \
  CALL(lcms2, cmsGetColorSpace)             \
  CALL(lcms2, cmsCloseProfile)              \
  CALL(lcms2, cmsCreateTransform)           \
  CALL(lcms2, cmsDoTransform)               \
  CALL(lcms2, cmsDeleteTransform)

// Pointers to the calls, typed as the headers declare them.
struct tLittleCmsCalls {
  LITTLE_CMS_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tLittleCmsCalls* littleCmsCalls(CXString* message);

#endif  // LITTLE_CMS_LIBRARY_H
