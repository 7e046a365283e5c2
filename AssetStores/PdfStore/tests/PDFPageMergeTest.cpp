// The page merge processor as the asset-store manager hands it out: its
// parameter text, its plug-in answers, single assets and collections merged
// into files of a private folder of the POSIX file store (PDFs of img2pdf,
// ghostscript and qpdf, JPEG pictures through the built pixel converter),
// the files checked by qpdf and pdfinfo and their pages rendered by
// pdftoppm beside the first pages of their inputs; a recording progress,
// and a folder whose files' streams fail one write, for the failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CAssetAccessCollections.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IProgressSDK.h"
#include "OpenTemporaryFiles.h"
#include "PDFAssetParser.h"
#include "PDFPageMerge.h"
#include "PDFPageMergeParams.h"
#include "PdfFileWriter.h"
#include "PdfMergeWorld.h"
#include "PdfToolOutput.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace pdf_page_merge_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// Answers with a marker for a null access or a failed call, so a comparison fails with readable
// text where a crash would stop the whole run.
std::string nameOf(IAssetAccess* access) {
  unsigned short* name = nullptr;
  if (!access || access->getNameInContainer(&name) != kcomSuccess) return "<no name>";
  return takeText(name);
}

// The interfaces take names as non-const pointers. The result still belongs to the CXString: it is
// valid while that object lives unchanged, and must not go to takeText, which would dispose of it.
unsigned short* units(const CXString& text) { return const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()); }

// An options pack with `parameters` as 'PPrS', or without the item.
CInterfacePtr<IPackSDK> optionsWith(const char* parameters) {
  // The pack is filled through IPack and handed on as IPackSDK, the interface the processor's
  // methods take. Both are interfaces of one object, and the returned reference keeps it alive
  // after the first goes out of scope.
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  // A null pointer leaves the item out, which is not the same as an empty text: that would be
  // stored as an item with nothing in it.
  if (parameters) {
    EXPECT_EQ(kcomSuccess, pack->putString(kpdfMergeParametersKey, CXString(parameters)));
  }
  CInterfacePtr<IPackSDK> sdk;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  return sdk;
}

// Bytes that are neither a PDF nor anything a filter reads.
const std::string kUnreadable("\x00\x9F\x01\xFE\x02\xFD\x7F\x80\x00\x00", 10);

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// A document with one page drawing a square at `x`, and an object no page
// uses holding `unused` bytes.
std::string squarePage(int x, size_t unused = 0) {
  // The objects get numbers 1 to 5 in the order they are added, which the references in the texts
  // rely on.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 60 40] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  // The rectangle is 10 wide and 20 high in a page of 60 by 40, so different values of x up to 50
  // give pages that render differently, and a comparison can tell which input a page came from.
  writer.add(PdfFileWriter::stream("", "1 0 0 rg " + std::to_string(x) + " 10 10 20 re f"));
  // No page refers to object 5, so its bytes add to the file's size without changing the picture.
  writer.add(PdfFileWriter::stream("", std::string(unused, 'u')));
  return writer.bytes(1);
}

// Reports what it is told, and a cancel at the `cancelAt`-th question (0:
// never).
class RecordingProgress : public CStackCounted<IProgressSDK> {
 public:
  // The progress lives on the test's stack and is inspected after the run.
  explicit RecordingProgress(int cancelAt = 0) : CStackCounted(IID_IProgressSDK), m_cancelAt(cancelAt) {}
  tResultCode init(const unsigned short*, int, int) override { return record("init"); }
  tResultCode setMaxValue(unsigned maximum) override { return record("max " + std::to_string(maximum)); }
  tResultCode setString(const unsigned short*) override { return record("string"); }
  tResultCode setValue(unsigned value) override { return record("value " + std::to_string(value)); }
  tResultCode addValue(unsigned amount) override { return record("add " + std::to_string(amount)); }
  // Questions are counted from 1, so a cancelAt of 0 matches none. They are not entered in calls,
  // which is why the expected lists show the reports alone. The answer is a cancel at that one
  // question and no cancel at a later one.
  tResultCode getCanceled(int* canceled) override {
    *canceled = ++m_questions == m_cancelAt;
    return kcomSuccess;
  }

  std::vector<std::string> calls;

 private:
  // Each report succeeds, so whatever stops a run in these tests is the cancel or the merge
  // itself.
  tResultCode record(const std::string& call) {
    calls.push_back(call);
    return kcomSuccess;
  }
  const int m_cancelAt;
  int m_questions = 0;
};

