// The binary PowerPoint reader (MSPowerPointReader.h): opening, the record
// searches and walks, the slide list, texts, fonts and linked files. The
// pictures are in PPTPictures.cpp.
//
// Every record length comes from the file: the walks keep the bytes left
// in the record they walk and never move the stream past its end (the
// streams refuse such moves), so a damaged length ends the operation with
// failure.

#include "MSPowerPointReader.h"

#include <algorithm>
#include <new>
#include <vector>

#include "CByteReader.h"

namespace {

// Searches and walks the records of one document stream, whose position is state shared by the
// methods: a search leaves it at the body of the record found, and the next search, walk or read
// starts there. initialize has to succeed first, since it opens that stream and fills the persist
// directory. Slides, masters and notes are reached by walking a list of persist atoms, looking
// each up in the directory, jumping to its container and jumping back. Handlers steer a walk by
// returning kWalkOn, kWalkStop or kWalkFailed.
constexpr unsigned short kCR = 0x000D;

// The storage takes UTF-16 names as unsigned short, which has the size of char16_t.
const unsigned short* units(const char16_t* text) { return reinterpret_cast<const unsigned short*>(text); }

u64 positionOf(IDataStream* stream) {
  u64 position = 0;
  return stream->getPos(&position) == kcomSuccess ? position : 0;
}

// Appends `text` to `out`, after CR when `out` already holds text.
void appendLine(const CXString& text, CXString* out) {
  if (!out->isEmpty()) out->append(&kCR, 1);
  out->append(text);
}

// The first `*budget` characters of `text` appended to `out`, and the
// budget reduced by as many.
void appendWithin(const CXString& text, unsigned* budget, CXString* out) {
  // With a budget of 10 and a text of 25 characters, 10 are appended and the budget becomes 0; a
  // text of 4 would leave 6.
  const u32 taken = std::min<u32>(*budget, text.length());
  u32 count = 0;
  out->append(text.getUCharPtrReadOnly(&count), taken);
  *budget -= taken;
}

}  // namespace

// ---- Opening

int CMSPowerPointReader::initialize(IStructStorage* storage) {
  m_storage = storage;
  CInterfacePtr<IDataStream> currentUser;
  tPPT_CurrentUserAtom user;
  // The order matters: the current user atom holds the offset of the newest edit, from which the
  // directory walk through the document stream starts.
  return storage && storage->openStream(units(u"Current User"), nullptr, 0, 0, &currentUser) == kcomSuccess &&
         storage->openStream(units(u"PowerPoint Document"), nullptr, 0, 0, &m_document) == kcomSuccess &&
         readCurrentUserAtom(currentUser, &user) && m_directory.initialize(m_document, user.currentEditOffset);
}

int CMSPowerPointReader::openPictures(IDataStream** pictures) {
  return m_storage && m_storage->openStream(units(u"Pictures"), nullptr, 0, 0, pictures) == kcomSuccess;
}

// ---- Searches and walks

int CMSPowerPointReader::getDocumentContainer(tPPT_RecordHeader* header) {
  // Leaves the stream just after the container's header, where a findContainer over header.length
  // can begin.
  unsigned offset = 0;
  return m_document && m_directory.getDocumentAtomOffset(&offset) && m_document->setPos(offset) == kcomSuccess &&
         readRecordHeader(m_document, header);
}

int CMSPowerPointReader::findContainer(unsigned length, unsigned short type, unsigned short instance,
                                       unsigned* bodyLength) {
  // The instance was given by the caller, so the one reported back is dropped.
  unsigned short found = 0;
  return findRecord(length, type, instance, &found, bodyLength);
}

int CMSPowerPointReader::findContainerOfAnyInstance(unsigned length, unsigned short type, unsigned short* instance,
                                                    unsigned* bodyLength) {
  // -1 accepts every instance; the caller learns which one was met.
  return findRecord(length, type, -1, instance, bodyLength);
}

