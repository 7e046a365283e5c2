// The FTP reply and LIST reader, on the reply tokenizer: every byte of a
// reply or listing is read through CStringParser and CToken, which never
// read past the handle's bytes.

#include "CFTPParser.h"

#include <ctime>
#include <new>
#include <vector>

#include "URLCommonUtils.h"
#include "UrlStackErrors.h"

namespace {

using P = CStringParser;
constexpr unsigned kBlanks = P::kTokenSpace | P::kTokenTab;
// The rest of a line after its leading blanks, as one token: names with
// blanks stay whole.
constexpr unsigned kRestOfLine = P::kTokenLineEnd | P::kTokenLeadingBlanks;
// Sizes of up to 15 digits, beyond the 32 bits of the older readers.
constexpr unsigned kSizeDigits = 15;

int currentLocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  return fields.tm_year + 1900;
}

const char* bytesOf(unsigned char** handle) { return reinterpret_cast<const char*>(*handle); }

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The fields of one listing line while it is read.
struct tEntryFields {
  tFileType type = kFileTypeFile;
  unsigned short year = 0;
  unsigned char month = 0, day = 0, hour = 0, minute = 0, second = 0;
  u64 size = 0;
  // Where the last column ended: the name must start after it.
  unsigned columnsEnd = 0;
};

// Unix form from the link count on (the rights are read): link count,
// owner and group, or "folder"; size; month; day; time or year.
bool readUnixColumns(CStringParser& line, tEntryFields* fields) {
  CToken token;
  if (!line.getNextToken(token)) return false;
  unsigned links = 0;
  CToken group;
  if (token.isANumber(&links, 10)) {
    CToken owner;
    if (!line.getNextToken(owner) || owner.isEmpty() || !line.getNextToken(group) || group.isEmpty()) return false;
  } else if (!(token == "folder")) {
    return false;
  }
  if (!line.getNextToken(token)) return false;
  if (token.isANumber64(&fields->size, kSizeDigits)) {
    if (!line.getNextToken(token) || !token.isAMonth(&fields->month)) return false;
  } else if (!token.isAMonth(&fields->month) || group.isEmpty() ||
             !group.isANumber64(&fields->size, kSizeDigits)) {
    return false;
  }
  if (!line.getNextToken(token) || !token.isADay(&fields->day)) return false;
  if (!line.getNextToken(token)) return false;
  fields->columnsEnd = token.getEnd();
  if (token.isATime(&fields->hour, &fields->minute, &fields->second)) return true;
  fields->hour = fields->minute = fields->second = 0;
  return token.isAYear(&fields->year) != 0;
}

// DOS form after its date: time, then "<DIR>" or the size.
bool readDosColumns(CStringParser& line, tEntryFields* fields) {
  CToken token;
  if (!line.getNextToken(token) || !CFTPParser::isDosTime(token, &fields->hour, &fields->minute)) return false;
  fields->second = 0;
  if (!line.getNextToken(token)) return false;
  fields->columnsEnd = token.getEnd();
  if (token == "<DIR>") {
    fields->type = kFileTypeFolder;
    return true;
  }
  fields->type = kFileTypeFile;
  return token.isANumber64(&fields->size, kSizeDigits) != 0;
}

}  // namespace

CFTPParser::CFTPParser(unsigned char** handle) : CStringParser(bytesOf(handle), ommGetHdlSize(handle)) {
  m_handleLock.emplace(handle);
  setLineSeparator(kLineText | kLineLF, "\r\n");
  setTokenSeparator(kBlanks, nullptr);
}

int CFTPParser::parseFTPReply(unsigned char** handle, unsigned short* code, int* continued, CXString& text) {
  text = CXString();
  CFTPParser parser(handle);
  CToken line;
  if (!parser.getNextLine(line)) return 0;
  unsigned value = 0;
  if (!line.subtoken(0, 3).isANumber(&value, 3)) return 0;
  text.setChars(line.getText() + line.getStart(), line.getLength(), kURLDefaultEncoding);
  *code = static_cast<unsigned short>(value);
  *continued = line[3] == '-';
  return 1;
}

int CFTPParser::getPwd(unsigned char** handle, CXString& path) {
  CFTPParser parser(handle);
  CToken quoted;
  if (!parser.getNextToken("\"", "\"", quoted)) return uerNoError(kFTPErrNoQuotedPath);
  path.setChars(quoted.getText() + quoted.getStart(), quoted.getLength(), kURLDefaultEncoding);
  return 1;
}

