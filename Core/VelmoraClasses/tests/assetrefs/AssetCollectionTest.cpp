// Asset collections in the resolution world (ResolutionWorld.h): the
// collection texts written for other processes and read back, the
// iterators of the three kinds, and the asset-access list components.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CAssetAccessCollections.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "assetrefs/ResolutionWorld.h"

namespace {

// Builds asset collections from files, URLs and archive members, turns them into text and back,
// and walks them with their iterators. The small helpers make a collection, take its text and list
// the names an iterator gives, so that the tests can compare plain strings. Text tests come first,
// then the rules for calling hasNext and next on three kinds of collection, then the lists of
// asset accesses. Each body runs in a resolution world, whose switches and recorded paths show
// what the collections asked of the stores. The two constants are error numbers the iterators
// leave behind.
constexpr unsigned kMissingMember = 54;
constexpr unsigned kNoNextAsset = 25;

// An empty list of assets gives a collection without entries, which the text test needs for its
// first case.
CInterfacePtr<CCustomAssetCollection> collectionOf(ResolutionWorld& world,
                                                   const std::vector<CInterfacePtr<CAsset>>& assets) {
  CInterfacePtr<CCustomAssetCollection> collection;
  EXPECT_EQ(1, CCustomAssetCollection::newObject(world.session, &collection));
  for (CAsset* asset : assets) EXPECT_EQ(1, collection->add(asset));
  return collection;
}

std::string textOf(CAssetCollection* collection) {
  CXString text;
  EXPECT_EQ(1, collection->getAsPathOrXMLAssetReferences(CXString("Photos"), &text));
  return utf8Of(text);
}

// The names of the assets an iterator of `collection` gives.
std::vector<std::string> namesOf(CAssetCollection* collection) {
  // Makes a new iterator for each call and asks hasNext before every next, the order that the
  // container and access-list iterators need. A failing next ends the walk, so the names found so
  // far come back and the loop cannot run on forever.
  CInterfacePtr<CAssetCollection::CIterator> iterator;
  std::vector<std::string> names;
  EXPECT_EQ(1, collection->iterator(&iterator));
  while (iterator && iterator->hasNext()) {
    CInterfacePtr<CAsset> asset;
    if (!iterator->next(&asset)) break;
    names.push_back(nameOf(asset));
  }
  return names;
}

// The page is written to the world's folder under the same name before its URL is opened.
CInterfacePtr<CAsset> urlAsset(ResolutionWorld& world, const std::string& name) {
  world.folder.writeFile(name, "page");
  return world.open("http://host/" + name);
}

// A text held as the UTF-16 units of `text`, its line ends as they are.
CXString unitsOf(const std::string& text) {
  // Every char becomes one unit, so the text has to be ASCII: a character of two UTF-8 bytes would
  // turn into two units. The zero added at the end is the terminator that CXString needs to find
  // the length.
  std::vector<unsigned short> units(text.begin(), text.end());
  units.push_back(0);
  return CXString(units.data());
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search moves on by one character after each hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(AssetCollectionText, TheFormFollowsTheKindsOfTheAssets) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAsset> first = world.file("first.tif"), second = world.file("second.tif");
    EXPECT_EQ("", textOf(collectionOf(world, {})));
    // Files alone give bare paths joined by a line feed, with none after the last.
    EXPECT_EQ(world.folder.path("first.tif") + "\n" + world.folder.path("second.tif"),
              textOf(collectionOf(world, {first, second})));

    CInterfacePtr<CAsset> page = urlAsset(world, "page.html"), other = urlAsset(world, "other.html");
    // A single URL asset is written as its plain address; a second one is enough to change the
    // form to XML.
    EXPECT_EQ("http://host/page.html", textOf(collectionOf(world, {page})));
    const std::string urls = textOf(collectionOf(world, {page, other}));
    // rfind with position 0 can match only at the very start, so 0 means that the text begins with
    // the XML declaration.
    EXPECT_EQ(0u, urls.rfind("<?xml", 0)) << "two URL assets give a reference list";
    EXPECT_EQ(2u, countOf(urls, "<ns1:list>"));

    // One asset that is no plain file is enough to turn the whole collection into a reference
    // list, the file included.
    const std::string mixed = textOf(collectionOf(world, {first, world.member()}));
    EXPECT_EQ(0u, mixed.rfind("<?xml", 0));
    EXPECT_EQ(2u, countOf(mixed, "<ns1:list>")) << mixed;
    // The five records are 2 + 2 + 1 over the three levels.
    EXPECT_EQ(5u, countOf(mixed, "<ns1:record>")) << "a level of two parts, then levels of two parts and one";

    // The expected text comes from the member's own reference, made with the same "Photos"
    // argument that textOf passes, so the test does not fix the XML itself.
    CInterfacePtr<CAsset> member = world.member();
    CInterfacePtr<CAssetReference> reference;
    CXString xml;
    ASSERT_EQ(1, member->newAssetReference(CXString("Photos"), &reference));
    ASSERT_EQ(1, reference->getAsXML(&xml));
    EXPECT_EQ(utf8Of(xml), textOf(collectionOf(world, {member}))) << "one member: the XML form of its reference";
  });
}