// Looks through sibling records only and does not enter those it passes. `length` counts the bytes
// left in the enclosing body: from 100, a record with a body of 20 leaves 92 after its header and
// 72 after its body. On success the stream stands at the body of the match; finding none is a
// failure.
int CMSPowerPointReader::findRecord(unsigned length, unsigned short type, int instance, unsigned short* found,
                                    unsigned* bodyLength) {
  while (length >= tPPT_RecordHeader::kSize) {
    tPPT_RecordHeader header;
    if (!readRecordHeader(m_document, &header)) return 0;
    length -= tPPT_RecordHeader::kSize;
    if (header.type == type && (instance < 0 || header.instance() == instance)) {
      *found = header.instance();
      *bodyLength = header.length;
      return 1;
    }
    // Comparing first keeps the unsigned subtraction below from wrapping round.
    if (header.length > length || m_document->movePos(header.length) != kcomSuccess) return 0;
    length -= header.length;
  }
  return 0;
}

// The slide, master and notes lists share one record type and differ by instance.
int CMSPowerPointReader::findSlideList(unsigned short instance, unsigned* bodyLength) {
  tPPT_RecordHeader document;
  return getDocumentContainer(&document) && findContainer(document.length, kPPTSlideListWithText, instance, bodyLength);
}

// Calls `handle` for the records within `length` bytes. With `descend`, a container gives up only
// its header, so its children come next in the same loop: nesting is flattened in stream order
// without recursion, and the handler does not see the containers. Without it, containers go to the
// handler like other records. Returns 1 at the end or on kWalkStop, 0 on failure.
int CMSPowerPointReader::walkRecords(unsigned length, bool descend, const tRecordHandler& handle) {
  u64 left = length;
  while (left >= tPPT_RecordHeader::kSize) {
    const u64 before = positionOf(m_document);
    tPPT_RecordHeader header;
    if (!readRecordHeader(m_document, &header)) return 0;
    if (!(descend && header.isContainer())) {
      const tWalk walked = handle(header);
      if (walked != kWalkOn) return walked == kWalkStop;
      // Computed in 64 bits, so a large length from the file cannot wrap round.
      const u64 bodyEnd = before + tPPT_RecordHeader::kSize + header.length;
      // A handler may leave its body unread or partly read, and the rest is skipped here. One that
      // read further, such as a text header handler that also took the text atom behind it, is not
      // moved back.
      if (positionOf(m_document) < bodyEnd && m_document->setPos(bodyEnd) != kcomSuccess) return 0;
    }
    // Measured from the stream, so it includes what a handler read beyond its own record: a text
    // header of 8 + 4 bytes and a text atom of 8 + 20 use 40. More than what is left ends the
    // walk.
    const u64 used = positionOf(m_document) - before;
    left = used >= left ? 0 : left - used;
  }
  return 1;
}

// Runs `visit` with the stream at the header of the container the persist atom refers to. An atom
// that is too short, or an identifier the directory does not know, is a failure.
int CMSPowerPointReader::followSlidePersist(const tPPT_RecordHeader& header,
                                            const std::function<int(const tPPT_SlidePersistAtom&)>& visit) {
  tPPT_SlidePersistAtom atom;
  unsigned offset = 0;
  if (header.length < tPPT_SlidePersistAtom::kSize || !readSlidePersistAtom(m_document, &atom) ||
      !m_directory.getOffsetByRef(atom.persistIdRef, &offset)) {
    return 0;
  }
  // Taken after the atom is read, so that the surrounding walk, which measures its progress by
  // position, resumes where it was.
  const u64 back = positionOf(m_document);
  if (m_document->setPos(offset) != kcomSuccess) return 0;
  const int visited = visit(atom);
  // The position is restored even when the visit failed; either failure is reported.
  return m_document->setPos(back) == kcomSuccess && visited;
}

