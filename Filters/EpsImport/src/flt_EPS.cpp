// The EPS header parse (flt_EPS.h): the comment table, the hex-coded
// Photoshop resources and ICC profile, the XMP packet's place and the DCS
// plates. Lines come from the PostScript line reader (flt_PostScript.h);
// the Photoshop resolution resource is read by PhotoshopResources.h.

#include "flt_EPS.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "PhotoshopResources.h"
#include "flt_PostScript.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr tResultCode kFailed = tResultCode(0x80000008);
constexpr int kErrBadHeader = 37;
// The line that ends the parse, unless it scans to the end.
constexpr unsigned kLastBodyLine = 21;
constexpr double kPointsPerInch = 72;
constexpr double kFixedOne = 65536;
// The bytes at the end of the PostScript section searched for the
// trailer when the parse stops before it.
constexpr u64 kTrailerWindow = 65536;

enum class eStep { kNext, kEnd, kFail };

// The value of a line as C text, for the case-blind searches.
bool containsIgnoringCase(const u8* line, const char* word) {
  char text[256];
  memcpy(text, line + 1, line[0]);
  text[line[0]] = 0;
  return strcasestr(text, word) != nullptr;
}

bool beginsWith(const u8* line, const char* text) {
  const size_t length = strlen(text);
  return length <= line[0] && memcmp(line + 1, text, length) == 0;
}

// The hex digits at the line's start.
u32 leadingHexDigits(const u8* line) {
  u32 count = 0;
  while (count < line[0] && isxdigit(line[1 + count])) ++count;
  return count;
}

// The line begins with a pair of hex digits: data of a hex-coded block.
bool holdsHexData(const u8* line) { return leadingHexDigits(line) >= 2; }

// A literal token equals `text`.
bool literalIs(const u8* literal, const char* text) {
  const size_t length = strlen(text);
  return literal[0] == length && memcmp(literal + 1, text, length) == 0;
}

void disposeHandle(unsigned char*** handle) {
  if (*handle) ommDisposeHdl(*handle);
  *handle = nullptr;
}

// One parse of one file: the reader, the record it fills and the state
// that the comments carry from line to line.
class CEpsHeaderParse {
 public:
  CEpsHeaderParse(CPSData* reader, epsInfoRec* info) : m_reader(reader), m_info(info) {}

  tResultCode run();

 private:
  typedef eStep (CEpsHeaderParse::*tHandler)();
  struct tComment {
    const char* prefix;
    tHandler handler;
  };
  static const tComment kComments[];

  // The document's values that its header comments give (flt_EPS.h).
  enum tDocumentValue : unsigned {
    kTitleValue = 1,
    kCreatorValue = 2,
    kDateValue = 4,
    kForValue = 8,
    kPagesValue = 16,
    kBoxValue = 32,
    kFontsValue = 64,
    kCopyrightValue = 128,
  };
  enum class eSection { kHeader, kBody, kTrailer };
  static const tComment kTrailerComments[];

  bool clearRecord();
  bool readFirstLine();
  bool readNextLine();
  eStep processLine();
  // Keeps the section and the depth of embedded parts up to date with the
  // line, before the comment table sees it.
  void followStructure();
  // Whether the comment's value, the rest of the line, is the document's
  // `value`: of the header, not embedded, the first there unless
  // `replaces`; or deferred there with "(atend)" and given in the
  // trailer.
  bool isDocumentValue(tDocumentValue value, bool replaces);
  // The text of the line into `text` when it is the document's `value`
  // and not empty.
  void takeText(tDocumentValue value, u8* text);
  // The trailer's deferred values, from the end of the section: false
  // when a line cannot be read.
  bool readTrailer();
  eStep countBodyLine();
  // Reads the line after a handler's own lines: "%%+" continuations go to
  // `addName`, the first other line stays to be processed.
  eStep readContinuations(void (CEpsHeaderParse::*addName)());
  void applyPhotoshopResolution();

