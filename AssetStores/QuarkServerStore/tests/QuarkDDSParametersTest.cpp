// The QuarkXPress output parameters: the parameter text, the HTML
// parameters of a PDF request, record packs of the built OrvanComponents
// and the stored option in an option set held in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "MemoryOptions.h"
#include "QuarkDDSParameters.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

const std::string kDefaultHTML =
    "includehyperlinks=no&embedallfonts=no&type=composite&mode=composite&produceblankpages=no&printcolors=asis"
    "&bleed=pageitemsonly&registration=off&useopi=no";

std::string html(const CPDFParameters& settings) {
  CXString text;
  EXPECT_TRUE(settings.getHTMLParameters(&text));
  return text.getUTF8String();
}

std::string asString(const CQuarkDDSParameters& parameters) {
  CXString text;
  EXPECT_TRUE(parameters.getAsString(&text));
  return text.getUTF8String();
}

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

CQuarkDDSParameters customised() {
  CQuarkDDSParameters parameters;
  parameters.m_server = "dds.example:8080";
  parameters.m_pdf.m_title = "Annual report";
  parameters.m_pdf.m_keywords = "k1";
  parameters.m_pdf.m_hyperlinks = CPDFParameters::kIncludeHyperlinks | CPDFParameters::kListsAsBookmarks;
  parameters.m_pdf.m_embedAllFonts = 1;
  parameters.m_pdf.m_subsetFonts = 1;
  parameters.m_pdf.m_subsetThreshold = 35;
  parameters.m_pdf.m_opi = CPDFParameters::kUseOPI | CPDFParameters::kOmitTIFF;
  parameters.m_pdf.m_outputType = 1;
  parameters.m_pdf.m_plates = CPDFParameters::kBlankPages | 2;
  parameters.m_pdf.m_registration = 2;
  parameters.m_pdf.m_bleed = 1;
  return parameters;
}

}  // namespace

TEST(QuarkDDSParameters, DefaultsGiveThePDFTextOfNoServer) {
  const CQuarkDDSParameters parameters;
  EXPECT_EQ(kQuarkDDSPDF, parameters.m_format);
  EXPECT_EQ(100u, parameters.m_pdf.m_subsetThreshold);
  EXPECT_EQ("DDSServer=\"\" Format=PDF Params=\"" + kDefaultHTML + "\"", asString(parameters));

  CQuarkDDSParameters other = parameters;
  other.m_format = kQuarkDDSJPEG;
  EXPECT_EQ("DDSServer=\"\"", asString(other)) << "only PDF output carries its settings";

  unsigned short* units = nullptr;
  ASSERT_TRUE(parameters.getAsUString(&units));
  EXPECT_EQ(asString(parameters), CXString(units).getUTF8String());
  uStringDispose(units);
}

