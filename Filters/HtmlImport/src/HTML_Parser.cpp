#include "HTML_Parser.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "CXString.h"
#include "FileReader.h"
#include "HTMLEntities.h"
#include "IURLAssetAccess.h"
#include "WebKitPixmap.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kMaxCharsetName = 30;
constexpr u32 kPictureListBytes = 65536;

// The meta names with their rows, in the order they are looked for; the
// publisher's row takes the author when the page names no publisher.
const struct {
  u32 row;
  const char* names[2];
} kMetaNames[] = {
    {1, {"publisher", "author"}},
    {2, {"copyright"}},
    {3, {"description"}},
    {4, {"keywords"}},
    {5, {"abstract"}},
    {6, {"generator"}},
    {7, {"templatebase"}},
    {8, {"document-state"}},
    {9, {"classification"}},
    {10, {"resource-type"}},
    {11, {"lastupdated"}},
};

// The blocks the page text leaves out, each to its closer.
const struct {
  const char* opener;
  const char* closer;
} kSkippedBlocks[] = {{"<script", "</script>"}, {"<style", "</style>"}, {"<!--", "-->"}};

// The tags the clean-up removes, so that the text around them joins.
constexpr const char* kInlineTags[] = {"<font", "</font>", "<span", "</span>", "<img", "<a>", "<a ", "</a>"};

template <typename Unit>
std::basic_string<Unit> unitsOf(const char* ascii) {
  return std::basic_string<Unit>(ascii, ascii + std::strlen(ascii));
}

// One parse over a reader of `Unit`s: the clean-up, the head, the title,
// the meta values and the page text.
template <typename Reader, typename Unit>
class CPageScan {
 public:
  CPageScan(Reader& reader, CMetadataStrings* strings) : m_reader(reader), m_strings(strings) {
    reader.getSize(&m_size);
  }

  void cleanUp() {
    for (const char* entity : {"&nbsp;", "&nbsp"}) {
      const auto pattern = unitsOf<Unit>(entity);
      m_reader.findAllAndReplaceWithChar(pattern.data(), u32(pattern.size()), Unit(' '));
    }
    for (const char* tag : kInlineTags) {
      const auto pattern = unitsOf<Unit>(tag);
      m_reader.eraseHTMLTag(pattern.data(), u32(pattern.size()), &m_size);
    }
  }

  void findHead() {
    const u32 last = m_size ? m_size - 1 : 0;
    m_headEnd = at("</head>", 0, last);
    if (m_headEnd == kNone) m_headEnd = last;
    const u32 html = after("<html", 0, last);
    const u32 gt = at(">", html == kNone ? 0 : html, last);
    m_headStart = gt == kNone ? 0 : gt + 1;
    const u32 head = after("<head", m_headStart, last);
    if (head != kNone) m_headStart = head;
  }

  // The title element in any case, with spaces or attributes in its tags
  // (stylesheets write "<TITLE >" and "<title lang=...>"); 0 when an
  // opened title has no closing tag before the end of the head. An empty
  // element ("<title/>") gives no title.
  int readTitle() {
    const u32 start = afterTag("<title", m_headStart, m_headEnd);
    if (start == kNone || unitAt(start - 2) == '/') return 1;
    const u32 end = tagAt("</title", start, m_headEnd);
    return end != kNone && copyValue(kHTMLTitle, start, end);
  }

