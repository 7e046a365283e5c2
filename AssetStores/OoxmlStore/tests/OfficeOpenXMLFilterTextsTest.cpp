// The texts the Office Open XML filter gathers from page records: texts
// and notes joined by CR, the budget with room for the separators, and
// font names once each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstalledLocales.h"
#include "OfficeOpenXMLFilterTexts.h"

namespace {

struct tPage {
  std::string text, notes;
  std::vector<std::string> fonts;
};

class OfficeOpenXMLFilterTexts : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
  }

  static void fill(const std::vector<tPage>& from, CListOf<COpenXMLPageProperties>* pages) {
    for (const tPage& page : from) {
      COpenXMLPageProperties record;
      record.text = CXString(page.text.c_str());
      record.notes = CXString(page.notes.c_str());
      for (const std::string& font : page.fonts) ASSERT_EQ(1, record.fonts.append(CXString(font.c_str())));
      ASSERT_EQ(1, pages->append(record));
    }
  }

  static std::string utf8(const CXString& text) { return text.getUTF8String(); }
};

TEST_F(OfficeOpenXMLFilterTexts, PagesAreJoinedByCarriageReturns) {
  const struct {
    const char* what;
    std::vector<tPage> pages;
    const char *text, *notes, *fonts;
  } cases[] = {
      {"no pages", {}, "", "", ""},
      {"one page", {{"only", "note", {"Arial"}}}, "only", "note", "Arial"},
      {"three slides",
       {{"one", "n1", {"Arial", "Calibri"}}, {"two", "", {"Calibri"}}, {"three", "n3", {"Arial", "Cambria"}}},
       "one\rtwo\rthree", "n1\r\rn3", "Arial\rCalibri\rCambria"},
      // An empty first page adds no separator: nothing was gathered yet.
      {"an empty first page", {{"", "", {}}, {"b", "m", {}}}, "b", "m", ""},
      {"fonts: empty names skipped, case kept apart",
       {{"", "", {"", "Arial", "arial"}}, {"", "", {"Arial Black", "Arial"}}}, "", "", "Arial\rarial\rArial Black"},
  };
  for (const auto& c : cases) {
    CListOf<COpenXMLPageProperties> pages;
    fill(c.pages, &pages);
    const tOOXMLTexts texts = gatherDocumentTexts(pages, -1);
    EXPECT_EQ(c.text, utf8(texts.documentText)) << c.what;
    EXPECT_EQ(c.notes, utf8(texts.notes)) << c.what;
    EXPECT_EQ(c.fonts, utf8(texts.fontNames)) << c.what;
  }
}

TEST_F(OfficeOpenXMLFilterTexts, APositiveBudgetLeavesRoomForTheSeparators) {
  const std::string page(60, 'x');
  CListOf<COpenXMLPageProperties> pages;
  fill({{page, "", {}}, {page, "", {}}, {page, "", {}}}, &pages);
  const struct {
    int32 budget;
    u32 length;
  } cases[] = {
      {100, 103},  // three pages: budget + 3
      {1, 4},
      {178, 181},  // 60 + 1 + 60 + 1 + 60: the whole text
      {500, 182},
      {0, 182},    // no cut: the filter sets no text for a budget of 0
      {-1, 182},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.length, gatherDocumentTexts(pages, c.budget).documentText.length()) << c.budget;
  EXPECT_EQ(page + "\r" + page.substr(0, 42), utf8(gatherDocumentTexts(pages, 100).documentText));
}

}  // namespace
