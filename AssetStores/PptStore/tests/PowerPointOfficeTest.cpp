// The PowerPoint plug-in over the installed office suite: presentations and
// shows that the suite itself writes (from a flat OpenDocument
// presentation the test writes, with two slides of their own colours,
// fonts, notes and a linked picture, and from the Office Open XML
// presentation that r-cran-officer installs as its example) are cataloged as the filter and the
// store read them, their pictures compared with the suite's own exports
// of the same files (soffice --convert-to png for the first slide, the
// pages of its PDF export drawn by poppler's pdftoppm for each slide); and
// the slide operations of the application wrapper, whose results are read
// back with the plug-in's own file reader. Skipped, saying why, where the
// suite is not installed.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "COfficeService.h"
#include "CategoryRecording.h"
#include "Filters/TestSupport/RecordingAssetInformation.h"
#include "OfficeSuiteSupport.h"
#include "PowerPointApp.h"
#include "PowerPointFilter.h"
#include "PptStoreTestSupport.h"
#include "PresentationReading.h"
#include "SSTEntryPoints.h"

namespace {

namespace fs = std::filesystem;
using namespace office_test;

// Test data of scripts/install-deps: three slides with a table, lists and
// a picture.
const char kOfficerExample[] = "/usr/lib/R/site-library/officer/doc_examples/example.pptx";

// Two slides, the picture's path put for PICTURE.
const char kDeckTemplate[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:font-face-decls>
  <style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'"/>
  <style:font-face style:name="DejaVu Sans Mono" svg:font-family="'DejaVu Sans Mono'"/>
 </office:font-face-decls>
 <office:automatic-styles>
  <style:style style:name="red" style:family="graphic"><style:graphic-properties draw:fill="solid"
   draw:fill-color="#c00000" draw:stroke="none"/></style:style>
  <style:style style:name="blue" style:family="graphic"><style:graphic-properties draw:fill="solid"
   draw:fill-color="#0030c0" draw:stroke="none"/></style:style>
  <style:style style:name="serif" style:family="text"><style:text-properties style:font-name="DejaVu Serif"
   fo:font-size="36pt"/></style:style>
  <style:style style:name="mono" style:family="text"><style:text-properties style:font-name="DejaVu Sans Mono"
   fo:font-size="28pt"/></style:style>
 </office:automatic-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one">
   <draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="26cm" svg:height="9cm"/>
   <draw:frame svg:x="2cm" svg:y="11cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p><text:span
    text:style-name="serif">Quarterly results</text:span></text:p></draw:text-box></draw:frame>
   <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm"
    svg:height="10cm"><draw:text-box><text:p>Speak about the harvest</text:p></draw:text-box></draw:frame>
   </presentation:notes>
  </draw:page>
  <draw:page draw:name="two">
   <draw:rect draw:style-name="blue" svg:x="1cm" svg:y="5cm" svg:width="26cm" svg:height="9cm"/>
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="12cm" svg:height="3cm"><draw:text-box><text:p><text:span
    text:style-name="mono">Plans ahead</text:span></text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="16cm" svg:y="0.5cm" svg:width="8cm" svg:height="4cm"><draw:image xlink:href="PICTURE"
    xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>
   <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm"
    svg:height="10cm"><draw:text-box><text:p>Mind the budget</text:p></draw:text-box></draw:frame>
   </presentation:notes>
  </draw:page>
 </office:presentation></office:body>
</office:document>
)";

// A green picture of 160 x 90 pixels.
void writePicture(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = 160, image.height = 90, image.format = PNG_FORMAT_RGB;
  std::vector<u8> pixels(size_t(image.width) * image.height * 3);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i + 1] = 0xB0;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// A presentation the suite wrote and the suite's own pictures of it.
struct tSuiteFile {
  std::string path;
  std::string firstSlidePicture;           // soffice --convert-to png
  std::vector<std::string> slidePictures;  // its PDF's pages at 96 dpi
};

// The slide list and slide texts of the file, as the plug-in's reader
// reads them.
struct tReadBack {
  size_t slides = 0;
  std::string text, notes;
};

tReadBack readBack(const std::string& path) {
  tReadBack back;
  OpenedPresentation opened = openPresentation(fileBytes(path));
  CListOf<CSlide> slides;
  CXString text, notes;
  if (opened.initialized && opened.reader->getSlideList(&slides) && opened.reader->getSlideText(100000, &text) &&
      opened.reader->getSlideNotes(100000, &notes)) {
    back.slides = slides.count;
    back.text = text.getUTF8String();
    back.notes = notes.getUTF8String();
  }
  return back;
}

const unsigned short* units(const CXString& text) { return text.getUCharPtrReadOnlyTerminated(); }

class PowerPointOfficeTest : public PptPlugInTest {
 protected:
  static void SetUpTestSuite() {
    setenv("VELMORA_OFFICE_WORKER", OFFICE_WORKER, 1);
    if (!suiteMissing().empty() || access(kOfficerExample, R_OK) != 0) return;
    std::string pattern = fs::temp_directory_path().string() + "/ppt-office-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    s_folder = pattern;
    s_picture = s_folder + "/picture.png";
    writePicture(s_picture);
    std::string deck = kDeckTemplate;
    deck.replace(deck.find("PICTURE"), 7, s_picture);
    std::ofstream(s_folder + "/deck.fodp") << deck;
    fs::copy_file(kOfficerExample, s_folder + "/example.pptx");
    s_deck = made("deck.fodp", "ppt");
    s_show = made("deck.fodp", "pps");
    s_example = made("example.pptx", "ppt");
  }
  static void TearDownTestSuite() {
    if (!s_folder.empty()) fs::remove_all(s_folder);
  }

