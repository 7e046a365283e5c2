// The application branches of the compound-document filter, read through
// the plug-in over files of a private folder of the POSIX file store:
// documents, workbooks, drawings, presentations and messages of the
// readers' test writers, with the text settings of each case; the files
// they link to, handed to the information's referenced assets; and the
// thumbnails of FlashPix, Revit and Zeiss files by the source options.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BitmapFileBuilder.h"
#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "CompoundDocFixture.h"
#include "CompoundDocSettings.h"
#include "ExcelWorkbookBuilder.h"
#include "FieldIdentifiers.h"
#include "FlashPixFiles.h"
#include "MessageBuilder.h"
#include "PosixFileAsset.h"
#include "PropertySets.h"
#include "PresentationBuilder.h"
#include "RasterFilterOptions.h"
#include "ReferencedPaths.h"
#include "TestFolder.h"
#include "ThumbnailSources.h"
#include "VisioDrawingBuilder.h"
#include "WordDocumentBuilder.h"
#include "ZeissFileBuilder.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The first main master's identifier.
constexpr u32 kFirstMaster = 0x80000000;

// Option values a case sets before its read.
using tSettings = std::vector<std::pair<const _GUID*, int>>;
// Expected texts; "<unset>" for a field left without a value.
using tTexts = std::vector<std::pair<const _GUID*, std::string>>;

// A Word document of one 8-bit piece holding each text part in CP order.
WordDocument wordParts(const std::vector<std::pair<WordPart, std::u16string>>& parts) {
  WordDocument document;
  std::u16string text;
  // Walking the part numbers on the outside puts the text in CP order whatever the order of the
  // caller's list. Each part may be listed once: a second entry would add its text but overwrite
  // the first one's count and fields.
  for (int part = 0; part < kWordPartCount; ++part) {
    for (const auto& [which, partText] : parts) {
      if (which != part) continue;
      // Each part gets a field table built from its own text, so positions in it are relative to
      // the part and not to the joined text.
      document.fields[part] = fieldTableOf(partText, std::vector<u8>(8, 0x43));
      text += partText;
      document.counts[part] = u32(partText.size());
    }
  }
  document.pieces = {{text, true}};
  return document;
}

// The characters 0x13, 0x14 and 0x15 begin, separate and end a Word field. The instruction before
// the separator names the linked file; the result after it is what the text shows, so a read gives
// "Main [pic] text". The path is relative to the document's folder z and leads to pics/a.jpg.
const std::u16string kLinkingMain = u"Main \x13 INCLUDEPICTURE \"..\\pics\\a.jpg\" \x14[pic]\x15 text\r";

std::string revitPNG(u32 width, u32 height) {
  CPixelMap map;
  unsigned char** handle = nullptr;
  // The handle starts with size 0 and takes its size from the PNG written into it. An empty string
  // tells the test that some step failed.
  if (!map.newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0) || !ommNewHdl(0, 0, &handle) ||
      !map.pixelMapToPNG(handle)) {
    return std::string();
  }
  // The bytes are copied out before the handle is disposed of, since the pointer is not valid
  // afterwards.
  std::string bytes(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return bytes;
}

std::string pixmapSize(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return "<none>";
  return std::to_string(width) + "x" + std::to_string(height);
}

// Gives each test a folder with the files that documents link to, and one way to read bytes as a
// file of that folder. The document goes into z, so names without a folder are found beside it and
// "..\pics" leads to the neighbouring folder.
class ApplicationBranches : public CompoundDocFilter {
 protected:
  void SetUp() override {
    // A fatal assertion in the base's SetUp returns to this function but does not stop it, so the
    // folder is checked here for itself.
    CompoundDocFilter::SetUp();
    ASSERT_TRUE(folder.ok());
    for (const char* name : {"pics", "z"}) folder.makeFolder(name);
    // The content does not matter; the files must exist, because a link to a missing file is not
    // reported.
    for (const char* name : {"pics/a.jpg", "z/b.png", "z/sub.doc", "z/c.jpg"}) folder.writeFile(name, "linked");
  }
  void TearDown() override {
    uerResetError();
    CompoundDocFilter::TearDown();
  }

