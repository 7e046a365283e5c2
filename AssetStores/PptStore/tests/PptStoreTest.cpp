// The slide store as the asset-store manager meets it, created through the
// component registry from the built module: its interfaces, constant
// answers and field table; the parser over presentations that are files,
// entries of a container and damaged files; the fields of slides (the
// almost-unique ID from a ZIP entry's path or from the creation time, the
// modification ID, the page number, the document name) and the category
// of presentations and slides, also from eight threads at once; references,
// empty accesses and browsing.

#include <sys/stat.h>

#include "IAssetRef.h"
#include "IFieldSupport.h"
#include "PptStoreTestSupport.h"
#include "SlideReferences.h"

namespace {

// Midnight of a day, and times of that day.
constexpr u32 kDay = 20000u * 86400u;
// Seconds on the scale of kDay: at(10, 5) is kDay + 36000 + 300. Tests that depend on the hour
// being dropped compare such values within this one day.
constexpr u32 at(u32 hours, u32 minutes, u32 seconds = 0) { return kDay + hours * 3600 + minutes * 60 + seconds; }

// String 103 of the plug-in's resources.
constexpr char kPresentations[] = "Presentations";

// True for a file or a folder alike, and false whenever stat fails, whatever the reason.
bool exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// Adds two helpers to the plug-in fixture: one asks the store for an interface, the other reads
// the information of each slide into a record of its own.
class PptStoreTest : public PptPlugInTest {
 protected:
  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    // If the store lacks the interface, the failure is recorded here and a null pointer goes back
    // to the caller.
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }
  // The records of the slides of `presentation`, in slide order.
  std::vector<std::unique_ptr<CategoryRecording>> slideRecords(IAssetAccess* presentation) {
    // Held by pointer, so a record keeps its address while the vector grows.
    std::vector<std::unique_ptr<CategoryRecording>> records;
    for (const tAssetRef& slide : slidesOf(presentation)) {
      // Added before the reading, so records[i] belongs to slide i even when a reading fails.
      records.push_back(std::make_unique<CategoryRecording>());
      EXPECT_EQ(kcomSuccess, store->readAssetInformation(slide, records.back().get()));
    }
    return records;
  }
};

