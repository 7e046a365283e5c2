// The store plug-in as the asset-store manager meets it: created through
// the component registry from the built module, its constant answers and
// field table, whole video files and shots of the shot double read into a
// recording information object that adds categories, and the module's
// unloading.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CategoryRecording.h"
#include "ComponentTestSupport.h"
#include "FieldIdentifiers.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "IDataStream.h"
#include "IVideoAssetRef.h"
#include "IVideoAssetStore.h"
#include "InstalledLocales.h"
#include "MPEGTestSupport.h"
#include "StoreModuleChecks.h"
#include "TestFolder.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "VideoAssetStore.h"
#include "VideoShotDouble.h"
#include "VideoTestFile.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace video_asset_store_test {

using namespace std::string_literals;

// The s suffix is essential: the bytes begin with a zero, and a string built from a plain literal
// would end there and be empty.
const std::string kSequenceHeader = "\x00\x00\x01\xB3\x16\x01\x20\x13\xFF\xFF\xE0\x18\x00\x00\x01\x00"s;

// Copies the text and then disposes of the units, so each returned string may be passed here once.
std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// The recording information, which also records real values.
class VideoRecording : public CategoryRecording {
 public:
  using CategoryRecording::CategoryRecording;
  // Records without looking at the refused set. A refused real value is therefore missing from the
  // map only when the store did not call this for it, which is what the test of refused fields
  // relies on. The lock is needed because two reading threads may share one record.
  tResultCode setFieldRealValue(_GUID field, double value) override {
    std::lock_guard<std::mutex> guard(m_realsLock);
    m_reals[CXString(field).getCharBuf()] = value;
    return kcomSuccess;
  }
  // NaN when not set.
  double real(const _GUID& field) {
    // Takes the same lock as the setter. Values are filed under the text form of the identifier,
    // so both sides must convert the field in the same way.
    std::lock_guard<std::mutex> guard(m_realsLock);
    const auto found = m_reals.find(CXString(field).getCharBuf());
    return found == m_reals.end() ? std::nan("") : found->second;
  }
  // Not set is expressed as NaN, so a NaN that the store really recorded would also count as not
  // set. The lock is taken inside real and must not be held here as well.
  bool hasReal(const _GUID& field) { return !std::isnan(real(field)); }

 private:
  std::mutex m_realsLock;
  std::map<std::string, double> m_reals;
};

class VideoAssetStoreTest : public InstalledLocales {
 protected:
  // The module has to be registered before the framework can create its class. If either ASSERT
  // fails, the test body is not run, but TearDown still is.
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    const osFileSpec module(VIDEO_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_VideoAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
  }
  // Undoes SetUp in reverse order, with the base class last.
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Asks the store for one of its other interfaces. A refusal is recorded without stopping the
  // test, and the pointer comes back as the call left it.
  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }

  // Being a member, it is released when the fixture is destroyed, which is after TearDown, unless
  // a test sets it to null earlier.
  CInterfacePtr<IAssetStore> store;
};