  // The information of a read of `bytes` as the file z/doc.`extension`
  // under `settings`, as row `row`; its referenced assets go to `sink`.
  CReadInformation readFile(const std::string& bytes, const std::string& extension, unsigned row,
                            const tSettings& settings, CReferencedPaths* sink = nullptr) {
    // The options stay set after the read. A test that reads several times clears options.integers
    // before each case, or the settings of one case would act on the next.
    for (const auto& [option, value] : settings) options.setOptionIntegerValue(*option, value);
    // One name is used per extension, so a later read with the same extension replaces the file.
    // Some tests rely on the last one staying there and open it again by its path.
    CInterfacePtr<IAssetAccess> asset = fileAsset(folder.writeFile("z/doc." + extension, bytes));
    CReadInformation info = information();
    // The sink must be offered before the read, which is when the linked files are handed over.
    if (sink) info->offerReferencedAssets(sink);
    EXPECT_TRUE(asset);
    EXPECT_EQ(kcomSuccess, read(asset, row, info));
    return info;
  }

  static void expectTexts(const CReadInformation& info, const tTexts& texts, const std::string& what) {
    // The texts must match exactly; fields that are not listed are not checked.
    for (const auto& [field, text] : texts) EXPECT_EQ(text, textOf(info, *field)) << what;
  }

  TestFolder folder;
};

TEST_F(ApplicationBranches, TextsFollowTheSettingsOfTheirApplication) {
  ExcelWorkbook workbook;
  // Two cells in one row, so a limit of 3 ends inside the first cell's text.
  workbook.sheets = {ExcelSheet{"Sheet", 0, {rowOf(0, {labelCell(0, 0, "hello"), labelCell(0, 1, "world")})}}};
  const std::string xls = excelFile(workbook);
  const VisioSampleDrawing drawing = sampleVisioDrawings().front();
  const std::string vsd = CompoundFileBuilder().build({compoundStream(u"VisioDocument", drawing.document)});
  // The parts differ in their texts, so a part that ends up in the wrong field shows at once. The
  // two kinds of text box are both listed because they share one field.
  const std::string doc = wordFile(wordParts({{kWordMainText, u"Main text\r"},
                                              {kWordFootnotes, u"Foot\r"},
                                              {kWordAnnotations, u"Note\r"},
                                              {kWordEndnotes, u"End\r"},
                                              {kWordTextBoxes, u"Box\r"},
                                              {kWordHeaderTextBoxes, u"Head\r"}}));
  // The workbook's limit counts cell text and not the sheet heading: 3 leaves "hel" after
  // "Sheet:". The two text box parts share one limit, so 6 cuts "BoxHead" to "BoxHea", while the
  // main text has 6 of its own. A limit of 0 leaves a workbook without text but does not cut a
  // drawing's.
  const struct {
    const char* what;
    std::string file;
    const char* extension;
    unsigned row;
    tSettings settings;
    tTexts texts;
  } cases[] = {
      {"a workbook within 10000", xls, "xls", 15, {}, {{&g_fidDocumentText, "<read>"}}},
      {"a workbook limited to 0", xls, "xls", 15,
       {{&ID_ExcelLimitText, 1}, {&ID_ExcelMaxText, 0}}, {{&g_fidDocumentText, "<unset>"}}},
      {"a workbook without a limit", xls, "xls", 15,
       {{&ID_ExcelLimitText, 0}, {&ID_ExcelMaxText, 0}}, {{&g_fidDocumentText, "<read>"}}},
      {"a workbook limited to 3", xls, "xls", 15,
       {{&ID_ExcelLimitText, 1}, {&ID_ExcelMaxText, 3}}, {{&g_fidDocumentText, "Sheet:\r\rhel"}}},
      {"a workbook's text off", xls, "xls", 15, {{&ID_ExcelAddText, 0}}, {{&g_fidDocumentText, "<unset>"}}},
      {"a template", xls, "xlt", 14, {}, {{&g_fidDocumentText, "<read>"}}},
      {"a drawing limited to 0", vsd, "vsd", 22,
       {{&ID_Visio_LimitText, 1}, {&ID_Visio_MaxText, 0}}, {{&g_fidDocumentText, drawing.text}}},
      {"a drawing's text off", vsd, "vsd", 22, {{&ID_Visio_AddText, 0}}, {{&g_fidDocumentText, "<unset>"}}},
      {"a document's parts", doc, "doc", 18, {},
       {{&g_fidDocumentText, "Main text\r"},
        {&g_fidDocumentFootNotes, "Foot"},
        {&g_fidDocumentEndNotes, "End"},
        {&g_fidTextAnnotations, "Note"},
        {&g_fidDocumentTextBoxes, "BoxHead"}}},
      {"a document's text boxes within one limit", doc, "doc", 18,
       {{&ID_WordLimitText, 1}, {&ID_WordMaxText, 6}},
       {{&g_fidDocumentText, "Main t"}, {&g_fidDocumentTextBoxes, "BoxHea"}}},
      {"a document's text off", doc, "doc", 18, {{&ID_WordAddText, 0}},
       {{&g_fidDocumentText, "<unset>"}, {&g_fidDocumentFootNotes, "<unset>"}, {&g_fidDocumentTextBoxes, "<unset>"}}},
  };
  for (const auto& c : cases) {
    // Without this the limits of the case before would still apply, and the cases that expect the
    // default settings would fail.
    options.integers.clear();
    const CReadInformation info = readFile(c.file, c.extension, c.row, c.settings);
    for (const auto& [field, text] : c.texts) {
      const std::string got = textOf(info, *field);
      // "<read>" stands for any text at all, for cases that check whether the field is set and not
      // what it holds.
      if (text == "<read>") {
        EXPECT_NE("<unset>", got) << c.what;
      } else {
        EXPECT_EQ(text, got) << c.what;
      }
    }
  }
}