  int readMetaValues() {
    // Where each name is first given, unquoted and quoted, from one walk
    // over the head's "name=" attributes.
    u32 first[std::size(kMetaNames)][2][2];
    std::fill_n(&first[0][0][0], sizeof first / sizeof(u32), kNone);
    for (u32 at = this->at("name=", m_headStart, m_headEnd); at != kNone; at = this->at("name=", at + 5, m_headEnd)) {
      for (size_t row = 0; row < std::size(kMetaNames); ++row) {
        for (int quoted = 0; quoted < 2; ++quoted) {
          for (int n = 0; n < 2 && kMetaNames[row].names[n]; ++n) {
            u32& place = first[row][quoted][n];
            if (place == kNone && isAt(metaPattern(kMetaNames[row].names[n], quoted).c_str(), at)) place = at;
          }
        }
      }
    }
    for (size_t row = 0; row < std::size(kMetaNames); ++row) {
      int read = 0;
      for (int quoted = 0; quoted < 2 && !read; ++quoted) {
        for (int n = 0; n < 2 && !read; ++n) {
          if (first[row][quoted][n] != kNone) read = readMetaValue(kMetaNames[row].row, first[row][quoted][n], quoted);
          if (read < 0) return 0;
        }
      }
    }
    return 1;
  }

  // The page text after the body tag into the text row, blocks of script,
  // style and comments left out.
  int readText(const tHTMLSetupValues& settings) {
    const u32 gt = bodyTagEnd();
    if (gt == kNone) return 1;
    if (!allocate(kHTMLPageText, m_size - gt + 2)) return 0;
    // The next opener of each kind, looked for again only once the scan
    // has passed it, so that the page is searched once for each kind.
    u32 next[std::size(kSkippedBlocks)];
    std::fill_n(next, std::size(next), 0);
    for (u32 position = gt; position < m_size;) {
      u32 block = kNone;
      const char* closer = nullptr;
      for (size_t k = 0; k < std::size(kSkippedBlocks); ++k) {
        if (next[k] != kNone && next[k] < position) next[k] = at(kSkippedBlocks[k].opener, position, last());
        if (next[k] < block) block = next[k], closer = kSkippedBlocks[k].closer;
      }
      const tRuns runs = readRuns(position, block == kNone ? m_size : block, settings);
      if (runs != kRunsGoOn) return runs == kRunsLimitReached;
      if (block == kNone) break;
      // The closer ends with ">", where the next run starts.
      const u32 end = after(closer, block, last());
      if (end == kNone) break;
      position = end - 1;
    }
    return 1;
  }

 protected:
  // The index of the first `pattern` in [from, to), or kNone.
  u32 at(const char* pattern, u32 from, u32 to) {
    const u32 end = after(pattern, from, to);
    return end == kNone ? kNone : end - u32(std::strlen(pattern));
  }
  // The index after it, or kNone.
  u32 after(const char* pattern, u32 from, u32 to) {
    const auto units = unitsOf<Unit>(pattern);
    int found = 0;
    u32 position = 0;
    if (from >= to || to >= m_size ||
        !m_reader.findStringInArea(units.data(), u32(units.size()), from, to, &found, &position) || !found) {
      return kNone;
    }
    return position;
  }
  u32 last() const { return m_size ? m_size - 1 : 0; }
  // The index of the first `opener` ("<" and a tag's name) in [from, to)
  // that the name ends (white space, "/" or ">" follows), or kNone.
  u32 tagAt(const char* opener, u32 from, u32 to) {
    const u32 length = u32(std::strlen(opener));
    for (u32 end = after(opener, from, to); end != kNone; end = after(opener, end, to)) {
      const Unit next = unitAt(end);
      if (next <= 0x20 || next == '/' || next == '>') return end - length;
    }
    return kNone;
  }
  // The index after the ">" that closes that tag, or kNone.
  u32 afterTag(const char* opener, u32 from, u32 to) {
    const u32 tag = tagAt(opener, from, to);
    const u32 gt = tag == kNone ? kNone : at(">", tag, to);
    return gt == kNone ? kNone : gt + 1;
  }
  // Whether `pattern` stands at `index`.
  bool isAt(const char* pattern, u32 index) {
    const u32 length = u32(std::strlen(pattern));
    return index + length < m_size && after(pattern, index, index + length) == index + length;
  }
  static std::string metaPattern(const char* name, int quoted) {
    return std::string("name=") + (quoted ? "\"" : "") + name;
  }