  // The source converted by the suite into a file of its own folder, with
  // the suite's pictures of it beside.
  static tSuiteFile made(const std::string& source, const std::string& format) {
    const std::string folder = s_folder + "/" + source + "." + format;
    fs::create_directories(folder);
    tSuiteFile file;
    file.path = convertWithSuite(s_folder + "/" + source, format, folder);
    EXPECT_FALSE(file.path.empty()) << source << " as " << format;
    if (file.path.empty()) return file;
    const std::string pictures = folder + "/pictures";
    fs::create_directories(pictures);
    file.firstSlidePicture = convertWithSuite(file.path, "png", pictures);
    const std::string pdf = convertWithSuite(file.path, "pdf", pictures);
    EXPECT_TRUE(run({"pdftoppm", "-r", "96", "-png", pdf, pictures + "/page"})) << file.path;
    for (int page = 1; fs::exists(pictures + "/page-" + std::to_string(page) + ".png"); ++page)
      file.slidePictures.push_back(pictures + "/page-" + std::to_string(page) + ".png");
    return file;
  }

  void SetUp() override {
    const std::string missing = suiteMissing();
    if (!missing.empty()) GTEST_SKIP() << "the office suite is needed: " << missing;
    if (access(kOfficerExample, R_OK) != 0) GTEST_SKIP() << "r-cran-officer's example is needed: " << kOfficerExample;
    PptPlugInTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PowerPointFilter, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> plugIn;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, nullptr));
  }
  void TearDown() override {
    filter = nullptr;
    PptPlugInTest::TearDown();
  }

  std::unique_ptr<CRecordingAssetInformation> catalog(IAssetAccess* asset, unsigned formatIndex) {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    auto record = std::make_unique<CRecordingAssetInformation>(fields);
    EXPECT_EQ(kcomSuccess, filter->readAssetInformation(asset, formatIndex, record.get()));
    return record;
  }

  // A copy of the suite's file in the test's folder.
  std::string copyOf(const tSuiteFile& file, const std::string& name) {
    folder.writeFile(name, fileBytes(file.path));
    return folder.path(name);
  }

  static inline std::string s_folder, s_picture;
  static inline tSuiteFile s_deck, s_show, s_example;
  CInterfacePtr<IFilter1> filter;
};