// A file whose application reader cannot be made keeps the fields the
// rest of the read gives: its format, its properties and an icon.
TEST_F(ApplicationBranches, AFailingReaderLeavesTheFilesOtherFields) {
  // The file holds property sets and none of the application streams, so each extension leads to a
  // reader that finds nothing to read, while the title comes from the summary section.
  const propertyset::Section summary{SST_FMTID_SummaryInformation,
                                     {{1, propertyset::codePage(1252)}, {2, propertyset::string8(std::string("Kept\0", 5))}}};
  const std::string properties = propertiesFile(summary, {});
  // The field is one that the application's reader would have set; the row with null has none to
  // check.
  const struct {
    const char* extension;
    unsigned row;
    const _GUID* field;
  } cases[] = {
      {"xls", 15, &g_fidDocumentText}, {"doc", 18, &g_fidDocumentText}, {"ppt", 12, &g_fidPPSlideText},
      {"vsd", 22, &g_fidDocumentText}, {"msg", 1, &g_fidSubject},       {"fpx", 20, &g_fidWidth},
      {"rfa", 23, nullptr},            {"zvi", 24, &g_fidDepth},
  };
  for (const auto& c : cases) {
    options.integers.clear();
    const CReadInformation info = readFile(properties, c.extension, c.row, {});
    EXPECT_EQ("Kept", textOf(info, g_fidTitle)) << c.extension;
    EXPECT_TRUE(isSet(info, g_fidFileFormat)) << c.extension;
    EXPECT_TRUE(isSet(info, g_fidThumbnail)) << c.extension << ": an icon";
    if (c.field) {
      // The field must be absent, not merely empty: a reader that fails must not leave a half-made
      // value.
      EXPECT_FALSE(info->has(*c.field)) << c.extension;
    }
  }
}

