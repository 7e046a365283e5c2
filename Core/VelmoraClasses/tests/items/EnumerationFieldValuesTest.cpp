// Values of string-list fields: colour labels, ratings and selections of
// enumeration IDs, over real string lists of a local catalog.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CFieldDefinition.h"
#include "CLabelFieldValue.h"
#include "CLayout.h"
#include "CRatingFieldValue.h"
#include "CStringEnumFieldValue.h"
#include "FourCharCode.h"
#include "IStringListTable.h"
#include "InstalledLocales.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "queries/QueryTestSupport.h"
#include "runtime/ObjectHeapOwner.h"

namespace {

// A layout that makes nothing: the definitions only hold it.
class EnumerationTestLayout : public CLayout {
 public:
  // CObjectHeap is a virtual base, so this most derived class has to construct it itself; an
  // initializer for it in a class further up would be ignored here.
  EnumerationTestLayout() : CObjectHeap("Layout") {}
  void reset() override {}
};

// One row of a string list. The rows' order becomes the table order, which is deliberately
// different from the ID order in the lists below.
struct tEntry {
  int id;
  const char* english;
  const char* german;  // null: none
};

// Reads through getCoreValue because it also succeeds on an empty or a reset selection, where
// getIDs or the display string would fail. That lets the tests check what is held after any
// outcome.
std::vector<int> idsOf(CStringEnumFieldValue* value) {
  CStdArray<int> ids;
  EXPECT_EQ(1, value->getCoreValue(&ids));
  return std::vector<int>(ids.elements, ids.elements + ids.count);
}

CStdSet<int> setOf(std::initializer_list<int> ids) {
  CStdSet<int> set;
  for (int id : ids) set.add(id);
  return set;
}

// Names are also looked up in the other installed languages.
class EnumerationFieldValuesTest : public InstalledLocales {
 protected:
  // The scope is already constructed with the fixture when this runs. The pending error is cleared
  // last, so that the first takeError of a test reports only what the test itself caused.
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_TRUE(scope.catalog);
    uerResetError();
  }

  // A string-list field of `interpretation` over the catalog's list `name`,
  // made when `entries` are given and filled with them in that order.
  CInterfacePtr<CFieldDefinition> field(const char* name, u32 interpretation, const std::vector<tEntry>& entries) {
    // The list is created only when there are entries. A second call with the same name and no
    // entries therefore opens the list made earlier, which is how a single and a multiple field
    // come to share one set of IDs.
    CInterfacePtr<IStringListTable> list;
    if (!entries.empty()) {
      EXPECT_EQ(kcomSuccess, engineDatabase(scope.client)->createStringListTable(CXString(name), &list)) << takeError();
    }
    if (scope.catalog->getStringListTable(CXString(name), &list) != 1) {
      ADD_FAILURE() << "no string list " << name << ": " << takeError();
      return {};
    }
    for (const tEntry& entry : entries) {
      const CXString english(entry.english);
      // The ID is given by the row and not assigned by the list, so appending keeps table order
      // and ID order independent of each other.
      EXPECT_EQ(kcomSuccess, list->appendEntryGivenID(kEnglish, &english, entry.id)) << takeError();
      // An entry without a German name ends here with its English name alone, as Cyan does.
      if (!entry.german) continue;
      const CXString german(entry.german);
      EXPECT_EQ(kcomSuccess, list->updateEntry(entry.id, kGerman, &german)) << takeError();
    }
    // Apart from the name, the interpretation and the list, every definition is built from the
    // same fixed values. Differences between two fields of a test thus come from these three.
    CInterfacePtr<IPack> pack, names, options;
    EXPECT_FALSE(comFailed(createRecPackInstance(&pack)));
    EXPECT_FALSE(comFailed(createRecPackInstance(&names)));
    EXPECT_FALSE(comFailed(createRecPackInstance(&options)));
    names->putString(0, CXString(name));
    options->putLong("fVlI"_4cc, int(interpretation));
    pack->putLong(34, 7);
    pack->putGUID(44, _GUID{0x6B1F2E3D, 0x4C5B, 0x4A69, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}});
    pack->putPack("Nmes"_4cc, names);
    pack->putLong(36, 7);
    pack->putLong(33, 0x5);
    pack->putPack(46, options);
    CInterfacePtr<CFieldDefinition> definition;
    EXPECT_EQ(1, CFieldDefinition::newObject(nullptr, layout.get(), pack, list, &definition)) << takeError();
    return definition;
  }

  // Construction succeeds even when some IDs are not in the field's list: they are dropped, so {3,
  // 99} over the colours holds {3}. The setters refuse such IDs instead.
  CInterfacePtr<CStringEnumFieldValue> value(CFieldDefinition* definition, std::initializer_list<int> ids) {
    CStdArray<int> held;
    // The array needs its size before the copy, which writes straight into its elements.
    EXPECT_EQ(1, held.initialize(u32(ids.size())));
    std::copy(ids.begin(), ids.end(), held.elements);
    CInterfacePtr<CStringEnumFieldValue> made;
    EXPECT_EQ(1, CStringEnumFieldValue::newObject(definition, held, &made)) << takeError();
    return made;
  }

  // Bases are constructed from left to right and destroyed in reverse, so the library is there
  // before the catalog scope and outlives it.
  struct Scope : QueryLibrary, LocalCatalogScope {};
  Scope scope;
  ObjectHeapOwner<EnumerationTestLayout> layout{new EnumerationTestLayout};
};

