// What VelmoraSearch shows of the records found (SearchOutput.h).

#include "SearchOutput.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "CAssetXRefFieldValue.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "ThumbnailImages.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProgram[] = "VelmoraSearch";

enum : u32 { kText = 0, kBoolean = 1, kInt32 = 2, kReal = 3, kDate = 4, kEnum = 7, kInt64 = 9 };

struct tColumn {
  std::string name;
  _GUID field = {};
  u32 type = 0;
  u32 shortID = 0;
  CInterfacePtr<CFieldDefinition> definition;
};

// What is kept of a found record until the records are in the order of
// their paths: the texts it prints, not the record, so that a large result
// holds no more than its output.
struct tFoundRecord {
  int id = 0;
  std::string path;
  std::string line;    // its line of the table, with fields
  std::string figure;  // its figure of the sheet, with a sheet
};

// How many found records are read at a time: the collection reads them in
// frames of its own, and the tool holds no more records than these.
constexpr unsigned kRecordsAtOnce = 1024;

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
        definition->getShortID(&column.shortID);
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

// Whether the record holds a value of the field `id`: an entry, not marked
// undefined.
bool holds(IRecord* record, u32 id) {
  int has = 0, undefined = 0;
  return !comFailed(record->hasFieldEntry(id, &has)) && has && !comFailed(record->isEntryUndefined(id, &undefined)) &&
         !undefined;
}

std::string textOf(IRecord* record, u32 id) {
  CuerSilentScope noValueIsNoError;
  CXString text;
  return holds(record, id) && !comFailed(record->getString(id, &text)) ? text.getUTF8String() : std::string();
}

// The names of the values of an enumeration field, in the order of their
// IDs.
std::string enumNames(IRecord* record, const tColumn& column) {
  unsigned count = 0;
  CStdArray<int> stored, sorted;
  CStdSet<int> ids;
  if (comFailed(record->getIntegerArray(column.shortID, nullptr, &count)) || !stored.initialize(count) ||
      (count && comFailed(record->getIntegerArray(column.shortID, stored.elements, &count))) ||
      !ids.addAll(stored.elements, count) || !ids.toArray(&sorted)) {
    return std::string();
  }
  std::string names;
  for (u32 i = 0; i < sorted.count; ++i) {
    CXString name;
    if (!column.definition->getStringEnumName(sorted.elements[i], &name)) continue;
    names += (names.empty() ? "" : ",") + name.getUTF8String();
  }
  return names;
}

// The records an asset cross-reference field links to, by relation, as
// the field displays them ("Contains [a.zip]").
std::string linksText(IRecord* record, u32 id) {
  int size = 0;
  CStdArray<unsigned char> bytes;
  CInterfacePtr<CAssetXRefFieldValue> links;
  CXString text;
  if (comFailed(record->getBinary(id, nullptr, &size)) || size <= 0 || !bytes.initialize(unsigned(size)) ||
      comFailed(record->getBinary(id, bytes.elements, &size)) || !CAssetXRefFieldValue::newObject(bytes, &links) ||
      !links->getDisplayString(nullptr, &text)) {
    return std::string();
  }
  return text.getUTF8String();
}

std::string valueText(IRecord* record, const tColumn& column) {
  CuerSilentScope noValueIsNoError;
  const u32 id = column.shortID;
  if (!holds(record, id)) return std::string();
  if (column.field == g_fidContainerAssets || column.field == g_fidContainedAssets) return linksText(record, id);
  switch (column.type) {
    case kBoolean: {
      int value = 0;
      return comFailed(record->getBool(id, &value)) ? "" : value ? "true" : "false";
    }
    case kInt32: {
      int value = 0;
      return comFailed(record->getInteger(id, &value)) ? "" : std::to_string(value);
    }
    case kInt64: {
      unsigned long long value = 0;
      return comFailed(record->getLongInteger(id, &value)) ? "" : std::to_string((long long)value);
    }
    case kReal: {
      double value = 0;
      return comFailed(record->getReal(id, &value)) ? "" : realText(value);
    }
    case kDate: {
      unsigned value = 0;
      return comFailed(record->getDate(id, &value)) ? "" : isoDate(value);
    }
    case kEnum:
      return enumNames(record, column);
    default:
      return textOf(record, id);
  }
}

