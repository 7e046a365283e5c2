// "FileSharing.info": reading its sections into volume entries and writing
// it from the pack form of the entries (fsiInfoFile.h).

#include "fsiInfoFile.h"

#include <strings.h>

#include <cstring>
#include <iterator>

#include "CFileSharingInfo.h"
#include "CXString.h"
#include "fsiConfigText.h"
#include "ofiFiles.h"
#include "platform/osFileSharingPlatform.h"
#include "runtime/ofiInternal.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

// The encoding used when a section names none, or an unknown one.
constexpr tMultiByteEncoding kDefaultEncoding = 20200;

struct tEncodingName {
  const char* name;
  tMultiByteEncoding code;
};

// The writer uses the first name of a code; the reader accepts every name.
constexpr tEncodingName kEncodingNames[] = {
    {"MacRoman", 0},       {"MacJapanese", 1},    {"MacRussian", 7},    {"MacCentralEuroRoman", 29},
    {"WinLatinUS", 10437}, {"WinLatin1", 11252},  {"WinLatin2", 10852}, {"WinJapanese", 10932},
    {"IsoLatin1", 20001},  {"ISO8859-1", 20001},  {"IsoLatin2", 20002}, {"ISO8859-2", 20002},
    {"IsoLatin9", 20015},  {"ISO8859-15", 20015}, {"UTF-8", 20100},     {"UTF8", 20100},
    {"PC850", 10850},
};
static_assert(std::size(kEncodingNames) == 17);

tMultiByteEncoding encodingNamed(const char* name) {
  for (const tEncodingName& row : kEncodingNames) {
    if (strcasecmp(row.name, name) == 0) return row.code;
  }
  return kDefaultEncoding;
}

// The first name of `code`; "" for the default encoding, which the file
// expresses by leaving the line out; null for a code without a name.
const char* nameOfEncoding(tMultiByteEncoding code) {
  if (code == kDefaultEncoding) return "";
  for (const tEncodingName& row : kEncodingNames) {
    if (row.code == code) return row.name;
  }
  return nullptr;
}

constexpr const char* kEncodingKey = "Encoding";
constexpr const char* kZoneKey = "Zone Name";
constexpr const char* kServerKey = "Server Name";
constexpr const char* kVolumeKey = "Volume Name";
constexpr const char* kPathKey = "Volume Path";

// The state of a reading: the current section and the values seen.
class CInfoFileReader {
 public:
  explicit CInfoFileReader(CListOf<tVolConfig>* volumes) : m_volumes(volumes) {}

  void readLine(char* line) {
    if (strcasecmp(line, "[Macintosh]") == 0 || strcasecmp(line, "[Windows]") == 0) {
      startSection(strcasecmp(line, "[Macintosh]") == 0);
    } else if (char* equals = strchr(line, '=')) {
      *equals = 0;
      char* value = equals + 1;
      trimString(line);
      trimString(value);
      if (*value) setValue(line, value);
    }
    if (m_inSection && m_current.serverName[0] && m_current.volumeName[0] && m_current.volumePath[0]) addEntry();
  }

 private:
  void startSection(bool macintosh) {
    m_inSection = true;
    m_current.isMacintosh = macintosh ? 1 : 0;
    m_current.escaping = macintosh ? kfsiEscapeColon : kfsiEscapeNone;
    m_current.encoding = kDefaultEncoding;
    fsiCopyField(m_current.serverName, sizeof m_current.serverName, osFileSharingPlatform().hostName().c_str());
  }

  void setValue(const char* key, const char* value) {
    if (strcasecmp(key, kEncodingKey) == 0) m_current.encoding = encodingNamed(value);
    if (strcasecmp(key, kZoneKey) == 0) fsiCopyField(m_current.zoneName, sizeof m_current.zoneName, value);
    if (strcasecmp(key, kServerKey) == 0) fsiCopyField(m_current.serverName, sizeof m_current.serverName, value);
    if (strcasecmp(key, kVolumeKey) == 0) fsiCopyField(m_current.volumeName, sizeof m_current.volumeName, value);
    if (strcasecmp(key, kPathKey) == 0) fsiCopyField(m_current.volumePath, sizeof m_current.volumePath, value);
  }

