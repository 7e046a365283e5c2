// The PowerPoint processor's parameters: the string reader over a table of
// strings and the fields they give, the written form and its round trip,
// and the pack forms over record packs of the built components factory.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FourCharCode.h"
#include "InstalledLocales.h"
#include "PowerPointProcParams.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// Drives CPowerPointProcParams through its three forms: a string of items, the fields those items
// set, and a pack holding the string and a converter pack. The string cases run from one table,
// each on a new object, and compare the fields after reading. The writing tests fill the fields
// directly, write them out, read the text into a second object and compare again. The pack tests
// do the same through record packs, with the text under 'Parm' and the converter pack under
// 'PixC'. The calls answer 1 for success and 0 for failure.
std::string paramText(const CXString& text) { return text.getUTF8String(); }

// The fields a case checks, with the defaults of reading an empty string.
struct Expected {
  // What initFromString must answer; a case that expects 0 has none of its other fields compared.
  int result = 1;
  std::string fileName;
  std::string mediaFolder;
  u32 accept = 0;
  u32 firstPage = 0;
  u32 withName = 0;
  int insertMode = 0;
  // Zero here although a new object has 1: reading a string, even an empty one, turns scaling down
  // off unless ScaleD is in it.
  u32 scaleDown = 0;
  std::string converterText;
  int horizontal = 0;
  double left = 0;
  double top = 0;
  // One unit serves all margins: in the cases below, cm gives 1, in gives 3 and a percentage gives
  // 0.
  u8 unit = 0;
};

struct StringCase {
  const char* text;
  // Passed on to initFromString. When it is 1, insert mode 2 falls back to 1 unless the string
  // also gives a media folder or a file name; when it is 0, the mode stays as read.
  int adjust;
  Expected expected;
};

// Starts from the defaults, so a case states just what differs from them. The plain function
// pointer accepts the lambdas because they capture nothing.
Expected with(void (*change)(Expected&)) {
  Expected e;
  change(e);
  return e;
}

const StringCase kStringCases[] = {
    {"", 1, {}},
    {"PPT=0", 1, with([](Expected& e) { e.accept = 1; })},
    {"ppt firstpage ScaleD", 1, with([](Expected& e) { e.accept = e.firstPage = e.scaleDown = 1; })},
    {"ImgLeft=2cm ImgTop=10%", 1, with([](Expected& e) {
       // The unit stays 0 because the margin read last decides it: 2cm sets 1, then 10% sets it
       // back to 0. The next case swaps the two items and ends with 1.
       e.left = 2;
       e.top = 10;
     })},
    {"ImgTop=10% ImgLeft=2CM", 1, with([](Expected& e) {
       e.left = 2;
       e.top = 10;
       e.unit = 1;
     })},
    {"ImgLeft=1.5in", 1, with([](Expected& e) {
       e.left = 1.5;
       e.unit = 3;
     })},
    {"InsMode=2", 1, with([](Expected& e) { e.insertMode = 1; })},
    {"InsMode=2", 0, with([](Expected& e) { e.insertMode = 2; })},
    {"InsMode=2 MDirAndName", 1, with([](Expected& e) {
       // MDirAndName alone names no folder, so it does not keep mode 2.
       e.insertMode = 1;
       e.withName = 1;
     })},
    {"InsMode=2 MediaDir=\"media\" ", 1, with([](Expected& e) {
       e.insertMode = 2;
       e.mediaFolder = "media";
     })},
    {"InsMode=2 FileName=Talk", 1, with([](Expected& e) {
       e.insertMode = 2;
       e.fileName = "Talk";
     })},
    {"FileName=\"My Talk\" PPT", 1, with([](Expected& e) {
       // Quotation marks keep the space in the value; without them the value ends at the space,
       // and "My Talk" gives just "My".
       e.fileName = "My Talk";
       e.accept = 1;
     })},
    {"FileName=My Talk", 1, with([](Expected& e) { e.fileName = "My"; })},
    {"FileName=\"open ended", 1, with([](Expected& e) { e.fileName = "open ended"; })},
    {"InsMode=1 ImgHor=-3.9", 1, with([](Expected& e) {
       // The fraction is cut off towards zero, so -3.9 becomes -3 and not -4.
       e.insertMode = 1;
       e.horizontal = -3;
     })},
    {"PixConv={Format=PNG Width=50%} PPT", 1, with([](Expected& e) {
       // The braces are dropped and the text between them is kept whole, spaces and equals signs
       // included; reading goes on with PPT after the closing brace.
       e.converterText = "Format=PNG Width=50%";
       e.accept = 1;
     })},
    {"PixConv= PPT", 1, with([](Expected& e) { e.accept = 1; })},
    {"PixConv={PPT", 1, with([](Expected& e) { e.accept = 1; })},
    {"Unknown=PPT", 1, with([](Expected& e) { e.accept = 1; })},
    {"InsMode=x PPT", 1, with([](Expected& e) { e.result = 0; })},
    {"ImgLeft=cm", 1, with([](Expected& e) { e.result = 0; })},
    {"InsMode= PPT", 1, with([](Expected& e) { e.result = 0; })},
    {"PPT InsMode=", 1, with([](Expected& e) { e.accept = 1; })},
    {"=== \t ", 1, {}},
};

