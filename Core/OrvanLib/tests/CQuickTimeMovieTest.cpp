// Movie frames: opening video assets (whole movies, shots, temporary
// copies), the per-thread framework entry, frame grabbing and the movie's
// figures, with a stand-in movie backend and with a real clip.

#include "CQuickTimeMovie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "CQuickTimeUtils.h"
#include "IPixmap.h"
#include "MovieTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "imaging/CCreateQTMovieThreadAction.h"
#include "platform/imaging/CDecodedImage.h"
#include "platform/imaging/CPlatformMovie.h"
#include "platform/imaging/ffmpegLibraries.h"

namespace {

// A stand-in movie of time scale 600 whose frames are 1 x 1 images whose
// red byte is the second they were grabbed at (time / 600).
class FakeMovie : public CPlatformMovie {
 public:
  // The new object carries one reference. Either the opening takes it over or the test has to
  // release it itself.
  static FakeMovie* make() { return new FakeMovie; }

  // Set to false, this makes movieRestrictedTo return null, which sends an opening down the
  // selection path instead.
  bool canRestrict = true;
  bool framesWithAttributes = true;
  // The ranges start at -1, a value no shot gives, so a test can tell an untouched range from one
  // starting at 0.
  int64 restrictedStart = -1, restrictedLength = -1;
  int64 selectionStart = -1, selectionLength = -1;
  bool selectionOnly = false;
  bool idling = true;
  FakeMovie* restricted = nullptr;  // the movie movieRestrictedTo made

  int64 timeScale() override { return 600; }
  // The fractions are deliberate: FiguresOfTheMovie expects 320 x 240, so rounding 320.7 to 321
  // would be caught.
  void naturalSize(double* width, double* height) override {
    *width = 320.7;
    *height = 240.2;
  }
  bool hasApertureDimensions() override { return false; }
  bool cleanApertureSize(double*, double*) override { return false; }
  int64 duration() override { return 6000; }
  int64 posterTime() override { return 1800; }
  // Notes the range before looking at canRestrict, so a refused call leaves its trace too.
  // `restricted` stays a plain pointer without a reference of its own, so it may be used only
  // while the opened movie lives.
  CPlatformMovie* movieRestrictedTo(int64 start, int64 length) override {
    restrictedStart = start;
    restrictedLength = length;
    if (!canRestrict) return nullptr;
    restricted = make();
    return restricted;
  }
  void setSelection(int64 start, int64 length) override {
    selectionStart = start;
    selectionLength = length;
  }
  void setPlaysSelectionOnly(bool only) override { selectionOnly = only; }
  void setIdling(bool on) override { idling = on; }
  bool hasFrameImagesWithAttributes() override { return framesWithAttributes; }
  // Codes the grab time into the image: time 1200 gives red 2 and time 1800 gives red 3. The
  // requested size is ignored, since a single pixel is enough to tell the frames apart.
  CDecodedImage* frameImageAt(int64 time, u32, u32) override {
    const u8 pixel[3] = {u8(time / 600), 0, 0};
    return CDecodedImage::newFromPixels(1, 1, 24, kImageColorRGB, pixel, 3);
  }
};

// The movie the stand-in opener hands out next, and the path it was asked
// for.
FakeMovie* g_nextMovie = nullptr;
std::string g_openedPath;

// Hands out g_nextMovie without adding a reference and without clearing the pointer, so a test
// sets a new movie for each opening it expects to succeed. The message is filled only when there
// is no movie.
CPlatformMovie* openFake(const char* path, CXString* message) {
  g_openedPath = path;
  if (!g_nextMovie) *message = "no such movie";
  return g_nextMovie;
}

// Puts the stand-in backend in place for a test.
class FakeBackend {
 public:
  // Clearing the path here lets a test read an empty g_openedPath as proof that the opener was not
  // called.
  FakeBackend() {
    previous_ = CPlatformMovie::setOpener(openFake);
    g_openedPath.clear();
  }
  // Puts back the opener found at the start, so the tests with a real clip reach the real backend.
  // The pointer is dropped without a release: a movie that no opening took over must be released
  // by its test.
  ~FakeBackend() {
    CPlatformMovie::setOpener(previous_);
    g_nextMovie = nullptr;
  }