  eStep creator();
  eStep title();
  eStep forWhom();
  eStep creationDate();
  eStep pages();
  eStep neededResources();
  eStep boundingBox();
  eStep processColors();
  eStep imageData();
  eStep beginPhotoshop();
  eStep colorUsage();
  eStep documentPreview();
  eStep documentFonts();
  eStep customColors();
  eStep cmykColors();
  eStep beginXmlPacket();
  eStep endXmlPacket();
  eStep containsXMP();
  eStep xpacketBegin();
  eStep beginICCProfile();
  eStep documentFiles();
  eStep copyright();
  eStep cyanPlate();
  eStep plateFile();
  eStep linoCyanPlate();

  void addFont();
  void addNeededFonts();
  void addCustomColor();
  void addCMYKColor();
  void addRequiredFile();

  bool readPhotoshopData(u32 count);
  bool skipPhotoshopEnd();
  bool readICCData();

  CPSData* m_reader;
  epsInfoRec* m_info;
  u8 m_line[256] = {};
  // The start of the line in m_line.
  u64 m_lineStart = 0;
  // m_line is still to be processed: a handler read it and it is none of
  // its own.
  bool m_pending = false;
  unsigned m_bodyLines = 0;
  bool m_xmpAnnounced = false;
  u64 m_firstPlate = ~u64(0);
  eSection m_section = eSection::kHeader;
  // Embedded documents, fonts, procedure sets and files the line lies in.
  unsigned m_embedded = 0;
  bool m_trailerSeen = false;
  // Document values taken from the header, and deferred to the trailer.
  unsigned m_taken = 0;
  unsigned m_deferred = 0;
};

// The comments that open and close embedded parts.
const char* const kEmbeddedBegins[] = {"%%BeginDocument", "%%BeginResource", "%%BeginFont", "%%BeginProcSet",
                                       "%%BeginFile"};
const char* const kEmbeddedEnds[] = {"%%EndDocument", "%%EndResource", "%%EndFont", "%%EndProcSet", "%%EndFile"};

const CEpsHeaderParse::tComment CEpsHeaderParse::kComments[] = {
    {"%%Creator:", &CEpsHeaderParse::creator},
    {"%%Title:", &CEpsHeaderParse::title},
    {"%%For:", &CEpsHeaderParse::forWhom},
    {"%%CreationDate:", &CEpsHeaderParse::creationDate},
    {"%%Pages:", &CEpsHeaderParse::pages},
    {"%%DocumentNeededResources:", &CEpsHeaderParse::neededResources},
    {"%%BoundingBox:", &CEpsHeaderParse::boundingBox},
    {"%%HiResBoundingBox:", &CEpsHeaderParse::boundingBox},
    {"%%DocumentProcessColors:", &CEpsHeaderParse::processColors},
    {"%ImageData:", &CEpsHeaderParse::imageData},
    {"%BeginPhotoshop:", &CEpsHeaderParse::beginPhotoshop},
    {"%%ColorUsage:", &CEpsHeaderParse::colorUsage},
    {"%AI3_ColorUsage:", &CEpsHeaderParse::colorUsage},
    {"%%DocumentPreview:", &CEpsHeaderParse::documentPreview},
    {"%AI3_DocumentPreview:", &CEpsHeaderParse::documentPreview},
    {"%%DocumentFonts:", &CEpsHeaderParse::documentFonts},
    {"%%DocumentCustomColors:", &CEpsHeaderParse::customColors},
    {"%%CMYKProcessColor:", &CEpsHeaderParse::cmykColors},
    {"%%CMYKCustomColor:", &CEpsHeaderParse::cmykColors},
    {"%begin_xml_packet:", &CEpsHeaderParse::beginXmlPacket},
    {"%end_xml_packet", &CEpsHeaderParse::endXmlPacket},
    {"%ADO_ContainsXMP:", &CEpsHeaderParse::containsXMP},
    {"<?xpacket begin", &CEpsHeaderParse::xpacketBegin},
    {"%%BeginICCProfile:", &CEpsHeaderParse::beginICCProfile},
    {"%%DocumentFiles:", &CEpsHeaderParse::documentFiles},
    {"%ALDImageFileName:", &CEpsHeaderParse::documentFiles},
    {"%%Copyright:", &CEpsHeaderParse::copyright},
    {"%%CyanPlate:", &CEpsHeaderParse::cyanPlate},
    {"%%PlateFile:", &CEpsHeaderParse::plateFile},
    {"%LINOCyanPlate:", &CEpsHeaderParse::linoCyanPlate},
};

