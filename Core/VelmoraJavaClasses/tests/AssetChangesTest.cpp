// The natives of the Java class Asset that change assets or make new ones:
// renaming with the side-cars of the XMP bridge, deleting, copying,
// converting and redirecting, sub-assets of folders and new ones from assets
// and from Java streams, on real files of the file system's store; and the
// versions of the class library's versioned test store beside a store that
// keeps none.

#include <jni.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "jniConversions.h"
#include "session/AssetStoreDoubles.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMeasuredStreamClass[] = "com/orvan/velmora/fixtures/MeasuredInputStream";
// JNI finds a method by its exact descriptor, so this must match the Java declaration of
// createSubAsset2 type for type. The calls below pass the name first, then three further strings,
// two dates, the data stream and a second stream.
constexpr char kCreateFromData[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/util/Date;Ljava/util/Date;"
    "Ljava/io/InputStream;Ljava/io/InputStream;)Lcom/orvan/velmora/Asset;";
// The number a Java exception has to carry when a conversion or a redirection is handed a null
// GUID.
constexpr int kNullGUID = 51012;

// Lists files and folders directly inside the folder, without descending. A set makes comparisons
// independent of the order in which the file system returns entries, and a folder that does not
// exist makes directory_iterator throw.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Byte `index` of every MeasuredInputStream.
char measuredByte(size_t index) { return char((index * 31 + 7) % 251); }

// Makes a Java stream that yields `size` bytes of the pattern above. A `failAfter` of -1 means it
// never breaks off; otherwise it is the number of bytes after which reading fails.
jobject measuredStream(JNIEnv* env, jlong size, jlong failAfter) {
  return newObject(env, kMeasuredStreamClass, "(JJ)V", size, failAfter);
}

using AssetChanges = JavaBridgeTest;

}  // namespace

// A rename takes a free name, inserts " (1)" into a taken one when the store
// may pick, refuses a taken one otherwise and names it cannot carry, and
// leaves an asset renamed to its own name alone; the XMP side-car follows.
TEST_F(AssetChanges, RenamingTakesTheSideCarAlongAndRefusesWhatItCannotName) {
  // An ASSERT that fails in here returns from the lambda only, which is why the lambda has to
  // return void.
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    // `after` is the complete listing of the folder, so a side-car left behind under the old name
    // fails a case just as a missing file does.
    const struct {
      const char* what;
      const char* name;
      jboolean makeUnique;
      const char* exception;  // "" for none, "*" for the store's own
      std::set<std::string> after;
    } cases[] = {
        {"a free name", "renamed.tif", JNI_FALSE, "", {"renamed.tif", "renamed.xmp", "taken.tif"}},
        {"a taken name, the store picking", "taken.tif", JNI_TRUE, "", {"taken (1).tif", "taken (1).xmp", "taken.tif"}},
        {"a taken name", "taken.tif", JNI_FALSE, "*", {"photo.tif", "photo.xmp", "taken.tif"}},
        {"an empty name", "", JNI_FALSE, kInvalidArgumentException, {"photo.tif", "photo.xmp", "taken.tif"}},
        {"a carriage return", "a\rb.tif", JNI_TRUE, kInvalidArgumentException, {"photo.tif", "photo.xmp", "taken.tif"}},
        {"a line feed", "a\nb.tif", JNI_TRUE, kInvalidArgumentException, {"photo.tif", "photo.xmp", "taken.tif"}},
        {"a tab", "a\tb.tif", JNI_TRUE, kInvalidArgumentException, {"photo.tif", "photo.xmp", "taken.tif"}},
        {"its own name", "photo.tif", JNI_FALSE, "", {"photo.tif", "photo.xmp", "taken.tif"}},
    };
    int number = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Each case gets a folder of its own, case1 to case8, so that a file renamed by one case can
      // neither free nor take a name for the next.
      const std::string folder = "case" + std::to_string(++number);
      fs::create_directory(world.path(folder));
      writeFile(world.path(folder + "/photo.tif"), "tiff");
      writeFile(world.path(folder + "/photo.xmp"), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
      writeFile(world.path(folder + "/taken.tif"), "taken");
      const jobject photo = world.asset(env, folder + "/photo.tif");
      callMethod<tVoid>(env, photo, "rename1", "(Ljava/lang/String;Z)V", javaText(env, c.name), c.makeUnique);
      const tThrown exception = takeException(env);
      // For "*" it is enough that something was thrown. Otherwise the class name must match
      // exactly, and the empty string matches when no exception was pending.
      if (std::string(c.exception) == "*") {
        EXPECT_NE("", exception.className);
      } else {
        EXPECT_EQ(c.exception, exception.className) << exception.number << " " << exception.message;
      }
      EXPECT_EQ(c.after, namesIn(world.path(folder)));
      // The listing cannot tell whose bytes are in taken.tif, so the content is compared as well:
      // no case may write over the file that already has the name.
      EXPECT_EQ("taken", fileBytes(world.path(folder + "/taken.tif")));
    }
  });
}