 private:
  CPlatformMovie::tOpener previous_;
};

// The platform movie behind an open IQuickTimeMovie, retained.
CRetained<CPlatformMovie> movieOf(IQuickTimeMovie* movie) {
  CPlatformMovie* platform = nullptr;
  movie->getMovie(&platform);
  // CRetained takes over the reference that getMovie handed out and releases it at the end of its
  // scope, so callers must not release the movie again.
  return CRetained<CPlatformMovie>(platform);
}

u8 redOfFrame(IQuickTimeMovie* movie, unsigned seconds) {
  CDecodedImage* image = nullptr;
  if (!CQuickTimeUtils::getFrameImage(movie, seconds, &image)) return 0xFF;
  CRetained<CDecodedImage> held(image);
  return image->bytes()[0];
}

TEST(MovieShotRange, FramesBecomeUnitsOfTheTimeScale) {
  struct tCase {
    int64 scale;
    u32 first, last;
    double rate;
    int64 start, length;
  };
  // The last frame belongs to the shot: frames 25 to 49 at 25 per second are 25 frames, so at
  // scale 600 they start at 25 * 600 / 25 = 600 and last 600. The third case shows the rounding to
  // the nearest unit: 10 * 1000 / 29.97 is 333.67, which becomes 334.
  const tCase cases[] = {
      {600, 25, 49, 25, 600, 600},
      {600, 0, 0, 30, 0, 20},
      {1000, 10, 19, 29.97, 334, 334},
      {90000, 3, 3, 24, 11250, 3750},
  };
  for (const tCase& c : cases) {
    int64 start = 0, length = 0;
    CCreateQTMovieThreadAction::shotRange(c.scale, c.first, c.last, c.rate, &start, &length);
    EXPECT_EQ(start, c.start) << c.scale << " " << c.first;
    EXPECT_EQ(length, c.length) << c.scale << " " << c.first;
  }
}

TEST(MovieOpening, AShotOpensItsHostRestrictedToTheShot) {
  FakeBackend backend;
  FakeMovie* whole = FakeMovie::make();
  CRetained<FakeMovie> keep(whole);  // the test's own retain: opening lets the whole movie go
  // There are now two references: `keep` gives up one at the end of the test and the opening gives
  // up the other. Without this retain, `whole` would be gone before its recorded range is checked.
  whole->retain();
  g_nextMovie = whole;
  auto host = FakeMovieAsset::file("/movies/host.mov");
  auto shot = FakeMovieAsset::shot(host.get(), 25, 49, 25);
  IQuickTimeMovie* movie = nullptr;
  ASSERT_TRUE(CQuickTimeMovie::newObject(shot.get(), nullptr, &movie));
  EXPECT_EQ(g_openedPath, "/movies/host.mov");
  // The host was opened as a whole and then cut to the shot: frame 25 at 25 per second is second
  // 1, or 600 units.
  EXPECT_EQ(whole->restrictedStart, 600);
  EXPECT_EQ(whole->restrictedLength, 600);
  {
    // The inner scope drops this extra reference before the movie itself is released below.
    CRetained<CPlatformMovie> opened = movieOf(movie);
    EXPECT_EQ(opened.get(), whole->restricted);
    EXPECT_FALSE(whole->restricted->idling);
  }
  movie->Release();
  // Releasing the movie must give back both assets, the shot and the host it was cut from.
  EXPECT_EQ(host->references, 0);
  EXPECT_EQ(shot->references, 0);
}

TEST(MovieOpening, AMovieThatCannotBeRestrictedPlaysTheShotAsItsSelection) {
  FakeBackend backend;
  FakeMovie* whole = FakeMovie::make();
  // The refusal leaves the whole movie as the only one there is, so the shot can be kept only by
  // selecting its range in it.
  whole->canRestrict = false;
  g_nextMovie = whole;
  auto host = FakeMovieAsset::file("/movies/host.mov");
  auto shot = FakeMovieAsset::shot(host.get(), 25, 49, 25);
  IQuickTimeMovie* movie = nullptr;
  ASSERT_TRUE(CQuickTimeMovie::newObject(shot.get(), nullptr, &movie));
  // The selection uses the same units as a restriction would: start 600 and length 600 for frames
  // 25 to 49.
  EXPECT_EQ(whole->selectionStart, 600);
  EXPECT_EQ(whole->selectionLength, 600);
  EXPECT_TRUE(whole->selectionOnly);
  // The test holds no reference to `whole`, so everything about it has to be checked before the
  // Release below.
  EXPECT_EQ(movieOf(movie).get(), whole);
  movie->Release();
}

TEST(MovieOpening, FailuresOpenNothingAndKeepNoReferences) {
  FakeBackend backend;
  auto file = FakeMovieAsset::file("/movies/missing.mov");
  IQuickTimeMovie* movie = nullptr;
  // The backend opens nothing and says why.
  EXPECT_FALSE(CQuickTimeMovie::newObject(file.get(), nullptr, &movie));
  // The opener returned null, which surfaces as error 2000. Taking it also clears it for the steps
  // that follow.
  EXPECT_EQ(takeError(), 2000u);
  EXPECT_EQ(movie, nullptr);

  // A shot whose frames cannot be had.
  g_nextMovie = FakeMovie::make();
  auto shot = FakeMovieAsset::shot(file.get(), 1, 2, 25);
  shot->shotFramesFail = true;
  EXPECT_FALSE(CQuickTimeMovie::newObject(shot.get(), nullptr, &movie));
  // The test still owns this movie: the opening has to fail on the shot's frames without taking
  // the movie over, or this release would be one too many.
  g_nextMovie->release();

  // An asset that is no local file, without a manager to copy it.
  FakeMovieAsset remote;
  EXPECT_FALSE(CQuickTimeMovie::newObject(&remote, nullptr, &movie));
  EXPECT_EQ(file->references + shot->references + remote.references, 0);
  // The last two failures may leave an error whose code is not checked here. Clearing it keeps it
  // out of the next test.
  uerResetError();
}

TEST(MovieOpening, AFailedOpeningDeletesItsTemporaryCopy) {
  FakeBackend backend;  // opens nothing
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  // An empty source is enough, because the backend of this test opens nothing and the content is
  // never decoded.
  FILE* source = fopen(folder.path("source.mkv").c_str(), "wb");
  ASSERT_NE(source, nullptr);
  fclose(source);
  FakeAssetStoreMgr manager(folder.path("source.mkv"), folder.path());
  FakeMovieAsset remote;
  IQuickTimeMovie* movie = nullptr;
  EXPECT_FALSE(CQuickTimeMovie::newObject(&remote, &manager, &movie));
  EXPECT_EQ(takeError(), 2000u);
  ASSERT_EQ(manager.copies.size(), 1u);
  // The copy was made before the backend refused it, so the failed opening itself has to remove
  // the file and let go of the copy asset.
  EXPECT_FALSE(std::filesystem::exists(manager.copies[0]->path));
  EXPECT_EQ(manager.copies[0]->references, 0);
  EXPECT_EQ(remote.references, 0);
}

TEST(MovieOpening, WithoutAMainLoopOtherThreadsCannotCreateMovies) {
  FakeBackend backend;
  g_nextMovie = FakeMovie::make();
  auto file = FakeMovieAsset::file("/movies/host.mov");
  // The count is compared with its value at the start, not with zero, so the test does not depend
  // on what ran before it.
  const u32 inside = CPlatformMovie::threadsInside();
  int created = -1;
  unsigned error = 0;
  u32 insideAfter = 0;
  // The worker only stores its results. They are checked after the join, when no other thread can
  // still be writing them.
  std::thread worker([&] {
    IQuickTimeMovie* movie = nullptr;
    created = CQuickTimeMovie::newObject(file.get(), nullptr, &movie);
    error = takeError();
    insideAfter = CPlatformMovie::threadsInside();
  });
  worker.join();
  EXPECT_EQ(created, 0);
  EXPECT_EQ(error, 502u);
  EXPECT_EQ(insideAfter, inside);
  // The refusal has to come before the backend is called, not after a movie was opened on the
  // wrong thread.
  EXPECT_TRUE(g_openedPath.empty()) << "the backend was reached for " << g_openedPath;
  EXPECT_EQ(file->references, 0);
  g_nextMovie->release();
}

TEST(MovieThreads, NestedEntriesAreCountedPerThread) {
  const u32 outside = CPlatformMovie::threadsInside();
  std::vector<u32> seen;
  std::thread worker([&] {
    CQuickTimeUtils::endQuickTime();  // without a begin: nothing
    seen.push_back(CPlatformMovie::threadsInside());
    CQuickTimeUtils::beginQuickTime();
    CQuickTimeUtils::beginQuickTime();
    seen.push_back(CPlatformMovie::threadsInside());
    CQuickTimeUtils::endQuickTime();
    seen.push_back(CPlatformMovie::threadsInside());
    CQuickTimeUtils::endQuickTime();
    seen.push_back(CPlatformMovie::threadsInside());
  });
  worker.join();
  // Two begins on one thread raise the count by one only, the first end leaves it raised, and the
  // second brings it back. The unmatched end at the start must not lower it.
  EXPECT_EQ(seen, (std::vector<u32>{outside, outside + 1, outside + 1, outside}));

  // The main thread never enters.
  CQuickTimeUtils::beginQuickTime();
  EXPECT_EQ(CPlatformMovie::threadsInside(), outside);
  CQuickTimeUtils::endQuickTime();
}

TEST(MovieFrames, GrabbingAtZeroSecondsGivesThePosterFrame) {
  FakeBackend backend;
  // Frames can be grabbed with or without attributes, depending on what the movie offers, and both
  // ways must pick the same times.
  for (bool withAttributes : {true, false}) {
    SCOPED_TRACE(withAttributes);
    FakeMovie* fake = FakeMovie::make();
    fake->framesWithAttributes = withAttributes;
    g_nextMovie = fake;
    auto file = FakeMovieAsset::file("/movies/host.mov");
    IQuickTimeMovie* movie = nullptr;
    ASSERT_TRUE(CQuickTimeMovie::newObject(file.get(), nullptr, &movie));
    // Taking the time literally would give the frame at time 0, whose red is 0. A grab at 2
    // seconds asks for time 1200 and gives 2.
    EXPECT_EQ(redOfFrame(movie, 0), 3);  // poster time 1800 of 600
    EXPECT_EQ(redOfFrame(movie, 2), 2);
    movie->Release();
  }
}

TEST(MovieFrames, FiguresOfTheMovie) {
  // These helpers take the platform movie directly, so neither an opener nor an asset is needed.
  FakeMovie* fake = FakeMovie::make();
  unsigned width = 0, height = 0;
  double seconds = 0;
  EXPECT_TRUE(CQuickTimeUtils::getMovieSize(fake, &width, &height));
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 240u);
  EXPECT_TRUE(CQuickTimeUtils::getMovieDuration(fake, &seconds));
  // The duration is 6000 units at 600 per second.
  EXPECT_DOUBLE_EQ(seconds, 10.0);
  EXPECT_TRUE(CQuickTimeUtils::setIdling(fake, 0));
  EXPECT_FALSE(fake->idling);
  fake->release();
}