// The values a header may defer to the trailer.
const CEpsHeaderParse::tComment CEpsHeaderParse::kTrailerComments[] = {
    {"%%BoundingBox:", &CEpsHeaderParse::boundingBox},
    {"%%HiResBoundingBox:", &CEpsHeaderParse::boundingBox},
    {"%%Pages:", &CEpsHeaderParse::pages},
    {"%%DocumentNeededResources:", &CEpsHeaderParse::neededResources},
};

// ---- The loop

tResultCode CEpsHeaderParse::run() {
  if (!clearRecord() || !m_reader->gotoPostScriptStart() || !readFirstLine()) return kFailed;
  for (;;) {
    if (!m_pending) {
      if (m_reader->atEOF() || m_reader->getPos() >= m_firstPlate) break;
      if (!readNextLine()) return kFailed;
    }
    m_pending = false;
    const eStep step = processLine();
    if (step == eStep::kFail) return kFailed;
    if (step == eStep::kEnd) break;
  }
  if (m_deferred != 0 && !m_trailerSeen) {
    // A trailer that cannot be read leaves the deferred values unknown.
    CuerSilentScope silent;
    readTrailer();
  }
  applyPhotoshopResolution();
  return 0;
}

bool CEpsHeaderParse::clearRecord() {
  epsInfoRec& info = *m_info;
  info.width = info.height = 0;
  info.horizontalResolution = info.verticalResolution = 0;
  info.colorClass = kepsBlackAndWhite;
  info.postScriptVersion[0] = info.epsfVersion[0] = 0;
  info.dcsKind = kepsNoDCS;
  info.creator[0] = info.copyright[0] = 0;
  info.title[0] = info.forWhom[0] = info.creationDate[0] = 0;
  info.pageCount = -1;
  info.customColorCount = info.fontCount = info.requiredFileCount = 0;
  info.iccProfileName[0] = 0;
  info.colorUsage = kepsUsageUnknown;
  info.photoshopBlockOffset = info.photoshopBlockLength = 0;
  info.xmpOffset = info.xmpLength = 0;
  info.xmlBeginLineOffset = info.xmlEndLineOffset = 0;
  memset(info.plateOffset, 0, sizeof info.plateOffset);
  memset(info.plateLength, 0, sizeof info.plateLength);
  disposeHandle(&info.photoshopResources);
  unsigned char*** lists[] = {&info.customColors, &info.requiredFiles, &info.fonts, &info.iccProfile};
  for (unsigned char*** list : lists) {
    disposeHandle(list);
    if (!ommNewHdl(0, 0, list)) return false;
  }
  return true;
}

bool CEpsHeaderParse::readFirstLine() {
  if (!m_reader->readLine(m_line)) return false;
  if (!CPSData::startsWith(m_line, "%!PS-Adobe-")) {
    uerNoError(kErrBadHeader);
    return false;
  }
  version2Str(CPSData::readVersion(m_line), m_info->postScriptVersion, sizeof m_info->postScriptVersion);
  if (CPSData::startsWith(m_line, " EPSF-"))
    version2Str(CPSData::readVersion(m_line), m_info->epsfVersion, sizeof m_info->epsfVersion);
  return true;
}

bool CEpsHeaderParse::readNextLine() {
  m_lineStart = m_reader->getPos();
  return m_reader->readLine(m_line);
}