// COM identity demands that a query for IUnknown gives the same pointer from whichever interface
// it starts, and this is how callers tell whether two pointers are one object.
TEST_F(VideoAssetStoreTest, AnswersItsEightInterfacesAsOneObject) {
  const _GUID parts[] = {IID_IPlugInModule,  IID_IFieldSupport, IID_IFieldSupport2,     IID_IFieldSupport3,
                         IID_IFieldSupport4, IID_IAssetStore,   IID_IAssetStoreInAsset, IID_IVideoAssetStore};
  const CInterfacePtr<IUnknown> identity = part<IUnknown>(IID_IUnknown);
  for (const _GUID& iid : parts) {
    CInterfacePtr<IUnknown> back;
    // The pointer to each part is used as an IUnknown. That works because every COM interface
    // begins with the IUnknown methods.
    ASSERT_EQ(kcomSuccess, part<IUnknown>(iid)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
  }
}

TEST_F(VideoAssetStoreTest, PlugInAnswersAndItsNameFromTheResources) {
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(IID_IPlugInModule);
  CTestUnknown host;
  // This host makes initialize answer kcomNoInterface. The zero count that follows means the
  // plug-in keeps no reference to a host it could not use.
  EXPECT_EQ(kcomNoInterface, plugIn->initialize(&host, nullptr));
  EXPECT_EQ(0u, host.held());
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, plugIn->showAboutDialog());
  EXPECT_EQ(1, plugIn->hasSetup());
  int changed = 0;
  EXPECT_EQ(kcomNotImplemented, plugIn->showSetupDialog(&changed));
  // Language 7 has no text of its own: that of language 0 is taken.
  for (const unsigned language : {0u, 1u, 7u}) {
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, plugIn->getUIName(language, &name));
    EXPECT_EQ("Video Store", takeText(name)) << "language " << language;
  }
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(VideoAssetStoreTest, StoreConstantsAndWhatItDoesNotProvide) {
  // The outputs in this test start at values that are not the answer, such as 9 here and 5 for the
  // conversion flag, so that a 0 must have been written by the store.
  unsigned count = 9;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&count));
  EXPECT_EQ(0u, count);
  _GUID relation;
  EXPECT_EQ(kcomNotImplemented, store->getIndSupportedRelation(0, &relation));
  IAssetRef* ref = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(nullptr, &ref));
  // The store says that it can create references although the call above is not implemented.
  // References come from createAssetRef of IAssetStoreInAsset or from a stream, as the next test
  // shows.
  EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
  IAssetAccess* access = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->browseForAsset(0, nullptr, &access));
  IAssetAccessCollection* assets = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->browseForMultipleAssets(0, nullptr, &assets));
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(1, store->canBrowseForMultipleAssets(0));
  int can = 5;
  EXPECT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(nullptr, &can));
  EXPECT_EQ(0, can);
  EXPECT_EQ(kcomNotImplemented, store->writeAssetInformation(nullptr, nullptr));

  const CInterfacePtr<IAssetStoreInAsset> inAsset = part<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  int stop = 0;
  // Both browse interfaces must agree: the question is answered with 1, and the browse call itself
  // with kcomNotImplemented.
  EXPECT_EQ(1, inAsset->canBrowseForAsset(0, nullptr));
  EXPECT_EQ(1, inAsset->canBrowseForMultipleAssets(0, nullptr));
  EXPECT_EQ(kcomNotImplemented, inAsset->browseForAsset(0, nullptr, nullptr, &stop, &access));
  EXPECT_EQ(kcomNotImplemented, inAsset->browseForMultipleAssets(0, nullptr, nullptr, &stop, &assets));
  // Shots are not listed.
  CVideoTestFile video(kSequenceHeader, "Holiday.m1v");
  // A deliberately wrong pointer that is never followed. It only makes sure that the null found
  // afterwards was written by the failing call.
  IAssetParser* parser = reinterpret_cast<IAssetParser*>(&video);
  // Called before the operation so that the 51012 read at the end belongs to openAssetParser and
  // not to an earlier call.
  takeError();
  EXPECT_EQ(kcomFailure, inAsset->openAssetParser(&video, &parser));
  EXPECT_EQ(nullptr, parser);
  EXPECT_EQ(51012u, takeError());
}