TEST(PowerPointProcParams, StringsGiveTheirFields) {
  for (const StringCase& c : kStringCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" adjust " + std::to_string(c.adjust));
    CPowerPointProcParams p;
    EXPECT_EQ(c.expected.result, p.initFromString(CXString(c.text), c.adjust));
    // After a failed reading the fields have no agreed content. A number item fails when something
    // other than a number follows it, as in "InsMode= PPT", while "PPT InsMode=" ends the string
    // there and succeeds.
    if (c.expected.result == 0) continue;
    EXPECT_EQ(c.expected.fileName, paramText(p.m_fileName));
    EXPECT_EQ(c.expected.mediaFolder, paramText(p.m_mediaFolder));
    EXPECT_EQ(c.expected.accept, p.m_acceptPresentations);
    EXPECT_EQ(c.expected.firstPage, p.m_firstPage);
    EXPECT_EQ(c.expected.withName, p.m_mediaFolderWithName);
    EXPECT_EQ(c.expected.insertMode, p.m_insertMode);
    EXPECT_EQ(c.expected.scaleDown, p.m_scaleDown);
    EXPECT_EQ(c.expected.converterText, paramText(p.m_pixelConverterText));
    EXPECT_EQ(c.expected.horizontal, p.m_horizontalPlacement);
    EXPECT_DOUBLE_EQ(c.expected.left, p.m_marginLeft);
    EXPECT_DOUBLE_EQ(c.expected.top, p.m_marginTop);
    EXPECT_EQ(c.expected.unit, p.m_marginUnit);
  }
}

TEST(PowerPointProcParams, ResetAloneLeavesScaleDownOn) {
  CPowerPointProcParams p;
  EXPECT_EQ(1u, p.m_scaleDown);
  CXString text;
  ASSERT_EQ(1, p.getAsString(&text));
  EXPECT_EQ("ScaleD", paramText(text));
  // Without a place for the text the call answers 0 instead of writing.
  EXPECT_EQ(0, p.getAsString(nullptr));
}

TEST(PowerPointProcParams, SizesWithTheirUnits) {
  // Starting values that no expected result has, so an output left unwritten shows up.
  double number = -1;
  u8 unit = 9;
  EXPECT_EQ(1, CPowerPointProcParams::extractSizeFromString(CXString("2.5In"), &number, &unit));
  EXPECT_DOUBLE_EQ(2.5, number);
  EXPECT_EQ(3, unit);
  EXPECT_EQ(1, CPowerPointProcParams::extractSizeFromString(CXString("7"), &number, nullptr));
  EXPECT_DOUBLE_EQ(7, number);
  // The number is required and the unit is optional. Even in this failing call the unit is
  // written: it goes from the 3 of the first call to 0.
  EXPECT_EQ(0, CPowerPointProcParams::extractSizeFromString(CXString("7"), nullptr, &unit));
  EXPECT_EQ(0, unit);
}