// A stream that fails its `failAt`-th write once (counted in *writes), as a
// full disk would, and passes everything else on.
class OneFailingWriteStream final : public CTestCounted<IDataStream> {
 public:
  // The count lies outside the stream, so that it runs on when the same file is opened again:
  // write 5 may be the second write of another stream.
  OneFailingWriteStream(IDataStream* stream, unsigned failAt, unsigned* writes)
      : CTestCounted(IID_IDataStream), m_stream(stream), m_failAt(failAt), m_writes(writes) {}
  int32 getSize(u64* size) override { return m_stream->getSize(size); }
  int32 setSize(u64 size) override { return m_stream->setSize(size); }
  int32 getPos(u64* position) override { return m_stream->getPos(position); }
  int32 setPos(u64 position) override { return m_stream->setPos(position); }
  int32 movePos(int64 offset) override { return m_stream->movePos(offset); }
  int32 read(void* bytes, u64 count) override { return m_stream->read(bytes, count); }
  int32 write(const void* bytes, u64 count) override {
    // After the failing write the count has passed failAt, so later writes go through. That lets a
    // caller put the old bytes back, the behaviour the half-way test looks for.
    if (++*m_writes == m_failAt) return kcomFailure;
    return m_stream->write(bytes, count);
  }
  int32 flush() override { return m_stream->flush(); }

 private:
  // Created with new and handed out as an interface, so the object deletes itself when its last
  // reference goes.
  void released(u32 count) override {
    if (!count) delete this;
  }
  CInterfacePtr<IDataStream> m_stream;
  const unsigned m_failAt;
  unsigned* const m_writes;
};

// A file of the folder whose writable stream fails one write.
class OneFailingWriteFile final : public CTestCounted<CAssetAccessStub> {
 public:
  OneFailingWriteFile(IAssetAccess* file, unsigned failAt, unsigned* writes)
      : CTestCounted(IID_IAssetAccess), m_file(file), m_failAt(failAt), m_writes(writes) {}
  int hasDataStream() override { return m_file->hasDataStream(); }
  tResultCode getNameInContainer(unsigned short** name) override { return m_file->getNameInContainer(name); }
  tResultCode deleteAsset() override { return m_file->deleteAsset(); }
  // Reading, mode 0, gets the file's own stream, and so does a call that failed. Other modes get
  // the counting stream, which keeps a reference of its own to the real one.
  tResultCode getDataStream(int mode, IDataStream** out) override {
    CInterfacePtr<IDataStream> stream;
    const tResultCode result = m_file->getDataStream(mode, &stream);
    if (result != kcomSuccess || mode == 0) {
      *out = stream.detach();
      return result;
    }
    *out = new OneFailingWriteStream(stream, m_failAt, m_writes);
    return kcomSuccess;
  }

 private:
  // As with the stream, the last release deletes the object. The stream holds no reference to this
  // file, just to the real stream and the folder's counter.
  void released(u32 count) override {
    if (!count) delete this;
  }
  tAccessRef m_file;
  const unsigned m_failAt;
  unsigned* const m_writes;
};

// The test folder as a container whose files, found by name, fail the
// `failAt`-th write to their writable stream (0: none); *writes counts them.
class OneFailingWriteFolder final : public CStackCounted<CAssetAccessStub> {
 public:
  OneFailingWriteFolder(IAssetAccess* folder, unsigned failAt)
      : CStackCounted(IID_IAssetAccess), m_folder(folder), m_failAt(failAt) {}
  int hasDataStream() override { return 0; }
  // A file that is found is wrapped so that its writes are counted; when nothing is found the out
  // pointer becomes null and the folder's own result is passed on.
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* source,
                                     IAssetAccess** out) override {
    tAccessRef found;
    const tResultCode result = m_folder->findRelatedAssetByName(relation, name, source, &found);
    *out = result == kcomSuccess && found ? new OneFailingWriteFile(found, m_failAt, &writes) : nullptr;
    return result;
  }
  // Passed on unwrapped: a file created in this folder gets no counting stream from the call. The
  // failures therefore concern files that were there before.
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out) override {
    return m_folder->createRelatedAsset(relation, interactive, model, out);
  }

  // Files and streams point at this member, so the folder has to outlive them all.
  unsigned writes = 0;

 private:
  tAccessRef m_folder;
  const unsigned m_failAt;
};

// What one run answered, gathered so that a test can compare several answers. The name is empty
// when no asset came back, and created is -1 where the call has no such answer.
struct tMerge {
  tResultCode result;
  int created;
  std::string name;
  unsigned error;
};

// processAsset of the file `source` into the folder with `parameters`.
tMerge processFile(PdfMergeWorld& world, const std::string& source, const char* parameters,
                   IAssetAccess* container = nullptr, int interactive = 0) {
  // The same object is asked for whichever interface a test needs.
  const CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
  tAccessRef made, folder = world.access();
  // Neither 0 nor 1, so a flag the processor forgot to set would show.
  int created = -1;
  // The error is kept outside the call, so an earlier one has to be cleared or it would be taken
  // for this run's.
  uerResetError();
  // The container is the world's folder unless the test brings one of its own, such as the folder
  // whose writes fail.
  const tResultCode result = processor->processAsset(world.access(source), nullptr, optionsWith(parameters), 0,
                                                     container ? container : static_cast<IAssetAccess*>(folder), interactive, &created,
                                                     &made);
  const unsigned error = takeError();
  // A failing call must not hand out an asset, not even one it had already created.
  if (result != kcomSuccess) {
    EXPECT_FALSE(made);
  }
  return {result, created, made ? nameOf(made) : "", error};
}