TEST(AssetCollectionText, AReferenceListReadsBackInDocumentOrder) {
  inResolutionWorld([](ResolutionWorld& world) {
    // The member stands before the file on purpose: a reader that sorted the entries or took plain
    // files first would change the order checked below.
    const std::string text = textOf(collectionOf(world, {world.member(), world.file("first.tif")}));
    CInterfacePtr<CCustomAssetCollection> read;
    ASSERT_EQ(1, CCustomAssetCollection::newObject(world.session, CXString("Photos"), unitsOf(text), &read))
        << takeError();
    EXPECT_EQ((std::vector<std::string>{"member.txt", "first.tif"}), namesOf(read));
    // Writing the collection again must give the very same text, so nothing is lost on the way
    // through.
    EXPECT_EQ(text, textOf(read));

    // One member that cannot be reached fails the whole read. The pointer still holds the
    // collection of the first read at this point and must come back empty, so no partial
    // collection is handed out.
    world.members.reachable = false;
    EXPECT_EQ(0, CCustomAssetCollection::newObject(world.session, CXString("Photos"), unitsOf(text), &read));
    EXPECT_FALSE(read);
    EXPECT_EQ(2008u, takeError());
  });
}

TEST(AssetCollectionText, PathListsAreCutAtTheirFirstCarriageReturnOrElseLineFeed) {
  inResolutionWorld([](ResolutionWorld& world) {
    const std::string a = world.folder.path("a"), b = world.folder.path("b"), c = world.folder.path("c");
    struct tCase {
      std::string text;
      bool reads;
      std::vector<std::string> asked;  // the paths handed to asset creation
    };
    // The first case has a carriage return, so that is the separator, and the path asked for after
    // it is empty, which fails the read. In the second case the line feed comes earlier but does
    // not cut, since a carriage return follows later: it stays inside the first path. The third
    // has no carriage return, so line feeds cut, and the one at the end adds no empty path. An
    // empty text asks for nothing and reads as an empty collection.
    const tCase cases[] = {
        {a + "\r\n" + b, false, {a, ""}},
        {a + "\nb\r" + c, true, {a + "\nb", c}},
        {a + "\n" + b + "\n", true, {a, b}},
        {"", true, {}},
    };
    for (const tCase& each : cases) {
      // The same manager serves all the cases, so the paths recorded for the last one have to go
      // first.
      world.managers.manager.nativePaths.clear();
      CInterfacePtr<CCustomAssetCollection> read;
      EXPECT_EQ(each.reads, bool(CCustomAssetCollection::newObject(world.session, CXString("Photos"),
                                                                   unitsOf(each.text), &read)))
          << each.text;
      EXPECT_EQ(each.asked, world.managers.manager.nativePaths) << each.text;
      if (each.reads) {
        EXPECT_EQ(each.asked.size(), namesOf(read).size()) << each.text;
      }
      // Takes the error that a failing case leaves, without checking which one it is.
      takeError();
    }
  });
}

