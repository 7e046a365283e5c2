// What VelmoraSearch shows of the records found (SearchOutput.h).

#include "SearchOutput.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPixelMap.h"
#include "CPixmapFieldValue.h"
#include "CStdSet.h"
#include "CStringEnumFieldValue.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "uthThumbnail.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProgram[] = "VelmoraSearch";
// The quality of the thumbnails written as JPEG (1 to 100): they are read
// once more at their own size, so that little is lost.
constexpr int kThumbnailQuality = 92;

enum : u32 { kText = 0, kBoolean = 1, kInt32 = 2, kReal = 3, kDate = 4, kEnum = 7, kInt64 = 9 };

struct tColumn {
  std::string name;
  _GUID field = {};
  u32 type = 0;
  CInterfacePtr<CFieldDefinition> definition;
};

struct tFoundRecord {
  int id = 0;
  std::string path;
  CInterfacePtr<CItem> item;
  std::string thumbnail;  // the file's name in the thumbnail folder, or empty
};

int failed(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
  return 0;
}

bool namedAs(CFieldDefinition* definition, const CXString& name) {
  CXString own;
  int found = 0;
  const unsigned languages[] = {uiuGetModuleDefaultLanguage(), 0};
  for (const unsigned language : languages) {
    CuerSilentScope missingNameIsNoError;
    if (definition->getName(language, &own, &found) && found && own.compareTo(name, kStringCompareIgnoreCase) == 0)
      return true;
  }
  return false;
}

int findColumns(CRecordItemCollection* records, const std::vector<std::string>& names, std::vector<tColumn>* columns) {
  CInterfacePtr<CLayout> layout;
  CStdSet<_GUID> uids;
  CStdArray<_GUID> fields;
  if (!records->getLayout(&layout) || !layout->getFieldUIDs(0, &uids) || !uids.toArray(&fields)) {
    return failed("could not read the catalog's fields");
  }
  for (const std::string& name : names) {
    tColumn column;
    column.name = name;
    for (u32 i = 0; i < fields.count && !column.definition; ++i) {
      CInterfacePtr<CFieldDefinition> definition;
      if (layout->getFieldDefinition(fields.elements[i], &definition) && namedAs(definition, CXString(name.c_str()))) {
        column.field = fields.elements[i];
        column.definition = definition;
        definition->getFieldType(&column.type);
      }
    }
    if (!column.definition) return failed("the catalog has no field named " + name);
    columns->push_back(column);
  }
  return 1;
}