TEST_F(ApplicationBranches, ADocumentsLinkedFilesAndSubDocumentsAreItsContainedAssets) {
  WordDocument document = wordParts({{kWordMainText, kLinkingMain}});
  // Of the four sub-document names, the empty one and the one without a file are left out, and
  // ":c.jpg" is found as c.jpg. With the picture linked from the main text this makes three
  // assets, the picture first.
  document.subDocuments = {u"sub.doc", u"", u"missing.doc", u":c.jpg"};
  const std::string doc = wordFile(document);
  // Links are collected whether or not the text is wanted, so both settings must give the same
  // names while the text field changes.
  for (const int addText : {1, 0}) {
    options.integers.clear();
    CReferencedPaths sink;
    const CReadInformation info = readFile(doc, "doc", 18, {{&ID_WordAddText, addText}}, &sink);
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "sub.doc", "c.jpg"}), sink.names()) << addText;
    EXPECT_EQ(addText ? "Main [pic] text\r" : "<unset>", textOf(info, g_fidDocumentText));
  }
  // A refusing sink takes the first and hears of no more.
  CReferencedPaths refusing;
  // The sink refuses from its first call on. It still records the name it refuses, so one name in
  // the list means one call.
  refusing.refuseFrom = 0;
  // The options are not cleared after the loop, so this read still runs with ID_WordAddText at 0.
  readFile(doc, "doc", 18, {}, &refusing);
  EXPECT_EQ(std::vector<std::string>{"a.jpg"}, refusing.names());
  // An information that does not take contained assets gets no call.
  CReferencedPaths unasked;
  options.integers.clear();
  // Opens the file the last readFile call left in the folder. The read is spelled out because the
  // field must be refused between making the information and reading.
  CInterfacePtr<IAssetAccess> asset = fileAsset(folder.path("z/doc.doc"));
  CReadInformation info = information();
  info->offerReferencedAssets(&unasked);
  // The sink has been offered all the same, so an empty list shows that the refused field decides.
  info->refuse(g_fidContainedAssets);
  EXPECT_EQ(kcomSuccess, read(asset, 18, info));
  EXPECT_TRUE(unasked.paths.empty());
}

PptPage slidePage(u32 id, const std::vector<std::string>& shapes) { return {id, slideContainer(kFirstMaster, shapes), {}}; }