eStep CEpsHeaderParse::processLine() {
  followStructure();
  for (const tComment& comment : kComments) {
    if (CPSData::startsWith(m_line, comment.prefix)) return (this->*comment.handler)();
  }
  return countBodyLine();
}

void CEpsHeaderParse::followStructure() {
  // The header's comments are "%" and a character that is no blank; any
  // other line, the prolog, the setup, an embedded part and the first page
  // end the header.
  const bool comment = m_line[0] >= 2 && m_line[1] == '%' && m_line[2] > ' ';
  bool structural =
      beginsWith(m_line, "%%BeginProlog") || beginsWith(m_line, "%%BeginSetup") || beginsWith(m_line, "%%Page:");
  for (const char* begin : kEmbeddedBegins) {
    if (!beginsWith(m_line, begin)) continue;
    ++m_embedded;
    structural = true;
  }
  if (m_section == eSection::kHeader && (!comment || structural || beginsWith(m_line, "%%EndComments"))) {
    m_section = eSection::kBody;
  }
  for (const char* end : kEmbeddedEnds) {
    if (beginsWith(m_line, end) && m_embedded > 0) --m_embedded;
  }
  if (m_embedded == 0 && beginsWith(m_line, "%%Trailer")) {
    m_section = eSection::kTrailer;
    m_trailerSeen = true;
  }
}

bool CEpsHeaderParse::isDocumentValue(tDocumentValue value, bool replaces) {
  if (m_embedded != 0) return false;
  if (m_section == eSection::kHeader) {
    u8 rest[256];
    memcpy(rest, m_line, sizeof rest);
    CPSData::deleteBlanks(rest);
    if (CPSData::startsWith(rest, "(atend)")) {
      m_deferred |= value;
      return false;
    }
    if ((m_taken & value) && !replaces) return false;
    m_taken |= value;
    return true;
  }
  return m_section == eSection::kTrailer && (m_deferred & value) != 0;
}

bool CEpsHeaderParse::readTrailer() {
  u64 end = 0;
  if (!m_reader->getPostScriptEnd(&end)) return false;
  // The plates of a DCS 2.0 file follow the trailer of its main part.
  end = std::min(end, m_firstPlate);
  const u64 from = end > kTrailerWindow ? end - kTrailerWindow : 0;
  if (from > m_reader->getPos()) {
    if (!m_reader->setPos(from)) return false;
    m_pending = false;
  }
  // The window may begin inside an embedded part or a line; what counts
  // is behind the last "%%Trailer", which follows them.
  m_section = eSection::kBody;
  m_embedded = 0;
  while (!m_reader->atEOF() && m_reader->getPos() < end) {
    if (!m_pending && !readNextLine()) return false;
    m_pending = false;
    if (beginsWith(m_line, "%%Trailer")) {
      m_section = eSection::kTrailer;
      continue;
    }
    if (m_section != eSection::kTrailer) continue;
    for (const tComment& comment : kTrailerComments) {
      if (CPSData::startsWith(m_line, comment.prefix)) {
        if ((this->*comment.handler)() == eStep::kFail) return false;
        break;
      }
    }
  }
  return true;
}

eStep CEpsHeaderParse::countBodyLine() {
  if (beginsWith(m_line, "%") || m_info->scanToEnd) return eStep::kNext;
  // A packet announced at the start may lie deep in the body.
  if (m_xmpAnnounced && m_info->xmpLength == 0) return eStep::kNext;
  return ++m_bodyLines >= kLastBodyLine ? eStep::kEnd : eStep::kNext;
}

eStep CEpsHeaderParse::readContinuations(void (CEpsHeaderParse::*addName)()) {
  for (;;) {
    if (m_reader->atEOF()) return eStep::kEnd;
    if (!readNextLine()) return eStep::kFail;
    if (!CPSData::startsWith(m_line, "%%+")) {
      m_pending = true;
      return eStep::kNext;
    }
    (this->*addName)();
  }
}

