// The asset over the test asset store (AssetTestSupport.h): opening by
// location, the queries and the set an asset is served by, check-in
// records, rename and delete with side-cars, companions and versions,
// derived assets and conversions, and concurrent use. Each case starts the
// library in a child process.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "IAssetAccess.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "VelmoraClasses/CDataStream.h"
#include "cataloging/IPCTestSupport.h"
#include "comsComponentsFactory.h"
#include "items/AssetTestSupport.h"
#include "updProductInfo.h"

namespace {

// Unlike the codes below, this one is not expected anywhere. LocationsOpenAsTheirSchemeSays checks
// that a failed open does not report it.
constexpr unsigned kNotImplemented = 0x80000001u;
constexpr unsigned kNotGranted = 22;
constexpr unsigned kBadName = 28;
constexpr unsigned kReset = 54;
constexpr unsigned kNoVersions = 142;
constexpr unsigned kNotAFile = 259;
constexpr unsigned kCannotRedirect = 264;

std::string textOf(const CXString& text) { return utf8Of(text); }

// A null asset or a failed call gives "<failed>", which equals no expected path, so the test fails
// with a readable message instead of crashing. nameOf works the same way.
std::string pathOf(CAsset* asset) {
  CXString path;
  return asset && asset->getFilePath(&path) ? textOf(path) : std::string("<failed>");
}

std::string nameOf(CAsset* asset) {
  CXString name;
  return asset && asset->getNameInContainer(&name) ? textOf(name) : std::string("<failed>");
}

// Unlike pathOf and nameOf, this helper needs an asset that is not null.
std::string setOf(CAsset* asset) {
  CInterfacePtr<CAppEnv> env;
  CXString name;
  return asset->getAppEnv(&env) && env->getAssetHandlingSet(&name) ? textOf(name) : std::string("<failed>");
}

// The world is built inside the child process, so library state changed by one case cannot reach
// another. If the session or the folder is missing, the assertion leaves the lambda before the
// body runs. An ASSERT inside a body ends only that body, after which the world is still
// destroyed.
void inWorld(const std::function<void(AssetWorld&)>& body) {
  inChildProcess([&] {
    AssetWorld world;
    ASSERT_TRUE(world.session);
    ASSERT_TRUE(world.folder.ok());
    body(world);
  });
}

TEST(Asset, LocationsOpenAsTheirSchemeSays) {
  inWorld([](AssetWorld& world) {
    world.folder.makeFolder("web");
    world.folder.writeFile("web/page.html", "<html/>");
    const std::string file = world.folder.writeFile("photo.tif", "tiff");
    struct Case {
      std::string location;
      bool opens;
      unsigned error;  // when it does not open; 0: the store's own failure
      std::string name;
    };
    // The same path opens over http and ftp but not over https. The XML marker counts only in
    // lower case: "<?xml" is taken as an asset reference and fails with 1003, while "<?XML" is an
    // ordinary location that does not exist.
    const Case cases[] = {
        {file, true, 0, "photo.tif"},
        {"http://host/web/page.html", true, 0, "page.html"},
        {"ftp://host/web/page.html", true, 0, "page.html"},
        {"http://host/web/missing.html", false, 0, ""},
        {"https://host/web/page.html", false, 0, ""},
        {"<?XML version=\"1.0\"?><ref/>", false, 0, ""},
        {"<?xml version=\"1.0\"?><ref/>", false, 1003, ""},
    };
    for (const Case& c : cases) {
      CInterfacePtr<CAsset> asset = world.open(c.location);
      // The error is fetched before the checks, because nameOf calls into the library again.
      const unsigned error = takeError();
      EXPECT_EQ(c.opens, bool(asset)) << c.location;
      if (c.opens) {
        EXPECT_EQ(c.name, nameOf(asset)) << c.location;
      } else if (c.error) {
        EXPECT_EQ(c.error, error) << c.location;
      } else {
        // The exact code is the store's own affair and is left open. Only the one that would point
        // to an asset reference is ruled out.
        EXPECT_NE(kNotImplemented, error) << c.location << ": no asset reference is asked";
      }
    }
  });
}

TEST(Asset, AFileNamedDecomposedIsFoundThroughItsComposedSpelling) {
  inWorld([](AssetWorld& world) {
    // Here the accent is a separate character, "e" followed by U+0301 (bytes CC 81). The path
    // opened below spells it as the single character U+00E9 (bytes C3 A9). The asset must then
    // report the spelling found on disk, not the one asked for.
    const std::string decomposed = "Cafe\xCC\x81.tif";
    world.folder.writeFile(decomposed, "tiff");
    CInterfacePtr<CAsset> asset = world.open(world.folder.path("Caf\xC3\xA9.tif"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(world.folder.path(decomposed), pathOf(asset));
    CInterfacePtr<CAsset> plain = world.file("plain.tif");
    EXPECT_EQ(world.folder.path("plain.tif"), pathOf(plain));
  });
}

TEST(Asset, FilePathsContainersAndHosts) {
  inWorld([](AssetWorld& world) {
    world.folder.makeFolder("archive");
    world.folder.writeFile("archive/page1.tif", "page");
    CInterfacePtr<IAssetAccess> entry;
    // An entry access stands for something inside an archive, so the asset has no file path of its
    // own even though the test store backs it with a real file.
    entry = TestFileAccess::create(&world.store, world.folder.path("archive/page1.tif"), TestFileAccess::kEntry);
    CInterfacePtr<CAsset> page;
    ASSERT_EQ(1, CAsset::newObject(world.session, world.session, nullptr, entry, 1, &page));
    entry->Release();
    // The old text shows that a failed getFilePath also empties its output, so callers cannot go
    // on with an earlier path.
    CXString path("stale");
    EXPECT_EQ(0, page->getFilePath(&path));
    EXPECT_EQ(kNotAFile, takeError());
    EXPECT_TRUE(path.isEmpty());

    CInterfacePtr<IAssetAccess> native;
    // The same file through a native access does yield a path. The kind of access decides this,
    // not the location.
    native = TestFileAccess::create(&world.store, world.folder.path("archive/page1.tif"), TestFileAccess::kNative);
    CInterfacePtr<CAsset> nativeAsset;
    ASSERT_EQ(1, CAsset::newObject(world.session, world.session, nullptr, native, 1, &nativeAsset));
    native->Release();
    EXPECT_EQ(world.folder.path("archive/page1.tif"), pathOf(nativeAsset)) << "through the file it stands for";

    CInterfacePtr<CAsset> host;
    // The host of the archive entry is the archive itself. It is derived from the page and
    // therefore has the page as its parent.
    ASSERT_EQ(1, page->getHostAsset(&host));
    EXPECT_EQ("archive", nameOf(host));
    CObjectHeap* parent = nullptr;
    ASSERT_EQ(1, host->getParent(&parent));
    // The inner cast turns the smart pointer into a plain CAsset pointer, the outer one into its
    // CObjectHeap base, which is the type getParent returns. The reference received from getParent
    // is released afterwards.
    EXPECT_EQ(static_cast<CObjectHeap*>(static_cast<CAsset*>(page)), parent) << "derived from the page";
    parent->Release();

    CInterfacePtr<CAsset> container;
    ASSERT_EQ(1, host->getContainer(&container));
    ASSERT_TRUE(container);
    EXPECT_EQ(world.folder.path(), pathOf(container));
    CInterfacePtr<CAsset> top;
    // Reaching the top is a success with a null container, so callers have to test the pointer as
    // well as the return value.
    EXPECT_EQ(1, container->getContainer(&top));
    EXPECT_FALSE(top) << "the store's root has no container";
  });
}

TEST(Asset, QueriesAnswerFromTheStore) {
  inWorld([](AssetWorld& world) {
    world.folder.makeFolder("folder");
    CInterfacePtr<CAsset> asset = world.file("photo.tif", "tiff bytes");
    ASSERT_TRUE(asset);
    CXString extension, type, creator, original;
    ASSERT_EQ(1, asset->getFileNameExtension(&extension));
    EXPECT_EQ("tif", textOf(extension));
    // Each of the two outputs may be null, so type and creator can be asked for separately.
    ASSERT_EQ(1, asset->getMacFileInfo(&type, nullptr));
    ASSERT_EQ(1, asset->getMacFileInfo(nullptr, &creator));
    EXPECT_EQ("TIFF 8BIM", textOf(type) + " " + textOf(creator));
    ASSERT_EQ(1, asset->getOriginalName(&original));
    EXPECT_EQ("photo.tif", textOf(original));
    unsigned created = 0, modified = 0;
    ASSERT_EQ(1, asset->getAssetDates(&created, &modified));
    EXPECT_NE(0u, modified);

    // Starts at -1 so that the answer must really have been written. For the folder below the call
    // also succeeds and answers 0, so having no data stream is not an error.
    int has = -1;
    ASSERT_EQ(1, asset->hasDataStream(&has));
    EXPECT_EQ(1, has);
    CInterfacePtr<CAsset> folder = world.open(world.folder.path("folder"));
    ASSERT_EQ(1, folder->hasDataStream(&has));
    EXPECT_EQ(0, has);

    CInterfacePtr<velmoraclasses::CDataStream> stream;
    ASSERT_EQ(1, asset->openStream(1, 0, &stream));
    // Exactly the ten characters of "tiff bytes" are read and there is no terminating zero. That
    // is why the string is built with an explicit length.
    char bytes[10] = {};
    ASSERT_EQ(1, stream->read(bytes, sizeof bytes));
    EXPECT_EQ("tiff bytes", std::string(bytes, sizeof bytes));
    stream->close();
    // A first argument of 0 asks for the resource fork instead of the data. This store has none,
    // so the call fails.
    EXPECT_EQ(0, asset->openStream(0, 0, &stream)) << "the store has no resource forks";

    int same = 0;
    CInterfacePtr<CAsset> again = world.open(world.folder.path("photo.tif"));
    ASSERT_EQ(1, asset->isSameAsset(again, &same));
    EXPECT_EQ(1, same);
    int answers = 0;
    // isOfType succeeds in both cases, and the answer is in the output: the test store gives
    // access to Unix files but not to versions.
    ASSERT_EQ(1, asset->isOfType(IID_IUnixFileAssetAccess, &answers));
    EXPECT_EQ(1, answers);
    ASSERT_EQ(1, asset->isOfType(IID_IAssetAccessVersions, &answers));
    EXPECT_EQ(0, answers);
  });
}

TEST(Asset, AnAssetWithoutSetTakesTheSessionsChoiceAndKeepsIt) {
  inWorld([](AssetWorld& world) {
    CInterfacePtr<IAssetAccess> access;
    access = TestFileAccess::create(&world.store, world.folder.writeFile("photo.tif", "x"));
    CInterfacePtr<CAsset> asset;
    // No handling set is passed in, so the asset has to ask the session for one when its
    // environment is first needed.
    ASSERT_EQ(1, CAsset::newObject(nullptr, world.session, nullptr, access, 1, &asset));
    access->Release();
    EXPECT_EQ("Photos", setOf(asset));
    // An empty option tree leaves the session without sets. A second choice could not give
    // "Photos" again, so the check below passes only if the asset remembers the name.
    world.server.options.tree = newRec();  // the session could choose none now
    EXPECT_EQ("Photos", setOf(asset)) << "the chosen name is kept";
  });
}

TEST(Asset, CheckinRecordsOfVersionedAndPlainStores) {
  inWorld([](AssetWorld& world) {
    CInterfacePtr<CAsset> plain = world.file("plain.tif");
    unsigned date = 0;
    // Reading and writing a check-in record both fail with the same code when the store keeps no
    // versions, whichever outputs are requested.
    EXPECT_EQ(0, plain->getCheckinInformation(&date, nullptr, nullptr, nullptr));
    EXPECT_EQ(kNoVersions, takeError());
    const CXString comment("new comment");
    EXPECT_EQ(0, plain->setCheckinInformation(nullptr, nullptr, &comment));
    EXPECT_EQ(kNoVersions, takeError());

    CInterfacePtr<CAsset> versioned = world.file("photo.tif");
    // With two versions the record in use is that of version 2, hence "user2" and "thumb2" below.
    // The null arguments of setCheckinInformation leave date and user as they were, and only the
    // comment changes.
    world.store.addVersions("photo.tif", 2);
    ASSERT_EQ(1, versioned->setCheckinInformation(nullptr, nullptr, &comment));
    CXString user, stored;
    CStdArray<unsigned char> thumbnail;
    ASSERT_EQ(1, versioned->getCheckinInformation(&date, &user, &stored, &thumbnail));
    EXPECT_EQ(2000u, date) << "date kept";
    EXPECT_EQ("user2", textOf(user)) << "user kept";
    EXPECT_EQ("new comment", textOf(stored));
    EXPECT_EQ("thumb2", std::string(reinterpret_cast<char*>(thumbnail.elements), thumbnail.count));

    // The thumbnail is fetched after the comment. When it fails the whole call fails, yet the
    // comment has already been filled in, so a failed call does not mean untouched outputs.
    world.store.switches.thumbnails = false;
    CXString commentOnly;
    EXPECT_EQ(0, versioned->getCheckinInformation(nullptr, nullptr, &commentOnly, &thumbnail));
    EXPECT_EQ("new comment", textOf(commentOnly)) << "written before the thumbnail fails";
  });
}

TEST(Asset, UsageAndShowingWithoutItemOrUserInterface) {
  inWorld([](AssetWorld& world) {
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    CXString text("copied");
    // The asset belongs to no catalog item, so there is nothing to log to, and that still counts
    // as success.
    EXPECT_EQ(1, asset->logUsage(kAssetUsageCopied, &text));
    // Precondition for the next check: without a user interface showInContainer reports success,
    // and the store receives no "show" request.
    ASSERT_EQ(0, updGetProductHasUI());
    EXPECT_EQ(1, asset->showInContainer());
    EXPECT_TRUE(world.events("show").empty());
    EXPECT_EQ(0u, takeError());
  });
}

TEST(Asset, AfterCloseEveryOperationNeedingSessionOrAccessGives54) {
  inWorld([](AssetWorld& world) {
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    CInterfacePtr<CAsset> other = world.file("other.tif");
    // From here on `asset` is closed while `other` stays open. `other` is the target for the two
    // calls that take the closed asset as an argument.
    ASSERT_EQ(1, asset->close());
    CXString text;
    unsigned dates = 0;
    int flag = 0;
    CInterfacePtr<CAsset> derived;
    CInterfacePtr<CAppEnv> env;
    CInterfacePtr<velmoraclasses::CDataStream> stream;
    CStdVector<unsigned> versions;
    CStdPtrVector<CAsset*> sideCars;
    // Wrapping each call in a lambda lets one loop check return value and error code right after
    // it. For copyFrom and createSubAsset the closed asset is the source, so an open target must
    // also notice that its source is closed and report 54.
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"getFilePath", [&] { return asset->getFilePath(&text); }},
        {"getNameInContainer", [&] { return asset->getNameInContainer(&text); }},
        {"getAssetDates", [&] { return asset->getAssetDates(&dates, &dates); }},
        {"hasDataStream", [&] { return asset->hasDataStream(&flag); }},
        {"openStream", [&] { return asset->openStream(1, 0, &stream); }},
        {"getAppEnv", [&] { return asset->getAppEnv(&env); }},
        {"getContainer", [&] { return asset->getContainer(&derived); }},
        {"isOfType", [&] { return asset->isOfType(IID_IAssetAccess, &flag); }},
        {"rename", [&] { return asset->rename(CXString("x.tif"), 0); }},
        {"deleteAsset", [&] { return asset->deleteAsset(); }},
        {"copyFrom", [&] { return other->copyFrom(asset); }},
        {"createSubAsset", [&] { return other->createSubAsset(asset, 0, &derived); }},
        {"getSideCarAssets", [&] { return asset->getSideCarAssets(&sideCars); }},
        {"getVersionNumbers", [&] { return asset->getVersionNumbers(&versions); }},
        {"redirect", [&] { return asset->redirect(CXString(), kCopyProcessorID, &derived); }},
        {"getPreview",
         [&] {
           void* preview = nullptr;
           return asset->getPreview(CXString(), IID_IUnknown, 0, 0, &preview);
         }},
    };
    for (const auto& [name, call] : calls) {
      EXPECT_EQ(0, call()) << name;
      EXPECT_EQ(kReset, takeError()) << name;
    }
    // A pointer that is not null and is never dereferenced: finding null afterwards shows that
    // getParent wrote it. getParent and logUsage need neither session nor access, so they still
    // succeed after close.
    CObjectHeap* parent = reinterpret_cast<CObjectHeap*>(1);
    EXPECT_EQ(1, asset->getParent(&parent));
    EXPECT_EQ(nullptr, parent);
    EXPECT_EQ(1, asset->logUsage(kAssetUsageCopied, nullptr));
    // The deleteAsset among the calls above must have failed before reaching the store.
    EXPECT_TRUE(world.exists("photo.tif"));
  });
}

TEST(Asset, RenameCarriesTheSideCarsThatNameTheAsset) {
  inWorld([](AssetWorld& world) {
    // Both files could be taken for side-cars of photo.tif, but only the first contains its full
    // name with the extension. Only that one can be renamed by replacing the old name with the new
    // one.
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    world.folder.writeFile("photo.xmp", "<xmp/>");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    ASSERT_EQ(1, asset->rename(CXString("photo.tif"), 0));
    EXPECT_TRUE(world.events("rename").empty()) << "the same name touches nothing";

    ASSERT_EQ(1, asset->rename(CXString("picture.tif"), 0));
    // The asset is renamed first and its side-car second. The part "photo.tif" of "photo.tif.xmp"
    // is replaced and the ending ".xmp" stays.
    EXPECT_EQ((std::vector<std::string>{"rename photo.tif picture.tif", "rename photo.tif.xmp picture.tif.xmp"}),
              world.events("rename"));
    EXPECT_TRUE(world.exists("picture.tif.xmp"));
    EXPECT_TRUE(world.exists("photo.xmp")) << "does not contain the old name";
    EXPECT_EQ("picture.tif", nameOf(asset));
  });
}

TEST(Asset, RenameFollowsTheNameTheStoreMadeUnique) {
  inWorld([](AssetWorld& world) {
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    world.folder.writeFile("picture.tif", "taken");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    // The 1 lets the store choose another name when the wanted one is taken, here "picture
    // (1).tif". The side-cars must follow the name the asset really got. Built from the requested
    // name, the side-car would become "picture.tif.xmp" and belong to the other file.
    ASSERT_EQ(1, asset->rename(CXString("picture.tif"), 1));
    EXPECT_TRUE(world.exists("picture (1).tif"));
    EXPECT_TRUE(world.exists("picture (1).tif.xmp"));
    EXPECT_FALSE(world.exists("photo.tif.xmp"));
  });
}

TEST(Asset, RenameRefusesBadNamesAndStoresThatCannotRename) {
  inWorld([](AssetWorld& world) {
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    // Tab, carriage return, line feed and the empty name are refused before the store is asked, as
    // the empty list of rename events at the end shows.
    for (const char* name : {"a\tb.tif", "a\rb.tif", "a\nb.tif", ""}) {
      EXPECT_EQ(0, asset->rename(CXString(name), 0)) << name;
      // The error parameter is the refused name. It is read while the error is still pending, so
      // before takeError.
      EXPECT_EQ(utf8Of(CXString(name)), pendingErrorParam());
      EXPECT_EQ(kBadName, takeError());
    }
    // A store that cannot rename gives the same code and parameter as a bad name. The side-car
    // must stay too, or it would lose its asset.
    world.store.switches.renames = false;
    EXPECT_EQ(0, asset->rename(CXString("picture.tif"), 0));
    EXPECT_EQ("picture.tif", pendingErrorParam());
    EXPECT_EQ(kBadName, takeError());
    EXPECT_TRUE(world.events("rename").empty());
    EXPECT_TRUE(world.exists("photo.tif.xmp"));
  });
}

TEST(Asset, DeleteTakesSideCarsThenTheCompanionThenTheAsset) {
  inWorld([](AssetWorld& world) {
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    world.folder.writeFile("photo.tif.low", "low");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    ASSERT_EQ(1, asset->deleteAsset());
    // The asset goes last. If a side-car or companion cannot be deleted, the asset is still there
    // and its remaining files are not orphaned.
    EXPECT_EQ((std::vector<std::string>{"delete photo.tif.xmp", "delete photo.tif.low", "delete photo.tif"}),
              world.events("delete"));

    world.folder.writeFile("other.tif.high", "high");
    CInterfacePtr<CAsset> other = world.file("other.tif");
    // The store refuses to delete the high-resolution file. The failed call thus proves that this
    // companion was tried, since other.tif itself could be deleted.
    world.store.undeletable = {"other.tif.high"};
    EXPECT_EQ(0, other->deleteAsset()) << "the high-resolution companion when there is no low one";
    EXPECT_TRUE(world.exists("other.tif")) << "the asset stays when its companion does";
  });
}

TEST(Asset, DeleteRefusesAssetsThatMayNotBeDeleted) {
  inWorld([](AssetWorld& world) {
    // The second argument 0 opens the asset without the right to delete it. The assets made by
    // world.file in the other cases have that right.
    CInterfacePtr<CAsset> kept = world.open(world.folder.writeFile("kept.tif", "x"), 0);
    EXPECT_EQ(0, kept->deleteAsset());
    EXPECT_EQ(kNotGranted, takeError());
    EXPECT_TRUE(world.exists("kept.tif"));

    // The temporary folder is opened through the local session, not through world.session, so that
    // session needs handling sets of its own.
    world.library.localOptions.tree = photosSetTree();  // the local session's sets
    CInterfacePtr<CAsset> temporary;
    ASSERT_EQ(1, CAsset::getTempFolder(world.session, &temporary)) << takeError();
    EXPECT_EQ(0, temporary->deleteAsset());
    EXPECT_EQ(kNotGranted, takeError());
    CInterfacePtr<CVelmoraSession> local;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&local));
    local->clearAllAppEnvs();  // made by the temporary folder, before the manager goes

    CInterfacePtr<CAsset> container;
    // The folder is reached from `kept` and takes over its missing right. Otherwise a protected
    // asset could be removed by deleting its container.
    ASSERT_EQ(1, kept->getContainer(&container));
    EXPECT_EQ(0, container->deleteAsset()) << "derived assets keep the right of their source";
    EXPECT_EQ(kNotGranted, takeError());
  });
}