TEST(QuarkDDSParameters, HTMLParametersFollowTheSettings) {
  struct tCase {
    const char* name;
    void (*change)(CPDFParameters*);
    std::string expected;
  };
  const tCase cases[] = {
      {"texts in their order", [](CPDFParameters* p) { p->m_keywords = "k"; p->m_title = "T A"; p->m_subject = "S"; },
       "title=T A&subject=S&keywords=k&" + kDefaultHTML},
      {"a text is one value whatever it holds",
       [](CPDFParameters* p) { p->m_title = "R&D #1 +50%"; p->m_author = "A\rHost: x"; },
       "title=R%26D %231 %2B50%25&author=A%0DHost: x&" + kDefaultHTML},
      {"hyperlink bits", [](CPDFParameters* p) { p->m_hyperlinks = 0x1 | 0x4; },
       "includehyperlinks=yes&exportlistsashyperlinks=no&exportindexesashyperlinks=yes&exportlistsasbookmarks=no"
       "&embedallfonts=no&type=composite&mode=composite&produceblankpages=no&printcolors=asis"
       "&bleed=pageitemsonly&registration=off&useopi=no"},
      {"hyperlink bits without bit 0", [](CPDFParameters* p) { p->m_hyperlinks = 0xE; }, kDefaultHTML},
      {"subset right after embedding", [](CPDFParameters* p) { p->m_subsetFonts = 1; },
       "includehyperlinks=no&embedallfonts=no&subsetfontsbelow=100&type=composite&mode=composite"
       "&produceblankpages=no&printcolors=asis&bleed=pageitemsonly&registration=off&useopi=no"},
      {"composite colours and blank pages", [](CPDFParameters* p) { p->m_compositeColors = 0x80000004u; },
       "includehyperlinks=no&embedallfonts=no&type=composite&mode=composite&produceblankpages=yes&printcolors=cmyk"
       "&bleed=pageitemsonly&registration=off&useopi=no"},
      {"unknown colours are as is", [](CPDFParameters* p) { p->m_compositeColors = 9; }, kDefaultHTML},
      {"separations", [](CPDFParameters* p) { p->m_outputType = 1; p->m_plates = 1; },
       "includehyperlinks=no&embedallfonts=no&type=separations&mode=separations&produceblankplates=no"
       "&plates=converttoprocess&bleed=pageitemsonly&registration=off&useopi=no"},
      {"other plates", [](CPDFParameters* p) { p->m_outputType = 1; p->m_plates = 0x80000007u; },
       "includehyperlinks=no&embedallfonts=no&type=separations&mode=separations&produceblankplates=yes"
       "&plates=usedprocessandspot&bleed=pageitemsonly&registration=off&useopi=no"},
      {"other output type", [](CPDFParameters* p) { p->m_outputType = 2; },
       "includehyperlinks=no&embedallfonts=no&bleed=pageitemsonly&registration=off&useopi=no"},
      {"bleed and registration", [](CPDFParameters* p) { p->m_bleed = 2; p->m_registration = 1; },
       "includehyperlinks=no&embedallfonts=no&type=composite&mode=composite&produceblankpages=no&printcolors=asis"
       "&bleed=asymmetric&registration=centered&useopi=no"},
      {"OPI including images", [](CPDFParameters* p) { p->m_opi = 1; }, kDefaultHTML.substr(0, kDefaultHTML.size() - 2) + "yes&images=includeimages"},
      {"OPI omitting TIFF", [](CPDFParameters* p) { p->m_opi = 3; }, kDefaultHTML.substr(0, kDefaultHTML.size() - 2) + "yes&images=omittiff"},
      {"OPI omitting TIFF and EPS", [](CPDFParameters* p) { p->m_opi = 7; }, kDefaultHTML.substr(0, kDefaultHTML.size() - 2) + "yes&images=omittiffandeps"},
      {"explicit text wins", [](CPDFParameters* p) { p->m_title = "T"; p->setHTMLParameters("a=b c"); }, "a=b c"},
  };
  for (const tCase& c : cases) {
    CPDFParameters settings;
    c.change(&settings);
    EXPECT_EQ(c.expected, html(settings)) << c.name;
  }
}

TEST(QuarkDDSParameters, ParameterTextsAreReadItemByItem) {
  struct tCase {
    const char* text;
    const char* server;
    const char* html;  // the settings' HTML parameters afterwards; null: the defaults
  };
  const tCase cases[] = {
      {"", "", nullptr},
      {"no items here", "", nullptr},
      {"DDSServer=host:81", "host:81", nullptr},
      {" \tddsserver=\"a b\"  DDSSERVER=c", "c", nullptr},
      {"Format=TIFF DDSServer=h", "h", nullptr},
      {"format=pdf Params=\"title=A b&x=1\" Other=z", "", "title=A b&x=1"},
      {"Params=x=y Params=last", "", "last"},
      {"DDSServer=\"\" Params=\"\"", "", nullptr},
  };
  for (const tCase& c : cases) {
    CQuarkDDSParameters parameters;
    parameters.m_server = "stale";
    ASSERT_TRUE(parameters.initFromString(c.text)) << c.text;
    EXPECT_EQ(c.server, parameters.m_server.getUTF8String()) << c.text;
    EXPECT_EQ(kQuarkDDSPDF, parameters.m_format) << c.text;
    EXPECT_EQ(c.html ? std::string(c.html) : kDefaultHTML, html(parameters.m_pdf)) << c.text;
    EXPECT_EQ(0u, takeError()) << c.text;
  }
}

TEST(QuarkDDSParameters, AnUnterminatedQuoteFailsKeepingWhatWasRead) {
  CQuarkDDSParameters parameters;
  EXPECT_FALSE(parameters.initFromString("DDSServer=h Params=\"title=A"));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ("h", parameters.m_server.getUTF8String());
  EXPECT_EQ(kDefaultHTML, html(parameters.m_pdf));
}

TEST(QuarkDDSParameters, TheWrittenTextIsReadBack) {
  const CQuarkDDSParameters written = customised();
  CQuarkDDSParameters read;
  ASSERT_TRUE(read.initFromString(CXString(asString(written).c_str())));
  EXPECT_EQ("dds.example:8080", read.m_server.getUTF8String());
  EXPECT_EQ(html(written.m_pdf), html(read.m_pdf));
}