// Shot references as the class library meets them: made of a shot with its
// host, saved, read back by the store, shown and never opened.
TEST_F(VideoAssetStoreTest, ShotReferencesAreMadeSavedAndReadBack) {
  const CInterfacePtr<IAssetStoreInAsset> inAsset = part<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  CVideoTestFile video(kSequenceHeader, "Holiday.m1v");
  CVideoHostDouble host("holiday-copy.mpg", "Holiday");
  CVideoShotDouble shot(&host);
  IAssetRef* ref = nullptr;
  // Starts at a real object, so null afterwards shows that the refusal cleared it. A whole video
  // file is no shot, and the store makes no reference for it here.
  IAssetAccess* hostAccess = &video;
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(&video, &ref, &hostAccess));
  EXPECT_EQ(nullptr, ref);
  EXPECT_EQ(nullptr, hostAccess);
  CVideoShotDouble failing(&host);
  // A shot that cannot be read gets the same kcomNotImplemented as a file that is no shot. The
  // kcomFailure that the reference's own initialize gives in this case does not reach the caller.
  failing.failing.insert("getVideoInfo");
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(&failing, &ref, &hostAccess));
  EXPECT_EQ(nullptr, hostAccess);

  CInterfacePtr<IAssetRef> made;
  CInterfacePtr<IAssetAccess> madeHost;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(&shot, &made, &madeHost)) << takeError();
  ASSERT_TRUE(made);
  // The host handed back is the very object that the shot reports, not another access to the same
  // file.
  EXPECT_EQ(static_cast<IAssetAccess*>(&host), static_cast<IAssetAccess*>(madeHost));
  _GUID storeID = NULL_GUID;
  EXPECT_EQ(kcomSuccess, made->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_VideoAssetStore);
  unsigned short* name = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, made->getDisplayString(&name, &text));
  EXPECT_EQ("Videos", takeText(name));
  // Frames 250 and 500 at 25 a second are 10 s and 20 s. The three digits after the dot are
  // left-over frames, here none, unlike the ".0" of the query text below.
  EXPECT_EQ("Shot 3, 00:00:10.000 - 00:00:20.000", takeText(text));
  // Set to a live object so that the failing getAccess has something to clear.
  IAssetAccess* opened = &video;
  takeError();
  EXPECT_EQ(kcomFailure, made->getAccess(0, nullptr, &opened));
  EXPECT_EQ(nullptr, opened);
  EXPECT_EQ(51012u, takeError());
  int same = 0;
  // Not implemented even when a reference is compared with itself, so this call cannot be used to
  // find duplicates.
  EXPECT_EQ(kcomNotImplemented, made->isSameAsset(made, tAssetResolvingMode(0), &same));

  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, made->saveToStream(stream));
  CInterfacePtr<IAssetRef> loaded;
  // The store has to recreate the reference from the stream alone. The name and query read from it
  // below match those of the original shot.
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(stream, &loaded));
  CInterfacePtr<IVideoAssetRef> loadedShot;
  ASSERT_EQ(kcomSuccess, loaded->QueryInterface(IID_IVideoAssetRef, reinterpret_cast<void**>(&loadedShot)));
  ASSERT_EQ(kcomSuccess, loadedShot->getHostName(&name));
  EXPECT_EQ("holiday-copy.mpg", takeText(name));
  ASSERT_EQ(kcomSuccess, loadedShot->getShotString(&text));
  EXPECT_EQ("?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0", takeText(text));

  CInterfacePtr<IDataStream> empty;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&empty));
  // A stream without any bytes holds no pack, so the store must fail and give no reference instead
  // of an empty one.
  EXPECT_EQ(kcomFailure, store->createAssetRefFromStream(empty, &ref));
  EXPECT_EQ(nullptr, ref);
  takeError();
}

TEST_F(VideoAssetStoreTest, AShotEndingBeforeItStartsIsShownButHasNoShotString) {
  const CInterfacePtr<IAssetStoreInAsset> inAsset = part<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  CVideoHostDouble host("holiday-copy.mpg", "Holiday");
  CVideoShotDouble shot(&host);
  // First, last and key frame, with the last before the first. The display text simply shows both
  // times in that order, 500 / 25 = 20 s and then 250 / 25 = 10 s, because it needs no duration.
  shot.frames = {500, 250, 300};
  // Index 0 is a valid shot and must be shown as "Shot 0", not taken for a missing index.
  shot.shotIndex = 0;
  CInterfacePtr<IAssetRef> made;
  CInterfacePtr<IAssetAccess> madeHost;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(&shot, &made, &madeHost));
  unsigned short* name = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, made->getDisplayString(&name, &text));
  EXPECT_EQ("Videos", takeText(name));
  EXPECT_EQ("Shot 0, 00:00:20.000 - 00:00:10.000", takeText(text));
  CInterfacePtr<IVideoAssetRef> videoRef;
  ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_IVideoAssetRef, reinterpret_cast<void**>(&videoRef)));
  EXPECT_EQ(kcomFailure, videoRef->getShotString(&text));
  EXPECT_EQ(nullptr, text);
  // The address of a stream is refused too when it is asked for without a reference.
  CXString url;
  EXPECT_EQ(kcomFailure, part<IVideoAssetStore>(IID_IVideoAssetStore)
                             ->getStreamingServerURL(nullptr, CXString("host"), 554, CXString("clips"), 0, &url));
}