TEST(AssetCollectionIterators, ACustomIteratorWalksTheAssetsOfItsMaking) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CCustomAssetCollection> collection = collectionOf(world, {world.file("first.tif")});
    CInterfacePtr<CAssetCollection::CIterator> before, after;
    // This iterator is made while the collection holds one asset, and the add below must not reach
    // it.
    ASSERT_EQ(1, collection->iterator(&before));
    ASSERT_EQ(1, collection->add(world.file("second.tif")));
    ASSERT_EQ(1, collection->iterator(&after));
    int seen = 0;
    // The loop uses raw pointers; before and after keep the iterators alive meanwhile.
    for (CAssetCollection::CIterator* iterator : {before.operator->(), after.operator->()}) {
      int count = 0;
      while (iterator->hasNext()) {
        CInterfacePtr<CAsset> asset;
        ASSERT_EQ(1, iterator->next(&asset));
        ++count;
      }
      CInterfacePtr<CAsset> past;
      EXPECT_EQ(0, iterator->next(&past));
      takeError();
      // Puts the two counts side by side as digits: 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. A shared
      // live list would give 22.
      seen = seen * 10 + count;
    }
    EXPECT_EQ(12, seen) << "one asset before the add, two after";
  });
}

TEST(AssetCollectionIterators, AContainersIteratorGivesOnlyContainedAssetsEachAfterHasNext) {
  inResolutionWorld([](ResolutionWorld& world) {
    world.folder.makeFolder("box");
    world.folder.writeFile("box/one.tif", "1");
    world.folder.writeFile("box/two.tif", "2");
    CInterfacePtr<CAsset> box = world.open(world.folder.path("box"));
    CInterfacePtr<IAssetAccess> container;
    // Used here to get at the folder's access, which the collection takes as its container.
    ASSERT_EQ(1, box->checkConsistency(nullptr, &container));
    CInterfacePtr<CAssetParserAssetCollection> contents;
    ASSERT_EQ(1, CAssetParserAssetCollection::newObject(world.session, CXString("Photos"), container, &contents));
    EXPECT_EQ((std::vector<std::string>{"one.tif", "two.tif"}), namesOf(contents))
        << "the folder's other relation is passed over";

    CInterfacePtr<CAssetCollection::CIterator> iterator;
    CInterfacePtr<CAsset> asset;
    ASSERT_EQ(1, contents->iterator(&iterator));
    // One hasNext pays for one next. The second next fails although "two.tif" is still to come,
    // because only hasNext moves on to the next contained asset.
    ASSERT_EQ(1, iterator->hasNext());
    EXPECT_EQ(1, iterator->next(&asset));
    EXPECT_EQ(0, iterator->next(&asset));
    EXPECT_EQ(kNoNextAsset, takeError()) << "next never asks the parser";
    // After close the iterator fails with another error than before: it has lost what it walks,
    // where earlier it merely had no asset ready.
    EXPECT_EQ(1, contents->close());
    EXPECT_EQ(0, iterator->hasNext());
    EXPECT_EQ(0, iterator->next(&asset));
    EXPECT_EQ(kMissingMember, takeError()) << "close resets the iterators";
  });
}

TEST(AssetCollectionIterators, AnAccessListIteratorWantsHasNextFirst) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<IAssetAccessCollection2> list;
    ASSERT_EQ(1, CAssetCollection2::newObject(&list));
    for (const char* name : {"first.tif", "second.tif"}) {
      CInterfacePtr<IAssetAccess> access;
      world.file(name)->checkConsistency(nullptr, &access);
      ASSERT_EQ(kcomSuccess, list->append(access));
    }
    CInterfacePtr<IAssetAccessCollection> source;
    ASSERT_EQ(kcomSuccess, list->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&source)));
    CInterfacePtr<CIAssetAccessCollectionAssetCollection> assets;
    ASSERT_EQ(1, CIAssetAccessCollectionAssetCollection::newObject(world.session, CXString("Photos"), source, &assets));
    CInterfacePtr<CAssetCollection::CIterator> iterator;
    CInterfacePtr<CAsset> asset;
    ASSERT_EQ(1, assets->iterator(&iterator));
    // The list holds two assets, yet next fails, since no hasNext has prepared one.
    EXPECT_EQ(0, iterator->next(&asset));
    EXPECT_EQ(kNoNextAsset, takeError());
    // namesOf and textOf each walk the collection from its start, so the failed next above costs
    // no entry.
    EXPECT_EQ((std::vector<std::string>{"first.tif", "second.tif"}), namesOf(assets));
    EXPECT_EQ(world.folder.path("first.tif") + "\n" + world.folder.path("second.tif"), textOf(assets));
  });
}