// A collection of the folder's files `names`.
CInterfacePtr<IAssetAccessCollection2> collectionOf(PdfMergeWorld& world, const std::vector<std::string>& names) {
  // Creating the collection answers 1 for success, whereas append gives a result code. The order
  // of the names is the order of the pages expected later.
  CInterfacePtr<IAssetAccessCollection2> assets;
  EXPECT_EQ(1, CAssetCollection2::newObject(&assets));
  for (const std::string& name : names) EXPECT_EQ(kcomSuccess, assets->append(world.access(name)));
  return assets;
}

tMerge packageFiles(PdfMergeWorld& world, const std::vector<std::string>& names, const char* parameters,
                    IProgressSDK* progress = nullptr) {
  const CInterfacePtr<IAssetPackaging> packaging = world.as<IAssetPackaging>(IID_IAssetPackaging);
  tAccessRef made;
  // An arbitrary value that no count would have: finding it again afterwards shows that
  // packageAssets left the variable alone.
  int count = -7;
  uerResetError();
  const tResultCode result = packaging->packageAssets(collectionOf(world, names), optionsWith(parameters),
                                                      world.access(), 0, progress, &count, &made);
  const unsigned error = takeError();
  EXPECT_EQ(-7, count) << "the count is not written";
  if (result != kcomSuccess) {
    EXPECT_FALSE(made);
  }
  return {result, -1, made ? nameOf(made) : "", error};
}

// The programs' paths are empty strings where a tool was not found. The tests that build or render
// real files skip unless all six are there.
bool haveTools() {
  return *QPDF_PROGRAM && *PDFINFO_PROGRAM && *PDFTOPPM_PROGRAM && *GS_PROGRAM && *IMG2PDF_PROGRAM && *CONVERT_PROGRAM;
}

// Page i of `merged` renders as page 1 of inputs[i].
void expectPagesOf(const PdfMergeWorld& world, const std::string& merged, const std::vector<std::string>& inputs) {
  std::string output;
  EXPECT_TRUE(qpdfAccepts(merged, &output)) << output;
  // Has to stop the function when it fails, since the loop asks for one page of the merged file
  // for each input.
  ASSERT_EQ(inputs.size(), pageCount(merged));
  for (unsigned page = 1; page <= inputs.size(); ++page) {
    // Pages count from 1 and the vector from 0. Just the first page of each input is rendered, as
    // a merge takes no more from a whole file.
    const std::string expected = rendered(world.folder, inputs[page - 1], 1);
    // Without this, two renderings that both failed and came back empty would pass as equal.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(expected, rendered(world.folder, merged, page)) << "page " << page;
  }
}

// The file holds one complete document and nothing behind it: the merged
// documents are written whole, with one end marker.
void expectWholeDocument(const std::string& path) {
  const std::string bytes = fileBytes(path);
  // The search runs from the front. An update appended behind the document, or the rest of a
  // longer file that was overwritten, would put bytes behind this first marker.
  const size_t end = bytes.find("%%EOF");
  ASSERT_NE(std::string::npos, end);
  // The marker has 5 bytes, and a line end of up to two more may follow, which gives 7.
  EXPECT_LE(bytes.size(), end + 7) << "bytes behind the document's end";
  std::string output;
  EXPECT_TRUE(qpdfAccepts(path, &output)) << output;
}

// ---- Parameters