void CEpsHeaderParse::applyPhotoshopResolution() {
  unsigned char** resources = m_info->photoshopResources;
  tPhotoshopResolution resolution = {};
  if (!resources || !photoshopGetResInfo(*resources, ommGetHdlSize(resources), &resolution)) return;
  m_info->horizontalResolution = resolution.horizontal / kFixedOne;
  m_info->verticalResolution = resolution.vertical / kFixedOne;
}

// ---- Single-line comments

void CEpsHeaderParse::takeText(tDocumentValue value, u8* text) {
  // An empty value leaves the place to a later one.
  u8 rest[256], name[256];
  memcpy(rest, m_line, sizeof rest);
  CPSData::readName(rest, name);
  if (name[0] && isDocumentValue(value, false)) memcpy(text, name, sizeof name);
}

eStep CEpsHeaderParse::creator() {
  takeText(kCreatorValue, m_info->creator);
  return eStep::kNext;
}

eStep CEpsHeaderParse::copyright() {
  takeText(kCopyrightValue, m_info->copyright);
  return eStep::kNext;
}

eStep CEpsHeaderParse::title() {
  takeText(kTitleValue, m_info->title);
  return eStep::kNext;
}

eStep CEpsHeaderParse::forWhom() {
  takeText(kForValue, m_info->forWhom);
  return eStep::kNext;
}

eStep CEpsHeaderParse::creationDate() {
  takeText(kDateValue, m_info->creationDate);
  return eStep::kNext;
}

eStep CEpsHeaderParse::pages() {
  if (!isDocumentValue(kPagesValue, false)) return eStep::kNext;
  CPSData::deleteBlanks(m_line);
  if (m_line[0] == 0 || m_line[1] < '0' || m_line[1] > '9') return eStep::kNext;
  const long count = CPSData::readLong(m_line);
  m_info->pageCount = int32(count < 0x7FFFFFFF ? count : 0x7FFFFFFF);
  return eStep::kNext;
}

eStep CEpsHeaderParse::neededResources() {
  if (isDocumentValue(kFontsValue, true)) {
    addNeededFonts();
    return readContinuations(&CEpsHeaderParse::addNeededFonts);
  }
  return eStep::kNext;
}

eStep CEpsHeaderParse::boundingBox() {
  // A later box of the header replaces an earlier one, so that the
  // high-resolution box that follows the whole points is kept.
  if (!isDocumentValue(kBoxValue, true)) return eStep::kNext;
  double box[4];
  for (double& value : box) CPSData::readDouble(m_line, &value);
  m_info->width = (box[2] - box[0]) / kPointsPerInch;
  m_info->height = (box[3] - box[1]) / kPointsPerInch;
  return eStep::kNext;
}

eStep CEpsHeaderParse::processColors() {
  if (containsIgnoringCase(m_line, "CYAN") && containsIgnoringCase(m_line, "MAGENTA") &&
      containsIgnoringCase(m_line, "YELLOW")) {
    m_info->colorClass = kepsColor;
    m_info->colorUsage = kepsUsageCMYK;
  }
  return eStep::kNext;
}

eStep CEpsHeaderParse::imageData() {
  double columns = 0, rows = 0;
  CPSData::readDouble(m_line, &columns);
  CPSData::readDouble(m_line, &rows);
  // Without a bounding box before it the page has no size to divide by.
  if (m_info->width != 0 && m_info->height != 0) {
    m_info->horizontalResolution = columns / m_info->width;
    m_info->verticalResolution = rows / m_info->height;
  }
  const long depth = CPSData::readLong(m_line);
  const long mode = CPSData::readLong(m_line);
  static const struct {
    u32 colorClass, usage;
  } kModes[] = {{kepsGreyscale, kepsUsageGrey}, {kepsColor, kepsUsageLab}, {kepsColor, kepsUsageRGB},
                {kepsColor, kepsUsageCMYK}};
  if (depth == 1) {
    m_info->colorClass = kepsBlackAndWhite;
    m_info->colorUsage = kepsUsageBitmap;
  } else if (mode >= 1 && mode <= 4) {
    m_info->colorClass = kModes[mode - 1].colorClass;
    m_info->colorUsage = kModes[mode - 1].usage;
  }
  return eStep::kNext;
}