  Unit unitAt(u32 index) {
    Unit c = 0;
    return index < m_size && m_reader.getCharAtPos(&c, index) ? c : Unit(0);
  }

  int allocate(u32 row, u32 length) {
    void* text = nullptr;
    if (!m_strings->allocIndStringPtr(row, length, &text)) return 0;
    m_text = static_cast<u16*>(text);
    m_capacity = length;
    m_textLength = 0;
    return 1;
  }

  // [from, to) as the text of `row`.
  int copyValue(u32 row, u32 from, u32 to) {
    if (to <= from) return 1;
    return allocate(row, to - from) && appendUnits(from, to - from);
  }

  // Appends `count` characters of the page from `from`, converted.
  int appendUnits(u32 from, u32 count);
  // Appends the converted characters of `run` (a copy the reader made).
  int appendCopy(const Unit* run, u32 count);

  // 1 when the row got its value, 0 when the tag gives none, -1 on a
  // failure.
  int readMetaValue(u32 row, u32 name, bool quoted) {
    int found = 0;
    u32 meta = 0;
    const auto open = unitsOf<Unit>("<meta");
    if (name <= m_headStart ||
        !m_reader.findStringBackwardInArea(open.data(), u32(open.size()), m_headStart, name, &found, &meta) || !found) {
      return 0;
    }
    const u32 metaStart = meta + 2 - u32(open.size());
    u32 content = kNone;
    if (quoted) {
      const u32 gt = at(">", name, m_headEnd);
      content = after("content=", name, gt == kNone ? m_headEnd : gt);
    }
    if (content == kNone) content = after("content=", metaStart, name);
    if (content == kNone) return 0;
    u32 end = content;
    if (unitAt(content) == '"') {
      ++content;
      end = at("\"", content, last());
    } else {
      while (end < m_size && unitAt(end) > 0x20 && unitAt(end) != '>') ++end;
    }
    if (end == kNone) return 0;
    return copyValue(row, content, end) ? 1 : -1;
  }

  // The index of the ">" that ends the first body tag after the head's
  // start that lies outside script blocks; kNone when there is none.
  u32 bodyTagEnd() {
    u32 from = m_headStart;
    for (;;) {
      const u32 body = at("<body", from, last());
      if (body == kNone) return kNone;
      const u32 script = at("<script", from, body);
      const u32 scriptEnd = script == kNone ? kNone : after("</script>", script, last());
      if (script == kNone || (scriptEnd != kNone && scriptEnd <= body)) return at(">", body, last());
      if (scriptEnd == kNone) return kNone;
      from = scriptEnd;
    }
  }

  enum tRuns { kRunsGoOn, kRunsLimitReached, kRunsFailed };

  // The runs between ">" and "<" of [position, end), the first after the
  // ">" at `position`, each collapsed and followed by one blank.
  tRuns readRuns(u32 position, u32 end, const tHTMLSetupValues& settings) {
    std::basic_string<Unit> run;
    while (position < end) {
      const u32 from = position + 1;
      u32 to = at("<", from, std::min(end, last()));
      if (to == kNone) to = end;
      if (to > from) {
        run.resize(to - from + 1);
        u32 count = 0;
        if (m_reader.writeContentInArea(run.data(), from, to, &count) && count) {
          if (run[count - 1] != ' ') run[count++] = ' ';
          if (!appendCopy(run.data(), count)) return kRunsFailed;
        }
      }
      if (settings.limitText == 1 && m_textLength >= settings.maxText) {
        m_textLength = settings.maxText;
        m_text[m_textLength] = 0;
        return kRunsLimitReached;
      }
      if (to >= end) break;
      const u32 gt = at(">", to, std::min(end, last()));
      if (gt == kNone) break;
      position = gt;
    }
    return kRunsGoOn;
  }

  Reader& m_reader;
  CMetadataStrings* m_strings;
  u32 m_size = 0;
  u32 m_headStart = 0, m_headEnd = 0;
  u16* m_text = nullptr;
  u32 m_capacity = 0, m_textLength = 0;
};