TEST(PDFPageMergeParams, NamesOfParameterTexts) {
  // The rules the rows show: names of keys are compared without regard to case, the last PDFFile
  // wins, blanks and tabs separate items, and quotes enclose a value just when they stand at its
  // start. The ending is added unless it is there in either case; "report." lacks just the
  // letters, and so "..." becomes "...pdf". Names with a slash, "." and ".." parse as given and
  // are refused when the output name is asked for.
  const struct {
    const char* text;
    const char* name;    // as parsed
    const char* output;  // the file written; "" when refused or empty
  } kCases[] = {
      {"PDFFile=report", "report", "report.pdf"},
      {"PDFFile=report.", "report.", "report.pdf"},
      {"PDFFile=Report.PDF", "Report.PDF", "Report.PDF"},
      {"PDFFile=\"my report\" Other=1", "my report", "my report.pdf"},
      {"pdffile=x", "x", "x.pdf"},
      {"PDFFile=first PDFFile=second", "second", "second.pdf"},
      {"PDFFile=first Other=\"PDFFile=inside\"", "first", "first.pdf"},
      {"no equals sign", "", ""},
      {"", "", ""},
      {" \t \tPDFFile=tabbed", "tabbed", "tabbed.pdf"},
      {"Other=1\tPDFFile=after\tMore=2", "after", "after.pdf"},
      {"PDFFile=\"unterminated name", "unterminated name", "unterminated name.pdf"},
      {"PDFFile=", "", ""},
      {"PDFFile=a\"b", "a\"b", "a\"b.pdf"},
      {"PDFFile=../outside", "../outside", ""},
      {"PDFFile=sub/file", "sub/file", ""},
      {"PDFFile=.", ".", ""},
      {"PDFFile=..", "..", ""},
      {"PDFFile=\"..\"", "..", ""},
      {"PDFFile=...", "...", "...pdf"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const CXString text(c.text);
    // The object reads the units through a pointer into text, which therefore is a named variable
    // and no temporary.
    const CPDFPageMergeParams params(text.getUCharPtrReadOnlyTerminated());
    EXPECT_EQ(c.name, params.fileName().getUTF8String());
    CXString output;
    uerResetError();
    // Parsing accepts a bad name; it is this call that refuses it and leaves the output empty.
    EXPECT_EQ(*c.output ? 1 : 0, params.outputName(&output));
    EXPECT_EQ(c.output, output.getUTF8String());
    // A refused name records 28; an empty one records nothing.
    EXPECT_EQ(*c.output || !*c.name ? 0u : unsigned(kpdfErrBadFileName), takeError());
    // The written form parses back to the same name.
    CXString written;
    params.createParametersString(&written);
    CPDFPageMergeParams again;
    // Catches a name the writing would spoil, for example "my report", which without quotes would
    // come back as "my".
    EXPECT_EQ(1, again.parseParameterString(written));
    EXPECT_EQ(c.name, again.fileName().getUTF8String()) << written.getUTF8String();
  }
}

TEST(PDFPageMergeParams, WrittenFormAndResetAndCopies) {
  CPDFPageMergeParams params;
  // Starts with other text to show that parameters without a name empty the string and do not just
  // leave it.
  CXString written("stale");
  params.createParametersString(&written);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_EQ(1, params.parseParameterString(CXString("PDFFile=\"my report\"")));
  params.createParametersString(&written);
  EXPECT_EQ("PDFFile=\"my report\"", written.getUTF8String());
  // The copy is taken before the reset and must keep its name, so the two objects may not share
  // changes.
  const CPDFPageMergeParams copy = params;
  params.reset();
  EXPECT_TRUE(params.fileName().isEmpty());
  EXPECT_EQ("my report", copy.fileName().getUTF8String());
  // An empty text is no error: the answer is 1 and there is no name.
  EXPECT_EQ(1, params.parseParameterString(CXString()));
  EXPECT_TRUE(params.fileName().isEmpty());
}

TEST(PDFPageMergeParams, OptionsPacks) {
  inPdfMergeWorld([](PdfMergeWorld&) {
    CPDFPageMergeParams params;
    ASSERT_EQ(1, params.parseParameterString(CXString("PDFFile=\"a b\"")));
    const CInterfacePtr<IPackSDK> pack = optionsWith(nullptr);
    ASSERT_EQ(1, params.putToPack(pack));
    CInterfacePtr<IPack> readable;
    ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)));
    CXString stored;
    // The key is spelled out here and not taken from the constant, so a change of the constant's
    // value would fail the test. Stored option packs depend on that value.
    ASSERT_EQ(kcomSuccess, readable->getString("PPrS"_4cc, &stored));
    EXPECT_EQ("PDFFile=\"a b\"", stored.getUTF8String());
    EXPECT_EQ("a b", CPDFPageMergeParams(static_cast<IPackSDK*>(pack)).fileName().getUTF8String());
    const CInterfacePtr<IPackSDK> without = optionsWith(nullptr);
    EXPECT_TRUE(CPDFPageMergeParams(static_cast<IPackSDK*>(without)).fileName().isEmpty());
    // The class can be built from a text pointer as well as from a pack, so a bare nullptr would
    // not say which is meant. A null pack gives parameters without a name.
    EXPECT_TRUE(CPDFPageMergeParams(static_cast<IPackSDK*>(nullptr)).fileName().isEmpty());
    EXPECT_EQ(0, params.putToPack(nullptr));
  });
}

// ---- The plug-in

TEST(PDFPageMerge, PlugInAnswersAndDestination) {
  inPdfMergeWorld([](PdfMergeWorld& world) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, world.merger->getUIName(0, &text));
    EXPECT_EQ("PDF Page Merge", takeText(text));
    unsigned version = 0;
    EXPECT_EQ(kcomSuccess, world.merger->getVersion(&version));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(1, world.merger->hasSetup());
    // Starts at 7, so that the 0 found afterwards must have been written by the call.
    int changed = 7;
    // The setup call succeeds although hasSetup promises a dialog and nothing was changed; the
    // parameters dialog further down answers that there is none and fails when it is asked for.
    EXPECT_EQ(kcomSuccess, world.merger->showSetupDialog(&changed));
    EXPECT_EQ(0, changed);
    const CInterfacePtr<IParametersDialog> dialog = world.as<IParametersDialog>(IID_IParametersDialog);
    int has = 7;
    EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(kcomFailure, dialog->showParametersDialog(optionsWith(nullptr), optionsWith(nullptr)));
    unsigned short* parameters = nullptr;
    EXPECT_EQ(kcomFailure, world.as<IAssetConvert3>(IID_IAssetConvert3)->getParameters(&parameters));
    // A failed call leaves the pointer null, so a caller that disposes of it regardless has
    // nothing to free.
    EXPECT_EQ(nullptr, parameters);
    int needs = 0;
    EXPECT_EQ(kcomSuccess, world.as<IAssetProcessor>(IID_IAssetProcessor)->needsAssetAccess(&needs));
    EXPECT_EQ(1, needs);

    const CInterfacePtr<IAssetConvert4> info = world.as<IAssetConvert4>(IID_IAssetConvert4);
    const CXString given("PDFFile=report"), ignored("other.tif");
    // Both ways of asking must give the same answer. The source's name, other.tif in the second
    // round, has no influence: the destination is named by the parameters.
    for (const bool byName : {false, true}) {
      unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
      ASSERT_EQ(kcomSuccess, byName ? info->getDestinationInfoByName(units(ignored), units(given), &name, &extension,
                                                                     &type, &creator)
                                    : info->getDestinationInfo(world.access(), units(given), &name, &extension,
                                                               &type, &creator));
      EXPECT_EQ("report.pdf", takeText(name));
      EXPECT_EQ("pdf", takeText(extension));
      // Type and creator are codes of four characters, so the type carries a blank after its three
      // letters.
      EXPECT_EQ("PDF ", takeText(type));
      EXPECT_EQ("CARO", takeText(creator));
    }
    const CXString outside("PDFFile=../x");
    unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
    EXPECT_EQ(kcomFailure, info->getDestinationInfo(nullptr, units(outside), &name, &extension, &type, &creator));
  });
}

