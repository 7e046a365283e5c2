// The Word reader over documents the test-only builder writes into compound
// files, opened through the compound-file library on the memory streams of
// the built OrvanComponents: opening and refusing documents, the text with
// its special characters, fields and Symbol characters, the text parts,
// linked files, sub-documents, environments and printer data, damaged
// documents, and the words antiword and catdoc find in the same files.

#include "MSWordReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "CompoundFileInMemory.h"
#include "SSTEntryPoints.h"
#include "TestFolder.h"
#include "WordDocumentBuilder.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNoLimit = 0xFFFFFFFF;

std::u16string bytesText(const std::string& bytes) { return std::u16string(bytes.begin(), bytes.end()); }

std::string utf8(const CXString& text) { return text.getUTF8String(); }

std::string utf8(const std::u16string& text) {
  return utf8(CXString(reinterpret_cast<const unsigned short*>(text.c_str())));
}

struct OpenedWord {
  std::unique_ptr<CMSWordReader> reader = std::make_unique<CMSWordReader>();
  int initialized = 0;
};

OpenedWord openWord(const std::string& file) {
  OpenedWord opened;
  opened.initialized = opened.reader->initialize(compoundRootOf(file));
  return opened;
}

OpenedWord openWord(const WordDocument& document) { return openWord(wordFile(document)); }

struct Text {
  int ok = 0;
  std::string text;
};

Text mainText(CMSWordReader& reader, unsigned limit = kNoLimit) {
  CXString text;
  Text got;
  got.ok = reader.getDocumentText(limit, &text);
  got.text = utf8(text);
  return got;
}

unsigned pendingError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

std::vector<std::string> listed(const CListOf<CXString>& files) {
  std::vector<std::string> names;
  for (u32 i = 0; i < files.count; ++i) names.push_back(utf8(files.elements[i]));
  return names;
}

// The little-endian value at `at`.
u32 le32At(const std::string& bytes, u64 at) {
  return u32(u8(bytes[at])) | u32(u8(bytes[at + 1])) << 8 | u32(u8(bytes[at + 2])) << 16 | u32(u8(bytes[at + 3])) << 24;
}

// ---- Opening

struct OpeningCase {
  const char* name;
  u16 nFib;
  u16 flags;
  std::u16string tableName;
  int opens;
};

void PrintTo(const OpeningCase& row, std::ostream* out) { *out << row.name; }

class WordOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(WordOpening, AcceptsOnlyUnencryptedWord97DocumentsWithTheirTableStream) {
  const OpeningCase& row = GetParam();
  WordDocument document = wordText(u"Opened\r");
  document.nFib = row.nFib;
  document.flags = row.flags;
  document.tableName = row.tableName;
  OpenedWord word = openWord(document);
  EXPECT_EQ(row.opens, word.initialized);
  if (row.opens) {
    EXPECT_EQ("Opened\r", mainText(*word.reader).text);
  }
  uerResetError();
}