TEST_F(ApplicationBranches, APresentationsTextsFontsAndLinks) {
  PptPresentation presentation;
  // The slide has a text shape and a link shape; the link's path must not appear in the slide
  // text. The notes page below carries the same number 256 as the slide.
  presentation.slides = {slidePage(256, {textShape(0, u"Title"), linkShape(u"..\\pics\\a.jpg")})};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  presentation.notes = {{256, notesContainer({textShape(2, u"Spoken")}), {}}};
  presentation.fonts = {u"Arial", u"Times New Roman"};
  const std::string ppt = presentationFile(presentation);
  PptPresentation noNotes = presentation;
  noNotes.notes.clear();
  // The limit applies to slide text and notes separately, so 3 gives "Tit" and "Spo" and not three
  // characters in total. With the text off, fonts and links are still read.
  const struct {
    const char* what;
    tSettings settings;
    tTexts texts;
    std::vector<std::string> linked;
  } cases[] = {
      {"everything",
       {},
       {{&g_fidPPSlideText, "Title"}, {&g_fidPPSlideNotes, "Spoken"}, {&g_fidFontNames, "Arial\rTimes New Roman"}},
       {"a.jpg"}},
      {"within 3", {{&ID_PowerPointLimitText, 1}, {&ID_PowerPointMaxText, 3}},
       {{&g_fidPPSlideText, "Tit"}, {&g_fidPPSlideNotes, "Spo"}}, {"a.jpg"}},
      {"text off", {{&ID_PowerPointAddText, 0}},
       {{&g_fidPPSlideText, "<unset>"}, {&g_fidPPSlideNotes, "<unset>"}, {&g_fidFontNames, "Arial\rTimes New Roman"}},
       {"a.jpg"}},
  };
  for (const auto& c : cases) {
    options.integers.clear();
    CReferencedPaths sink;
    const CReadInformation info = readFile(ppt, "ppt", 12, c.settings, &sink);
    expectTexts(info, c.texts, c.what);
    EXPECT_EQ(c.linked, sink.names()) << c.what;
  }
  // Nothing is read when none of the four fields is wanted.
  options.integers.clear();
  // The presentation written by the last case is read again, now with fields refused.
  CInterfacePtr<IAssetAccess> asset = fileAsset(folder.path("z/doc.ppt"));
  CReadInformation info = information();
  CReferencedPaths unasked;
  info->offerReferencedAssets(&unasked);
  // The four must be refused together: any one of them still wanted would be a reason to read the
  // presentation.
  for (const _GUID* field : {&g_fidPPSlideText, &g_fidPPSlideNotes, &g_fidFontNames, &g_fidContainedAssets}) {
    info->refuse(*field);
  }
  EXPECT_EQ(kcomSuccess, read(asset, 12, info));
  EXPECT_TRUE(unasked.paths.empty());
  EXPECT_EQ("<unset>", textOf(info, g_fidPPSlideText));
}

TEST_F(ApplicationBranches, TheNotesAreSkippedWhenTheSlideTextFails) {
  PptPresentation presentation;
  // A slide persist atom that names a notes page: the slide text fails.
  presentation.slides = {{256, notesContainer({textShape(0, u"T")}), {}}};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  presentation.notes = {{256, notesContainer({textShape(2, u"Spoken")}), {}}};
  presentation.fonts = {u"Arial"};
  const CReadInformation info = readFile(presentationFile(presentation), "ppt", 12, {});
  EXPECT_EQ("<unset>", textOf(info, g_fidPPSlideText));
  // The notes page itself is well formed and would give "Spoken" if it were read.
  EXPECT_EQ("<unset>", textOf(info, g_fidPPSlideNotes));
  EXPECT_EQ("Arial", textOf(info, g_fidFontNames)) << "the other fields are still set";
}

TEST_F(ApplicationBranches, AMessagesTextSubjectSenderAndRecipients) {
  // One recipient has the number 0 and the other 1, which sends them to the To and the CC field.
  // The expected values are the recipients' addresses and not the names stored beside them.
  const std::string msg = messageFile(
      u"IPM.Note", {unicodeProperty(0x1000, u"Body text"), unicodeProperty(0x0037, u"Subject line"),
                    unicodeProperty(0x0C1F, u"from@example.org"), unicodeProperty(0x0E03, u"Carl"),
                    recipientStorage({0, u"to@example.org", u"Tom"}), recipientStorage({1, u"cc@example.org", u"Carl"})});
  const tTexts texts = {{&g_fidDocumentText, "Body text"},
                        {&g_fidSubject, "Subject line"},
                        {&g_fidEmailFrom, "from@example.org"},
                        {&g_fidEmailTo, "to@example.org"},
                        {&g_fidEmailCC, "cc@example.org"}};
  expectTexts(readFile(msg, "msg", 1, {}), texts, "read through the compound reader");
}

