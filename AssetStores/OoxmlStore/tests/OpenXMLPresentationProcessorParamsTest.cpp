// The presentation processor's parameters: parameter strings read and
// written again (the written form names every field that differs from its
// default, so it shows what a string set), numbers with units, the output
// flags and media folder in force, and the pack forms over record packs
// of the built components factory.

#include <gtest/gtest.h>

#include <string>

#include "FourCharCode.h"
#include "InstalledLocales.h"
#include "OpenXMLPresentationProcessorParams.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// Checks how presentation parameters are read from strings and packs and what they lead to. Most
// tests read a text into a parameters object and compare its written form, which the fixture's
// helper fetches, so one string shows the whole state. Others look at the number reader, the
// output flags and media folder derived from the fields, and the nested converter pack. The string
// library has to be running for all of this, so the fixture starts it before a test and stops it
// afterwards.
class PresentationProcessorParams : public InstalledLocales {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the string library runs inside its
    // lifetime.
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
  }
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }
  static std::string written(const COpenXMLPresentationProcParams& params) {
    CXString text;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a string.
    EXPECT_EQ(1, params.getAsString(&text));
    return text.getUTF8String();
  }
};

TEST_F(PresentationProcessorParams, StringsReadAndWrittenAgain) {
  // InsMode=2 is read as mode 1 plus UseMD, and validation drops UseMD when nothing names a
  // folder. A result of 0 means reading stopped at a bad number, keeping what came before it: PPT
  // InsMode=x ScaleU leaves PPT set and ScaleU unset. An empty number fails in the middle of the
  // text but passes at its end.
  const struct {
    const char* text;
    int validate;
    int result;
    const char* written;
  } cases[] = {
      {"", 1, 1, "ZIPEnc=20200"},
      {"fileName=a FILENAME=b FileName=Deck", 1, 1, "ZIPEnc=20200 FileName=\"Deck\""},
      {"FileName=\"My Deck\" PPT", 1, 1, "ZIPEnc=20200 FileName=\"My Deck\" PPT"},
      {"FileName=\"never closed", 1, 1, "ZIPEnc=20200 FileName=\"never closed\""},
      {"PPT=0", 1, 1, "ZIPEnc=20200 PPT"},
      {"InsMode=2 MediaDir=media", 1, 1, "ZIPEnc=20200 MediaDir=\"media\" InsMode=1 UseMD"},
      {"InsMode=2", 1, 1, "ZIPEnc=20200 InsMode=1"},
      {"InsMode=2", 0, 1, "ZIPEnc=20200 InsMode=1 UseMD"},
      {"UseMD MDirAndName FileName=x", 1, 1, "ZIPEnc=20200 FileName=\"x\" MDirAndName UseMD"},
      {"InsMode=1.9 ImgHor=2 ImgVer=-1.5", 1, 1, "ZIPEnc=20200 InsMode=1 ImgHor=2 ImgVer=-1"},
      {"ImgLeft=1cm ImgTop=5", 1, 1, "ZIPEnc=20200 ImgTop=5 ImgLeft=1"},
      {"ImgTop=5 ImgLeft=2CM ImgRight=0.0001cm", 1, 1, "ZIPEnc=20200 ImgTop=5cm ImgLeft=2cm"},
      {"ImgBottom=1.5in", 1, 1, "ZIPEnc=20200 ImgBottom=1.5in"},
      {"ImgTop=10%", 1, 1, "ZIPEnc=20200 ImgTop=10"},
      {"ImgLeft=0.12345in", 1, 1, "ZIPEnc=20200 ImgLeft=0.123in"},
      {"Layout=16.7 ZIPEnc=20001.4", 1, 1, "ZIPEnc=20001 Layout=17"},
      {"Layout=16", 1, 1, "ZIPEnc=20200 Layout=16"},
      {"PixConv=abc{x=1} ScaleU", 1, 1, "ZIPEnc=20200 ScaleU PixConv={x=1}"},
      {"PixConv=abc{unclosed PPT", 1, 1, "ZIPEnc=20200 PPT"},
      {"PixConv=none PPT", 1, 1, "ZIPEnc=20200 PPT"},
      {"PPSX ZIP RelPaths ScaleD ImgPreProc FirstPage", 1, 1,
       "ZIPEnc=20200 FirstPage ImgPreProc ScaleD PPSX RelPaths ZIP"},
      {"SldMaster=\"/a b/m.pptx\" ImgMaster=/i.pptx", 1, 1,
       "ZIPEnc=20200 ImgMaster=\"/i.pptx\" SldMaster=\"/a b/m.pptx\""},
      {"Unknown=7 PPT", 1, 1, "ZIPEnc=20200 PPT"},
      {"PPT InsMode=", 1, 1, "ZIPEnc=20200 PPT"},
      {"InsMode= PPT", 1, 0, "ZIPEnc=20200"},
      {"ImgLeft=1,5in", 1, 1, "ZIPEnc=20200 ImgLeft=1.5in"},
      {"\t PPT \t ScaleU", 1, 1, "ZIPEnc=20200 PPT ScaleU"},
      {"PPT InsMode=x ScaleU", 1, 0, "ZIPEnc=20200 PPT"},
      {"ImgLeft=cm", 1, 0, "ZIPEnc=20200"},
      {"Layout=many", 1, 0, "ZIPEnc=20200"},
  };
  for (const auto& c : cases) {
    COpenXMLPresentationProcParams params;
    EXPECT_EQ(c.result, params.initFromString(CXString(c.text), c.validate)) << c.text;
    EXPECT_EQ(c.written, written(params)) << c.text;
    // A failed text leaves a half-read object, so only successful rows go through the second
    // reading.
    if (!c.result) continue;
    COpenXMLPresentationProcParams again;
    CXString text;
    ASSERT_EQ(1, params.getAsString(&text));
    // Uses the row's own validate value: the unvalidated InsMode=2 row writes UseMD without a
    // folder, which validation would take away again.
    EXPECT_EQ(1, again.initFromString(text, c.validate)) << c.text;
    EXPECT_EQ(c.written, written(again)) << "read back: " << c.text;
  }
}

