// The shared fixture of the pack side-car bridges' tests
// (MetadataBridgeTestSupport.h).

#include "MetadataBridgeTestSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// A child process that runs `write` once the parent reads its start from
// the pipe; the child's pid.
pid_t startWriter(const std::function<void()>& write, int* started) {
  // The pipe is the start signal: the child writes one byte to ready[1] and the parent blocks
  // reading ready[0], so this function returns with the child already running and about to call
  // `write`.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  // The child works on its own copy of the parent's memory and leaves through _exit, so the
  // parent's exit handlers, static destructors and buffered output are not run or flushed a second
  // time.
  if (child == 0) {
    close(ready[0]);
    const char go = 'g';
    if (::write(ready[1], &go, 1) != 1) _exit(2);
    write();
    _exit(0);
  }
  // The parent drops its write end before reading: if the child dies without sending its byte, the
  // read then sees end of file and `started` becomes 0 instead of the read blocking for good.
  close(ready[1]);
  char go = 0;
  *started = child > 0 && ::read(ready[0], &go, 1) == 1;
  close(ready[0]);
  return child;
}

}  // namespace

// Read whole through the stream buffer: a character at a time, a side-car
// of some hundred kilobytes took the killed-write cases most of their time.
std::string contentOf(const std::string& path) {
  // A file that cannot be opened gives "", the same as an empty one; a caller that must tell them
  // apart asks exists().
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

mode_t currentUmask() {
  // Read from /proc because umask() can tell the mask only by setting another one for the whole
  // process.
  std::ifstream status("/proc/self/status");
  std::string line;
  // The digits are octal: "Umask:\t0022" leaves "\t0022" after the six characters, stoul skips the
  // tab and gives 022.
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

std::string textOf(IAssetInformation* tag) {
  unsigned short* units = nullptr;
  // A failed read and a null text both count as no caption, while an empty caption that is set
  // comes back as "".
  if (tag->getFieldStringValue(kBridgeTestCaption, &units) != kcomSuccess || !units) return "<none>";
  const std::string text = CXString(units).getUTF8String();
  uStringDispose(units);
  return text;
}

MetadataBridgeTest::MetadataBridgeTest(const _GUID& bridge, const char* modulePath, const _GUID& writeOptionKey)
    : m_bridge(bridge), m_options(writeOptionKey) {
  m_storeModules.push_back(POSIX_FILE_STORE_MODULE);
  m_storeModules.push_back(modulePath);
}

void MetadataBridgeTest::withBridge(const std::function<void()>& body) {
  // The name "Photos" has to match the one the manager is asked for below.
  withSession({{"Photos", {}, {}, tModuleStates{{m_bridge, 1}}, {}, {}}}, false, [&](tSession& s) {
    ASSERT_EQ(1, xStringInit());
    m_manager = s.manager("Photos");
    ASSERT_TRUE(m_manager);
    ASSERT_EQ(kcomSuccess, m_manager->getModule(m_bridge, &m_plugIn)) << takeError();
    ASSERT_TRUE(m_plugIn);
    ASSERT_EQ(kcomSuccess, m_plugIn->initialize(m_manager, &m_options)) << takeError();
    query(m_plugIn, IID_IAssetMetadata, m_metadata);
    // Asked for directly and not through query(), which would fail the test of a bridge that
    // refuses this interface.
    m_plugIn->QueryInterface(IID_IAssetMetadata2, reinterpret_cast<void**>(&m_metadata2));
    query(m_plugIn, IID_IExternalMetadata, m_external);
    query(m_plugIn, IID_IAssetStore, m_store);
    const CInterfacePtr<IDatabaseClient> client = newLocalCatalog();
    ASSERT_TRUE(client);
    // Set before addCatalogFields, as addField reaches the catalog's fields through m_table.
    m_table = engineTableOf(client);
    addCatalogFields(client);
    ASSERT_EQ(1, CCatalog::newObject(client, &m_catalog)) << takeError();
    ASSERT_EQ(1, m_catalog->newRecordItemCollection(1, &m_records)) << takeError();
    body();
    // These members outlive the session, so they are let go here in the reverse order of their
    // making, the manager last, while the session and the string library are still up. A pointer
    // added to the set-up above needs its line here too.
    m_records = nullptr;
    m_catalog = nullptr;
    m_table = nullptr;
    m_store = nullptr;
    m_external = nullptr;
    m_metadata2 = nullptr;
    m_metadata = nullptr;
    m_plugIn = nullptr;
    m_manager = nullptr;
    xStringExit();
  });
}

CInterfacePtr<IAssetAccess> MetadataBridgeTest::asset(const std::string& path) {
  CInterfacePtr<IAssetAccess> access;
  osFileSpec file(path.c_str());
  // A failure is recorded and a null pointer returned. The path may also name a folder, as the
  // category check uses it.
  EXPECT_EQ(kcomSuccess, m_manager->createNativeFileAssetAccess(&file, &access)) << takeError();
  return access;
}

CInterfacePtr<IAssetInformation> MetadataBridgeTest::newTag(const char* caption) {
  CInterfacePtr<CItem> item;
  CInterfacePtr<IAssetInformation> tag;
  // Every call adds a record of its own, always under the name "photo.jpg" whatever file the test
  // writes to, so a new tag carries no caption from an earlier one.
  EXPECT_EQ(1, m_records->getItemByID(addAsset(m_table, "photo.jpg"), &item)) << takeError();
  EXPECT_EQ(1, CCatalogerAssetTag::newObject(CXString(), CXString(), m_catalog, item, -1, kCatalogerAssetTagAdding,
                                             nullptr, nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)))
      << takeError();
  if (!tag) return tag;
  CInterfacePtr<IAssetInformationSrc2> source;
  CInterfacePtr<IFieldSupport> own;
  // The tag's own field support is set as the source under the bridge's class id, so the values
  // set on the tag are the ones offered for that bridge.
  EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
  EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&own)));
  EXPECT_EQ(kcomSuccess, source->setInformationSource(m_bridge, own));
  // Null leaves the field unset, which readBack relies on: a caption found there afterwards can
  // only have come from the read.
  if (caption) {
    unsigned short* units = nullptr;
    EXPECT_EQ(1, CXString(caption).getNewUString(&units));
    EXPECT_EQ(kcomSuccess, tag->setFieldStringValue(kBridgeTestCaption, units)) << takeError();
    uStringDispose(units);
  }
  return tag;
}

