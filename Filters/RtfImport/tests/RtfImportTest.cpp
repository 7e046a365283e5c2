// The RTF filter plug-in, built as every filter is and created through the
// component registry by class ID: its interfaces and formats, which assets
// it takes (RTFD packages included), the fields it reads with each
// setting, its thumbnail and previews where the office suite is missing
// (WithoutOfficeSuite.cpp): the document's text drawn, and the record told
// why.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "RTFSettings.h"
#include "ReadingFilterInterfaces.h"
#include "RecordingAssetInformation.h"
#include "RtfAssets.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "uStringUtils.h"

namespace rtf_import_test {

// {497A3E31-7CED-4105-A8F5-BE6719FC2B9D}
constexpr _GUID kRtfImportClass = {0x497A3E31, 0x7CED, 0x4105, {0xA8, 0xF5, 0xBE, 0x67, 0x19, 0xFC, 0x2B, 0x9D}};

const char kInformed[] =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Helvetica;}}{\\*\\generator Writer 2;}"
    "{\\info{\\title Report}{\\author Ann}{\\subject Sales}{\\doccomm Draft}{\\keywords q1}{\\operator Bo}"
    "{\\manager Cy}{\\*\\company Co}{\\category Internal}{\\nofpages2}{\\nofwords40}{\\nofchars200}"
    "{\\nofcharsws240}{\\edmins7}{\\creatim\\yr2004\\mo3\\dy1\\hr0\\min0}{\\revtim\\yr2004\\mo3\\dy1\\hr12\\min30}}"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\f0 Hello there\\par second line}";

std::string takeUTF8(unsigned short* units) {
  const std::string text = utf8Of(CXString(units));
  uStringDispose(units);
  return text;
}

class RtfImport : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    const osFileSpec plugIn(RTF_IMPORT_MODULE), components(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kRtfImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&host, &options));
  }

  std::unique_ptr<CRecordingAssetInformation> information() {
    return std::make_unique<CRecordingAssetInformation>(CRecordingAssetInformation::fieldsOf(filter));
  }
  tResultCode read(const std::string& bytes, CRecordingAssetInformation* info, const char* extension = "rtf") {
    CTextAsset asset(bytes, extension);
    return filter->readAssetInformation(&asset, 0, info);
  }
  unsigned date(CRecordingAssetInformation* info, const _GUID& field) {
    unsigned value = 0;
    EXPECT_EQ(kcomSuccess, info->getFieldDateValue(field, &value));
    return value;
  }

  CTestUnknown host;
  CMemoryOptions options;
  CInterfacePtr<IFilter1> filter;
};

// The size of a picture, and whether any pixel is not white.
struct tPicture {
  unsigned bits = 0, width = 0, height = 0;
  bool inked = false;
};

tPicture pictureOf(IPixmap* pixmap) {
  tPicture picture;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&picture.bits, &picture.width, &picture.height));
  const size_t rowBytes = (size_t(picture.bits) * picture.width + 7) / 8;
  std::vector<u8> pixels(rowBytes * picture.height);
  EXPECT_EQ(kcomSuccess,
            pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(pixels.size()), pixels.data()));
  for (const u8 byte : pixels) picture.inked = picture.inked || byte != 0xFF;
  return picture;
}

TEST_F(RtfImport, AnswersItsInterfacesAndNamesItsFormat) {
  expectReadingFilterInterfacesOnly(filter, true);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(1u, count);
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(0, 0, &text));
  EXPECT_EQ("Rich Text Format", takeUTF8(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(0, &text));
  EXPECT_EQ("rtf", takeUTF8(text));
  CInterfacePtr<IFilter4> identified;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identified)));
  ASSERT_EQ(kcomSuccess, identified->getIndSupportedFormatIdentifier(0, &text));
  EXPECT_EQ("text/x-rtf", takeUTF8(text));
  CInterfacePtr<IFilter2> prioritised;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&prioritised)));
  int priority = 7;
  ASSERT_EQ(kcomSuccess, prioritised->getIndSupportedFormatPriority(0, &priority));
  EXPECT_EQ(0, priority);
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &text));
  EXPECT_EQ("Rich Text Documents", takeUTF8(text));
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  EXPECT_EQ(1, filter->hasSetup(0));
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(0, &changed));
  unsigned fields = 0;
  CInterfacePtr<IFieldSupport> support;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)));
  ASSERT_EQ(kcomSuccess, support->countFields(&fields));
  EXPECT_EQ(36u, fields);
}

