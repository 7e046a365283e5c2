// The RTF parser (CRTFParser.h).

#include "CRTFParser.h"

#include <cassert>
#include <iterator>

#include "uerErrors.h"

namespace {

// Group states: bit 0 set, the group's text is collected; bit 1 set, it
// is a date group; the other bits tell the destinations apart.
constexpr u32 kIgnored = 0x0000;
constexpr u32 kBody = 0x0001;
constexpr u32 kSide = 0x0101;
constexpr u32 kInformation = 0x1000;
constexpr u32 kTitle = 0x1101;
constexpr u32 kSubject = 0x1201;
constexpr u32 kAuthor = 0x1301;
constexpr u32 kManager = 0x1401;
constexpr u32 kCompany = 0x1501;
constexpr u32 kOperator = 0x1601;
constexpr u32 kCategory = 0x1701;
constexpr u32 kKeywords = 0x1801;
constexpr u32 kComment = 0x1A01;
constexpr u32 kGenerator = 0x1B01;
constexpr u32 kCreationDate = 0x2002;
constexpr u32 kRevisionDate = 0x2102;
constexpr u32 kPrintDate = 0x2202;
constexpr u32 kBackupDate = 0x2302;
constexpr u32 kFontTable = 0x3000;
constexpr u32 kFontEntry = 0x3101;
constexpr u32 kPicture = 0x5000;
constexpr u32 kShapeInstance = 0x6100;

bool isTextState(u32 state) { return state & 1; }
bool isDateState(u32 state) { return state & 2; }
// Where text is ordinary content, so that a semicolon is part of it rather
// than the end of a name.
bool isContentState(u32 state) { return state == kBody || state == kSide; }

struct tWordState {
  const char* word;
  u32 state;
};

constexpr tWordState kBodyGroups[] = {
    {"footnote", kSide},         {"footerr", kSide},       {"headerr", kSide},     {"info", kInformation},
    {"generator", kGenerator},   {"fonttbl", kFontTable},  {"pict", kPicture},     {"NeXTGraphic", kPicture},
    {"shpinst", kShapeInstance}, {"stylesheet", kIgnored}, {"colortbl", kIgnored}, {"filetbl", kIgnored},
    {"fontemb", kIgnored},       {"field", kIgnored},
};

constexpr tWordState kInformationGroups[] = {
    {"title", kTitle},       {"subject", kSubject},   {"author", kAuthor},        {"manager", kManager},
    {"company", kCompany},   {"operator", kOperator}, {"category", kCategory},    {"keywords", kKeywords},
    {"comment", kComment},   {"doccomm", kComment},   {"creatim", kCreationDate}, {"revtim", kRevisionDate},
    {"printim", kPrintDate}, {"buptim", kBackupDate},
};

template <size_t N>
u32 stateOf(const tWordState (&table)[N], const std::string& word, u32 otherwise) {
  for (const tWordState& entry : table)
    if (word == entry.word) return entry.state;
  return otherwise;
}

// \fcharset to the code page of the font's text.
struct tCharsetPage {
  u8 charset;
  u16 codePage;
};

constexpr tCharsetPage kCharsetPages[] = {
    {0, 1252},   {1, 0},      {2, 42},     {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002}, {82, 1361},
    {83, 10005}, {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029}, {89, 10007}, {128, 932},  {129, 949},
    {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {179, 1256},
    {180, 1256}, {181, 1255}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
};

constexpr u32 kDefaultCodePage = 1252;
constexpr u32 kMacCodePage = 10000;
constexpr int32 kDocumentKey = -1;
constexpr u32 kWindowBytes = 4096;
constexpr size_t kStagingUnits = 1023;
constexpr size_t kMaxControlName = 30;
constexpr double kTwipsPerInch = 1440.0;
constexpr int64 kMaxParameter = int64(1) << 40;
constexpr int64 kMaxCodePageParameter = 1000000000000;

bool isBlank(u8 byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }
bool isLetter(u8 byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }
bool isDigit(u8 byte) { return byte >= '0' && byte <= '9'; }
bool endsGroupText(u8 byte) { return byte == '\\' || byte == '{' || byte == '}'; }
bool endsText(u8 byte) { return byte == ';' || endsGroupText(byte); }
bool isLineBreak(u16 unit) { return unit == '\r' || unit == '\n'; }

int hexValue(u8 byte) {
  if (isDigit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

CXString textOf(const std::u16string& units) {
  CXString text;
  text.append(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()));
  return text;
}

// A font name without a leading "@" (vertical forms of the same font) and
// without a trailing "(Script)" qualifier and the blanks before it.
std::u16string plainFontName(std::u16string name) {
  if (!name.empty() && name.front() == u'@') name.erase(0, 1);
  if (!name.empty() && name.back() == u')') {
    const size_t open = name.rfind(u'(');
    if (open != std::u16string::npos) {
      name.resize(open);
      while (!name.empty() && name.back() == u' ') name.pop_back();
    }
  }
  return name;
}

}  // namespace

CRTFParser::CRTFParser() = default;

CRTFParser::~CRTFParser() { close(); }

// ---- Reading bytes

bool CRTFParser::open(IAssetAccess* asset) {
  close();
  if (!asset || !m_loader.openStream(asset, 0, kWindowBytes)) return false;
  m_opened = true;
  unsigned long long size = 0;
  if (!m_loader.getSize(&size)) return false;
  m_size = size;
  return true;
}

void CRTFParser::close() {
  if (m_opened) m_loader.closeStream();
  m_opened = false;
}

bool CRTFParser::rewind() {
  m_window = CByteReader();
  m_windowEnd = 0;
  m_ended = m_failed = false;
  m_byte = 0;
  return advance();
}

bool CRTFParser::refill() {
  if (m_windowEnd >= m_size) return false;
  const u64 count = std::min<u64>(kWindowBytes, m_size - m_windowEnd);
  unsigned char* data = nullptr;
  if (!m_loader.setPos(m_windowEnd) || !m_loader.loadData(unsigned(count)) || !m_loader.getDataPtr(&data)) return false;
  m_window = CByteReader(data, count);
  m_windowEnd += count;
  return true;
}

bool CRTFParser::advance() {
  if (m_window.atEnd() && !refill()) {
    m_ended = true;
    return false;
  }
  m_byte = m_window.readU8();
  return true;
}

void CRTFParser::consume() {
  // Only the last byte of the data may end it, and only as a closing
  // brace: a document cut after an inner group's brace closes none of
  // the groups around it.
  const u8 consumed = m_byte;
  const bool ended = m_ended;
  if (!advance() && (consumed != '}' || ended)) m_failed = true;
}

void CRTFParser::skipBytes(u64 count) {
  const u64 position = m_windowEnd - m_window.left();
  if (count > m_size - position) {
    m_failed = true;
    return;
  }
  if (count <= m_window.left()) {
    m_window.skip(count);
  } else {
    m_window = CByteReader();
    m_windowEnd = position + count;
  }
}

// ---- Entry points

int CRTFParser::initialize(IAssetAccess* asset, int quick, int extractText, u32 textLimit) {
  m_properties = CRTFProperties();
  m_codePages.clear();
  m_fontNames.clear();
  m_units.clear();
  m_units.reserve(kStagingUnits + 1);
  m_bytes.clear();
  m_bytes.reserve(kStagingUnits + 1);
  m_date = tRTFDate();
  m_fallbackSkip = 0;
  m_lineBreak = true;
  // A document that names no character set is in the ANSI code page, as
  // RTF has it.
  setEncoding(kDefaultCodePage);
  m_extractText = extractText != 0;
  m_textLimit = textLimit;
  const bool parsed = open(asset) && (quick ? parseQuick() : parse());
  m_stoppedAt = m_windowEnd - m_window.left();
  close();
  return parsed ? 1 : 0;
}

void CRTFParser::getProperties(CRTFProperties* out) const {
  *out = m_properties;
  out->fontNames = CXString();
  for (const CXString& name : m_properties.usedFonts) {
    if (!out->fontNames.isEmpty()) out->fontNames = out->fontNames + ", ";
    out->fontNames = out->fontNames + name;
  }
  out->documentText = CXString();
  if (!m_extractText) return;
  out->documentText = m_properties.documentText;
  const CXString& side = m_properties.sideText;
  const u32 length = out->documentText.length();
  if (side.isEmpty() || (m_textLimit && length >= m_textLimit)) return;
  u32 count = side.length();
  if (m_textLimit) count = std::min(count, m_textLimit - length);
  out->documentText = out->documentText + "\r\r";
  out->documentText.append(side.getUCharPtrReadOnly(nullptr), count);
}

void CRTFParser::getDimension(double* paperWidth, double* paperHeight, double* viewWidth, double* viewHeight) const {
  if (paperWidth) *paperWidth = m_properties.paperWidth;
  if (paperHeight) *paperHeight = m_properties.paperHeight;
  if (viewWidth) *viewWidth = m_properties.viewWidth;
  if (viewHeight) *viewHeight = m_properties.viewHeight;
}

// ---- The parse

bool CRTFParser::parse() {
  if (!rewind() || m_byte != '{') return false;
  readGroup(false, kIgnored, kDocumentKey, 1, 1);
  if (m_failed) return false;
  m_properties.fixDimensions();
  return true;
}

bool CRTFParser::parseQuick() {
  if (!rewind() || m_byte != '{') return false;
  consume();
  u32 depth = 1;
  // Each page size counts 2, each margin 1: the scan ends when all eight
  // sizes have been seen.
  int budget = 8;
  while (!m_failed && budget != 0) {
    const u8 byte = m_byte;
    if (isBlank(byte) || byte == ';') {
      consume();
    } else if (byte == '{') {
      ++depth;
      consume();
    } else if (byte == '}') {
      consume();
      if (--depth == 0) break;
    } else if (byte != '\\') {
      skipText();
    } else {
      tControl word;
      readControl(&word);
      if (m_failed || word.kind != kControlWord || depth != 1 || !word.hasParameter) continue;
      const char first = word.name[0];
      if (first != 'p' && first != 'v' && first != 'm') continue;
      const bool page = word.name == "paperh" || word.name == "paperw" || word.name == "viewh" || word.name == "vieww";
      const bool margin = word.name == "margl" || word.name == "margr" || word.name == "margt" || word.name == "margb";
      if (!page && !margin) continue;
      updateDocumentProperties(word.name, word.parameter);
      budget -= page ? 2 : 1;
    }
  }
  if (m_failed) return false;
  m_properties.fixDimensions();
  return true;
}

void CRTFParser::readGroup(bool skip, u32 parentState, int32 font, u8 fallbackCount, u32 depth) {
  assert(m_byte == '{');
  if (depth > kMaxGroupDepth) return skipGroup();
  tGroup group{kIgnored, font, fallbackCount, skip};
  consume();
  while (!m_failed) {
    const u8 byte = m_byte;
    if (isBlank(byte)) {
      if (byte == ' ' && !group.skip && group.state == kBody && !m_lineBreak) addUnit(' ', group.state, group.font);
      consume();
    } else if (byte == ';' && !(isContentState(group.state) && !group.skip)) {
      consume();
    } else if (byte == '{') {
      decideByContent(&group, parentState);
      if (!group.skip) flush(group.state, group.font);
      readGroup(group.skip || group.subGroupsSkipped, group.state, group.font, group.fallbackCount, depth + 1);
      selectFontEncoding(group.font);
    } else if (byte == '}') {
      if (!group.skip) flush(group.state, group.font);
      consume();
      return;
    } else if (byte == '\\') {
      tControl word;
      readControl(&word);
      if (!m_failed) control(&group, parentState, word);
    } else {
      decideByContent(&group, parentState);
      if (isTextState(group.state) && !group.skip) {
        readText(group.state, group.font);
        m_lineBreak = false;
      } else {
        skipText();
      }
    }
  }
}

void CRTFParser::decideByContent(tGroup* group, u32 parentState) {
  // A group that begins with text or a group continues the text of its
  // parent.
  if (!group->decided && isContentState(parentState)) group->state = parentState;
  group->decided = true;
}

void CRTFParser::skipGroup() {
  u32 depth = 0;
  while (!m_failed) {
    const u8 byte = m_byte;
    if (byte == '\\') {
      tControl word;
      readControl(&word);
      continue;
    }
    consume();
    if (byte == '{') ++depth;
    if (byte == '}' && --depth == 0) return;
  }
}

void CRTFParser::control(tGroup* group, u32 parentState, const tControl& word) {
  const bool isWord = word.kind == kControlWord;
  if (isWord && word.name == "uc" && word.hasParameter) group->fallbackCount = u8(word.parameter);
  if (isWord && word.name == "f" && word.hasParameter) {
    if (parentState != kFontTable) flush(group->state, group->font);
    group->font = int32(word.parameter);
    if (parentState != kFontTable) {
      selectFontEncoding(group->font);
      const auto known = m_fontNames.find(group->font);
      if (known != m_fontNames.end()) m_properties.usedFonts.insert(known->second);
    }
  }
  if (!group->decided) {
    const bool textLike =
        word.kind == kControlHex || word.kind == kControlUnicode || (word.kind == kControlSymbol && word.name != "*");
    if (textLike) {
      decideByContent(group, parentState);
    } else {
      firstControl(group, parentState, word);
      // A paragraph mark or a special character that opens a group of body
      // text counts as it would inside it.
      if (!group->decided || !isContentState(group->state)) return;
    }
  }
  if (group->skip) return;
  if (isDateState(group->state)) {
    if (isWord) setDateValue(word.name, word.parameter);
  } else if (group->state == kInformation) {
    // Counters may also stand in the information group itself.
    if (isWord) updateInfoProperties(word.name, word.parameter);
  } else if (isTextState(group->state)) {
    textControl(group, word);
  }
}

void CRTFParser::firstControl(tGroup* group, u32 parentState, const tControl& word) {
  if (word.kind == kControlSymbol && word.name == "*") {
    group->skip = true;
    return;
  }
  group->decided = true;
  group->state = updateGroup(parentState, word.name);
  if (word.name == "ud" || group->state == kCompany || group->state == kGenerator || group->state == kShapeInstance)
    group->skip = false;
  if (word.name == "upr") group->subGroupsSkipped = true;
  if (!group->skip && group->state == kInformation)
    updateInfoProperties(word.name, word.parameter);
  else if (parentState == kIgnored && group->state == kBody && word.name == "rtf")
    m_properties.rtfVersion = u32(word.parameter);
  // Each side text starts a line of its own; the first needs no break, as
  // getProperties puts the side text after an empty line.
  if (!group->skip && group->state == kSide && parentState != kSide && !m_properties.sideText.isEmpty())
    m_properties.sideText = m_properties.sideText + "\r";
}

void CRTFParser::textControl(tGroup* group, const tControl& word) {
  switch (word.kind) {
    case kControlHex:
      if (m_fallbackSkip) {
        --m_fallbackSkip;
      } else if (word.hasParameter) {
        addByte(u8(word.parameter), group->state, group->font);
        m_lineBreak = false;
      }
      return;
    case kControlUnicode:
      addUnicodeCharToText(u16(word.parameter), group->state, group->font);
      m_fallbackSkip = group->fallbackCount;
      return;
    case kControlSymbol: {
      if (m_fallbackSkip) {
        --m_fallbackSkip;
        return;
      }
      const char symbol = word.name[0];
      if (symbol == '~' || symbol == ':')
        addUnicodeCharToText(' ', group->state, group->font);
      else if (symbol == '_')
        addUnicodeCharToText('-', group->state, group->font);
      // An escaped line break is a paragraph end.
      else if (symbol == '\r' || symbol == '\n')
        addUnicodeCharToText('\r', group->state, group->font);
      else if (symbol != '|' && symbol != '-')
        addUnicodeCharToText(u8(symbol), group->state, group->font);
      return;
    }
    case kControlWord:
      if (group->state == kBody) updateDocumentProperties(word.name, word.parameter);
      if (isContentState(group->state)) addSpecialText(word.name, group->state, group->font);
      if (group->state == kFontEntry && word.name == "fcharset") setCodepageForFont(group->font, word.parameter);
      return;
  }
}

void CRTFParser::readControl(tControl* word) {
  assert(m_byte == '\\');
  consume();
  if (m_failed) return;
  const u8 first = m_byte;
  if (first == '\'') {
    word->name = "'";
    word->kind = kControlHex;
    consume();
    for (int digit = 0; digit < 2 && !m_failed && hexValue(m_byte) >= 0; ++digit) {
      word->parameter = word->parameter * 16 + hexValue(m_byte);
      word->hasParameter = true;
      consume();
    }
    // Two hex digits end the control: what follows is text.
    return;
  }
  if (!isLetter(first)) {
    // A control symbol takes no delimiter: a blank after it is text.
    word->name.assign(1, char(first));
    word->kind = kControlSymbol;
    consume();
    return;
  }
  while (!m_failed && isLetter(m_byte)) {
    if (word->name.size() < kMaxControlName) word->name.push_back(char(m_byte));
    consume();
  }
  const bool negative = !m_failed && m_byte == '-';
  if (negative) consume();
  while (!m_failed && isDigit(m_byte)) {
    if (word->parameter < kMaxParameter) word->parameter = word->parameter * 10 + (m_byte - '0');
    word->hasParameter = true;
    consume();
  }
  if (negative) word->parameter = -word->parameter;
  word->kind = word->name == "u" ? kControlUnicode : kControlWord;
  if (!m_failed && isBlank(m_byte)) consume();
  // The data of \binN follows: N bytes, whatever they hold. The current
  // byte is the first of them.
  if (!m_failed && word->name == "bin" && word->parameter > 0) {
    // The byte after the data must exist: a brace among the data does not
    // close a group.
    skipBytes(u64(word->parameter) - 1);
    if (!m_failed && !advance()) m_failed = true;
  }
}

void CRTFParser::readText(u32 state, int32 font) {
  append8BitText(state, font);
  const bool content = isContentState(state);
  while (!m_failed && !(content ? endsGroupText(m_byte) : endsText(m_byte))) {
    const u8 byte = m_byte;
    if (m_fallbackSkip) {
      --m_fallbackSkip;
    } else if (byte >= 0x80) {
      // Bytes of the document's code page that stand in the text as they
      // are.
      addByte(byte, state, font);
    } else if (byte != '\r' && byte != '\n') {
      addUnit(byte, state, font);
    }
    consume();
  }
  if (!m_failed && m_byte == ';' && !content) consume();
}

void CRTFParser::skipText() {
  while (!m_failed && isBlank(m_byte)) consume();
  while (!m_failed && !endsText(m_byte)) consume();
  if (!m_failed && m_byte == ';') consume();
}

u32 CRTFParser::updateGroup(u32 parentState, const std::string& word) {
  switch (parentState) {
    case kIgnored:
      return word == "rtf" ? kBody : kIgnored;
    case kBody:
      return stateOf(kBodyGroups, word, kBody);
    case kSide:
      return kSide;
    case kInformation:
      return stateOf(kInformationGroups, word, kInformation);
    case kFontTable:
      return word == "f" ? kFontEntry : kIgnored;
    case kFontEntry:
      return kFontEntry;
    case kShapeInstance:
      return word == "shptxt" ? kBody : kIgnored;
    default:
      return kIgnored;
  }
}

void CRTFParser::updateInfoProperties(const std::string& word, int64 value) {
  struct tCounter {
    const char* word;
    u32 CRTFProperties::*field;
  };
  static constexpr tCounter kCounters[] = {
      {"vern", &CRTFProperties::infoVersion},
      {"nofpages", &CRTFProperties::pageCount},
      {"nofwords", &CRTFProperties::wordCount},
      {"nofchars", &CRTFProperties::charCount},
      {"nofcharsws", &CRTFProperties::charCountWithSpaces},
      {"edmins", &CRTFProperties::editingMinutes},
  };
  for (const tCounter& counter : kCounters)
    if (word == counter.word) m_properties.*counter.field = u32(value);
}

void CRTFParser::updateDocumentProperties(const std::string& word, int64 value) {
  struct tSize {
    const char* word;
    double CRTFProperties::*field;
  };
  static constexpr tSize kSizes[] = {
      {"paperh", &CRTFProperties::paperHeight}, {"paperw", &CRTFProperties::paperWidth},
      {"viewh", &CRTFProperties::viewHeight},   {"vieww", &CRTFProperties::viewWidth},
      {"margl", &CRTFProperties::marginLeft},   {"margr", &CRTFProperties::marginRight},
      {"margt", &CRTFProperties::marginTop},    {"margb", &CRTFProperties::marginBottom},
  };
  struct tCharacterSet {
    const char* word;
    u32 codePage;
  };
  static constexpr tCharacterSet kCharacterSets[] = {{"ansi", 1252}, {"mac", kMacCodePage}, {"pc", 437}, {"pca", 850}};
  for (const tCharacterSet& set : kCharacterSets) {
    if (word != set.word) continue;
    m_codePages[kDocumentKey] = set.codePage;
    setEncoding(set.codePage);
  }
  if (word == "ansicpg" && value >= 1 && value < kMaxCodePageParameter) {
    m_codePages[kDocumentKey] = u32(value);
    setEncoding(u32(value));
  }
  // A negative size is none: the defaults stand in for it.
  for (const tSize& size : kSizes)
    if (word == size.word && value >= 0) m_properties.*size.field = double(value) / kTwipsPerInch;
}

void CRTFParser::setDateValue(const std::string& word, int64 value) {
  struct tPart {
    const char* word;
    u32 tRTFDate::*field;
  };
  static constexpr tPart kParts[] = {{"yr", &tRTFDate::year},
                                     {"mo", &tRTFDate::month},
                                     {"dy", &tRTFDate::day},
                                     {"hr", &tRTFDate::hour},
                                     {"min", &tRTFDate::minute}};
  for (const tPart& part : kParts)
    if (word == part.word) m_date.*part.field = u32(value);
}

void CRTFParser::saveDate(u32 state) {
  if (state == kCreationDate) m_properties.creationDate = m_date;
  if (state == kRevisionDate) m_properties.revisionDate = m_date;
  if (state == kPrintDate) m_properties.printDate = m_date;
  if (state == kBackupDate) m_properties.backupDate = m_date;
  m_date = tRTFDate();
}

void CRTFParser::setCodepageForFont(int32 font, int64 charset) {
  for (const tCharsetPage& entry : kCharsetPages)
    if (charset == entry.charset) m_codePages[font] = entry.codePage;
}

void CRTFParser::addFont(int32 font, const CXString& name) { m_fontNames[font] = name; }

void CRTFParser::flush(u32 state, int32 font) {
  if (isDateState(state))
    saveDate(state);
  else
    saveText(state, font);
}

void CRTFParser::appendLimited(CXString* destination, const char16_t* units, u32 count) const {
  if (m_textLimit) {
    const u32 length = destination->length();
    count = length >= m_textLimit ? 0 : std::min(count, m_textLimit - length);
  }
  destination->append(reinterpret_cast<const unsigned short*>(units), count);
}

void CRTFParser::saveText(u32 state, int32 font) {
  append8BitText(state, font);
  if (m_units.empty()) return;
  CRTFProperties& p = m_properties;
  const struct {
    u32 state;
    CXString* text;
  } kTexts[] = {{kTitle, &p.title},     {kSubject, &p.subject},    {kAuthor, &p.author},     {kManager, &p.manager},
                {kCompany, &p.company}, {kOperator, &p.op},        {kCategory, &p.category}, {kKeywords, &p.keywords},
                {kComment, &p.comment}, {kGenerator, &p.generator}};
  for (const auto& text : kTexts)
    if (state == text.state)
      text.text->append(reinterpret_cast<const unsigned short*>(m_units.data()), u32(m_units.size()));
  if (state == kBody && m_extractText) appendLimited(&p.documentText, m_units.data(), u32(m_units.size()));
  if (state == kSide) appendLimited(&p.sideText, m_units.data(), u32(m_units.size()));
  if (state == kFontEntry) addFont(font, textOf(plainFontName(m_units)));
  m_units.clear();
}

void CRTFParser::append8BitText(u32 state, int32 font) {
  if (m_bytes.empty()) return;
  CXString decoded;
  {
    // A code page that ICU has no converter for leaves its bytes out.
    CuerSilentScope silent;
    decoded.setChars(m_bytes.data(), u32(m_bytes.size()), m_encoding.c_str());
  }
  m_bytes.clear();
  u32 count = 0;
  const unsigned short* units = decoded.getUCharPtrReadOnly(&count);
  CXString composed;
  if (units) composed.append(units, count, 1);
  units = composed.getUCharPtrReadOnly(&count);
  for (u32 i = 0; units && i < count; ++i) {
    m_units.push_back(units[i]);
    if (m_units.size() >= kStagingUnits) saveText(state, font);
  }
}

void CRTFParser::addUnit(u16 unit, u32 state, int32 font) {
  append8BitText(state, font);
  m_units.push_back(unit);
  if (m_units.size() >= kStagingUnits) saveText(state, font);
}

void CRTFParser::addUnicodeCharToText(u16 unit, u32 state, int32 font) {
  if (m_lineBreak && isLineBreak(unit)) return;
  addUnit(unit, state, font);
  m_lineBreak = isLineBreak(unit);
}

void CRTFParser::addByte(u8 byte, u32 state, int32 font) {
  m_bytes.push_back(char(byte));
  if (m_bytes.size() >= kStagingUnits) append8BitText(state, font);
}

void CRTFParser::addSpecialText(const std::string& word, u32 state, int32 font) {
  struct tSpecial {
    const char* word;
    u16 unit;
  };
  static constexpr tSpecial kSpecials[] = {
      {"par", '\r'},      {"line", '\r'},        {"sect", '\r'},        {"column", '\r'},   {"row", '\r'},
      {"nestrow", '\r'},  {"tab", '\t'},         {"cell", '\t'},        {"nestcell", '\t'}, {"emdash", '-'},
      {"endash", '-'},    {"emspace", ' '},      {"enspace", ' '},      {"qmspace", ' '},   {"lquote", 0x2018},
      {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2219},
  };
  if (word == "page") {
    // A page break always leaves an empty line.
    addUnicodeCharToText('\r', state, font);
    m_lineBreak = false;
    addUnicodeCharToText('\r', state, font);
    return;
  }
  for (const tSpecial& special : kSpecials)
    if (word == special.word) addUnicodeCharToText(special.unit, state, font);
}

void CRTFParser::selectFontEncoding(int32 font) {
  // A font without a character set of its own (or with the default one)
  // is in the document's code page.
  for (const int32 key : {font, kDocumentKey}) {
    const auto found = m_codePages.find(key);
    if (found != m_codePages.end() && found->second != 0) return setEncoding(found->second);
  }
  setEncoding(kDefaultCodePage);
}

void CRTFParser::setEncoding(u32 codePage) {
  m_encoding = codePage == kMacCodePage ? "mac" : "cp" + std::to_string(int32(codePage));
}