// An asset over a message whose open number `failing` fails, as when the
// file is busy for the compound reader and free again after.
class COnceBusyAsset final : public CAssetAccessStub {
 public:
  // `failing` counts opens from 1. With 0 no open fails, because the counter is raised before it
  // is compared, and the asset merely counts.
  COnceBusyAsset(std::string bytes, unsigned failing) : m_file(std::move(bytes), "msg"), m_failing(failing) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Other interfaces are answered by the wrapped asset, so the caller talks to that one directly
    // and not through this class.
    if (iid != IID_IUnknown && iid != IID_IAssetAccess) return m_file.QueryInterface(iid, out);
    *out = static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  // The asset lives on the test's stack, so references are not counted and a release must not
  // delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getFileNameExtension(unsigned short** extension) override { return m_file.getFileNameExtension(extension); }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    return m_file.getMacFileInfo(type, creator);
  }
  int hasDataStream() override { return m_file.hasDataStream(); }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    // The counter goes up for a failing open too. Just the one open fails; a later try reaches the
    // file again.
    if (++opens == m_failing) return kcomFailure;
    return m_file.getDataStream(mode, stream);
  }
  unsigned opens = 0;

 private:
  CDocumentAsset m_file;
  const unsigned m_failing;
};

TEST_F(ApplicationBranches, AMessageTheCompoundReaderCannotOpenIsReadOnTheAssetItself) {
  const std::string msg = messageFile(u"IPM.Note", {unicodeProperty(0x0037, u"Subject line")});
  // A first read without a failure finds out how many opens a read takes, so the test does not
  // depend on a fixed number.
  COnceBusyAsset counted(msg, 0);
  const CReadInformation whole = information();
  ASSERT_EQ(kcomSuccess, read(&counted, 1, whole));
  ASSERT_EQ("Subject line", textOf(whole, g_fidSubject));
  // The compound reader's open is the last of a read.
  COnceBusyAsset busy(msg, counted.opens);
  const CReadInformation info = information();
  ASSERT_EQ(kcomSuccess, read(&busy, 1, info));
  // One open more than in the undisturbed read: after the refused one the message is opened again
  // on the asset itself, and the subject still arrives.
  EXPECT_EQ(counted.opens + 1, busy.opens);
  EXPECT_EQ("Subject line", textOf(info, g_fidSubject));
  EXPECT_TRUE(isSet(info, g_fidThumbnail)) << "an icon";
}