tResultCode MetadataBridgeTest::write(IAssetAccess* asset, const char* caption, int recordID) {
  // The result is handed back unchecked, since some checks expect a failure; those callers clear
  // the pending error themselves with uerResetError.
  const CInterfacePtr<IAssetInformation> tag = newTag(caption);
  return m_manager->writeAssetInformationToMetadata(const_cast<char*>(kBridgeTestCatalog.data()),
                                                    unsigned(kBridgeTestCatalog.size()), recordID, tag, asset);
}

std::string MetadataBridgeTest::readBack(IAssetAccess* asset) {
  // A fresh object shares the manager and the options with m_plugIn but none of its state, so the
  // answer comes from the side-car and not from something the writing bridge remembers.
  CInterfacePtr<IPlugInModule> second;
  EXPECT_EQ(kcomSuccess, comregCreateInstance(&m_bridge, &IID_IPlugInModule, reinterpret_cast<void**>(&second)));
  if (!second) return "<no bridge>";
  EXPECT_EQ(kcomSuccess, second->initialize(m_manager, &m_options));
  CInterfacePtr<IAssetMetadata> metadata;
  query(second, IID_IAssetMetadata, metadata);
  const CInterfacePtr<IAssetInformation> tag = newTag(nullptr);
  EXPECT_EQ(kcomSuccess, metadata->readAssetInformation(asset, const_cast<char*>(kBridgeTestCatalog.data()),
                                                        unsigned(kBridgeTestCatalog.size()), kBridgeTestRecordID, tag));
  return textOf(tag);
}

void MetadataBridgeTest::addCatalogFields(IDatabaseClient*) {
  addField(kBridgeTestCaption, kFieldTypeString, "Caption", getModuleDefaultLanguage());
}

