// The document reader's lexical rules, one table: each case is the value of
// an object of a small file, read from the start of the object's value by
// one of the reader's operations and shown as text. Then a number that
// ends with an object's bytes inside an object stream, which reads where
// one at the end of the file fails (the opening table has that case).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PdfFileWriter.h"
#include "TestFolder.h"

namespace {

// The length goes with the pointer, so a zero byte inside the text would not cut it short.
std::string bytesOf(const CPDFText& text) {
  return std::string(reinterpret_cast<const char*>(text.getDataPtr()), text.getLength());
}

// A failed read becomes "<fails>", so one comparison of strings covers both the answer and the
// value. An empty string that was read stays apart from a failure: the value null reads as "",
// while "(abc" reads as "<fails>".
std::string readString(CPDFDoc* doc) {
  CPDFText text;
  return doc->readByteString(false, &text) ? bytesOf(text) : "<fails>";
}

std::string readName(CPDFDoc* doc) {
  CPDFText text;
  return doc->readName(&text) ? bytesOf(text) : "<fails>";
}

// The number and the byte the cursor stops at.
std::string readFloat(CPDFDoc* doc) {
  double value = 0;
  if (!doc->readFloat(&value)) return "<fails>";
  // The longest text %g gives with its six significant digits is about 13 characters, as in
  // "-1.79769e+308", so 64 bytes hold it with room to spare.
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  unsigned char next = 0;
  // Reading one more byte shows how much the number consumed. In "12." the separator belongs to
  // the number and the line feed after the value comes next; in "3.1.4" the second separator is
  // left for the next reader.
  return std::string(text) + " then " + (doc->read(&next, 1) ? std::string(1, char(next)) : "<end>");
}

std::string readInt(CPDFDoc* doc) {
  int32 value = 0;
  return doc->readInt(&value) ? std::to_string(value) : "<fails>";
}

std::string readIntBits(CPDFDoc* doc) {
  int32 value = 0;
  return doc->readIntBits(&value) ? std::to_string(value) : "<fails>";
}

std::string readBool(CPDFDoc* doc) {
  bool value = false;
  return doc->readBool(&value) ? (value ? "1" : "0") : "<fails>";
}

// "null", "n g R", "numbers" (two numbers without R, the cursor back at
// the first), or "<fails>".
std::string readReference(CPDFDoc* doc) {
  int isNull = 0, isReference = 0;
  u32 number = 0, generation = 0;
  doc->skipBlanks(true);
  // Taken after the blanks are skipped, since the cursor has to come back to the first digit and
  // not to the blanks before it.
  const CPDFPos start = doc->getPos();
  if (!doc->readObjectReference(&isNull, &isReference, &number, &generation))
    return doc->getPos() == start ? "<fails>" : "<fails, cursor moved>";
  if (isNull) return "null";
  if (isReference) return std::to_string(number) + " " + std::to_string(generation) + " R";
  return doc->getPos() == start ? "numbers" : "numbers, cursor moved";
}

struct tLexerCase {
  const char* name;
  std::string value;
  // Each reader positions nothing itself: the test has placed the cursor at the value before it
  // calls this.
  std::function<std::string(CPDFDoc*)> read;
  std::string expected;
};

// googletest prints a failing parameter through this function; without it the case would show as a
// dump of the struct's bytes.
void PrintTo(const tLexerCase& c, std::ostream* out) { *out << c.name; }

// Some values worked out: octal 053 is 5 * 8 + 3 = 43, the plus sign. Octal 477 would be 319, more
// than a byte holds, so the escape ends after 47, which is 39, the apostrophe, and the 7 stays as
// text. In <414> the missing last digit counts as 0, giving the bytes 41 and 40. 4294967292 is
// 2^32 - 4, so its 32 bits read as signed are -4.
const tLexerCase kCases[] = {
    {"EscapedParenthesis", "(a\\)b)", readString, "a)b"},
    {"NestedParentheses", "(a(b(c))d)", readString, "a(b(c))d"},
    {"OctalEscape", "(\\053)", readString, "+"},
    {"OctalEscapeOfThreeDigitsThenADigit", "(\\0538)", readString, "+8"},
    {"OctalEscapeStopsBeforeAByteOverflows", "(\\477)", readString, "'7"},
    {"NamedEscapes", "(\\n\\r\\t\\b\\f\\(\\\\)", readString, "\n\r\t\b\f(\\"},
    {"UnknownEscapeKeepsTheByte", "(\\q)", readString, "q"},
    {"EscapedLineEndKeepsWhatFollows", "(x\\\r\n  y)", readString, "x  y"},
    {"EscapedLineFeed", "(x\\\ny)", readString, "xy"},
    {"OddHexDigits", "<414>", readString, std::string("\x41\x40")},
    {"HexWithBlanksAndBothCases", "<4a 6B\n>", readString, "Jk"},
    {"HexWithAForeignByte", "<41G1>", readString, "<fails>"},
    {"UnendedLiteral", "(abc", readString, "<fails>"},
    {"NullString", "null", readString, ""},
    {"HexEscapeInAName", "/A#20B", readName, "A B"},
    {"HashBeforeANonDigitDropsTheByte", "/A#G1", readName, "A#1"},
    {"HashWithOneHexDigit", "/A#4", readName, "A"},
    {"NameEndsAtADelimiter", "/Ab/C", readName, "Ab"},
    {"CommaAsSeparator", "-12,5", readFloat, "-12.5 then \n"},
    {"SecondSeparatorEndsTheNumber", "3.1.4", readFloat, "3.1 then ."},
    {"SignAndSeparatorOnly", "-.5", readFloat, "-0.5 then \n"},
    {"EndingInTheSeparator", "12.", readFloat, "12 then \n"},
    {"NoDigit", "-.", readFloat, "<fails>"},
    {"IntegerWithPlus", "+42", readInt, "42"},
    {"IntegerMinimum", "-2147483648", readInt, "-2147483648"},
    {"IntegerBeyond32Bits", "4294967296", readInt, "<fails>"},
    {"BitsSigned", "-4", readIntBits, "-4"},
    {"BitsWrittenUnsigned", "4294967292", readIntBits, "-4"},
    {"BitsBeyond32", "4294967296", readIntBits, "<fails>"},
    {"BitsBelowTheSignedMinimum", "-2147483649", readIntBits, "<fails>"},
    {"True", "true", readBool, "1"},
    {"False", "false", readBool, "0"},
    {"TitleCaseIsNoBoolean", "True", readBool, "<fails>"},
    {"NumberIsNoBoolean", "1", readBool, "<fails>"},
    {"Reference", "12 0 R", readReference, "12 0 R"},
    {"Null", "null", readReference, "null"},
    {"TwoNumbersWithoutR", "12 0 obj", readReference, "numbers"},
    {"OneNumber", "12 /X", readReference, "<fails>"},
};

class PDFLexer : public ::testing::TestWithParam<tLexerCase> {};

TEST_P(PDFLexer, ReadsTheValueAsTheRulesSay) {
  // Objects are numbered in the order they are added, so the case's value is object 4. The three
  // before it do not refer to it, so a malformed value such as "(abc" need not keep the document
  // from opening.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 1 1] >>");
  writer.add("<< /Type /Page /Parent 2 0 R >>");
  writer.add(GetParam().value);
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("lexer.pdf", writer.bytes(1)));
  ASSERT_TRUE(doc.opened());
  // Held across both gotoObject and the read, because the read starts wherever gotoObject left the
  // document's cursor.
  CPDFDocLock lock(doc->getLock());
  ASSERT_TRUE(doc->gotoObject(pdfMakeObjID(4, 0)));
  EXPECT_EQ(GetParam().expected, GetParam().read(doc.get()));
}