TEST(Asset, DeletingVersionsDeletesTheVersionInUse) {
  inWorld([](AssetWorld& world) {
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    world.store.addVersions("photo.tif", 3);
    CStdVector<unsigned> numbers;
    unsigned previous = 0;
    ASSERT_EQ(1, asset->useVersion(2, &previous));
    // A newly opened asset uses the newest version, here 3 of 3, and useVersion reports the one it
    // replaces.
    EXPECT_EQ(3u, previous);
    ASSERT_EQ(1, asset->getVersionNumbers(&numbers));
    ASSERT_EQ(3u, numbers.size());
    // Going back to version 3 must report 2. Had getVersionNumbers left the asset on another
    // version while counting, that one would show up here.
    ASSERT_EQ(1, asset->useVersion(3, &previous));
    EXPECT_EQ(2u, previous) << "getVersionNumbers kept the version in use";

    ASSERT_EQ(1, asset->deleteAsset()) << "the newest of three, with the item update silenced";
    // The previous version is not wanted here, so null is passed. Version 3 is gone, and another
    // version has to be selected before the next delete.
    ASSERT_EQ(1, asset->useVersion(1, nullptr));
    EXPECT_EQ(1, asset->deleteAsset()) << "an older version";
    EXPECT_EQ((std::vector<std::string>{"delete photo.tif;3", "delete photo.tif;1"}), world.events("delete"));
    // Versions 3 and 1 have been deleted and version 2 remains, so the file itself still exists.
    EXPECT_TRUE(world.exists("photo.tif"));

    CInterfacePtr<CAsset> plain = world.file("plain.tif");
    EXPECT_EQ(0, plain->useVersion(1, nullptr));
    EXPECT_EQ(kNoVersions, takeError());
    EXPECT_EQ(0, plain->getVersionNumbers(&numbers));
    EXPECT_EQ(kNoVersions, takeError());
  });
}