TEST_F(VideoAssetStoreTest, TheFieldTableHasItsTwentyThreeRowsInOrder) {
  // The rows are compared in order, so a field added, moved or changed in the store needs the same
  // change here. The two data size fields differ only in their first number, 2 against 9.
  expectFieldTable(store, {
      {&g_fidAssetName, 0, 558, 0},           {&g_fidAlmostUniqueAssetID, 2, 42, 0},
      {&g_fidAssetCreationDate, 4, 40, 0},    {&g_fidAssetModificationDate, 4, 40, 0},
      {&g_fidAssetModificationID, 0, 42, 0},  {&g_fidAssetDataSize, 2, 42, 4},
      {&g_fidAssetDataSize64Bit, 9, 42, 4},   {&g_fidPageNumber, 2, 2, 0},
      {&g_fidDocumentName, 0, 42, 0},         {&g_fidAssetRsrcSize, 2, 40, 4},
      {&g_fidVersionVideo, 0, 40, 0},         {&g_fidWidth, 3, 40, 3},
      {&g_fidHeight, 3, 40, 3},               {&g_fidBitRateVideo, 3, 40, 0},
      {&g_fidFrameRate, 3, 40, 0},            {&g_fidDuration, 3, 40, 0},
      {&g_fidShotStart, 2, 42, 0},            {&g_fidShotEnd, 2, 42, 0},
      {&g_fidKeyFrame, 2, 42, 0},             {&g_fidShotInfo, 0, 40, 0},
      {&g_fidKeyFrameInfo, 0, 40, 0},         {&g_fidIsStreamable, 1, 41, 0},
      {&g_fidCategories, 0, 85, 0},
  });
}

TEST_F(VideoAssetStoreTest, AWholeVideoFileGetsPageZeroAndItsCategoryFoundTheSecondTime) {
  // The name has no extension, so the file can be recognised only by its bytes.
  CVideoTestFile video(kSequenceHeader, "Holiday");
  VideoRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(&video, &record));
  EXPECT_TRUE(record.has(g_fidPageNumber));
  EXPECT_EQ(0, record.integer(g_fidPageNumber));
  EXPECT_EQ("Videos:Holiday", record.category());
  // The same record is used again on purpose: the category made by the first read is already
  // there, and the second read must find it instead of adding another.
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(&video, &record));
  EXPECT_EQ(1u, record.categories().size());
  EXPECT_EQ("Videos:Holiday", record.category());
}

// The containers that have readers of their own beside the movie layer's
// tests: FFmpeg's FLV and Matroska files and a Vivo file laid out here are
// catalogued as videos, each under its own category.
TEST_F(VideoAssetStoreTest, FLVMatroskaAndVivoFilesAreCataloguedAsVideos) {
  TestFolder folder;
  // Its size goes into the file as a single byte, 35 for this text. The byte is computed, so the
  // title may be changed as long as the length still fits.
  const std::string vivoText = "\r\nVersion:Vivo/1.00\r\nTitle:Harbour\r";
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"Sea.flv", mpeg_test::ffmpegFile(folder, "a.flv", "testsrc=size=176x144:rate=25", "-c:v flv1 -f flv")},
      {"Sea.mkv", mpeg_test::ffmpegFile(folder, "a.mkv", "testsrc=size=176x144:rate=25", "-c:v mpeg4 -f matroska")},
      {"Sea.viv", "\x00"s + char(vivoText.size()) + vivoText + "\x10"s + std::string(128, '\x01')},
  };
  for (const auto& file : files) {
    // Stops here with the file's name if the encoder produced nothing, so that this is not
    // mistaken for a file the store failed to recognise.
    ASSERT_FALSE(file.bytes.empty()) << file.name;
    CVideoTestFile video(file.bytes, file.name);
    VideoRecording record;
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(&video, &record)) << file.name;
    EXPECT_TRUE(record.has(g_fidPageNumber)) << file.name;
    EXPECT_EQ(0, record.integer(g_fidPageNumber)) << file.name;
    EXPECT_EQ("Videos:"s + file.name, record.category());
  }
}

