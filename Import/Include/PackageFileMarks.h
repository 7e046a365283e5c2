// What tells a package of parts (Office Open XML, OpenDocument) by its
// file alone: a name with one of its format's extensions and bytes that
// begin as a ZIP archive does, with a local file header's signature. A
// package whose archive cannot be opened, because it was cut short or its
// directory is damaged, is still told by them, so that its record can say
// what went wrong. Header-only, for the package filters that ask.

#ifndef PACKAGE_FILE_MARKS_H
#define PACKAGE_FILE_MARKS_H

#include <strings.h>

#include <algorithm>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Whether the asset's data stream begins with "PK\3\4".
inline bool beginsAsZipArchive(IAssetAccess* asset) {
  static constexpr unsigned char kLocalHeader[4] = {'P', 'K', 3, 4};
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  unsigned char start[4] = {};
  u64 size = 0;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && stream && stream->getSize(&size) == kcomSuccess &&
         size >= sizeof start && stream->setPos(0) == kcomSuccess && stream->read(start, sizeof start) == kcomSuccess &&
         std::equal(start, start + sizeof start, kLocalHeader);
}

// Whether the asset's file-name extension is one of `extensions`, joined
// by "/" as a format row holds them ("docx/docm"), letter case aside.
inline bool hasExtensionAmong(IAssetAccess* asset, const char* extensions) {
  CuerSilentScope silent;
  unsigned short* units = nullptr;
  if (!asset || asset->getFileNameExtension(&units) != kcomSuccess || !units) return false;
  const std::string extension = CXString(units).getUTF8String();
  uStringDispose(units);
  const std::string list = std::string("/") + extensions + "/";
  for (size_t at = 0; (at = list.find('/', at)) != std::string::npos && at + 1 < list.size(); ++at) {
    const size_t end = list.find('/', at + 1);
    if (!extension.empty() && end - at - 1 == extension.size() &&
        strncasecmp(list.c_str() + at + 1, extension.c_str(), extension.size()) == 0) {
      return true;
    }
  }
  return false;
}

#endif  // PACKAGE_FILE_MARKS_H