TEST(Asset, SubAssetsFromFoldersFilesAndLooseData) {
  inWorld([](AssetWorld& world) {
    world.folder.makeFolder("target");
    world.folder.makeFolder("source");
    world.folder.writeFile("source/inside.tif", "inside");
    CInterfacePtr<CAsset> target = world.open(world.folder.path("target"));
    CInterfacePtr<CAsset> folder = world.open(world.folder.path("source"));
    CInterfacePtr<CAsset> made;
    // The source is a folder, so only an empty folder of the same name is made in the target.
    ASSERT_EQ(1, target->createSubAsset(folder, 1, &made));
    EXPECT_TRUE(std::filesystem::is_directory(world.folder.path("target/source")));
    EXPECT_FALSE(world.exists("target/source/inside.tif")) << "a folder is made without its contents";

    CInterfacePtr<CAsset> file = world.file("photo.tif", "photo bytes");
    ASSERT_EQ(1, target->createSubAsset(file, 0, &made));
    EXPECT_EQ(world.folder.path("target/photo.tif"), pathOf(made));
    CInterfacePtr<CAsset> found;
    ASSERT_EQ(1, target->getSubAssetByName(CXString("photo.tif"), &found));
    // Paths are compared, not pointers, since both objects only have to stand for the same file.
    EXPECT_EQ(pathOf(made), pathOf(found));

    // Makes the store fail while copying. createSubAsset must then remove whatever it has already
    // made in the target, or an incomplete second.tif would look like a finished one.
    world.store.switches.copies = false;
    CInterfacePtr<CAsset> second = world.file("second.tif");
    EXPECT_EQ(0, target->createSubAsset(second, 0, &made));
    EXPECT_FALSE(world.exists("target/second.tif")) << "nothing half-made remains";
    world.store.switches.copies = true;

    CInterfacePtr<IDataStream> bytes;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&bytes));
    ASSERT_EQ(kcomSuccess, bytes->write("loose", 5));
    CInterfacePtr<velmoraclasses::CDataStream> data;
    ASSERT_EQ(1, velmoraclasses::CDataStream::newObject(world.session, bytes, &data));
    const CXString name("loose.txt");
    // This overload takes a name and a data stream instead of a source asset. The five bytes first
    // become a file in the temporary folder, which is then brought into the target like any other
    // asset.
    ASSERT_EQ(1, target->createSubAsset(&name, nullptr, nullptr, nullptr, nullptr, nullptr, data, nullptr, &made));
    EXPECT_TRUE(world.exists("temp/loose.txt")) << "through the manager's temporary asset";
    ASSERT_TRUE(world.exists("target/loose.txt"));
    const CXString box("box");
    ASSERT_EQ(1, target->createSubContainerAsset(&box, nullptr, nullptr, &made));
    EXPECT_TRUE(std::filesystem::is_directory(world.folder.path("target/box")));

    CInterfacePtr<CAssetCollection> subAssets;
    CInterfacePtr<CAssetCollection::CIterator> iterator;
    ASSERT_EQ(1, target->getSubAssets(&subAssets));
    ASSERT_EQ(1, subAssets->iterator(&iterator));
    std::vector<std::string> names;
    while (iterator->hasNext()) {
      CInterfacePtr<CAsset> subAsset;
      ASSERT_EQ(1, iterator->next(&subAsset));
      names.push_back(nameOf(subAsset));
    }
    // The list holds the four successful additions by name, including the folder and the
    // container. second.tif is missing because its copy failed.
    EXPECT_EQ((std::vector<std::string>{"box", "loose.txt", "photo.tif", "source"}), names);
  });
}

