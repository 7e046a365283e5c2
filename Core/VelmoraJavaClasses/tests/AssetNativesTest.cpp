// The natives of the Java class Asset on real files and folders of the case's
// folder, reached through the file system's store in a local session that
// has the default asset-handling set, on an entry of a ZIP archive the case
// writes, and on an entry of the class library's test store
// (session/AssetStoreDoubles.h).

#include <jni.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "VelmoraClasses/CDataStream.h"
#include "jniConversions.h"
#include "session/AssetStoreDoubles.h"

namespace {

namespace fs = std::filesystem;

constexpr char kInitSignature[] = "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Ljava/lang/String;)V";

using AssetNatives = JavaBridgeTest;

}  // namespace

// A path and the XML form of a reference, also one that declares UTF-8,
// bind a new Java object to the asset; what cannot be made throws and leaves
// the object's asset as it was.
TEST_F(AssetNatives, TextFormsBindTheJavaObjectAndFailuresLeaveItAsItWas) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    writeFile(world.path("other.tif"), "tiff");
    const jobject photo = world.asset(env, "photo.tif");
    const jobject session = callMethod<jobject>(env, photo, "getVelmoraSession1", kSessionResult);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(world.path("photo.tif"), textOf(env, photo, "getAsPathOrXMLAssetReference1"));
    CInterfacePtr<CAssetReference> reference;
    CXString xml;
    ASSERT_EQ(1, world.native("photo.tif")->newAssetReference(CXString(), &reference)) << takeError();
    ASSERT_EQ(1, reference->getAsXML(&xml)) << takeError();
    std::string declaredUTF8 = utf8Of(env, xml);
    const size_t declared = declaredUTF8.find("UTF-16");
    ASSERT_NE(std::string::npos, declared) << declaredUTF8;
    declaredUTF8.replace(declared, 6, "UTF-8");
    for (const std::string& text : {world.path("photo.tif"), utf8Of(env, xml), declaredUTF8}) {
      SCOPED_TRACE(text);
      const jobject blank = newObject(env, kAssetClass, "()V");
      callMethod<tVoid>(env, blank, "initNativeFromString1", kInitSignature, session, javaText(env, text),
                        jobject(nullptr));
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(world.path("photo.tif"), textOf(env, blank, "getFilePath1"));
      // A second text takes the place of the first.
      callMethod<tVoid>(env, blank, "initNativeFromString1", kInitSignature, session,
                        javaText(env, world.path("other.tif")), jobject(nullptr));
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(world.path("other.tif"), textOf(env, blank, "getFilePath1"));
      callMethod<tVoid>(env, blank, "finalizeNative1", "()V");
      EXPECT_EQ("", javaFailure(env));
    }
    const struct {
      const char* what;
      jobject session;
      jobject text;
    } failures[] = {
        {"no session", nullptr, javaText(env, world.path("other.tif"))},
        {"a text naming nothing", session, javaText(env, "")},
        {"a reference naming nothing", session, javaText(env, "<?xml version=\"1.0\"?><nothing/>")},
        {"no text", session, nullptr},
    };
    for (const auto& failure : failures) {
      SCOPED_TRACE(failure.what);
      const jlong before = longField(env, photo, "m_native");
      callMethod<tVoid>(env, photo, "initNativeFromString1", kInitSignature, failure.session, failure.text,
                        jobject(nullptr));
      EXPECT_NE("", javaFailure(env));
      EXPECT_EQ(before, longField(env, photo, "m_native"));
      EXPECT_EQ(world.path("photo.tif"), textOf(env, photo, "getFilePath1"));
    }
  });
}

