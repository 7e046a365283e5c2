// The compound-document filter plug-in as the filter manager drives it: its
// identity and format rows, which rows take which compound files, its
// settings in the module options, and its previews.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "CompoundDocFixture.h"
#include "CompoundDocSettings.h"
#include "FieldIdentifiers.h"
#include "HandedOutText.h"
#include "ICompoundDocumentFilter.h"
#include "PropVariant.h"
#include "PropertySets.h"

using namespace std::string_literals;

namespace {

namespace ps = propertyset;

// A summary set whose only value is its code page.
ps::Section emptySummary() { return {SST_FMTID_SummaryInformation, {{1, ps::codePage(1252)}}}; }

// Options whose every call fails, as a lost options store does.
class CFailingOptions final : public IOptions {
 public:
  // The output is set to null before the refusal, so no caller is left with a stale pointer.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The count never changes because the object lives on a test's stack and nothing may delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  // Each getter fails without touching its output, so the filter has no value to go on with.
  tResultCode getOptionIntegerValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override { return kcomFailure; }
  tResultCode optionHasValue(_GUID, int*) override { return kcomFailure; }
};

}  // namespace

// The position in this table is the row index that the other tests pass as a bare number: 12 is
// the PowerPoint presentation, 15 the Excel workbook, 18 the Word document, 19 the general
// compound document, 20 FlashPix and 25 the PowerPoint slide. A row inserted or moved shifts those
// numbers too.
TEST_F(CompoundDocFilter, DeclaresItsTwentySixFormats) {
  struct tRow {
    const char* extension;
    const char* type;
    const char* creator;
    const char* identifier;
    const char* name;
  };
  const tRow rows[] = {
      {"oft", "", "", "application/msoutlook", "Outlook Template"},
      {"msg", "", "", "application/msoutlook", "Outlook Message"},
      {"pub", "ALB3", "ALD3", "application/mspublisher", "Publisher Document"},
      {"obd", "", "", "application/msbinder", "Binder"},
      {"obz", "", "", "application/msbinder", "Binder Wizard"},
      {"obt", "", "", "application/msbinder", "Binder Template"},
      {"adp", "", "", "application/msaccess", "Access Project"},
      {"mdz", "", "", "application/msaccess", "Access Wizard"},
      {"ppa", "PPPA", "PPT3", "application/mspowerpoint", "PowerPoint Add-In"},
      {"pwz", "", "PPT3", "application/mspowerpoint", "PowerPoint Wizard"},
      {"pot", "PPOT", "PPT3", "application/mspowerpoint", "PowerPoint Template"},
      {"pps", "PPSS", "PPT3", "application/mspowerpoint", "PowerPoint Show"},
      {"ppt", "SLD8", "PPT3", "application/mspowerpoint", "PowerPoint Presentation"},
      {"xla", "XLA8", "XCEL", "application/msexcel", "Excel Add-In"},
      {"xlt", "sLS8", "XCEL", "application/msexcel", "Excel Template"},
      {"xls", "XLS8", "XCEL", "application/msexcel", "Excel Workbook"},
      {"wiz", "", "", "application/msword", "Word Wizard"},
      {"dot", "W8TN", "MSWD", "application/msword", "Word Template"},
      {"doc", "W8BN", "MSWD", "application/msword", "Word Document"},
      {"", "", "", "application/compounddocument", "Compound Document"},
      {"fpx", "FPix", "", "image/vnd.fpx", "FlashPix Image"},
      {"mix", "", "", "application/pictureit", "Picture It Image"},
      {"vsd", "", "", "application/msvisio", "Visio Drawing"},
      {"rfa", "", "", "application/x-rfa", "Revit Family"},
      {"zvi", "", "", "application/x-zvi", "Zeiss Vision Image"},
      {"ppt", "SLD3", "PPT3", "application/mspowerpoint", "PowerPoint Slide"},
  };
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  // This has to stop the test on a mismatch, because the loop below indexes the table up to the
  // filter's own count.
  ASSERT_EQ(std::size(rows), count);
  CInterfacePtr<IFilter2> priorities;
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  for (unsigned index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(rows[index].extension, handedOut([&](unsigned short** text) { return filter->getIndDefaultExtension(index, text); }));
    EXPECT_EQ(rows[index].type, handedOut([&](unsigned short** text) { return filter->getIndDefaultMacType(index, text); }));
    EXPECT_EQ(rows[index].creator, handedOut([&](unsigned short** text) { return filter->getIndDefaultMacSignature(index, text); }));
    EXPECT_EQ(rows[index].identifier, handedOut([&](unsigned short** text) { return identifiers->getIndSupportedFormatIdentifier(index, text); }));
    // Swedish has no texts of the plug-in: the default language's.
    EXPECT_EQ(rows[index].name, handedOut([&](unsigned short** text) { return filter->getIndSupportedFormat(index, 7, text); }));
  }
  unsigned short* text = nullptr;
  // The count itself, 26, is the first index past the end, and each text call must refuse it with
  // the same code.
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultExtension(count, &text));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultMacType(count, &text));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultMacSignature(count, &text));
  EXPECT_EQ(kcomIndexOutOfRange, identifiers->getIndSupportedFormatIdentifier(count, &text));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndSupportedFormat(count, 0, &text));
  // Unlike the text calls, the priority call succeeds past the end: 26 and 27 are asked as well
  // and must give 0. Only FlashPix, row 20, has priority 1.
  for (unsigned index = 0; index <= count + 1; ++index) {
    // The start of -1 is neither expected value, so a call that succeeds without writing is
    // noticed.
    int priority = -1;
    EXPECT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(index == 20 ? 1 : 0, priority) << index;
  }
}

