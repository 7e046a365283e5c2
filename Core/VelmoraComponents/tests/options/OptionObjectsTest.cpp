// The option objects: the server process's options over a registry file of
// the test's own (ServerOptions.h), with their process-wide integer cache,
// and the message sink that serves application options to a client
// (OptionsServer.h), over application options that bind to a catalog.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IComponentRegistry.h"
#include "IPack.h"
#include "PrefsTestSupport.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions2.h"
#include "options/OptionsServer.h"
#include "options/ServerOptions.h"
#include "uStringUtils.h"

namespace {

// The GUIDs differ in their first field alone, so equal numbers name the same option in every
// helper.
_GUID optionNumber(u32 number) { return {number, 0x1D2C, 0x4B3A, {0x8E, 0x01, 0x5F, 0x6A, 0x7B, 0x8C, 0x9D, 0x0E}}; }

// The text serves two purposes: it is the key under which the tests reach an option's value in the
// preferences directly, and the key of the maps in ApplicationOptions. Direct access works only
// while CServerOptions stores its values under this same text.
std::string keyOf(const _GUID& option) {
  char text[40] = {};
  com_getComponentRegistryInterface()->GUIDtoString(option, text);
  return text;
}

// The start value of -1 is never stored by these tests, so a read that leaves the value untouched
// cannot pass for a stored one.
int readInteger(CServerOptions* options, u32 number) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, options->getOptionIntegerValue(optionNumber(number), &value));
  return value;
}

// Every option's stored value becomes its number plus `offset`.
void storeDirectly(unsigned count, int offset) {
  // Writing through CPrefs goes past the options object, so an integer it has cached stays as it
  // was. With an offset of 100, option 4 is stored as 104, and the value read back tells whether
  // it came from the cache or from the preferences.
  for (u32 number = 1; number <= count; ++number)
    CPrefs().setPrefInteger(keyOf(optionNumber(number)).c_str(), number + offset);
}

TEST(ServerOptionsTest, TheIntegerCacheReplacesTheFirstOfTheLeastUsedEntries) {
  // Declared first and therefore destroyed last, after the objects that use the preferences.
  const PrefsRegistry registry;
  setProduct("Velmora Server", true);
  CServerOptions* const options = new CServerOptions;
  storeDirectly(11, 0);
  // Ten reads of ten different options fill the cache, each entry used once.
  for (u32 number = 1; number <= 10; ++number) EXPECT_EQ(int(number), readInteger(options, number));
  // 1 to 3 are used twice, 4 to 10 once: the eleventh takes the place of 4.
  for (u32 number = 1; number <= 3; ++number) readInteger(options, number);
  EXPECT_EQ(11, readInteger(options, 11));

  // From here on a cached option still answers its plain number, while one read from the
  // preferences answers its number plus 100.
  storeDirectly(11, 100);
  // Option 4 is left out of the loop because a miss takes over an entry. Read any earlier, it
  // would push out one of the options the loop has still to check.
  for (u32 number : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u})
    EXPECT_EQ(int(number), readInteger(options, number)) << "still cached: " << number;
  EXPECT_EQ(104, readInteger(options, 4)) << "read again from the preferences";

  // A write goes through to the preferences and into the cache.
  EXPECT_EQ(kcomSuccess, options->setOptionIntegerValue(optionNumber(1), 7));
  EXPECT_EQ(7u, CPrefs().getPrefInteger(keyOf(optionNumber(1)).c_str(), 0));
  // The stored value is changed behind the object's back: the 7 read next can only come from the
  // cache, since the preferences now hold 8.
  CPrefs().setPrefInteger(keyOf(optionNumber(1)).c_str(), 8);
  EXPECT_EQ(7, readInteger(options, 1));

  // A new object empties the cache, for every object.
  CServerOptions* const second = new CServerOptions;
  // Option 1 now answers the 8 written behind the cache, through the older object too, and option
  // 2 answers 102 where it answered 2 before. The cache is thus shared by the objects and not kept
  // in each.
  EXPECT_EQ(8, readInteger(options, 1));
  EXPECT_EQ(102, readInteger(second, 2));
  second->ExternalRelease();
  options->ExternalRelease();
}