// Names, kinds, dates, the container and the sameness of files and folders
// of the file system's store, and what it answers for an asset without a
// container or a host.
TEST_F(AssetNatives, NamesDatesAndRelationsOfFilesAndFolders) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    writeFile(world.path("other.tif"), "tiff");
    fs::create_directory(world.path("album"));
    constexpr time_t kModified = 1700000000;
    const utimbuf times = {kModified, kModified};
    ASSERT_EQ(0, utime(world.path("photo.tif").c_str(), &times));
    const struct {
      const char* name;
      const char* extension;
      jboolean hasData;
      bool datedByTest;
    } cases[] = {{"photo.tif", "tif", JNI_TRUE, true}, {"album", "", JNI_FALSE, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const jobject asset = world.asset(env, c.name);
      EXPECT_EQ(c.name, textOf(env, asset, "getNameInContainer1"));
      EXPECT_EQ(c.name, textOf(env, asset, "getOriginalName1"));
      EXPECT_EQ(c.extension, textOf(env, asset, "getFileNameExtension1"));
      EXPECT_EQ(world.path(c.name), textOf(env, asset, "getFilePath1"));
      EXPECT_EQ(c.hasData, callMethod<jboolean>(env, asset, "hasDataStream1", "()Z"));
      EXPECT_EQ("<null>", textOf(env, asset, "getMacFileType1")) << "the store keeps none";
      EXPECT_EQ("<null>", textOf(env, asset, "getMacFileCreator1"));
      EXPECT_EQ("", javaFailure(env));
      unsigned int created = 0;
      unsigned int modified = 0;
      ASSERT_EQ(1, world.native(c.name)->getAssetDates(&created, &modified)) << takeError();
      if (c.datedByTest) {
        EXPECT_EQ(unsigned(kModified), modified);
      }
      EXPECT_EQ(jlong(created) * 1000,
                millisecondsOf(env, callMethod<jobject>(env, asset, "getCreationDate1", "()Ljava/util/Date;")));
      EXPECT_EQ(jlong(modified) * 1000,
                millisecondsOf(env, callMethod<jobject>(env, asset, "getModificationDate1", "()Ljava/util/Date;")));
      const jobject container = callMethod<jobject>(env, asset, "getContainer1", kAssetResult);
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(world.files, textOf(env, container, "getFilePath1"));
      EXPECT_EQ(nullptr, callMethod<jobject>(env, asset, "getHostAsset1", kAssetResult)) << "no asset inside one";
      EXPECT_NE("", javaFailure(env));
    }
    const jobject top = javaAsset(env, [&] {
      CInterfacePtr<CAsset> root;
      EXPECT_EQ(1, CAsset::newObject(nullptr, world.session, CXString("/"), CXString(), 1, &root)) << takeError();
      return root;
    }());
    EXPECT_EQ(nullptr, callMethod<jobject>(env, top, "getContainer1", kAssetResult));
    EXPECT_EQ("", javaFailure(env)) << "the top of the store has no container";
    const struct {
      const char* other;
      jboolean same;
    } pairs[] = {{"photo.tif", JNI_TRUE}, {"other.tif", JNI_FALSE}};
    for (const auto& pair : pairs) {
      SCOPED_TRACE(pair.other);
      EXPECT_EQ(pair.same, callMethod<jboolean>(env, world.asset(env, "photo.tif"), "isSameAsset1",
                                                "(Lcom/orvan/velmora/Asset;)Z", world.asset(env, pair.other)));
      EXPECT_EQ("", javaFailure(env));
    }
    callMethod<jboolean>(env, world.asset(env, "photo.tif"), "isSameAsset1", "(Lcom/orvan/velmora/Asset;)Z",
                         newObject(env, kAssetClass, "()V"));
    EXPECT_EQ(kGeneral, takeException(env).className) << "an Asset without its asset";
  });
}

// An entry inside a container file of the test store is no file: it has no
// path, but a host, and the store's type and creator.
TEST_F(AssetNatives, AnEntryInsideAnotherAssetHasAHostAndNoPath) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("book.pdf"), "pdf");
    TestAssetStore store(world.files);
    CInterfacePtr<IAssetAccess> access;
    access = TestFileAccess::create(&store, world.path("book.pdf") + "/page1", TestFileAccess::kEntry);
    access->Release();
    CInterfacePtr<CAsset> entry;
    ASSERT_EQ(1, CAsset::newObject(world.session, world.session, nullptr, access, 1, &entry)) << takeError();
    const jobject asset = javaAsset(env, entry);
    EXPECT_EQ("<null>", textOf(env, asset, "getFilePath1"));
    EXPECT_EQ(259, takeException(env).number);
    const jobject host = callMethod<jobject>(env, asset, "getHostAsset1", kAssetResult);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, host);
    EXPECT_EQ("book.pdf", textOf(env, host, "getNameInContainer1"));
    EXPECT_EQ("TIFF", textOf(env, asset, "getMacFileType1"));
    EXPECT_EQ("8BIM", textOf(env, asset, "getMacFileCreator1"));
    EXPECT_EQ("", javaFailure(env));
  });
}

