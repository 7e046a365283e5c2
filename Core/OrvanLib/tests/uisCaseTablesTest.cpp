#include "runtime/uisCaseTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Table = std::span<const uisCharPair>;

const Table kUpper(g_uisUpperTable);
const Table kStrip(g_uisStripUpperTable);

// The look-up the string functions make: a binary search on the first units.
std::optional<u16> lookUp(Table table, u16 unit) {
  auto it = std::lower_bound(table.begin(), table.end(), unit,
                             [](const uisCharPair& pair, u16 key) { return pair.from < key; });
  if (it == table.end() || it->from != unit) return std::nullopt;
  return it->to;
}

std::u16string mapText(Table table, std::u16string_view text) {
  std::u16string out;
  for (char16_t unit : text) out += static_cast<char16_t>(lookUp(table, unit).value_or(unit));
  return out;
}

struct Row {
  u16 unit;
  std::optional<u16> to;  // nullopt: the unit is not in the table
};

void PrintTo(const Row& row, std::ostream* out) { *out << "U+" << std::hex << std::uppercase << row.unit; }

void expectRows(Table table, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row));
    EXPECT_EQ(lookUp(table, row.unit), row.to);
  }
}

constexpr std::nullopt_t kAbsent = std::nullopt;

TEST(CaseTables, AreStrictlySortedFullAndSpanTheirBounds) {
  for (auto [table, size] : {std::pair{kUpper, size_t{671}}, std::pair{kStrip, size_t{1129}}}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(table.size(), size);
    EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(), [](const uisCharPair& a, const uisCharPair& b) {
                  return a.from >= b.from;
                }) == table.end());
    EXPECT_EQ(table.front().from, 0x0061);
    EXPECT_EQ(table.back().from, 0xFF5A);
    // Units that stay as they are (A with ring, capitals) are left out rather than mapped to themselves.
    EXPECT_TRUE(std::none_of(table.begin(), table.end(), [](const uisCharPair& p) { return p.from == p.to; }));
  }
}

TEST(CaseTables, UpperCaseTableHoldsEachScriptsShare) {
  struct Script {
    const char* name;
    std::vector<std::pair<u16, u16>> ranges;
    size_t pairs;
  };
  const Script scripts[] = {
      {"Latin", {{0x0000, 0x036F}, {0x1E00, 0x1EFF}}, 313},
      {"Greek", {{0x0370, 0x03E1}, {0x03F0, 0x03FF}, {0x1F00, 0x1FFF}}, 135},
      {"Coptic", {{0x03E2, 0x03EF}}, 7},
      {"Cyrillic", {{0x0400, 0x04FF}}, 110},
      {"Armenian", {{0x0530, 0x058F}}, 38},
      {"small Roman numerals", {{0x2170, 0x217F}}, 16},
      {"circled small letters", {{0x24D0, 0x24E9}}, 26},
      {"fullwidth small letters", {{0xFF41, 0xFF5A}}, 26},
  };
  size_t counted = 0;
  for (const Script& script : scripts) {
    const auto n = std::count_if(kUpper.begin(), kUpper.end(), [&](const uisCharPair& p) {
      return std::any_of(script.ranges.begin(), script.ranges.end(),
                         [&](auto range) { return range.first <= p.from && p.from <= range.second; });
    });
    EXPECT_EQ(size_t(n), script.pairs) << script.name;
    counted += n;
  }
  EXPECT_EQ(counted, kUpper.size()) << "pairs outside every script";
}

TEST(CaseTables, UpperCaseTableKeepsItsTellingRows) {
  expectRows(kUpper, {
                         {0x0061, 0x0041},   // a
                         {0x00FF, 0x0178},   // y with diaeresis
                         {0x017F, 0x0053},   // long s
                         {0x0258, 0x018E},   // reversed e
                         {0x1F80, 0x1F88},   // alpha with psili and ypogegrammeni: title-case form
                         {0x1FB3, 0x1FBC},   // alpha with ypogegrammeni
                         {0x2170, 0x2160},   // small Roman numeral one
                         {0x24D0, 0x24B6},   // circled a
                         {0xFF41, 0xFF21},   // fullwidth a
                         {0xFF5A, 0xFF3A},   // fullwidth z
                         {0x00DF, kAbsent},  // sharp s
                         {0x0131, kAbsent},  // dotless i
                         {0x00B5, kAbsent},  // micro sign
                         {0x03C2, kAbsent},  // final sigma
                         {0x0041, kAbsent},  // capitals stay
                     });
}