int CFTPParser::getRemoteAddr(unsigned char** handle, PtrReference<CSockInAddr>& out) {
  const CommHdlLock lock(handle);
  const char* const bytes = bytesOf(handle);
  const CToken all(0, ommGetHdlSize(handle) - 1, bytes);
  unsigned numbers[7] = {};
  unsigned count = 0;
  for (unsigned at = 0; at < all.getLength() && count < 7;) {
    if (!isDigit(all[at])) {
      ++at;
      continue;
    }
    unsigned end = at;
    while (end < all.getLength() && isDigit(all[end])) ++end;
    if (!all.subtoken(at, end - at).isANumber(&numbers[count], 3)) return 0;
    // The code may be any number; the address and port parts are bytes.
    if (count > 0 && numbers[count] > 255) return 0;
    ++count;
    at = end;
  }
  if (count < 7) return 0;
  const unsigned address = htonl((numbers[1] << 24) | (numbers[2] << 16) | (numbers[3] << 8) | numbers[4]);
  CSockInAddr* const made = new (std::nothrow) CSockInAddr(address, static_cast<unsigned short>(numbers[5] * 256 + numbers[6]));
  if (!made) return uerNoError(kurlBaseErrOutOfMemory);
  out = made;
  return 1;
}

std::string CFTPParser::bytesIn(const CXString& text, tMultiByteEncoding encoding) {
  // At most four bytes per UTF-16 unit in any of the name encodings.
  std::vector<char> bytes(size_t(text.length()) * 4 + 1);
  if (!text.getChars(bytes.data(), u32(bytes.size()), encoding)) return text.getUTF8String();
  return bytes.data();
}

int CFTPParser::isUnixRights(CToken& token) {
  static const char kKinds[] = "dlspbc-";
  static const char kModes[] = "rwxst-";
  if (token.getLength() != 10) return 0;
  auto oneOf = [](char byte, const char* set) {
    for (; *set; ++set)
      if (*set == byte) return true;
    return false;
  };
  if (!oneOf(token[0], kKinds)) return 0;
  for (unsigned i = 1; i < 10; ++i)
    if (!oneOf(token[i], kModes)) return 0;
  return 1;
}

int CFTPParser::isDosDate(CToken& token, unsigned char* day, unsigned char* month, unsigned short* year) {
  if (token.getLength() > 10 || token[2] != '-' || token[5] != '-') return 0;
  unsigned m = 0, d = 0, y = 0;
  if (!token.subtoken(0, 2).isANumber(&m, 2) || !token.subtoken(3, 2).isANumber(&d, 2) ||
      !token.subtoken(6, CToken::kToTheEnd).isANumber(&y, 2)) {
    return 0;
  }
  if (m < 1 || m > 12 || d >= 32 || y >= 100) return 0;
  *month = static_cast<unsigned char>(m);
  *day = static_cast<unsigned char>(d);
  *year = static_cast<unsigned short>(y > 70 ? 1900 + y : 2000 + y);
  return 1;
}

int CFTPParser::isDosTime(CToken& token, unsigned char* hour, unsigned char* minute) {
  if (token.getLength() != 7 || token[2] != ':') return 0;
  const CToken half = token.subtoken(5, 2);
  const bool pm = half == "PM";
  if (!pm && !(half == "AM")) return 0;
  unsigned h = 0, m = 0;
  if (!token.subtoken(0, 2).isANumber(&h, 2) || !token.subtoken(3, 2).isANumber(&m, 2)) return 0;
  if (h > 12 || m > 59) return 0;
  if (h == 12) h = 0;
  if (pm) h += 12;
  *hour = static_cast<unsigned char>(h);
  *minute = static_cast<unsigned char>(m);
  return 1;
}

