// The text watermark's template expanded with an asset's field values: line
// breaks, doubled brackets, tokens, field identifiers and what stays text.

#include <gtest/gtest.h>

#include <string>

#include "DisplayInformation.h"
#include "FieldIdentifiers.h"
#include "WatermarkPayload.h"

namespace {

// {C0FFEE00-1111-2222-3333-444455556666}: a field the information does not
// know.
const _GUID kUnknownField = {0xC0FFEE00, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

}  // namespace

TEST(WatermarkPayload, ExpandsTheTemplate) {
  // The first list holds fields with values, the second holds fields whose reading fails. A field
  // in neither list, such as [TITLE] below, counts as not set and expands to nothing.
  CDisplayInformation information({{CDisplayInformation::key(g_fidAuthor), "Ann"},
                                   {CDisplayInformation::key(g_fidRecordName), "rec"}},
                                  {kUnknownField});
  const std::string longRun(150, 'x');
  struct tCase {
    const char* content;
    std::string expected;
  };
  // In these literals \\n is a backslash and an n, which becomes a carriage return, while \\t is
  // left alone. A doubled opening bracket gives one bracket and keeps what follows as text. Tokens
  // are case-sensitive, and an identifier one digit short is not an identifier.
  const tCase cases[] = {
      {"a\\nb", "a\rb"},
      {"a\\tb\\", "a\\tb\\"},
      {"[AUTHOR]", "Ann"},
      {"by [AUTHOR], [RECORD_NAME].", "by Ann, rec."},
      {"[[AUTHOR]", "[AUTHOR]"},
      {"{{x}", "{x}"},
      {"[author]", "[author]"},
      {"[AUTHOR", "[AUTHOR"},
      {"[NO_SUCH] [AUTHOR]", "[NO_SUCH] Ann"},
      {"[TITLE]", ""},
      {"[PROCESS_ID]/[PROCESS_ID]", "job/job"},
      {"{8E3B5AC8-4F1B-4AF4-ACF1-0B4D7AD6C2E5}", ""},
      {"{not a guid}", "{not a guid}"},
      {"{8E3B5AC8-4F1B-4AF4-ACF1-0B4D7AD6C2E}", "{8E3B5AC8-4F1B-4AF4-ACF1-0B4D7AD6C2E}"},
      {"{8E3B5AC8", "{8E3B5AC8"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.content);
    CXString out;
    // Text that matches no token is copied through and still counts as success.
    EXPECT_TRUE(createPayload(CXString(c.content), CXString("job"), &information, &out));
    EXPECT_EQ(c.expected, out.getUTF8String());
  }
  CXString out;
  EXPECT_TRUE(createPayload(CXString(longRun.c_str()), CXString(), &information, &out));
  EXPECT_EQ(longRun, out.getUTF8String());
}

TEST(WatermarkPayload, FieldIdentifiersInBraces) {
  // The braced form of the author field, in either case, with an optional
  // "<x>" after it.
  CDisplayInformation information({{CDisplayInformation::key(g_fidAuthor), "Ann"}});
  CXString text;
  ASSERT_TRUE(createPayload(CXString("{6805D4F0-4390-4BDF-83F3-0146976FB473}<1>!"), CXString("p1"), &information,
                            &text));
  // The identifier gives the process ID passed in, p1, and not the value Ann. The closed "<1>" is
  // swallowed with it, while the unclosed "<1" further down stays as text.
  EXPECT_EQ("p1!", text.getUTF8String());
  ASSERT_TRUE(createPayload(CXString("{6805d4f0-4390-4bdf-83f3-0146976fb473}<1"), CXString("p1"), &information,
                            &text));
  EXPECT_EQ("p1<1", text.getUTF8String());
}

TEST(WatermarkPayload, AValueThatCannotBeReadStopsTheExpansion) {
  CDisplayInformation information({{CDisplayInformation::key(g_fidAuthor), "Ann"}}, {kUnknownField});
  CXString out;
  EXPECT_FALSE(createPayload(CXString("[AUTHOR] then {C0FFEE00-1111-2222-3333-444455556666} rest"), CXString(),
                             &information, &out));
  // The output keeps what was expanded before the failure, so a caller must go by the return value
  // and not by whether the text is empty.
  EXPECT_EQ("Ann then ", out.getUTF8String());
  // Without information no field can be read, but the process identifier
  // can.
  EXPECT_FALSE(createPayload(CXString("[AUTHOR]"), CXString(), nullptr, &out));
  // The process ID comes from the argument, so this succeeds with null information.
  EXPECT_TRUE(createPayload(CXString("[PROCESS_ID]"), CXString("p"), nullptr, &out));
  EXPECT_EQ("p", out.getUTF8String());
}

TEST(WatermarkPayload, TokensAreTheTableRows) {
  _GUID field = {};
  EXPECT_TRUE(getDBFieldIDFromString("RECORD_NAME", &field));
  EXPECT_EQ(g_fidRecordName, field);
  EXPECT_TRUE(getDBFieldIDFromString("HISTORY", &field));
  EXPECT_EQ(g_fidHistory, field);
  EXPECT_TRUE(getDBFieldIDFromString("PROCESS_ID", &field));
  EXPECT_EQ(fidProcessID, field);
  // Lookup is exact: neither the mixed-case name nor the empty string matches a row.
  EXPECT_FALSE(getDBFieldIDFromString("Author", &field));
  EXPECT_FALSE(getDBFieldIDFromString("", &field));
}