// The first file has the same bytes that are accepted under other names, so its name alone keeps
// it out. The others are four bytes long, a sound file, and empty. Each still gets kcomSuccess, so
// a caller can tell a skipped file only by its empty record.
TEST_F(VideoAssetStoreTest, FilesThatAreNoVideosGetNothingAndStillAnswerZero) {
  const std::vector<CVideoTestFile*> files = {
      new CVideoTestFile(kSequenceHeader, "x.TMP"),
      new CVideoTestFile("\x00\x00\x01\xB3"s, "four.m1v"),
      new CVideoTestFile("RIFF\x24\x00\x00\x00WAVEfmt "s + std::string(32, '\0'), "a.wav"),
      new CVideoTestFile(""s, "empty.mpg"),
  };
  for (CVideoTestFile* file : files) {
    VideoRecording record;
    EXPECT_EQ(kcomSuccess, store->readAssetInformation(file, &record));
    EXPECT_EQ(0u, record.countValues());
    EXPECT_TRUE(record.categories().empty());
    // The files were created with new for the list, so each is deleted once its checks are done.
    delete file;
  }
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(nullptr, nullptr));
}

TEST_F(VideoAssetStoreTest, ARecognisedFileWhoseRecordRefusesCategoriesGetsOnlyItsPage) {
  CVideoTestFile video(kSequenceHeader, "Holiday");
  VideoRecording refusing;
  // There are two ways to have no categories: here the field is refused, and further down the
  // record offers no list at all. Neither may stop the page number from being set or turn the read
  // into a failure.
  refusing.refused.insert(CXString(g_fidCategories).getCharBuf());
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(&video, &refusing));
  EXPECT_TRUE(refusing.has(g_fidPageNumber));
  EXPECT_TRUE(refusing.categories().empty());
  VideoRecording withoutList;
  withoutList.offersCategories = false;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(&video, &withoutList));
  EXPECT_TRUE(withoutList.has(g_fidPageNumber));
  EXPECT_FALSE(withoutList.has(g_fidCategories));
}

