// The field-definition forms of the table protocol: who may see a field,
// and what older clients get.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IProgress.h"
#include "ITarget.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "tables/ProgressHelpers.h"
#include "tables/TableProtocol.h"

namespace {

// Builds field definitions as packs and checks what the table protocol's helpers make of them for
// a given user and client version, then runs a progress through both of its ends. definition()
// puts together an entry with just the parts a case needs, and viewKeysOf() the user and role IDs
// of the one who looks. The helpers answer 1 or 0 for whether they could do their work and hand
// the result out separately. The progress test joins the two ends by a target that calls the
// peer's sink directly, so a message has been handled when its send returns.
typedef CInterfacePtr<IPack> tPack;

tPack newRecordPack() {
  tPack pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// A definition of `fieldID` with field flags `flags`; `propertyFlags` < 0
// leaves 'fFlg' out, and `visibleTo` null leaves 'VRLs' out.
tPack definition(unsigned fieldID, int flags, int propertyFlags, const std::vector<const char*>* visibleTo) {
  // The field flags lie in the definition itself, the property flags and the visibility list one
  // level deeper in the additional properties. That inner pack is put in even when it stays empty,
  // because a definition without it counts as an error and not as unrestricted.
  tPack pack = newRecordPack();
  tPack properties = newRecordPack();
  EXPECT_EQ(kcomSuccess, pack->putLong(kgdbTPFieldIDKey, int(fieldID)));
  EXPECT_EQ(kcomSuccess, pack->putLong(kgdbTPIndexingKey, flags));
  if (propertyFlags >= 0) {
    EXPECT_EQ(kcomSuccess, properties->putLong(kgdbTPPropertyFlagsKey, propertyFlags));
  }
  // A null pointer and an empty vector are different cases: the first leaves the key out, the
  // second stores a list without entries.
  if (visibleTo) {
    tPack list;
    EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const char* id : *visibleTo) EXPECT_EQ(kcomSuccess, list->appendString(CXString(id)));
    EXPECT_EQ(kcomSuccess, properties->putPack(kgdbTPVisibleToKey, list));
  }
  EXPECT_EQ(kcomSuccess, pack->putPack(kgdbTPAdditionalPropertiesKey, properties));
  return pack;
}

CStdSet<CXString> viewKeysOf(const std::vector<const char*>& ids) {
  CStdSet<CXString> keys;
  for (const char* id : ids) keys.add(CXString(id));
  return keys;
}

int flagsOf(IPack* definition) {
  int flags = -1;
  EXPECT_EQ(kcomSuccess, definition->getLong(kgdbTPIndexingKey, &flags));
  return flags;
}

std::vector<unsigned> keysOf(IPack* pack) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  // The keys are kept in the pack's index order, so comparisons with the result check the order as
  // well as the content.
  std::vector<unsigned> keys(count);
  for (unsigned i = 0; i < count; ++i) EXPECT_EQ(kcomSuccess, pack->getIndKey(i, &keys[i]));
  return keys;
}

const std::vector<const char*> kAnnAndEditors = {"U:ann", "R:editors"};