TEST(CaseTables, StripUpperTableCoversTheUpperCaseTable) {
  for (const uisCharPair& pair : kUpper) EXPECT_TRUE(lookUp(kStrip, pair.from).has_value()) << std::hex << pair.from;
}

TEST(CaseTables, StripUpperTableMapsToTheBaseCapital) {
  expectRows(kStrip, {
                         // Accents go, through the canonical decomposition.
                         {0x00E9, 'E'},     // e with acute
                         {0x00C9, 'E'},     // E with acute
                         {0x00E4, 'A'},     // a with diaeresis
                         {0x0451, 0x0415},  // io -> IE
                         {0x0401, 0x0415},  // IO -> IE
                         {0x0439, 0x0418},  // short i -> I
                         {0x0419, 0x0418},  // SHORT I -> I
                         {0x03AC, 0x0391},  // alpha with tonos -> ALPHA
                                            // Letters of their own.
                         {0x00E5, 0x00C5},  // a with ring -> A with ring
                         {0x00C5, kAbsent},
                         {0x00E6, 0x00C6},   // ae
                         {0x00F8, 0x00D8},   // o with stroke
                         {0x00F0, 0x00D0},   // eth
                         {0x0153, 0x0152},   // oe
                         {0x00DF, kAbsent},  // sharp s
                         {0x0131, kAbsent},  // dotless i
                                             // Strokes and bars go.
                         {0x0111, 'D'},
                         {0x0110, 'D'},
                         {0x0127, 'H'},
                         {0x0126, 'H'},
                         {0x0142, 'L'},
                         {0x0141, 'L'},
                         {0x0140, 'L'},
                         {0x013F, 'L'},
                         {0x019A, 'L'},
                         {0x0167, 'T'},
                         {0x0166, 'T'},
                         {0x01AB, 'T'},
                         {0x01AE, 'T'},
                         {0x0180, 'B'},
                         {0x0197, 'I'},
                         {0x01E5, 'G'},
                         {0x01E4, 'G'},
                         {0x01FF, 'O'},
                         {0x01FE, 'O'},
                         {0x019B, 0x039B},  // lambda with stroke -> LAMDA
                                            // Ligatures keep their first letter.
                         {0x0133, 'I'},
                         {0x0132, 'I'},
                         {0x01C6, 'D'},
                         {0x01C4, 'D'},
                         {0x01F3, 'D'},
                         {0x01F1, 'D'},
                         {0x01C9, 'L'},
                         {0x01C7, 'L'},
                         {0x01CC, 'N'},
                         {0x01CA, 'N'},
                         {0xFB00, 'F'},
                         {0xFB01, 'F'},
                         {0xFB02, 'F'},
                         {0xFB03, 'F'},
                         {0xFB04, 'F'},
                         {0xFB05, 'S'},
                         {0xFB06, 'S'},
                         {0x0587, 0x0535},  // Armenian ech yiwn -> ECH
                         {0xFB13, 0x0544},  // men now -> MEN
                         {0xFB14, 0x0544},
                         {0xFB15, 0x0544},
                         {0xFB16, 0x054E},  // vew now -> VEW
                         {0xFB17, 0x0544},
                         {0x04D5, 0x00C6},  // Cyrillic a ie -> Latin AE
                         {0x04D4, 0x00C6},
                         // Into another script.
                         {0x04D8, 0x018F},  // Cyrillic schwa -> Latin SCHWA
                         {0x04D9, 0x018F},
                         {0x04DA, 0x018F},
                         {0x04DB, 0x018F},
                         {0x04E8, 0x019F},  // Cyrillic BARRED O -> Latin capital
                         {0x04E9, 0x0275},  // Cyrillic barred o -> Latin small
                         {0x0258, 0x018E},  // reversed e
                         {0x0149, 0x0027},  // n preceded by apostrophe -> apostrophe
                                            // Fullwidth letters become ASCII capitals.
                         {0xFF41, 'A'},
                         {0xFF21, 'A'},
                         {0xFF5A, 'Z'},
                         {0x0061, 'A'},
                         {0x0041, kAbsent},
                     });
}

TEST(CaseTables, StripUpperMapsWholeTexts) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"Ärger", u"ARGER"},
      {u"Åse", u"ÅSE"},
      {u"Łódź", u"LODZ"},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(mapText(kStrip, text), expected);
}

}  // namespace