TEST(ServerOptionsTest, OptionsWithoutValuesReadAsEmptyAndTextsAndBytesGoToThePreferences) {
  const PrefsRegistry registry;
  setProduct("Velmora Server", true);
  CServerOptions* const options = new CServerOptions;
  CInterfacePtr<IOptions> view;
  // The query hands out a reference of its own, which the view holds beside the one from creation.
  ASSERT_EQ(kcomSuccess, options->ExternalQueryInterface(IID_IOptions, reinterpret_cast<void**>(&view)));
  const _GUID option = optionNumber(20);
  unsigned short* text = nullptr;
  // An option without a value still succeeds and yields an allocated empty string, which the
  // caller has to dispose of like any other.
  ASSERT_EQ(kcomSuccess, view->getOptionStringValue(option, &text));
  EXPECT_EQ("", CXString(text).getUTF8String());
  uStringDispose(text);
  // Both results start with values that differ from the expected 0, so a call that succeeds
  // without writing its result is noticed.
  int has = -1;
  unsigned size = 9;
  EXPECT_EQ(kcomSuccess, view->optionHasValue(option, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(kcomSuccess, view->getOptionBinaryValueSize(option, &size));
  EXPECT_EQ(0u, size);

  unsigned short* stored = nullptr;
  ASSERT_EQ(1, CXString("Ünïcode").getNewUString(&stored));
  EXPECT_EQ(kcomSuccess, view->setOptionStringValue(option, stored));
  uStringDispose(stored);
  EXPECT_EQ(kcomSuccess, view->optionHasValue(option, &has));
  EXPECT_EQ(1, has);
  ASSERT_EQ(kcomSuccess, view->getOptionStringValue(option, &text));
  EXPECT_EQ("Ünïcode", CXString(text).getUTF8String());
  uStringDispose(text);

  // The second byte is zero, so code that took the value for zero-terminated text would keep one
  // byte of the four.
  unsigned char bytes[] = {1, 0, 2, 0xFF};
  const _GUID binary = optionNumber(21);
  EXPECT_EQ(kcomSuccess, view->setOptionBinaryValue(binary, bytes, sizeof bytes));
  EXPECT_EQ(kcomSuccess, view->getOptionBinaryValueSize(binary, &size));
  EXPECT_EQ(4u, size);
  unsigned char read[8] = {};
  // The buffer has room for eight bytes, yet the size that comes back is that of the stored value,
  // 4.
  EXPECT_EQ(kcomSuccess, view->getOptionBinaryValue(binary, read, sizeof read, &size));
  EXPECT_EQ(4u, size);
  EXPECT_EQ(0, std::memcmp(bytes, read, sizeof bytes));
  // The view gives up its reference first; the release that follows then gives up the one from
  // creation.
  view = nullptr;
  options->ExternalRelease();
}

// Application options in a map by option, which record the catalog they
// are bound to and when the binding ends.
class ApplicationOptions : public CStackCounted<IOptions>, public IOptions2 {
 public:
  // With `binds` false the object denies having IOptions2, which makes it an options object that
  // cannot be bound.
  explicit ApplicationOptions(bool binds = true) : CStackCounted(IID_IOptions), m_binds(binds) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IOptions2) || !m_binds) return CStackCounted::QueryInterface(iid, out);
    // The reference is counted before the pointer is handed out, as COM asks. The cast matters
    // because IOptions2 is a second base class, whose part of the object lies at a different
    // address from the IOptions part.
    AddRef();
    *out = static_cast<IOptions2*>(this);
    return kcomSuccess;
  }
  // The overrides serve both base classes, so references taken through IOptions and IOptions2 go
  // into one count, the one the tests read with held().
  u32 AddRef() override { return CStackCounted::AddRef(); }
  u32 Release() override { return CStackCounted::Release(); }

  tResultCode bindToCatalog(IDatabase* catalog) override {
    // Only whether a catalog was given is written down; the pointer itself is neither kept nor
    // used.
    calls.push_back(catalog ? "bind to a catalog" : "bind to none");
    return kcomSuccess;
  }
  tResultCode bindingDone() override {
    calls.push_back("done");
    return kcomSuccess;
  }

  // The map lookup creates a missing entry, so an option never set reads as 0 and succeeds.
  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    *value = integers[keyOf(option)];
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override {
    return CXString(texts[keyOf(option)].c_str()).getNewUString(value) ? kcomSuccess : kcomFailure;
  }
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned* size) override {
    *size = unsigned(bytes[keyOf(option)].size());
    return kcomSuccess;
  }
  // Copies no more than the buffer holds and reports the number copied, not the number stored: six
  // stored bytes and a buffer of four give a size of 4.
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned bufferSize, unsigned* size) override {
    const std::string& stored = bytes[keyOf(option)];
    *size = std::min(bufferSize, unsigned(stored.size()));
    std::memcpy(buffer, stored.data(), *size);
    return kcomSuccess;
  }
  tResultCode setOptionIntegerValue(_GUID option, int value) override {
    integers[keyOf(option)] = value;
    return kcomSuccess;
  }
  tResultCode setOptionStringValue(_GUID option, unsigned short* value) override {
    texts[keyOf(option)] = CXString(value).getUTF8String();
    return kcomSuccess;
  }
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned size) override {
    // The explicit size keeps zero bytes inside the value.
    bytes[keyOf(option)] = std::string(static_cast<const char*>(data), size);
    return kcomSuccess;
  }
  // Looks among the texts alone, so an option set only as a number or as bytes answers 0. Using
  // count() avoids the entry that a lookup with [] would create.
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = texts.count(keyOf(option)) ? 1 : 0;
    return kcomSuccess;
  }

  std::map<std::string, int> integers;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> bytes;
  std::vector<std::string> calls;

 private:
  const bool m_binds;
};