// A real clip: 10 frames at 5 frames per second, 32 x 24 pixels.
class MovieClipTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes the test framework skip the test body, so no test runs without its
  // clip.
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    clip = folder.path("clip.mkv");
    ASSERT_TRUE(writeTestClip(clip, 10, 5, 32, 24));
  }

  // The brightness of the frame `seconds` into the movie.
  static int brightness(IQuickTimeMovie* movie, unsigned seconds) {
    CDecodedImage* image = nullptr;
    if (!CQuickTimeUtils::getFrameImage(movie, seconds, &image)) return -1;
    CRetained<CDecodedImage> held(image);
    EXPECT_EQ(image->bitsPerPixel(), 24u);
    // Reads the first byte of the pixel at column 16, row 12, the middle of the 32 x 24 frame.
    // Stepping by bytesPerRow rather than 32 * 3 allows for padded rows.
    return image->bytes()[(12 * image->bytesPerRow()) + 16 * 3];
  }
  // The brightness that frame k of the clip shows, from its luma.
  static int frameBrightness(int k) { return int(std::lround((20.0 * k) * 255 / 219)); }

  TestFolder folder;
  std::string clip;
};

TEST_F(MovieClipTest, OpensTheClipWithItsSizeDurationAndFrames) {
  auto file = FakeMovieAsset::file(clip);
  IQuickTimeMovie* movie = nullptr;
  ASSERT_TRUE(CQuickTimeMovie::newObject(file.get(), nullptr, &movie));
  {
    CRetained<CPlatformMovie> platform = movieOf(movie);
    unsigned width = 0, height = 0;
    double seconds = 0;
    EXPECT_TRUE(CQuickTimeUtils::getMovieSize(platform.get(), &width, &height));
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 24u);
    EXPECT_TRUE(CQuickTimeUtils::getMovieDuration(platform.get(), &seconds));
    EXPECT_NEAR(seconds, 2.0, 0.01);
  }
  EXPECT_NEAR(brightness(movie, 0), frameBrightness(0), 3);
  // At 5 frames per second, second 1 shows frame 5. Its expected brightness is 100 * 255 / 219,
  // rounded to 116, and the margin of 3 allows for losses in coding and colour conversion.
  EXPECT_NEAR(brightness(movie, 1), frameBrightness(5), 3);

  IPixmap* pixmap = nullptr;
  ASSERT_TRUE(CQuickTimeUtils::getPixmap(movie, 1, &pixmap));
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(pixmap->getInfo(&bits, &width, &height), kcomSuccess);
  EXPECT_EQ(bits, 24u);
  EXPECT_EQ(width, 32u);
  EXPECT_EQ(height, 24u);
  u8 pixel[3] = {};
  // The rectangle runs from column 16 to 17 and row 12 to 13 with the far edges left out. It is
  // the one pixel that brightness() reads, so both ways of grabbing are held to the same value.
  EXPECT_EQ(pixmap->getPixelsInRect(16, 12, 17, 13, 3, pixel), kcomSuccess);
  EXPECT_NEAR(pixel[0], frameBrightness(5), 3);
  pixmap->Release();
  movie->Release();
  EXPECT_EQ(file->references, 0);
}