TEST_F(CompoundDocFilter, NamesItselfAndOffersNoSetup) {
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  EXPECT_EQ("Compound Documents", handedOut([&](unsigned short** name) { return module->getUIName(7, name); }));
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  // Starts as 1 so that the check below proves the call clears it even though it is not
  // implemented.
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(3, &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(1, filter->hasSetup(3));
  CInterfacePtr<ICompoundDocumentFilter> cache;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_ICompoundDocumentFilter, reinterpret_cast<void**>(&cache)));
  // An asset that lies in no folder has no thumbnail cache.
  CDocumentAsset loose(compoundFile({}), "");
  // Starts as null, so the check after the failed call shows that no pixmap was handed out.
  IPixmap* thumbnail = nullptr;
  EXPECT_EQ(kcomFailure, cache->getThumbnailFromThumbsDB(&loose, &thumbnail));
  EXPECT_EQ(nullptr, thumbnail);
}

TEST_F(CompoundDocFilter, EachRowTakesTheCompoundFilesOfItsClassAndNames) {
  // One compound file with its root class and names, and the full list of rows that must accept
  // it. Each row not listed must refuse.
  struct tCase {
    const char* what;
    _GUID clsid;
    const char* extension;
    const char* type;
    const char* creator;
    bool powerPointAccess;
    std::vector<unsigned> rows;
  };
  // Without a class the names decide, and several rows may match: the creator MSWD alone fits both
  // the Word template, 17, and the Word document, 18. A class the filter does not know leaves only
  // row 19, whatever the names. With a known class, the names pick among that class's rows. The
  // files without a class carry a foreign type or creator where none is meant to match, because an
  // empty one can equal a row's empty one.
  const tCase cases[] = {
      {"no class, .doc", {}, "doc", "TEXT", "ttxt", false, {18}},
      {"no class, .rfa", {}, "rfa", "TEXT", "ttxt", false, {23}},
      {"no class, Mac type only", {}, "bin", "XLS8", "ttxt", false, {15}},
      {"no class, creator only", {}, "bin", "TEXT", "MSWD", false, {17, 18}},
      {"unknown class", kUnknownClass, "doc", "W8BN", "MSWD", false, {19}},
      {"unknown class, .rfa", kUnknownClass, "rfa", "", "", false, {19}},
      {"Word, .wiz", kWordClass, "wiz", "", "", false, {16}},
      {"Word, .txt, W8BN", kWordClass, "txt", "W8BN", "", false, {18}},
      {"Word, .dot, W8TN", kWordClass, "dot", "W8TN", "", false, {17}},
      {"Word, .txt, foreign type", kWordClass, "txt", "TEXT", "", false, {18}},
      // The wizard row's empty Mac type equals the asset's.
      {"Word, .txt, no type", kWordClass, "txt", "", "", false, {16}},
      {"Excel, .xls", kExcelClass, "xls", "XLS8", "XCEL", false, {15}},
      {"Excel, upper case", kExcelClass, "XLT", "TEXT", "", false, {14}},
      {"PowerPoint file", kPowerPointClass, "ppt", "SLD8", "PPT3", false, {12}},
      {"PowerPoint store", kPowerPointClass, "ppt", "SLD8", "PPT3", true, {25}},
      {"FlashPix, any name", kFlashPixClass, "bin", "TEXT", "", false, {20}},
  };
  for (const tCase& c : cases) {
    CDocumentAsset asset(propertiesFile(emptySummary(), {}, c.clsid), c.extension, c.type, c.creator);
    // This flag is all that separates the last two PowerPoint cases: the same file with the same
    // names moves from row 12 to row 25 when the asset answers the PowerPoint interface.
    asset.powerPointAccess = c.powerPointAccess;
    // The lists are compared whole and in index order, so one row too many fails just as a missing
    // one does.
    EXPECT_EQ(c.rows, acceptingRows(asset)) << c.what;
  }
}

