// The OPI server's vocabulary and the readers of its tools' output
// (HELIOSUtils.h). The output is read whole, then walked line by line with
// the bounded reader; the line functions work on one line of at most 255
// bytes and remove what they consumed from its front.

#include "HELIOSUtils.h"

#include <strings.h>

#include <cstring>
#include <new>
#include <string>

#include "CByteReader.h"
#include "IDataStream.h"
#include "uerErrors.h"

const tImageTypeEntry g_imageTypeMap[kheliosImageTypeCount] = {
    {"TIFF", "8BIM", "tif", "", "image/tiff", 200, 0},
    {"JPEG", "8BIM", "jpg", "", "image/jpeg", 201, 1},
    {"EPSF", "8BIM", "eps", "", "application/postscript", 202, 2},
    {"EPSF", "8BIM", "eps", "DCS1", "application/postscript", 202, 3},
    {"EPSF", "8BIM", "eps", "DCS2", "application/postscript", 202, 4},
    {"EPSF", "8BIM", "eps", "BIN", "application/postscript", 202, 5},
    {"EPSF", "8BIM", "eps", "DCS1BIN", "application/postscript", 202, 6},
    {"EPSF", "8BIM", "eps", "DCS2BIN", "application/postscript", 202, 7},
    {"EPSF", "8BIM", "eps", "ICS", "application/postscript", 202, 8},
    {"EPSF", "8BIM", "eps", "ICSBIN", "application/postscript", 202, 9},
    {"..CT", "8BIM", "sct", "", "image/sct", 203, 10},
    {"8BPS", "8BIM", "psd", "", "image/psd", 204, 11},
    {"8BPS", "8BIM", "psd", "2.0", "image/psd", 204, 12},
    {"8BPS", "8BIM", "psd", "2.5", "image/psd", 204, 13},
    {"8BPS", "8BIM", "psd", "3.0", "image/psd", 204, 14},
    {"8BIM", "8BIM", "", "2.0", "image/psd", 211, 15},
    {"PICT", "ogle", "pct", "", "image/pict", 205, 16},
    {"PICT", "ogle", "pct", "1", "image/pict", 205, 17},
    {"PICT", "ogle", "pct", "2", "image/pict", 205, 18},
    {"MacIcon", "", "", "", "image/icns", 206, 19},
    {"AdobePath", "", "", "", "", 207, 20},
    {"TEXT", "", "txt", "", "application/text", 0xFFFFFFFF, 21},
    {"BMP ", "ogle", "bmp", "", "image/bmp", 208, 22},
    {"PNGf", "ogle", "png", "", "image/png", 209, 23},
    {"PDF ", "CARO", "pdf", "", "application/pdf", 210, 24},
    {"PDF ", "CARO", "pdf", "1.1", "application/pdf", 210, 25},
    {"PDF ", "CARO", "pdf", "1.2", "application/pdf", 210, 26},
    {"XPPV", "cdcx", "xpv", "", "application/qxp", 212, 27},
    {"XPPV", "cdcx", "xpv", "", "application/indd", 213, 28},
    {"JP2 ", "ogle", "jp2", "", "image/jp2", 214, 29},
    // A line naming this row reads as an unknown image type.
    {"UNKN", "", "", "", "", 0xFFFFFFFF, 0xFFFFFFFF},
};

