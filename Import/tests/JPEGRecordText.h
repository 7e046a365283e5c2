// Every field of a scan's record as one text, so that the records of the
// two scan forms can be compared whole (the tests and the fuzz target).

#ifndef IMPORT_TESTS_JPEG_RECORD_TEXT_H
#define IMPORT_TESTS_JPEG_RECORD_TEXT_H

#include <array>
#include <string>

#include "JPEGReader.h"

inline std::array<const CItemList*, 7> jpegRecordLists(const CJPEGinfo& info) {
  return {&info.m_thumbnails, &info.m_iptc, &info.m_photoshop, &info.m_exif, &info.m_icc, &info.m_xmp, &info.m_helios};
}

inline std::string jpegRecordText(const CJPEGinfo& info) {
  std::string text;
  for (u32 value :
       {info.m_width, info.m_height, info.m_components, info.m_jfifUnit, info.m_jfifXDensity, info.m_jfifYDensity,
        info.m_exifUnit, info.m_exifXResolution, info.m_exifYResolution, info.m_frameMarker, info.m_orientation,
        info.m_thumbnailWidth, info.m_thumbnailHeight, info.m_thumbnailKind, info.m_baseOffset}) {
    text += std::to_string(value) + " ";
  }
  for (const CItemList* list : jpegRecordLists(info)) {
    text += "[";
    for (u32 i = 0; i < list->count; ++i) {
      text += std::to_string(list->elements[i].offset) + ":" + std::to_string(list->elements[i].length) + " ";
    }
    text += "]";
  }
  text += info.m_identification;
  for (const CXString* xp :
       {&info.m_xpTitle, &info.m_xpComment, &info.m_xpAuthor, &info.m_xpKeywords, &info.m_xpSubject}) {
    u32 count = 0;
    const unsigned short* units = xp->getUCharPtrReadOnly(&count);
    text += "|";
    for (u32 i = 0; units && i < count; ++i) text += std::to_string(units[i]) + ",";
  }
  return text;
}

#endif  // IMPORT_TESTS_JPEG_RECORD_TEXT_H