// A field the tool reads besides the columns: its short ID, when the
// layout has it.
struct tField {
  bool present = false;
  u32 id = 0;
};

// The layout's field `field`, which `fields` then asks for.
tField fieldOf(CLayout* layout, const _GUID& field, CStdSet<_GUID>* fields) {
  tField found;
  int defined = 0;
  CInterfacePtr<CFieldDefinition> definition;
  CuerSilentScope absentIsNoError;
  found.present = layout->hasFieldDefinition(field, &defined) && defined &&
                  layout->getFieldDefinition(field, &definition) && definition->getShortID(&found.id) &&
                  fields->add(field);
  return found;
}

std::string textOf(IRecord* record, const tField& field) {
  return field.present ? textOf(record, field.id) : std::string();
}

// The record's thumbnail as "<ID>.jpg", or as "<ID>.png" when it has an
// alpha plane: the file's name, or empty (no file) when the record has
// none or it cannot be encoded.
std::string writeThumbnail(IRecord* record, const tField& thumbnail, int id, const fs::path& folder) {
  std::string stored;
  tThumbnailImage image;
  if (!thumbnail.present || !thumbnailBytesOf(record, thumbnail.id, &stored) || !thumbnailImageOf(stored, &image)) {
    return std::string();
  }
  const std::string name = std::to_string(id) + (image.png ? ".png" : ".jpg");
  std::ofstream out(folder / name, std::ios::binary);
  out.write(image.bytes.data(), std::streamsize(image.bytes.size()));
  out.close();
  std::error_code error;
  if (!out) fs::remove(folder / name, error);
  return out ? name : std::string();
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

// What the tool reads of every record besides the columns, and the fields
// that a read asks for.
struct tSheetFields {
  tField folder, name, thumbnail, format, size64, size, taken, modified;
};

std::string sizeText(IRecord* record, const tSheetFields& f) {
  CuerSilentScope noValueIsNoError;
  unsigned long long wide = 0;
  int small = 0;
  long long bytes = 0;
  if (f.size64.present && holds(record, f.size64.id) && !comFailed(record->getLongInteger(f.size64.id, &wide))) {
    bytes = (long long)wide;
  } else if (f.size.present && holds(record, f.size.id) && !comFailed(record->getInteger(f.size.id, &small))) {
    bytes = small;
  } else {
    return std::string();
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
std::string dateText(IRecord* record, const tSheetFields& f) {
  CuerSilentScope noValueIsNoError;
  for (const tField* field : {&f.taken, &f.modified}) {
    unsigned seconds = 0;
    if (field->present && holds(record, field->id) && !comFailed(record->getDate(field->id, &seconds)))
      return isoDate(seconds);
  }
  return std::string();
}

// The sheet's figure of a record, its picture `thumbnail` in the folder
// `relative` (the sheet's path to the thumbnail folder).
std::string figureOf(IRecord* record, const tSheetFields& f, const std::string& thumbnail, const fs::path& relative) {
  const std::string name = textOf(record, f.name);
  std::string figure = "<figure>";
  if (!thumbnail.empty())
    figure += "<img src=\"" + html((relative / thumbnail).generic_string()) + "\" alt=\"" + html(name) + "\">";
  return figure + "<figcaption>" + html(name) + "<br>" + html(textOf(record, f.format)) + "<br>" +
         html(sizeText(record, f)) + "<br>" + html(dateText(record, f)) + "</figcaption></figure>\n";
}

int writeSheet(const std::vector<tFoundRecord>& found, const fs::path& sheet) {
  std::ofstream out(sheet, std::ios::binary);
  out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << found.size()
      << " records</title>\n<style>\nbody { font-family: sans-serif; }\n"
         "figure { display: inline-block; width: 272px; margin: 8px; vertical-align: top; }\n"
         "img { max-width: 256px; max-height: 256px; }\n"
         "figcaption { font-size: small; overflow-wrap: anywhere; }\n</style>\n</head>\n<body>\n";
  for (const tFoundRecord& record : found) out << record.figure;
  out << "</body>\n</html>\n";
  out.close();
  return out ? 1 : failed("could not write " + sheet.string());
}

// What the found records are read for: the table's columns, and where
// thumbnails and the sheet go.
struct tReading {
  const std::vector<tColumn>& columns;
  const tSearchOutput& output;
  fs::path thumbnails;  // empty without thumbnails or a sheet
  fs::path relative;    // from the sheet to the thumbnails
  tSheetFields fields;
};

// The fields read of every record: those printed, the path's and those of
// the sheet and the thumbnails, as far as the layout has them.
int fieldsRead(CRecordItemCollection* records, tReading* reading, CStdSet<_GUID>* fields) {
  CInterfacePtr<CLayout> layout;
  if (!records->getLayout(&layout)) return 0;
  for (const tColumn& column : reading->columns) fields->add(column.field);
  tSheetFields& f = reading->fields;
  f.folder = fieldOf(layout, g_fidFolderName, fields);
  f.name = fieldOf(layout, g_fidAssetName, fields);
  if (!reading->thumbnails.empty()) f.thumbnail = fieldOf(layout, g_fidThumbnail, fields);
  if (!reading->output.sheet.empty()) {
    f.format = fieldOf(layout, g_fidFileFormat, fields);
    f.size64 = fieldOf(layout, g_fidAssetDataSize64Bit, fields);
    f.size = fieldOf(layout, g_fidAssetDataSize, fields);
    f.taken = fieldOf(layout, g_fidDateTimeOriginal, fields);
    f.modified = fieldOf(layout, g_fidAssetModificationDate, fields);
  }
  return 1;
}

tFoundRecord foundRecordOf(IRecord* record, const tReading& reading) {
  tFoundRecord found;
  record->getID(&found.id);
  const std::string folder = textOf(record, reading.fields.folder);
  found.path = (folder.empty() ? "" : folder + "/") + textOf(record, reading.fields.name);
  for (size_t i = 0; i < reading.columns.size(); ++i)
    found.line += (i ? "\t" : "") + cell(valueText(record, reading.columns[i]));
  if (!reading.thumbnails.empty()) {
    const std::string thumbnail = writeThumbnail(record, reading.fields.thumbnail, found.id, reading.thumbnails);
    if (!reading.output.sheet.empty()) found.figure = figureOf(record, reading.fields, thumbnail, reading.relative);
  }
  return found;
}

// Reads the found records a run of them at a time, in the order of their
// paths; a record deleted since the search is left out.
int readFound(CRecordItemCollection* records, tReading* reading, std::vector<tFoundRecord>* found) {
  int count = 0;
  CStdSet<_GUID> fields;
  if (!records->countItems(&count, nullptr) || !fieldsRead(records, reading, &fields)) return 0;
  for (unsigned first = 0; first < unsigned(count); first += kRecordsAtOnce) {
    CStdPtrVector<IRecord*> batch;
    if (!records->getRecordsAt(first, kRecordsAtOnce, fields, &batch)) return 0;
    for (unsigned index = 0; index < batch.size(); ++index) {
      CInterfacePtr<IRecord> record;
      if (!batch.get(index, &record)) return 0;
      found->push_back(foundRecordOf(record, *reading));
    }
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
  for (const tFoundRecord& record : found) std::printf("%s\n", record.line.c_str());
}

// The thumbnail folder, made, and its path from the sheet; an empty folder
// without thumbnails or a sheet.
int prepareImages(const tSearchOutput& output, tReading* reading) {
  if (output.thumbnails.empty() && output.sheet.empty()) return 1;
  fs::path folder = output.thumbnails;
  if (folder.empty()) folder = fs::path(output.sheet).replace_extension().string() + "_thumbnails";
  // The page and its pictures are for whoever the user shows them to.
  if (!ofiCreateFolders(CXString(folder.c_str()), 1)) return failed("could not make the folder " + folder.string());
  std::error_code error;
  const fs::path base = fs::absolute(output.sheet, error).parent_path();
  reading->relative = fs::relative(fs::absolute(folder, error), base, error);
  reading->thumbnails = folder;
  return 1;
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
  tReading reading{columns, output, {}, {}, {}};
  if (!prepareImages(output, &reading)) return 0;
  if (!readFound(records, &reading, &found)) return failed("could not read the records found");
  if (columns.empty()) {
    std::printf("%zu found\n", found.size());
    for (const tFoundRecord& record : found) std::printf("%s\n", record.path.c_str());
  } else {
    printTable(found, columns);
  }
  return output.sheet.empty() || writeSheet(found, output.sheet);
}