eStep CEpsHeaderParse::colorUsage() {
  CPSData::deleteBlanks(m_line);
  if (beginsWith(m_line, "Color")) m_info->colorClass = kepsColor;
  return eStep::kNext;
}

eStep CEpsHeaderParse::documentPreview() {
  CPSData::deleteBlanks(m_line);
  if (m_info->colorClass == kepsBlackAndWhite &&
      (beginsWith(m_line, "Macintosh_ColorPic") || beginsWith(m_line, "PC_ColorTIFF")))
    m_info->colorClass = kepsGreyscale;
  return eStep::kNext;
}

eStep CEpsHeaderParse::containsXMP() {
  CPSData::deleteBlanks(m_line);
  m_xmpAnnounced = beginsWith(m_line, "MainFirst") || beginsWith(m_line, "MainLast");
  return eStep::kNext;
}

eStep CEpsHeaderParse::cyanPlate() {
  m_info->dcsKind = kepsDCS;
  return eStep::kNext;
}

eStep CEpsHeaderParse::linoCyanPlate() {
  m_info->dcsKind = kepsLinoDCS;
  return eStep::kNext;
}

eStep CEpsHeaderParse::plateFile() {
  m_info->dcsKind = kepsDCS;
  u8 name[256], kind[256];
  CPSData::readFileName(m_line, name);
  CPSData::readLiteral(m_line, kind);
  CPSData::deleteBlanks(m_line);
  if (!literalIs(kind, "EPS") || !CPSData::startsWithChar(m_line, '#')) return eStep::kNext;
  const long offset = CPSData::readLong(m_line);
  const long length = CPSData::readLong(m_line);
  if (offset < 0 || length < 0) return eStep::kNext;
  if (u64(offset) < m_firstPlate) m_firstPlate = u64(offset);
  static const char* const kPlateNames[kepsPlateCount] = {"Cyan", "Magenta", "Yellow", "Black"};
  for (unsigned plate = 0; plate < kepsPlateCount; ++plate) {
    if (!beginsWith(name, kPlateNames[plate])) continue;
    m_info->plateOffset[plate] = u64(offset);
    m_info->plateLength[plate] = u64(length);
    break;
  }
  return eStep::kNext;
}

// ---- Lists with continuation lines

void CEpsHeaderParse::addFont() {
  u8 name[256];
  CPSData::readName(m_line, name);
  m_info->fontCount += appendNameToHandle(name, m_info->fonts);
}

// A line of resources: its type, then names, all between blanks.
void CEpsHeaderParse::addNeededFonts() {
  u8 type[256];
  CPSData::readLiteral(m_line, type);
  if (!literalIs(type, "font")) return;
  for (;;) {
    u8 name[256];
    CPSData::readLiteral(m_line, name);
    if (name[0] == 0) return;
    m_info->fontCount += appendNameToHandle(name, m_info->fonts);
  }
}

void CEpsHeaderParse::addCustomColor() {
  u8 name[256];
  CPSData::readName(m_line, name);
  m_info->customColorCount += appendNameToHandle(name, m_info->customColors);
}

void CEpsHeaderParse::addCMYKColor() {
  double ink = 0;
  for (int i = 0; i < 4; ++i) CPSData::readDouble(m_line, &ink);
  addCustomColor();
}

void CEpsHeaderParse::addRequiredFile() {
  u8 name[256];
  CPSData::readFileName(m_line, name);
  m_info->requiredFileCount += appendNameToHandle(name, m_info->requiredFiles);
}

eStep CEpsHeaderParse::documentFonts() {
  // "(atend)" names no font: the trailer's line does.
  u8 rest[256];
  memcpy(rest, m_line, sizeof rest);
  CPSData::deleteBlanks(rest);
  if (!CPSData::startsWith(rest, "(atend)")) addFont();
  return readContinuations(&CEpsHeaderParse::addFont);
}