// Deleting removes the file, copying replaces the content; a null GUID of a
// conversion or a redirection is told as such, and a store that is not
// there as the manager's error; a processor redirects to another asset.
TEST_F(AssetChanges, DeletingCopyingConvertingAndRedirecting) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff bytes");
    writeFile(world.path("copy.tif"), "old");
    writeFile(world.path("gone.tif"), "gone");
    callMethod<tVoid>(env, world.asset(env, "gone.tif"), "deleteAsset1", "()V");
    EXPECT_EQ("", javaFailure(env));
    EXPECT_FALSE(fs::exists(world.path("gone.tif")));
    callMethod<tVoid>(env, world.asset(env, "copy.tif"), "copyFrom1", "(Lcom/orvan/velmora/Asset;)V",
                      world.asset(env, "photo.tif"));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ("tiff bytes", fileBytes(world.path("copy.tif")));
    // The cast gives the null argument the type jobject, the kind of argument the Java method's
    // descriptor asks for.
    callMethod<tVoid>(env, world.asset(env, "copy.tif"), "copyFrom1", "(Lcom/orvan/velmora/Asset;)V", jobject(nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className) << "no source";

    const jobject photo = world.asset(env, "photo.tif");
    // A well-formed GUID that the test expects no store to answer to. It separates an unknown
    // store, error 86, from a null GUID, which is refused with kNullGUID.
    const jobject missing = javaGUID(env, _GUID{0x0BADC0DE, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
    const char* const convert =
        "(Lcom/orvan/velmora/Asset;Lcom/orvan/velmora/GUID;Ljava/lang/String;)Lcom/orvan/velmora/Asset;";
    const char* const redirect = "(Ljava/lang/String;Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/Asset;";
    const jobject folder = world.asset(env, "");
    const struct {
      const char* what;
      bool converts;
      jobject id;
      int number;
    } cases[] = {
        {"a conversion without GUID", true, nullptr, kNullGUID},
        {"a redirection without GUID", false, nullptr, kNullGUID},
        {"a redirection to no store", false, missing, 86},
    };
    // One loop serves both natives: `converts` picks the call, and either one has to return null
    // besides throwing. The exception is taken before the results are checked, so none is pending
    // when the next case calls into Java.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const jobject made =
          c.converts
              ? callMethod<jobject>(env, photo, "convert1", convert, folder, c.id, jobject(nullptr))
              : callMethod<jobject>(env, photo, "redirect1", redirect, javaText(env, world.path("photo.tif")), c.id);
      const tThrown exception = takeException(env);
      EXPECT_EQ(nullptr, made);
      EXPECT_EQ(c.number, exception.number) << exception.className << " " << exception.message;
    }
    // The failed conversion and redirections must not have touched the asset they were called on.
    EXPECT_EQ("tiff bytes", fileBytes(world.path("photo.tif")));

    // The DCS converter redirects a main file to its cyan plate beside it.
    writeFile(world.path("print.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n");
    // Neither file's content mentions the other, so the plate can only be found by its name: the
    // same stem as print.eps with the extension C.
    writeFile(world.path("print.C"), "cyan");
    // The first argument here is a command for the processor, not a path as in the failing
    // redirection above. The GUID selects the processor that interprets it.
    const jobject plate = callMethod<jobject>(
        env, world.asset(env, "print.eps"), "redirect1", redirect, javaText(env, "GetCyan"),
        javaGUID(env, _GUID{0x5B9E8EC0, 0xCCC7, 0x11D2, {0x8F, 0xA0, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}}));
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, plate);
    EXPECT_EQ(world.path("print.C"), textOf(env, plate, "getFilePath1"));
  });
}