// Byte pages convert through the reader's code page.
template <>
int CPageScan<CFileReader, u8>::appendUnits(u32 from, u32 count) {
  u32 converted = 0;
  if (m_textLength + count > m_capacity ||
      !m_reader.charsToUnicodeFromPos(nullptr, m_text + m_textLength, count, from, 255, 0, &converted)) {
    return 0;
  }
  m_textLength += converted;
  return 1;
}

template <>
int CPageScan<CFileReader, u8>::appendCopy(const u8* run, u32 count) {
  u32 converted = 0;
  if (m_textLength + count > m_capacity ||
      !m_reader.charsToUnicodeFromPos(run, m_text + m_textLength, count, 0, 255, 0, &converted)) {
    return 0;
  }
  m_textLength += converted;
  return 1;
}

// UTF-16 pages copy unit for unit.
template <>
int CPageScan<CUnicodeFileReader, u16>::appendUnits(u32 from, u32 count) {
  if (m_textLength + count > m_capacity || !m_reader.getCharsFromPos(m_text + m_textLength, from, count)) return 0;
  m_textLength += count;
  m_text[m_textLength] = 0;
  return 1;
}

template <>
int CPageScan<CUnicodeFileReader, u16>::appendCopy(const u16* run, u32 count) {
  if (m_textLength + count > m_capacity) return 0;
  std::copy_n(run, count, m_text + m_textLength);
  m_textLength += count;
  m_text[m_textLength] = 0;
  return 1;
}

// ---- The character set of a byte page

// A name the reader does not know, mended: a value that still holds its
// "text/html;charset=" loses it, any other is cut at a quote or ">".
std::string mendedCharset(std::string name) {
  static constexpr char kPrefix[] = "text/html;charset=";
  if (name.size() >= sizeof kPrefix - 1 && strncasecmp(name.c_str(), kPrefix, sizeof kPrefix - 1) == 0) {
    name.erase(0, sizeof kPrefix - 1);
    if (!name.empty() && name[0] == '"') name.erase(0, 1);
  }
  return name.substr(0, name.find_first_of("'\">"));
}

class CBytePageScan : public CPageScan<CFileReader, u8> {
 public:
  using CPageScan::CPageScan;

  // The declared character set into the reader and `buffer`: after
  // "text/html" in the head when the head has one, else anywhere.
  void readCharset(u8* buffer) {
    const u32 textHtml = after("text/html", 0, m_headEnd);
    const bool inContentType = textHtml != kNone;
    const u32 charset = inContentType ? after("charset", textHtml, m_headEnd) : after("charset", 0, last());
    std::string name;
    if (charset != kNone) {
      u32 value = charset;
      if (inContentType && unitAt(skipBlank(charset)) != '=') {
        const u32 gt = at(">", charset, last());
        const u32 content = after("content=", charset, gt == kNone ? last() : gt);
        if (content != kNone) value = content - 1;  // at its "="
      }
      name = charsetValue(value, inContentType);
      if (!name.empty() && !m_reader.setCharset(name.c_str(), u32(name.size()))) {
        name = mendedCharset(name);
        if (!m_reader.setCharset(name.c_str(), u32(name.size()))) name.clear();
      }
    }
    if (name.empty()) {
      name = "iso-8859-1";
      m_reader.setCharset(name.c_str(), u32(name.size()));
    }
    buffer[0] = u8(name.size());
    std::memcpy(buffer + 1, name.data(), name.size());
  }

 private:
  u32 skipBlank(u32 i) { return unitAt(i) == ' ' ? i + 1 : i; }