// ---- Single assets

TEST(PDFPageMerge, SingleAssetsCreateThenAppendTheirFirstPages) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    // The helpers return the paths of the files they make, which the renderings at the end are
    // compared with.
    const std::string first = img2pdfPage(world.folder, "first.pdf", 40, 30, "red-yellow");
    const std::string five = ghostscriptPages(world.folder, "five.pdf", "Five");
    world.folder.writeFile("square.pdf", squarePage(35));
    const std::string square = world.folder.path("square.pdf");

    tMerge step = processFile(world, "first.pdf", "PDFFile=out");
    ASSERT_EQ(kcomSuccess, step.result) << step.error;
    // The first merge creates the file; the two after it find it and must answer 0.
    EXPECT_EQ(1, step.created);
    EXPECT_EQ("out.pdf", step.name);
    const std::string out = world.path("out.pdf");
    expectPagesOf(world, out, {first});

    for (const std::string& next : {std::string("five.pdf"), std::string("square.pdf")}) {
      // Written with the ending this time. "out" and "out.pdf" both lead to out.pdf, so the name
      // chosen before finds the same file.
      step = processFile(world, next, "PDFFile=out.pdf");
      ASSERT_EQ(kcomSuccess, step.result) << next << " " << step.error;
      EXPECT_EQ(0, step.created) << "the existing file is handed out";
      EXPECT_EQ("out.pdf", step.name);
      // Checked after each step, since a later rewrite could hide bytes that an earlier one left
      // behind.
      expectWholeDocument(out);
    }
    // One page for each input, in the order of the calls, although five.pdf has five.
    expectPagesOf(world, out, {first, five, square});
  });
}

// An asset that stands for one page inside a document gives that page, where a whole file gives
// its first.
TEST(PDFPageMerge, APageAssetAddsExactlyThatPage) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    const std::string five = ghostscriptPages(world.folder, "five.pdf", "Page asset");
    CInterfacePtr<IAssetParser> parser;
    ASSERT_EQ(kcomSuccess, CPDFAssetParser::createInstance(world.access("five.pdf"), &parser));
    std::vector<tAccessRef> pages;
    for (;;) {
      // A new reference in each round, so the vector keeps one page while the parser fills the
      // next. The walk ends at a failure or at a success without an asset.
      tAccessRef page;
      _GUID relation = NULL_GUID;
      if (parser->getNextRelatedAsset(&page, &relation) != kcomSuccess || !page) break;
      pages.push_back(page);
    }
    ASSERT_EQ(5u, pages.size());
    const CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
    // Indices 3 and 1 are pages 4 and 2. Neither is a first page, and they come in falling order,
    // so the result shows that both the choice and the order follow the calls.
    for (const unsigned index : {3u, 1u}) {
      int created = -1;
      tAccessRef made;
      ASSERT_EQ(kcomSuccess, processor->processAsset(pages[index], nullptr, optionsWith("PDFFile=pages"), 0,
                                                     world.access(), 0, &created, &made))
          << takeError();
    }
    const std::string out = world.path("pages.pdf");
    std::string output;
    EXPECT_TRUE(qpdfAccepts(out, &output)) << output;
    ASSERT_EQ(2u, pageCount(out));
    EXPECT_EQ(rendered(world.folder, five, 4), rendered(world.folder, out, 1));
    EXPECT_EQ(rendered(world.folder, five, 2), rendered(world.folder, out, 2));
  });
}