// The data stream writes and reads the file's bytes; the resource stream
// is the AppleDouble companion's fork where there is one, and otherwise
// answers what the store answers.
TEST_F(AssetNatives, StreamsReadAndWriteTheFileAndItsCompanionsFork) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "old");
    const jobject photo = world.asset(env, "photo.tif");
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes.push_back(char(i * 7));
    const jobject output =
        callMethod<jobject>(env, photo, "openOutputDataStream1", "()Lcom/orvan/velmora/OutputDataStream;");
    ASSERT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, output, "write2", "([BII)V", javaByteArray(env, bytes), jint(0), jint(bytes.size()));
    callMethod<tVoid>(env, output, "close1", "()V");
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(bytes, fileBytes(world.path("photo.tif")));
    const jobject input =
        callMethod<jobject>(env, photo, "openInputDataStream1", "()Lcom/orvan/velmora/InputDataStream;");
    ASSERT_EQ("", javaFailure(env));
    const jbyteArray read = env->NewByteArray(jsize(bytes.size() + 10));
    EXPECT_EQ(jint(bytes.size()),
              callMethod<jint>(env, input, "read2", "([BII)I", read, jint(0), jint(bytes.size() + 10)));
    std::string back(bytes.size(), '\0');
    env->GetByteArrayRegion(read, 0, jsize(back.size()), reinterpret_cast<jbyte*>(back.data()));
    EXPECT_EQ(bytes, back);

    // The companion: header, two descriptors, the fork and the Finder
    // information (type, creator, flags).
    const std::string fork = "resource bytes";
    std::string companion = {0, 5, 0x16, 7, 0, 2, 0, 0};
    companion.append(16, '\0');
    companion += std::string{0, 2};
    const auto word = [&](uint32_t value) {
      for (int shift = 24; shift >= 0; shift -= 8) companion.push_back(char((value >> shift) & 0xFF));
    };
    const uint32_t dataStart = 26 + 24;
    word(2), word(dataStart), word(uint32_t(fork.size()));
    word(9), word(dataStart + uint32_t(fork.size())), word(16);
    companion += fork + "TIFF8BIM" + std::string(8, '\0');
    writeFile(world.path("plain.tif"), "tiff");
    writeFile(world.path("paired.tif"), "tiff");
    fs::create_directory(world.path(".AppleDouble"));
    writeFile(world.path(".AppleDouble/paired.tif"), companion);
    const jobject paired = world.asset(env, "paired.tif");
    const jobject resource =
        callMethod<jobject>(env, paired, "openInputRsrcStream1", "()Lcom/orvan/velmora/InputDataStream;");
    ASSERT_EQ("", javaFailure(env));
    const jbyteArray forkRead = env->NewByteArray(64);
    EXPECT_EQ(jint(fork.size()), callMethod<jint>(env, resource, "read2", "([BII)I", forkRead, jint(0), jint(64)));
    std::string forkBack(fork.size(), '\0');
    env->GetByteArrayRegion(forkRead, 0, jsize(forkBack.size()), reinterpret_cast<jbyte*>(forkBack.data()));
    EXPECT_EQ(fork, forkBack);

    const struct {
      const char* native;
      const char* signature;
      int write;
    } forks[] = {{"openInputRsrcStream1", "()Lcom/orvan/velmora/InputDataStream;", 0},
                 {"openOutputRsrcStream1", "()Lcom/orvan/velmora/OutputDataStream;", 1}};
    for (const auto& c : forks) {
      SCOPED_TRACE(c.native);
      CInterfacePtr<velmoraclasses::CDataStream> direct;
      const int opened = world.native("plain.tif")->openStream(0, c.write, &direct);
      const int number = int(takeError());
      direct = nullptr;
      const jobject stream = callMethod<jobject>(env, world.asset(env, "plain.tif"), c.native, c.signature);
      const tThrown answer = takeException(env);
      EXPECT_EQ(opened != 0, stream != nullptr) << answer.message;
      EXPECT_EQ(number, answer.number);
    }
  });
}