TEST_F(MovieClipTest, FramesBetweenKeyFramesAreDecodedFromTheKeyFrameBefore) {
  const std::string coded = folder.path("coded.mkv");
  // At one frame per second, frame k is shown at second k, so each grab names its frame directly.
  ASSERT_TRUE(writeTestClip(coded, 10, 1, 32, 24, AV_CODEC_ID_MPEG4));
  auto file = FakeMovieAsset::file(coded);
  IQuickTimeMovie* movie = nullptr;
  ASSERT_TRUE(CQuickTimeMovie::newObject(file.get(), nullptr, &movie));
  // Key frames at 0, 4 and 8 seconds; grabs out of order.
  for (unsigned second : {6u, 2u, 9u, 0u, 5u}) {
    // Second 6 needs the key frame at 4 and then frames 5 and 6, while going from 6 to 2 means
    // seeking back. The codec is lossy, hence the wider margin.
    EXPECT_NEAR(brightness(movie, second), frameBrightness(int(second)), 4) << second;
  }
  movie->Release();
}

TEST_F(MovieClipTest, AShotOfTheClipHoldsOnlyItsFrames) {
  auto host = FakeMovieAsset::file(clip);
  auto shot = FakeMovieAsset::shot(host.get(), 2, 4, 5);
  IQuickTimeMovie* movie = nullptr;
  ASSERT_TRUE(CQuickTimeMovie::newObject(shot.get(), nullptr, &movie));
  {
    CRetained<CPlatformMovie> platform = movieOf(movie);
    double seconds = 0;
    EXPECT_TRUE(CQuickTimeUtils::getMovieDuration(platform.get(), &seconds));
    // Frames 2 to 4 are three frames, and 3 / 5 is 0.6 seconds.
    EXPECT_NEAR(seconds, 0.6, 0.01);
  }
  // Times count from the start of the shot, so second 0 is frame 2 of the clip.
  EXPECT_NEAR(brightness(movie, 0), frameBrightness(2), 3);
  // Past the shot's end: its last frame, not one of the frames after it.
  EXPECT_NEAR(brightness(movie, 3), frameBrightness(4), 3);
  movie->Release();
}