eStep CEpsHeaderParse::customColors() {
  addCustomColor();
  return readContinuations(&CEpsHeaderParse::addCustomColor);
}

eStep CEpsHeaderParse::cmykColors() {
  addCMYKColor();
  return readContinuations(&CEpsHeaderParse::addCMYKColor);
}

eStep CEpsHeaderParse::documentFiles() {
  addRequiredFile();
  return readContinuations(&CEpsHeaderParse::addRequiredFile);
}

// ---- XMP

eStep CEpsHeaderParse::beginXmlPacket() {
  m_info->xmlBeginLineOffset = m_lineStart;
  const long length = CPSData::readLong(m_line);
  m_info->xmpLength = length > 0 ? u64(length) : 0;
  m_info->xmpOffset = m_reader->getPos();
  // The packet's lines are neither comments nor body lines: the parse goes
  // on behind them, so that a packet of many lines does not end the header
  // before its "%end_xml_packet" line. A length past the end is left to the
  // readers of the packet to refuse.
  unsigned long long size = 0;
  if (m_info->xmpLength == 0 || !m_reader->getSize(&size) || m_info->xmpOffset > size ||
      m_info->xmpLength > size - m_info->xmpOffset) {
    return eStep::kNext;
  }
  return m_reader->setPos(m_info->xmpOffset + m_info->xmpLength) ? eStep::kNext : eStep::kFail;
}

eStep CEpsHeaderParse::endXmlPacket() {
  m_info->xmlEndLineOffset = m_lineStart;
  return eStep::kNext;
}

eStep CEpsHeaderParse::xpacketBegin() {
  if (!m_xmpAnnounced || m_info->xmpLength != 0) return eStep::kNext;
  const u64 behindLine = m_reader->getPos();
  // From the line's start: a short packet may end on its first line.
  if (m_reader->setPos(m_lineStart) && m_reader->skipBehind("<?xpacket end") && m_reader->skipBehind("?>")) {
    m_info->xmpOffset = m_lineStart;
    m_info->xmpLength = m_reader->getPos() - m_lineStart;
    return eStep::kNext;
  }
  m_info->xmpOffset = m_info->xmpLength = 0;
  return m_reader->setPos(behindLine) ? eStep::kNext : eStep::kFail;
}

// ---- Photoshop image resources

eStep CEpsHeaderParse::beginPhotoshop() {
  const u64 blockStart = m_lineStart;
  const long declared = CPSData::readLong(m_line);
  unsigned long long size = 0;
  m_reader->getSize(&size);
  const u64 left = size - m_reader->getPos();
  // Two hex digits a byte: a count beyond half of what is left cannot be
  // there, and must not size an allocation.
  if (declared < 0 || u64(declared) > left / 2) return eStep::kFail;
  disposeHandle(&m_info->photoshopResources);
  if (!ommNewHdl(u32(declared), 0, &m_info->photoshopResources)) return eStep::kFail;
  if (!readPhotoshopData(u32(declared)) || !skipPhotoshopEnd()) return eStep::kFail;
  m_info->photoshopBlockOffset = blockStart;
  m_info->photoshopBlockLength = m_reader->getPos() - blockStart;
  return eStep::kNext;
}

bool CEpsHeaderParse::readPhotoshopData(u32 count) {
  u8* data = *m_info->photoshopResources;
  u32 got = 0;
  while (got < count) {
    if (!readNextLine()) return false;
    if (!CPSData::startsWithChar(m_line, '%') || beginsWith(m_line, "EndPhotoshop")) break;
    CPSData::deleteBlanks(m_line);
    u32 converted = 0;
    CPSData::readHex(m_line, data + got, count - got, &converted);
    got += converted;
  }
  // Digits beyond the count on the last line read are more bytes than
  // declared.
  return got == count && !holdsHexData(m_line);
}