TEST_F(PptStoreTest, AnswersItsEightInterfacesAsOneObjectAndItsPlugInConstants) {
  const _GUID parts[] = {IID_IPlugInModule,  IID_IFieldSupport, IID_IFieldSupport2,     IID_IFieldSupport3,
                         IID_IFieldSupport4, IID_IAssetStore,   IID_IAssetStoreInAsset, IID_IAssetStoreInAsset2};
  // By the rules of COM, one object gives the same IUnknown pointer through each of its
  // interfaces, so these pointers can be compared for identity where others cannot.
  const CInterfacePtr<IUnknown> identity = part<IUnknown>(IID_IUnknown);
  for (const _GUID& iid : parts) {
    CInterfacePtr<IUnknown> back;
    // The pointer for iid is held as an IUnknown, which every COM interface begins with, and is
    // then asked for the object's identity.
    ASSERT_EQ(kcomSuccess, part<IUnknown>(iid)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
  }
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(IID_IPlugInModule);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(0, &name));
  EXPECT_EQ("PowerPoint Slides", takeText(name));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  // Starts at 7 so that the 0 below proves the call wrote it.
  int changed = 7;
  EXPECT_EQ(1, plugIn->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(1, plugIn->hasSetup());
  CTestUnknown stranger;
  EXPECT_EQ(kcomNoInterface, plugIn->initialize(&stranger, nullptr));

  int can = 0;
  EXPECT_EQ(kcomSuccess, part<IAssetStoreInAsset2>(IID_IAssetStoreInAsset2)->canWriteAsset(&can));
  EXPECT_EQ(1, can);
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(PptStoreTest, TheFieldTableHasItsTenRowsInOrder) {
  const struct {
    const _GUID& field;
    unsigned type, flags, interpretation;
  } rows[] = {
      {g_fidAssetName, 0, 0x22E, 0},           {g_fidAlmostUniqueAssetID, 2, 0x2A, 0},
      {g_fidAssetDataSize, 2, 0x2A, 4},        {g_fidAssetDataSize64Bit, 9, 0x2A, 4},
      {g_fidPageNumber, 2, 0x02, 0},           {g_fidDocumentName, 0, 0x2A, 0},
      {g_fidAssetCreationDate, 4, 0x28, 0},    {g_fidAssetModificationDate, 4, 0x28, 0},
      {g_fidAssetModificationID, 0, 0x2A, 0},  {g_fidCategories, 0, 0x55, 0},
  };
  // The field table is spread over three interfaces: the first gives the count, the IDs and the
  // types, the second the flags and the third the interpretation. Only the ID is fetched by index;
  // the rest is asked for by field ID.
  const CInterfacePtr<IFieldSupport> fields = part<IFieldSupport>(IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = part<IFieldSupport2>(IID_IFieldSupport2);
  const CInterfacePtr<IFieldSupport4> meanings = part<IFieldSupport4>(IID_IFieldSupport4);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // Stops the test when the counts differ, which keeps the index below within rows.
  ASSERT_EQ(std::size(rows), count);
  for (unsigned index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    _GUID field = NULL_GUID;
    // 99 is in no row, so an answer that was not written cannot pass as a match.
    unsigned type = 99, flag = 99, interpretation = 99;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(index, &field));
    EXPECT_EQ(rows[index].field, field);
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(kcomSuccess, meanings->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(rows[index].type, type);
    EXPECT_EQ(rows[index].flags, flag);
    EXPECT_EQ(rows[index].interpretation, interpretation);
  }
}

TEST_F(PptStoreTest, TheParserListsEachSlideOnceWithContainsAndThenAnswersOne) {
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(file("deck.ppt", presentation), &parser));
  // The slides come in the order of the presentation and not by ID: 300 is on page 1, before 256
  // and 257.
  const CSlide expected[] = {{300, 1}, {256, 2}, {257, 3}};
  for (const CSlide& slide : expected) {
    tAssetRef access;
    _GUID relation = NULL_GUID;
    ASSERT_EQ(kcomSuccess, parser->getNextRelatedAsset(&access, &relation));
    EXPECT_EQ(ID_AssetRelationContains, relation);
    EXPECT_EQ(slide, slideOf(access));
  }
  // Reading past the end has to be repeatable: both calls answer 1 and give no access. The
  // relation may be null when the caller does not want it.
  for (int twice = 0; twice < 2; ++twice) {
    tAssetRef past;
    EXPECT_EQ(1, parser->getNextRelatedAsset(&past, nullptr));
    EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(past));
  }
  EXPECT_EQ(0, manager.copies) << "a file is read where it is";

  // A presentation without slides is still a presentation: it gets a parser, which is at its end
  // from the first call.
  CInterfacePtr<IAssetParser> empty;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(file("empty.ppt", presentationFile(slidesWithIds({}))), &empty));
  tAssetRef none;
  EXPECT_EQ(1, empty->getNextRelatedAsset(&none, nullptr));
}

TEST_F(PptStoreTest, WhatIsNoPresentationOrCannotBeReadGetsNoParser) {
  const tAssetRef deck = file("deck.ppt", presentation);
  const std::vector<tAssetRef> slides = slidesOf(deck);
  // The table below uses slides[0], so the test must stop here if the slides are missing.
  ASSERT_EQ(3u, slides.size());
  const struct {
    const char* what;
    tAssetRef container;
    tResultCode answer;
  } cases[] = {
      {"a slide", slides[0], kcomNotImplemented},
      {"a text named like a presentation", file("notes.ppt", "just some text, not a presentation"),
       kcomNotImplemented},
      {"a cut presentation", file("cut.ppt", presentation.substr(0, 700)), kcomFailure},
      {"no asset", tAssetRef(), kcomNotImplemented},
  };
  // The two refusals differ on purpose of the caller: plain text under a presentation's name gives
  // kcomNotImplemented, while the first 700 bytes of a real one give kcomFailure. No parser is
  // handed out in either case.
  for (const auto& c : cases) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(c.answer, inAsset->openAssetParser(c.container, &parser)) << c.what;
    EXPECT_EQ(nullptr, static_cast<IAssetParser*>(parser)) << c.what;
  }
  CategoryRecording record;
  // Reading the information of a damaged file still succeeds; the slide fields are just left out.
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(file("cut2.ppt", presentation.substr(0, 700)), &record));
  EXPECT_FALSE(record.has(g_fidAssetName)) << "a damaged file gets no slide fields";
}