TEST_F(CompoundDocFilter, FilesThatAreNotCompoundOrCannotBeAskedAreRefusedByEveryRow) {
  const std::string compound = propertiesFile(emptySummary(), {}, kWordClass);
  std::string badSignature = compound;
  // Changes one byte of the signature and leaves the rest of a valid file as it was, so the
  // refusal can come only from the signature check.
  badSignature[0] = 'X';
  struct tCase {
    const char* what;
    std::string bytes;
    bool namesFail;
  } const cases[] = {
      {"text", "not a compound file, but long enough to be asked: " + std::string(600, 'x'), false},
      {"short", compound.substr(0, 100), false},
      {"bad signature", badSignature, false},
      {"names cannot be asked", compound, true},
  };
  for (const tCase& c : cases) {
    // The names are those of a Word document in every case, so a row that went by the names alone
    // would accept the file and be caught.
    CDocumentAsset asset(c.bytes, "doc", "W8BN", "MSWD");
    asset.namesFail = c.namesFail;
    EXPECT_EQ(std::vector<unsigned>(), acceptingRows(asset)) << c.what;
    // A sample of rows is enough for the previews: the first, the Word document, the general
    // compound document and the last.
    for (unsigned row : {0u, 18u, 19u, 25u}) {
      void* preview = nullptr;
      EXPECT_EQ(kcomFailure, filter->getPreview(&asset, row, IID_IPixmap, 0, 0, &preview)) << c.what;
      EXPECT_EQ(nullptr, preview);
    }
  }
}

TEST_F(CompoundDocFilter, MissingSettingsAreWrittenWithTheirDefaults) {
  CDocumentAsset asset(propertiesFile(emptySummary(), {}, kWordClass), "doc", "W8BN");
  // Two settings are stored before the read, with values that differ from the defaults. Both must
  // survive, the negative one and the 0 too: a stored value counts as present whatever it is.
  options.setOptionIntegerValue(ID_WordMaxText, -5);
  options.setOptionIntegerValue(ID_ExcelAddText, 0);
  // Done for its side effect only. A read as a Word document writes the missing settings of Excel,
  // PowerPoint and Visio as well.
  readAs(asset, 18);
  const std::pair<const _GUID*, int> expected[] = {
      {&ID_WordAddText, 1},       {&ID_WordLimitText, 1},       {&ID_WordMaxText, -5},
      {&ID_ExcelAddText, 0},      {&ID_ExcelLimitText, 1},      {&ID_ExcelMaxText, 10000},
      {&ID_PowerPointAddText, 1}, {&ID_PowerPointLimitText, 1}, {&ID_PowerPointMaxText, 10000},
      {&ID_Visio_AddText, 1},     {&ID_Visio_LimitText, 1},     {&ID_Visio_MaxText, 10000},
  };
  for (const auto& [option, value] : expected) {
    int stored = 0;
    EXPECT_EQ(kcomSuccess, options.getOptionIntegerValue(*option, &stored));
    EXPECT_EQ(value, stored);
  }
  // Four applications with three settings each make 12, so the read has stored no option beyond
  // those in the table.
  EXPECT_EQ(12u, options.integers.size());
}

