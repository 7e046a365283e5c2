// The store plug-in as the asset-store manager meets it: created through
// the component registry from the built module, its constant answers and
// field table, the fields of attachments (name, almost-unique ID, dates,
// sizes) and the categories of messages and attachments, also of a message
// attached to a message and from eight threads at once.

#include "IAssetStoreMgr.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "MsgStoreTestSupport.h"
#include "TestUnknown.h"

namespace msg_store_test {

// A host answering only `iid` (an asset-store manager as far as a plug-in
// asks, or a stranger).
class Host final : public CTestCounted<IUnknown> {
 public:
  explicit Host(const _GUID& iid) : CTestCounted(iid) {}

 private:
  // The hosts are locals of a test, so the last release must not delete them.
  void released(u32) override {}
};

class MsgStoreTest : public MsgStoreFixture {
 protected:
  // Asks the store object itself, so each part comes from the one instance the fixture made. The
  // check is an EXPECT because gtest's ASSERT macros need a function returning void.
  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }
  // The record of `access`.
  void read(IAssetAccess* access, CategoryRecording* record) {
    // A failed ASSERT leaves only this helper; the calling test runs on and checks whatever the
    // record holds by then.
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(access, record));
  }
};

// COM identity: asked for IUnknown, each interface of an object must give the same pointer. The
// test goes from the store to each part and back, so a part implemented by a separate object with
// its own IUnknown would fail here.
TEST_F(MsgStoreTest, AnswersItsSevenInterfacesAsOneObject) {
  const _GUID parts[] = {IID_IPlugInModule,  IID_IFieldSupport, IID_IFieldSupport2,    IID_IFieldSupport3,
                         IID_IFieldSupport4, IID_IAssetStore,   IID_IAssetStoreInAsset};
  const CInterfacePtr<IUnknown> identity = part<IUnknown>(IID_IUnknown);
  for (const _GUID& iid : parts) {
    CInterfacePtr<IUnknown> back;
    ASSERT_EQ(kcomSuccess, part<IUnknown>(iid)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    // The casts compare the raw pointers, which is what identity means in COM.
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
  }
}

TEST_F(MsgStoreTest, PlugInAnswersAndItsNameFromTheResources) {
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(IID_IPlugInModule);
  // Two hosts that differ only in the interface they answer: the first is accepted, the second is
  // turned down with kcomNoInterface, and a null host gives the more general kcomFailure.
  Host manager(IID_IAssetStoreMgr), stranger(IID_IAssetStore);
  EXPECT_EQ(kcomSuccess, plugIn->initialize(&manager, nullptr));
  EXPECT_EQ(kcomNoInterface, plugIn->initialize(&stranger, nullptr));
  EXPECT_EQ(kcomFailure, plugIn->initialize(nullptr, nullptr));
  unsigned version = 0;
  EXPECT_EQ(kcomNotImplemented, plugIn->getVersion(&version));
  EXPECT_EQ(kcomSuccess, plugIn->showAboutDialog());
  EXPECT_EQ(1, plugIn->hasSetup());
  int changed = 0;
  EXPECT_EQ(kcomNotImplemented, plugIn->showSetupDialog(&changed));
  // Both languages must give the same English name; the trace text tells which one failed.
  for (const unsigned language : {1u, 7u}) {
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, plugIn->getUIName(language, &name));
    EXPECT_EQ("Outlook Message Store", takeText(name)) << "language " << language;
  }
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(MsgStoreTest, StoreConstantsAndWhatItDoesNotProvide) {
  // Starts at 9 so that the expected 0 proves the call wrote its answer; `can` starts at 5 below
  // for the same reason.
  unsigned count = 9;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&count));
  EXPECT_EQ(0u, count);
  _GUID relation;
  EXPECT_EQ(kcomNotImplemented, store->getIndSupportedRelation(0, &relation));
  IAssetAccess* access = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
  EXPECT_EQ(kcomNotImplemented, store->createTempAssetAccess(nullptr, IID_IUnixFileAssetAccess, &access));
  EXPECT_EQ(kcomNotImplemented, store->browseForAsset(0, nullptr, &access));
  // The can-calls answer yes although the matching browse calls are not implemented. The test pins
  // both halves, so changing one side alone shows up here.
  EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(1, store->canBrowseForMultipleAssets(0));
  int can = 5;
  EXPECT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(nullptr, &can));
  EXPECT_EQ(0, can);
  EXPECT_EQ(kcomNotImplemented, store->writeAssetInformation(nullptr, nullptr));
  int stop = 0;
  IAssetAccessCollection* assets = nullptr;
  EXPECT_EQ(kcomNotImplemented, inAsset->browseForAsset(0, nullptr, nullptr, &stop, &access));
  EXPECT_EQ(kcomNotImplemented, inAsset->browseForMultipleAssets(0, nullptr, nullptr, &stop, &assets));
  EXPECT_EQ(1, inAsset->canBrowseForAsset(0, nullptr));
  EXPECT_EQ(1, inAsset->canBrowseForMultipleAssets(0, nullptr));
}