// A folder's sub-assets by name and walked with the iterator, a copy of a
// file into a folder, and an empty new folder.
TEST_F(AssetChanges, SubAssetsOfAFolderAndNewOnesFromAssets) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    fs::create_directory(world.path("album"));
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) writeFile(world.path(std::string("album/") + name), name);
    const jobject album = world.asset(env, "album");
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, album, "hasSubAssets1", "()Z"));
    const jobject b = callMethod<jobject>(env, album, "getSubAsset1", "(Ljava/lang/String;)Lcom/orvan/velmora/Asset;",
                                          javaText(env, "b.tif"));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(world.path("album/b.tif"), textOf(env, b, "getFilePath1"));
    const jobject collection =
        callMethod<jobject>(env, album, "getSubAssets1", "()Lcom/orvan/velmora/AssetCollection;");
    ASSERT_EQ("", javaFailure(env));
    const jobject iterator =
        callMethod<jobject>(env, collection, "iterator1", "()Lcom/orvan/velmora/AssetCollection$Iterator;");
    ASSERT_EQ("", javaFailure(env));
    // Collected in a set because the test relies on no particular order of the sub-assets.
    std::set<std::string> walked;
    while (callMethod<jboolean>(env, iterator, "hasNext1", "()Z") && walked.size() < 10) {
      const jobject next = callMethod<jobject>(env, iterator, "next1", kAssetResult);
      ASSERT_EQ("", javaFailure(env));
      walked.insert(textOf(env, next, "getNameInContainer1"));
      // Local references otherwise pile up until the native frame ends, so each asset is released
      // as soon as its name has been read.
      env->DeleteLocalRef(next);
    }
    EXPECT_EQ((std::set<std::string>{"a.tif", "b.tif", "c.tif"}), walked);
    // hasNext1 has just returned false; a further next1 has to return null and throw rather than
    // repeat the last asset.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, iterator, "next1", kAssetResult));
    EXPECT_EQ(kGeneral, takeException(env).className) << "past the end";

    writeFile(world.path("photo.tif"), "tiff bytes");
    const jobject copy =
        callMethod<jobject>(env, album, "createSubAsset1", kAssetArgument, world.asset(env, "photo.tif"));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(world.path("album/photo.tif"), textOf(env, copy, "getFilePath1"));
    EXPECT_EQ("tiff bytes", fileBytes(world.path("album/photo.tif")));
    // The source must still be there with its content, which tells a copy from a move.
    EXPECT_EQ("tiff bytes", fileBytes(world.path("photo.tif")));

    // Both dates are null, which the native has to accept as not given.
    const jobject made =
        callMethod<jobject>(env, album, "createSubContainerAsset1",
                            "(Ljava/lang/String;Ljava/util/Date;Ljava/util/Date;)Lcom/orvan/velmora/Asset;",
                            javaText(env, "inner"), jobject(nullptr), jobject(nullptr));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(world.path("album/inner"), textOf(env, made, "getFilePath1"));
    EXPECT_TRUE(fs::is_directory(world.path("album/inner")));
    EXPECT_TRUE(fs::is_empty(world.path("album/inner")));
    // A folder has no bytes of its own, so the new asset must report no data stream although it
    // exists.
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, made, "hasDataStream1", "()Z"));
  });
}

