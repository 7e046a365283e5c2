// References to attachments as the store makes and loads them: their
// display, the stream form that a new reference loads again, resolving
// inside the message passed as host (the first of equal names, 8-bit name
// bytes that outlive a change of letter case, hosts that are no e-mail
// message), and packs that are damaged, mistyped or miss their keys.

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "MsgStoreTestSupport.h"
#include "TestStreams.h"
#include "upkPack.h"

namespace msg_store_test {

// The stream form of a record pack holding what `fill` puts.
template <class Fill>
std::string packBytes(Fill fill) {
  // The pack belongs to this function: `fill` only puts items into it, and it is disposed of once
  // its bytes are in the stream.
  unsigned char** pack = nullptr;
  EXPECT_TRUE(upkNewRec(&pack));
  fill(pack);
  MemoryStream stream;
  EXPECT_TRUE(CPackUtils::writePackToDataStream(pack, &stream));
  upkDispose(pack);
  return stream.bytes;
}

// Most significant byte first, whatever the machine's order: 5 becomes 0, 0, 0, 5.
std::string be32(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// A zero byte before each character is right for ASCII only. The braces matter: std::string{0, c}
// is a string of two bytes, whereas parentheses would mean zero copies of `c`.
std::string utf16BE(const std::string& ascii) {
  std::string units;
  for (char c : ascii) units += std::string{0, c};
  return units;
}

// One stored item: length, key, type, data, zero bytes up to 4.
std::string item(const char* key, const char* type, const std::string& data) {
  // The length leaves out the padding. For "a.txt" in UTF-16 it says 10 and two zero bytes follow;
  // the outer % 4 keeps data that already fits, such as 8 bytes, from getting four more.
  return be32(u32(data.size())) + key + type + data + std::string((4 - data.size() % 4) % 4, '\0');
}

class OutlookMsgAssetRef : public MsgStoreFixture {
 protected:
  // Drops the host that createAssetRef also hands out; tests that check the host call it directly.
  CInterfacePtr<IAssetRef> refOf(IAssetAccess* attachment) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef host;
    EXPECT_EQ(kcomSuccess, inAsset->createAssetRef(attachment, &ref, &host));
    return ref;
  }
  // A new reference loaded from what `ref` saves.
  CInterfacePtr<IAssetRef> reloaded(IAssetRef* ref) {
    MemoryStream saved;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&saved));
    // Rewinds so that loading starts at the first saved byte.
    saved.setPos(0);
    CInterfacePtr<IAssetRef> loaded;
    EXPECT_EQ(kcomSuccess, store->createAssetRefFromStream(&saved, &loaded));
    return loaded;
  }
  // Leaves the result unchecked on purpose of its callers: for refused bytes they test the
  // returned pointer for null.
  CInterfacePtr<IAssetRef> loadedFrom(const std::string& bytes) {
    MemoryStream stream;
    stream.bytes = bytes;
    CInterfacePtr<IAssetRef> loaded;
    store->createAssetRefFromStream(&stream, &loaded);
    return loaded;
  }
  // Both strings go through takeText, which disposes of them, so the store name is taken on
  // failure too. "<failed>" tells a refused call from a name that came back null.
  static std::pair<std::string, std::string> displayOf(IAssetRef* ref) {
    unsigned short *name = nullptr, *storeName = nullptr;
    if (ref->getDisplayString(&name, &storeName) != kcomSuccess) return {"<failed>", takeText(storeName)};
    return {takeText(name), takeText(storeName)};
  }
};

TEST_F(OutlookMsgAssetRef, AReferenceNamesItsAttachmentAndHandsOutTheMessage) {
  const tAccessRef message = file("Weekly.msg", messageOf({named(u"Budget.xls", "cells")}));
  const std::vector<tAccessRef> found = attachmentsOf(message);
  ASSERT_EQ(1u, found.size());
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(found[0], &ref, &host));
  EXPECT_EQ(static_cast<IAssetAccess*>(message), static_cast<IAssetAccess*>(host));
  const auto display = displayOf(ref);
  EXPECT_EQ("Budget.xls", display.first);
  EXPECT_EQ(kLabel, display.second);
  // Saving and loading must keep all that the display needs, as the loaded reference sees neither
  // the attachment nor the message.
  EXPECT_EQ(display, displayOf(reloaded(ref)));
  _GUID classID = {};
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&classID));
  EXPECT_TRUE(classID == CLSID_MsgStore);
  int same = 0;
  EXPECT_EQ(kcomNotImplemented, ref->isSameAsset(ref, tAssetResolvingMode(0), &same));
  IAssetRef* plain = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(found[0], &plain));

  CInterfacePtr<IAssetRef> none;
  tAccessRef noHost;
  // The access of a file is not an attachment, so there is no message to hand out; both results
  // must stay null.
  EXPECT_EQ(kcomFailure, inAsset->createAssetRef(message, &none, &noHost)) << "the message file itself";
  EXPECT_FALSE(none);
  EXPECT_FALSE(noHost);
}

TEST_F(OutlookMsgAssetRef, ResolvingFindsTheFirstOfEqualNamesInTheGivenMessage) {
  // The data tells the attachments apart where the names cannot: the last two are both same.txt
  // but hold "1" and "2".
  const tAccessRef message =
      file("twice.msg", messageOf({named(u"other.txt", "0"), named(u"same.txt", "1"), named(u"same.txt", "2")}));
  const std::vector<tAccessRef> found = attachmentsOf(message);
  ASSERT_EQ(3u, found.size());
  // A reference made from either twin resolves to "1": it finds its attachment by name, not by
  // position, and takes the first match.
  for (size_t index : {1u, 2u}) {
    tAccessRef resolved;
    ASSERT_EQ(kcomSuccess, reloaded(refOf(found[index]))->getAccess(0, message, &resolved));
    EXPECT_EQ("1", dataOf(resolved)) << index;
  }
  // The same reference resolves in a copy of the message elsewhere.
  const tAccessRef copy = file("twice.msg", TestFolder::read(folder.path("twice.msg")), "copy");
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, refOf(found[0])->getAccess(0, copy, &resolved));
  EXPECT_EQ("0", dataOf(resolved));
}