// A new asset reference is handed out wrapped; after close1 the asset is
// unusable, each native failing with the class library's error, while the
// Java object still lets go of it.
TEST_F(AssetNatives, AReferenceIsHandedOutAndAClosedAssetAnswersNothing) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    const jobject photo = world.asset(env, "photo.tif");
    const jobject reference =
        callMethod<jobject>(env, photo, "newAssetReference1",
                            "(Ljava/lang/String;)Lcom/orvan/velmora/fieldvalue/AssetReference;", jobject(nullptr));
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, reference);
    EXPECT_EQ("com.orvan.velmora.fieldvalue.AssetReference", className(env, reference));
    EXPECT_NE(0, longField(env, reference, "m_native"));
    callMethod<tVoid>(env, photo, "close1", "()V");
    ASSERT_EQ("", javaFailure(env));
    const struct {
      const char* native;
      const char* signature;
    } natives[] = {
        {"getNameInContainer1", kTextResult},
        {"getFilePath1", kTextResult},
        {"getContainer1", kAssetResult},
        {"hasDataStream1", "()Z"},
        {"getVelmoraSession1", kSessionResult},
        {"openInputDataStream1", "()Lcom/orvan/velmora/InputDataStream;"},
        {"getCreationDate1", "()Ljava/util/Date;"},
        {"deleteAsset1", "()V"},
    };
    for (const auto& c : natives) {
      SCOPED_TRACE(c.native);
      const char result = c.signature[std::strlen(c.signature) - 1];
      if (result == 'Z') {
        callMethod<jboolean>(env, photo, c.native, c.signature);
      } else if (result == 'V') {
        callMethod<tVoid>(env, photo, c.native, c.signature);
      } else {
        callMethod<jobject>(env, photo, c.native, c.signature);
      }
      EXPECT_EQ(54, takeException(env).number);
    }
    EXPECT_TRUE(std::filesystem::exists(world.path("photo.tif")));
    callMethod<tVoid>(env, photo, "finalizeNative1", "()V");
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(0, longField(env, photo, "m_native"));
  });
}

// An entry of a ZIP archive, found among the archive's sub-assets, is no
// file: its text form is the XML form of its reference, which a new Java
// object takes back, also when it declares UTF-8; its host is the archive.
TEST_F(AssetNatives, AnEntryOfAnArchiveGoesToTextAndBackAsItsReference) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("pack.zip"), storedZip("inner.txt", "inner bytes"));
    const jobject archive = world.asset(env, "pack.zip");
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, archive, "hasSubAssets1", "()Z"));
    const jobject entries = callMethod<jobject>(env, archive, "getSubAssets1", "()Lcom/orvan/velmora/AssetCollection;");
    ASSERT_EQ("", javaFailure(env));
    const jobject walk =
        callMethod<jobject>(env, entries, "iterator1", "()Lcom/orvan/velmora/AssetCollection$Iterator;");
    ASSERT_EQ("", javaFailure(env));
    ASSERT_EQ(JNI_TRUE, callMethod<jboolean>(env, walk, "hasNext1", "()Z"));
    const jobject entry = callMethod<jobject>(env, walk, "next1", kAssetResult);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("inner.txt", textOf(env, entry, "getNameInContainer1"));
    EXPECT_EQ("<null>", textOf(env, entry, "getFilePath1"));
    EXPECT_EQ(259, takeException(env).number);
    const jobject host = callMethod<jobject>(env, entry, "getHostAsset1", kAssetResult);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(world.path("pack.zip"), textOf(env, host, "getFilePath1"));

    const std::string xml = textOf(env, entry, "getAsPathOrXMLAssetReference1");
    ASSERT_EQ("", javaFailure(env));
    ASSERT_EQ(0u, xml.rfind("<?xml", 0)) << xml;
    std::string declaredUTF8 = xml;
    const size_t declared = declaredUTF8.find("UTF-16");
    ASSERT_NE(std::string::npos, declared) << xml;
    declaredUTF8.replace(declared, 6, "UTF-8");
    const jobject session = callMethod<jobject>(env, entry, "getVelmoraSession1", kSessionResult);
    for (const std::string& text : {xml, declaredUTF8}) {
      SCOPED_TRACE(text.substr(0, 40));
      const jobject again = newObject(env, kAssetClass, "()V");
      callMethod<tVoid>(env, again, "initNativeFromString1", kInitSignature, session, javaText(env, text),
                        jobject(nullptr));
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ("inner.txt", textOf(env, again, "getNameInContainer1"));
      EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, again, "isSameAsset1", "(Lcom/orvan/velmora/Asset;)Z", entry));
      EXPECT_EQ("", javaFailure(env));
    }
  });
}