TEST_F(PptStoreTest, AnEntryWithoutAPathIsReadFromACopyThatGoesWithTheParser) {
  // Given no ZIP path, the entry has no place on disk that the parser could read, so the manager
  // is asked for one copy.
  CPresentationEntry entry("deck.ppt", presentation, at(10, 5), at(11, 0));
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(&entry, &parser));
  EXPECT_EQ(1, manager.copies);
  ASSERT_FALSE(manager.lastCopy.empty());
  // The copy has to last as long as the parser, which is still to read from it.
  EXPECT_TRUE(exists(manager.lastCopy));
  tAssetRef first;
  ASSERT_EQ(kcomSuccess, parser->getNextRelatedAsset(&first, nullptr));
  EXPECT_EQ(CSlide(300, 1), slideOf(first));
  // The access is released first and the parser after it; once neither is left, the copy must be
  // gone from the disk.
  first = nullptr;
  parser = nullptr;
  EXPECT_FALSE(exists(manager.lastCopy)) << manager.lastCopy;
}

// The almost-unique ID is the host's base plus the slide ID: a ZIP entry's
// path hash (of either sign) or the creation time without its hour.
TEST_F(PptStoreTest, TheAlmostUniqueIDComesFromTheEntryPathOrTheCreationMinute) {
  const struct {
    const char* zipPath;
    u32 created;
    u32 base;
  } cases[] = {
      {"decks/deck.ppt", at(10, 5), 2980851636u},
      {"Pr\xC3\xA4sentationen/\xC3\x9C"
       "bersicht f\xC3\xBCr alle Abteilungen 2026.ppt",
       at(10, 5), 254764468u},
      {"", at(10, 5, 30), at(0, 5, 30)},
      {"", at(13, 5, 30), at(0, 5, 30)},
      {"", at(23, 59, 59), at(0, 59, 59)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zipPath) + " " + std::to_string(c.created));
    // The modification time is the same in all cases, so the ID can depend only on the path or on
    // the creation time.
    CPresentationEntry entry("deck.ppt", presentation, c.created, at(12, 0), c.zipPath);
    const auto records = slideRecords(&entry);
    ASSERT_EQ(3u, records.size());
    const u32 ids[] = {300, 256, 257};
    // For a file created at 10:05:30 the hour is dropped, leaving kDay + 330, and slide 300 gets
    // kDay + 630. Created at 13:05:30 it gets the same ID.
    for (size_t index = 0; index < 3; ++index) {
      // The sum can exceed the range of a signed 32-bit integer, as 2980851636 + 300 does, so both
      // sides are compared as unsigned values.
      EXPECT_EQ(c.base + ids[index], u32(records[index]->integer(g_fidAlmostUniqueAssetID)));
    }
  }
}

TEST_F(PptStoreTest, ASlideGetsItsNamePageDatesAndDocumentNameButNoSizeWithoutTheApplication) {
  // The two times differ so that exchanged creation and modification dates would be noticed.
  CPresentationEntry entry("deck.ppt", presentation, at(10, 5), at(11, 20));
  const auto records = slideRecords(&entry);
  ASSERT_EQ(3u, records.size());
  for (int index = 0; index < 3; ++index) {
    CategoryRecording& record = *records[index];
    SCOPED_TRACE(index);
    // Pages are counted from 1 while the index starts at 0, so the first record is "Slide 1 of
    // deck.ppt".
    EXPECT_EQ("Slide " + std::to_string(index + 1) + " of deck.ppt", record.string(g_fidAssetName));
    EXPECT_EQ(index + 1, record.integer(g_fidPageNumber));
    EXPECT_EQ("deck.ppt", record.string(g_fidDocumentName));
    EXPECT_EQ(at(10, 5), record.date(g_fidAssetCreationDate));
    EXPECT_EQ(at(11, 20), record.date(g_fidAssetModificationDate));
    EXPECT_TRUE(record.has(g_fidAssetModificationID));
    EXPECT_FALSE(record.has(g_fidAssetDataSize)) << "the slide file needs the application";
    EXPECT_FALSE(record.has(g_fidAssetDataSize64Bit));
    // The category is a path with a colon between parent and child, here the name from the
    // resources and then the document.
    EXPECT_EQ(std::string(kPresentations) + ":deck.ppt", record.category());
  }
  EXPECT_EQ(0u, takeError()) << "no error is left behind";
}