TEST(QuarkDDSParameters, PacksHoldTheSettingsButNotTheExplicitText) {
  CQuarkDDSParameters written = customised();
  written.m_pdf.setHTMLParameters("explicit=1");
  const CInterfacePtr<IPack> pack = recordPack();
  ASSERT_TRUE(written.saveToPack(pack));
  CInterfacePtr<IPack> pdf;
  ASSERT_EQ(kcomSuccess, pack->getPack("PDF "_4cc, &pdf));
  int has = 1;
  ASSERT_EQ(kcomSuccess, pdf->hasKey("Subj"_4cc, &has));
  EXPECT_EQ(0, has) << "empty texts are not stored";

  CQuarkDDSParameters read;
  ASSERT_TRUE(read.initFromPack(pack));
  EXPECT_TRUE(read.equals(written));
  EXPECT_EQ(written.m_pdf.m_plates, read.m_pdf.m_plates);
  EXPECT_EQ(written.m_pdf.m_bleed, read.m_pdf.m_bleed);
  written.m_pdf.m_explicitHTML = CXString();
  EXPECT_EQ(html(written.m_pdf), html(read.m_pdf));

  const CQuarkDDSParameters copy = customised();
  CPDFParameters copied(read.m_pdf);
  read.m_pdf.setHTMLParameters("explicit=1");
  copied = read.m_pdf;
  EXPECT_EQ(html(copy.m_pdf), html(copied)) << "copies start without the explicit text";
}

TEST(QuarkDDSParameters, PacksWithoutItemsKeepTheDefaults) {
  CQuarkDDSParameters parameters = customised();
  ASSERT_TRUE(parameters.initFromPack(nullptr));
  EXPECT_TRUE(parameters.equals(CQuarkDDSParameters()));

  const CInterfacePtr<IPack> pack = recordPack();
  ASSERT_EQ(kcomSuccess, pack->putString("SvrA"_4cc, CXString("S")));
  ASSERT_EQ(kcomSuccess, pack->putLong("Frmt"_4cc, kQuarkDDSPNG));
  ASSERT_TRUE(parameters.initFromPack(pack));
  EXPECT_EQ(kDefaultHTML, html(parameters.m_pdf));
  CXString text;
  EXPECT_FALSE(parameters.getHTMLFormatParameters(&text));
  EXPECT_EQ(51012u, takeError());

  // A server address compares ignoring case; the format does not.
  CQuarkDDSParameters same;
  same.m_server = "s";
  same.m_format = kQuarkDDSPNG;
  EXPECT_TRUE(parameters.equals(same));
  same.m_format = kQuarkDDSPDF;
  EXPECT_FALSE(parameters.equals(same));
}

TEST(QuarkDDSParameters, AnItemOfTheWrongTypeFailsTheRead) {
  const CInterfacePtr<IPack> pack = recordPack();
  const CInterfacePtr<IPack> pdf = recordPack();
  ASSERT_EQ(kcomSuccess, pdf->putString("Titl"_4cc, CXString("T")));
  ASSERT_EQ(kcomSuccess, pdf->putString("HypL"_4cc, CXString("not a number")));
  ASSERT_EQ(kcomSuccess, pack->putPack("PDF "_4cc, pdf));
  CQuarkDDSParameters parameters;
  {
    const CuerSilentScope silent;
    EXPECT_FALSE(parameters.initFromPack(pack));
  }
  uerResetError();
  EXPECT_EQ("T", parameters.m_pdf.m_title.getUTF8String()) << "items read before the failing one stay";
}

TEST(QuarkDDSParameters, TheStoredOptionIsWrittenInStreamOrderAndReadBack) {
  CMemoryOptions options;
  CQuarkDDSParameters parameters = customised();
  ASSERT_TRUE(parameters.loadFromOptions(&options)) << "no stored option";
  EXPECT_TRUE(parameters.equals(CQuarkDDSParameters()));

  options.binaries[CMemoryOptions::key(OID_LAST_DDS_PARAMETERS)] = {};
  parameters = customised();
  ASSERT_TRUE(parameters.loadFromOptions(&options)) << "an empty stored option";
  EXPECT_TRUE(parameters.equals(CQuarkDDSParameters()));

  ASSERT_TRUE(customised().saveToOptions(&options));
  const std::string& stored = options.binaries[CMemoryOptions::key(OID_LAST_DDS_PARAMETERS)];
  ASSERT_GE(stored.size(), 4u);
  EXPECT_EQ("reco", stored.substr(0, 4)) << "the pack's type in big-endian order";
  ASSERT_TRUE(parameters.loadFromOptions(&options));
  EXPECT_TRUE(parameters.equals(customised()));
  EXPECT_EQ(0u, takeError());

  options.binaries[CMemoryOptions::key(OID_LAST_DDS_PARAMETERS)] = "garbage bytes";
  EXPECT_FALSE(parameters.loadFromOptions(&options));
  EXPECT_EQ(0u, takeError()) << "read with errors silenced";
}