TEST(Asset, SideCarListsMatchTheStore) {
  inWorld([](AssetWorld& world) {
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    CStdPtrVector<CAsset*> sideCars;
    ASSERT_EQ(1, asset->getSideCarAssets(&sideCars));
    ASSERT_EQ(1u, sideCars.size());
    CInterfacePtr<CAsset> sideCar;
    ASSERT_EQ(1, sideCars.get(0, &sideCar));
    EXPECT_EQ("photo.tif.xmp", nameOf(sideCar));
    // Side-cars are found through a module. If it is inactive, the call still succeeds and finds
    // none. The vector, which held one element from the first call, must be emptied and not just
    // left as it was.
    world.managers.manager.activeModules.clear();
    ASSERT_EQ(1, asset->getSideCarAssets(&sideCars));
    EXPECT_EQ(0u, sideCars.size()) << "an inactive bridge gives none";
  });
}

TEST(Asset, RedirectionNeedsAProcessorThatConvertsOutsideContainers) {
  inWorld([](AssetWorld& world) {
    // The result the copy processor is expected to lead to: the asset's name with ".redirected"
    // appended, in the same folder.
    world.folder.writeFile("photo.tif.redirected", "original");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    CInterfacePtr<CAsset> redirected;
    ASSERT_EQ(1, asset->redirect(CXString(), kCopyProcessorID, &redirected));
    EXPECT_EQ("photo.tif.redirected", nameOf(redirected));
    EXPECT_EQ("", world.copyProcessor.lastParameters) << "no dialog without a user interface";

    // A processor that converts into a container asset is not suited to redirection, so the call
    // is refused although the processor is active and the file exists.
    world.copyProcessor.answersConvert2 = true;
    EXPECT_EQ(0, asset->redirect(CXString("p"), kCopyProcessorID, &redirected));
    EXPECT_EQ(kCannotRedirect, takeError());
    // Now the processor would qualify again, but its module is inactive. Both refusals give the
    // same code.
    world.managers.manager.activeModules.clear();
    world.copyProcessor.answersConvert2 = false;
    EXPECT_EQ(0, asset->redirect(CXString("p"), kCopyProcessorID, &redirected));
    EXPECT_EQ(kCannotRedirect, takeError());
  });
}