TEST_F(PptStoreTest, ModificationsWholeHoursApartInOneDayShareTheirModificationID) {
  // Name, content and creation time are fixed, so two IDs can differ only through the modification
  // time.
  const auto idOf = [&](u32 modified) {
    CPresentationEntry entry("deck.ppt", presentation, at(1, 0), modified);
    const auto records = slideRecords(&entry);
    return records.empty() ? std::string("<none>") : records[0]->string(g_fidAssetModificationID);
  };
  // 10:20:05 and 11:20:05 share their minutes and seconds, and with the hour dropped they give the
  // same ID.
  EXPECT_EQ(idOf(at(10, 20, 5)), idOf(at(11, 20, 5)));
  EXPECT_EQ(idOf(at(0, 20, 5)), idOf(at(23, 20, 5)));
  EXPECT_NE(idOf(at(10, 20, 5)), idOf(at(10, 21, 5)));
  // The same time one day later gives another ID, so only the hour is dropped and not the day.
  EXPECT_NE(idOf(at(10, 20, 5)), idOf(at(10, 20, 5) + 86400));
}

TEST_F(PptStoreTest, APresentationOfAnotherStoreGetsPageZeroAndItsCategoryOnly) {
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(file("deck.ppt", presentation), &record));
  EXPECT_EQ(0, record.integer(g_fidPageNumber));
  EXPECT_EQ(std::string(kPresentations) + ":deck.ppt", record.category());
  // Page number and category make two values; the exact count shows that no name, date or size was
  // added for the whole file.
  EXPECT_EQ(2u, record.countValues());
  CategoryRecording text;
  // Recognition goes by content: the reading succeeds for plain text named .ppt but adds nothing.
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(file("notes.ppt", "plain text"), &text));
  EXPECT_EQ(0u, text.countValues()) << "a file that only looks like a presentation by its name";
}

// Eight threads read the slides of one presentation into one record.
TEST_F(PptStoreTest, EightThreadsCatalogingOnePresentationMakeItsCategoryOnce) {
  const std::vector<tAssetRef> slides =
      slidesOf(file("deck.ppt", presentationFile(slidesWithIds({256, 257, 258, 259, 260, 261, 262, 263}))));
  ASSERT_EQ(8u, slides.size());
  CategoryRecording record;
  // Every slide belongs to the same document and leads to the same category. If looking it up and
  // adding it were not one step, two threads could both find it missing and add it twice.
  readAllAtOnce(store, slides, &record);
  ASSERT_EQ(1u, record.categories().size());
  EXPECT_EQ(std::string(kPresentations) + ":deck.ppt", record.category());
}