TEST_F(PresentationProcessorParams, DefaultsScaleDownUntilAStringIsRead) {
  COpenXMLPresentationProcParams params;
  EXPECT_EQ("ZIPEnc=20200 ScaleD", written(params));
  // Reading clears the flags first, so even an empty text turns ScaleD off; reset() brings it
  // back.
  EXPECT_EQ(1, params.initFromString(CXString(""), 1));
  EXPECT_EQ(0u, params.m_scaleDown);
  params.reset();
  EXPECT_EQ(1u, params.m_scaleDown);
  unsigned short* units = nullptr;
  ASSERT_EQ(1, params.getAsUString(&units));
  EXPECT_EQ("ZIPEnc=20200 ScaleD", CXString(units).getUTF8String());
  // getAsUString hands over a string that the caller has to dispose of.
  uStringDispose(units);
  EXPECT_EQ(0, params.getAsString(nullptr));
  EXPECT_EQ(0, params.getAsUString(nullptr));
}

// The unit codes are 0 for none or percent, 1 for cm and 3 for in, in either case of letters. The
// unit is reported even when the number fails: "cm" and "2 cm" give result 0 with unit 1.
TEST_F(PresentationProcessorParams, NumbersWithUnits) {
  const struct {
    const char* text;
    int result;
    double value;
    u8 unit;
  } cases[] = {
      {"2", 1, 2, 0},       {"2.5cm", 1, 2.5, 1}, {"2.5CM", 1, 2.5, 1}, {"3in", 1, 3, 3}, {"3In", 1, 3, 3},
      {"10%", 1, 10, 0},    {"-1", 1, -1, 0},     {"cm", 0, 0, 1},      {"abc", 0, 0, 0}, {"", 0, 0, 0},
      {"1.2.3", 0, 0, 0},   {"2 cm", 0, 0, 1},    {"+.5", 1, 0.5, 0},
  };
  for (const auto& c : cases) {
    double value = 0;
    // Starts at 99, which no row expects, so an expected 0 proves that the call stored a unit.
    u8 unit = 99;
    EXPECT_EQ(c.result, COpenXMLPresentationProcParams::extractSizeFromString(CXString(c.text), &value, &unit))
        << c.text;
    EXPECT_EQ(c.unit, unit) << c.text;
    if (c.result) {
      EXPECT_DOUBLE_EQ(c.value, value) << c.text;
    }
  }
  // The text itself is readable; the missing outputs make the call fail.
  EXPECT_EQ(0, COpenXMLPresentationProcParams::extractSizeFromString(CXString("2"), nullptr, nullptr));
}

