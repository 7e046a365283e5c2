// The window layout of an older collection file (CollectionFileLayout6.h):
// the defaults of both windows, pane widths that do not fit or hide their
// pane, the mapped states, the keys that both windows share, the fixed
// shape of the tree, and sources that cannot be read.

#include "CollectionFileLayout6.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestStrings.h"
#include "support/PackObjects.h"

namespace {

// Its bytes all differ, so a GUID that is swapped or only partly copied into 'SFLD' does not
// compare equal to it.
const _GUID kSortField = {0x1A2B3C4D, 0x5E6F, 0x4071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

// Starts from INT_MIN, so a key that cannot be read gives a value that no expectation here
// contains, besides the failure recorded by EXPECT. EXPECT is used because ASSERT can only leave a
// void function.
int longOf(IPack* pack, unsigned key) {
  int value = INT_MIN;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

CInterfacePtr<IPack> packOf(IPack* pack, unsigned key) {
  CInterfacePtr<IPack> nested;
  EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested));
  return nested;
}

// Each pane of the root is a splitter that wraps one view. The count is checked first, so a
// splitter with a second view fails here and does not go unnoticed behind index 0.
CInterfacePtr<IPack> onlySubView(IPack* splitter) {
  CInterfacePtr<IPack> views = packOf(splitter, "SubV"_4cc);
  unsigned count = 0;
  views->countItems(&count);
  EXPECT_EQ(1u, count);
  CInterfacePtr<IPack> view;
  EXPECT_EQ(kcomSuccess, views->getIndPack(0, &view));
  return view;
}

// 'Clss' holds a four-character code in a long. Turning it back into text lets the expectations
// say "CTVC", "MRVC" or "Splt".
std::string className(IPack* view) { return utf8Of(CUtils::keyToString(unsigned(longOf(view, "Clss"_4cc)))); }

// The window as "left top width×height state", then each pane of the root
// as "<view class> <width>".
struct tWindow {
  std::string geometry;
  std::vector<std::string> panes;
  // Compares the panes in order, so a pane that is hidden, extra or in another place makes two
  // windows unequal.
  bool operator==(const tWindow&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints both windows when a comparison
// fails. It has to stay in the namespace of tWindow for that.
std::ostream& operator<<(std::ostream& out, const tWindow& window) {
  out << window.geometry;
  for (const std::string& pane : window.panes) out << " | " << pane;
  return out;
}

// Walks from the window to its root in 'Cont', then through the root's 'SubV' list to the view
// inside each splitter. A hidden pane has no splitter in that list, so it has no entry in `panes`
// either. The defaults of the first window read "10 10 800x450 0" with "CTVC 210" and "MRVC 460".
tWindow windowOf(IPack* window) {
  tWindow seen;
  seen.geometry = std::to_string(longOf(window, "Left"_4cc)) + " " + std::to_string(longOf(window, "Topf"_4cc)) + " " +
                  std::to_string(longOf(window, "Wide"_4cc)) + "x" + std::to_string(longOf(window, "High"_4cc)) +
                  " " + std::to_string(longOf(window, "St75"_4cc));
  CInterfacePtr<IPack> views = packOf(packOf(window, "Cont"_4cc), "SubV"_4cc);
  unsigned count = 0;
  views->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> splitter;
    EXPECT_EQ(kcomSuccess, views->getIndPack(i, &splitter));
    const CInterfacePtr<IPack> view = onlySubView(splitter);
    seen.panes.push_back(className(view) + " " + std::to_string(longOf(view, "Wide"_4cc)));
  }
  return seen;
}

// `firstLayout` 1 converts the keys of the first window (such as 'POSX' and 'CTWD'), 0 those of
// the second ('PPOX', 'PCTW'). After a failure the result is null, which callers check before they
// read from it.
CInterfacePtr<IPack> converted(IPack* source, int firstLayout) {
  CInterfacePtr<IPack> layout;
  EXPECT_EQ(1, create_C6_RecursiveLayoutPack(source, &layout, firstLayout));
  return layout;
}

// One source file reduced to its long keys, the window to convert and what should come out. Keys
// that are not listed stay absent, so their defaults apply.
struct tGeometryCase {
  const char* name;
  std::vector<std::pair<unsigned, int>> keys;
  int firstLayout;
  tWindow expected;
};

class GeometryOfOlderFiles : public testing::TestWithParam<tGeometryCase> {};

TEST_P(GeometryOfOlderFiles, BecomesTheWindowAndItsShownPanes) {
  const CInterfacePtr<IPack> source = newRec();
  for (const auto& [key, value] : GetParam().keys) source->putLong(key, value);
  const CInterfacePtr<IPack> layout = converted(source, GetParam().firstLayout);
  ASSERT_TRUE(layout);
  EXPECT_EQ(GetParam().expected, windowOf(layout));
}

// A negative width hides its pane but keeps the size. With both first panes hidden, -100 and -200
// show both at 100 and 200; the second window then shows the records alone. State 3 becomes 2, 1
// becomes 0, and 5 keeps the default. 'PPOX' 99 in a first-window case, and 'POSX' 99 in a
// second-window one, must have no effect. In the extreme case the categories get a third of the
// window, 2147483647 / 3 = 715827882, and the INT_MIN width, which has no positive counterpart in
// an int, counts as hidden. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    CollectionFileLayout6, GeometryOfOlderFiles,
    testing::Values(
        tGeometryCase{"FirstDefaults", {}, 1, {"10 10 800x450 0", {"CTVC 210", "MRVC 460"}}},
        tGeometryCase{"SecondDefaults", {}, 0, {"10 10 800x450 2", {"MRVC 460"}}},
        tGeometryCase{"FirstFromItsKeys",
                      {{"POSX"_4cc, 5}, {"POSY"_4cc, 6}, {"WIDT"_4cc, 1000}, {"HEIG"_4cc, 700},
                       {"CTWD"_4cc, 300}, {"RCWD"_4cc, 600}, {"VSCM"_4cc, 3}, {"PPOX"_4cc, 99}},
                      1,
                      {"5 6 1000x700 2", {"CTVC 300", "MRVC 600"}}},
        tGeometryCase{"SecondFromItsKeys",
                      {{"PPOX"_4cc, 7}, {"PPOY"_4cc, 8}, {"PPNW"_4cc, 900}, {"PPNH"_4cc, 500},
                       {"PCTW"_4cc, 100}, {"PRCW"_4cc, 700}, {"PSCM"_4cc, 1}, {"POSX"_4cc, 99}},
                      0,
                      {"7 8 900x500 0", {"CTVC 100", "MRVC 700"}}},
        tGeometryCase{"HiddenPaneThatDoesNotFit",
                      {{"CTWD"_4cc, -300}, {"RCWD"_4cc, 400}, {"WIDT"_4cc, 600}},
                      1,
                      {"10 10 600x450 0", {"MRVC 400"}}},
        tGeometryCase{"BothFirstPanesHiddenAreShown",
                      {{"CTWD"_4cc, -100}, {"RCWD"_4cc, -200}},
                      1,
                      {"10 10 800x450 0", {"CTVC 100", "MRVC 200"}}},
        tGeometryCase{"BothSecondPanesHiddenShowTheRecords",
                      {{"PCTW"_4cc, -100}, {"PRCW"_4cc, -200}},
                      0,
                      {"10 10 800x450 2", {"MRVC 200"}}},
        tGeometryCase{"UnknownStateKeepsTheDefault", {{"VSCM"_4cc, 5}}, 1, {"10 10 800x450 0", {"CTVC 210", "MRVC 460"}}},
        tGeometryCase{"ExtremeWidthsDoNotOverflow",
                      {{"CTWD"_4cc, INT_MAX}, {"RCWD"_4cc, INT_MIN}, {"WIDT"_4cc, INT_MAX}},
                      1,
                      {"10 10 2147483647x450 0", {"CTVC 715827882"}}}),
    [](const testing::TestParamInfo<tGeometryCase>& info) { return std::string(info.param.name); });

// Key lists are compared as ordered vectors, so adding, dropping or reordering a key in the
// converter fails this test.
TEST(CollectionFileLayout6, TheTreeHasItsFixedShapeAndSharedKeys) {
  const CInterfacePtr<IPack> source = newRec();
  source->putString("SLMN"_4cc, CXString("Selection"));
  source->putString("VWST"_4cc, CXString("Thumbnails"));
  source->putLong("DVIV"_4cc, 120);
  source->putLong("DVIW"_4cc, 130);
  int columns[] = {4, 9, 2};
  source->putLongArray("DTCL"_4cc, columns, 3);
  source->putGUID("SFLD"_4cc, kSortField);
  source->putLong("SDIR"_4cc, 1);
  // The second window shows its category pane only when the file says so.
  source->putLong("PCTW"_4cc, 210);
  // Both windows are converted from the same source pack, so the first conversion must leave the
  // shared keys in place for the second.
  for (int firstLayout : {1, 0}) {
    const CInterfacePtr<IPack> window = converted(source, firstLayout);
    ASSERT_TRUE(window);
    EXPECT_EQ((std::vector<std::string>{"Left", "Topf", "Wide", "High", "St75", "Stat", "DVIW", "Cont"}),
              keyNamesOf(window));
    EXPECT_EQ(0, longOf(window, "Stat"_4cc));
    // The two divider-like keys part ways: 'DVIW' stays on the window with 130, while 'DVIV' goes
    // to the records view with 120.
    EXPECT_EQ(130, longOf(window, "DVIW"_4cc));
    const CInterfacePtr<IPack> root = packOf(window, "Cont"_4cc);
    EXPECT_EQ((std::vector<std::string>{"Clss", "BndL", "BndT", "BndR", "BndB", "Wide", "High", "Vert", "SubV"}),
              keyNamesOf(root));
    EXPECT_EQ("Splt", className(root));

    CInterfacePtr<IPack> panes = packOf(root, "SubV"_4cc);
    CInterfacePtr<IPack> categorySplitter;
    CInterfacePtr<IPack> recordSplitter;
    // ASSERT rather than EXPECT, because the splitters are used directly afterwards. Index 0 is
    // the category pane and index 1 the record pane.
    ASSERT_EQ(kcomSuccess, panes->getIndPack(0, &categorySplitter));
    ASSERT_EQ(kcomSuccess, panes->getIndPack(1, &recordSplitter)) << "both panes are shown";
    // Both start at the opposite of the expected value, so a getBool that leaves them alone cannot
    // pass.
    int vertical = 0, bindLeft = 1;
    categorySplitter->getBool("Vert"_4cc, &vertical);
    categorySplitter->getBool("BndL"_4cc, &bindLeft);
    EXPECT_EQ(1, vertical);
    EXPECT_EQ(0, bindLeft) << "the category splitter is bound at top and bottom only";

    const CInterfacePtr<IPack> categories = onlySubView(categorySplitter);
    EXPECT_EQ((std::vector<std::string>{"Clss", "BndL", "BndT", "BndR", "BndB", "Wide", "High", "SLMN"}),
              keyNamesOf(categories));
    CXString text;
    categories->getString("SLMN"_4cc, &text);
    EXPECT_EQ("Selection", utf8Of(text));

    const CInterfacePtr<IPack> records = onlySubView(recordSplitter);
    EXPECT_EQ((std::vector<std::string>{"Clss", "BndL", "BndT", "BndR", "BndB", "Wide", "High", "VWST", "VIEW", "DVIV",
                                        "CILW", "SFLD", "SDIR"}),
              keyNamesOf(records));
    // 'VIEW' is the one value in the records view checked here that depends on the window: 2 in
    // the first, 3 in the second.
    EXPECT_EQ(firstLayout ? 2 : 3, longOf(records, "VIEW"_4cc));
    EXPECT_EQ(120, longOf(records, "DVIV"_4cc));
    // The buffer has room for one more than the three columns. `count` goes in as 4 and must come
    // back as 3, which shows the stored length as well as the values. 'CILW' takes them over from
    // 'DTCL' in their order.
    int read[4] = {};
    unsigned count = 4;
    ASSERT_EQ(kcomSuccess, records->getLongArray("CILW"_4cc, read, &count));
    EXPECT_EQ((std::vector<int>{4, 9, 2}), std::vector<int>(read, read + count));
    _GUID sortField{};
    records->getGUID("SFLD"_4cc, &sortField);
    EXPECT_TRUE(sortField == kSortField);
  }
}

// The source has a sort field but no direction, and the first conversion also hides the records
// pane. What is left is the category pane with its default width.
TEST(CollectionFileLayout6, HiddenPanesAndAHalfSortAreLeftOut) {
  const CInterfacePtr<IPack> source = newRec();
  source->putGUID("SFLD"_4cc, kSortField);
  source->putLong("RCWD"_4cc, -460);
  const CInterfacePtr<IPack> window = converted(source, 1);
  ASSERT_TRUE(window);
  EXPECT_EQ((std::vector<std::string>{"CTVC 210"}), windowOf(window).panes);

  // Without the key the records pane has its default width again and is shown at index 1, where
  // its keys can be checked.
  source->deleteItem("RCWD"_4cc);
  const CInterfacePtr<IPack> shown = converted(source, 1);
  CInterfacePtr<IPack> panes = packOf(packOf(shown, "Cont"_4cc), "SubV"_4cc);
  CInterfacePtr<IPack> recordSplitter;
  ASSERT_EQ(kcomSuccess, panes->getIndPack(1, &recordSplitter));
  EXPECT_EQ((std::vector<std::string>{"Clss", "BndL", "BndT", "BndR", "BndB", "Wide", "High", "VWST", "VIEW", "DVIV"}),
            keyNamesOf(onlySubView(recordSplitter)))
      << "no sort without 'SDIR', no columns without 'DTCL'";
}

// One key at a time has a type that the converter does not expect. The cases cover a position, a
// pane width, a string, an array, a state and a GUID.
TEST(CollectionFileLayout6, KeysOfAnotherTypeFailTheConversionAndHandNothingOut) {
  for (unsigned key : {"POSX"_4cc, "CTWD"_4cc, "SLMN"_4cc, "DTCL"_4cc, "PSCM"_4cc, "SFLD"_4cc}) {
    const CInterfacePtr<IPack> source = newRec();
    // 'SFLD' is left out when 'SDIR' is absent, so the direction has to be there for the
    // unreadable sort field to matter.
    source->putLong("SDIR"_4cc, 0);
    if (key == "SLMN"_4cc)
      source->putPack(key, newRec());
    else
      putUnreadable(source, key);
    // A raw pointer with a marker value, since a smart pointer would try to release it. It must
    // still hold the marker afterwards: a failed conversion does not even write null.
    IPack* layout = reinterpret_cast<IPack*>(0x1);
    // 'PSCM' belongs to the second window, so that key is tested with 0; the first window would
    // not look at it.
    EXPECT_EQ(0, create_C6_RecursiveLayoutPack(source, &layout, key == "PSCM"_4cc ? 0 : 1))
        << utf8Of(CUtils::keyToString(key));
    EXPECT_EQ(reinterpret_cast<IPack*>(0x1), layout);
  }
}

}  // namespace