// Colours 0x10000FF and 255 share their low 24 bits; the first in table
// order is the one a colour text selects.
constexpr tEntry kLabels[] = {{5, "16777471", nullptr}, {2, "255", nullptr}, {8, "16711680", nullptr}};

TEST_F(EnumerationFieldValuesTest, LabelsShowTheirColourAndAreFoundByIt) {
  auto labels = field("Labels", kValueInterpretationColourLabel, {std::begin(kLabels), std::end(kLabels)});
  CInterfacePtr<CLabelFieldValue> label;
  ASSERT_EQ(1, CLabelFieldValue::newObject(labels, 2, &label));
  CXString shown;
  unsigned color = 0;
  EXPECT_EQ(1, label->getDisplayString(&shown));
  EXPECT_EQ("#0000FF", shown.getUTF8String());
  EXPECT_EQ(1, label->getColor(&color));
  EXPECT_EQ(255u, color);

  int id = 0;
  // The label holds 2, whose colour already matches, yet the text moves it to 5: the search goes
  // through the table from the start, where 0x10000FF & 0xFFFFFF gives the same 0x0000FF. The hex
  // digits may be lower case.
  EXPECT_EQ(1, label->setFromDisplayString(CXString("#0000ff")));
  EXPECT_EQ(1, label->getID(&id));
  EXPECT_EQ(5, id);
  // The top byte takes no part in the match: 0xFFFF0000 leaves 0xFF0000, which is 16711680, the
  // text of entry 8.
  EXPECT_EQ(1, label->setColor(0xFFFF0000u));
  EXPECT_EQ(1, label->getID(&id));
  EXPECT_EQ(8, id);

  // An unknown colour and an unknown ID both fail with 28 and leave the label at 8.
  EXPECT_EQ(0, label->setFromDisplayString(CXString("#123456")));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ(0, label->setID(99));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ(1, label->getID(&id));
  EXPECT_EQ(8, id);
  // Setting by ID reaches entry 2, which no colour can select while entry 5 stands before it with
  // the same low bits.
  EXPECT_EQ(1, label->setID(2));
  EXPECT_EQ(1, label->getID(&id));
  EXPECT_EQ(2, id);
}

// The catalog's own labels are stored as signed numbers.
TEST_F(EnumerationFieldValuesTest, NegativeColourTextsShowTheirLow24Bits) {
  CInterfacePtr<CLabelFieldValue> label;
  // No entries are passed, so this opens the list the catalog already has. A signed text such as
  // -34453 is 0xFFFF796B in 32 bits, and only FF796B of it is shown.
  ASSERT_EQ(1, CLabelFieldValue::newObject(field("Label", kValueInterpretationColourLabel, {}), 1, &label));
  CXString shown;
  EXPECT_EQ(1, label->getDisplayString(&shown)) << takeError();
  EXPECT_EQ("#FF796B", shown.getUTF8String());
}