// A presentation, a show and a converted Office Open XML presentation:
// the thumbnail is the first slide as the suite exports it, each slide's
// record has its own picture, and the deck's texts, notes, size and fonts
// are the slides' own.
TEST_F(PowerPointOfficeTest, CatalogedPresentationsShowWhatTheSuiteShows) {
  const struct {
    const tSuiteFile* file;
    const char* name;
    unsigned formatIndex;
    size_t slides;
  } cases[] = {{&s_deck, "deck.ppt", 0, 2}, {&s_show, "deck.pps", 1, 2}, {&s_example, "example.ppt", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.slides, c.file->slidePictures.size());
    // In its place: the links are relative to it.
    const tAssetRef presentation = fileAsset(c.file->path);
    const auto record = catalog(presentation, c.formatIndex);
    EXPECT_FALSE(record->has(g_fidReadProblems)) << record->text(g_fidReadProblems);
    EXPECT_LE(meanDifference(pictureOf(record->pixmap(g_fidThumbnail)), decodeFile(c.file->firstSlidePicture)),
              kMatchingMeanDifference);
    EXPECT_GT(record->real(g_fidWidth), 1.0);
    EXPECT_GT(record->real(g_fidHeight), 1.0);
    // The suite keeps no slide count in the document summary's own
    // section: the count is the file's slide list.
    EXPECT_EQ(int(c.slides), record->integer(g_fidNumberOfSlides));

    const std::vector<tAssetRef> slides = slidesOf(presentation);
    ASSERT_EQ(c.slides, slides.size());
    for (size_t i = 0; i < slides.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const auto slideRecord = catalog(slides[i], c.formatIndex);
      const tPicture thumbnail = pictureOf(slideRecord->pixmap(g_fidThumbnail));
      EXPECT_LE(meanDifference(thumbnail, decodeFile(c.file->slidePictures[i])), kMatchingMeanDifference);
      CategoryRecording stored;
      EXPECT_EQ(kcomSuccess, store->readAssetInformation(slides[i], &stored));
      EXPECT_GT(stored.integer(g_fidAssetDataSize), 0) << "the slide's own presentation file";
    }
  }
  // The deck's two slides differ, and each record has its own slide's values.
  const tAssetRef deck = fileAsset(s_deck.path);
  const auto whole = catalog(deck, 0);
  EXPECT_EQ("Quarterly results\rPlans ahead", whole->text(g_fidPPSlideText));
  EXPECT_EQ("Speak about the harvest\rMind the budget", whole->text(g_fidPPSlideNotes));
  EXPECT_EQ("DejaVu Serif\rDejaVu Sans Mono", whole->text(g_fidFontNames));
  EXPECT_GT(meanDifference(decodeFile(s_deck.slidePictures[0]), decodeFile(s_deck.slidePictures[1])),
            kMatchingMeanDifference);
  const std::vector<tAssetRef> slides = slidesOf(deck);
  ASSERT_EQ(2u, slides.size());
  const auto second = catalog(slides[1], 0);
  EXPECT_EQ("Plans ahead", second->text(g_fidPPSlideText));
  EXPECT_EQ("Mind the budget", second->text(g_fidPPSlideNotes));
  EXPECT_EQ("DejaVu Sans Mono", second->text(g_fidFontNames));
  EXPECT_GT(meanDifference(pictureOf(second->pixmap(g_fidThumbnail)), decodeFile(s_deck.slidePictures[0])),
            kMatchingMeanDifference);
}