TEST(PDFPageMerge, AJpegGoesThroughTheConverterAndLeavesNoIntermediate) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    // The converter names its PDF in the shared temporary folder after the
    // picture: a name of this test's own.
    const std::string stem = "merge-" + std::filesystem::path(world.root).filename().string();
    jpegPicture(world.folder, stem + ".jpg", "green-white");
    img2pdfPage(world.folder, "first.pdf", 40, 30, "red-yellow");
    ASSERT_EQ(kcomSuccess, processFile(world, "first.pdf", "PDFFile=out").result);
    // Taken after the first merge and before the pictures, so the comparison at the end sees just
    // what the conversions left open.
    const std::set<std::string> before = openTemporaryFiles("Orvan");
    // The first round extends out.pdf, the second creates fresh.pdf, so the converted picture goes
    // through both paths.
    for (const char* parameters : {"PDFFile=out", "PDFFile=fresh"}) {
      const tMerge step = processFile(world, stem + ".jpg", parameters);
      ASSERT_EQ(kcomSuccess, step.result) << parameters << " " << step.error;
    }
    std::string output;
    EXPECT_TRUE(qpdfAccepts(world.path("out.pdf"), &output)) << output;
    // The page of first.pdf and the picture.
    EXPECT_EQ(2u, pageCount(world.path("out.pdf")));
    EXPECT_EQ(1u, pageCount(world.path("fresh.pdf")));
    // A converted picture whose page cannot go in: the destination is
    // encrypted.
    encryptedCopy(world.folder, world.path("fresh.pdf"), "locked.pdf");
    // Here the conversion has already made its PDF when the merge fails, so the clean-up must run
    // on the failing path too.
    EXPECT_EQ(kcomFailure, processFile(world, stem + ".jpg", "PDFFile=locked").result);
    // Searching backwards from position 0 can match just at the start of a name, so this looks for
    // entries that begin with the stem.
    for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
      EXPECT_NE(0u, entry.path().filename().string().rfind(stem, 0)) << entry.path();
    EXPECT_EQ(before, openTemporaryFiles("Orvan")) << "temporary files of the extension stay open";
  });
}

TEST(PDFPageMerge, InputsThatCannotBeMergedLeaveTheFolderAsItWas) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    const std::string first = img2pdfPage(world.folder, "first.pdf", 40, 30, "red-yellow");
    encryptedCopy(world.folder, first, "locked.pdf");
    const std::string square = squarePage(10);
    // The half that is cut away holds the cross-reference table and the trailer, which stand at
    // the end of the file.
    world.folder.writeFile("damaged.pdf", square.substr(0, square.size() / 2));
    // No filter reads these bytes (the plain-text filter would picture a
    // text file).
    world.folder.writeFile("unknown.dat", kUnreadable);
    // The existing file may be unreadable too.
    encryptedCopy(world.folder, first, "lockedout.pdf");
    const std::string lockedOut = fileBytes(world.path("lockedout.pdf"));
    ASSERT_EQ(kcomSuccess, processFile(world, "first.pdf", "PDFFile=out").result);
    const std::string before = fileBytes(world.path("out.pdf"));
    // Each input is tried against a file that exists, which must keep its bytes, and against a new
    // name, for which no empty file may stay behind.
    for (const char* input : {"locked.pdf", "damaged.pdf", "unknown.dat"}) {
      SCOPED_TRACE(input);
      EXPECT_EQ(kcomFailure, processFile(world, input, "PDFFile=out").result);
      EXPECT_EQ(before, fileBytes(world.path("out.pdf")));
      EXPECT_EQ(kcomFailure, processFile(world, input, "PDFFile=new").result);
      EXPECT_FALSE(exists(world.path("new.pdf")));
    }
    // The input is in order here and the destination is not; it has to be read before it is
    // rewritten, and so it keeps its bytes.
    EXPECT_EQ(kcomFailure, processFile(world, "first.pdf", "PDFFile=lockedout").result);
    EXPECT_EQ(lockedOut, fileBytes(world.path("lockedout.pdf")));
  });
}

// A missing name records an error unless the run is interactive, in which case it fails without
// one. A name that leaves the folder is an error either way, also when its path passes through a
// folder that exists.
TEST(PDFPageMerge, NamesThatAreMissingOrLeaveTheFolder) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    img2pdfPage(world.folder, "first.pdf", 40, 30, "red-yellow");
    world.folder.makeFolder("inner");
    const struct {
      const char* parameters;  // null: no 'PPrS'
      int interactive;
      unsigned error;
    } kCases[] = {
        {nullptr, 0, unsigned(kpdfErrNoFileName)},
        {"Other=1", 0, unsigned(kpdfErrNoFileName)},
        {nullptr, 1, 0},
        {"PDFFile=../escaped", 0, unsigned(kpdfErrBadFileName)},
        {"PDFFile=inner/../../escaped", 1, unsigned(kpdfErrBadFileName)},
        {"PDFFile=..", 0, unsigned(kpdfErrBadFileName)},
    };
    const auto entries = [&] {
      std::vector<std::string> names;
      // The listing goes into subfolders, so a file that landed in "inner" would show as well.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(world.root))
        names.push_back(entry.path().string());
      return names;
    };
    const std::vector<std::string> before = entries();
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.parameters ? c.parameters : "<no PPrS>");
      const tMerge step = processFile(world, "first.pdf", c.parameters, nullptr, c.interactive);
      EXPECT_EQ(kcomFailure, step.result);
      EXPECT_EQ(c.error, step.error);
      EXPECT_EQ(before, entries());
      // A name starting with "../" would put its file beside the root, where the listing does not
      // look.
      EXPECT_FALSE(exists((std::filesystem::path(world.root).parent_path() / "escaped.pdf").string()));
    }
  });
}

