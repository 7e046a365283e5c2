// The binary PowerPoint reader over presentations the test-only builder
// writes: opening and refusing documents, the persist directory of
// documents saved several times, the slide list, the slide and notes
// texts, font names and linked files, and the words catppt finds in the
// same files.

#include "MSPowerPointReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "PPTPictures.h"
#include "PresentationReading.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"

namespace {

using propertyset::le16;
using propertyset::le32;

// The largest unsigned value, used as a text budget that no text built here reaches.
constexpr unsigned kAll = 0xFFFFFFFF;

// The shapes go into the slide's own container, while the outline records stay a separate part of
// the page, because the format keeps outline text in the slide list. A test can so place the same
// kind of text in either spot.
PptPage slide(u32 id, const std::vector<std::string>& shapes, u32 master = kFirstMaster,
              const std::vector<std::string>& outline = {}) {
  return {id, slideContainer(master, shapes), outline};
}

PptPage master(u32 id, const std::vector<std::string>& shapes = {}) { return {id, mainMasterContainer(shapes), {}}; }

PptPage notes(u32 id, const std::vector<std::string>& shapes) { return {id, notesContainer(shapes), {}}; }

// Supplies only the master kFirstMaster. A test whose slides name another master has to set the
// masters itself, as the linked files test does.
PptPresentation slides(std::vector<PptPage> pages) {
  PptPresentation presentation;
  presentation.slides = std::move(pages);
  presentation.masters = {master(kFirstMaster)};
  return presentation;
}

// Three properties whose second, not a file name, is the length of the
// complex data that follows.
std::string threePropertiesWithoutName() {
  // The property's value must equal the byte length of the data behind the table, so it is
  // computed from the data. A reader that takes the data for a name without looking at the
  // property's identifier would report this text as a linked file.
  const std::string data = utf16(u"not a file name");
  return shapeContainer({shapeProperties({{0x0181, 0xFF00}, {0xC183, u32(data.size())}, {0x01BF, 0x10}}, data)});
}

// Replaces two bytes by two, so every offset stored elsewhere in the stream stays right.
void setU16(std::string* bytes, u32 offset, u16 value) { bytes->replace(offset, 2, le16(value)); }

// ---- Opening

TEST(PowerPointReader, OpensOnlyAnUnencryptedDocumentWithAWholeEditChain) {
  // Each record starts with eight bytes: version and instance at 0, type at 2 and length at 4. The
  // rows damage one of these at a time; a version of 0xF marks a container, which is why writing
  // 0x000F at offset 0 turns an atom into one.
  const struct {
    const char* name;
    std::function<void(PptStreams*)> damage;
    int opens;
  } rows[] = {
      {"well formed", [](PptStreams*) {}, 1},
      {"no Pictures stream", [](PptStreams* s) { s->hasPictures = false; }, 1},
      {"an encrypted document's token",
       [](PptStreams* s) { s->currentUser = currentUserAtom(s->editOffset, 0xF3D1C4DF); }, 0},
      {"no Current User stream", [](PptStreams* s) { s->hasCurrentUser = false; }, 0},
      {"no PowerPoint Document stream", [](PptStreams* s) { s->hasDocument = false; }, 0},
      {"a current user atom of another type", [](PptStreams* s) { setU16(&s->currentUser, 2, 0x0FF5); }, 0},
      {"a short current user atom", [](PptStreams* s) { s->currentUser.resize(20); }, 0},
      {"a user edit atom of another type", [](PptStreams* s) { setU16(&s->document, s->editOffset + 2, 0x0FF4); }, 0},
      {"a container where the user edit atom belongs",
       [](PptStreams* s) { setU16(&s->document, s->editOffset, 0x000F); }, 0},
      {"a persist directory of another type",
       [](PptStreams* s) { setU16(&s->document, s->directoryOffset + 2, 0x1773); }, 0},
      {"a container where the persist directory belongs",
       [](PptStreams* s) { setU16(&s->document, s->directoryOffset, 0x000F); }, 0},
      {"a current edit offset past the stream",
       [](PptStreams* s) { s->currentUser = currentUserAtom(u32(s->document.size()) + 4); }, 0},
      {"a persist directory longer than the stream",
       [](PptStreams* s) { s->document.replace(s->directoryOffset + 4, 4, le32(0x7FFFFFF0)); }, 0},
  };
  for (const auto& row : rows) {
    // The streams are built anew for each row, so that one row's damage cannot make a later row
    // fail.
    PptStreams streams = presentationStreams(slides({slide(256, {textShape(0, u"Title")})}));
    row.damage(&streams);
    EXPECT_EQ(row.opens, openPresentation(presentationFile(streams)).initialized) << row.name;
  }
}

// ---- Persist directory

// A document stream of edits, each a directory block and a user edit atom
// after it, written in order; `previous[i]` is the index of the edit
// before edit i (-1 for none) and `documents[i]` its document persist
// identifier. Answers the offset of each edit.
std::vector<u32> writeEdits(const std::vector<std::vector<u32>>& blocks, const std::vector<int>& previous,
                            const std::vector<u32>& documents, std::string* stream) {
  std::vector<u32> edits;
  // Eight bytes come first, so the first directory lies at offset 8 and not at 0, the value that
  // means "no edit before" in the links written below.
  std::string bytes = "padding!";
  for (size_t i = 0; i < blocks.size(); ++i) {
    const u32 directory = u32(bytes.size());
    bytes += persistDirectoryAtom(blocks[i]);
    edits.push_back(u32(bytes.size()));
    // The link to the edit before is still 0 here; the second loop fills it in.
    bytes += userEditAtom(0, directory, documents[i]);
  }
  // Link the chain once every edit's offset is known (previous may point
  // forward to make a loop).
  for (size_t i = 0; i < edits.size(); ++i) {
    // The link lies after the eight bytes of the record header and eight bytes of the atom's body.
    // Four bytes replace four, so the offsets collected above stay valid.
    bytes.replace(edits[i] + 8 + 8, 4, le32(previous[i] < 0 ? 0 : edits[size_t(previous[i])]));
  }
  *stream = bytes;
  return edits;
}

// What one reading of a directory gave: whether the edit chain was accepted, the entries in the
// directory's own order, and the result of looking up the document identifier, kept apart because
// it can fail on its own.
struct DirectoryRead {
  int ok = 0;
  std::vector<std::pair<unsigned, unsigned>> entries;
  unsigned documentOffset = 0;
  int documentFound = 0;
};

// Starts at the edit with index `current`, as the current user atom would name it, and follows the
// links from there. Entries and document offset are asked for even after a failed initialize, so a
// caller has to look at `ok` first.
DirectoryRead readDirectory(const std::vector<std::vector<u32>>& blocks, const std::vector<int>& previous,
                            const std::vector<u32>& documents, size_t current) {
  std::string bytes;
  const std::vector<u32> edits = writeEdits(blocks, previous, documents, &bytes);
  CMSPowerPointDirectory directory;
  DirectoryRead read;
  read.ok = directory.initialize(memoryStreamOf(bytes), edits[current]);
  for (const tPPT_DirectoryEntry& entry : directory.entries()) read.entries.push_back({entry.persistId, entry.offset});
  read.documentFound = directory.getDocumentAtomOffset(&read.documentOffset);
  return read;
}

// A block is a run of words: one holding the first identifier in its low 20 bits and a count in
// the upper 12, then that many offsets. So 1 | 3 << 20 followed by 100, 200, 250 gives identifiers
// 1, 2 and 3 those offsets.
TEST(PowerPointDirectory, ResolvesEachIdentifierToItsNewestOffset) {
  // Saved three times: identifier 1 by the first and third edit, 2 by the
  // first and second, 3 by the first only.
  const DirectoryRead read =
      readDirectory({{1 | 3 << 20, 100, 200, 250}, {2 | 1 << 20, 300}, {1 | 1 << 20, 400}}, {-1, 0, 1}, {1, 1, 2}, 2);
  ASSERT_EQ(1, read.ok);
  // The chain is walked from the newest edit back, and older entries for the same identifier are
  // kept behind the newer ones. A lookup therefore has to take the first match: 400 for identifier
  // 1, not 100.
  const std::vector<std::pair<unsigned, unsigned>> expected = {{1, 400}, {2, 300}, {1, 100}, {2, 200}, {3, 250}};
  EXPECT_EQ(expected, read.entries);
  // The newest edit names identifier 2; the older ones name 1.
  EXPECT_EQ(1, read.documentFound);
  // Identifier 2 has the offsets 300 and 200, so this value proves both that the newest edit's
  // document identifier is used and that its newest offset is taken.
  EXPECT_EQ(300u, read.documentOffset);
}

// After a count of 0 the next word is read as a new start, not as an offset. A count of 5 with two
// offsets left yields just those two, and the identifiers run on past 20 bits: 0xFFFFF is followed
// by 0x100000 and does not wrap to 0.
TEST(PowerPointDirectory, TakesEntriesAsTheirBlocksHoldThem) {
  const struct {
    const char* name;
    std::vector<u32> block;
    std::vector<std::pair<unsigned, unsigned>> entries;
  } rows[] = {
      {"count 0 adds nothing", {3 | 0 << 20, 4 | 1 << 20, 500}, {{4, 500}}},
      {"a last entry claiming more offsets than remain", {1 | 5 << 20, 10, 20}, {{1, 10}, {2, 20}}},
      {"identifiers of 20 bits and counts of 12", {0xFFFFF | 2u << 20, 7, 8}, {{0xFFFFF, 7}, {0x100000, 8}}},
      {"an empty block", {}, {}},
  };
  for (const auto& row : rows) {
    const DirectoryRead read = readDirectory({row.block}, {-1}, {1}, 0);
    EXPECT_EQ(1, read.ok) << row.name;
    EXPECT_EQ(row.entries, read.entries) << row.name;
  }
}

// Reading starts at edit 0 in each row, so the ring {2, 0, 1} goes 0, 2, 1 and back to 0. All
// blocks are well formed, which leaves the loop as the only reason to fail; a reader that did not
// notice it would never return.
TEST(PowerPointDirectory, FailsAnEditChainThatLoopsBack) {
  const struct {
    const char* name;
    std::vector<int> previous;
  } rows[] = {
      {"an edit naming itself", {0, 0}}, {"two edits naming each other", {1, 0}}, {"three edits in a ring", {2, 0, 1}}};
  for (const auto& row : rows) {
    const std::vector<std::vector<u32>> blocks(row.previous.size(), std::vector<u32>{1 | 1 << 20, 8});
    EXPECT_EQ(0, readDirectory(blocks, row.previous, std::vector<u32>(row.previous.size(), 1), 0).ok) << row.name;
  }
}

TEST(PowerPointDirectory, AnUnknownIdentifierHasNoOffset) {
  std::string bytes;
  // The directory knows identifier 5 alone, while the edit names 9 as its document. Initializing
  // still succeeds, since the document is looked up only when its offset is asked for.
  const std::vector<u32> edits = writeEdits({{5 | 1 << 20, 64}}, {-1}, {9}, &bytes);
  CMSPowerPointDirectory directory;
  ASSERT_EQ(1, directory.initialize(memoryStreamOf(bytes), edits[0]));
  unsigned offset = 77;
  EXPECT_EQ(0, directory.getOffsetByRef(6, &offset));
  EXPECT_EQ(0, directory.getDocumentAtomOffset(&offset));
  EXPECT_EQ(1, directory.getOffsetByRef(5, &offset));
  EXPECT_EQ(64u, offset);
}

// ---- Slides

TEST(PowerPointReader, ListsTheSlidesInListOrder) {
  // The identifiers are neither sorted nor consecutive, so a position can come only from the place
  // in the list. Positions start at 1.
  OpenedPresentation opened = openPresentation(slides({slide(300, {}), slide(256, {}), slide(0x80000105, {})}));
  ASSERT_EQ(1, opened.initialized);
  CListOf<CSlide> list;
  // An element put in beforehand shows that the list is replaced and not added to: the count must
  // be 3, not 4.
  ASSERT_EQ(1, list.append(CSlide(9, 9)));
  ASSERT_EQ(1, opened.reader->getSlideList(&list));
  ASSERT_EQ(3u, list.count);
  EXPECT_EQ(CSlide(300, 1), list.elements[0]);
  EXPECT_EQ(CSlide(256, 2), list.elements[1]);
  // Identifiers are signed 32-bit values.
  EXPECT_EQ(CSlide(int32(0x80000105), 3), list.elements[2]);

  const struct {
    long id;
    int found;
    long position;
  } rows[] = {{300, 1, 1}, {256, 1, 2}, {long(int32(0x80000105)), 1, 3}, {257, 0, 0}, {0, 0, 0}};
  // The cast through int32 matters where long has 64 bits: 0x80000105 must become -2147483387,
  // while a direct conversion to long would give 2147483909. For an identifier that is not found,
  // the position is set to 0 and does not keep the -1 it had.
  for (const auto& row : rows) {
    long position = -1;
    EXPECT_EQ(row.found, opened.reader->getSlideIndex(row.id, &position)) << row.id;
    EXPECT_EQ(row.position, position) << row.id;
  }
}

// ---- Texts

struct TextRow {
  const char* name;
  PptPresentation presentation;
  // Counted in characters of the result, with the CRs between texts included.
  unsigned budget;
  // Chooses getSlideNotes over getSlideText.
  bool notesText;
  int ok;
  // Compared only when the row expects success; what a failed call leaves in the text is not
  // checked.
  std::u16string text;
};

// The one slide has no shapes, so any text that comes out must be from the notes pages.
PptPresentation withNotes(std::vector<PptPage> pages) {
  PptPresentation presentation = slides({slide(256, {})});
  presentation.notes = std::move(pages);
  return presentation;
}

TEST(PowerPointReader, GathersTheTextsOfSlidesAndNotes) {
  // The length is given because the constructor without it would stop at the NUL, and "de" would
  // never reach the atom that has to be cut there.
  const std::u16string twoUnits(u"ab\0de", 5);
  // A budget of 5 over T1 and body gives two characters, one CR and then "bo"; over One and Two it
  // gives three, one CR and "T". Type 2, the notes text, is left out of slides and is the one type
  // taken from notes pages. Two type 7 texts in a row come out reversed, but keep their order with
  // a title between them.
  const TextRow rows[] = {
      {"a text bytes atom", slides({slide(256, {textBytesShape(1, "caf\xE9")})}), kAll, false, 1, u"caf\u00E9"},
      {"a text characters atom up to its NUL", slides({slide(256, {textShape(1, twoUnits)})}), kAll, false, 1, u"ab"},
      {"a budget within an outline title",
       slides({slide(256, {}, kFirstMaster, {textHeaderAtom(0), textCharsAtom(u"Hello World")})}), 5, false, 1,
       u"Hello"},
      {"a budget of 0", slides({slide(256, {textShape(0, u"Title")})}), 0, false, 1, u""},
      {"half-body texts in reverse order", slides({slide(256, {textShape(7, u"A"), textShape(7, u"B")})}), kAll, false,
       1, u"B\rA"},
      {"half-body texts after the others",
       slides({slide(256, {textShape(7, u"A"), textShape(0, u"T"), textShape(7, u"B")})}), kAll, false, 1, u"A\rT\rB"},
      {"outline texts each on its line",
       slides({slide(256, {}, kFirstMaster,
                     {textHeaderAtom(0), textCharsAtom(u"T1"), textHeaderAtom(1), textCharsAtom(u"b1")}),
               slide(257, {}, kFirstMaster, {textHeaderAtom(0), textCharsAtom(u"T2")})}),
       kAll, false, 1, u"T1\rb1\rT2"},
      {"a budget counting the CR before an outline text",
       slides({slide(256, {}, kFirstMaster,
                     {textHeaderAtom(0), textCharsAtom(u"T1"), textHeaderAtom(1), textCharsAtom(u"body")})}),
       5, false, 1, u"T1\rbo"},
      {"outline text of types that are not slide text",
       slides({slide(256, {}, kFirstMaster,
                     {textHeaderAtom(2), textCharsAtom(u"note"), textHeaderAtom(4), textCharsAtom(u"other")})}),
       kAll, false, 1, u"other"},
      {"texts of slides, each on its line",
       slides({slide(256, {textShape(0, u"One"), textShape(1, u"first")}), slide(257, {textShape(6, u"Two")})}), kAll,
       false, 1, u"One\rfirst\rTwo"},
      {"a budget across slides, counting the CR between them",
       slides({slide(256, {textShape(0, u"One")}), slide(257, {textShape(0, u"Two")})}), 5, false, 1, u"One\rT"},
      {"notes and other types left out of slides",
       slides({slide(256, {textShape(2, u"note"), textShape(3, u"x"), textShape(9, u"y"), textShape(8, u"q")})}), kAll,
       false, 1, u"q"},
      {"a slide that is a notes page", slides({{256, notesContainer({textShape(0, u"T")}), {}}}), kAll, false, 0, u""},
      {"the first notes text of each notes page",
       withNotes({notes(256, {textShape(0, u"title"), textShape(2, u"N1"), textShape(2, u"N2")}),
                  notes(257, {textShape(2, u"N3")})}),
       kAll, true, 1, u"N1\rN3"},
      {"a notes budget", withNotes({notes(256, {textShape(2, u"Notes text")})}), 5, true, 1, u"Notes"},
      {"a notes page that is a slide", withNotes({{256, slideContainer(kFirstMaster, {textShape(2, u"N")}), {}}}), kAll,
       true, 0, u""},
      {"no notes list", slides({slide(256, {textShape(2, u"N")})}), kAll, true, 0, u""},
  };
  for (const TextRow& row : rows) {
    OpenedPresentation opened = openPresentation(row.presentation);
    ASSERT_EQ(1, opened.initialized) << row.name;
    // The stale text must be gone after a success, also for the budget of 0, where the expected
    // result is empty.
    CXString text("stale");
    const int ok = row.notesText ? opened.reader->getSlideNotes(row.budget, &text)
                                 : opened.reader->getSlideText(row.budget, &text);
    EXPECT_EQ(row.ok, ok) << row.name;
    if (row.ok) {
      EXPECT_EQ(utf8(CXString(reinterpret_cast<const unsigned short*>(row.text.c_str()))), utf8(text)) << row.name;
    }
  }
}

TEST(PowerPointReader, FailsTheTextOfASlideWithoutADirectoryEntry) {
  PptStreams streams = presentationStreams(slides({slide(256, {textShape(0, u"T")})}));
  // The slide's persist atom names identifier 2; rename it 9.
  const size_t atom = streams.document.find(slidePersistAtom(2, 256));
  ASSERT_NE(std::string::npos, atom);
  streams.document.replace(atom + 8, 4, le32(9));
  OpenedPresentation opened = openPresentation(presentationFile(streams));
  // Opening still succeeds, because a slide's container is looked up only when something on the
  // slide is asked for. Both requests below must then fail as a whole and not skip the slide.
  ASSERT_EQ(1, opened.initialized);
  CXString text;
  EXPECT_EQ(0, opened.reader->getSlideText(kAll, &text));
  CListOf<CXString> files;
  EXPECT_EQ(0, opened.reader->getLinkedFiles(&files));
}

// ---- Fonts

TEST(PowerPointReader, JoinsTheFontNamesByCR) {
  // With embedded font data the collection holds records besides the names, which must not change
  // the joined text.
  for (const bool embedded : {false, true}) {
    PptPresentation presentation = slides({slide(256, {})});
    presentation.fonts = {u"Arial", u"Times New Roman"};
    presentation.embeddedFontData = embedded;
    OpenedPresentation opened = openPresentation(presentation);
    ASSERT_EQ(1, opened.initialized);
    CXString names;
    EXPECT_EQ(1, opened.reader->getFontNames(&names)) << embedded;
    EXPECT_EQ("Arial\rTimes New Roman", utf8(names)) << embedded;
  }
}

// ---- Linked files

TEST(PowerPointReader, FindsLinkedFilesOnSlidesAndTheLastSlidesMaster) {
  PptPresentation presentation;
  presentation.slides = {
      slide(256, {linkShape(u"C:\\pictures\\a.jpg"), pictureShape(1, u"embedded.png")}, kFirstMaster),
      // Three properties, none of them a file name.
      slide(257, {threePropertiesWithoutName(), linkShape(u"b.png")}, kFirstMaster + 1),
  };
  // The first master's link is left out of the expected list although slide 256 uses that master:
  // of the masters, only the one of the last slide is searched. The embedded picture's name is no
  // linked file and must not appear either.
  presentation.masters = {master(kFirstMaster, {linkShape(u"first master.png")}),
                          master(kFirstMaster + 1, {linkShape(u"last master.png")})};
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  CListOf<CXString> files;
  ASSERT_EQ(1, opened.reader->getLinkedFiles(&files));
  const std::vector<std::string> expected = {"C:\\pictures\\a.jpg", "b.png", "last master.png"};
  EXPECT_EQ(expected, textsOf(files));
}

// ---- Another reader of the same files

std::vector<std::string> wordsOf(const std::string& text) {
  // Splits at white space, to which CR belongs, so the CRs of the reader and the line ends and
  // spacing of catppt make no difference to the comparison.
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The outline text of a slide list: a text header atom, then the text.
std::vector<std::string> outline(const std::vector<std::pair<u32, std::u16string>>& texts) {
  std::vector<std::string> records;
  // The header has to come first, because it gives the type of the text that follows it.
  for (const auto& [type, text] : texts) records.insert(records.end(), {textHeaderAtom(type), textCharsAtom(text)});
  return records;
}

// catppt reads the slide text of the built files (the outline text of the
// slide list, which is what it reads) as a check that they are well
// formed, and finds the words the reader finds.
TEST(PowerPointReader, FindsTheWordsThatCatpptFinds) {
  const PptPresentation rows[] = {
      slides({slide(256, {}, kFirstMaster, outline({{0, u"Quarterly results"}, {1, u"Revenue grew by ten percent"}}))}),
      slides({slide(256, {}, kFirstMaster, outline({{0, u"First"}})),
              slide(257, {}, kFirstMaster, outline({{0, u"Second"}, {5, u"centred words"}})),
              slide(258, {}, kFirstMaster, {textHeaderAtom(1), textBytesAtom("eight bit caf\xE9")})}),
      slides({slide(256, {}, kFirstMaster, outline({{6, u"centred title"}, {4, u"other text"}}))}),
  };
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  for (size_t i = 0; i < std::size(rows); ++i) {
    const std::string file = presentationFile(rows[i]);
    // Each row gets a file name of its own, so no row can read what another one wrote.
    const std::string path = folder.writeFile("show" + std::to_string(i) + ".ppt", file);
    OpenedPresentation opened = openPresentation(file);
    ASSERT_EQ(1, opened.initialized) << i;
    CXString text;
    ASSERT_EQ(1, opened.reader->getSlideText(kAll, &text)) << i;
    std::vector<std::string> ours = wordsOf(utf8(text)), theirs;
    int status = 0;
    // Error output is joined to the text, so a complaint by catppt shows up as extra words and
    // fails the comparison. The program has to be installed, or the status check fails.
    theirs = wordsOf(commandOutput("catppt -d utf-8 '" + path + "' 2>&1", &status));
    EXPECT_EQ(0, status) << i;
    EXPECT_EQ(ours, theirs) << i;
  }
}

// ---- The fuzz target's seeds

TEST(PowerPointReader, ReadsTheSamplePresentationsWhole) {
  for (const auto& [name, presentation] : samplePresentations()) {
    OpenedPresentation opened = openPresentation(presentation);
    ASSERT_EQ(1, opened.initialized) << name;
    CMSPowerPointReader& reader = *opened.reader;
    CListOf<CSlide> list;
    EXPECT_EQ(1, reader.getSlideList(&list)) << name;
    EXPECT_EQ(presentation.slides.size(), list.count) << name;
    CXString text, names;
    EXPECT_EQ(1, reader.getSlideText(kAll, &text)) << name;
    // Only the sample called "texts" has to yield slide text; the others may be empty.
    EXPECT_FALSE(text.isEmpty() && name == "texts");
    // A presentation without notes pages has no notes list, and asking for its notes is then a
    // failure, not an empty success.
    EXPECT_EQ(!presentation.notes.empty(), reader.getSlideNotes(kAll, &text)) << name;
    EXPECT_EQ(1, reader.getFontNames(&names)) << name;
    CListOf<CXString> files, entries;
    EXPECT_EQ(1, reader.getLinkedFiles(&files)) << name;
    EXPECT_EQ(1, reader.getEmbeddedImages(0, &entries)) << name;
    // Slide identifier 0 asks for the pictures of all slides and their masters, each listed once.
    // The counts agree only while every BLIP of a sample is shown somewhere, so a new sample must
    // not carry an unused one.
    EXPECT_EQ(presentation.blips.size(), entries.count) << name;
    for (u32 i = 0; i < entries.count; ++i) {
      _GUID uid{};
      CInterfacePtr<IDataStream> picture;
      unsigned kind = 0;
      // The number in front of an entry's first colon is the BLIP's offset in the Pictures stream,
      // which is all that is needed to fetch the picture.
      EXPECT_EQ(1, reader.getPictureStream(getOffsetFromEntry(entries.elements[i]), &kind, &uid, &picture))
          << name << " " << utf8(entries.elements[i]);
    }
  }
}

}  // namespace