int CFTPParser::parseEntryLine(CToken& line, PtrReference<CFileInfo>& info, int* made, tFileType* type) {
  *made = 0;
  CStringParser columns(line);
  columns.setTokenSeparator(kBlanks, nullptr);
  CToken first;
  if (!columns.getNextToken(first)) return uerNoError(kFTPErrBadListing);
  if (first == "total") return 1;
  tEntryFields fields;
  fields.year = static_cast<unsigned short>(currentLocalYear());
  if (isUnixRights(first)) {
    switch (first[0]) {
      case 'd': fields.type = kFileTypeFolder; break;
      case 'l': fields.type = kFileTypeLink; break;
      case '-': fields.type = kFileTypeFile; break;
      default: return uerNoError(kFTPErrBadListing);
    }
    if (!readUnixColumns(columns, &fields)) return uerNoError(kFTPErrBadListing);
  } else if (!isDosDate(first, &fields.day, &fields.month, &fields.year) || !readDosColumns(columns, &fields)) {
    return uerNoError(kFTPErrBadListing);
  }
  columns.setTokenSeparator(kRestOfLine, nullptr);
  CToken nameToken;
  // The tokenizer answers a line's last column again from its last byte, so
  // a line that ends after its columns must not lend that byte as a name.
  if (!columns.getNextToken(nameToken) || nameToken.isEmpty() || nameToken.getStart() <= fields.columnsEnd)
    return uerNoError(kFTPErrBadListing);
  if (nameToken == "." || nameToken == "..") return 1;

  const PtrReference<CURL>& url = info->getURL();
  PtrReference<CFileInfo> entry = info;
  if (url && url->getFileType() == kFileTypeFolder) {
    PtrReference<CURL> entryURL;
    CXString name;
    name.setChars(nameToken.getText() + nameToken.getStart(), nameToken.getLength(), url->getEncoding());
    if (!url->dup(entryURL) || !entryURL->append(name, fields.type)) return uerNoError(kFTPErrBadListing);
    entry = new (std::nothrow) CFileInfo(entryURL);
    if (!entry) return uerNoError(kurlBaseErrOutOfMemory);
  }
  if (fields.type == kFileTypeLink) {
    // The name keeps the target ("name -> target"); the target alone is the
    // link name that link resolution reads.
    const unsigned arrow = nameToken.indexOf(" -> ");
    if (arrow != CToken::kNotFound) {
      const CToken target = nameToken.subtoken(arrow + 4, CToken::kToTheEnd);
      CXString linkName;
      if (arrow + 4 < nameToken.getLength())
        linkName.setChars(target.getText() + target.getStart(), target.getLength(), url->getEncoding());
      entry->setLinkName(linkName);
    }
  }
  entry->setSize(fields.size);
  entry->setModificationDate(
      createTime(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second));
  if (entry != info && !info->addRelatedAsset(entry)) return uerNoError(kFTPErrBadListing);
  if (type) *type = fields.type;
  *made = 1;
  return 1;
}

CFTPParser::tEntryResult CFTPParser::parseFTPList(PtrReference<CFileInfo>& info, tFileType* type) {
  CToken line;
  while (getNextLine(line)) {
    int made = 0;
    if (!parseEntryLine(line, info, &made, type)) return kEntryRejected;
    if (made) return kEntryRead;
  }
  return kNoMoreLines;
}

int CFTPParser::parseFTPList(unsigned char** handle, PtrReference<CFileInfo>& info) {
  CFTPParser parser(handle);
  const PtrReference<CURL>& url = info->getURL();
  const tFileType asked = url ? url->getFileType() : kFileTypeUnknown;
  if (asked == kFileTypeFile) return parser.parseFTPList(info) != kEntryRejected;
  tFileType last = asked;
  for (;;) {
    tFileType type = asked;
    const tEntryResult result = parser.parseFTPList(info, &type);
    if (result == kEntryRejected) return 0;
    if (result == kNoMoreLines) break;
    last = type;
  }
  if (asked == kFileTypeUnknown && last != kFileTypeUnknown) return url->setFileType(last);
  return 1;
}

int CFTPParser::parseFileList(unsigned char** handle, PtrReference<CFileInfo>& info) {
  CFTPParser parser(handle);
  const PtrReference<CURL>& url = info->getURL();
  if (url && url->getFileType() == kFileTypeFolder) {
    tEntryResult result;
    while ((result = parser.parseFTPList(info)) == kEntryRead) {
    }
    return result == kNoMoreLines;
  }
  if (!url || !url->hasFilename()) return 0;
  const std::string name = bytesIn(url->getFilename(), url->getEncoding());
  CToken line;
  while (parser.getNextLine(line)) {
    if (line.indexOf(name.c_str()) == CToken::kNotFound) continue;
    int made = 0;
    const CuerSilentScope quiet;
    if (parser.parseEntryLine(line, info, &made, nullptr) && made) return 1;
  }
  return 0;
}