TEST(TableProtocol, ARestrictedFieldIsSeenOnlyByTheUsersAndRolesItNames) {
  const std::vector<const char*> editors = {"R:editors"};
  const std::vector<const char*> bobFirst = {"U:bob", "U:ann"};
  const std::vector<const char*> nobody = {};
  // 0x2000 is the bit that restricts a field. 0x1000 has it clear, so the field stays visible
  // although a list is there; 0x2000 | 0x1 has it set beside another bit, so the list decides.
  const struct {
    const char* what;
    int propertyFlags;
    const std::vector<const char*>* visibleTo;
    int visible;
  } cases[] = {
      {"no property flags", -1, nullptr, 1},
      {"the restriction bit clear", 0x1000, &editors, 1},
      {"restricted without a list", 0x2000, nullptr, 0},
      {"restricted to an empty list", 0x2000, &nobody, 0},
      {"restricted to a role of the user", 0x2000 | 0x1, &editors, 1},
      {"restricted to the user after another", 0x2000, &bobFirst, 1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // 7 is neither of the two answers, so a result left unwritten cannot pass.
    int visible = 7;
    ASSERT_EQ(1, gdbIsVisibleField(viewKeysOf(kAnnAndEditors), definition(5, 0, each.propertyFlags, each.visibleTo),
                                   &visible))
        << takeError();
    EXPECT_EQ(each.visible, visible);
  }
  // The list names another user: the role's ID is needed to see it.
  const std::vector<const char*> bob = {"U:bob"};
  int visible = 7;
  ASSERT_EQ(1, gdbIsVisibleField(viewKeysOf({"U:ann"}), definition(5, 0, 0x2000, &editors), &visible));
  EXPECT_EQ(0, visible);
  // The reverse case: the user now brings both keys, but the list names neither of them.
  ASSERT_EQ(1, gdbIsVisibleField(viewKeysOf(kAnnAndEditors), definition(5, 0, 0x2000, &bob), &visible));
  EXPECT_EQ(0, visible);
}

TEST(TableProtocol, ADefinitionWithoutAdditionalPropertiesFailsTheTest) {
  tPack bare = newRecordPack();
  ASSERT_EQ(kcomSuccess, bare->putLong(kgdbTPIndexingKey, 0));
  int visible = 7;
  // Here the additional properties are absent, where the case "no property flags" above has them
  // empty and is visible. The helper answers 0, so a caller must look at the return value before
  // it uses `visible`.
  EXPECT_EQ(0, gdbIsVisibleField(viewKeysOf(kAnnAndEditors), bare, &visible));
  EXPECT_NE(0u, takeError());
}

// Hidden fields next to each other are all removed: the walk must not skip
// the entry that moves into a deleted one's place.
TEST(TableProtocol, EveryHiddenFieldIsRemovedAlsoWhenTheyAreAdjacent) {
  const std::vector<const char*> others = {"U:bob"};
  tPack all = newRecordPack();
  // Hidden entries stand at the start, in a pair, in a run of three and at the end. A walk that
  // stepped on after a deletion would delete 1 at index 0, go on at index 1 and so leave 2, which
  // had moved to index 0.
  const struct {
    unsigned id;
    bool hidden;
  } fields[] = {{1, true}, {2, true}, {3, false}, {4, true}, {5, true}, {6, true}, {7, false}, {8, true}};
  for (const auto& field : fields)
    ASSERT_EQ(kcomSuccess, all->putPack(field.id, definition(field.id, 0, field.hidden ? 0x2000 : 0, &others)));
  ASSERT_EQ(1, gdbRemoveHiddenFields(viewKeysOf(kAnnAndEditors), all)) << takeError();
  EXPECT_EQ((std::vector<unsigned>{3, 7}), keysOf(all));
}

// Flag 0x8 is cleared for every client before 8.1.0; before 8.0 the
// definitions come as a list, without the entry under 0xFFFFFFFF.
TEST(TableProtocol, OlderClientsGetTheirFormOfTheFieldDefinitions) {
  // A version holds its parts in single bytes: 0x00080009 is 8.0.9. 0x000800FF is the highest 8.0
  // version and 0x00080100 the first that gets the flags unchanged, so the two test both sides of
  // the boundary.
  const struct {
    const char* what;
    u32 version;
    unsigned type;
    std::vector<unsigned> keys;  // for the record form
    unsigned entries;
    int flagsOfFirst;
  } cases[] = {
      {"7.5", 0x00070500, "list"_4cc, {}, 2, 0x11},
      {"8.0.9", 0x00080009, "reco"_4cc, {3, 4, 0xFFFFFFFF}, 3, 0x11},
      {"8.0.255", 0x000800FF, "reco"_4cc, {3, 4, 0xFFFFFFFF}, 3, 0x11},
      {"8.1.0", 0x00080100, "reco"_4cc, {3, 4, 0xFFFFFFFF}, 3, 0x19},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // Built anew for each version, so a definition patched for one client cannot reach the next
    // case. Field 3 shows the patch, 0x19 without 0x8 being 0x11, and field 4 has nothing to
    // clear.
    tPack all = newRecordPack();
    ASSERT_EQ(kcomSuccess, all->putPack(3, definition(3, 0x19, -1, nullptr)));
    ASSERT_EQ(kcomSuccess, all->putPack(4, definition(4, 0x2, -1, nullptr)));
    ASSERT_EQ(kcomSuccess, all->putPack(0xFFFFFFFF, definition(0xFFFFFFFF, 0x8, -1, nullptr)));
    tPack reply;
    ASSERT_EQ(1, gdbFieldDefinitionsForClient(all, each.version, &reply)) << takeError();
    unsigned type = 0, entries = 0;
    ASSERT_EQ(kcomSuccess, reply->getType(&type));
    ASSERT_EQ(kcomSuccess, reply->countItems(&entries));
    EXPECT_EQ(each.type, type);
    EXPECT_EQ(each.entries, entries);
    tPack first;
    tPack last;
    // A list has no keys, so its entries are reached by index; two entries remain of the three put
    // in.
    if (type == "list"_4cc) {
      ASSERT_EQ(kcomSuccess, reply->getIndPack(0, &first));
      ASSERT_EQ(kcomSuccess, reply->getIndPack(1, &last));
      EXPECT_EQ(0x2, flagsOf(last));
    } else {
      EXPECT_EQ(each.keys, keysOf(reply));
      ASSERT_EQ(kcomSuccess, reply->getPack(3, &first));
    }
    EXPECT_EQ(each.flagsOfFirst, flagsOf(first));
  }
}

TEST(TableProtocol, APatchNeedsTheFieldFlags) {
  tPack bare = newRecordPack();
  int patched = 7;
  // The flags are needed only where there is something to patch: the same bare definition fails
  // for 7.0 but is left alone for 8.1, which answers 1 with `patched` 0.
  EXPECT_EQ(0, gdbPatchFieldDefinitionForClient(bare, 0x00070000, &patched));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(1, gdbPatchFieldDefinitionForClient(bare, 0x00080100, &patched));
  EXPECT_EQ(0, patched);
  tPack all = newRecordPack();
  ASSERT_EQ(kcomSuccess, all->putPack(3, bare));
  tPack reply;
  // One entry that cannot be patched makes the whole reply fail.
  EXPECT_EQ(0, gdbFieldDefinitionsForClient(all, 0x00080000, &reply));
  EXPECT_NE(0u, takeError());
}

// A local progress that records its values and answers `cancelled`.
class tRecordingProgress final : public CStackCounted<IProgress> {
 public:
  tRecordingProgress() : CStackCounted(IID_IProgress) {}
  tResultCode init(const CXString&, int, int) override { return kcomSuccess; }
  tResultCode setMaxValue(unsigned long long maximum) override {
    // The prefix keeps a maximum of 40 apart from a value of 40 in the same list.
    values.push_back("max " + std::to_string(maximum));
    return kcomSuccess;
  }
  tResultCode setString(const CXString&) override { return kcomSuccess; }
  tResultCode setValue(unsigned long long value) override {
    values.push_back(std::to_string(value));
    return kcomSuccess;
  }
  tResultCode addValue(unsigned long long) override { return kcomSuccess; }
  tResultCode getCanceled(int* canceled) override {
    *canceled = cancelled;
    return kcomSuccess;
  }

  std::vector<std::string> values;
  int cancelled = 0;
};

// The wire between the two ends, in process: what is sent to this target
// reaches `peer` at once, with a target back to the sender's reply sink.
class tLoopTarget final : public CStackCounted<ITarget> {
 public:
  explicit tLoopTarget(IMessageSink* peer) : CStackCounted(IID_ITarget), m_peer(peer) {}
  tResultCode sendAndWait(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override { return kcomFailure; }
  tResultCode sendAndWait_longTask(unsigned, IPack*, IMessageSink*, IPack**, ITarget**,
                                   unsigned) override { return kcomFailure; }
  // This is the one send that delivers; the waiting ones fail, so both progress ends must manage
  // with messages that get no direct answer.
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink* replySink) override {
    if (!m_peer) return kcomFailure;
    // This target lives on the stack and ends with the call, so the peer may use it only while it
    // handles the message. The client's cancel travels back through it.
    tLoopTarget back(replySink);
    tPack reply;
    CInterfacePtr<IUnknown> object;
    return m_peer->handleMessage(nullptr, code, data, &back, &reply, &object);
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* connected) override {
    *connected = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

 private:
  IMessageSink* m_peer;
};

TEST(ProgressHelpers, TheServersProgressReachesTheCallerAndItsCancelComesBack) {
  tRecordingProgress local;
  CInterfacePtr<IMessageSink> sink;
  ASSERT_EQ(1, getMessageSinkFromProgressClient(&local, &sink)) << takeError();
  ASSERT_NE(nullptr, static_cast<IMessageSink*>(sink));
  tLoopTarget toClient(sink);
  CInterfacePtr<IProgress> remote;
  ASSERT_EQ(1, createProgressServerForTarget(&toClient, &remote)) << takeError();
  ASSERT_NE(nullptr, static_cast<IProgress*>(remote));

  int canceled = 1;
  ASSERT_EQ(kcomSuccess, remote->setMaxValue(40));
  ASSERT_EQ(kcomSuccess, remote->getCanceled(&canceled));
  EXPECT_EQ(0, canceled);
  // The cancel is set at the caller's end first and a value is sent after it, so a message passes
  // between the ends before the server's side is asked again.
  local.cancelled = 1;
  ASSERT_EQ(kcomSuccess, remote->setValue(40));
  ASSERT_EQ(kcomSuccess, remote->getCanceled(&canceled));
  EXPECT_EQ(1, canceled) << "the caller's cancel reaches the server's progress";
  EXPECT_EQ((std::vector<std::string>{"max 40", "40"}), local.values);
  // Both ends must be released before the count is checked, since either may still hold `local`,
  // which lives on this stack.
  remote = nullptr;
  sink = nullptr;
  EXPECT_EQ(0u, local.held()) << "the progress client gives the caller's progress back";
}

TEST(ProgressHelpers, ACallWithoutProgressGetsNoSink) {
  // Starts as a non-null pointer, so the check passes only if the call itself writes null.
  IMessageSink* sink = reinterpret_cast<IMessageSink*>(&sink);
  EXPECT_EQ(1, getMessageSinkFromProgressClient(nullptr, &sink));
  EXPECT_EQ(nullptr, sink);
}

}  // namespace