TEST_F(MsgStoreTest, TheFieldTableHasItsEightRowsInOrder) {
  // Each row holds the field, its type, its flags and its interpretation. Order matters because
  // getIndFieldID is checked by position, while the other three calls look a field up by the ID
  // just returned.
  const struct {
    const _GUID* field;
    unsigned type, flags, interpretation;
  } rows[] = {
      {&g_fidAssetName, 0, 558, 0},          {&g_fidAlmostUniqueAssetID, 2, 42, 0},
      {&g_fidAssetCreationDate, 4, 40, 0},   {&g_fidAssetModificationDate, 4, 40, 0},
      {&g_fidAssetModificationID, 0, 42, 0}, {&g_fidCategories, 0, 85, 0},
      {&g_fidAssetDataSize64Bit, 9, 42, 4},  {&g_fidAssetDataSize, 2, 42, 4},
  };
  const CInterfacePtr<IFieldSupport> fields = part<IFieldSupport>(IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = part<IFieldSupport2>(IID_IFieldSupport2);
  const CInterfacePtr<IFieldSupport4> meanings = part<IFieldSupport4>(IID_IFieldSupport4);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // Has to stop the test on a mismatch, since the loop below runs to the store's count and indexes
  // `rows` with it.
  ASSERT_EQ(std::size(rows), count);
  for (unsigned index = 0; index < count; ++index) {
    _GUID field;
    // Start values that no row expects, so a call that succeeds without writing its result is
    // still noticed.
    unsigned type = 99, flag = 0, interpretation = 99;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(index, &field));
    EXPECT_TRUE(field == *rows[index].field) << index;
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(kcomSuccess, meanings->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(rows[index].type, type) << index;
    EXPECT_EQ(rows[index].flags, flag) << index;
    EXPECT_EQ(rows[index].interpretation, interpretation) << index;
  }
}

TEST_F(MsgStoreTest, AnAttachmentGetsItsNameDatesSizesAndItsMessagesCategory) {
  // The size is a round number the two size fields can be checked against. The ID does not depend
  // on it: the next test expects the same 221180470 for the same two names with one byte of data.
  const std::string data(7000, 'p');
  const tAccessRef message = file("Weekly.msg", messageOf({named(u"a.pdf", data)}));
  unsigned created = 0, modified = 0;
  // The message's own dates are the expected ones, because an attachment is to report the dates of
  // the file it sits in.
  ASSERT_EQ(kcomSuccess, message->getAssetDates(&created, &modified));
  // Runs once with and once without the 64-bit value: with `wide` false the 64-bit size must read
  // 0 while the 32-bit size still reads 7000.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    CategoryRecording record(wide);
    read(attachmentsOf(message).at(0), &record);
    EXPECT_EQ("a.pdf", record.string(g_fidAssetName));
    EXPECT_EQ(221180470, record.integer(g_fidAlmostUniqueAssetID));
    EXPECT_EQ(created, record.date(g_fidAssetCreationDate));
    EXPECT_EQ(modified, record.date(g_fidAssetModificationDate));
    // The modification ID is the modification date written as text, so the two fields change
    // together.
    EXPECT_EQ(CXString(modified).getUTF8String(), record.string(g_fidAssetModificationID));
    EXPECT_EQ(7000, record.integer(g_fidAssetDataSize));
    EXPECT_EQ(wide ? 7000 : 0, record.wide(g_fidAssetDataSize64Bit));
    EXPECT_EQ(std::string(kLabel) + ":Weekly.msg", record.category());
  }
}