// The option travels under "opID". A message that sets a value needs "Valu" as well, which the
// test adds to the returned pack; sent without it, such a request fails.
CInterfacePtr<IPack> optionRequest(const _GUID& option) {
  CInterfacePtr<IPack> request;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  request->putGUID("opID"_4cc, option);
  return request;
}

struct tAnswer {
  tResultCode result;
  CInterfacePtr<IPack> reply;
};

// The answer starts as a failure with an empty reply. A sink may leave the reply empty, so the
// tests check it before reading from it.
tAnswer send(IMessageSink* sink, unsigned code, IPack* request) {
  tAnswer answer{kcomFailure, CInterfacePtr<IPack>()};
  answer.result = sink->handleMessage(nullptr, code, request, nullptr, &answer.reply, nullptr);
  return answer;
}

class OptionsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values have to be in place before the server object is made, because it reads the
    // thumbnail size while binding and answers later requests from that reading.
    options.integers[keyOf(oidThumbnailSize)] = 256;
    options.integers[keyOf(optionNumber(1))] = 5;
    ASSERT_EQ(1, COptionsServer::newObject(nullptr, &options, &sink)) << takeError();
  }
  void TearDown() override {
    // The sink is still null if SetUp failed to create it. Releasing it must also free the
    // reference the server took on the options, which the count of 0 confirms; the options are a
    // member of the fixture and not owned by the server.
    if (sink) sink->Release();
    EXPECT_EQ(0u, options.held());
  }
  int integerOf(const _GUID& option) {
    const tAnswer answer = send(sink, "gInt"_4cc, optionRequest(option));
    int value = -1;
    EXPECT_EQ(kcomSuccess, answer.result);
    if (answer.reply) answer.reply->getLong("Valu"_4cc, &value);
    return value;
  }

  ApplicationOptions options;
  IMessageSink* sink = nullptr;
};

TEST_F(OptionsServerTest, TheServerOptionsAreBoundToNoCatalogAndKeepTheValuesReadAtBinding) {
  // SetUp passes a null catalog, and creating the server has already run the whole binding, from
  // bind to done, before the first message arrives.
  EXPECT_EQ((std::vector<std::string>{"bind to none", "done"}), options.calls);
  CInterfacePtr<IPack> change = optionRequest(oidThumbnailSize);
  change->putLong("Valu"_4cc, 512);
  // The new size reaches the application's options, which then hold 512, but the server goes on
  // answering the 256 it read at binding.
  EXPECT_EQ(kcomSuccess, send(sink, "sInt"_4cc, change).result);
  EXPECT_EQ(512, options.integers[keyOf(oidThumbnailSize)]);
  EXPECT_EQ(256, integerOf(oidThumbnailSize));
  EXPECT_EQ(5, integerOf(optionNumber(1)));
}