// Size, fonts and links of single slides and of the whole presentation,
// and a link kept through an edit.
TEST_F(PowerPointOfficeTest, TheWrapperGivesEachSlidesSizeFontsAndLinks) {
  // In its place, since the link is relative to it.
  const std::string path = s_deck.path;
  CPowerPoint app;
  ASSERT_EQ(1, app.StartApp());
  EXPECT_GE(app.GetVersion(), 7);
  ASSERT_EQ(1, app.Open(units(CXString(path.c_str())), 1));
  CListOf<CSlide> slides;
  ASSERT_EQ(1, app.GetSlideIDs(&slides));
  ASSERT_EQ(2u, slides.count);
  double height = 0, width = 0;
  ASSERT_EQ(kcomSuccess, app.GetSize(int(slides.elements[0].slideID), &height, &width));
  EXPECT_NEAR(28.0 / 2.54 * 72, width, 1);
  EXPECT_NEAR(15.75 / 2.54 * 72, height, 1);
  CXString links, fonts;
  ASSERT_EQ(kcomSuccess, app.GetLinks(int(slides.elements[1].slideID), &links));
  EXPECT_EQ(s_picture, links.getUTF8String());
  ASSERT_EQ(kcomSuccess, app.GetLinks(int(slides.elements[0].slideID), &links));
  EXPECT_EQ("", links.getUTF8String());
  ASSERT_EQ(kcomSuccess, app.GetLinks(-1, &links));
  EXPECT_EQ(s_picture, links.getUTF8String());
  ASSERT_EQ(kcomSuccess, app.GetFontNames(int(slides.elements[0].slideID), &fonts));
  EXPECT_EQ("DejaVu Serif", fonts.getUTF8String());
  // A slide the file does not have.
  EXPECT_EQ(kcomFailure, app.GetSize(12345, &height, &width));
  EXPECT_EQ(kcomFailure, app.GetJPEG(units(CXString((path + ".jpg").c_str())), 3));
  EXPECT_EQ(1, app.Close());

  // An edited copy beside it keeps the link where it points.
  const std::string edited = s_deck.path + ".edited.ppt";
  fs::copy_file(s_deck.path, edited, fs::copy_options::overwrite_existing);
  const CXString editedPath(edited.c_str());
  ASSERT_EQ(1, app.Open(units(editedPath), 0));
  ASSERT_EQ(1, app.DeleteSlide(long(slides.elements[0].slideID)));
  ASSERT_EQ(1, app.Save());
  ASSERT_EQ(1, app.Open(units(editedPath), 1));
  ASSERT_EQ(kcomSuccess, app.GetLinks(-1, &links));
  EXPECT_EQ(s_picture, links.getUTF8String());
  EXPECT_EQ(1, app.Close());
  fs::remove(edited);
  EXPECT_EQ(1, app.QuitApp());
}