// The hash runs over the host's name and then the attachment's, UTF-16
// units taken as signed and the product wrapping at 32 bits.
TEST_F(MsgStoreTest, TheAlmostUniqueIDDiffersAcrossMessagesAndRepeats) {
  // The second row changes only the message's name and the third only the attachment's, so each
  // must move the hash. The third starts with U+FF21, which as a signed 16-bit unit is 65313 -
  // 65536 = -223; an unsigned reading would give a different sum.
  const struct {
    const char* message;
    std::u16string name;
    int hash;
  } rows[] = {
      {"Weekly.msg", u"a.pdf", 221180470},
      {"Other.msg", u"a.pdf", -174919114},
      {"Weekly.msg", u"\uff21 long name for wrap.pdf", -1987663562},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    const std::string path = folder.writeFile(row.message, messageOf({named(row.name, "x")}));
    // The second round opens the same path through a new access, so the ID has to come from the
    // names and not from the access object.
    for (int time = 0; time < 2; ++time) {
      CategoryRecording record;
      read(attachmentsOf(accessOf(path)).at(0), &record);
      EXPECT_EQ(row.hash, record.integer(g_fidAlmostUniqueAssetID));
    }
  }
  // A record that refuses one field must still get the others: the ID is absent, yet the name
  // arrives.
  CategoryRecording refusing;
  refusing.refused.insert(CXString(g_fidAlmostUniqueAssetID).getUTF8String());
  read(attachmentsOf(file("Weekly.msg", messageOf({named(u"a.pdf", "x")}))).at(0), &refusing);
  EXPECT_FALSE(refusing.has(g_fidAlmostUniqueAssetID));
  EXPECT_EQ("a.pdf", refusing.string(g_fidAssetName));
}

TEST_F(MsgStoreTest, AMessageAndEachAttachmentShareOneCategoryMadeOnce) {
  const tAccessRef message = file("Weekly.msg", messageOf({named(u"a.txt", "A"), named(u"b.txt", "B")}));
  // One record serves the message and both attachments, so a category made a second time would
  // show in the final count.
  CategoryRecording record;
  read(message, &record);
  EXPECT_EQ(std::string(kLabel) + ":Weekly.msg", record.category());
  // Must be checked before the attachments are read into the same record, since they add values of
  // their own.
  EXPECT_EQ(1u, record.countValues()) << "a message gets its category only";
  for (const tAccessRef& attachment : attachmentsOf(message)) {
    read(attachment, &record);
    EXPECT_EQ(std::string(kLabel) + ":Weekly.msg", record.category());
  }
  EXPECT_EQ(1u, record.categories().size());
}