// A new file from Java data: 10 MB read from the Java stream in blocks of
// at most the transfer size, with the dates given; nulls are not given;
// a stream that breaks off fails the call and leaves no file.
TEST_F(AssetChanges, ANewFileFromJavaDataIsStreamedInBlocksAndABrokenStreamLeavesNone) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    fs::create_directory(world.path("album"));
    const jobject album = world.asset(env, "album");
    // 10,485,760 bytes are 160 blocks of 65,536, so the data cannot pass in a single transfer.
    constexpr jlong kSize = 10 * 1024 * 1024;
    // Milliseconds, as java.util.Date counts them. The value is a whole number of seconds, so it
    // would survive a file time kept only to the second.
    constexpr jlong kModified = 1600000000000;
    const jobject data = measuredStream(env, kSize, -1);
    // The three strings after the name and the second stream are null. Both dates carry the same
    // moment, so the check of the modification date below does not depend on their order.
    const jobject made = callMethod<jobject>(
        env, album, "createSubAsset2", kCreateFromData, javaText(env, "made.bin"), jobject(nullptr), jobject(nullptr),
        jobject(nullptr), javaDate(env, kModified), javaDate(env, kModified), data, jobject(nullptr));
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, made);
    const std::string path = textOf(env, made, "getFilePath1");
    EXPECT_EQ(world.path("album/made.bin"), path);
    const std::string bytes = fileBytes(path);
    ASSERT_EQ(size_t(kSize), bytes.size());
    size_t wrong = 0;
    // The pattern repeats every 251 bytes, which does not divide 65,536: the second block starts
    // 25 places further into it, so swapped or repeated blocks show up. Mismatches are counted,
    // not reported one by one, to get a single message instead of millions.
    for (size_t i = 0; i < bytes.size(); ++i) wrong += bytes[i] != measuredByte(i);
    EXPECT_EQ(0u, wrong);
    // The Java stream records the largest read asked of it. Equality demands both that no request
    // exceeds the transfer size and that full blocks are really used.
    EXPECT_EQ(65536, env->GetIntField(data, env->GetFieldID(env->GetObjectClass(data), "largestRequest", "I")));
    EXPECT_EQ(kModified,
              millisecondsOf(env, callMethod<jobject>(env, made, "getModificationDate1", "()Ljava/util/Date;")));

    const jobject plain = callMethod<jobject>(
        env, album, "createSubAsset2", kCreateFromData, javaText(env, "plain.dat"), jobject(nullptr), jobject(nullptr),
        jobject(nullptr), jobject(nullptr), jobject(nullptr), measuredStream(env, 1000, -1), jobject(nullptr));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(world.path("album/plain.dat"), textOf(env, plain, "getFilePath1"));
    EXPECT_EQ(1000u, fileBytes(world.path("album/plain.dat")).size());

    // Taken after the two successful calls, so it holds made.bin and plain.dat; the broken call
    // must add nothing to it.
    const std::set<std::string> before = namesIn(world.path("album"));
    // The stream fails after 3,145,728 bytes, or 48 full blocks, so the failure comes in the
    // middle of the transfer and not at its start.
    const jobject broken =
        callMethod<jobject>(env, album, "createSubAsset2", kCreateFromData, javaText(env, "broken.bin"),
                            jobject(nullptr), jobject(nullptr), jobject(nullptr), jobject(nullptr), jobject(nullptr),
                            measuredStream(env, kSize, 3 * 1024 * 1024), jobject(nullptr));
    EXPECT_EQ(nullptr, broken);
    EXPECT_NE("", javaFailure(env));
    EXPECT_EQ(before, namesIn(world.path("album")));
  });
}

