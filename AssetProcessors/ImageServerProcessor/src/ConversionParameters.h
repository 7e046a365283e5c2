// tParameters: what one conversion of the ImageServer processor produces,
// parsed from and written back to the processor's parameter string, a line
// of key=value items such as
//
//   Width=50% Height=50% Format="JPEG" Compression="JPEG" CompressQuality=90
//
// Items are separated by blanks or tabs; keys compare ignoring case and are
// taken exactly as written before the first "="; a value in double quotes
// runs to the next quote without a backslash before it, any other to the
// next blank. A backslash directly before a double quote is an escape and
// is removed. Names of formats, compressions and colour spaces are those of
// the OPI server's tables (HELIOSUtils.h).

#ifndef IMAGE_SERVER_CONVERSION_PARAMETERS_H
#define IMAGE_SERVER_CONVERSION_PARAMETERS_H

#include "CXString.h"
#include "HELIOSUtils.h"
#include "OrvanTypes.h"

// The default values are those parseParameterString starts from.
struct tParameters {
  u32 format = kheliosUnknownImageType;  // a row of g_imageTypeMap
  u32 compression = 0;                   // "None"
  u32 colorSpace = kheliosNone;          // none: taken from the source
  int32 sizeGiven = 0;                   // 1: width and height; 0: resolution
  u32 width = 100;                       // pixels, or percent of the source's
  u32 height = 100;
  double xResolution = 150.0;  // pixels per inch
  double yResolution = 150.0;
  int32 widthAbsolute = 0;  // 1: pixels; 0: percent
  int32 heightAbsolute = 0;
  int32 useProfile = 1;
  int32 includeProfile = 0;
  int32 flipHorizontal = 0;
  int32 flipVertical = 0;
  int32 rotate = 0;  // 0, 90, 180 or 270
  int32 pageNumber = 1;
  int32 compressQuality = 75;  // 1 to 100
  // Cut from each side; a value given in percent is kept as a fraction.
  double cropLeft = 0;
  double cropTop = 0;
  double cropRight = 0;
  double cropBottom = 0;
  CXString profilePath;
  CXString additionalLayoutParameters;
};

// Writes the parameters as a string that parseParameterString reads back
// to the same values (a size is written either as Width and Height or as
// Resolution, as sizeGiven says). Returns 1.
int createParameterString(const tParameters& parameters, CXString* text);
// Resets `parameters` to the defaults and reads `text` into them. Returns 1
// when every item was good and a format was named; else 0, with module
// error 51012 raised for each bad item and for a missing format. Unknown
// keys are ignored; good items keep their effect either way.
int parseParameterString(const CXString& text, tParameters* parameters);
// `text` with a backslash put before every double quote.
void escapeParametersString(const CXString& text, CXString* escaped);

#endif  // IMAGE_SERVER_CONVERSION_PARAMETERS_H