TEST_F(PptStoreTest, ASlideReferenceIsMadeWithItsHostAndLoadedAgain) {
  const tAssetRef deck = file("deck.ppt", presentation);
  const std::vector<tAssetRef> slides = slidesOf(deck);
  ASSERT_EQ(3u, slides.size());
  CInterfacePtr<IAssetRef> ref;
  tAssetRef host;
  // A slide is found through its host, so the call gives two results: the reference to the slide
  // and the access of the presentation that contains it.
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(slides[1], &ref, &host));
  int same = 0;
  ASSERT_NE(nullptr, static_cast<IAssetAccess*>(host));
  EXPECT_EQ(kcomSuccess, host->isSameAsset(deck, &same));
  EXPECT_EQ(1, same);

  CInterfacePtr<IDataStream> saved;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&saved));
  ASSERT_EQ(kcomSuccess, ref->saveToStream(saved));
  // Saving leaves the stream positioned after the written data, so it has to go back to the start
  // before loading.
  ASSERT_EQ(kcomSuccess, saved->setPos(0));
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(saved, &loaded));
  tAssetRef resolved;
  // The host is supplied again when the reference is resolved, and slides[1] comes back as ID 256
  // on page 2.
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, deck, &resolved));
  EXPECT_EQ(CSlide(256, 2), slideOf(resolved));

  CInterfacePtr<IAssetRef> none;
  tAssetRef noHost;
  EXPECT_NE(kcomSuccess, inAsset->createAssetRef(deck, &none, &noHost)) << "a file is no slide";
  EXPECT_EQ(nullptr, static_cast<IAssetRef*>(none));
  CInterfacePtr<IAssetRef> unread;
  EXPECT_NE(kcomSuccess, store->createAssetRefFromStream(memoryStreamOf("no pack"), &unread));
  EXPECT_EQ(nullptr, static_cast<IAssetRef*>(unread));
  // The store's own createAssetRef has no result for a host, and it refuses even a slide that the
  // call on inAsset accepts.
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(slides[1], &none));
}

TEST_F(PptStoreTest, OnlySlideAccessesAreMadeEmpty) {
  tAssetRef empty;
  // A new empty access is a slide access with ID 0 and page 0.
  ASSERT_EQ(kcomSuccess, store->createAssetAccess(IID_IPowerPointAssetAccess, 0, &empty));
  EXPECT_EQ(CSlide(0, 0), slideOf(empty));
  for (const _GUID& kind : {IID_IAssetAccess, IID_IUnixFileAssetAccess, NULL_GUID}) {
    tAssetRef other;
    EXPECT_EQ(kcomNoInterface, store->createAssetAccess(kind, 0, &other));
    EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(other));
  }
}

TEST_F(PptStoreTest, BrowsingShowsNoChooserAndOtherwiseGivesTheWholePresentation) {
  const tAssetRef deck = file("deck.ppt", presentation);
  const struct {
    unsigned flags;
    tResultCode answer;
  } cases[] = {{0x2, kcomNotImplemented}, {0x6, kcomNotImplemented}, {0x4, kcomNotImplemented}, {0, kcomSuccess},
               {0x1, kcomSuccess}};
  // Flags 2, 4 and 6 are answered with kcomNotImplemented, while 0 and 1 succeed without asking
  // and give the pair -1, -1 for the whole presentation.
  for (const auto& c : cases) {
    int cancelled = 7;
    tAssetRef chosen;
    EXPECT_EQ(c.answer, inAsset->browseForAsset(c.flags, nullptr, deck, &cancelled, &chosen)) << c.flags;
    // Written on the refused calls too: a refusal is not reported as a cancellation by the user.
    EXPECT_EQ(0, cancelled);
    // After a refusal slideOf is expected to give 99, 99, a pair that no slide of this deck has.
    EXPECT_EQ(c.answer == kcomSuccess ? CSlide(-1, -1) : CSlide(99, 99), slideOf(chosen)) << c.flags;
  }
  int cancelled = 0;
  tAssetRef chosen;
  // The same flag over an intact deck gives kcomNotImplemented, so the slides are read before the
  // chooser is refused, and a damaged file is reported as such.
  EXPECT_EQ(kcomFailure,
            inAsset->browseForAsset(0x2, nullptr, file("cut.ppt", presentation.substr(0, 700)), &cancelled, &chosen))
      << "the slide list of a damaged file cannot be had";
  EXPECT_EQ(kcomSuccess, inAsset->canBrowseForAsset(0, deck));
  // A slide contains nothing to browse, so it gets 1 where its presentation gets kcomSuccess.
  EXPECT_EQ(1, inAsset->canBrowseForAsset(0, slidesOf(deck)[0]));
}

}  // namespace