bool CEpsHeaderParse::skipPhotoshopEnd() {
  if (beginsWith(m_line, "EndPhotoshop") || beginsWith(m_line, "%EndPhotoshop")) return true;
  for (;;) {
    if (!readNextLine()) return false;
    if (beginsWith(m_line, "%EndPhotoshop")) return true;
    // Another data line before the end: more bytes than declared.
    if (CPSData::startsWithChar(m_line, '%')) {
      CPSData::deleteBlanks(m_line);
      if (holdsHexData(m_line)) return false;
    }
  }
}

// ---- ICC profile

eStep CEpsHeaderParse::beginICCProfile() {
  CPSData::readName(m_line, m_info->iccProfileName);
  CPSData::readLong(m_line);
  u8 encoding[256];
  CPSData::readLiteral(m_line, encoding);
  if (!literalIs(encoding, "Hex")) return eStep::kNext;
  return readICCData() ? eStep::kNext : eStep::kFail;
}

// The data lines begin with "%" and end before one that does not, or that
// begins with "%EndICCProfile" once its first "%" is gone; that line is
// processed next. Each line's leading hex digits are the profile's bytes.
bool CEpsHeaderParse::readICCData() {
  unsigned char** profile = m_info->iccProfile;
  while (!m_reader->atEOF()) {
    if (!readNextLine()) return false;
    if (!CPSData::startsWithChar(m_line, '%') || beginsWith(m_line, "%EndICCProfile")) {
      m_pending = true;
      return true;
    }
    CPSData::deleteBlanks(m_line);
    // A line holds fewer than 128 bytes: one call converts it.
    const u32 expected = ommGetHdlSize(profile) + leadingHexDigits(m_line) / 2;
    CPSData::readHex(m_line, profile);
    if (ommGetHdlSize(profile) != expected) return false;
  }
  return true;
}

void freeHandles(epsInfoRec* info) {
  unsigned char*** handles[] = {&info->customColors, &info->fonts, &info->requiredFiles, &info->iccProfile,
                                &info->photoshopResources};
  for (unsigned char*** handle : handles) disposeHandle(handle);
  info->customColorCount = info->fontCount = info->requiredFileCount = 0;
}

}  // namespace

tResultCode epsGetInfo(CPSData* reader, epsInfoRec* info) {
  const tResultCode result = CEpsHeaderParse(reader, info).run();
  if (result != 0) freeHandles(info);
  return result;
}

void epsDisposeInfo(epsInfoRec* info) {
  freeHandles(info);
  info->filterMgr = nullptr;
  info->assetStoreMgr = nullptr;
  info->assetAccess = nullptr;
}

CEpsParseScope::~CEpsParseScope() {
  epsDisposeInfo(m_record);
  m_reader->closeStream();
}

void version2Str(u16 version, u8* text, unsigned size) {
  text[0] = 0;
  if (version == 0 || size < 2) return;
  char formatted[16];
  int length = snprintf(formatted, sizeof formatted, "%x.%1.1x", version >> 8, (version >> 4) & 0xF);
  if (version & 0xF) length += snprintf(formatted + length, sizeof formatted - length, "%1.1x", version & 0xF);
  const unsigned room = size - 1 < 255 ? size - 1 : 255;
  text[0] = u8(unsigned(length) < room ? unsigned(length) : room);
  memcpy(text + 1, formatted, text[0]);
}

int appendNameToHandle(const u8* name, unsigned char** handle) {
  if (!handle || name[0] == 0) return 0;
  const u32 size = ommGetHdlSize(handle);
  // Entries of other lengths differ; comparing one of the same length
  // stays within it.
  for (u32 at = 0; at < size; at += 1u + (*handle)[at]) {
    if ((*handle)[at] == name[0] && memcmp(*handle + at + 1, name + 1, name[0]) == 0) return 0;
  }
  if (!ommResizeHdl(handle, size + name[0] + 1)) return 0;
  memcpy(*handle + size, name, name[0] + 1u);
  return 1;
}