// Every version native on a store without versions and on the test store's
// versioned file.
TEST_F(AssetChanges, VersionsOnAStoreWithoutThemAndOnAVersionedOne) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("plain.tif"), "tiff");
    writeFile(world.path("versioned.tif"), "tiff");
    // Declared before `cases`, whose assets use it through the pointer given to newStoreAsset.
    // Locals are destroyed in reverse order, so the store outlives the references held there.
    TestAssetStore store(world.files);
    store.addVersions("versioned.tif", 3);
    const struct {
      const char* what;
      CInterfacePtr<CAsset> asset;
      bool versioned;
    } cases[] = {
        {"the file store", world.native("plain.tif"), false},
        {"the versioned store", newStoreAsset(world.session, &store, world.path("versioned.tif")), true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_TRUE(c.asset);
      const jobject asset = javaAsset(env, c.asset);
      EXPECT_EQ(jboolean(c.versioned), callMethod<jboolean>(env, asset, "supportsVersioning1", "()Z"));
      const jobject numbers = callMethod<jobject>(env, asset, "getVersionNumbers1", "()[I");
      EXPECT_EQ("", javaFailure(env));
      // useVersion1 returns the number that was in use before the call. With three versions the
      // first call returns 3 and the second returns 1, which leaves version 2 in use for
      // everything that follows.
      const jint first = callMethod<jint>(env, asset, "useVersion1", "(I)I", jint(1));
      EXPECT_EQ("", javaFailure(env));
      const jint second = callMethod<jint>(env, asset, "useVersion1", "(I)I", jint(2));
      EXPECT_EQ("", javaFailure(env));
      // Only the user is given. The null date and comment have to leave the values of version 2 as
      // they are, which is checked at the end.
      callMethod<tVoid>(env, asset, "setVersionInformation1", "(Ljava/util/Date;Ljava/lang/String;Ljava/lang/String;)V",
                        jobject(nullptr), javaText(env, "u"), jobject(nullptr));
      EXPECT_EQ("", javaFailure(env));
      const jobject information =
          callMethod<jobject>(env, asset, "getVersionInformation1", "()Lcom/orvan/velmora/utils/JPack;");
      EXPECT_EQ("", javaFailure(env));
      // A store without versions answers each call without an exception, with null or 0. The rest
      // of the loop needs a real array and a real pack, so this case ends here.
      if (!c.versioned) {
        EXPECT_EQ(nullptr, numbers);
        EXPECT_EQ(0, first);
        EXPECT_EQ(0, second);
        EXPECT_EQ(nullptr, information);
        continue;
      }
      ASSERT_NE(nullptr, numbers);
      // The vector gets its full length first, because GetIntArrayRegion copies into memory the
      // caller provides. Being a copy, it needs no release afterwards.
      std::vector<jint> listed(size_t(env->GetArrayLength(static_cast<jintArray>(numbers))));
      env->GetIntArrayRegion(static_cast<jintArray>(numbers), 0, jsize(listed.size()), listed.data());
      EXPECT_EQ((std::vector<jint>{1, 2, 3}), listed);
      EXPECT_EQ(3, first) << "the newest was in use";
      EXPECT_EQ(1, second);
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(1, to_IPack(env, information, &pack));
      std::vector<unsigned> keys;
      unsigned count = 0;
      ASSERT_EQ(kcomSuccess, pack->countItems(&count));
      // The index counts from zero. Keys are gathered in the order the pack lists them, and the
      // comparison below fixes that order as well as the set of keys.
      for (unsigned index = 0; index < count; ++index) {
        unsigned key = 0;
        EXPECT_EQ(kcomSuccess, pack->getIndKey(index, &key));
        keys.push_back(key);
      }
      EXPECT_EQ((std::vector<unsigned>{"Date"_4cc, "User"_4cc, "Comt"_4cc, "Pict"_4cc}), keys);
      int date = 0;
      CXString user;
      CXString comment;
      EXPECT_EQ(kcomSuccess, pack->getLong("Date"_4cc, &date));
      EXPECT_EQ(kcomSuccess, pack->getString("User"_4cc, &user));
      EXPECT_EQ(kcomSuccess, pack->getString("Comt"_4cc, &comment));
      EXPECT_EQ(2000, date) << "only the user changed";
      EXPECT_EQ("u", utf8Of(env, user));
      EXPECT_EQ("comment 2", utf8Of(env, comment));
      unsigned char picture[16] = {};
      // Goes in as the capacity, 16, and comes back as the number of bytes written, 6 for
      // "thumb2". The string is built from that length because the bytes carry no promise of a
      // terminating zero.
      unsigned size = sizeof picture;
      EXPECT_EQ(kcomSuccess, pack->getByteArray("Pict"_4cc, picture, &size));
      EXPECT_EQ("thumb2", std::string(reinterpret_cast<char*>(picture), size));
    }
  });
}