TEST_F(MovieClipTest, ATemporaryCopyLivesExactlyAsLongAsTheMovie) {
  FakeAssetStoreMgr manager(clip, folder.path());
  FakeMovieAsset remote;  // no local file
  IQuickTimeMovie* movie = nullptr;
  ASSERT_TRUE(CQuickTimeMovie::newObject(&remote, &manager, &movie));
  ASSERT_EQ(manager.copies.size(), 1u);
  // The path is kept as a string of its own for the checks made after the movie has been released.
  const std::string copy = manager.copies[0]->path;
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_NEAR(brightness(movie, 1), frameBrightness(5), 3);

  // A caller still holding the movie keeps the copy.
  CPlatformMovie* held = movieOf(movie).detach();
  movie->Release();
  EXPECT_TRUE(std::filesystem::exists(copy));
  // This is the last reference to the platform movie, and dropping it deletes the copy.
  held->release();
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(manager.copies[0]->references, 0);
  EXPECT_EQ(remote.references, 0);
}

TEST_F(MovieClipTest, DataThatIsNoMovieIsRefusedWithTheFrameworksMessage) {
  const std::string bad = folder.path("bad.mkv");
  FILE* out = fopen(bad.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fputs("this is not a movie at all", out);
  fclose(out);
  auto file = FakeMovieAsset::file(bad);
  IQuickTimeMovie* movie = nullptr;
  EXPECT_FALSE(CQuickTimeMovie::newObject(file.get(), nullptr, &movie));
  // The detail text is read first, while the error is still pending, because takeError clears it.
  EXPECT_FALSE(pendingErrorParam().empty());
  EXPECT_EQ(takeError(), 2000u);
}

// Each of the four libraries missing in turn: the load fails and names the
// library; the others stay as the system has them.
TEST(MovieLibraries, AMissingLibraryIsNamedInTheMessage) {
  const tFFmpegLibraryNames& system = ffmpegLibraryNames();
  const char* const missing = "libavmissing.so.0";
  const tFFmpegLibraryNames cases[] = {
      {missing, system.avcodec, system.avformat, system.swscale},
      {system.avutil, missing, system.avformat, system.swscale},
      {system.avutil, system.avcodec, missing, system.swscale},
      {system.avutil, system.avcodec, system.avformat, missing},
  };
  for (const tFFmpegLibraryNames& names : cases) {
    // Each case fills a table of its own, so the failed loads do not touch the one that
    // ffmpegCalls shares.
    tFFmpegCalls calls;
    CXString message;
    EXPECT_EQ(0, ffmpegLoadCalls(names, &calls, &message));
    const std::string text = message.getCharBuf();
    EXPECT_NE(std::string::npos, text.find("The movie library libavmissing.so.0 could not be loaded")) << text;
  }
}

TEST(MovieLibraries, TheSystemsLibrariesGiveEveryCallOnce) {
  CXString message;
  const tFFmpegCalls* calls = ffmpegCalls(&message);
  ASSERT_NE(calls, nullptr) << message.getCharBuf();
  EXPECT_TRUE(message.isEmpty());
  EXPECT_NE(calls->avformat_open_input, nullptr);
  EXPECT_NE(calls->sws_scale, nullptr);
  // A second call returns the very same table, and it accepts a null message.
  EXPECT_EQ(calls, ffmpegCalls(nullptr));
}

}  // namespace
