// The Word reader (MSWordReader.h): opening a document, its text parts and
// the turning of Word's special characters into plain text, chunk by chunk.
// Relies on the pieces (MSWordPieces.cpp) for characters and on the
// character properties (MSWordSymbols.cpp) for Symbol-font characters.

#include "MSWordReader.h"

#include <algorithm>
#include <cassert>

#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kBadDocument = 51012;

constexpr unsigned short kCellMark = 0x07;
constexpr unsigned short kFieldBegin = 0x13;
constexpr unsigned short kFieldSeparator = 0x14;
constexpr unsigned short kFieldEnd = 0x15;
constexpr unsigned short kSymbolCandidate = 0x28;
constexpr unsigned short kCarriageReturn = 0x0D;

const unsigned short kWordDocumentName[] = {'W', 'o', 'r', 'd', 'D', 'o', 'c', 'u', 'm', 'e', 'n', 't', 0};
const unsigned short kTableNames[2][7] = {{'0', 'T', 'a', 'b', 'l', 'e', 0}, {'1', 'T', 'a', 'b', 'l', 'e', 0}};

// Called only at field depth 0. 0x13 and 0x07 never get here because interpretChar handles them
// first. A 0x15 does arrive here after a field's result, since the depth already fell to 0 at the
// separator, and skipping it removes the mark while the result stays.
tAction actionOutsideField(unsigned short character) {
  switch (character) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x08:
    case 0x0C:
    case kFieldEnd:
      return kActionSkip;
    case 0x0B:
    case 0x0E:
    case 0x1E:
    case 0x1F:
      return kActionReplace;
    case kFieldSeparator:
      return kActionSeparatorOutsideField;
    case kSymbolCandidate:
      // An ordinary "(" has this code too, so the action only asks for a lookup; applySymbol
      // leaves the character alone when its properties set no Symbol character.
      return kActionSymbol;
    default:
      return kActionKeep;
  }
}

}  // namespace

// A stream that is absent or cannot tell its position is dropped here, so the destructor never
// sets a position that was not read. The table pointer is null for documents without a piece
// table.
CMSWordReader::CKeptPositions::CKeptPositions(const CMSWordReader& reader)
    : m_streams{reader.m_document, reader.m_table} {
  for (int i = 0; i < 2; ++i) {
    if (m_streams[i] && m_streams[i]->getPos(&m_positions[i]) != kcomSuccess) m_streams[i] = nullptr;
  }
}

CMSWordReader::CKeptPositions::~CKeptPositions() {
  for (int i = 0; i < 2; ++i) {
    if (m_streams[i]) m_streams[i]->setPos(m_positions[i]);
  }
}

int CMSWordReader::badDocument() { return uerNoError(kBadDocument); }

CMSWordReader::~CMSWordReader() {
  ommDisposePtr(m_cps);
  ommDisposePtr(m_bins);
}

// ---- Opening

int CMSWordReader::initialize(IStructStorage* storage) {
  assert(!m_document);
  if (!storage || storage->openStream(kWordDocumentName, nullptr, 0, 0, &m_document) != kcomSuccess) return 0;
  if (m_document->getSize(&m_documentSize) != kcomSuccess || m_document->setPos(0) != kcomSuccess) return 0;
  if (!readFIB(m_document, &m_fib)) return badDocument();
  const u16 flags = m_fib.get16(kFIBFlags);
  if (flags & kFIBEncrypted || m_fib.get16(kFIBnFib) <= kFIBLastRefusedVersion) return badDocument();
  // No piece table is still a success: m_table and m_cps stay null, which sends getChars to the
  // 8-bit text stream and makes printerText answer 0.
  if (m_fib.get32(kFIBfcClx + kFIBlcbAfterfc) == 0) return 1;
  const unsigned short* tableName = kTableNames[(flags & kFIBWhichTblStm) ? 1 : 0];
  if (storage->openStream(tableName, nullptr, 0, 0, &m_table) != kcomSuccess || !loadPieceTable()) {
    m_table = nullptr;
    return 0;
  }
  // Must follow the opening of the table stream. It reports nothing, so an unusable bin table does
  // not stop the document from opening.
  loadBinTable();
  return 1;
}

// ---- Text parts

u32 CMSWordReader::getCPOfFtn() const { return m_fib.get32(kFIBccpText); }
// Each part starts where the one before it ends: with ccpText 100 and ccpFtn 20, footnotes start
// at CP 100 and headers at CP 120.
u32 CMSWordReader::getCPOfHdr() const { return getCPOfFtn() + m_fib.get32(kFIBccpFtn); }
u32 CMSWordReader::getCPOfAtn() const { return getCPOfHdr() + m_fib.get32(kFIBccpHdd); }
u32 CMSWordReader::getCPOfEdn() const { return getCPOfAtn() + m_fib.get32(kFIBccpAtn); }
u32 CMSWordReader::getCPOfTxbx() const { return getCPOfEdn() + m_fib.get32(kFIBccpEdn); }
u32 CMSWordReader::getCPOfHdrTxbx() const { return getCPOfTxbx() + m_fib.get32(kFIBccpTxbx); }