TEST_F(OptionsServerTest, TextsAndBytesGoBothWaysAndBadRequestsFail) {
  CInterfacePtr<IPack> text = optionRequest(optionNumber(2));
  text->putString("Valu"_4cc, CXString("Grüße"));
  EXPECT_EQ(kcomSuccess, send(sink, "sStr"_4cc, text).result);
  tAnswer answer = send(sink, "gStr"_4cc, optionRequest(optionNumber(2)));
  CXString read;
  ASSERT_TRUE(answer.reply);
  EXPECT_EQ(kcomSuccess, answer.reply->getString("Valu"_4cc, &read));
  EXPECT_EQ("Grüße", read.getUTF8String());
  // The request code is "hVal" while its answer lies under "HVal"; the two differ in the case of
  // the first letter.
  answer = send(sink, "hVal"_4cc, optionRequest(optionNumber(2)));
  int has = -1;
  ASSERT_TRUE(answer.reply);
  answer.reply->getBool("HVal"_4cc, &has);
  EXPECT_EQ(1, has);

  unsigned char bytes[] = {0, 9, 0, 8};
  CInterfacePtr<IPack> binary = optionRequest(optionNumber(3));
  binary->putByteArray("Valu"_4cc, bytes, sizeof bytes);
  EXPECT_EQ(kcomSuccess, send(sink, "sBin"_4cc, binary).result);
  // The length is given because the value begins with a zero byte: built from the literal alone,
  // the string would be empty.
  EXPECT_EQ(std::string("\0\x09\0\x08", 4), options.bytes[keyOf(optionNumber(3))]);
  answer = send(sink, "gBin"_4cc, optionRequest(optionNumber(3)));
  unsigned char back[8] = {};
  // The size goes in as the room in the buffer, 8, and comes out as the number of bytes written,
  // 4.
  unsigned size = sizeof back;
  ASSERT_TRUE(answer.reply);
  EXPECT_EQ(kcomSuccess, answer.reply->getByteArray("Valu"_4cc, back, &size));
  EXPECT_EQ(std::string("\0\x09\0\x08", 4), std::string(reinterpret_cast<char*>(back), size));

  CInterfacePtr<IPack> empty;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&empty));
  EXPECT_EQ(kcomFailure, send(sink, "gInt"_4cc, empty).result) << "no option named";
  // Each expected failure has its error taken at once, so that the 42 below belongs to the unknown
  // message code and not to an earlier request.
  takeError();
  EXPECT_EQ(kcomFailure, send(sink, "sInt"_4cc, optionRequest(optionNumber(1))).result) << "no value";
  takeError();
  EXPECT_EQ(kcomFailure, send(sink, "gXYZ"_4cc, optionRequest(optionNumber(1))).result);
  EXPECT_EQ(42u, takeError());
}

TEST_F(OptionsServerTest, AfterThePeerHasGoneEveryMessageAnswers17) {
  // The code with all bits set tells the sink that its peer has gone, and needs no request. The
  // sink drops the options at that moment, yet the object itself stays valid until TearDown
  // releases it.
  EXPECT_EQ(COptionsServer::kSinkGone, send(sink, 0xFFFFFFFFu, nullptr).result);
  EXPECT_EQ(0u, options.held()) << "the options are let go";
  EXPECT_EQ(COptionsServer::kSinkGone, send(sink, "gInt"_4cc, optionRequest(oidThumbnailSize)).result);
}

TEST(OptionsServerBindingTest, AnUnboundSinkAnswers17AndOptionsThatCannotBindAreRefused) {
  // An object made directly, not through newObject, has no options bound to it. The query adds a
  // reference before the one from creation is released, so the object lives on through `unbound`
  // alone.
  COptionsServer* const server = new COptionsServer;
  CInterfacePtr<IMessageSink> unbound;
  ASSERT_EQ(kcomSuccess, server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&unbound)));
  server->ExternalRelease();
  EXPECT_EQ(COptionsServer::kSinkGone, send(unbound, "gInt"_4cc, optionRequest(oidThumbnailSize)).result);

  // These options refuse IOptions2, and the server is refused before any binding call is made:
  // error 20, no sink handed out and an empty call list.
  ApplicationOptions plain(false);
  IMessageSink* sink = nullptr;
  EXPECT_EQ(0, COptionsServer::newObject(nullptr, &plain, &sink));
  EXPECT_EQ(20u, takeError());
  EXPECT_EQ(nullptr, sink);
  EXPECT_TRUE(plain.calls.empty());
}

}  // namespace