// Deleting, copying between presentations, picture slides, a slide as a
// file, a new presentation and conversion: each result is a whole file
// that the plug-in's reader reads with the slides asked for, and nothing
// partial is left beside it.
TEST_F(PowerPointOfficeTest, SlideOperationsWriteWholeFilesWithTheSlidesAskedFor) {
  const std::string deck = copyOf(s_deck, "deck.ppt"), example = copyOf(s_example, "example.ppt");
  const CXString deckPath(deck.c_str()), examplePath(example.c_str());
  CPowerPoint app;
  ASSERT_EQ(1, app.StartApp());

  // Delete the first slide of the deck.
  ASSERT_EQ(1, app.Open(units(deckPath), 0));
  CListOf<CSlide> slides;
  ASSERT_EQ(1, app.GetSlideIDs(&slides));
  ASSERT_EQ(2u, slides.count);
  ASSERT_EQ(1, app.DeleteSlide(long(slides.elements[0].slideID)));
  EXPECT_EQ(0, app.DeleteSlide(long(slides.elements[0].slideID))) << "deleted already";
  long count = 0;
  ASSERT_EQ(1, app.GetSlideCount(&count));
  EXPECT_EQ(1, count);
  ASSERT_EQ(1, app.Save());
  ASSERT_EQ(1, app.Close());
  tReadBack back = readBack(deck);
  EXPECT_EQ(1u, back.slides);
  EXPECT_EQ(std::string::npos, back.text.find("Quarterly")) << back.text;
  EXPECT_NE(std::string::npos, back.text.find("Plans ahead")) << back.text;

  // The second slide of the converted presentation appended to the deck,
  // then all three.
  const tReadBack source = readBack(example);
  ASSERT_EQ(3u, source.slides);
  ASSERT_EQ(1, app.Open(units(examplePath), 1));
  ASSERT_EQ(1, app.GetSlideIDs(&slides));
  ASSERT_EQ(3u, slides.count);
  CXString secondText, notes;
  ASSERT_EQ(kcomSuccess, app.GetSlideTextInfo(int(slides.elements[1].slideID), &secondText, &notes));
  ASSERT_EQ(1, app.Close());
  CSlide added;
  ASSERT_EQ(1, app.CopySlide(long(slides.elements[1].slideID), units(examplePath), units(deckPath), CXString(), 1, 0,
                             CXString(), &added));
  back = readBack(deck);
  EXPECT_EQ(2u, back.slides);
  EXPECT_NE(std::string::npos, back.text.find(secondText.getUTF8String())) << back.text;
  ASSERT_EQ(1, app.CopySlide(0, units(examplePath), units(deckPath), CXString(), 1, 0, CXString(), nullptr));
  EXPECT_EQ(5u, readBack(deck).slides);
  EXPECT_EQ(0, app.CopySlide(0, units(deckPath), units(deckPath), CXString(), 1, 0, CXString(), nullptr));
  EXPECT_EQ(u32(kPowerPointSameFileError), takeError());

  // A picture slide, with the picture linked.
  ASSERT_EQ(1, app.AddImageSlide(units(deckPath), units(CXString(s_picture.c_str())), 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f,
                                 0.5f, 0));
  EXPECT_EQ(6u, readBack(deck).slides);
  ASSERT_EQ(1, app.Open(units(deckPath), 1));
  ASSERT_EQ(1, app.GetSlideIDs(&slides));
  CXString links;
  ASSERT_EQ(kcomSuccess, app.GetLinks(int(slides.elements[slides.count - 1].slideID), &links));
  EXPECT_EQ(s_picture, links.getUTF8String());

  // One slide as a presentation of its own, and the deck as Office Open XML.
  const std::string single = folder.path("single.ppt"), open = folder.path("deck.pptx");
  ASSERT_EQ(1,
            app.CreateSlideAsFile(units(deckPath), long(slides.elements[0].slideID), units(CXString(single.c_str()))));
  back = readBack(single);
  EXPECT_EQ(1u, back.slides);
  EXPECT_NE(std::string::npos, back.text.find("Plans ahead")) << back.text;
  ASSERT_EQ(1, app.ConvertPresentation(deckPath, CXString(open.c_str()), kPPSaveAsOpenXML));
  EXPECT_EQ("PK", fileBytes(open).substr(0, 2));
  EXPECT_EQ(0, app.ConvertPresentation(CXString(folder.path("absent.ppt").c_str()), CXString(open.c_str()),
                                       kPPSaveAsOpenXML));
  ASSERT_EQ(1, app.Close());

  // A new presentation has no slide until one is copied in.
  const std::string fresh = folder.path("fresh.ppt");
  const CXString freshPath(fresh.c_str());
  ASSERT_EQ(1, app.NewEmptyPresentation(units(freshPath)));
  ASSERT_EQ(1,
            app.CopySlide(0, units(CXString(single.c_str())), units(freshPath), CXString(), 1, 0, CXString(), nullptr));
  back = readBack(fresh);
  EXPECT_EQ(1u, back.slides);
  EXPECT_NE(std::string::npos, back.text.find("Plans ahead")) << back.text;
  EXPECT_NE(std::string::npos, back.notes.find("Mind the budget")) << back.notes;

  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path("")))
    EXPECT_EQ(std::string::npos, entry.path().string().find("partial")) << entry.path();
}