  void addEntry() {
    tVolConfig entry = m_current;
    entry.type = kfsiFromFileSharingInfo;
    assurePathEndingSlash(&entry);
    m_volumes->append(entry);
    m_current.volumeName[0] = 0;
    m_current.volumePath[0] = 0;
  }

  CListOf<tVolConfig>* m_volumes;
  bool m_inSection = false;
  tVolConfig m_current = {};
};

// The values of one record of the pack form that the file holds.
struct tInfoRecord {
  unsigned char isMacintosh = 0;
  int32 type = 0;
  int32 encoding = 0;
  CXString zone, server, volume, path;
};

int keyError(u32 key) {
  CXString param;
  upkKeyText(key, &param);
  return uerNoErrorParam(1003, &param);
}

// A text item, empty when missing. A text holding a control character is
// refused: written into the file it could start lines of its own.
int readText(unsigned char** record, u32 key, CXString* text) {
  unsigned char has = 0;
  if (!upkRecHasKey(record, key, &has)) return 0;
  if (!has) return 1;
  if (!upkRecGetCXString(record, key, text)) return keyError(key);
  for (u32 i = 0; i < text->length(); ++i) {
    const unsigned short unit = text->charAt(i);
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) return keyError(key);
  }
  return 1;
}

int readRecord(unsigned char** list, u32 index, tInfoRecord* values) {
  unsigned char** record = nullptr;
  if (!upkListGetIndPack(list, index, &record)) return 0;
  const int read = upkRecGetBool(record, kfsiKeyMacintosh, &values->isMacintosh) &&
                   upkRecGetLong(record, kfsiKeyType, &values->type) &&
                   upkRecGetLong(record, kfsiKeyEncoding, &values->encoding) &&
                   readText(record, kfsiKeyZone, &values->zone) && readText(record, kfsiKeyServer, &values->server) &&
                   readText(record, kfsiKeyVolume, &values->volume) && readText(record, kfsiKeyPath, &values->path);
  upkDispose(record);
  return read;
}

// Appends "key = value\n" with the value in `encoding`; nothing for an empty
// value.
int appendLine(std::string* text, const char* key, const CXString& value, tMultiByteEncoding encoding) {
  std::string bytes;
  if (!fsiEncode(value, encoding, &bytes)) return 0;
  if (!bytes.empty()) text->append(key).append(" = ").append(bytes).append("\n");
  return 1;
}

// Appends the records of type 0 of one kind, each after an empty line.
int appendRecords(unsigned char** list, bool macintosh, std::string* text) {
  u32 count = 0;
  if (!upkCountItems(list, &count)) return 0;
  for (u32 i = 0; i < count; ++i) {
    tInfoRecord record;
    if (!readRecord(list, i, &record)) return 0;
    if ((record.isMacintosh != 0) != macintosh || record.type != int32(kfsiFromFileSharingInfo)) continue;
    const char* encodingName = nameOfEncoding(record.encoding);
    if (!encodingName) return keyError(kfsiKeyEncoding);
    text->append("\n");
    if (*encodingName) text->append(kEncodingKey).append(" = ").append(encodingName).append("\n");
    if (!((!macintosh || appendLine(text, kZoneKey, record.zone, record.encoding)) &&
          appendLine(text, kServerKey, record.server, record.encoding) &&
          appendLine(text, kVolumeKey, record.volume, record.encoding) &&
          appendLine(text, kPathKey, record.path, record.encoding))) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

bool fsiReadInfoFile(const std::string& path, CListOf<tVolConfig>* volumes) {
  std::string text;
  if (!fsiReadFile(path, &text) || text.empty()) return false;
  CInfoFileReader reader(volumes);
  fsiForEachLine(&text, [&](char* line) { reader.readLine(line); });
  return true;
}

int fsiWriteInfoFile(const std::string& path, unsigned char** pack) {
  std::string text = "[Macintosh]\n";
  if (!appendRecords(pack, true, &text)) return 0;
  text.append("\n[Windows]\n");
  if (!appendRecords(pack, false, &text)) return 0;

  // Replaced whole, so that a full disk or a crash part-way leaves the
  // earlier settings; the file is made anew and private, whatever access the
  // earlier one had.
  tofiReplaceOptions options;
  options.keepAccess = false;
  return ofiReplaceFileWith(CXString(path.c_str()), text.data(), u32(text.size()), options);
}