// The guard object lives until extractText has returned, so both streams are set back on failure
// as well as on success.
int CMSWordReader::textPart(u32 cp, u32 count, unsigned limit, CXString* text) {
  if (!m_document) return 0;
  CKeptPositions kept(*this);
  return extractText(cp, count, limit, text);
}

// The zero test has to come first, as count - 1 would wrap to 0xFFFFFFFF. A part of count 1 holds
// just its mark and succeeds with nothing appended.
int CMSWordReader::partWithoutMark(u32 cp, u32 count, unsigned limit, CXString* text) {
  return count != 0 && textPart(cp, count - 1, limit, text);
}

int CMSWordReader::getDocumentText(unsigned limit, CXString* text) {
  const u32 count = m_fib.get32(kFIBccpText);
  return count != 0 && textPart(getCPOfMain(), count, limit, text);
}

int CMSWordReader::getDocumentFootnotes(unsigned limit, CXString* text) {
  return partWithoutMark(getCPOfFtn(), m_fib.get32(kFIBccpFtn), limit, text);
}
int CMSWordReader::getHeadersAndFooters(unsigned limit, CXString* text) {
  return partWithoutMark(getCPOfHdr(), m_fib.get32(kFIBccpHdd), limit, text);
}
int CMSWordReader::getTextAnnotations(unsigned limit, CXString* text) {
  return partWithoutMark(getCPOfAtn(), m_fib.get32(kFIBccpAtn), limit, text);
}
int CMSWordReader::getDocumentEndnotes(unsigned limit, CXString* text) {
  return partWithoutMark(getCPOfEdn(), m_fib.get32(kFIBccpEdn), limit, text);
}
int CMSWordReader::getTextBoxes(unsigned limit, CXString* text) {
  return partWithoutMark(getCPOfTxbx(), m_fib.get32(kFIBccpTxbx), limit, text);
}
int CMSWordReader::getHeaderTextBoxes(unsigned limit, CXString* text) {
  return partWithoutMark(getCPOfHdrTxbx(), m_fib.get32(kFIBccpHdrTxbx), limit, text);
}

// ---- Environments and printer data

int CMSWordReader::getCreationEnvironment(tOS* os) const {
  *os = m_fib.get8(kFIBEnvr);
  return 1;
}

int CMSWordReader::getLastSavedEnvironment(tOS* os) const {
  *os = (m_fib.get8(kFIBFlags2) & 1) ? kOSMacintosh : kOSWindows;
  return 1;
}

int CMSWordReader::printerText(u32 fcOffset, CXString* text) {
  const u32 length = m_fib.get32(fcOffset + kFIBlcbAfterfc);
  if (!m_table || length == 0) return 0;
  CKeptPositions kept(*this);
  return getDataAsString(m_table, m_fib.get32(fcOffset), length, text);
}

int CMSWordReader::getPrintDriver(CXString* text) { return printerText(kFIBfcPrDrvr, text); }
int CMSWordReader::getPortraitPrintEnvironment(CXString* text) { return printerText(kFIBfcPrEnvPort, text); }
int CMSWordReader::getLandscapePrintEnvironment(CXString* text) { return printerText(kFIBfcPrEnvLand, text); }

// ---- Special characters

int CMSWordReader::interpretChar(const unsigned short* chars, int haveNext, u32 cp, tAction* action, int* fieldDepth) {
  const unsigned short character = chars[0];
  // The second 0x07 of a row end is swallowed here before anything else looks at it; otherwise it
  // would count as a further cell end. extractText keeps the action between chunks, so this also
  // works when the pair is split.
  if (*action == kActionSkipNext) {
    *action = kActionSkip;
    return 1;
  }
  // Example: for 0x13 A 0x13 B 0x14 C 0x15 0x14 R 0x15 the depth goes 1, 2, stays 2 at the inner
  // separator, falls to 1 at the inner end and to 0 at the outer separator. Only R is kept. A
  // field without a separator closes at its 0x15 instead.
  if (*fieldDepth > 0) {
    // A separator ends only the code of the outermost field; a nested
    // field's separator leaves its code and result inside the outer code.
    if (character == kFieldBegin) {
      ++*fieldDepth;
      *action = kActionInsideField;
    } else if (character == kFieldEnd || (character == kFieldSeparator && *fieldDepth == 1)) {
      *action = *fieldDepth > 1 ? kActionInsideField : kActionFieldEnd;
      --*fieldDepth;
    } else {
      *action = kActionInsideField;
    }
    return 1;
  }
  if (character == kFieldBegin) {
    *fieldDepth = 1;
    *action = kActionFieldBegin;
    return 1;
  }
  if (character != kCellMark) {
    *action = actionOutsideField(character);
    return 1;
  }
  unsigned short next = haveNext ? chars[1] : 0;
  // The mark is the last character of its chunk, so the one behind it is fetched separately, even
  // if it lies past the range being extracted.
  if (!haveNext) {
    unsigned short* read = nullptr;
    u32* positions = nullptr;
    if (!getChars(cp + 1, 1, &read, &positions)) {
      *action = kActionCellEnd;
      return 0;
    }
    next = read[0];
    ommDisposePtr(read);
    ommDisposePtr(positions);
  }
  *action = next == kCellMark ? kActionRowEnd : kActionCellEnd;
  return 1;
}