// Outside the tool a conversion runs in a worker process, the application
// folder's VelmoraTool, whose conversion command is still to come: the
// conversion fails (any wait hurried on the test clock) and nothing is made.
TEST(Asset, ConversionOutsideTheToolGoesToAWorker) {
  inWorld([](AssetWorld& world) {
    // Must live until the end of the case, because the conversion below may wait on this clock.
    tTestClock clock;
    clock.hurried = true;
    world.folder.makeFolder("out");
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    CInterfacePtr<CAsset> out = world.open(world.folder.path("out"));
    CInterfacePtr<CAsset> converted;
    EXPECT_EQ(0, asset->convert(out, kCopyProcessorID, CXString("q=1"), &converted));
    // The code is fetched but not compared. What counts is that no asset is returned and no file
    // is left in the target folder.
    takeError();
    EXPECT_FALSE(converted);
    EXPECT_FALSE(world.exists("out/photo.tif.converted"));
  });
}

TEST(Asset, ReferencesNeedAStoreThatDescribesTheAssetWhileFilesGoAsTheirPaths) {
  inWorld([](AssetWorld& world) {
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    // A dummy value that is not null, so the check below shows that a failed newAssetReference
    // resets its output.
    CAssetReference* reference = reinterpret_cast<CAssetReference*>(1);
    EXPECT_EQ(0, asset->newAssetReference(CXString("Photos"), &reference));
    EXPECT_EQ(86u, takeError()) << "the set's only store cannot make references";
    EXPECT_EQ(nullptr, reference);
    CXString location("stale");
    // For a plain file the path itself is enough, so this call succeeds with the same store that
    // cannot make references. The old text must be replaced.
    ASSERT_EQ(1, asset->getAsPathOrXMLAssetReference(&location));
    EXPECT_EQ(world.folder.path("photo.tif"), utf8Of(location));
  });
}