TEST_F(EnumerationFieldValuesTest, AnEmptyOrResetLabelSaysSo) {
  auto labels = field("Labels", kValueInterpretationColourLabel, {std::begin(kLabels), std::end(kLabels)});
  CInterfacePtr<CLabelFieldValue> label;
  ASSERT_EQ(1, CLabelFieldValue::newObject(labels, &label));
  int has = 1, id = 0;
  unsigned color = 0;
  // The old text shows that an empty label overwrites the caller's string instead of leaving it
  // alone.
  CXString shown("old");
  EXPECT_EQ(1, label->hasValue(&has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(1, label->getDisplayString(&shown));
  EXPECT_EQ("", shown.getUTF8String());
  // Without a value the display string succeeds as empty text, but the ID and the colour have
  // nothing to return and fail with 261.
  EXPECT_EQ(0, label->getID(&id));
  EXPECT_EQ(261u, takeError());
  EXPECT_EQ(0, label->getColor(&color));
  EXPECT_EQ(261u, takeError());

  // After a reset even the display string fails, with 54, so a reset label can be told from an
  // empty one.
  label->reset();
  EXPECT_EQ(0, label->setID(2));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ(0, label->getDisplayString(&shown));
  EXPECT_EQ(54u, takeError());
}

// Table order 3, 5, 2, 17, 8, 9.
const std::vector<tEntry> kColours = {{3, "Red", "Rot"},     {5, "Green", "Grün"},   {2, "Blue", "Blau"},
                                      {17, "Cyan", nullptr}, {8, "Gift", "Mitgift"}, {9, "Poison", "Gift"}};

TEST_F(EnumerationFieldValuesTest, SelectionsHoldOnlyEnumeratedIDs) {
  auto single = field("Colours", 0, kColours);
  auto multiple = field("Colours", 7, {});
  EXPECT_EQ((std::vector<int>{3}), idsOf(value(single, {3, 99})));

  auto held = value(multiple, {5, 2});
  int id = 0;
  // With several IDs held, getID returns the lowest one. Table order would have given 5, which
  // stands before 2.
  EXPECT_EQ(1, held->getID(&id));
  EXPECT_EQ(2, id);
  // The set is taken whole or not at all: 2 is valid, but 99 makes the call fail and the earlier
  // selection stays.
  EXPECT_EQ(0, held->setIDs(setOf({2, 99})));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ((std::vector<int>{2, 5}), idsOf(held));

  auto one = value(single, {2});
  EXPECT_EQ(0, one->setIDs(setOf({1, 2})));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ(0, one->setID(4));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ(1, one->setID(17));
  EXPECT_EQ((std::vector<int>{17}), idsOf(one));
  // An empty set is a valid way to clear the selection; only reading it afterwards through getIDs
  // or getID fails, with 261.
  EXPECT_EQ(1, one->setIDs(CStdSet<int>()));
  CStdSet<int> ids;
  EXPECT_EQ(0, one->getIDs(&ids));
  EXPECT_EQ(261u, takeError());
  EXPECT_EQ(0, one->getID(&id));
  EXPECT_EQ(261u, takeError());
}

TEST_F(EnumerationFieldValuesTest, DisplayListsNamesInAscendingIDOrder) {
  auto multiple = field("Colours", 7, kColours);
  CXString shown;
  // The IDs are sorted to 2, 3, 5 before their names are joined; table order would read Red,
  // Green, Blue. The names are joined with a comma and a blank, while parsing splits at the comma
  // alone, so such a text does not parse back strictly.
  EXPECT_EQ(1, value(multiple, {5, 3, 2})->getDisplayString(&shown)) << takeError();
  EXPECT_EQ("Blue, Red, Green", shown.getUTF8String());
  EXPECT_EQ(1, value(multiple, {})->getDisplayString(&shown));
  EXPECT_EQ("", shown.getUTF8String());
}

TEST_F(EnumerationFieldValuesTest, ParsingFindsNamesLanguagesAndNumbers) {
  auto single = field("Colours", 0, kColours);
  auto multiple = field("Colours", 7, {});
  // A part is matched by exact name, upper and lower case distinct, in the requested language
  // before the others, so "Gift" is 9 in German and 8 in English. A number such as "17" is
  // accepted as an ID if the list has it. Empty parts between commas are skipped.
  const struct {
    bool multiple;
    unsigned language;
    const char* text;
    // When set, unknown parts are dropped instead of failing the call, which can leave fewer IDs
    // or none. An empty text needs it on a single field, but clears a multiple one either way.
    int lenient;
    unsigned error;  // 0: success
    std::vector<int> ids;
  } cases[] = {
      {false, kEnglish, "Green", 0, 0, {5}},
      {false, kEnglish, "Grün", 0, 0, {5}},  // in another installed language
      {false, kGerman, "Gift", 0, 0, {9}},   // the requested language first
      {false, kEnglish, "Gift", 0, 0, {8}},
      {false, kEnglish, "17", 0, 0, {17}},
      {false, kEnglish, "4", 0, 28, {2}},
      {false, kEnglish, "green", 0, 28, {2}},
      {false, kEnglish, "Purple", 1, 0, {}},
      {false, kEnglish, "", 0, 28, {2}},
      {false, kEnglish, "", 1, 0, {}},
      {true, kEnglish, "Red,Green", 0, 0, {3, 5}},
      {true, kGerman, "Rot,,Blau", 0, 0, {2, 3}},
      {true, kEnglish, "Red, Green", 0, 28, {2}},  // the blank stays with the part
      {true, kEnglish, "Red, Green", 1, 0, {3}},
      {true, kEnglish, "X,Y", 1, 0, {}},
      {true, kEnglish, "", 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.multiple ? "multiple " : "single ") + std::to_string(c.language) + " '" + c.text + "'");
    // Each case starts from {2}, which no successful case expects as its result, so finding {2}
    // afterwards means that the failed parse left the selection untouched.
    auto held = value(c.multiple ? multiple : single, {2});
    EXPECT_EQ(c.error ? 0 : 1, held->setFromDisplayString(c.language, CXString(c.text), c.lenient));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(c.ids, idsOf(held));
  }
}

TEST_F(EnumerationFieldValuesTest, ComparisonsInOppositeDirectionsNeverBlock) {
  auto multiple = field("Colours", 7, kColours);
  auto first = value(multiple, {2, 3});
  auto second = value(multiple, {3, 2});
  int equal = 0;
  EXPECT_EQ(1, first->isEqualCoreValue(value(multiple, {2}), &equal));
  EXPECT_EQ(0, equal);
  std::atomic<int> unequal{0};
  // A comparison reads two values. If it locked its own value and then the other, two threads
  // comparing in opposite directions could each hold one lock and wait for the other; the test
  // would then hang in join. A failed call counts like an unequal result, and both threads add to
  // the counter, hence the atomic.
  auto compare = [&](CStringEnumFieldValue* a, CStringEnumFieldValue* b) {
    for (int round = 0; round < 20000; ++round) {
      int same = 0;
      if (!a->isEqualCoreValue(b, &same) || !same) ++unequal;
    }
  };
  std::thread forward(compare, first, second), backward(compare, second, first);
  forward.join();
  backward.join();
  EXPECT_EQ(0, unequal.load());
}

TEST_F(EnumerationFieldValuesTest, AResetSelectionKeepsItsIDs) {
  auto multiple = field("Colours", 7, kColours);
  auto held = value(multiple, {3});
  // A reset blocks the display string and the setters with 54, but the IDs stay readable through
  // the core value.
  held->reset();
  CXString shown;
  EXPECT_EQ(0, held->getDisplayString(&shown));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ(0, held->setID(2));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ((std::vector<int>{3}), idsOf(held));
}

}  // namespace