void CMSWordReader::replaceChar(unsigned short* character, tAction action) {
  if (action != kActionReplace && action != kActionCellEnd && action != kActionRowEnd) return;
  switch (*character) {
    case kCellMark:
      *character = action == kActionRowEnd ? kCarriageReturn : ' ';
      break;
    case 0x0B:
    case 0x0E:
      *character = kCarriageReturn;
      break;
    case 0x1E:
    case 0x1F:
      *character = '-';
      break;
    default:
      break;
  }
}

// A null run means a field code is being passed over, so nothing is appended, but the run still
// restarts at `current`.
int CMSWordReader::append(unsigned limit, unsigned short** runStart, unsigned short* current, CXString* text,
                          int* stop) {
  unsigned short* start = *runStart;
  *runStart = current;
  if (!start) return 1;
  const unsigned short* end = std::find(start, current, 0);
  // Text already at or over the limit gives room 0 instead of a wrapped difference. With limit 10,
  // length 7 and a run of 5, 3 characters go in and `*stop` is set; a run that fits exactly stops
  // too.
  const u32 room = text->length() < limit ? limit - text->length() : 0;
  u32 count = u32(end - start);
  if (count >= room) {
    count = room;
    *stop = 1;
  }
  text->append(start, count);
  return 1;
}

int CMSWordReader::extractText(u32 cp, u32 count, unsigned limit, CXString* text) {
  // Text appended by this extraction only is what a stray field separator
  // takes back.
  u32 fieldEndLength = text->length();
  // Action and depth outlive the chunks, so a field or row end may span a chunk boundary.
  tAction action = kActionKeep;
  int depth = 0, stop = 0, ok = 1;
  for (u32 done = 0; ok && !stop && done < count;) {
    const u32 n = std::min(kTextChunk, count - done);
    unsigned short* chars = nullptr;
    u32* positions = nullptr;
    if (!getChars(cp + done, n, &chars, &positions)) return 0;
    // The run starts at the chunk even inside a field. The zeros skipByte writes over the field
    // code then make append find an empty run.
    unsigned short* run = chars;
    for (u32 i = 0; i < n; ++i) {
      unsigned short* current = chars + i;
      // A failure here does not leave the loop: the chunk is finished and its text appended before
      // 0 is returned.
      if (!interpretChar(current, i + 1 < n, cp + done + i, &action, &depth)) ok = 0;
      switch (action) {
        case kActionReplace:
        case kActionCellEnd:
          replaceChar(current, action);
          break;
        case kActionRowEnd:
          replaceChar(current, action);
          action = kActionSkipNext;
          break;
        case kActionSkip:
          append(limit, &run, current, text, &stop);
          run = current + 1;
          break;
        case kActionFieldBegin:
          append(limit, &run, current, text, &stop);
          // Overrides the start append has just set, so the field code cannot become part of a
          // run.
          run = nullptr;
          skipByte(current);
          break;
        case kActionInsideField:
          skipByte(current);
          break;
        case kActionFieldEnd:
          skipByte(current);
          run = current + 1;
          // Marks where the field's result begins in `text`, the point a later stray separator
          // cuts back to.
          fieldEndLength = text->length();
          break;
        case kActionSymbol:
          // Character properties are found by file position, not by CP, which is why getChars
          // delivers positions as well.
          applySymbol(positions[i], current);
          break;
        case kActionSeparatorOutsideField:
          // The pending run is dropped without being appended, and text already appended since the
          // last field end goes too: with fieldEndLength 8 and length 13, the last 5 characters
          // are removed.
          run = current + 1;
          if (text->length() > fieldEndLength) *text = text->substring(0, fieldEndLength);
          break;
        default:
          break;
      }
    }
    // Has to run before the block is freed, since the run points into it.
    append(limit, &run, chars + n, text, &stop);
    ommDisposePtr(chars);
    ommDisposePtr(positions);
    done += n;
  }
  return ok;
}