TEST_F(VideoAssetStoreTest, AShotGetsEveryFieldOfItsDoubleAndItsVideosCategory) {
  // The document name and the category come from the second text. The first is the name that a
  // saved reference returns from getHostName.
  CVideoHostDouble host("holiday-copy.mpg", "Holiday");
  CVideoShotDouble shot(&host);
  VideoRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(&shot, &record));
  EXPECT_EQ("Shot 1", record.string(g_fidAssetName));
  EXPECT_TRUE(record.has(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(1000u, record.date(g_fidAssetCreationDate));
  EXPECT_EQ(2000u, record.date(g_fidAssetModificationDate));
  // The modification identifier is the modification date written as text, 2000 here, so the two
  // change together.
  EXPECT_EQ(CXString(2000u).getUTF8String(), record.string(g_fidAssetModificationID));
  EXPECT_EQ(4096, record.integer(g_fidAssetDataSize));
  EXPECT_EQ(4096, record.wide(g_fidAssetDataSize64Bit));
  EXPECT_EQ(16, record.integer(g_fidAssetRsrcSize));
  EXPECT_EQ("0:00-0:10", record.string(g_fidShotInfo));
  EXPECT_EQ("frame 125", record.string(g_fidKeyFrameInfo));
  EXPECT_EQ(250, record.integer(g_fidShotStart));
  EXPECT_EQ(500, record.integer(g_fidShotEnd));
  EXPECT_EQ(375, record.integer(g_fidKeyFrame));
  EXPECT_DOUBLE_EQ(10.0, record.real(g_fidWidth));
  EXPECT_DOUBLE_EQ(8.0, record.real(g_fidHeight));
  EXPECT_DOUBLE_EQ(10.0, record.real(g_fidDuration));
  EXPECT_DOUBLE_EQ(1500.0, record.real(g_fidBitRateVideo));
  EXPECT_DOUBLE_EQ(25.0, record.real(g_fidFrameRate));
  // The page number is the shot's index, 3, and has nothing to do with the 1 in the name "Shot 1".
  EXPECT_EQ(3, record.integer(g_fidPageNumber));
  EXPECT_EQ("Holiday", record.string(g_fidDocumentName));
  EXPECT_EQ("Videos:Holiday", record.category());
}

TEST_F(VideoAssetStoreTest, OnlyMPEGShotsGetABitRateAndSizesGoWideOnlyWhereOffered) {
  // The second text is empty, so the document name has to fall back to the first one.
  CVideoHostDouble host("Holiday", "");
  CVideoShotDouble shot(&host);
  for (const u32 format : {kVideoMovie, kVideoMPEGProgram, kVideoMPEGTransport, kVideoMXF}) {
    shot.fileType = format;
    VideoRecording record;
    store->readAssetInformation(&shot, &record);
    // The expected answer comes from isMPEGVideoFormat, so a format added to the loop needs no
    // separate expectation.
    EXPECT_EQ(isMPEGVideoFormat(format), record.hasReal(g_fidBitRateVideo)) << format;
    EXPECT_EQ("Holiday", record.string(g_fidDocumentName)) << "the name in its container";
  }
  // Built with false, this record does not offer the 64-bit size. The ordinary size field must be
  // filled all the same.
  VideoRecording narrow(false);
  store->readAssetInformation(&shot, &narrow);
  EXPECT_FALSE(narrow.has(g_fidAssetDataSize64Bit));
  EXPECT_EQ(4096, narrow.integer(g_fidAssetDataSize));
}

// Each row names one failing operation and the fields that depend on it. Every other field must
// still be set, so a field that is lost without being listed fails the test too. A failed
// getAssetDates also takes the modification identifier, which is made from the date, and a missing
// host takes both the document name and the category.
TEST_F(VideoAssetStoreTest, AFailingOperationOfTheShotSkipsOnlyItsStep) {
  const struct {
    const char* operation;
    std::vector<const _GUID*> missing;
  } cases[] = {
      {"getNameInContainer", {&g_fidAssetName, &g_fidAlmostUniqueAssetID}},
      {"getAssetDates", {&g_fidAssetCreationDate, &g_fidAssetModificationDate, &g_fidAssetModificationID}},
      {"getSizes", {&g_fidAssetDataSize, &g_fidAssetDataSize64Bit, &g_fidAssetRsrcSize}},
      {"getShotInfoString", {&g_fidShotInfo}},
      {"getKeyFrameInfoString", {&g_fidKeyFrameInfo}},
      {"getShotFrames", {&g_fidShotStart, &g_fidShotEnd, &g_fidKeyFrame}},
      {"getShotIndex", {&g_fidPageNumber}},
      {"getHostAssetAccess", {&g_fidDocumentName, &g_fidCategories}},
  };
  // Holds the fields recorded by the base class. Real values are kept in a map of their own, so
  // they are checked with hasReal and do not belong in this list.
  const std::vector<const _GUID*> all = {
      &g_fidAssetName,    &g_fidAlmostUniqueAssetID, &g_fidAssetCreationDate, &g_fidAssetModificationDate,
      &g_fidAssetModificationID, &g_fidAssetDataSize, &g_fidAssetDataSize64Bit, &g_fidAssetRsrcSize,
      &g_fidShotInfo,     &g_fidKeyFrameInfo,        &g_fidShotStart,         &g_fidShotEnd,
      &g_fidKeyFrame,     &g_fidPageNumber,          &g_fidDocumentName,      &g_fidCategories};
  CVideoHostDouble host("Holiday", "");
  for (const auto& c : cases) {
    CVideoShotDouble shot(&host);
    shot.failing = {c.operation};
    VideoRecording record;
    EXPECT_EQ(kcomSuccess, store->readAssetInformation(&shot, &record));
    for (const _GUID* field : all) {
      // A field is expected exactly when the row does not list it as missing.
      const bool expected = std::find(c.missing.begin(), c.missing.end(), field) == c.missing.end();
      EXPECT_EQ(expected, record.has(*field)) << c.operation << " " << CXString(*field).getCharBuf();
    }
    EXPECT_TRUE(record.hasReal(g_fidWidth)) << c.operation;
  }
  // Without video information no size, time, rate; without a file type no
  // bit rate.
  CVideoShotDouble noInfo(&host);
  noInfo.failing = {"getVideoInfo"};
  VideoRecording record;
  store->readAssetInformation(&noInfo, &record);
  for (const _GUID* field : {&g_fidWidth, &g_fidHeight, &g_fidDuration, &g_fidBitRateVideo, &g_fidFrameRate}) {
    EXPECT_FALSE(record.hasReal(*field));
  }
  EXPECT_TRUE(record.has(g_fidPageNumber));
  CVideoShotDouble noType(&host);
  // Only the bit rate depends on the format. The frame rate comes from the video information,
  // which this shot still gives.
  noType.failing = {"getFileType"};
  VideoRecording typeless;
  store->readAssetInformation(&noType, &typeless);
  EXPECT_FALSE(typeless.hasReal(g_fidBitRateVideo));
  EXPECT_TRUE(typeless.hasReal(g_fidFrameRate));
}

// The refused fields are chosen from steps that set several. Shot end is refused but shot start
// must be set, and the modification identifier is refused but its date is kept, so each field is
// judged by itself and not its whole step.
TEST_F(VideoAssetStoreTest, FieldsTheInformationRefusesAreLeft) {
  CVideoHostDouble host("Holiday", "");
  CVideoShotDouble shot(&host);
  VideoRecording record;
  for (const _GUID* field : {&g_fidWidth, &g_fidBitRateVideo, &g_fidShotEnd, &g_fidShotInfo, &g_fidDocumentName,
                             &g_fidAssetModificationID}) {
    record.refused.insert(CXString(*field).getCharBuf());
  }
  store->readAssetInformation(&shot, &record);
  EXPECT_FALSE(record.hasReal(g_fidWidth));
  EXPECT_FALSE(record.hasReal(g_fidBitRateVideo));
  EXPECT_FALSE(record.has(g_fidShotEnd));
  EXPECT_FALSE(record.has(g_fidShotInfo));
  EXPECT_FALSE(record.has(g_fidDocumentName));
  EXPECT_FALSE(record.has(g_fidAssetModificationID));
  EXPECT_TRUE(record.hasReal(g_fidHeight));
  EXPECT_TRUE(record.has(g_fidShotStart));
  EXPECT_TRUE(record.has(g_fidKeyFrameInfo));
  EXPECT_TRUE(record.has(g_fidAssetModificationDate));
}

// The value starts at 1, and for each byte it is multiplied by 52 and the byte is added. An empty
// name therefore stays 1, "a" gives 52 + 97 = 149, and "ab" gives 149 * 52 + 98 = 7846. Bytes
// count as signed, so a name in UTF-8 can give a negative number.
TEST_F(VideoAssetStoreTest, TheAlmostUniqueIDOfAShotsName) {
  // 0xC3 0xA9 (é) as signed bytes: 1 * 52 - 61 = -9, then -9 * 52 - 87.
  const struct {
    std::string name;
    int expected;
  } cases[] = {{"", 1}, {"a", 149}, {"\xC3\xA9", -555}, {"ab", 149 * 52 + 98}};
  CVideoHostDouble host("Holiday", "");
  for (const auto& c : cases) {
    CVideoShotDouble shot(&host);
    shot.name = c.name;
    VideoRecording record;
    store->readAssetInformation(&shot, &record);
    EXPECT_EQ(c.expected, record.integer(g_fidAlmostUniqueAssetID)) << c.name;
  }
  // A long name of high bytes wraps the product many times over; the
  // undefined-behaviour sanitizer sees any signed overflow.
  CVideoShotDouble shot(&host);
  // Each byte counts as -1, so the value runs 51, 2651, 137851, 7168251, 372749051 and passes the
  // 32-bit range at the sixth byte. Only the presence of the field is checked, not the wrapped
  // number.
  shot.name = std::string(64, '\xFF');
  VideoRecording record;
  store->readAssetInformation(&shot, &record);
  EXPECT_TRUE(record.has(g_fidAlmostUniqueAssetID));
}

// Both threads look for the category and add it if it is missing. Unless the store makes these two
// steps as one, both can find nothing and add it twice.
TEST_F(VideoAssetStoreTest, TwoThreadsFilingShotsOfOneVideoMakeItsCategoryOnce) {
  CVideoHostDouble host("Holiday", "");
  CVideoShotDouble first(&host), second(&host);
  second.shotIndex = 4;
  // A clash depends on timing, so one pass shows little. Every round takes a new record, because
  // once the category exists there is nothing left to race for.
  for (int round = 0; round < 20; ++round) {
    VideoRecording record;
    readAllAtOnce(store, {CInterfacePtr<IAssetAccess>(&first), CInterfacePtr<IAssetAccess>(&second)}, &record);
    ASSERT_EQ(1u, record.categories().size()) << "round " << round;
    EXPECT_EQ("Videos:Holiday", record.category());
  }
}

// Files that claim a kind by their first bytes but are cut inside their
// headers, or whose headers are overwritten, are still answered 0; a
// record gets its page number exactly when the file is still recognised.
TEST_F(VideoAssetStoreTest, CutAndDamagedFilesAreAnsweredZeroWithoutACrash) {
  const struct {
    const char* name;
    const char* options;
  } kinds[] = {
      {"a.mpg", "-c:v mpeg1video -f mpeg"}, {"a.ts", "-c:v mpeg2video -f mpegts"},
      {"a.gxf", "-vf scale=720:576 -c:v mpeg2video -f gxf"}, {"a.mxf", "-vf scale=720:576 -c:v mpeg2video -f mxf"},
      {"a.mov", "-c:v mpeg4 -movflags faststart -f mov"}, {"a.3gp", "-c:v mpeg4 -f 3gp"},
      {"a.swf", "-c:v flv1 -f swf"}, {"a.asf", "-c:v msmpeg4 -f asf"}, {"a.avi", "-c:v mpeg4 -f avi"},
  };
  TestFolder folder;
  for (const auto& kind : kinds) {
    const std::string whole = mpeg_test::ffmpegFile(folder, kind.name, "testsrc=size=176x144:rate=25", kind.options);
    ASSERT_FALSE(whole.empty()) << kind.name;
    std::vector<std::string> broken;
    // 1128 is six transport stream packets of 188 bytes, so 1127 and 1128 lie on either side of a
    // packet's end. A file shorter than a length is simply taken whole.
    for (const size_t length : {5, 16, 40, 100, 300, 1127, 1128, 4000}) broken.push_back(whole.substr(0, length));
    std::string damaged = whole;
    // Inverts every seventh byte within the first 2048. The first four bytes stay as they are, so
    // the damage starts behind the opening bytes of the file.
    for (size_t at = 4; at < std::min<size_t>(damaged.size(), 2048); at += 7) damaged[at] = char(~damaged[at]);
    broken.push_back(damaged);
    for (const std::string& bytes : broken) {
      CVideoTestFile file(bytes, kind.name);
      u32 format = 0;
      const bool recognised = videoFormatOf(&file, &format);
      VideoRecording record;
      EXPECT_EQ(kcomSuccess, store->readAssetInformation(&file, &record)) << kind.name << " " << bytes.size();
      EXPECT_EQ(recognised, record.has(g_fidPageNumber)) << kind.name << " " << bytes.size();
      // Compares two truth values, so a file that is no longer recognised must also be without its
      // category.
      EXPECT_EQ(recognised, record.category() == "Videos:" + std::string(kind.name)) << kind.name;
    }
  }
}

// The registry is stopped to drop its cached factories, so the checks run
// in a child process, which answers with the number of the first that
// fails.
int liveObjectsFailure(CInterfacePtr<IAssetStore>& store) {
  comregExit();
  if (!moduleHasLiveObjects(VIDEO_STORE_MODULE)) return 1;
  store = nullptr;
  if (moduleHasLiveObjects(VIDEO_STORE_MODULE)) return 2;
  return 0;
}

TEST_F(VideoAssetStoreTest, TheModuleCanUnloadOnceTheStoreIsReleased) {
  // The child's exit code carries the result. Stopping the registry and releasing the store happen
  // only in the child, so the parent's TearDown finds its own state unchanged. _Exit leaves at
  // once, without running static destructors in a process whose registry is already stopped.
  EXPECT_EXIT(std::_Exit(liveObjectsFailure(store)), testing::ExitedWithCode(0), "");
}

}  // namespace video_asset_store_test