TEST(AssetAccessCollections, TheListsViewsShareOneListAndFailPastTheEnd) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<IAssetAccessCollection2> list;
    ASSERT_EQ(1, CAssetCollection2::newObject(&list));
    CInterfacePtr<IAssetAccess> first, second, got;
    world.file("first.tif")->checkConsistency(nullptr, &first);
    world.file("second.tif")->checkConsistency(nullptr, &second);
    CInterfacePtr<IAssetAccessRecordItemMap> map;
    // A second interface of the same object. Appending once through each of the two shows that
    // both write to one list.
    ASSERT_EQ(kcomSuccess, list->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&map)));
    ASSERT_EQ(kcomSuccess, list->append(first));
    ASSERT_EQ(kcomSuccess, map->append(second, nullptr));
    // A pointer that is never followed. It only has to differ from null, so that the null below
    // proves that get wrote the item.
    CItem* item = reinterpret_cast<CItem*>(1);
    ASSERT_EQ(kcomSuccess, map->get(0, &got, &item));
    EXPECT_EQ(first.operator->(), got.operator->());
    EXPECT_EQ(nullptr, item) << "appended without item";
    // Index 2 equals the count and -1 lies before the start; both must fail.
    EXPECT_EQ(kcomFailure, map->get(2, &got, &item));
    EXPECT_EQ(kcomFailure, list->get(-1, &got));
    // Removing the first entry moves the second down to index 0. The count is then 1, which makes
    // index 1 the first invalid one further below.
    EXPECT_EQ(kcomSuccess, list->removeAt(0));
    int count = 0;
    ASSERT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(1, count);
    ASSERT_EQ(kcomSuccess, list->get(0, &got));
    EXPECT_EQ(second.operator->(), got.operator->());
    EXPECT_EQ(kcomFailure, list->removeAt(1));
    // Emptied through the map and counted through the list, again to show that they share their
    // entries.
    EXPECT_EQ(kcomSuccess, map->removeAll());
    ASSERT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(0, count);
  });
}

TEST(AssetAccessCollections, AFileListMakesANewAccessAtEveryCall) {
  inResolutionWorld([](ResolutionWorld& world) {
    CFileAssetCollection* const files = new CFileAssetCollection(world.env());
    const osFileSpec path(CXString(world.folder.writeFile("first.tif", "1").c_str()));
    ASSERT_EQ(kcomSuccess, files->addFile(&path));
    CInterfacePtr<IAssetAccessCollection> list;
    ASSERT_EQ(kcomSuccess, files->ExternalQueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&list)));
    // Gives up the reference the object was created with. The list pointer took its own just
    // before, so the order matters: released first, the object would be gone before the interface
    // was asked for.
    files->ExternalRelease();
    unsigned count = 0;
    CInterfacePtr<IAssetAccess> one, two;
    ASSERT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(1u, count);
    ASSERT_EQ(kcomSuccess, list->get(0, &one));
    ASSERT_EQ(kcomSuccess, list->get(0, &two));
    // Both accesses are alive at once, so different addresses mean different objects and not one
    // address used again.
    EXPECT_NE(one.operator->(), two.operator->());
    EXPECT_EQ("first.tif", nameInContainer(one));
    // The count serves as an index here: with one file, 1 is the first past the end.
    EXPECT_EQ(kcomFailure, list->get(count, &one));
  });
}

}  // namespace