  // The name after the equals sign at or one blank after `at`: in quotes,
  // or where `unquoted` allows it up to the next double quote; at most 30
  // characters.
  std::string charsetValue(u32 at, bool unquoted) {
    u32 i = skipBlank(at);
    if (unitAt(i) != '=') return std::string();
    i = skipBlank(i + 1);
    const u8 quote = unitAt(i);
    const bool quoted = quote == '"' || quote == '\'';
    if (!quoted && !unquoted) return std::string();
    const u8 stop = quoted ? quote : '"';
    std::string name;
    for (u32 k = quoted ? i + 1 : i; k < m_size && unitAt(k) != stop && name.size() < kMaxCharsetName; ++k) {
      name += char(unitAt(k));
    }
    return name;
  }
};

// The asset's URL, or else its POSIX path.
int locationOf(IAssetAccess* asset, std::string* location, int* isURL) {
  CuerSilentScope silent;
  CInterfacePtr<IURLAssetAccess> url;
  CXString text;
  if (asset->QueryInterface(IID_IURLAssetAccess, reinterpret_cast<void**>(&url)) == kcomSuccess && url &&
      url->getURL(&text) == kcomSuccess && !text.isEmpty()) {
    *location = text.getUTF8String();
    *isURL = 1;
    return 1;
  }
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* path = nullptr;
  if (asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess || !file ||
      file->getPathname(&path) != kcomSuccess || !path) {
    return 0;
  }
  *location = CXString(path).getUTF8String();
  uStringDispose(path);
  *isURL = 0;
  return 1;
}

// The pictures of the unchanged page into `list`; null when it shows none.
int listPictures(CFileReader& reader, IAssetAccess* asset, int isMHT, char** list) {
  *list = nullptr;
  std::string location;
  int isURL = 0;
  if (!locationOf(asset, &location, &isURL)) return 1;
  void* block = nullptr;
  if (!ommNewPtr(kPictureListBytes, &block)) return 0;
  char* pictures = static_cast<char*>(block);
  u32 capacity = kPictureListBytes;
  if (!reader.getRefPictAssets(location.c_str(), isMHT, isURL, &pictures, &capacity) || !pictures[0]) {
    ommDisposePtr(pictures);
    return 1;
  }
  *list = pictures;
  return 1;
}

bool startsUTF16(IDataStream* stream) {
  u64 size = 0;
  u8 mark[2] = {};
  return stream->getSize(&size) == kcomSuccess && size >= 2 && stream->setPos(0) == kcomSuccess &&
         stream->read(mark, 2) == kcomSuccess && mark[0] == 0xFF && mark[1] == 0xFE;
}

// ---- References and white space

int hexValue(u16 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The named reference at `text` (after its ampersand): its length,
// without a blank that ends it, and its unit; 0 when there is none.
u32 namedReference(const u16* text, u16* unit) {
  for (u32 i = 0; i < g_htmlEntityCount; ++i) {
    const char* const name = g_htmlEntities[i].name;
    const u32 length = u32(std::strlen(name));
    u32 k = 0;
    while (k + 1 < length && text[k] == u16(u8(name[k]))) ++k;
    if (k + 1 < length) continue;
    if (text[k] == ';' || text[k] == ' ') {
      *unit = g_htmlEntities[i].unit;
      return text[k] == ';' ? length : length - 1;
    }
  }
  return 0;
}

// The numeric reference at `text` (after its ampersand): its length and
// its code point; 0 when there is none.
u32 numericReference(const u16* text, u32* codePoint) {
  if (text[0] != '#') return 0;
  const bool hex = text[1] == 'x';
  u32 i = hex ? 2 : 1, value = 0, digits = 0;
  for (; digits < 5; ++i, ++digits) {
    const int digit = hex ? hexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + u32(digit);
  }
  if (digits == 0 || (text[i] != ';' && text[i] != ' ')) return 0;
  *codePoint = value;
  return text[i] == ';' ? i + 1 : i;
}

// Writes `codePoint` at `out`: NUL and surrogates as U+FFFD, as HTML takes
// them, and code points above the BMP as a surrogate pair.
u32 putCodePoint(u32 codePoint, u16* out) {
  if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
  if (codePoint <= 0xFFFF) {
    out[0] = u16(codePoint);
    return 1;
  }
  codePoint -= 0x10000;
  out[0] = u16(0xD800 + (codePoint >> 10));
  out[1] = u16(0xDC00 + (codePoint & 0x3FF));
  return 2;
}

// The references of a row replaced in place (a reference is never shorter
// than what it stands for).
void replaceReferences(u16* text) {
  u16* out = text;
  for (const u16* in = text; *in;) {
    if (*in == '&') {
      u16 unit = 0;
      u32 codePoint = 0;
      if (const u32 length = namedReference(in + 1, &unit)) {
        *out++ = unit;
        in += 1 + length;
        continue;
      }
      if (const u32 length = numericReference(in + 1, &codePoint)) {
        out += putCodePoint(codePoint, out);
        in += 1 + length;
        continue;
      }
    }
    *out++ = *in++;
  }
  *out = 0;
}

void collapseWhiteSpace(u16* text) {
  u16* out = text;
  bool blank = false;
  for (const u16* in = text; *in; ++in) {
    if (CHTML_Parser::isEmptyChar(*in)) {
      blank = out != text;
      continue;
    }
    if (blank) *out++ = ' ';
    blank = false;
    *out++ = *in;
  }
  *out = 0;
}

}  // namespace