// Ratings are the leading numbers of the value names; stars parse to the
// first value of that number, enumeration IDs to their own rating.
constexpr tEntry kRatings[] = {
    {11, "1 poor", nullptr}, {12, "2", nullptr}, {13, "3 good", nullptr}, {14, "x", nullptr}};

TEST_F(EnumerationFieldValuesTest, RatingsReadStarsAndEnumerationIDs) {
  auto ratings = field("Ratings", kValueInterpretationRating, {std::begin(kRatings), std::end(kRatings)});
  CInterfacePtr<CRatingFieldValue> rating;
  ASSERT_EQ(1, CRatingFieldValue::newObject(ratings, 13, &rating)) << takeError();
  CXString shown;
  EXPECT_EQ(1, rating->getDisplayString(&shown));
  EXPECT_EQ("***", shown.getUTF8String());
  int has = 0, id = 0;
  EXPECT_EQ(1, rating->getCoreValue(&has, &id)) << takeError();
  EXPECT_EQ(1, has);
  EXPECT_EQ(13, id);

  // Two stars look for a value whose name starts with the number 2, which is entry 12.
  EXPECT_EQ(1, rating->setFromDisplayString(CXString("**"))) << takeError();
  EXPECT_EQ(1, rating->getCoreValue(&has, &id));
  EXPECT_EQ(12, id);
  // Digits are taken as an enumeration ID and not as a count of stars: 11 selects "1 poor", so the
  // rating is 1.
  EXPECT_EQ(1, rating->setFromDisplayString(CXString("11"))) << takeError();
  unsigned stars = 0;
  EXPECT_EQ(1, rating->getRating(&stars));
  EXPECT_EQ(1u, stars);

  // No value is named 4; an ID the field lacks, or a name without a
  // number, is no rating.
  EXPECT_EQ(0, rating->setFromDisplayString(CXString("****")));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ(1, rating->getRating(&stars));
  EXPECT_EQ(1u, stars);
  // Both are accepted at construction and give an empty rating: 14 is in the list but its name "x"
  // has no number, and 99 is not in the list.
  for (int none : {14, 99}) {
    CInterfacePtr<CRatingFieldValue> unrated;
    ASSERT_EQ(1, CRatingFieldValue::newObject(ratings, none, &unrated)) << takeError();
    EXPECT_EQ(1, unrated->hasValue(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, unrated->getDisplayString(&shown));
    EXPECT_EQ("", shown.getUTF8String());
  }
  // An empty text clears the rating without an error. getCoreValue then still succeeds and reports
  // the missing value through its first result, unlike getID on an empty label.
  EXPECT_EQ(1, rating->setFromDisplayString(CXString("")));
  EXPECT_EQ(1, rating->getCoreValue(&has, &id));
  EXPECT_EQ(0, has);

  rating->reset();
  // Entry 12 would match this rating, so the refusal comes from the reset alone.
  EXPECT_EQ(0, rating->setRating(2));
  EXPECT_EQ(54u, takeError());
}