// Every item in the written order, margins with three decimals.
TEST(PowerPointProcParams, WritingKeepsTheOrderAndReadsBack) {
  CPowerPointProcParams p;
  p.m_fileName = CXString("My Talk");
  p.m_mediaFolder = CXString("media");
  p.m_mediaFolderWithName = 1;
  p.m_insertMode = 2;
  // m_scaleDown is not set here, yet ScaleD is in the expected text, because a new object already
  // has it on.
  p.m_acceptPresentations = p.m_firstPage = p.m_retainDesign = p.m_preprocessPictures = p.m_scaleUp = 1;
  p.m_horizontalPlacement = -2;
  p.m_verticalPlacement = 3;
  p.m_marginTop = 1.25;
  // Rounds to 0.000 at three decimals, so ImgBottom is left out of the text and the margin reads
  // back as 0. The right margin, 0.001, is just large enough to be written.
  p.m_marginBottom = 0.0004;
  p.m_marginLeft = 2.5;
  p.m_marginRight = 0.001;
  p.m_marginUnit = CPowerPointProcParams::kUnitCentimetre;
  p.m_pixelConverterText = CXString("Format=PNG");
  CXString text;
  ASSERT_EQ(1, p.getAsString(&text));
  EXPECT_EQ(
      "FileName=\"My Talk\" MediaDir=\"media\" MDirAndName InsMode=2 PPT FirstPage RetainDesign ImgPreProc ScaleD ScaleU "
      "ImgHor=-2 ImgVer=3 ImgTop=1.25cm ImgLeft=2.5cm ImgRight=0.001cm PixConv={Format=PNG}",
      paramText(text));

  CPowerPointProcParams back;
  // Adjusting leaves mode 2 alone here, since the text gives both a file name and a folder.
  ASSERT_EQ(1, back.initFromString(text, 1));
  EXPECT_EQ("My Talk", paramText(back.m_fileName));
  EXPECT_EQ(2, back.m_insertMode);
  EXPECT_EQ(1u, back.m_retainDesign);
  EXPECT_EQ(1u, back.m_scaleDown);
  EXPECT_EQ(3, back.m_verticalPlacement);
  EXPECT_DOUBLE_EQ(0, back.m_marginBottom);
  EXPECT_DOUBLE_EQ(0.001, back.m_marginRight);
  EXPECT_EQ(CPowerPointProcParams::kUnitCentimetre, back.m_marginUnit);
  EXPECT_EQ("Format=PNG", paramText(back.m_pixelConverterText));

  // The caller owns the returned string and has to release it with uStringDispose.
  unsigned short* units = nullptr;
  ASSERT_EQ(1, p.getAsUString(&units));
  EXPECT_EQ(text, CXString(units));
  uStringDispose(units);
}

// A value read without quotation marks may hold one; writing it between
// two would end it early.
TEST(PowerPointProcParams, AQuotationMarkInAValueSurvivesTheRoundTrip) {
  CPowerPointProcParams p;
  // The value begins without a quotation mark, so the one inside it is an ordinary character and
  // the space ends the value: a"b.
  ASSERT_EQ(1, p.initFromString(CXString("FileName=a\"b PPT"), 1));
  CXString text;
  ASSERT_EQ(1, p.getAsString(&text));
  CPowerPointProcParams back;
  ASSERT_EQ(1, back.initFromString(text, 1));
  EXPECT_EQ("a\"b", paramText(back.m_fileName));
  // PPT is checked as well, since a value that ended in the wrong place would also spoil the items
  // after it.
  EXPECT_EQ(1u, back.m_acceptPresentations);
}