// A value as one cell of a tab-separated line.
std::string cell(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string isoDate(unsigned seconds) {
  struct tm local = {};
  if (!oiuTimeToTM(seconds, &local)) return std::string();
  // Room for six fields of any int, so that no value is cut short.
  char text[72];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The shortest text that reads back as the same number.
std::string realText(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string enumNames(CItem* item, const tColumn& column) {
  CInterfacePtr<CStringEnumFieldValue> value;
  CStdSet<int> ids;
  CStdArray<int> sorted;
  if (!item->getStringEnumValue(column.field, &value) || !value->getIDs(&ids) || !ids.toArray(&sorted))
    return std::string();
  std::string names;
  for (u32 i = 0; i < sorted.count; ++i) {
    CXString name;
    if (!column.definition->getStringEnumName(sorted.elements[i], &name)) continue;
    names += (names.empty() ? "" : ",") + name.getUTF8String();
  }
  return names;
}

std::string valueText(CItem* item, const tColumn& column) {
  CuerSilentScope noValueIsNoError;
  int has = 0;
  if (!item->hasValue(column.field, &has) || !has) return std::string();
  switch (column.type) {
    case kBoolean: {
      int value = 0;
      return item->getBooleanValue(column.field, &value) ? (value ? "true" : "false") : "";
    }
    case kInt32: {
      int value = 0;
      return item->getInt32Value(column.field, &value) ? std::to_string(value) : "";
    }
    case kInt64: {
      long long value = 0;
      return item->getInt64Value(column.field, &value) ? std::to_string(value) : "";
    }
    case kReal: {
      double value = 0;
      return item->getRealValue(column.field, &value) ? realText(value) : "";
    }
    case kDate: {
      unsigned value = 0;
      return item->getDateValue(column.field, &value) ? isoDate(value) : "";
    }
    case kEnum:
      return enumNames(item, column);
    default: {
      CXString text;
      return item->getStringValue(column.field, &text) ? text.getUTF8String() : "";
    }
  }
}

std::string textOf(CItem* item, const _GUID& field) {
  CuerSilentScope noValueIsNoError;
  CXString text;
  return item->getStringValue(field, &text) ? text.getUTF8String() : std::string();
}

int readFound(CRecordItemCollection* records, std::vector<tFoundRecord>* found) {
  int count = 0;
  CStdVector<int> ids;
  if (!records->countItems(&count, nullptr) || !records->getItemIDs(0, count, &ids)) return 0;
  for (unsigned index = 0; index < ids.size(); ++index) {
    tFoundRecord record;
    if (!ids.get(index, &record.id) || !records->getItemByID(record.id, &record.item)) return 0;
    const std::string folder = textOf(record.item, g_fidFolderName);
    record.path = (folder.empty() ? "" : folder + "/") + textOf(record.item, g_fidAssetName);
    found->push_back(record);
  }
  std::sort(found->begin(), found->end(), [](const tFoundRecord& a, const tFoundRecord& b) {
    return a.path != b.path ? a.path < b.path : a.id < b.id;
  });
  return 1;
}

void printTable(const std::vector<tFoundRecord>& found, const std::vector<tColumn>& columns) {
  std::string line;
  for (const tColumn& column : columns) line += (line.empty() ? "" : "\t") + cell(column.name);
  std::printf("%s\n", line.c_str());
  for (const tFoundRecord& record : found) {
    line.clear();
    for (size_t i = 0; i < columns.size(); ++i) line += (i ? "\t" : "") + cell(valueText(record.item, columns[i]));
    std::printf("%s\n", line.c_str());
  }
}

// The record's stored thumbnail decoded (with its transparency) into `map`;
// the value's bytes are the pack in stream byte order.
bool decodeThumbnail(CItem* item, CPixelMap* map) {
  CuerSilentScope noThumbnailIsNoError;
  CInterfacePtr<CPixmapFieldValue> value;
  CStdArray<unsigned char> bytes;
  CInterfacePtr<IPack> pack;
  int has = 0;
  return item->getPixmapValue(g_fidThumbnail, &value) && value->getCoreValue(&has, &bytes) && has &&
         createPackInstanceFromPtr(bytes.elements, bytes.count, &pack) && !comFailed(pack->swap(0)) &&
         uthDecompressThumbnail(pack, 0, 0, 1, map);
}

// The map, without alpha, in a form the JPEG encoder shows as it looks:
// 8-bit gray and 24-bit colour as they are; the others (1 to 4 bits and
// 8-bit palettes, which it would refuse or take as gray levels) expanded
// to 24-bit colour.
bool readyForJPEG(CPixelMap* map) {
  const u32 bits = map->bitsPerPixel;
  return bits == 24 || (bits == 8 && !map->isColor) || map->setPixelType(24, upmOrderRGB, 1, 0);
}

// The record's thumbnail as "<ID>.jpg", or as "<ID>.png" when it has an
// alpha plane; false (no file) when the record has none or it cannot be
// encoded.
bool writeThumbnail(tFoundRecord* record, const fs::path& folder) {
  CPixelMap map;
  if (!decodeThumbnail(record->item, &map)) return false;
  const bool alpha = map.bitsPerPixel == 16 || map.bitsPerPixel == 32;
  unsigned char** handle = nullptr;
  if (!ommNewHdl(0, 0, &handle)) return false;
  const bool encoded =
      alpha ? map.pixelMapToPNG(handle) : readyForJPEG(&map) && map.pixelMapToJPEG(kThumbnailQuality, handle);
  const std::string name = std::to_string(record->id) + (alpha ? ".png" : ".jpg");
  bool written = false;
  if (encoded) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(*handle), std::streamsize(ommGetHdlSize(handle)));
    out.close();
    written = bool(out);
    std::error_code error;
    if (!written) fs::remove(folder / name, error);
  }
  ommDisposeHdl(handle);
  if (!written) return false;
  record->thumbnail = name;
  return true;
}

std::string html(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string sizeText(CItem* item) {
  CuerSilentScope noValueIsNoError;
  long long bytes = 0;
  int small = 0;
  if (!item->getInt64Value(g_fidAssetDataSize64Bit, &bytes)) {
    if (!item->getInt32Value(g_fidAssetDataSize, &small)) return std::string();
    bytes = small;
  }
  char text[32];
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
  else
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
  return text;
}

// The date a photo was taken, else the file's modification date.
std::string dateText(CItem* item) {
  CuerSilentScope noValueIsNoError;
  unsigned seconds = 0;
  if (item->getDateValue(g_fidDateTimeOriginal, &seconds) || item->getDateValue(g_fidAssetModificationDate, &seconds))
    return isoDate(seconds);
  return std::string();
}

int writeSheet(const std::vector<tFoundRecord>& found, const fs::path& sheet, const fs::path& thumbnails) {
  std::error_code error;
  const fs::path base = fs::absolute(sheet, error).parent_path();
  const fs::path relative = fs::relative(fs::absolute(thumbnails, error), base, error);
  std::ofstream out(sheet, std::ios::binary);
  out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << found.size()
      << " records</title>\n<style>\nbody { font-family: sans-serif; }\n"
         "figure { display: inline-block; width: 272px; margin: 8px; vertical-align: top; }\n"
         "img { max-width: 256px; max-height: 256px; }\n"
         "figcaption { font-size: small; overflow-wrap: anywhere; }\n</style>\n</head>\n<body>\n";
  for (const tFoundRecord& record : found) {
    const std::string name = textOf(record.item, g_fidAssetName);
    out << "<figure>";
    if (!record.thumbnail.empty())
      out << "<img src=\"" << html((relative / record.thumbnail).generic_string()) << "\" alt=\"" << html(name)
          << "\">";
    out << "<figcaption>" << html(name) << "<br>" << html(textOf(record.item, g_fidFileFormat)) << "<br>"
        << html(sizeText(record.item)) << "<br>" << html(dateText(record.item)) << "</figcaption></figure>\n";
  }
  out << "</body>\n</html>\n";
  out.close();
  return out ? 1 : failed("could not write " + sheet.string());
}

int writeImages(std::vector<tFoundRecord>* found, const tSearchOutput& output) {
  fs::path folder = output.thumbnails;
  if (folder.empty()) folder = fs::path(output.sheet).replace_extension().string() + "_thumbnails";
  // The page and its pictures are for whoever the user shows them to.
  if (!ofiCreateFolders(CXString(folder.c_str()), 1)) return failed("could not make the folder " + folder.string());
  for (tFoundRecord& record : *found) writeThumbnail(&record, folder);
  return output.sheet.empty() || writeSheet(*found, output.sheet, folder);
}

}  // namespace

std::vector<std::string> searchFieldNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(',', start), list.size());
    std::string name = list.substr(start, end - start);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

int printFoundRecords(CRecordItemCollection* records, const tSearchOutput& output) {
  std::vector<tColumn> columns;
  std::vector<tFoundRecord> found;
  if (!findColumns(records, output.fields, &columns)) return 0;
  if (!readFound(records, &found)) return failed("could not read the records found");
  if (columns.empty()) {
    std::printf("%zu found\n", found.size());
    for (const tFoundRecord& record : found) std::printf("%s\n", record.path.c_str());
  } else {
    printTable(found, columns);
  }
  return (output.thumbnails.empty() && output.sheet.empty()) || writeImages(&found, output);
}