// The attachment's text name changed its letter case between two versions
// of the message; the 8-bit bytes of one of its names did not.
TEST_F(OutlookMsgAssetRef, ANameThatChangedCaseIsFoundByItsUnchangedBytes) {
  // The attachment values follow the member order: data, long name, short bytes, short name, long
  // bytes. In the first two rows the text name changes case while one 8-bit name stays; in the
  // last both change, and since letter case counts, nothing matches.
  const struct {
    const char* name;
    tAttachment before, after;
    bool found;
  } rows[] = {
      {"same short-name bytes", {"v1", u"Report.pdf", "REPORT.PDF", u"", ""}, {"v2", u"report.PDF", "REPORT.PDF", u"", ""},
       true},
      {"same long-name bytes", {"v1", u"", "", u"Plan.doc", "Plan.doc"}, {"v2", u"", "", u"PLAN.DOC", "Plan.doc"}, true},
      {"every form changed", {"v1", u"Report.pdf", "REPORT.PDF", u"", ""}, {"v2", u"report.PDF", "report.pdf", u"", ""},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The extra attachment in front puts the wanted one at index 1, so an answer that simply took
    // the first would return "x" and fail.
    const std::vector<tAccessRef> before = attachmentsOf(file("v1.msg", messageOf({named(u"x", "x"), row.before})));
    ASSERT_EQ(2u, before.size());
    const CInterfacePtr<IAssetRef> ref = reloaded(refOf(before[1]));
    tAccessRef resolved;
    const tResultCode result = ref->getAccess(0, file("v2.msg", messageOf({named(u"x", "x"), row.after})), &resolved);
    EXPECT_EQ(row.found ? kcomSuccess : kcomFailure, result);
    EXPECT_EQ(row.found ? "v2" : "<none>", resolved ? dataOf(resolved) : "<none>");
  }
}

TEST_F(OutlookMsgAssetRef, AHostThatIsNoEMailMessageResolvesNothing) {
  const std::vector<tAccessRef> found = attachmentsOf(file("a.msg", messageOf({named(u"a.txt", "A")})));
  ASSERT_EQ(1u, found.size());
  const CInterfacePtr<IAssetRef> ref = refOf(found[0]);
  // The contact holds the same a.txt, so the name would match; its class alone must keep it from
  // resolving.
  for (const std::string& bytes : {messageOf({named(u"a.txt", "A")}, u"IPM.Contact"), std::string("plain text")}) {
    tAccessRef resolved;
    EXPECT_EQ(kcomFailure, ref->getAccess(0, file("host.msg", bytes), &resolved));
    EXPECT_FALSE(resolved);
  }
  tAccessRef resolved;
  EXPECT_EQ(kcomFailure, ref->getAccess(0, nullptr, &resolved));
}

TEST_F(OutlookMsgAssetRef, DamagedOrIncompletePacksFailWithoutRecordingErrors) {
  const tAccessRef message = file("keys.msg", messageOf({named(u"a.txt", "A")}));
  const std::string name = item("ANam", "UChr", utf16BE("a.txt"));
  // `loads` separates two kinds of trouble. A readable record with a missing or mistyped name
  // loads but resolves nothing, while a pack whose structure is wrong, such as an item claiming
  // 4000 bytes where 10 follow, gives no reference at all.
  const struct {
    const char* name;
    std::string bytes;
    bool loads;
  } rows[] = {
      {"no name", std::string("reco") + be32(1) + item("AscN", "Byte", "A.TXT"), true},
      {"the name as a number", packBytes([](unsigned char** pack) { upkRecPutLong(pack, "ANam"_4cc, 5); }), true},
      {"an empty record", std::string("reco") + be32(0), true},
      {"a name longer than the pack", std::string("reco") + be32(1) + be32(4000) + "ANamUChr" + utf16BE("a.txt"), false},
      {"a list", std::string("list") + be32(1) + be32(2) + "UChr" + utf16BE("a") + std::string(2, '\0'), false},
      {"too short", "reco", false},
      {"nothing", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CInterfacePtr<IAssetRef> ref = loadedFrom(row.bytes);
    // Cleared after loading, so the number read below can only come from resolving.
    uerResetError();
    EXPECT_EQ(row.loads, bool(ref));
    if (!ref) continue;
    tAccessRef resolved;
    EXPECT_EQ(kcomFailure, ref->getAccess(0, message, &resolved));
    EXPECT_FALSE(resolved);
    // Starts at 1 so that the 0 has to be written by uerGetError.
    unsigned number = 1;
    uerGetError(&number);
    EXPECT_EQ(0u, number);
    EXPECT_EQ("<failed>", displayOf(ref).first);
  }
  tAccessRef resolved;
  // A good pack after a refused one: the reference keeps what it had.
  const CInterfacePtr<IAssetRef> good = loadedFrom(std::string("reco") + be32(1) + name);
  ASSERT_TRUE(good);
  MemoryStream junk;
  junk.bytes = "junk";
  // A failed load must not clear the reference first: the name from the good pack still finds
  // a.txt afterwards.
  EXPECT_EQ(kcomFailure, good->loadFromStream(&junk));
  ASSERT_EQ(kcomSuccess, good->getAccess(0, message, &resolved));
  EXPECT_EQ("A", dataOf(resolved));
}

}  // namespace msg_store_test