// The plug-in's suite killed while the filter waits on it (stopped first,
// so that the call cannot finish before the kill): that file keeps its
// format and tells what happened, and the next file is served by a fresh
// instance.
TEST_F(PowerPointOfficeTest, ASuiteKilledDuringACatalogFailsThatFileAloneAndTheNextIsServed) {
  ASSERT_TRUE(catalog(fileAsset(s_deck.path), 0)->pixmap(g_fidThumbnail));
  // The plug-in's instances have their profiles under var/office, named
  // for this process.
  std::set<pid_t> suites = suiteGroupsWith("/var/office/" + std::to_string(getpid()) + "-");
  // Those of the wrapper's units compiled into this test are not the
  // plug-in's.
  for (const pid_t group : COfficeService::shared().officeGroups()) suites.erase(group);
  ASSERT_FALSE(suites.empty());
  for (const pid_t group : suites) ASSERT_EQ(0, kill(-group, SIGSTOP));
  auto hung = std::async(std::launch::async, [&] { return catalog(fileAsset(s_show.path), 1); });
  for (const pid_t group : suites) ASSERT_EQ(0, kill(-group, SIGKILL));
  const auto failed = hung.get();
  EXPECT_EQ("PowerPoint Show", failed->text(g_fidFileFormat));
  EXPECT_NE(std::string::npos, failed->text(g_fidReadProblems).find("ended during the call"))
      << failed->text(g_fidReadProblems);
  EXPECT_TRUE(groupsEnd(suites));
  const auto next = catalog(fileAsset(s_deck.path), 0);
  EXPECT_TRUE(next->pixmap(g_fidThumbnail));
  EXPECT_FALSE(next->has(g_fidReadProblems)) << next->text(g_fidReadProblems);
}

// Starting the application, opening a presentation and reading its slide
// list need no suite (the plug-in reads the file itself), so that a
// compound file the store tries as a presentation, a workbook say, costs
// no start; the first call that needs the suite starts it.
TEST_F(PowerPointOfficeTest, OnlyTheFirstCallThatNeedsTheSuiteStartsIt) {
  COfficeService::shared().stop();
  CPowerPoint app;
  ASSERT_EQ(1, app.StartApp());
  ASSERT_EQ(1, app.Open(units(CXString(s_deck.path.c_str())), 1));
  CListOf<CSlide> slides;
  ASSERT_EQ(1, app.GetSlideIDs(&slides));
  EXPECT_EQ(2u, slides.count);
  EXPECT_TRUE(COfficeService::shared().officeGroups().empty());
  EXPECT_EQ(kcomSuccess, app.GetJPEG(units(CXString(folder.path("first.jpg").c_str())), 1))
      << COfficeService::lastError();
  EXPECT_EQ(1u, COfficeService::shared().officeGroups().size());
  EXPECT_EQ(1, app.Close());
}

// Two wrappers on two threads use two instances side by side: with the
// first instance's suite stopped, one call waits on it while the other is
// served by a second instance; the waiting call fails once that suite is
// killed.
TEST_F(PowerPointOfficeTest, WrappersOnTwoThreadsAreServedSideBySide) {
  CPowerPoint first, second;
  COfficeService::clearLastError();
  ASSERT_EQ(1, first.StartApp()) << COfficeService::lastError();
  ASSERT_EQ(1, second.StartApp()) << COfficeService::lastError();
  ASSERT_FALSE(COfficeService::shared().version().empty()) << COfficeService::lastError();
  const std::vector<pid_t> started = COfficeService::shared().officeGroups();
  ASSERT_EQ(1u, started.size());
  ASSERT_EQ(0, kill(-started[0], SIGSTOP));
  const auto render = [](CPowerPoint* app, const tSuiteFile* file, const std::string& picture) {
    return app->Open(units(CXString(file->path.c_str())), 1) &&
           app->GetJPEG(units(CXString(picture.c_str())), 1) == kcomSuccess;
  };
  auto one = std::async(std::launch::async, render, &first, &s_deck, folder.path("one.jpg"));
  auto other = std::async(std::launch::async, render, &second, &s_example, folder.path("other.jpg"));
  // Whichever call met the stopped suite waits; the other ends.
  std::future<bool>* waiting = nullptr;
  for (int tick = 0; tick < 1200 && !waiting; ++tick) {
    if (one.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
      waiting = &other;
    else if (other.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
      waiting = &one;
  }
  ASSERT_TRUE(waiting) << "neither call ended";
  std::future<bool>& served = waiting == &one ? other : one;
  EXPECT_TRUE(served.get());
  EXPECT_EQ(std::future_status::timeout, waiting->wait_for(std::chrono::milliseconds(0)));
  ASSERT_EQ(0, kill(-started[0], SIGKILL));
  EXPECT_FALSE(waiting->get());
}

}  // namespace