// The names become parts of test names, which may hold letters, digits and underscores and must
// differ from each other; that is why the table's names are single words.
INSTANTIATE_TEST_SUITE_P(Cases, PDFLexer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PDFLexerInObjectStreams, ANumberEndingTheObjectsBytesReads) {
  // Object 4 lies in object stream 5, whose data ends with its digits.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 1 1] >>");
  writer.add("<< /Type /Page /Parent 2 0 R >>");
  writer.add("null");
  // The stream's first four bytes, "4 0 ", say that object 4 begins at offset 0 behind /First. The
  // data from there is "-2.5", with no blank or line end after the last digit.
  writer.add(PdfFileWriter::stream("/Type /ObjStm /N 1 /First 4", "4 0 -2.5"));
  // The rows describe objects 1 to 5. Type 1 gives a file offset and a generation; type 2 gives
  // the number of the object stream and the index within it, so object 4 is the first object of
  // stream 5. The plain "null" written as the fourth object merely keeps the numbering, and its
  // offset is left out.
  std::string file = writer.bytesWithXRefStream(1, {1, 4, 2}, "", true, [](const std::vector<size_t>& offsets) {
    return std::vector<PdfFileWriter::tXRefRow>{
        {1, unsigned(offsets[0]), 0}, {1, unsigned(offsets[1]), 0}, {1, unsigned(offsets[2]), 0},
        {2, 5, 0}, {1, unsigned(offsets[4]), 0}};
  });
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("numbers.pdf", file));
  ASSERT_TRUE(doc.opened());
  CPDFDocLock lock(doc->getLock());
  ASSERT_TRUE(doc->gotoObject(pdfMakeObjID(4, 0)));
  double value = 0;
  ASSERT_TRUE(doc->readFloat(&value));
  EXPECT_EQ(-2.5, value);
  // The number ran into the end of the object's bytes, and the read above still succeeded.
  EXPECT_TRUE(doc->hasStreamEndReached());
  // The cursor has to return to the minus sign, as the first read has used up the value.
  ASSERT_TRUE(doc->gotoObject(pdfMakeObjID(4, 0)));
  u32 digits = 0;
  EXPECT_FALSE(doc->readULong(&digits));  // "-" is no digit
}

}  // namespace