int CHTML_Parser::isEmptyChar(u16 unit) { return unit < 0x21 || unit == 0xA0 || unit == 0xAD || unit == 0x3000; }

int CHTML_Parser::parseHTML(IAssetAccess* asset, int isMHT, const tHTMLSetupValues& settings, CMetadataStrings* strings,
                            u8* charset, char** pictureList) {
  if (pictureList) *pictureList = nullptr;
  CInterfacePtr<IDataStream> stream;
  if (!asset || !strings || !charset || asset->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
  if (startsUTF16(stream)) {
    static constexpr char kUTF16[] = "utf-16";
    charset[0] = u8(sizeof kUTF16 - 1);
    std::memcpy(charset + 1, kUTF16, sizeof kUTF16 - 1);
    return parseUnicodeHTML(stream, settings, strings);
  }
  CFileReader reader;
  if (!reader.initialize(asset, stream)) return 0;
  if (pictureList && !listPictures(reader, asset, isMHT, pictureList)) return 0;
  if (isMHT) return 1;
  CBytePageScan scan(reader, strings);
  scan.cleanUp();
  scan.findHead();
  scan.readCharset(charset);
  return scan.readTitle() && scan.readMetaValues() && (!settings.addText || scan.readText(settings)) &&
         correctHTMLStrings(strings);
}

int CHTML_Parser::parseUnicodeHTML(IDataStream* stream, const tHTMLSetupValues& settings, CMetadataStrings* strings) {
  if (!stream || !strings) return 0;
  CUnicodeFileReader reader;
  if (!reader.initialize(nullptr, stream)) return 0;
  CPageScan<CUnicodeFileReader, u16> scan(reader, strings);
  scan.cleanUp();
  scan.findHead();
  return scan.readTitle() && scan.readMetaValues() && (!settings.addText || scan.readText(settings)) &&
         correctHTMLStrings(strings);
}

int CHTML_Parser::getHTMLPreview(IAssetAccess* asset, IUnknown*, IPixmap** pixmap, int, unsigned side) {
  if (!asset || !pixmap) return 0;
  *pixmap = nullptr;
  std::string location;
  int isURL = 0;
  return locationOf(asset, &location, &isURL) && CWebKitPixmap::createInstance(CXString(location.c_str()), pixmap, side);
}

int CHTML_Parser::correctHTMLStrings(CMetadataStrings* strings) {
  if (!strings) return 0;
  for (u32 row = 0; row < strings->getCount(); ++row) {
    void* text = nullptr;
    if (!strings->getIndStringPtr(row, &text) || strings->getElementWidth() != 2) continue;
    replaceReferences(static_cast<u16*>(text));
    collapseWhiteSpace(static_cast<u16*>(text));
  }
  return 1;
}