void MetadataBridgeTest::addField(const _GUID& id, unsigned type, const char* name, unsigned language) {
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, m_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  // The table hands out the short ID first; the field is created under it, and only then can the
  // global ID and the name be attached to it.
  unsigned shortID = 0;
  tFieldType fieldType;
  fieldType.type = type;
  if (type == kFieldTypeStringEnum) fieldType.qualifier = CXString("Colours");
  ASSERT_EQ(kcomSuccess, m_table->makeNewFieldID(&shortID)) << takeError();
  ASSERT_EQ(kcomSuccess, m_table->createField(shortID, CXString(id), fieldType)) << takeError();
  ASSERT_EQ(kcomSuccess, properties->setGlobalID(shortID, id)) << takeError();
  // `language` matters only here; without a name the field is known by its global ID alone.
  if (name) {
    ASSERT_EQ(kcomSuccess, properties->setExternalName(shortID, CXString(name), language));
  }
}

void MetadataBridgeTest::expectTheInterfaces(const std::vector<const _GUID*>& answered,
                                             const std::vector<const _GUID*>& refused) {
  for (const _GUID* iid : answered) {
    // A new pointer for each interface, so that the reference gained is released before the next
    // one is asked for.
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomSuccess, m_plugIn->QueryInterface(*iid, reinterpret_cast<void**>(&part)))
        << CXString(*iid).getUTF8String();
  }
  for (const _GUID* iid : refused) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomNoInterface, m_plugIn->QueryInterface(*iid, reinterpret_cast<void**>(&part)))
        << CXString(*iid).getUTF8String();
  }
}

void MetadataBridgeTest::expectItsOwnFiles(const std::vector<std::pair<std::string, int>>& files) {
  for (const auto& [path, own] : files) {
    const CInterfacePtr<IAssetAccess> file = asset(m_folder.path(path));
    // Neither 0 nor 1, so a call that succeeds without setting its result is caught by the
    // comparison.
    int is = 5;
    EXPECT_EQ(kcomSuccess, m_external->isExternalMetadata(file, &is)) << path;
    EXPECT_EQ(own, is) << path;
    // For an own file (1) this expects kcomFailure and error 8, for another (0) kcomSuccess and
    // error 0.
    EXPECT_EQ(own ? kcomFailure : kcomSuccess, m_store->readAssetInformation(file, nullptr)) << path;
    unsigned number = 0;
    uerGetError_func(&number, 0, nullptr, __FILE__, __LINE__);
    EXPECT_EQ(own ? 8u : 0u, number) << path;
    // Clears the error 8 of an own file, which would otherwise still be pending when the next file
    // expects 0.
    uerResetError();
  }
}

void MetadataBridgeTest::expectTheWriteOptionDecidesWhatIsCreatedAndChanged(
    const std::string& ending, const std::function<bool(const std::string&)>& isWhole,
    std::optional<int> storedForNone) {
  // Option 1 creates and changes, 0 or none changes only what exists, and 2 does neither: with 2,
  // an existing side-car keeps "Old" and a missing one stays missing.
  const struct {
    std::optional<int> option;
    bool existing;
    bool sideCarAfter;
    std::string caption;
  } cases[] = {
      {std::nullopt, false, false, "<none>"},
      {0, false, false, "<none>"},
      {1, false, true, "New"},
      {2, false, false, "<none>"},
      {std::nullopt, true, true, "New"},
      {0, true, true, "New"},
      {2, true, true, "Old"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(round);
    // Each case has its own photo, photo0.jpg to photo6.jpg, so no side-car is carried over from
    // the case before.
    const std::string name = "photo" + std::to_string(round++) + ".jpg";
    const std::string sideCarPath = m_folder.path(name + ending);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile(name, "jpeg"));
    if (c.existing) {
      // Only option 1 makes a side-car, so the existing one is prepared with it, whatever option
      // the case itself is about.
      m_options.setWriteOption(1);
      ASSERT_EQ(kcomSuccess, write(photo, "Old")) << takeError();
    }
    // Removes the value used for the preparation; a case without an option must start with no
    // value at all, or the check of what the bridge stores back would find the 1 set above.
    m_options.integers.clear();
    if (c.option) m_options.setWriteOption(*c.option);
    const std::string before = contentOf(sideCarPath);
    EXPECT_EQ(kcomSuccess, write(photo, "New")) << takeError();
    // An option that was set must come through the write unchanged.
    EXPECT_EQ(c.option ? c.option : storedForNone, m_options.writeOption());
    EXPECT_EQ(c.sideCarAfter, exists(sideCarPath));
    if (!c.sideCarAfter) continue;
    EXPECT_TRUE(isWhole(sideCarPath));
    EXPECT_EQ(c.caption, readBack(photo));
    if (c.caption == "Old") {
      // Compares bytes and not just the caption, so a rewrite of the same values would show as
      // well.
      EXPECT_EQ(before, contentOf(sideCarPath));
    }
  }
}