TEST_F(RtfImport, TakesRtfByExtensionAndSignatureOnly) {
  struct tCase {
    const char* name;
    std::string bytes;
    const char* extension;
    unsigned formatIndex;
    bool recognised;
  };
  const tCase cases[] = {
      {"rtf", "{\\rtf1 x}", "rtf", 0, true},
      {"RTF in capitals", "{\\rtf1 x}", "RTF", 0, true},
      {"version 0", "{\\rtf0 x}", "rtf", 0, false},
      {"upper-case control", "{\\RTF1 x}", "rtf", 0, false},
      {"six bytes", "{\\rtf1", "rtf", 0, false},
      {"other extension", "{\\rtf1 x}", "txt", 0, false},
      {"no extension", "{\\rtf1 x}", nullptr, 0, false},
      {"format index 1", "{\\rtf1 x}", "rtf", 1, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTextAsset asset(c.bytes, c.extension);
    auto info = information();
    EXPECT_EQ(c.recognised ? kcomSuccess : kcomFailure,
              filter->readAssetInformation(&asset, c.formatIndex, info.get()));
    EXPECT_EQ(c.recognised, info->has(g_fidFileFormat));
    void* preview = nullptr;
    if (!c.recognised) {
      EXPECT_EQ(kcomFailure, filter->getPreview(&asset, c.formatIndex, IID_IPixmap, 0, 0, &preview));
    }
  }
}

TEST_F(RtfImport, ReadsTheDocumentsProperties) {
  auto info = information();
  ASSERT_EQ(kcomSuccess, read(kInformed, info.get()));
  struct tText {
    const _GUID* field;
    const char* text;
  };
  const tText texts[] = {
      {&g_fidFileFormat, "Rich Text Format"},
      {&g_fidFormatIdentifier, "text/x-rtf"},
      {&g_fidTitle, "Report"},
      {&g_fidAuthor, "Ann"},
      {&g_fidSubject, "Sales"},
      {&g_fidComment, "Draft"},
      {&g_fidDescription, "Draft"},
      {&g_fidKeywords, "q1"},
      {&g_fidLastChangedBy, "Bo"},
      {&g_fidManager, "Cy"},
      {&g_fidCompany, "Co"},
      {&g_fidClassification, "Internal"},
      {&g_fidGeneratedBy, "Writer 2"},
      {&g_fidFontNames, "Helvetica"},
      {&g_fidTotalEditingTime, "7 minutes"},
  };
  for (const tText& t : texts) {
    SCOPED_TRACE(CXString(*t.field).getUTF8String());
    EXPECT_EQ(t.text, info->text(*t.field));
  }
  struct tInteger {
    const _GUID* field;
    int value;
  };
  const tInteger integers[] = {{&g_fidRTFVersion, 1},
                               {&g_fidNumberOfPages, 2},
                               {&g_fidNumberOfWords, 40},
                               {&g_fidNumberOfCharacters, 200},
                               {&g_fidNumberOfCharactersWS, 240}};
  for (const tInteger& i : integers) {
    SCOPED_TRACE(CXString(*i.field).getUTF8String());
    EXPECT_EQ(i.value, info->integer(*i.field));
  }
  EXPECT_DOUBLE_EQ(8.5, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11.0, info->real(g_fidHeight));
  EXPECT_EQ(1078099200u, date(info.get(), g_fidDocumentCreationDate));
  EXPECT_EQ(1078099200u + 12 * 3600 + 30 * 60, date(info.get(), g_fidDocumentRevisionDate));
  for (const _GUID* unset : {&g_fidLastPrintDate, &g_fidDocumentBackupType, &g_fidDocumentText, &g_fidInternalID,
                             &g_fidCharset, &g_fidURLContentLanguage})
    EXPECT_FALSE(info->has(*unset)) << CXString(*unset).getUTF8String();
}

TEST_F(RtfImport, DatesAndEditingTimes) {
  struct tCase {
    const char* info;
    const char* minutes;
    unsigned created;
  };
  const tCase cases[] = {
      {"{\\edmins1}{\\creatim\\yr1970\\mo1\\dy1\\hr0\\min0}", "1 minute", 0},
      {"{\\edmins7}{\\creatim\\yr2004\\mo3\\dy1\\hr0\\min0}", "7 minutes", 1078099200u},
      {"{\\creatim\\yr2000\\mo2\\dy29\\hr23\\min59}", nullptr, 951868740u},
      {"{\\creatim\\yr2001\\mo13\\dy1}", nullptr, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.info);
    auto info = information();
    ASSERT_EQ(kcomSuccess, read(std::string("{\\rtf1{\\info") + c.info + "} x}", info.get()));
    EXPECT_EQ(c.minutes != nullptr, info->has(g_fidTotalEditingTime));
    if (c.minutes) {
      EXPECT_EQ(c.minutes, info->text(g_fidTotalEditingTime));
    }
    const bool dated = c.created || std::string(c.info).find("1970") != std::string::npos;
    EXPECT_EQ(dated, info->has(g_fidDocumentCreationDate));
    if (dated) {
      EXPECT_EQ(c.created, date(info.get(), g_fidDocumentCreationDate));
    }
  }
}

TEST_F(RtfImport, DocumentTextFollowsTheSettings) {
  struct tCase {
    const char* name;
    std::vector<std::pair<_GUID, int>> settings;
    bool refused;
    const char* text;  // null: not set
  };
  const tCase cases[] = {
      {"off by default", {}, false, nullptr},
      {"on, cut at 10000", {{ID_AddText, 1}}, false, "Hello there\rsecond line"},
      {"on, cut at 5", {{ID_AddText, 1}, {ID_MaxText, 5}}, false, "Hello"},
      {"negative maximum is the default", {{ID_AddText, 1}, {ID_MaxText, -3}}, false, "Hello there\rsecond line"},
      {"limit off", {{ID_AddText, 1}, {ID_LimitText, 0}, {ID_MaxText, 5}}, false, "Hello there\rsecond line"},
      {"field refused", {{ID_AddText, 1}}, true, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    options.integers.clear();
    for (const auto& setting : c.settings) options.setOptionIntegerValue(setting.first, setting.second);
    auto info = information();
    if (c.refused) info->refuse(g_fidDocumentText);
    ASSERT_EQ(kcomSuccess, read(kInformed, info.get()));
    EXPECT_EQ(c.text != nullptr, info->has(g_fidDocumentText));
    if (c.text) {
      EXPECT_EQ(c.text, info->text(g_fidDocumentText));
    }
  }
}

TEST_F(RtfImport, DocumentWithoutInformationGetsFormatSizeAndThumbnail) {
  auto info = information();
  ASSERT_EQ(kcomSuccess, read("{\\rtf1 just text}", info.get()));
  EXPECT_EQ("Rich Text Format", info->text(g_fidFileFormat));
  EXPECT_DOUBLE_EQ(8.5, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  const tPicture picture = pictureOf(thumbnail);
  EXPECT_EQ(432u, picture.width);
  EXPECT_EQ(648u, picture.height);
  EXPECT_TRUE(picture.inked);
  EXPECT_EQ(1, info->integer(g_fidRTFVersion));
  for (const _GUID* unset : {&g_fidTitle, &g_fidAuthor, &g_fidNumberOfPages, &g_fidDocumentCreationDate})
    EXPECT_FALSE(info->has(*unset)) << CXString(*unset).getUTF8String();
  // A catalog that holds no thumbnail gets neither it nor the resolutions.
  // Where it holds read problems, it is told why the text stands in for the
  // page.
  CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  fields.add(g_fidReadProblems);
  CRecordingAssetInformation told(fields);
  ASSERT_EQ(kcomSuccess, read("{\\rtf1 just text}", &told));
  EXPECT_EQ(
      "RTF: the thumbnail shows the text only: the office suite (velmora-no-office-suite) is not installed (the "
      "office service needs libreoffice-impress-nogui, libreoffice-writer-nogui and python3-uno)",
      told.text(g_fidReadProblems));
  auto noThumbnail = information();
  noThumbnail->refuse(g_fidThumbnail);
  ASSERT_EQ(kcomSuccess, read("{\\rtf1 just text}", noThumbnail.get()));
  EXPECT_FALSE(noThumbnail->has(g_fidHorizontalResolution));
}

// A document that begins as RTF but does not read to its end is damaged
// or cut short: its record has its format and says so, and nothing of what
// was read before the damage.
TEST_F(RtfImport, BrokenDocumentTellsItsDamage) {
  const struct {
    const char* bytes;
    const char* at;
  } cases[] = {{"{\\rtf1 unclosed text", "20"},
               {"{\\rtf1 {\\pict\\bin99999 ab}}", "24"},
               {"{\\rtf1{\\info{\\title Cut}}{\\fonttbl{\\f0 Quux;}}", "46"}};
  for (const auto& c : cases) {
    const char* const broken = c.bytes;
    SCOPED_TRACE(broken);
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    auto info = std::make_unique<CRecordingAssetInformation>(fields);
    takeError();
    EXPECT_EQ(kcomSuccess, read(broken, info.get()));
    // Failures reach the caller as the record's problem only.
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ("Rich Text Format", info->text(g_fidFileFormat));
    EXPECT_EQ(std::string("RTF: the document is damaged or cut short at byte ") + c.at +
                  "; its text and properties are not read.",
              info->text(g_fidReadProblems));
    EXPECT_FALSE(info->has(g_fidTitle));
    CTextAsset asset(broken, "rtf");
    void* preview = nullptr;
    EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview));
    EXPECT_EQ(nullptr, preview);
  }
}

TEST_F(RtfImport, ReadsThePackagesDocument) {
  CTextAsset document("{\\rtf1{\\info{\\title Packaged}} inside}", "rtf");
  CRtfPackageAsset package(&document);
  auto info = information();
  takeError();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&package, 0, info.get()));
  EXPECT_EQ("Packaged", info->text(g_fidTitle));
  EXPECT_TRUE(info->pixmap(g_fidThumbnail));
  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&package, 0, IID_IPixmap, 0, 0, &preview));
  static_cast<IPixmap*>(preview)->Release();
  // The package itself, which has no stream, was tried first: that expected
  // failure leaves no error behind.
  EXPECT_EQ(0u, takeError());

  CTextAsset notRtf("plain words only", "rtf");
  CRtfPackageAsset wrongDocument(&notRtf), empty(nullptr);
  for (CRtfPackageAsset* unrecognised : {&wrongDocument, &empty}) {
    auto none = information();
    EXPECT_EQ(kcomFailure, filter->readAssetInformation(unrecognised, 0, none.get()));
  }
}

TEST_F(RtfImport, PreviewIsTheDocumentAtItsViewSize) {
  CTextAsset asset("{\\rtf1\\vieww2880\\viewh1440 Some words}", "rtf");
  void* preview = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IUnknown, 0, 0, &preview));
  EXPECT_EQ(nullptr, preview);
  // The size asked for is not used.
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 50, 50, &preview));
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
  static_cast<IPixmap*>(preview)->Release();
  const tPicture picture = pictureOf(pixmap);
  EXPECT_EQ(144u, picture.width);
  EXPECT_EQ(72u, picture.height);
  EXPECT_TRUE(picture.inked);
}

}  // namespace rtf_import_test