class PowerPointProcParamsPacks : public InstalledLocales {
 protected:
  // The helpers use EXPECT because gtest's ASSERT macros need a function that returns void.
  static CInterfacePtr<IPack> newPack() {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    return pack;
  }
  // Gives another interface of the same pack, so what is saved through one is found again through
  // the other.
  static CInterfacePtr<IPackSDK> sdk(IPack* pack) {
    CInterfacePtr<IPackSDK> out;
    EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&out)));
    return out;
  }
};

TEST_F(PowerPointProcParamsPacks, StringAndConverterPackRoundTrip) {
  CInterfacePtr<IPack> converter = newPack();
  ASSERT_EQ(kcomSuccess, converter->putString("Parm"_4cc, CXString("Format=PNG")));
  CPowerPointProcParams p;
  ASSERT_EQ(1, p.initFromString(CXString("FileName=Talk InsMode=1"), 1));
  // The converter is given as a pack and not as text, so it has to travel beside the string and
  // not inside it.
  p.m_pixelConverterPack = sdk(converter);
  CInterfacePtr<IPack> pack = newPack();
  ASSERT_EQ(1, p.saveToPackSDK(sdk(pack)));

  CPowerPointProcParams back;
  ASSERT_EQ(1, back.initFromPackSDK(sdk(pack), 1));
  EXPECT_EQ("Talk", paramText(back.m_fileName));
  ASSERT_TRUE(back.m_pixelConverterPack);
  CInterfacePtr<IPack> nested;
  ASSERT_EQ(kcomSuccess, back.m_pixelConverterPack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&nested)));
  CXString converterText;
  ASSERT_EQ(kcomSuccess, nested->getString("Parm"_4cc, &converterText));
  EXPECT_EQ("Format=PNG", paramText(converterText));

  CPowerPointProcParams copy;
  copy = back;
  // Assignment shares the converter pack and does not duplicate it, so a change made through one
  // object is seen through the other.
  EXPECT_EQ(static_cast<IPackSDK*>(back.m_pixelConverterPack), static_cast<IPackSDK*>(copy.m_pixelConverterPack));
}

TEST_F(PowerPointProcParamsPacks, APackWithoutEitherItemGivesTheDefaults) {
  CPowerPointProcParams p;
  // Set beforehand to show that reading a pack clears old values even when the pack has no string.
  // Scaling down then stays on, unlike after an empty string.
  p.m_acceptPresentations = 1;
  ASSERT_EQ(1, p.initFromPackSDK(sdk(newPack()), 1));
  EXPECT_EQ(1u, p.m_scaleDown);
  EXPECT_EQ(0u, p.m_acceptPresentations);
  // A null pack counts as nothing to read or write, and both calls answer 1.
  EXPECT_EQ(1, p.initFromPackSDK(nullptr, 1));
  EXPECT_EQ(1, p.saveToPackSDK(nullptr));
}

TEST_F(PowerPointProcParamsPacks, ItemsOfTheWrongKindFailTheReading) {
  CInterfacePtr<IPack> notAPack = newPack();
  ASSERT_EQ(kcomSuccess, notAPack->putString("PixC"_4cc, CXString("text")));
  CInterfacePtr<IPack> badNumber = newPack();
  ASSERT_EQ(kcomSuccess, badNumber->putString("Parm"_4cc, CXString("InsMode=none")));
  // The list needs one element type, hence the casts to raw pointers; the two smart pointers above
  // keep the packs alive during the loop.
  for (IPack* pack : {static_cast<IPack*>(notAPack), static_cast<IPack*>(badNumber)}) {
    CPowerPointProcParams p;
    EXPECT_EQ(0, p.initFromPack(pack, 1)) << (pack == notAPack ? "PixC" : "Parm");
  }
}

}  // namespace