void MetadataBridgeTest::expectANewSideCarTakesTheUmaskAndTheAssetsOwner(const std::string& ending) {
  m_options.setWriteOption(1);
  // Mode 0600 differs from what a usual umask gives: with 022 the side-car must be 0666 & ~022 =
  // 0644, so one that copied the photo's mode would fail.
  const std::string photoPath = m_folder.writeFile("owned.jpg", "jpeg", 0600);
  ASSERT_EQ(kcomSuccess, write(asset(photoPath), "Harbour")) << takeError();
  struct stat photo, sideCar;
  ASSERT_EQ(0, stat(photoPath.c_str(), &photo));
  ASSERT_EQ(0, stat(m_folder.path("owned.jpg" + ending).c_str(), &sideCar));
  // The mask 07777 takes the file type bits out of st_mode, leaving permissions and the set-ID and
  // sticky bits.
  EXPECT_EQ(mode_t(0666) & ~currentUmask(), sideCar.st_mode & 07777);
  EXPECT_EQ(photo.st_uid, sideCar.st_uid);
  EXPECT_EQ(photo.st_gid, sideCar.st_gid);
}

void MetadataBridgeTest::expectABrokenSideCarIsReadAsNothingAndNeverWrittenOver(
    const std::string& ending, const std::vector<std::string>& contents) {
  // With the option that permits the most, a refused write can be put down to the broken content
  // and not to the option.
  m_options.setWriteOption(1);
  int round = 0;
  for (const std::string& content : contents) {
    SCOPED_TRACE(round);
    const std::string name = "broken" + std::to_string(round++) + ".jpg";
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile(name, "jpeg"));
    m_folder.writeFile(name + ending, content);
    EXPECT_EQ("<none>", readBack(photo));
    EXPECT_EQ(kcomFailure, write(photo, "New"));
    uerResetError();
    CInterfacePtr<IPack> references;
    EXPECT_EQ(kcomFailure, m_metadata2->getRecordReferences(photo, &references));
    EXPECT_EQ(kcomFailure, m_metadata2->removeRecordReference(const_cast<char*>(kBridgeTestCatalog.data()),
                                                              unsigned(kBridgeTestCatalog.size()), kBridgeTestRecordID,
                                                              nullptr, photo));
    uerResetError();
    // Checked after the read, the write, the listing and the removal, so a change by any of the
    // four is caught.
    EXPECT_EQ(content, contentOf(m_folder.path(name + ending)));
  }
}

void MetadataBridgeTest::expectCategoriesMapToNoFolderAndAreWrittenOnlyIntoAGivenOne(const std::string& name,
                                                                                     const std::string& broken) {
  m_options.setWriteOption(1);
  void* const reference = const_cast<char*>(kBridgeTestCatalog.data());
  const unsigned length = unsigned(kBridgeTestCatalog.size());
  EXPECT_EQ(kcomSuccess, m_metadata2->readCategoryInformation(reference, length, 3, nullptr));
  EXPECT_EQ(kcomSuccess, m_metadata2->writeCategoryInformation(reference, length, 3, nullptr));
  EXPECT_EQ(kcomSuccess, m_metadata2->removeCategoryReference(reference, length, 3, nullptr));
  // Holds only while the test folder is still empty, so these three calls come before the first
  // writeFile.
  EXPECT_EQ(std::vector<std::string>{}, m_folder.names());

  m_folder.writeFile(name, broken);
  const CInterfacePtr<IAssetAccess> folder = asset(m_folder.root());
  EXPECT_EQ(kcomFailure, m_metadata2->writeCategoryInformationTo(reference, length, 3, nullptr, folder));
  uerResetError();
  EXPECT_EQ(broken, contentOf(m_folder.path(name)));
  // Now with the file gone and option 2, the same call has to succeed while making nothing.
  m_options.setWriteOption(2);
  std::filesystem::remove(m_folder.path(name));
  EXPECT_EQ(kcomSuccess, m_metadata2->writeCategoryInformationTo(reference, length, 3, nullptr, folder));
  EXPECT_FALSE(exists(m_folder.path(name)));
}