int CMSPowerPointReader::readTextType(const tPPT_RecordHeader& header, unsigned* textType) {
  u8 bytes[4];
  if (header.length < sizeof bytes || m_document->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  *textType = CByteReader(bytes, u64(sizeof bytes)).readLE32();
  // Moves past the remainder of the atom, so that getTextFromAtom finds the header of the next
  // record.
  return m_document->movePos(header.length - sizeof bytes) == kcomSuccess;
}

int CMSPowerPointReader::walkSlidePersists(unsigned short list,
                                           const std::function<int(const tPPT_SlidePersistAtom&)>& visit) {
  unsigned length = 0;
  return findSlideList(list, &length) && walkRecords(length, false, [&](const tPPT_RecordHeader& header) {
           // The lists hold other records between the persist atoms, such as outline texts; the
           // walk skips them.
           if (header.type != kPPTSlidePersistAtom) return kWalkOn;
           return followSlidePersist(header, visit) ? kWalkOn : kWalkFailed;
         });
}

// Expects the stream at the header of a slide or main master. Shape properties at any depth go to
// the handler, whose result steers the walk.
int CMSPowerPointReader::walkSlideOrMaster(unsigned* masterId, const tRecordHandler& handleProperties) {
  tPPT_RecordHeader container;
  if (!readRecordHeader(m_document, &container) || (container.type != kPPTSlide && container.type != kPPTMainMaster)) {
    return 0;
  }
  return walkRecords(container.length, true, [&](const tPPT_RecordHeader& header) {
    // With a null `masterId` slide atoms are passed over, so walking a master does not change the
    // identifier taken from the slides.
    if (header.type == kPPTSlideAtom && masterId) {
      tPPT_SlideAtom atom;
      if (header.length < tPPT_SlideAtom::kSize || !readSlideAtom(m_document, &atom)) return kWalkFailed;
      *masterId = atom.masterIdRef;
    } else if (header.type == kPPTShapeProperties) {
      return handleProperties(header);
    }
    return kWalkOn;
  });
}

// ---- Slides

int CMSPowerPointReader::getSlideList(CListOf<CSlide>* slides) {
  // Cleared first, so a failure leaves no slides of an earlier call, though it may leave those
  // read before it.
  slides->removeAll();
  unsigned length = 0;
  long long position = 0;
  return findSlideList(kPPTSlidesList, &length) && walkRecords(length, false, [&](const tPPT_RecordHeader& header) {
           if (header.type != kPPTSlidePersistAtom) return kWalkOn;
           tPPT_SlidePersistAtom atom;
           if (header.length < tPPT_SlidePersistAtom::kSize || !readSlidePersistAtom(m_document, &atom)) {
             return kWalkFailed;
           }
           // Positions count from 1 in list order. The atoms suffice for this, so the slide
           // containers are not visited.
           return slides->append(CSlide(int32(atom.slideId), ++position)) ? kWalkOn : kWalkFailed;
         });
}

int CMSPowerPointReader::getSlideIndex(long slideId, long* position) {
  *position = 0;
  unsigned length = 0;
  long counted = 0, found = 0;
  if (!findSlideList(kPPTSlidesList, &length) || !walkRecords(length, false, [&](const tPPT_RecordHeader& header) {
        if (header.type != kPPTSlidePersistAtom) return kWalkOn;
        tPPT_SlidePersistAtom atom;
        if (header.length < tPPT_SlidePersistAtom::kSize || !readSlidePersistAtom(m_document, &atom)) {
          return kWalkFailed;
        }
        ++counted;
        // The same conversion to a signed 32-bit value as in getSlideList, so identifiers from
        // that list match here: 0xFFFFFFFF compares as -1.
        if (long(int32(atom.slideId)) != slideId) return kWalkOn;
        found = counted;
        return kWalkStop;
      })) {
    return 0;
  }
  *position = found;
  // An identifier that is not in the list gives 0 and a position of 0, as does a failed walk.
  return found != 0;
}

// ---- Texts

int CMSPowerPointReader::getSlideText(unsigned budget, CXString* out) {
  *out = "";
  unsigned length = 0;
  if (!findSlideList(kPPTSlidesList, &length)) return 0;
  // A budget of zero succeeds with an empty text, provided the list exists.
  return budget == 0 || walkRecords(length, false, [&](const tPPT_RecordHeader& header) {
           if (header.type == kPPTSlidePersistAtom) {
             // Text inside the slide's own container is added when its persist atom is met;
             // outline texts are added as the walk reaches them, so the output follows the list.
             if (!startContainerParse(kSlideTextRule, header, &budget, out)) return kWalkFailed;
           } else if (header.type == kPPTTextHeaderAtom) {
             // Outline text: the titles and bodies the slide list holds
             // itself. Each goes on a line of its own: a text atom does not
             // end in a line break, so a body would run on from the title.
             unsigned textType = 0;
             CXString text;
             if (!readTextType(header, &textType)) return kWalkFailed;
             if (isPartOfSlideText(textType)) {
               if (!getTextFromAtom(&text)) return kWalkFailed;
               if (!text.isEmpty()) {
                 CXString piece;
                 if (!out->isEmpty()) piece.append(&kCR, 1);
                 piece.append(text);
                 // The line break is part of the piece and is charged to the budget too.
                 appendWithin(piece, &budget, out);
               }
             }
           }
           // A spent budget stops the walk with success, so a shortened text is no failure.
           return budget > 0 ? kWalkOn : kWalkStop;
         });
}

int CMSPowerPointReader::getSlideNotes(unsigned budget, CXString* out) {
  *out = "";
  unsigned length = 0;
  if (!findSlideList(kPPTNotesList, &length)) return 0;
  return budget == 0 || walkRecords(length, false, [&](const tPPT_RecordHeader& header) {
           // Unlike the slide list, texts held directly in the notes list are not gathered.
           if (header.type == kPPTSlidePersistAtom && !startContainerParse(kNotesTextRule, header, &budget, out)) {
             return kWalkFailed;
           }
           return budget > 0 ? kWalkOn : kWalkStop;
         });
}

int CMSPowerPointReader::startContainerParse(tTextRule rule, const tPPT_RecordHeader& header, unsigned* budget,
                                             CXString* out) {
  return followSlidePersist(header, [&](const tPPT_SlidePersistAtom&) {
    CXString text;
    // The whole text of the container is collected before the budget cuts it.
    if (!continueContainerParse(rule, &text)) return 0;
    if (text.isEmpty()) return 1;
    // The CR counts against the budget, so that no text passes it.
    CXString piece;
    if (!out->isEmpty()) piece.append(&kCR, 1);
    piece.append(text);
    // With text in `out`, a budget of 5 and "abcdef" as the text, the CR and "abcd" are appended
    // and the budget is 0.
    appendWithin(piece, budget, out);
    return 1;
  });
}

// Gathers the qualifying texts of one slide or notes container. A container of another type than
// the rule asks for is a failure.
int CMSPowerPointReader::continueContainerParse(tTextRule rule, CXString* text) {
  tPPT_RecordHeader container;
  if (!readRecordHeader(m_document, &container) || container.type != (rule == kSlideTextRule ? kPPTSlide : kPPTNotes)) {
    return 0;
  }
  // Half-body texts are gathered and follow the others in reverse order.
  std::vector<CXString> pending;
  // For half bodies A and B followed by another text T, the result is B, A, T: the waiting halves
  // are written in reverse just before T.
  const auto flushPending = [&] {
    for (auto half = pending.rbegin(); half != pending.rend(); ++half) appendLine(*half, text);
    pending.clear();
  };
  int walked = 0;
  try {
    walked = walkRecords(container.length, true, [&](const tPPT_RecordHeader& header) {
      if (header.type != kPPTTextHeaderAtom) return kWalkOn;
      unsigned textType = 0;
      if (!readTextType(header, &textType)) return kWalkFailed;
      const bool qualifies = rule == kSlideTextRule ? isPartOfSlideText(textType) : isPartOfSlideNotes(int(textType));
      if (!qualifies) return kWalkOn;
      CXString piece;
      if (!getTextFromAtom(&piece)) return kWalkFailed;
      if (!piece.isEmpty() && textType == kPPTTextTypeHalfBody) {
        pending.push_back(piece);
      } else if (!piece.isEmpty()) {
        flushPending();
        appendLine(piece, text);
      }
      // Notes end at the first text that qualifies, even an empty one; slides go on to the end of
      // the container.
      return rule == kNotesTextRule ? kWalkStop : kWalkOn;
    });
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!walked) return 0;
  // Half bodies with no other text after them are still waiting here, including one that ended a
  // notes walk.
  flushPending();
  return 1;
}

// Reads the record at the stream position, normally the one after a text header. Any record other
// than the two text atoms is skipped with success and leaves `text` untouched, so callers pass an
// empty text and treat an empty result as no text.
int CMSPowerPointReader::getTextFromAtom(CXString* text) {
  tPPT_RecordHeader header;
  if (!readRecordHeader(m_document, &header)) return 0;
  if (header.isContainer()) return m_document->movePos(header.length) == kcomSuccess;
  if (header.type == kPPTTextCharsAtom) return readUnicodeStringFromStream(m_document, header.length, text);
  if (header.type != kPPTTextBytesAtom) return m_document->movePos(header.length) == kcomSuccess;
  // Each byte is the character of the same value.
  std::vector<unsigned char> bytes;
  if (!readRecordBytes(m_document, header.length, &bytes)) return 0;
  try {
    // The text ends at the first zero byte, or at the end of the atom when there is none.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    // Widening unsigned bytes adds no sign bits: 0xE9 becomes 0x00E9.
    const std::vector<unsigned short> widened(bytes.begin(), end);
    *text = "";
    text->append(widened.data(), u32(widened.size()));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// ---- Fonts

int CMSPowerPointReader::getFontNames(CXString* out) {
  tPPT_RecordHeader document;
  unsigned environment = 0, fonts = 0;
  // Each search begins in the body the previous one found: document, environment, font collection.
  // A missing level is a failure. `out` is not cleared, so the names follow any text it already
  // holds.
  return getDocumentContainer(&document) && findContainer(document.length, kPPTEnvironment, 0, &environment) &&
         findContainer(environment, kPPTFontCollection, 0, &fonts) &&
         walkRecords(fonts, false, [&](const tPPT_RecordHeader& header) {
           if (header.type != kPPTFontEntityAtom) return kWalkOn;
           CXString face;
           if (!readUnicodeStringFromStream(m_document, header.length, &face)) return kWalkFailed;
           if (!face.isEmpty()) appendLine(face, out);
           return kWalkOn;
         });
}

// ---- Linked files

int CMSPowerPointReader::getLinkedFiles(CListOf<CXString>* out) {
  // Stays 0 when no slide atom names a master, and the master list is then not searched. Each
  // slide atom read overwrites it.
  unsigned masterId = 0;
  if (!walkSlidePersists(kPPTSlidesList,
                         [&](const tPPT_SlidePersistAtom&) { return parseSlideContainerForLinks(out, &masterId); })) {
    return 0;
  }
  return masterId == 0 || walkSlidePersists(kPPTMastersList, [&](const tPPT_SlidePersistAtom& atom) {
           // Masters with another identifier count as visited without being parsed, so the walk
           // goes on.
           return atom.slideId != masterId || parseSlideContainerForLinks(out, nullptr);
         });
}

int CMSPowerPointReader::parseSlideContainerForLinks(CListOf<CXString>* out, unsigned* masterId) {
  return walkSlideOrMaster(masterId, [&](const tPPT_RecordHeader& header) {
    // Three entries of 6 bytes each make the 18 bytes read below.
    if (header.instance() != 3) return kWalkOn;
    // A linked picture: three properties, the second the file name's
    // length (property 0x105), the name after the entries.
    u8 entries[18];
    if (header.length < sizeof entries || m_document->read(entries, sizeof entries) != kcomSuccess) {
      return kWalkFailed;
    }
    CByteReader reader(entries, u64(sizeof entries));
    // Skips the first entry, so the reader stands at the second.
    reader.skip(6);
    // The low 12 bits are compared and the upper four ignored: 0xC105 matches as well as 0x0105.
    const bool isName = (reader.readLE16() & 0xFFF) == 0x105;
    // Limits the stored length to the rest of the record: with a record of 60 bytes, at most 42
    // are read as the name.
    const unsigned nameLength = std::min<unsigned>(reader.readLE32(), header.length - unsigned(sizeof entries));
    CXString name;
    if (isName && !readUnicodeStringFromStream(m_document, nameLength, &name)) return kWalkFailed;
    // Properties without a name add nothing and the walk goes on; only a failed append ends it.
    return name.isEmpty() || out->append(name) ? kWalkOn : kWalkFailed;
  });
}
