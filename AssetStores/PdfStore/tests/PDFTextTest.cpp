// The text value: its written forms by kind, its storage inline and on the
// heap, comparison, and the object and dictionary-entry frames.

#include "PDFText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "PdfTestSupport.h"
#include "runtime/ommMemoryInternal.h"

namespace {

CPDFText textOf(const std::string& bytes, tPDFTextType type) {
  CPDFText text;
  text.setData(bytes.data(), u32(bytes.size()));
  text.setType(type);
  return text;
}

std::string bytesOf(const CPDFText& text) {
  return std::string(reinterpret_cast<const char*>(text.getDataPtr()), text.getLength());
}

std::string written(CPDFText text) {
  return writtenBytes([&](IDataStream* stream) { return text.writeObjectData(stream); });
}

// Counts the base library's blocks allocated on the test's own thread while
// installed, failing them when asked; other threads allocate as ever.
struct CountingAllocator {
  static inline std::atomic<int> blocks{0};
  static inline bool fail = false;
  static inline std::thread::id owner;
  explicit CountingAllocator(bool failing) {
    blocks = 0;
    fail = failing;
    owner = std::this_thread::get_id();
    ommSetAllocator({[](size_t bytes) -> void* {
                       if (std::this_thread::get_id() != owner) return calloc(1, bytes);
                       ++blocks;
                       return fail ? nullptr : calloc(1, bytes);
                     },
                     nullptr});
  }
  ~CountingAllocator() { ommSetAllocator({nullptr, nullptr}); }
};

struct KindCase {
  const char* label;
  std::string value;
  tPDFTextType type;
  std::string expected;
};

const KindCase kKindCases[] = {
    {"name with white space and #", "a b#c\nd\r", kPDFTextName, "/a#20b#23c#0Ad#0D"},
    {"name byte 0xE9 as itself", "caf\xE9", kPDFTextName, "/caf\xE9"},
    {"name delimiters", "/%()<>[]{}", kPDFTextName, "/#2F#25#28#29#3C#3E#5B#5D#7B#7D"},
    {"name NUL, tab, VT, FF", std::string("\0\t\v\f", 4), kPDFTextName, "/#00#09#0B#0C"},
    {"name other control bytes and 0x7E up", "\x01\x1F~\x7F\xFF", kPDFTextName, "/\x01\x1F~\x7F\xFF"},
    {"literal delimiters and 0x01", "()\\\x01", kPDFTextLiteral, "(\\(\\)\\\\\\001)"},
    {"literal 0xAE", "\xAE", kPDFTextLiteral, "(\\256)"},
    {"literal letter escapes", "\x08\x09\x0A\x0C\x0D", kPDFTextLiteral, "(\\b\\t\\n\\f\\r)"},
    {"literal printable and 0x0B, 0x7F", "a ~\x0B\x7F", kPDFTextLiteral, "(a ~\\013\\177)"},
    {"literal empty", "", kPDFTextLiteral, "()"},
    {"hexadecimal upper case, no blanks", std::string("\x00\xAB\x7F\xFF", 4), kPDFTextHex, "<00AB7FFF>"},
    {"hexadecimal empty", "", kPDFTextHex, "<>"},
    {"comment", "PDF-1.4 \xE2", kPDFTextComment, "%PDF-1.4 \xE2\r"},
    {"raw", "1 0 R (x)", kPDFTextRaw, "1 0 R (x)"},
    {"unknown kind as raw", "/x(", tPDFTextType(9), "/x("},
};

TEST(PDFTextTest, EachKindWritesItsForm) {
  for (const KindCase& c : kKindCases) {
    EXPECT_EQ(c.expected, written(textOf(c.value, c.type))) << c.label;
  }
}

TEST(PDFTextTest, ReplaceSpecialCharsAppendsTheEscapedBytesOrFails) {
  CPDFText out("x");
  EXPECT_EQ(1, textOf("a b", kPDFTextName).replaceSpecialChars(&out));
  EXPECT_EQ(1, textOf("(", kPDFTextLiteral).replaceSpecialChars(&out));
  EXPECT_EQ(1, textOf("\x1F", kPDFTextHex).replaceSpecialChars(&out));
  EXPECT_EQ("xa#20b\\(1F", bytesOf(out));
  for (tPDFTextType type : {kPDFTextRaw, kPDFTextComment}) {
    EXPECT_EQ(0, textOf("abc", type).replaceSpecialChars(&out));
    EXPECT_EQ("xa#20b\\(1F", bytesOf(out));
  }
}

TEST(PDFTextTest, ShortValuesStayInlineAndLongOnesGrowInSteps) {
  const std::string bytes(600, 'q');
  CPDFText text;
  {
    CountingAllocator allocator(false);
    EXPECT_EQ(1, text.setData(bytes.data(), 31));
    EXPECT_EQ(0, CountingAllocator::blocks);
    EXPECT_EQ(0u, text.getCapacity());
    EXPECT_EQ(1, text.setData(bytes.data(), 32));
    EXPECT_EQ(1, CountingAllocator::blocks);
  }
  EXPECT_EQ(256u, text.getCapacity());
  EXPECT_EQ(1, text.setData(bytes.data(), 257));
  EXPECT_EQ(512u, text.getCapacity());
  EXPECT_EQ(bytes.substr(0, 257), bytesOf(text));
}

TEST(PDFTextTest, SetLengthKeepsTheLeadingBytes) {
  CPDFText text("abcdefghij");
  ASSERT_EQ(1, text.setLength(300));
  EXPECT_EQ(300u, text.getLength());
  EXPECT_EQ("abcdefghij" + std::string(290, '\0'), bytesOf(text));
  ASSERT_EQ(1, text.setLength(4));
  EXPECT_EQ("abcd", bytesOf(text));
  EXPECT_EQ(0u, text.getCapacity());
  ASSERT_EQ(1, text.setLength(0));
  EXPECT_TRUE(text.isEmpty());
}

TEST(PDFTextTest, AppendingGrowsAndAnEmptyOtherLeavesTheValue) {
  CPDFText text("ab");
  EXPECT_EQ(1, text.append(CPDFText()));
  EXPECT_EQ("ab", bytesOf(text));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(1, text.appendChar('c'));
  EXPECT_EQ("ab" + std::string(40, 'c'), bytesOf(text));
  EXPECT_EQ(1, text.append(text));
  EXPECT_EQ(84u, text.getLength());
}

TEST(PDFTextTest, AFailedAllocationLeavesTheValueUnchanged) {
  CPDFText text("keep me");
  text.setType(kPDFTextName);
  const std::string bytes(100, 'z');
  const CPDFText other(bytes.c_str());
  {
    CountingAllocator allocator(true);
    EXPECT_EQ(0, text.setData(bytes.data(), u32(bytes.size())));
    EXPECT_EQ(0, text.setLength(64));
    EXPECT_EQ(0, text.append(other));
  }
  EXPECT_EQ("keep me", bytesOf(text));
  EXPECT_EQ(kPDFTextName, text.getType());
}

TEST(PDFTextTest, ConstructorsAndCopies) {
  const unsigned char pascal[] = {3, 'a', 'b', 'c', 'd'};
  EXPECT_EQ("abc", bytesOf(CPDFText(pascal)));
  EXPECT_EQ("Z", bytesOf(CPDFText((unsigned char)'Z')));
  EXPECT_EQ(kPDFTextRaw, CPDFText("x").getType());
  EXPECT_EQ(0, CPDFText().setData(nullptr, 0));

  CPDFText name(std::string(40, 'n').c_str());
  name.setType(kPDFTextName);
  const CPDFText copy(name);
  EXPECT_EQ(kPDFTextName, copy.getType());
  EXPECT_TRUE(copy.equals(name));
  CPDFText assigned("short");
  assigned = name;
  EXPECT_EQ(kPDFTextName, assigned.getType());
  EXPECT_EQ(bytesOf(name), bytesOf(assigned));
}

TEST(PDFTextTest, EqualityIgnoresTheKindAndOrderIsByteWise) {
  CPDFText name("ab");
  name.setType(kPDFTextName);
  const unsigned char pascal[] = {2, 'a', 'b'};
  EXPECT_TRUE(name.equals("ab"));
  EXPECT_TRUE(name.equals(pascal));
  EXPECT_TRUE(name.equals(CPDFText("ab")));
  EXPECT_FALSE(name.equals("abc"));
  EXPECT_FALSE(name.equals("aB"));

  const CPDFText ordered[] = {CPDFText(""), CPDFText("a"), CPDFText("ab"), CPDFText("b")};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(i < j, ordered[i] < ordered[j]) << i << " < " << j;
}

TEST(PDFTextTest, GetPStrWritesAtMost255BytesAndTheRoomGiven) {
  CPDFText text(std::string(300, 'p').c_str());
  unsigned char buffer[256];
  text.getPStr(buffer, sizeof buffer);
  EXPECT_EQ(255, buffer[0]);
  unsigned char small[4] = {9, 9, 9, 9};
  text.getPStr(small, sizeof small);
  EXPECT_EQ(3, small[0]);
  EXPECT_EQ('p', small[3]);
}

// A value whose written form is its own bytes.
class RawValue final : public CPDFObject {
 public:
  int writeObjectData(IDataStream* stream) override { return writeChars(stream, "<< /Type /Catalog >>"); }
};

TEST(PDFTextTest, ObjectsAndDictionaryEntriesAreFramed) {
  RawValue value;
  EXPECT_EQ("12 3 obj\r<< /Type /Catalog >>\rendobj\r",
            writtenBytes([&](IDataStream* s) { return value.writeObject(pdfMakeObjID(12, 3), s); }));
  EXPECT_EQ("/Root#20Key << /Type /Catalog >>\r",
            writtenBytes([&](IDataStream* s) { return value.writeDictEntry("Root Key", 1, s); }));
  CPDFText key("K");
  EXPECT_EQ("/K << /Type /Catalog >>", writtenBytes([&](IDataStream* s) { return value.writeDictEntry(&key, 0, s); }));
  EXPECT_EQ(kPDFTextName, key.getType());
  expectEveryWriteFailureStops([&](IDataStream* s) { return value.writeObject(pdfMakeObjID(1, 0), s); },
                               "1 0 obj\r<< /Type /Catalog >>\rendobj\r");
}

TEST(PDFTextTest, ObjectIDForms) {
  const tPDFObjID id = pdfMakeObjID(70000, 2);
  EXPECT_EQ(70000u, pdfObjectNumber(id));
  EXPECT_EQ(2u, pdfGeneration(id));
  EXPECT_EQ(u32(70000u * 65536u + 2u), pdfObjID32(id));
}

}  // namespace