void MetadataBridgeTest::expectAKilledWriteLeavesTheOldOrTheNewPack(
    const std::string& sideCarName, const std::function<bool(const std::string&)>& isWhole) {
  m_options.setWriteOption(1);
  const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
  // The length makes a write last long enough for kills to land inside it, and the two letters
  // make a mixed content visible.
  const std::string oldCaption(300000, 'o'), newCaption(300000, 'n');
  ASSERT_EQ(kcomSuccess, write(photo, oldCaption.c_str())) << takeError();
  // Made once, before any fork: each child writes from its own copy of the tag, so the parent's
  // stays as it is for all rounds.
  const CInterfacePtr<IAssetInformation> tag = newTag(newCaption.c_str());
  const auto writeNew = [&] {
    m_manager->writeAssetInformationToMetadata(const_cast<char*>(kBridgeTestCatalog.data()),
                                               unsigned(kBridgeTestCatalog.size()), kBridgeTestRecordID, tag, photo);
  };
  // How long a whole write takes here: the file is replaced near its end,
  // so the kills are spread from a quarter of it to a little beyond, most
  // of them in its second half.
  int started = 0;
  // One write left to finish gives the time scale for the kills; it includes the fork, so it is
  // slightly longer than the write itself.
  const auto begin = std::chrono::steady_clock::now();
  pid_t child = startWriter(writeNew, &started);
  ASSERT_TRUE(started);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  const auto whole = std::chrono::steady_clock::now() - begin;
  // Shows that the child's write really reaches the side-car, without which the rounds below would
  // prove nothing.
  ASSERT_EQ("nnn", readBack(photo).substr(0, 3));
  ASSERT_EQ(kcomSuccess, write(photo, oldCaption.c_str())) << takeError();

  constexpr int kRounds = 200;
  int killed = 0;
  // The side-car contents read back so far. A read through a second bridge
  // depends on the side-car's bytes alone (a killed writer's temporary
  // file is a hidden name beside it, which no read opens), so a content
  // seen before reads as it did then: only a content not seen yet is read
  // back. A sound write leaves two contents in all, the old and the new,
  // and the reads of the long caption no longer take most of the case's
  // time.
  std::set<std::string> readBefore;
  for (int round = 0; round < kRounds; ++round) {
    child = startWriter(writeNew, &started);
    ASSERT_TRUE(started);
    // If a whole write takes 200 ms, round 0 sleeps 50 ms, round 100 sleeps 50 + 85 = 135 ms and
    // round 199 about 219 ms. The product is formed before the division, as durations count in
    // whole ticks.
    std::this_thread::sleep_for(whole / 4 + whole * round * 17 / (20 * kRounds));
    // A child that has already finished is still unreaped, so its pid cannot have passed to
    // another process; the signal then does nothing.
    kill(child, SIGKILL);
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Late rounds may find the write complete and the child gone by _exit(0); those are not
    // counted.
    if (WIFSIGNALED(status)) ++killed;
    if (!readBefore.insert(contentOf(m_folder.path(sideCarName))).second) continue;
    const std::string caption = readBack(photo);
    ASSERT_TRUE(caption == oldCaption || caption == newCaption) << "round " << round;
    ASSERT_TRUE(isWhole(m_folder.path(sideCarName))) << "round " << round;
  }
  // If no kill landed during a write, the rounds have tested nothing, so that counts as a failure.
  EXPECT_GT(killed, 0);
  // The old and the new file, each read back once.
  EXPECT_LE(readBefore.size(), 2u) << readBefore.size();
}