TEST_F(CompoundDocFilter, WithoutItsSettingsAReadSetsNothing) {
  CFailingOptions failing;
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  // SetUp has already initialised the filter with working options, and this second call puts the
  // failing ones in their place.
  ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &failing));
  CDocumentAsset asset(propertiesFile(emptySummary(), {}, kWordClass), "doc", "W8BN");
  // The read itself must still report success, which readAs checks. What the lost settings cost is
  // the content: neither the file format nor a thumbnail is set.
  const CReadInformation info = readAs(asset, 18);
  EXPECT_FALSE(isSet(info, g_fidFileFormat));
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
  // The filter lets the failing options go before they do.
  ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &options));
}

TEST_F(CompoundDocFilter, APreviewOfAnotherTypeIsRefusedWithoutOpeningTheFile) {
  CDocumentAsset asset(propertiesFile(emptySummary(), {}, kWordClass), "doc", "W8BN");
  void* preview = nullptr;
  // The asset interface stands for any type the filter makes no preview of. The result differs
  // from the plain failure that a supported type gives below.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 18, IID_IAssetAccess, 0, 0, &preview));
  // The count of opened streams is still 0, so the type was refused before the file was touched.
  // This has to be checked before the next call, which may open it.
  EXPECT_EQ(0u, asset.opens.load());
  // A file without a thumbnail has no preview either.
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 18, IID_IPixmap, 0, 0, &preview));
  // The pointer was null from the start, so this one check covers both refused calls.
  EXPECT_EQ(nullptr, preview);
}

// Each thread creates its own filter and options, while the host and the component registry are
// shared. A mix-up of state between filters would show as a title from another thread or file.
TEST_F(CompoundDocFilter, ThreadsReadDifferentFilesWithFiltersOfTheirOwn) {
  constexpr unsigned kThreads = 8, kFiles = 12;
  // One slot for each thread, made before the threads start, so that they write without a lock and
  // the vector never moves.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // captured by reference, which holds because all threads are joined before these variables go.
    threads.emplace_back([&, t] {
      // Before the filter, which holds them until its last release.
      CMemoryOptions ownOptions;
      CInterfacePtr<IFilter1> own;
      CInterfacePtr<IPlugInModule> module;
      if (comGetFramework()->CoCreateInstance(CLSID_CompoundDocumentFilter, IID_IFilter1,
                                              reinterpret_cast<void**>(&own)) != kcomSuccess ||
          own->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
          module->initialize(host.unknown(), &ownOptions) != kcomSuccess) {
        failures[t] = "no filter";
        // Leaves only this thread. The others go on, and the message is reported after the join.
        return;
      }
      // A thread stops at its first failure, so its slot keeps the first message.
      for (unsigned f = 0; f < kFiles && failures[t].empty(); ++f) {
        // Unique for each thread and file: the sixth file of the fourth thread is "Title 3.5".
        const std::string title = "Title " + std::to_string(t) + "." + std::to_string(f);
        // Odd files are Word documents read as row 18, even ones Excel workbooks read as row 15.
        // The class, the extension and the row must change together, or the read would be refused.
        CDocumentAsset asset(
            propertiesFile({SST_FMTID_SummaryInformation, {{1, ps::codePage(1252)}, {2, ps::string8(title + '\0')}}},
                           {}, f % 2 ? kWordClass : kExcelClass),
            f % 2 ? "doc" : "xls");
        CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(own));
        // The file holds nothing but a code page and a title, yet a thumbnail must be set, so the
        // picture has to come from elsewhere than the file.
        if (own->readAssetInformation(&asset, f % 2 ? 18 : 15, &info) != kcomSuccess || info.text(g_fidTitle) != title ||
            !info.pixmap(g_fidThumbnail)) {
          failures[t] = title + " read as " + info.text(g_fidTitle);
        }
      }
    });
  }
  // All threads must end before their slots are read and before the variables they refer to go out
  // of scope.
  for (std::thread& thread : threads) thread.join();
  // An empty slot means success. Any other text is printed with the number of its thread.
  for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ("", failures[t]) << t;
}