TEST(PDFPageMerge, ConvertAssetInContainerTakesAParameterString) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    const std::string first = img2pdfPage(world.folder, "first.pdf", 40, 30, "red-yellow");
    const std::string five = ghostscriptPages(world.folder, "five.pdf", "Converted");
    const CInterfacePtr<IAssetConvert2> convert = world.as<IAssetConvert2>(IID_IAssetConvert2);
    // This interface takes the parameter text itself, not a pack that holds it. The quotes are
    // needed for the blanks in the name.
    const CXString parameters("PDFFile=\"merged by convert\"");
    for (const char* input : {"first.pdf", "five.pdf"}) {
      // Declared inside the loop, so that each round starts with an empty reference.
      tAccessRef made;
      ASSERT_EQ(kcomSuccess, convert->convertAssetInContainer(world.access(input), nullptr, units(parameters),
                                                              world.access(), &made))
          << takeError();
      // The same name both times: the first round creates the file and the second extends it.
      EXPECT_EQ("merged by convert.pdf", nameOf(made));
    }
    expectPagesOf(world, world.path("merged by convert.pdf"), {first, five});
    tAccessRef made;
    uerResetError();
    // Without a text there is no name and no one to ask for it, so the call fails and hands out
    // nothing.
    EXPECT_EQ(kcomFailure, convert->convertAssetInContainer(world.access("first.pdf"), nullptr, nullptr,
                                                            world.access(), &made));
    EXPECT_FALSE(made);
  });
}

// ---- Extending in place

TEST(PDFPageMerge, ExtendingRewritesTheWholeFile) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    // Its unused object goes with the rewrite: the merged document is
    // smaller than the file it replaces.
    world.folder.writeFile("out.pdf", squarePage(5, 60000));
    const std::string old = world.path("old.pdf");
    // The same document under a second name, because out.pdf is about to be replaced and its old
    // page is still needed for comparison.
    world.folder.writeFile("old.pdf", squarePage(5, 60000));
    world.folder.writeFile("square.pdf", squarePage(40));
    // Taken before the merge, as the file is rewritten under the same name.
    const u64 oldSize = std::filesystem::file_size(world.path("out.pdf"));
    const tMerge step = processFile(world, "square.pdf", "PDFFile=out");
    ASSERT_EQ(kcomSuccess, step.result) << step.error;
    EXPECT_EQ(0, step.created);
    // A shorter document over a longer file needs the file cut to its new length; otherwise the
    // old end would remain behind the new marker, which the next check would find.
    EXPECT_LT(std::filesystem::file_size(world.path("out.pdf")), oldSize);
    expectWholeDocument(world.path("out.pdf"));
    expectPagesOf(world, world.path("out.pdf"), {old, world.path("square.pdf")});
  });
}

TEST(PDFPageMerge, AWriteFailingHalfWayLeavesTheFileAsItWas) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    // A page large enough for the copy to take several writes.
    const std::string noise = world.folder.path("noise.png");
    // Random grey values hardly compress, so the 160000 pixels stay a large stream and the copy
    // cannot fit in one small write.
    tool(CONVERT_PROGRAM, "-size 400x400 xc:gray +noise Random '" + noise + "'");
    int status = -1;
    const std::string made = tool(IMG2PDF_PROGRAM, "'" + noise + "' -o '" + world.path("out.pdf") + "'", &status);
    ASSERT_EQ(0, status) << made;
    world.folder.writeFile("square.pdf", squarePage(40));
    const std::string original = fileBytes(world.path("out.pdf"));
    unsigned writes = 0;
    {
      // With 0 no write fails, so this run succeeds and gives the number of writes the loop below
      // goes through.
      OneFailingWriteFolder counting(world.access(), 0);
      ASSERT_EQ(kcomSuccess, processFile(world, "square.pdf", "PDFFile=out", &counting).result);
      writes = counting.writes;
    }
    // The copy over the file takes more than one write: a failure can come
  // after the first has overwritten its start.
  ASSERT_GE(writes, 2u);
    for (unsigned failAt = 1; failAt <= writes; ++failAt) {
      SCOPED_TRACE(failAt);
      // Put back for each round, since the counting run has already extended the file.
      world.folder.writeFile("out.pdf", original);
      OneFailingWriteFolder failing(world.access(), failAt);
      const tMerge step = processFile(world, "square.pdf", "PDFFile=out", &failing);
      // The failure must be reported even though the writes after it succeed, including those that
      // restore the file.
      EXPECT_EQ(kcomFailure, step.result);
      // Compared as a plain truth value, so a failure does not print two large binary files.
      EXPECT_TRUE(original == fileBytes(world.path("out.pdf"))) << "the file changed";
    }
  });
}