TEST_F(ApplicationBranches, AFlashPixImagesSizeIsInInchesAt72) {
  const std::string fpx = CompoundFileBuilder().build(
      {fpxMaxImageIndex(1), fpxImageObject(u"Data Object Store 000001", 720, 360)});
  const CReadInformation info = readFile(fpx, "fpx", 20, {});
  // 720 pixels at 72 per inch are 10 inches, and 360 are 5. Different sides reveal a swap of width
  // and height.
  EXPECT_DOUBLE_EQ(10, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(5, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72, info->real(g_fidVerticalResolution));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_TRUE(isSet(info, g_fidThumbnail)) << "no picture of its own: an icon";
  // Without the image size nothing of the image is set.
  const CReadInformation sizeless =
      readFile(CompoundFileBuilder().build({fpxMaxImageIndex(1)}), "fpx", 20, {});
  for (const _GUID* field : {&g_fidWidth, &g_fidHeight, &g_fidHorizontalResolution, &g_fidColorMode}) {
    EXPECT_FALSE(sizeless->has(*field));
  }
}

TEST_F(ApplicationBranches, ThumbnailSourcesAreTriedInTheOrderOfThePreferredOne) {
  using tAttempts = std::vector<std::pair<int, int>>;
  // Each pair is a source and the size passed with it. For source 2 the order is source 2 at 96,
  // the image without a size limit, then source 1. Source 0 goes on to source 1 twice.
  const struct {
    int source;
    tAttempts attempts;
  } cases[] = {
      {0, {{0, 96}, {1, 96}, {1, 96}}},
      {1, {{1, 96}, {0, 0}}},
      {2, {{2, 96}, {0, 0}, {1, 96}}},
      {-1, {{-1, 96}, {0, 0}, {1, 96}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.attempts, thumbnailAttempts(c.source, 96)) << c.source;
    tAttempts asked;
    // The callback records each request and answers false, so no attempt ends the search early.
    // The recorded order must equal the list thumbnailAttempts gives, and without a picture the
    // result is null.
    EXPECT_EQ(nullptr, thumbnailBySourceRule(c.source, 96, [&](int source, int size, IPixmap**) {
      asked.emplace_back(source, size);
      return false;
    }));
    EXPECT_EQ(c.attempts, asked) << "every attempt is made when none gives a picture";
  }
}

TEST_F(ApplicationBranches, ARevitFamilyGivesItsPreviewAtTheSecondAttempt) {
  const std::string png = revitPNG(40, 30);
  ASSERT_FALSE(png.empty());
  // The preview stream holds 20 leading bytes, the length of the PNG in 32 bits, then the PNG
  // itself. The sides 40 and 30 differ from each other, so the size tells that this picture came
  // through.
  const std::string rfa = CompoundFileBuilder().build(
      {compoundStream(u"RevitPreview4.0", std::string(20, 'r') + propertyset::le32(u32(png.size())) + png)});
  // The family has a single picture, so each of the three sources must end at the same one.
  for (const int source : {0, 1, 2}) {
    options.integers.clear();
    const CReadInformation info = readFile(rfa, "rfa", 23, {{&thSrcOptionID, source}});
    EXPECT_EQ("40x30", pixmapSize(info->pixmap(g_fidThumbnail))) << source;
  }
}

TEST_F(ApplicationBranches, AZeissImageFallsFromATooSmallStoredThumbnailToTheImage) {
  bitmap_test::tBitmapLayout layout;
  layout.width = 160;
  layout.height = 120;
  // A row of 160 pixels at 3 bytes takes 480 bytes, already a multiple of 4, so the bitmap needs
  // no padding.
  layout.pixels = std::string(160 * 3 * 120, '\x40');
  // The text between class id and bitmap makes the reader search for the bitmap's first bytes
  // instead of expecting them at once.
  const CompoundNode stored =
      compoundStream(u"Thumbnail", zeiss_test::kPictureClass + "other" + bitmap_test::bitmapFile(layout));
  zeiss_test::tItemHeader item;
  item.width = 40;
  item.height = 30;
  // One byte per pixel follows the item's header. At 40 x 30 the image cannot be mistaken for the
  // stored 160 x 120 picture, so the resulting size shows which source was used.
  const CompoundNode image = zeiss_test::imageStorage({{zeiss_test::itemHeader(item) + std::string(40 * 30, '\x10')}});
  const std::string withImage = CompoundFileBuilder().build({stored, image});
  const std::string storedOnly = CompoundFileBuilder().build({stored});
  // Source 2 at size 160 takes the stored picture, as its larger side is 160. At 256 it is refused
  // and the image is next. In the file without an image that fails too, and the last attempt,
  // source 1, takes the stored picture whatever its size.
  const struct {
    const std::string* file;
    int source, size;
    std::string thumbnail;
  } cases[] = {
      {&withImage, 0, 256, "40x30"},
      {&withImage, 1, 256, "160x120"},
      {&withImage, 2, 160, "160x120"},
      // Refused at 256, so the picture of the image itself is made.
      {&withImage, 2, 256, "40x30"},
      // Without an image the stored picture is asked for at last.
      {&storedOnly, 2, 256, "160x120"},
      {&storedOnly, 0, 256, "160x120"},
  };
  for (const auto& c : cases) {
    options.integers.clear();
    const CReadInformation info = readFile(*c.file, "zvi", 24, {{&thSrcOptionID, c.source}, {&thSizeOptionID, c.size}});
    EXPECT_EQ(c.thumbnail, pixmapSize(info->pixmap(g_fidThumbnail))) << c.source << " " << c.size;
    // The colour mode is expected for the file without an image as well, since it does not depend
    // on any tag or item.
    EXPECT_EQ(2, info->integer(g_fidColorMode));
  }
}

}  // namespace