namespace {

const char* const kColorSpaces[] = {"None",  "Spot",   "Bilevel", "Grayscale", "Indexed", "RGB",
                                    "HSV",   "HLS",    "CMY",     "CMYK",      "Multi",   "Duotone",
                                    "YCbCr", "CIELab", "CIEXYZ",  "CIELuv",    "CIEYxy",  "YCC"};
static_assert(sizeof kColorSpaces / sizeof kColorSpaces[0] == kheliosColorSpaceCount);
const char* const kCompressions[] = {"None",    "LZW",     "CCITTRLE",         "CCITTG3", "CCITTG4", "JPEG", "PackBits",
                                     "NextRLE", "Thunder", "Berthold Lineart", "Pixar",   "Flate",   "RLE"};
// "Fspec" stands before "Fs", so that the prefix test finds it.
const struct {
  const char* name;
  u32 value;
} kManagerTypes[] = {{"Miscellaneous", 1}, {"Adjust", 2}, {"Color", 3}, {"Itoc", 4},
                     {"Image", 5},         {"Fspec", 7},  {"Fs", 6}};
const char* const kObjectTypes[] = {"Image", "Plate", "Mask", "Trailer"};

constexpr size_t kMaxLine = 255;
// Tool output larger than this is no output of these tools.
constexpr u64 kMaxOutput = u64(64) << 20;
constexpr int kErrOutOfMemory = 1000;

bool isBlank(u8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next line: up to CR or LF (consumed, not kept), the end, or 255
// bytes. False when nothing is left.
bool readLine(CByteReader& reader, std::string* line) {
  line->clear();
  if (reader.atEnd()) return false;
  while (!reader.atEnd() && line->size() < kMaxLine) {
    const u8 c = reader.readU8();
    if (c == '\r' || c == '\n') break;
    *line += char(c);
  }
  return true;
}

void skipBlanks(CByteReader& reader) {
  while (!reader.atEnd() && isBlank(*reader.current())) reader.skip(1);
}

void trimLeft(std::string& line) {
  size_t at = 0;
  while (at < line.size() && isBlank(u8(line[at]))) ++at;
  line.erase(0, at);
}

bool startsWith(std::string& line, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (line.compare(0, length, prefix) != 0) return false;
  line.erase(0, length);
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits from the front, saturating.
u64 takeDigits(std::string& line) {
  u64 value = 0;
  size_t at = 0;
  for (; at < line.size() && isDigit(line[at]); ++at) {
    value = value > (u64(1) << 40) ? value : value * 10 + u64(line[at] - '0');
  }
  line.erase(0, at);
  return value;
}

long readLong(std::string& line) {
  trimLeft(line);
  const bool negative = startsWith(line, "-");
  if (!negative) startsWith(line, "+");
  const long value = long(takeDigits(line));
  return negative ? -value : value;
}

double readFloat64(std::string& line) {
  trimLeft(line);
  const bool negative = startsWith(line, "-");
  if (!negative) startsWith(line, "+");
  double value = double(takeDigits(line));
  if (startsWith(line, ".") || startsWith(line, ",")) {
    for (double scale = 0.1; !line.empty() && isDigit(line[0]); scale /= 10) {
      value += (line[0] - '0') * scale;
      line.erase(0, 1);
    }
  }
  return negative ? -value : value;
}

// The first row whose type begins the line; 0xFFFFFFFF when none does.
u32 getImageType(std::string& line) {
  trimLeft(line);
  for (const tImageTypeEntry& row : g_imageTypeMap) {
    if (line.compare(0, std::strlen(row.macType), row.macType) == 0) return row.index;
  }
  return kheliosUnknownImageType;
}

void readMgrValue(std::string& line, CXString* value) {
  *value = "";
  trimLeft(line);
  if (!startsWith(line, ":")) return;
  trimLeft(line);
  if (line.size() > 1 && line[0] == '(' && isDigit(line[1])) {
    line.erase(0, 1);
    takeDigits(line);
    startsWith(line, ")");
    trimLeft(line);
  }
  *value = line.c_str();
}

template <size_t kCount>
u32 prefixValue(const std::string& text, const char* const (&names)[kCount], u32 none) {
  for (size_t i = 0; i < kCount; ++i) {
    if (text.compare(0, std::strlen(names[i]), names[i]) == 0) return u32(i);
  }
  return none;
}

u32 colorSpaceOf(std::string text) {
  trimLeft(text);
  while (!text.empty() && isBlank(u8(text.back()))) text.pop_back();
  for (size_t i = 0; i < std::size(kColorSpaces); ++i) {
    if (strcasecmp(text.c_str(), kColorSpaces[i]) == 0) return u32(i);
  }
  return 0;
}

// The whole output of a tool; false when it is empty or cannot be read.
bool readOutput(IDataStream* output, std::vector<u8>* bytes) {
  u64 size = 0;
  if (!output || output->getSize(&size) != kcomSuccess || size == 0 || size > kMaxOutput ||
      output->setPos(0) != kcomSuccess) {
    return false;
  }
  bytes->resize(size_t(size));
  return output->read(bytes->data(), size) == kcomSuccess;
}

// A document text: the current object's, or the document's while it has
// no objects.
void setDocumentText(CDocInfo* doc, CObjectInfo* current, CXString CBaseInfo::*field, std::string& rest) {
  trimLeft(rest);
  if (current) {
    current->*field = rest.c_str();
  } else if (doc->countObjects() == 0) {
    doc->*field = rest.c_str();
  }
}

// The numbers that every key writes into the image's record and the
// current object.
template <class Value>
void setNumber(Value value, Value tImageInfo::*infoField, Value CObjectInfo::*objectField, tImageInfo* info,
               CObjectInfo* current) {
  info->*infoField = value;
  if (current) current->*objectField = value;
}

void readImageInfoLine(std::string& line, tImageInfo* info, CDocInfo* doc, CObjectInfo** current) {
  CObjectInfo* const object = *current;
  trimLeft(line);
  if (startsWith(line, "File type:")) {
    setDocumentText(doc, object, &CBaseInfo::fileType, line);
  } else if (startsWith(line, "Extension:")) {
    setDocumentText(doc, object, &CBaseInfo::extension, line);
  } else if (startsWith(line, "Quality:")) {
    trimLeft(line);
    if (object) object->quality = line.c_str();
  } else if (startsWith(line, "Main access method:")) {
    trimLeft(line);
    if (object) object->mainAccessMethod = line.c_str();
  } else if (startsWith(line, "Creator:")) {
    setDocumentText(doc, object, &CBaseInfo::creator, line);
  } else if (startsWith(line, "Reference ID:")) {
    setDocumentText(doc, object, &CBaseInfo::referenceID, line);
  } else if (startsWith(line, "Columns:")) {
    setNumber(u32(readLong(line)), &tImageInfo::columns, &CObjectInfo::columns, info, object);
  } else if (startsWith(line, "Rows:")) {
    setNumber(u32(readLong(line)), &tImageInfo::rows, &CObjectInfo::rows, info, object);
  } else if (startsWith(line, "X resolution:")) {
    setNumber(readFloat64(line), &tImageInfo::xResolution, &CObjectInfo::xResolution, info, object);
  } else if (startsWith(line, "Y resolution:")) {
    setNumber(readFloat64(line), &tImageInfo::yResolution, &CObjectInfo::yResolution, info, object);
  } else if (startsWith(line, "Number of channels:")) {
    setNumber(u32(readLong(line)), &tImageInfo::channels, &CObjectInfo::channels, info, object);
  } else if (startsWith(line, "Bits per channel:")) {
    setNumber(u32(readLong(line)), &tImageInfo::bitsPerChannel, &CObjectInfo::bitsPerChannel, info, object);
  } else if (startsWith(line, "Colorspace:")) {
    setNumber(colorSpaceOf(line), &tImageInfo::colorSpace, &CObjectInfo::colorSpace, info, object);
  } else if (startsWith(line, "Compression:")) {
    trimLeft(line);
    setNumber(prefixValue(line, kCompressions, 0), &tImageInfo::compression, &CObjectInfo::compression, info, object);
  } else if (startsWith(line, "Image type:")) {
    setNumber(getImageType(line), &tImageInfo::imageType, &CObjectInfo::imageType, info, object);
  } else if (startsWith(line, "Id:")) {
    if (object) object->objectID = u32(readLong(line));
  } else if (startsWith(line, "Type:")) {
    if (!object) return;
    trimLeft(line);
    if (object->objectType == 0) {
      const u32 type = prefixValue(line, kObjectTypes, kheliosUnknownImageType);
      if (type != kheliosUnknownImageType) object->objectType = type + 1;
    } else if (object->imageType == kheliosUnknownImageType) {
      object->imageType = getImageType(line);
    }
  } else if (startsWith(line, "Attribute `LastPage':")) {
    setNumber(u32(readLong(line)), &tImageInfo::lastPage, &CObjectInfo::lastPage, info, object);
  } else if (startsWith(line, "Object")) {
    trimLeft(line);
    if (line.empty() || !isDigit(line[0])) return;
    takeDigits(line);
    if (!startsWith(line, ":")) return;
    if (!doc->appendNewObject(current)) *current = nullptr;
  }
}

// The values of the first raster image object, or of the last image
// object when none is raster.
void takeImageObject(const CDocInfo& doc, tImageInfo* info) {
  for (unsigned index = 0; index < doc.countObjects(); ++index) {
    CObjectInfo* object = nullptr;
    doc.getIndObject(index, &object);
    if (object->objectType != kheliosObjectImage) continue;
    info->columns = object->columns;
    info->rows = object->rows;
    info->xResolution = object->xResolution;
    info->yResolution = object->yResolution;
    info->channels = object->channels;
    info->bitsPerChannel = object->bitsPerChannel;
    info->colorSpace = object->colorSpace;
    info->compression = object->compression;
    info->imageType = object->imageType;
    if (object->mainAccessMethod.equals(CXString("Raster"), kStringCompareIgnoreCase)) return;
  }
}

void readManagerLine(std::string& line, CHeliosInfo* info, CMgr** current) {
  trimLeft(line);
  if (startsWith(line, "Manager type :")) {
    if (!info->appendNewMgr(current)) {
      *current = nullptr;
      return;
    }
    trimLeft(line);
    for (const auto& type : kManagerTypes) {
      if (line.compare(0, std::strlen(type.name), type.name) != 0) continue;
      (*current)->mgrType = type.value;
      break;
    }
    return;
  }
  CMgr* const manager = *current;
  if (!manager) return;
  static constexpr struct {
    const char* key;
    CXString CMgr::*field;
  } kKeys[] = {{"Scope", &CMgr::scope},
               {"Filesystem", &CMgr::fileSystem},
               {"Filespec", &CMgr::fileSpec},
               {"Filecreator", &CMgr::fileCreator},
               {"Filetype Extension", &CMgr::fileTypeExtension},
               {"Filetype", &CMgr::fileType}};
  for (const auto& key : kKeys) {
    if (!startsWith(line, key.key)) continue;
    readMgrValue(line, &(manager->*key.field));
    return;
  }
}

template <class T>
bool appendNew(std::vector<std::unique_ptr<T>>* list, T** out) {
  *out = nullptr;
  T* const made = new (std::nothrow) T;
  if (!made) {
    uerNoError(kErrOutOfMemory);
    return false;
  }
  try {
    list->emplace_back(made);
  } catch (const std::bad_alloc&) {
    delete made;
    uerNoError(kErrOutOfMemory);
    return false;
  }
  *out = made;
  return true;
}

}  // namespace

bool getImageTypeEntry(const char* name, const tImageTypeEntry** entry) {
  if (!name || !*name) return false;
  for (const tImageTypeEntry& row : g_imageTypeMap) {
    if (strcasecmp(row.macType, name) != 0) continue;
    *entry = &row;
    return true;
  }
  return false;
}

const char* getComprString(u32 compression) { return kCompressions[compression]; }

const char* getColorSpaceString(u32 colorSpace) { return kColorSpaces[colorSpace]; }

bool CDocInfo::appendNewObject(CObjectInfo** object) { return appendNew(&m_objects, object); }

bool CDocInfo::getIndObject(unsigned index, CObjectInfo** object) const {
  if (index >= m_objects.size()) return false;
  *object = m_objects[index].get();
  return true;
}

bool CHeliosInfo::appendNewMgr(CMgr** manager) { return appendNew(&m_managers, manager); }

bool CHeliosInfo::getIndMgr(unsigned index, CMgr** manager) const {
  if (index >= m_managers.size()) return false;
  *manager = m_managers[index].get();
  return true;
}

bool parseImageInfo(IDataStream* output, tImageInfo* info, CDocInfo* doc) {
  *info = tImageInfo();
  std::vector<u8> bytes;
  if (!readOutput(output, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  CObjectInfo* current = nullptr;
  std::string line;
  while (readLine(reader, &line)) {
    readImageInfoLine(line, info, doc, &current);
    skipBlanks(reader);
  }
  takeImageObject(*doc, info);
  return true;
}

bool parseHeliosInfo(IDataStream* output, CHeliosInfo* info) {
  std::vector<u8> bytes;
  if (!readOutput(output, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  CMgr* current = nullptr;
  std::string line;
  while (readLine(reader, &line)) {
    if (!line.empty()) readManagerLine(line, info, &current);
    skipBlanks(reader);
  }
  return true;
}