// ---- Collections

TEST(PDFPageMerge, CollectionsGiveTheFirstPagesInOrder) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    const std::vector<std::string> singles = {img2pdfPage(world.folder, "a.pdf", 40, 30, "red-yellow"),
                                              img2pdfPage(world.folder, "b.pdf", 30, 50, "blue-white"),
                                              img2pdfPage(world.folder, "c.pdf", 20, 20, "black-green")};
    RecordingProgress progress;
    // The order given is neither that of the names nor that of their creation, so a run that
    // sorted the files would be caught.
    tMerge run = packageFiles(world, {"c.pdf", "a.pdf", "b.pdf"}, "PDFFile=singles", &progress);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_EQ("singles.pdf", run.name);
    expectPagesOf(world, world.path("singles.pdf"), {singles[2], singles[0], singles[1]});
    // The maximum is the number of assets, then the value starts at 0, goes up by one for each
    // asset and is set to the maximum at the end.
    EXPECT_EQ((std::vector<std::string>{"max 3", "value 0", "add 1", "add 1", "add 1", "value 3"}), progress.calls);

    const std::vector<std::string> fives = {ghostscriptPages(world.folder, "d.pdf", "Dee"),
                                            ghostscriptPages(world.folder, "e.pdf", "Eee"),
                                            ghostscriptPages(world.folder, "f.pdf", "Eff")};
    run = packageFiles(world, {"d.pdf", "e.pdf", "f.pdf"}, "PDFFile=fives");
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    // Each input has five pages, and one of each arrives: three pages and not fifteen.
    expectPagesOf(world, world.path("fives.pdf"), fives);
  });
}

TEST(PDFPageMerge, CollectionsSkipWhatCannotBeMerged) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    const std::string a = img2pdfPage(world.folder, "a.pdf", 40, 30, "red-yellow");
    const std::string c = img2pdfPage(world.folder, "c.pdf", 20, 20, "black-green");
    encryptedCopy(world.folder, a, "locked.pdf");
    world.folder.writeFile("unknown.dat", kUnreadable);
    // The file that cannot be read stands in the middle, so the run has to go on behind it and the
    // pages still have to follow in order.
    tMerge run = packageFiles(world, {"a.pdf", "locked.pdf", "c.pdf"}, "PDFFile=skipping");
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    expectPagesOf(world, world.path("skipping.pdf"), {a, c});

    // When nothing at all could be merged the run fails as a whole, and no file without pages
    // stays in the folder.
    run = packageFiles(world, {"locked.pdf", "unknown.dat"}, "PDFFile=nothing");
    EXPECT_EQ(kcomFailure, run.result);
    EXPECT_FALSE(exists(world.path("nothing.pdf")));
    run = packageFiles(world, {"a.pdf"}, nullptr);
    EXPECT_EQ(kcomFailure, run.result);
    EXPECT_EQ(unsigned(kpdfErrNoFileName), run.error);
    run = packageFiles(world, {"a.pdf"}, "PDFFile=../up");
    EXPECT_EQ(kcomFailure, run.result);
    EXPECT_EQ(unsigned(kpdfErrBadFileName), run.error);
    // An empty collection ends in the same way: a failure and no file.
    run = packageFiles(world, {}, "PDFFile=empty");
    EXPECT_EQ(kcomFailure, run.result);
    EXPECT_FALSE(exists(world.path("empty.pdf")));
  });
}

TEST(PDFPageMerge, ACancelDeletesTheFileTheRunCreated) {
  if (!haveTools()) GTEST_SKIP();
  inPdfMergeWorld([](PdfMergeWorld& world) {
    const std::vector<std::string> names = {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"};
    for (const std::string& name : names) img2pdfPage(world.folder, name, 30, 20, "red-blue");
    // The run stops at the second of five assets, when one has been reported as done.
    RecordingProgress cancelling(2);
    tMerge run = packageFiles(world, names, "PDFFile=cancelled", &cancelling);
    EXPECT_EQ(kcomFailure, run.result);
    EXPECT_EQ(unsigned(kpdfErrMergeCancelled), run.error);
    // The file was made by this run, so it is deleted along with the pages that had already gone
    // into it.
    EXPECT_FALSE(exists(world.path("cancelled.pdf")));
    // One step is reported and the closing value is missing. The second asset's page went in
    // before the question was asked, but its step was not counted any more.
    EXPECT_EQ((std::vector<std::string>{"max 5", "value 0", "add 1"}), cancelling.calls);

    // A file that was there before keeps what the run appended.
    ASSERT_EQ(kcomSuccess, processFile(world, "a.pdf", "PDFFile=kept").result);
    RecordingProgress again(2);
    run = packageFiles(world, names, "PDFFile=kept", &again);
    EXPECT_EQ(kcomFailure, run.result);
    // One page from the merge before, and two from the run: the question comes after an asset has
    // been merged, so the second asset was already in the file when the cancel was answered.
    EXPECT_EQ(3u, pageCount(world.path("kept.pdf")));
  });
}

}  // namespace pdf_page_merge_test