TEST(Asset, ConversionInTheToolRunsThroughTheProcessor) {
  inChildProcess([] {
    AssetWorld world;
    tProductInfo tool = {};
    // The product name tells the library that it runs inside the tool, so the conversion is done
    // in this process and not handed to a worker. It has to be set before convert is called. The
    // setting holds for the whole process, which is harmless here because the case has a child
    // process to itself.
    std::strcpy(tool.productName, "VelmoraTool");
    tool.productKind = kupdKindDesktopClient;
    ASSERT_EQ(1, updSetInfo(&tool));
    world.folder.makeFolder("out");
    // The opposite of redirection: converting into a target folder needs a processor that supports
    // containers.
    world.copyProcessor.answersConvert2 = true;
    CInterfacePtr<CAsset> asset = world.file("photo.tif");
    CInterfacePtr<CAsset> out = world.open(world.folder.path("out"));
    CInterfacePtr<CAsset> converted;
    ASSERT_EQ(1, asset->convert(out, kCopyProcessorID, CXString("q=1"), &converted));
    EXPECT_EQ(world.folder.path("out/photo.tif.converted"), pathOf(converted));
    EXPECT_EQ("q=1", world.copyProcessor.lastParameters);
    CObjectHeap* parent = nullptr;
    ASSERT_EQ(1, converted->getParent(&parent));
    // The converted asset has the session as its parent, not the source asset, unlike the host
    // asset in FilePathsContainersAndHosts, which is derived from the page.
    EXPECT_EQ(static_cast<CObjectHeap*>(static_cast<CVelmoraSession*>(world.session)), parent);
    parent->Release();
    EXPECT_EQ(0u, takeError());
  });
}

