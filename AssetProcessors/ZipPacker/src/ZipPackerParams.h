// CZipPackerParams: the settings of one packing run and their parameter
// text, a row of Key=value items separated by blanks or tabs. Keys, the
// words TRUE and FALSE and encoding names compare without case. A quoted
// value runs to the next double quote; inside it a backslash takes the
// next quote or backslash as it is, so that callers can quote any name.

#ifndef ZIP_PACKER_PARAMS_H
#define ZIP_PACKER_PARAMS_H

#include "CXString.h"
#include "OrvanTypes.h"

// How Macintosh data travel with the files.
enum tZipMacFormat : int32 { kzipMacNone = 0, kzipMacBinary = 1, kzipMacAppleDouble = 2 };

constexpr tMultiByteEncoding kzipDefaultEncoding = 20200;
constexpr tMultiByteEncoding kzipUTF8Encoding = 20100;
constexpr int32 kzipDefaultRate = 6;
// Recorded for a value out of range.
constexpr int kzipErrBadParameter = 51012;

class CZipPackerParams {
 public:
  // The defaults; the file name is the module's resource string 500 when
  // `fromResources` is set, else empty.
  void reset(int fromResources);
  // Success flag: 0 when a value was out of range (error 51012 recorded per
  // value); the values read so far stay either way.
  int parseParameterString(const CXString& text);
  void createParametersString(CXString* out) const;

  CXString zipFileName;
  int32 macResourceSupport = 0;
  int32 macFormat = kzipMacNone;
  tMultiByteEncoding encoding = kzipDefaultEncoding;
  int32 compressionRate = kzipDefaultRate;
};

// "name.zip": a final ".zip" (any case with `anyCase`, else exactly) is
// cut before ".zip" is appended.
CXString zipArchiveName(const CXString& name, int anyCase);

#endif  // ZIP_PACKER_PARAMS_H