TEST_F(MsgStoreTest, AnAttachmentOfAnAttachedMessageLandsOneLevelDeeper) {
  // The inner message is a complete file used as attachment data, so the outer attachment can be
  // opened as a message in its turn.
  const std::string inner = messageOf({named(u"deep.txt", "deep")});
  const tAccessRef outer = file("Weekly.msg", messageOf({named(u"Inner.msg", inner)}));
  const std::vector<tAccessRef> attached = attachmentsOf(outer);
  ASSERT_EQ(1u, attached.size());
  // Passes an attachment's access where a file's access usually goes; the parser has to read the
  // message through it.
  const std::vector<tAccessRef> deep = attachmentsOf(attached[0]);
  ASSERT_EQ(1u, deep.size());
  EXPECT_EQ("deep", dataOf(deep[0]));
  CategoryRecording record;
  read(attached[0], &record);
  EXPECT_EQ(std::string(kLabel) + ":Weekly.msg", record.category());
  read(deep[0], &record);
  // Each enclosing message adds one level after the label, so `deep` lands in Weekly.msg:Inner.msg
  // while the attached message itself stays in Weekly.msg.
  EXPECT_EQ(std::string(kLabel) + ":Weekly.msg:Inner.msg", record.category());
  // Its reference resolves inside the attached message.
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(deep[0], &ref, &host));
  // The host handed out is the very access the parser was opened on, the attached message, and not
  // the outer file.
  EXPECT_EQ(static_cast<IAssetAccess*>(attached[0]), static_cast<IAssetAccess*>(host));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, ref->getAccess(0, attached[0], &resolved));
  EXPECT_EQ("deep", dataOf(resolved));
}

TEST_F(MsgStoreTest, WhatIsNoEMailMessageIsNotFiled) {
  // Both rows use the file name other.msg, so the extension cannot decide. The contact is a
  // well-formed message with an attachment and differs from a filed one only in its class.
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"a contact", messageOf({named(u"a.txt", "A")}, u"IPM.Contact")},
      {"a text file", "plain"},
  };
  for (const auto& row : rows) {
    CategoryRecording record;
    read(file("other.msg", row.bytes), &record);
    EXPECT_EQ(0u, record.countValues()) << row.name;
    EXPECT_TRUE(record.categories().empty()) << row.name;
  }
  CategoryRecording record;
  // No asset at all counts as nothing to file and is a success, not an error.
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(nullptr, &record));
}

TEST_F(MsgStoreTest, ARefusedCategoriesFieldOrAnInformationWithoutCategoryListGetsNoCategory) {
  const tAccessRef attachment = attachmentsOf(file("x.msg", messageOf({named(u"a.txt", "A")}))).at(0);
  // Two ways to end up without a category: this record turns down the categories field, the other
  // offers no category list. In both cases no category may be left behind, and the remaining
  // fields are still filled in.
  CategoryRecording refusing;
  refusing.refused.insert(CXString(g_fidCategories).getUTF8String());
  read(attachment, &refusing);
  CategoryRecording listless;
  listless.offersCategories = false;
  read(attachment, &listless);
  for (CategoryRecording* record : {&refusing, &listless}) {
    EXPECT_FALSE(record->has(g_fidCategories));
    EXPECT_TRUE(record->categories().empty());
    EXPECT_EQ("a.txt", record->string(g_fidAssetName));
  }
}

// Eight threads read attachments of one message into one record at once.
TEST_F(MsgStoreTest, EightThreadsCatalogingOneMessageMakeItsCategoryOnce) {
  // Names run from part0.txt to part7.txt, giving each thread an attachment of its own while all
  // eight need the same category.
  std::vector<tAttachment> attachments;
  for (int index = 0; index < 8; ++index) {
    attachments.push_back(named(u"part" + std::u16string(1, char16_t(u'0' + index)) + u".txt", "x"));
  }
  const std::vector<tAccessRef> found = attachmentsOf(file("Weekly.msg", messageOf(attachments)));
  // Parsing is finished before the threads start, so only the reading of information runs side by
  // side.
  ASSERT_EQ(8u, found.size());
  CategoryRecording record;
  readAllAtOnce(store, found, &record);
  // Threads that each looked for the category and then created it without coordination could leave
  // up to eight entries; exactly one is allowed.
  ASSERT_EQ(1u, record.categories().size());
  EXPECT_EQ(std::string(kLabel) + ":Weekly.msg", record.category());
}

}  // namespace msg_store_test