// In the flags PPSX is 0x01, and ZIP with RelPaths is 0x88, which needs an insert mode as well;
// without one of the three, both bits are gone. With PPSX the sum is 0x89. A media folder needs an
// insert mode and UseMD, both of which InsMode=2 brings. MDirAndName appends the file name: media
// and Deck give mediaDeck.
TEST_F(PresentationProcessorParams, OutputAndMediaFolderInForce) {
  const struct {
    const char* text;
    u8 output;
    const char* folder;
  } cases[] = {
      {"ZIP RelPaths InsMode=1", 0x88, ""},
      {"ZIP RelPaths PPSX InsMode=1", 0x89, ""},
      {"ZIP RelPaths", 0, ""},
      {"ZIP InsMode=1", 0, ""},
      {"PPSX RelPaths", 0x1, ""},
      {"InsMode=2 MediaDir=media", 0, "media"},
      {"InsMode=2 MediaDir=media MDirAndName FileName=Deck", 0, "mediaDeck"},
      {"InsMode=1 MediaDir=media", 0, ""},
      {"UseMD MediaDir=media", 0, ""},
  };
  for (const auto& c : cases) {
    COpenXMLPresentationProcParams params;
    ASSERT_EQ(1, params.initFromString(CXString(c.text), 1)) << c.text;
    EXPECT_EQ(c.output, params.effectiveOutput()) << c.text;
    EXPECT_EQ(c.output & 0x80 ? true : false, params.zipOutput()) << c.text;
    EXPECT_EQ(c.folder, params.mediaFolderName().getUTF8String()) << c.text;
  }
}

TEST_F(PresentationProcessorParams, PacksCarryTheStringAndTheConverterPack) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IPack> converter;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&converter));
  ASSERT_EQ(kcomSuccess, converter->putString("Parm"_4cc, CXString("Format=PNG")));
  ASSERT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString("FileName=Deck InsMode=x")));
  COpenXMLPresentationProcParams params;
  // The failure of the string inside the pack has to come through as the result of the whole call.
  EXPECT_EQ(0, params.initFromPack(pack, 1)) << "a number that does not read fails the pack";
  // Replaces the string under the same key, so the pack now reads.
  ASSERT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString("FileName=Deck PPT")));
  ASSERT_EQ(kcomSuccess, pack->putPack("PixC"_4cc, converter));
  ASSERT_EQ(1, params.initFromPack(pack, 1));
  EXPECT_EQ("ZIPEnc=20200 FileName=\"Deck\" PPT", written(params));
  ASSERT_TRUE(params.m_converterPack);

  CInterfacePtr<IPack> saved;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&saved));
  ASSERT_EQ(1, params.saveToPack(saved));
  COpenXMLPresentationProcParams again;
  CInterfacePtr<IPackSDK> sdk;
  // The same pack seen through its other interface, so that reading by initFromPackSDK is covered
  // as well.
  ASSERT_EQ(kcomSuccess, saved->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  ASSERT_EQ(1, again.initFromPackSDK(sdk, 1));
  EXPECT_EQ(written(params), written(again));
  // The written form does not show the converter pack, so the comparison above cannot prove it was
  // saved; it is fetched and read here.
  CInterfacePtr<IPack> nested;
  ASSERT_EQ(kcomSuccess, saved->getPack("PixC"_4cc, &nested));
  CXString text;
  ASSERT_EQ(kcomSuccess, nested->getString("Parm"_4cc, &text));
  EXPECT_EQ("Format=PNG", text.getUTF8String());

  // A copy shares the converter pack; a null pack gives the defaults.
  const COpenXMLPresentationProcParams copy = again;
  // Compares the pointers themselves: two packs of equal content would not do.
  EXPECT_EQ(static_cast<IPackSDK*>(again.m_converterPack), static_cast<IPackSDK*>(copy.m_converterPack));
  // A null pack also discards the earlier state, converter pack included. Unlike an empty text, it
  // leaves ScaleD on.
  EXPECT_EQ(1, again.initFromPack(nullptr, 1));
  EXPECT_EQ("ZIPEnc=20200 ScaleD", written(again));
  EXPECT_FALSE(again.m_converterPack);
  // Saving to no pack counts as success, unlike getAsString with a null result, which gives 0.
  EXPECT_EQ(1, again.saveToPack(nullptr));
  EXPECT_EQ(1, again.saveToPackSDK(nullptr));

  // A 'PixC' that is no pack is refused.
  CInterfacePtr<IPack> wrong;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&wrong));
  ASSERT_EQ(kcomSuccess, wrong->putString("PixC"_4cc, CXString("not a pack")));
  EXPECT_EQ(0, again.initFromPack(wrong, 1));
}

}  // namespace