TEST(Asset, SeparateAssetsOfOneStoreFromSeveralThreads) {
  inWorld([](AssetWorld& world) {
    world.folder.makeFolder("out");
    constexpr int kThreads = 4;
    std::vector<CInterfacePtr<CAsset>> assets;
    // Two assets per thread, eight in all. Thread i renames and copies asset 2i and deletes asset
    // 2i + 1, so no asset is used by two threads. What they do share is the store, the session and
    // the target folder.
    for (int index = 0; index < kThreads * 2; ++index) {
      const std::string name = "photo" + std::to_string(index) + ".tif";
      world.folder.writeFile(name + ".xmp", "<xmp/>");
      assets.push_back(world.file(name));
    }
    CInterfacePtr<CAsset> out = world.open(world.folder.path("out"));
    std::vector<std::thread> threads;
    // Three results per thread in slots 3i to 3i + 2, written without a lock and checked after the
    // join.
    std::vector<int> results(kThreads * 3, 0);
    for (int index = 0; index < kThreads; ++index) {
      threads.emplace_back([&, index] {
        CInterfacePtr<CAsset> made;
        results[3 * index] = assets[2 * index]->rename(CXString(("renamed" + std::to_string(index)).c_str()), 0);
        results[3 * index + 1] = assets[2 * index + 1]->deleteAsset();
        // Runs after the rename in the same thread, so the source is already called "renamed" plus
        // the index, and the four copies do not collide in the shared target.
        results[3 * index + 2] = out->createSubAsset(assets[2 * index], 0, &made);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int result : results) EXPECT_EQ(1, result);
    // Four assets are deleted and each takes its one side-car along, so 4 * 2 = 8 events. A lost
    // event or a skipped side-car would make the number smaller.
    EXPECT_EQ(size_t(kThreads * 2), world.events("delete").size()) << "each asset with its side-car";
  });
}

}  // namespace