INSTANTIATE_TEST_SUITE_P(Rows, WordOpening,
                         testing::Values(OpeningCase{"word6", 105, 0x0200, u"", 0},
                                         OpeningCase{"word97", 106, 0x0200, u"", 1},
                                         OpeningCase{"encrypted", 193, 0x0300, u"", 0},
                                         OpeningCase{"zeroTable", 193, 0x0000, u"0Table", 1},
                                         OpeningCase{"oneTableMissing", 193, 0x0200, u"0Table", 0},
                                         OpeningCase{"zeroTableMissing", 193, 0x0000, u"1Table", 0}),
                         [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST(WordReader, WithoutAPieceTableKeepsNoTableStream) {
  WordDocument document = wordText(u"Plain text\r");
  document.pieceTable = false;
  document.printDriver = std::string("Driver\0", 7);
  document.subDocuments = {u"sub.doc"};
  OpenedWord word = openWord(document);
  ASSERT_EQ(1, word.initialized);
  EXPECT_EQ("Plain text\r", mainText(*word.reader).text);
  CXString driver;
  CListOf<CXString> subDocuments;
  EXPECT_EQ(0, word.reader->getPrintDriver(&driver));
  EXPECT_EQ(0, word.reader->getSubDocuments(&subDocuments));
}

TEST(WordReader, PassesOverClxEntriesBeforeThePieceTable) {
  WordDocument document;
  document.pieces = {{u"first ", true}, {u"second\r", false}};
  document.clxPrefix = true;
  OpenedWord word = openWord(document);
  ASSERT_EQ(1, word.initialized);
  EXPECT_EQ("first second\r", mainText(*word.reader).text);
}

// ---- Text

struct TextCase {
  const char* name;
  WordDocument document;
  std::u16string expected;
};

WordDocument pieces(std::vector<WordPiece> list) {
  WordDocument document;
  document.pieces = std::move(list);
  return document;
}

WordDocument withSymbol(const std::u16string& text, u32 cp, u16 code) {
  WordDocument document = wordText(text);
  document.symbols.push_back({cp, cp + 1, code});
  return document;
}

WordDocument withoutPieceTable(const std::u16string& text) {
  WordDocument document = wordText(text);
  document.pieceTable = false;
  return document;
}

std::vector<TextCase> textCases() {
  const std::u16string x1020(1020, u'x');
  return {
      {"noPieceTable", withoutPieceTable(u"Plain \x80 text\r"), u"Plain \u20AC text\r"},
      // Without a table stream there are no character properties to ask.
      {"parenthesisWithoutPieceTable", withoutPieceTable(u"a(b\r"), u"a(b\r"},
      {"windows1252", wordText(bytesText("\x80\x81\x8D\x8F\x90\x9D\x93\xE9")), u"\u20AC?????\u201C\u00E9"},
      {"utf16Piece", pieces({{u"\u03A9\u03BC\u00E9\u4E2D", false}}), u"\u03A9\u03BC\u00E9\u4E2D"},
      {"threePiecesInCPOrder", pieces({{u"ab ", true}, {u"\u03A9 ", false}, {u"cd", true}}), u"ab \u03A9 cd"},
      {"tableRow",
       wordText(u"a\x07"
                u"b\x07\x07z"),
       u"a b\rz"},
      {"rowEndAcrossChunks",
       wordText(x1020 + u"a\x07"
                        u"b\x07\x07z"),
       x1020 + u"a b\rz"},
      {"replacedAndVanishing",
       wordText(u"a\x0B"
                u"b\x0E"
                u"c\x1E"
                u"d\x1F"
                u"e\x0C"
                u"f\x01g"),
       u"a\rb\rc-d-efg"},
      {"fieldResultOnly", wordText(u"see \x13 INCLUDEPICTURE \"pic.jpg\" \x14[pic]\x15 end"), u"see [pic] end"},
      {"nestedFieldWithResultInCode", wordText(u"\x13 INCLUDEPICTURE \"\x13 REF name \x14pic.jpg\x15\" \x14R\x15!"),
       u"R!"},
      {"nestedFieldWithoutResultInCode", wordText(u"\x13 A \x13 B \x15 C \x14R\x15!"), u"R!"},
      // A nested field's separator does not end the code of the field
      // around it, which has none of its own.
      {"nestedFieldWithResultInCodeWithoutResult",
       wordText(u"\x13 SET a \x13 REF b \x14"
                u"c\x15 d \x15"
                u"after"),
       u"after"},
      {"fieldWithoutResult",
       wordText(u"a\x13 PAGE \x15"
                u"b"),
       u"ab"},
      {"strayFieldSeparatorAfterField", wordText(u"keep\x13 X \x14r\x15 more\x14 after"), u"keep after"},
      {"strayFieldSeparatorWithoutField",
       wordText(u"abc\x14"
                u"def"),
       u"def"},
      {"symbolLozenge", withSymbol(u"x(y", 1, 0xF0E0), u"x\u25CAy"},
      {"symbolForAll", withSymbol(u"x(y", 1, 0xF022), u"x\u2200y"},
      {"parenthesisWithoutSymbol", withSymbol(u"x(y(", 3, 0xF0E0), u"x(y\u25CA"},
      {"symbolRunOnOtherCharacter", withSymbol(u"x)y", 1, 0xF0E0), u"x)y"},
      {"symbolWithoutEntry", withSymbol(u"x(y", 1, 0xF080), u"x\x80y"},
      {"symbolUTF16Piece",
       [] {
         WordDocument document = pieces({{u"ab", true}, {u"c(d", false}});
         document.symbols.push_back({3, 4, 0xF0E0});
         return document;
       }(),
       u"abc\u25CAd"},
  };
}

void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

class WordText : public testing::TestWithParam<TextCase> {};

TEST_P(WordText, ReadsThePlainTextOfTheMainDocument) {
  const TextCase& row = GetParam();
  OpenedWord word = openWord(row.document);
  ASSERT_EQ(1, word.initialized);
  const Text got = mainText(*word.reader);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ(utf8(row.expected), got.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, WordText, testing::ValuesIn(textCases()),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(WordReader, KeepsWithinTheLimitAfterSpecialCharacters) {
  std::u16string text =
      u"a\x0B"
      u"b\x13 X \x14"
      u"cd\x15"
      u"efghij";
  text += std::u16string(50 - text.size(), u'k');
  OpenedWord word = openWord(wordText(text));
  ASSERT_EQ(1, word.initialized);
  EXPECT_EQ("a\rbcdefghi", mainText(*word.reader, 10).text);
  EXPECT_EQ("a\rbcdefghij" + std::string(50 - 17, 'k'), mainText(*word.reader).text);
  EXPECT_EQ("", mainText(*word.reader, 0).text);
}

TEST(WordReader, StrayFieldSeparatorKeepsTextOfEarlierParts) {
  OpenedWord word =
      openWord(wordText(u"abc\x14"
                        u"def"));
  ASSERT_EQ(1, word.initialized);
  CXString text("before ");
  EXPECT_EQ(1, word.reader->getDocumentText(kNoLimit, &text));
  EXPECT_EQ("before def", utf8(text));
}

// ---- Text parts

TEST(WordReader, ReadsEachTextPartWithoutItsFinalParagraphMark) {
  const std::vector<std::u16string> parts = {u"Main\r", u"Foot\r", u"Head\r", u"Note\r", u"End\r", u"Box\r", u"HBox\r"};
  WordDocument document;
  for (int part = 0; part < kWordPartCount; ++part) {
    document.pieces.push_back({parts[part], part % 2 == 0});
    document.counts[part] = u32(parts[part].size());
  }
  OpenedWord word = openWord(document);
  ASSERT_EQ(1, word.initialized);
  using Getter = int (CMSWordReader::*)(unsigned, CXString*);
  const Getter getters[] = {&CMSWordReader::getDocumentText,      &CMSWordReader::getDocumentFootnotes,
                            &CMSWordReader::getHeadersAndFooters, &CMSWordReader::getTextAnnotations,
                            &CMSWordReader::getDocumentEndnotes,  &CMSWordReader::getTextBoxes,
                            &CMSWordReader::getHeaderTextBoxes};
  const std::vector<std::string> expected = {"Main\r", "Foot", "Head", "Note", "End", "Box", "HBox"};
  for (int part = 0; part < kWordPartCount; ++part) {
    CXString text;
    EXPECT_EQ(1, (word.reader.get()->*getters[part])(kNoLimit, &text)) << part;
    EXPECT_EQ(expected[part], utf8(text)) << part;
  }
  EXPECT_EQ(0u, word.reader->getCPOfMain());
  EXPECT_EQ(5u, word.reader->getCPOfFtn());
  EXPECT_EQ(10u, word.reader->getCPOfHdr());
  EXPECT_EQ(15u, word.reader->getCPOfAtn());
  EXPECT_EQ(20u, word.reader->getCPOfEdn());
  EXPECT_EQ(24u, word.reader->getCPOfTxbx());
  EXPECT_EQ(28u, word.reader->getCPOfHdrTxbx());
}

TEST(WordReader, APartOfCountZeroAppendsNothing) {
  WordDocument document = wordText(u"Main\rEnd\r");
  document.counts = {5, 0, 0, 0, 4, 0, 0};
  OpenedWord word = openWord(document);
  ASSERT_EQ(1, word.initialized);
  CXString text("kept");
  EXPECT_EQ(0, word.reader->getDocumentFootnotes(kNoLimit, &text));
  EXPECT_EQ(0, word.reader->getHeaderTextBoxes(kNoLimit, &text));
  EXPECT_EQ("kept", utf8(text));
  EXPECT_EQ(1, word.reader->getDocumentEndnotes(kNoLimit, &text));
  EXPECT_EQ("keptEnd", utf8(text));
}

// ---- Linked files

TEST(WordReader, ListsTheFilesOfLinkingFieldsOncePerNameInPartOrder) {
  const std::u16string main =
      u"\x13 INCLUDEPICTURE \"a.jpg\" \x14[a]\x15"
      u"\x13 INCLUDETEXT \"b.doc\" \\* MERGEFORMAT \x14[b]\x15"
      u"\x13 LINK Excel.Sheet \"c.xls\" \x14[c]\x15"
      u"\x13 EMBED Package \x15"
      u"\x13 INCLUDEPICTURE \"a.jpg\" \x14[a]\x15"
      u"\x13 REF \"x.jpg\" \x14[x]\x15"
      u"\x13 INCLUDEPICTURE \"half.jpg \x14[h]\x15\r";
  const std::u16string footnote = u"\x13 INCLUDEPICTURE \"f.png\" \x14[f]\x15\r";
  WordDocument document;
  document.pieces = {{main, true}, {footnote, false}};
  document.counts[kWordMainText] = u32(main.size());
  document.counts[kWordFootnotes] = u32(footnote.size());
  document.fields[kWordMainText] = fieldTableOf(main, {0x43, 0x44, 0x38, 0x3A, 0x43, 0x03, 0x43});
  document.fields[kWordFootnotes] = fieldTableOf(footnote, {0x43});
  OpenedWord word = openWord(document);
  ASSERT_EQ(1, word.initialized);
  CListOf<CXString> files;
  EXPECT_EQ(1, word.reader->getLinkedFiles(&files));
  const std::vector<std::string> expected = {"a.jpg", "b.doc", "c.xls", "\x13 EMBED Package ", "half.jpg ", "f.png"};
  EXPECT_EQ(expected, listed(files));
  const Text text = mainText(*word.reader);
  EXPECT_EQ("[a][b][c][a][x][h]\r", text.text);
}

TEST(WordReader, FieldCodesNameTheirFile) {
  const struct {
    const char* code;
    const char* name;
  } rows[] = {{" INCLUDEPICTURE \"pic.jpg\" \\d ", "pic.jpg"},
              {" INCLUDEPICTURE \"open.jpg", "open.jpg"},
              {" INCLUDETEXT C:\\\\doc.doc ", " INCLUDETEXT C:\\\\doc.doc "},
              {" HYPERLINK \"http://x\" ", "http://x"},
              {" REF bookmark ", ""},
              {" includepicture \"low.jpg\" ", ""}};
  for (const auto& row : rows) {
    CXString name("stale");
    EXPECT_EQ(1, CMSWordReader::getFileFromFieldCode(CXString(row.code), &name));
    EXPECT_EQ(row.name, utf8(name)) << row.code;
  }
}

// ---- Sub-documents

TEST(WordReader, ListsSubDocumentsOfWideAndEightBitTables) {
  for (bool wide : {true, false}) {
    WordDocument document = wordText(u"Master\r");
    document.subDocuments = {u"part1.doc", u"part2.doc", u"part1.doc"};
    document.wideSubDocuments = wide;
    document.subDocumentExtraBytes = wide ? 4 : 2;
    OpenedWord word = openWord(document);
    ASSERT_EQ(1, word.initialized);
    CListOf<CXString> files;
    EXPECT_EQ(1, word.reader->getSubDocuments(&files)) << wide;
    EXPECT_EQ((std::vector<std::string>{"part1.doc", "part2.doc", "part1.doc"}), listed(files)) << wide;
  }
}

TEST(WordReader, ASubDocumentTableOfCountZeroAnswersZero) {
  WordDocument document = wordText(u"Master\r");
  document.subDocuments = {u"part1.doc"};
  WordStreams streams = buildWordStreams(document);
  putLE16(streams.table, le32At(streams.document, 730) + 2, 0);
  OpenedWord word = openWord(wordFile(streams));
  ASSERT_EQ(1, word.initialized);
  CListOf<CXString> files;
  EXPECT_EQ(0, word.reader->getSubDocuments(&files));
  EXPECT_EQ(0u, files.count);
  CListOf<CXString> none;
  OpenedWord plain = openWord(wordText(u"Plain\r"));
  EXPECT_EQ(0, plain.reader->getSubDocuments(&none));
}

// ---- Environments and printer data

TEST(WordReader, ReadsEnvironmentsAndPrinterTexts) {
  WordDocument document = wordText(u"Printed\r");
  document.envr = 1;
  document.flags2 = 0x01;
  document.printDriver = std::string("winspool\0\x01\x02", 11);
  document.portraitEnvironment = "Portrait printer";
  OpenedWord word = openWord(document);
  ASSERT_EQ(1, word.initialized);
  tOS created = -1, saved = -1;
  EXPECT_EQ(1, word.reader->getCreationEnvironment(&created));
  EXPECT_EQ(1, word.reader->getLastSavedEnvironment(&saved));
  EXPECT_EQ(kOSMacintosh, created);
  EXPECT_EQ(kOSMacintosh, saved);
  CXString driver, portrait, landscape;
  EXPECT_EQ(1, word.reader->getPrintDriver(&driver));
  EXPECT_EQ(1, word.reader->getPortraitPrintEnvironment(&portrait));
  EXPECT_EQ(0, word.reader->getLandscapePrintEnvironment(&landscape));
  EXPECT_EQ("winspool", utf8(driver));
  EXPECT_EQ("Portrait printer", utf8(portrait));

  OpenedWord windows = openWord(wordText(u"Printed\r"));
  EXPECT_EQ(1, windows.reader->getCreationEnvironment(&created));
  EXPECT_EQ(1, windows.reader->getLastSavedEnvironment(&saved));
  EXPECT_EQ(kOSWindows, created);
  EXPECT_EQ(kOSWindows, saved);
}

// ---- Stream positions

// The storage of a real compound file that keeps the streams it hands out,
// so that a test sees their positions; what the reader does not call is
// not offered.
class StreamKeepingStorage : public IStructStorage {
 public:
  explicit StreamKeepingStorage(IStructStorage* root) : m_root(root) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode openStream(const unsigned short* name, void* reserved1, unsigned mode, unsigned reserved2,
                         IDataStream** stream) override {
    const tResultCode result = m_root->openStream(name, reserved1, mode, reserved2, stream);
    if (result == kcomSuccess) opened.emplace_back(*stream);
    return result;
  }
  tResultCode createStream(const unsigned short*, unsigned, unsigned, unsigned, IDataStream**) override {
    return kcomNotImplemented;
  }
  tResultCode createStorage(const unsigned short*, unsigned, unsigned, unsigned, IStructStorage**) override {
    return kcomNotImplemented;
  }
  tResultCode openStorage(const unsigned short*, IStructStorage*, unsigned, unsigned short**, unsigned,
                          IStructStorage**) override {
    return kcomNotImplemented;
  }
  tResultCode copyTo(unsigned, const _GUID*, unsigned short**, IStructStorage*) override { return kcomNotImplemented; }
  tResultCode moveElementTo(const unsigned short*, IStructStorage*, const unsigned short*, unsigned) override {
    return kcomNotImplemented;
  }
  tResultCode commit(unsigned) override { return kcomNotImplemented; }
  tResultCode revert() override { return kcomNotImplemented; }
  tResultCode enumElements(unsigned, void*, unsigned, IUnknown**) override { return kcomNotImplemented; }
  tResultCode destroyElement(const unsigned short*) override { return kcomNotImplemented; }
  tResultCode renameElement(const unsigned short*, const unsigned short*) override { return kcomNotImplemented; }
  tResultCode setElementTimes(const unsigned short*, const tSST_Filetime*, const tSST_Filetime*,
                              const tSST_Filetime*) override {
    return kcomNotImplemented;
  }
  tResultCode setClass(const _GUID&) override { return kcomNotImplemented; }
  tResultCode setStateBits(unsigned, unsigned) override { return kcomNotImplemented; }
  tResultCode stat(CStatStg*, unsigned) override { return kcomNotImplemented; }
  tResultCode getHostAsset(IAssetAccess**) override { return kcomNotImplemented; }

  std::vector<CInterfacePtr<IDataStream>> opened;

 private:
  IStructStorage* m_root;
};

TEST(WordReader, EveryReadingOperationLeavesTheStreamPositionsAsItFoundThem) {
  const std::u16string main = u"Main \x13 INCLUDEPICTURE \"a.jpg\" \x14[a]\x15(\r";
  WordDocument document;
  document.pieces = {{main, true}, {u"Foot\r", false}};
  document.counts[kWordMainText] = u32(main.size());
  document.counts[kWordFootnotes] = 5;
  document.fields[kWordMainText] = fieldTableOf(main, {0x43});
  document.symbols.push_back({u32(main.size() - 2), u32(main.size() - 1), 0xF0E0});
  document.subDocuments = {u"part.doc"};
  document.printDriver = "driver";
  const std::string file = wordFile(document);
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, stream->write(file.data(), file.size()));
  ASSERT_EQ(kcomSuccess, sstOpenStorage(stream, nullptr, 0, nullptr, 0, &root));
  StreamKeepingStorage storage(root);
  CMSWordReader reader;
  ASSERT_EQ(1, reader.initialize(&storage));
  ASSERT_EQ(2u, storage.opened.size());
  const std::vector<std::pair<const char*, std::function<int()>>> operations = {
      {"main",
       [&] {
         CXString text;
         return reader.getDocumentText(kNoLimit, &text);
       }},
      {"footnotes",
       [&] {
         CXString text;
         return reader.getDocumentFootnotes(kNoLimit, &text);
       }},
      {"linked",
       [&] {
         CListOf<CXString> files;
         return reader.getLinkedFiles(&files);
       }},
      {"subDocuments",
       [&] {
         CListOf<CXString> files;
         return reader.getSubDocuments(&files);
       }},
      {"printDriver",
       [&] {
         CXString text;
         return reader.getPrintDriver(&text);
       }},
  };
  for (const auto& [name, operation] : operations) {
    ASSERT_EQ(kcomSuccess, storage.opened[0]->setPos(7));
    ASSERT_EQ(kcomSuccess, storage.opened[1]->setPos(3));
    EXPECT_EQ(1, operation()) << name;
    u64 document = 0, table = 0;
    storage.opened[0]->getPos(&document);
    storage.opened[1]->getPos(&table);
    EXPECT_EQ(7u, document) << name;
    EXPECT_EQ(3u, table) << name;
  }
}

// ---- Maps

TEST(WordReader, MapsBytesAndSymbolCodes) {
  const u8 bytes[] = {0x41, 0x80, 0x9D, 0x9F, 0xE0, 0x22, 0x6D};
  unsigned short windows[7], symbol[7];
  EXPECT_EQ(1, CMSWordReader::getUnicode(kEncodingWindows1252, bytes, 7, windows));
  EXPECT_EQ(1, CMSWordReader::getUnicode(kEncodingSymbol, bytes, 7, symbol));
  EXPECT_EQ(0, CMSWordReader::getUnicode(2, bytes, 7, symbol));
  EXPECT_EQ((std::vector<unsigned short>{0x41, 0x20AC, '?', 0x0178, 0xE0, 0x22, 0x6D}),
            std::vector<unsigned short>(windows, windows + 7));
  EXPECT_EQ((std::vector<unsigned short>{0x0391, 0x80, 0x9D, 0x9F, 0x25CA, 0x2200, 0x00B5}),
            std::vector<unsigned short>(symbol, symbol + 7));
  const struct {
    unsigned short code, first, second;
  } rows[] = {{0x22, 0x2200, 0x2200}, {0x6D, 0x03BC, 0x00B5}, {0xA4, 0x2215, 0x2044},  {0xD2, 0x00AE, 0xF6DA},
              {0xE1, 0x003C, 0x2329}, {0xE4, 0x2122, 0xF8EA}, {0xF0, 0xF0, 0xF0},      {0x7F, 0x7F, 0x7F},
              {0xFE, 0xF8FE, 0xF8FE}, {0x1F, 0x1F, 0x1F},     {0x1041, 0x1041, 0x1041}};
  for (const auto& row : rows) {
    EXPECT_EQ(row.first, CMSWordReader::wvConvertSymbolToUnicode(row.code)) << row.code;
    EXPECT_EQ(row.second, CMSWordReader::convertSymbolToUnicode(row.code)) << row.code;
  }
}

TEST(WordReader, GivesOperandLengthsBySprmKind) {
  const struct {
    u16 sprm;
    u32 length;
  } rows[] = {{0x0835, 1}, {0x2A0C, 1}, {0x4A43, 2}, {0x6A09, 4}, {0x8840, 2}, {0xA413, 2}, {0xC601, 0}, {0xE601, 3}};
  for (const auto& row : rows) {
    u32 length = 99;
    EXPECT_EQ(1, CMSWordReader::getSPRMLength(row.sprm, &length));
    EXPECT_EQ(row.length, length) << row.sprm;
  }
}

// ---- Damaged documents

struct DamageCase {
  const char* name;
  void (*damage)(WordStreams& streams);
  // 1: the text is read and the parenthesis stays; 0: reading fails.
  int reads;
};

WordDocument symbolDocument() { return withSymbol(u"x(y\r", 1, 0xF0E0); }

std::vector<DamageCase> damageCases() {
  return {
      {"runCountPastPage", [](WordStreams& s) { s.document[s.firstPage + 511] = char(0xFF); }, 1},
      {"propertiesOffsetAtPageEnd", [](WordStreams& s) { s.document[s.firstPage + 4 * 4 + 1] = char(0xFF); }, 1},
      {"propertiesLengthPastPage",
       [](WordStreams& s) {
         const u32 offset = 2 * u8(s.document[s.firstPage + 4 * 4 + 1]);
         s.document[s.firstPage + offset] = char(0xF0);
       },
       1},
      {"variableSprmPastProperties",
       [](WordStreams& s) {
         const u32 offset = 2 * u8(s.document[s.firstPage + 4 * 4 + 1]);
         putLE16(s.document, s.firstPage + offset + 1, 0xC609);
         s.document[s.firstPage + offset + 3] = char(0x40);
       },
       1},
      {"binTablePastTableStream", [](WordStreams& s) { putLE32(s.document, 254, 0x7FFF0000); }, 1},
      {"pageNumberPastDocument", [](WordStreams& s) { putLE32(s.table, le32At(s.document, 250) + 8, 0x00FFFFFF); }, 1},
      {"cpsThatDoNotGrow", [](WordStreams& s) { putLE32(s.table, s.cpArray + 4, 0); }, 0},
      {"pieceBeyondStream", [](WordStreams& s) { putLE32(s.table, s.cpArray + 8 + 2, 0x40000000 | 0x3FFFFFF0); }, 0},
      {"utf16PieceBeyondStream", [](WordStreams& s) { putLE32(s.table, s.cpArray + 8 + 2, 0x0FFFFFF0); }, 0},
      {"cpBeyondFcMac", [](WordStreams& s) { putLE32(s.document, 28, 3); }, 0},
  };
}

void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

class WordDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(WordDamage, FailsCleanlyOrKeepsTheCharacter) {
  const DamageCase& row = GetParam();
  WordStreams streams = buildWordStreams(symbolDocument());
  row.damage(streams);
  uerResetError();
  OpenedWord word = openWord(wordFile(streams));
  ASSERT_EQ(1, word.initialized);
  const Text got = mainText(*word.reader);
  EXPECT_EQ(row.reads, got.ok);
  if (row.reads) {
    EXPECT_EQ("x(y\r", got.text);
  } else {
    EXPECT_NE(0u, pendingError());
  }
  uerResetError();
}

INSTANTIATE_TEST_SUITE_P(Rows, WordDamage, testing::ValuesIn(damageCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(WordReader, PiecesRepeatingTheSameBytesReadNoFurtherThanTheStreamHolds) {
  WordDocument document;
  document.pieces.assign(4000, WordPiece{u"abc\r", true});
  WordStreams streams = buildWordStreams(document);
  const u32 firstFc = le32At(streams.table, streams.cpArray + 4 * 4001 + 2);
  for (u32 piece = 0; piece < 4000; ++piece)
    putLE32(streams.table, streams.cpArray + 4 * 4001 + 8 * piece + 2, firstFc);
  streams.document.resize(4096);
  uerResetError();
  OpenedWord word = openWord(wordFile(streams));
  ASSERT_EQ(1, word.initialized);
  const Text got = mainText(*word.reader);
  EXPECT_EQ(0, got.ok);
  EXPECT_EQ(3 * 1024u, got.text.size());
  EXPECT_EQ(0u, got.text.find("abc\rabc\r"));
  EXPECT_NE(0u, pendingError());
}

TEST(WordReader, RefusesDamagedOpeningRecords) {
  const struct {
    const char* name;
    void (*damage)(WordStreams& streams);
  } rows[] = {
      {"shortFIB", [](WordStreams& s) { s.document.resize(897); }},
      {"clxPastTableStream", [](WordStreams& s) { putLE32(s.document, 422, 0x10000); }},
      {"clxWithoutPieceTable", [](WordStreams& s) { s.table[0] = 0x05; }},
      {"pieceTablePastStream", [](WordStreams& s) { putLE32(s.table, 1, 0x7FFFFFF0); }},
      {"pieceTableWithoutPiece", [](WordStreams& s) { putLE32(s.table, 1, 4); }},
  };
  for (const auto& row : rows) {
    WordStreams streams = buildWordStreams(wordText(u"Damaged\r"));
    row.damage(streams);
    uerResetError();
    OpenedWord word = openWord(wordFile(streams));
    EXPECT_EQ(0, word.initialized) << row.name;
    EXPECT_NE(0u, pendingError()) << row.name;
  }
}

TEST(WordReader, ReadsTheSampleDocumentsOfTheFuzzSeeds) {
  for (const auto& [name, document] : sampleWordDocuments()) {
    OpenedWord word = openWord(document);
    ASSERT_EQ(1, word.initialized) << name;
    const Text text = mainText(*word.reader);
    EXPECT_EQ(1, text.ok) << name;
    EXPECT_FALSE(text.text.empty()) << name;
    CListOf<CXString> files;
    EXPECT_EQ(1, word.reader->getLinkedFiles(&files)) << name;
  }
}

// ---- Other readers of the same files

// Neither program reads every document of several pieces as it stands:
// catdoc prints several 8-bit pieces twice over, antiword takes an 8-bit
// piece behind a UTF-16 one for UTF-16; so a row of several pieces keeps to
// UTF-16 ones, and mixed pieces are the text table's. catdoc prints field
// codes with their results; their words (`codeWords`) are left out of its
// output before the words are compared.
TEST(WordReader, FindsTheWordsThatAntiwordAndCatdocFind) {
  const struct {
    WordDocument document;
    std::vector<std::string> codeWords;
  } rows[] = {
      {wordText(u"The quick brown fox jumps over the lazy dog.\rSecond paragraph here.\r"), {}},
      {pieces({{u"Wide words only, \u00E9t\u00E9 here.\r", false}}), {}},
      {pieces({{u"Two wide ", false}, {u"pieces here.\r", false}}), {}},
      {wordText(u"Cells\r"
                u"alpha\x07"
                u"beta\x07\x07"
                u"after table\r"),
       {}},
      {wordText(u"See \x13 INCLUDEPICTURE \"pic.jpg\" \x14result\x15 end\r"), {"INCLUDEPICTURE", "pic", "jpg"}},
  };
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  for (size_t i = 0; i < std::size(rows); ++i) {
    const std::string file = wordFile(rows[i].document);
    const std::string path = folder.writeFile("doc" + std::to_string(i) + ".doc", file);
    OpenedWord word = openWord(file);
    ASSERT_EQ(1, word.initialized) << i;
    const std::vector<std::string> ours = wordsOf(mainText(*word.reader).text);
    int status = 0;
    EXPECT_EQ(ours, wordsOf(commandOutput("antiword -w 0 '" + path + "' 2>/dev/null", &status))) << i;
    EXPECT_EQ(0, status) << i;
    std::vector<std::string> catdoc = wordsOf(commandOutput("catdoc -w '" + path + "' 2>/dev/null", &status));
    EXPECT_EQ(0, status) << i;
    std::erase_if(catdoc, [&](const std::string& word) {
      return std::find(rows[i].codeWords.begin(), rows[i].codeWords.end(), word) != rows[i].codeWords.end();
    });
    EXPECT_EQ(ours, catdoc) << i;
  }
}

}  // namespace
