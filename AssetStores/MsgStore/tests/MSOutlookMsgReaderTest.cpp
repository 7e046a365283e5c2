// The Outlook message reader over messages the test-only writer lays into
// compound files: which messages open and from which sources, how property
// streams become text, the sender and body, the recipient walks behind the
// To, CC and BCC lists, attachments, damaged messages, and what msgconvert
// finds in the same messages, written by that writer and by
// OLE::Storage_Lite.

#include "MSOutlookMsgReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "CommandOutput.h"
#include "CompoundFileInMemory.h"
#include "IAssetAccess.h"
#include "MessageBuilder.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

namespace {

enum : u32 {
  kSubject = 0x0037,
  kReceivedBy = 0x0076,
  kSenderName = 0x0C1A,
  kSenderEMail = 0x0C1F,
  kDisplayBCC = 0x0E02,
  kDisplayCC = 0x0E03,
  kBody = 0x1000,
  kDisplayTo = 0x0E04,
  kAttachmentLongName = 0x3707,
};

// An asset whose data stream holds a message file.
class CMessageAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CMessageAsset(std::string bytes) : CTestCounted(IID_IAssetAccess), m_bytes(std::move(bytes)) {}

  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    CInterfacePtr<IDataStream> stream = memoryStreamOf(m_bytes);
    stream->AddRef();
    *out = stream;
    return kcomSuccess;
  }

 private:
  void released(u32) override {}

  std::string m_bytes;
};

std::unique_ptr<CMSOutlookMsgReader> openMessage(const std::string& file) {
  CMSOutlookMsgReader* reader = nullptr;
  CMSOutlookMsgReader::createInstance(memoryStreamOf(file), &reader);
  return std::unique_ptr<CMSOutlookMsgReader>(reader);
}

std::unique_ptr<CMSOutlookMsgReader> openNote(std::vector<CompoundNode> children) {
  return openMessage(messageFile(u"IPM.Note", std::move(children)));
}

std::u16string utf16Of(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  return std::u16string(reinterpret_cast<const char16_t*>(units), count);
}

// ---- Opening

TEST(OutlookMessageReader, OpensOnlyEMailMessages) {
  const struct {
    const char* name;
    std::vector<CompoundNode> classStreams;
    bool opens;
  } rows[] = {
      {"a note", {unicodeProperty(0x001A, u"IPM.Note")}, true},
      {"a signed note", {unicodeProperty(0x001A, u"IPM.Note.SMIME")}, true},
      {"a note's class in 8-bit text", {bytesProperty(0x001A, "IPM.Note")}, true},
      {"a contact", {unicodeProperty(0x001A, u"IPM.Contact")}, false},
      {"an appointment", {unicodeProperty(0x001A, u"IPM.Appointment")}, false},
      {"a note's class in other letter case", {unicodeProperty(0x001A, u"ipm.note")}, false},
      {"a note's class after other text", {unicodeProperty(0x001A, u"X.IPM.Note")}, false},
      {"no class", {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<CompoundNode> children = row.classStreams;
    children.push_back(unicodeProperty(kSubject, u"Hello"));
    CMSOutlookMsgReader sentinel;
    CMSOutlookMsgReader* reader = &sentinel;
    const std::string file = messageFile(u"", children);
    EXPECT_EQ(row.opens, CMSOutlookMsgReader::createInstance(memoryStreamOf(file), &reader) == 1);
    ASSERT_NE(&sentinel, reader);
    std::unique_ptr<CMSOutlookMsgReader> owned(reader);
    EXPECT_EQ(row.opens, reader != nullptr);
    // A reader refused by initialize keeps nothing to read from.
    CMSOutlookMsgReader refused;
    EXPECT_EQ(row.opens, refused.initialize(memoryStreamOf(file)) == 1);
    CXString subject;
    EXPECT_EQ(row.opens, refused.getSubject(&subject) == 1);
  }
}

TEST(OutlookMessageReader, OpensOnAnAssetAStreamAndAnOpenStorage) {
  const std::string file = messageFile(u"IPM.Note", {unicodeProperty(kSubject, u"From every source")});
  auto asset = std::make_unique<CMessageAsset>(file);
  CInterfacePtr<IStructStorage> root = compoundRootOf(file);
  CInterfacePtr<IDataStream> stream = memoryStreamOf(file);
  IUnknown* const sources[] = {asset.get(), stream, root};
  for (IUnknown* source : sources) {
    SCOPED_TRACE(source == root ? "storage" : source == stream ? "stream" : "asset");
    CMSOutlookMsgReader* reader = nullptr;
    ASSERT_EQ(1, CMSOutlookMsgReader::createInstance(source, &reader));
    std::unique_ptr<CMSOutlookMsgReader> owned(reader);
    CXString subject;
    ASSERT_EQ(1, reader->getSubject(&subject));
    EXPECT_EQ("From every source", subject.getUTF8String());
  }
}

TEST(OutlookMessageReader, RefusesWhatIsNoCompoundFile) {
  for (const std::string& bytes : {std::string(), std::string("From: someone\r\n\r\nplain mail"),
                                   CompoundFileBuilder().build({}).substr(0, 300)}) {
    CMSOutlookMsgReader* reader = nullptr;
    EXPECT_EQ(0, CMSOutlookMsgReader::createInstance(memoryStreamOf(bytes), &reader));
    EXPECT_EQ(nullptr, reader);
  }
  CMSOutlookMsgReader* reader = nullptr;
  EXPECT_EQ(0, CMSOutlookMsgReader::createInstance(nullptr, &reader));
  // A good message with nowhere to put its reader.
  EXPECT_EQ(0, CMSOutlookMsgReader::createInstance(memoryStreamOf(messageFile(u"IPM.Note", {})), nullptr));
}

// ---- Text of property streams

TEST(OutlookMessageReader, TurnsStreamBytesIntoText) {
  const struct {
    const char* name;
    bool unicode;
    std::string bytes;
    std::u16string text;
  } rows[] = {
      {"UTF-16 up to its zero unit", true, std::string("H\0i\0\0\0x\0", 8), u"Hi"},
      {"UTF-16 to the end", true, std::string("H\0i\0", 4), u"Hi"},
      {"UTF-16 of odd length", true, std::string("H\0i\0!", 5), u"Hi"},
      {"UTF-16 of one byte", true, "H", u""},
      {"UTF-16 above Latin", true, "\xAC\x20\x3B\x04", u"\u20AC\u043B"},
      {"8-bit with zero bytes at its end", false, std::string("Hello\0\0\0", 8), u"Hello"},
      {"8-bit with a zero byte inside", false, std::string("He\0lo\0", 6), std::u16string(u"He\0lo", 5)},
      {"8-bit of zero bytes only", false, std::string("\0\0\0", 3), u""},
      {"8-bit in cp1252", false, "\x80\xE9", u"\u20AC\u00E9"},
      {"an empty stream", false, "", u""},
      {"an empty UTF-16 stream", true, "", u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CXString text("replaced");
    ASSERT_EQ(1, CMSOutlookMsgReader::getStringFromStream(memoryStreamOf(row.bytes), row.unicode, &text));
    EXPECT_EQ(row.text, utf16Of(text));
  }
}

TEST(OutlookMessageReader, PrefersTheUTF16StreamOfAProperty) {
  auto reader = openNote({bytesProperty(kSubject, "8-bit subject"), unicodeProperty(kSubject, u"UTF-16 subject")});
  ASSERT_TRUE(reader);
  CXString subject;
  ASSERT_EQ(1, reader->getSubject(&subject));
  EXPECT_EQ("UTF-16 subject", subject.getUTF8String());
}

TEST(OutlookMessageReader, ReadsTheSenderTheReceiverAndTheBody) {
  auto reader =
      openNote({unicodeProperty(kSubject, u"Minutes"), unicodeProperty(kSenderName, u"Ann Example"),
                bytesProperty(kSenderEMail, "ann@example.org"), unicodeProperty(kReceivedBy, u"team@example.org"),
                unicodeProperty(kBody, u"First line\r\nSecond line, caf\u00E9")});
  ASSERT_TRUE(reader);
  using Getter = int (CMSOutlookMsgReader::*)(CXString*);
  const struct {
    Getter get;
    const char* text;
  } rows[] = {
      {&CMSOutlookMsgReader::getSubject, "Minutes"},
      {&CMSOutlookMsgReader::getSenderName, "Ann Example"},
      {&CMSOutlookMsgReader::getSenderEMail, "ann@example.org"},
      {&CMSOutlookMsgReader::getReceiverEMail, "team@example.org"},
      {&CMSOutlookMsgReader::getMessageText, "First line\r\nSecond line, caf\u00E9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    CXString text;
    ASSERT_EQ(1, (reader.get()->*row.get)(&text));
    EXPECT_EQ(row.text, text.getUTF8String());
  }
}

TEST(OutlookMessageReader, AnswersZeroForMissingProperties) {
  auto reader = openNote({});
  ASSERT_TRUE(reader);
  CXString text("kept");
  EXPECT_EQ(0, reader->getSubject(&text));
  EXPECT_EQ(0, reader->getSenderName(&text));
  EXPECT_EQ(0, reader->getMessageText(&text));
  EXPECT_EQ("kept", text.getUTF8String());
  EXPECT_EQ(0, CMSOutlookMsgReader::getStorageStreamText(nullptr, kSubject, &text));
}

// ---- Recipients

TEST(OutlookMessageReader, WalksRecipientsUpToTheFirstMissingOne) {
  auto reader = openNote({recipientStorage({0, u"a@example.org", u"A"}), recipientStorage({1, u"b@example.org", u""}),
                          recipientStorage({3, u"d@example.org", u"D"})});
  ASSERT_TRUE(reader);
  CXString to;
  ASSERT_EQ(1, reader->getAddressesTo(&to));
  EXPECT_EQ("a@example.org; b@example.org", to.getUTF8String());
  CXString address, name("stale");
  ASSERT_EQ(1, reader->getIndReceiverEMail(1, &address, &name));
  EXPECT_EQ("b@example.org", address.getUTF8String());
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(0, reader->getIndReceiverEMail(2, &address, nullptr));
  ASSERT_EQ(1, reader->getIndReceiverEMail(3, nullptr, &name));
  EXPECT_EQ("D", name.getUTF8String());
}

TEST(OutlookMessageReader, SplitsRecipientsByTheDisplayLists) {
  const std::vector<CompoundNode> recipients = {
      recipientStorage({0, u"to@example.org", u"To Person"}), recipientStorage({1, u"carol@example.org", u"Carol"}),
      recipientStorage({2, u"bert@example.org", u"Bert"}), recipientStorage({3, u"", u"No Address"}),
      recipientStorage({4, u"second@example.org", u""})};
  const struct {
    const char* name;
    std::vector<CompoundNode> lists;
    const char *to, *cc, *bcc;
  } rows[] = {
      {"no lists", {}, "to@example.org; carol@example.org; bert@example.org; second@example.org", nullptr, nullptr},
      {"empty lists",
       {unicodeProperty(kDisplayCC, u""), unicodeProperty(kDisplayBCC, u"")},
       "to@example.org; carol@example.org; bert@example.org; second@example.org",
       nullptr,
       nullptr},
      {"CC by name only, BCC by address",
       {unicodeProperty(kDisplayCC, u"Carol"), unicodeProperty(kDisplayBCC, u"bert@example.org")},
       "to@example.org; second@example.org",
       "carol@example.org",
       "bert@example.org"},
      {"two in CC",
       {bytesProperty(kDisplayCC, "Carol; second@example.org")},
       "to@example.org; bert@example.org",
       "carol@example.org; second@example.org",
       nullptr},
      {"a CC list naming nobody",
       {unicodeProperty(kDisplayCC, u"Someone Else")},
       "to@example.org; carol@example.org; bert@example.org; second@example.org",
       nullptr,
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<CompoundNode> children = recipients;
    children.insert(children.end(), row.lists.begin(), row.lists.end());
    auto reader = openNote(children);
    ASSERT_TRUE(reader);
    using Getter = int (CMSOutlookMsgReader::*)(CXString*);
    const std::pair<Getter, const char*> lists[] = {{&CMSOutlookMsgReader::getAddressesTo, row.to},
                                                    {&CMSOutlookMsgReader::getAddressesCC, row.cc},
                                                    {&CMSOutlookMsgReader::getAddressesBCC, row.bcc}};
    for (const auto& [get, expected] : lists) {
      CXString addresses;
      EXPECT_EQ(expected != nullptr, (reader.get()->*get)(&addresses) == 1);
      EXPECT_EQ(expected ? expected : "", addresses.getUTF8String());
    }
  }
}

TEST(OutlookMessageReader, TakesAddressesByAnyDisplayList) {
  auto reader = openNote(
      {recipientStorage({0, u"x@example.org", u"Xavier"}), recipientStorage({1, u"y@example.org", u"Yvonne"})});
  ASSERT_TRUE(reader);
  CXString addresses;
  ASSERT_EQ(1, reader->getAddresses(CXString("Yvonne; x@example.org"), &addresses));
  EXPECT_EQ("x@example.org; y@example.org", addresses.getUTF8String());
  EXPECT_EQ(0, reader->getAddresses(CXString("nobody"), &addresses));
  EXPECT_TRUE(addresses.isEmpty());
}

// ---- Attachments

TEST(OutlookMessageReader, OpensAttachmentsAndTheirData) {
  std::string data(5000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + 3);
  auto reader = openNote({attachmentStorage(0, "small", u"a.txt"), attachmentStorage(1, data, u"big.bin")});
  ASSERT_TRUE(reader);
  const std::string expected[] = {"small", data};
  for (u32 index = 0; index < 2; ++index) {
    CInterfacePtr<IStructStorage> attachment;
    ASSERT_EQ(1, reader->getIndAttachment(index, &attachment));
    unsigned char* block = nullptr;
    ASSERT_EQ(1, CMSOutlookMsgReader::getStorageStreamData(attachment, CXString("__substg1.0_37010102"), &block));
    EXPECT_EQ(expected[index], std::string(reinterpret_cast<const char*>(block), ommGetPtrSize(block)));
    ommDisposePtr(block);
    unsigned char* none = nullptr;
    EXPECT_EQ(0, CMSOutlookMsgReader::getStorageStreamData(attachment, CXString("__substg1.0_37010103"), &none));
    EXPECT_EQ(nullptr, none);
  }
  CInterfacePtr<IStructStorage> missing;
  EXPECT_EQ(0, reader->getIndAttachment(2, &missing));
}

// ---- Damaged messages

TEST(OutlookMessageReader, FailsCleanlyOnDamagedParts) {
  auto reader = openNote({unicodeBytesProperty(kSubject, std::string("O\0d\0d", 5)),
                          compoundStorage(u"__recip_version1.0_#00000000", {}),
                          compoundStorage(u"__attach_version1.0_#00000000", {})});
  ASSERT_TRUE(reader);
  CXString subject;
  ASSERT_EQ(1, reader->getSubject(&subject));
  EXPECT_EQ("Od", subject.getUTF8String());
  // A recipient storage without its address ends the walk at once.
  CXString address, addresses("stale");
  EXPECT_EQ(0, reader->getIndReceiverEMail(0, &address, nullptr));
  EXPECT_EQ(1, reader->getIndReceiverEMail(0, nullptr, nullptr));
  EXPECT_EQ(0, reader->getAddressesTo(&addresses));
  EXPECT_TRUE(addresses.isEmpty());
  CInterfacePtr<IStructStorage> attachment;
  ASSERT_EQ(1, reader->getIndAttachment(0, &attachment));
  unsigned char* block = nullptr;
  EXPECT_EQ(0, CMSOutlookMsgReader::getStorageStreamData(attachment, CXString("__substg1.0_37010102"), &block));
}

// ---- Another writer and another reader of the same messages

// The fields of a message as msgconvert_fields.pl prints them.
std::string fieldsOf(CMSOutlookMsgReader& reader) {
  CXString subject, senderName, senderEMail, to, cc;
  reader.getSubject(&subject);
  reader.getSenderName(&senderName);
  reader.getSenderEMail(&senderEMail);
  reader.getAddressesTo(&to);
  reader.getAddressesCC(&cc);
  std::string fields = "subject=" + subject.getUTF8String() + "\nfrom=" + senderName.getUTF8String() + "|" +
                       senderEMail.getUTF8String() + "\nto=" + to.getUTF8String() + "\ncc=" + cc.getUTF8String() + "\n";
  CInterfacePtr<IStructStorage> attachment;
  for (u32 index = 0; reader.getIndAttachment(index, &attachment); ++index, attachment = nullptr) {
    CXString name;
    unsigned char* data = nullptr;
    CMSOutlookMsgReader::getStorageStreamText(attachment, kAttachmentLongName, &name);
    if (!CMSOutlookMsgReader::getStorageStreamData(attachment, CXString("__substg1.0_37010102"), &data)) continue;
    fields += "attachment=" + name.getUTF8String() + "|" + hexOf(data, ommGetPtrSize(data)) + "\n";
    ommDisposePtr(data);
  }
  return fields;
}

// msgconvert gives the To list by the names of the To display list (which
// this reader does not read) and needs each address's type; the messages
// carry both, as real ones do. It reads 8-bit text as Latin-1, so the 8-bit
// row keeps to letters that cp1252 places alike.
TEST(OutlookMessageReader, FindsWhatMsgconvertFindsInWhatEitherWriterWrites) {
  std::string bytes(256, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
  const struct {
    const char* name;
    std::vector<CompoundNode> children;
  } rows[] = {
      {"UTF-16 texts, a recipient in CC by name only",
       {unicodeProperty(kSubject, u"Minutes caf\u00E9"), unicodeProperty(kSenderName, u"Ann Example"),
        unicodeProperty(kSenderEMail, u"ann@example.org"), unicodeProperty(0x0C1E, u"SMTP"),
        unicodeProperty(kBody, u"See the attachment."), unicodeProperty(kDisplayTo, u"To Person"),
        unicodeProperty(kDisplayCC, u"Carol"), recipientStorage({0, u"to@example.org", u"To Person"}),
        recipientStorage({1, u"carol@example.org", u"Carol"}), attachmentStorage(0, bytes, u"bytes.bin")}},
      {"8-bit texts, two To recipients and two attachments",
       {bytesProperty(kSubject, "Quarterly report, caf\xE9"), bytesProperty(kSenderName, "Bert Example"),
        bytesProperty(kSenderEMail, "bert@example.org"), bytesProperty(0x0C1E, "SMTP"),
        bytesProperty(kDisplayTo, "First; Second"), recipientStorage({0, u"first@example.org", u"First"}),
        recipientStorage({1, u"second@example.org", u"Second"}), attachmentStorage(0, "plain text\n", u"a.txt"),
        attachmentStorage(1, std::string("\x00\xFF\x10", 3), u"b.dat")}},
  };
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string tests = std::string(VELMORA_SOURCE_DIR) + "/AssetStores/MsgStore/tests/";
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const std::vector<CompoundNode> streams = messageStreams(u"IPM.Note", rows[i].children);
    const std::string name = "message" + std::to_string(i);
    const std::string listing = folder.writeFile(name + ".streams", streamListing(streams));
    const std::string written = folder.path(name + "-storage-lite.msg");
    int status = 0;
    commandOutput("perl '" + tests + "storage_lite_message.pl' '" + written + "' < '" + listing + "'", &status);
    ASSERT_EQ(0, status);
    const std::pair<const char*, std::string> files[] = {
        {"the tests' writer", folder.writeFile(name + ".msg", CompoundFileBuilder().build(streams))},
        {"OLE::Storage_Lite", written}};
    for (const auto& [writer, path] : files) {
      SCOPED_TRACE(writer);
      auto reader = openMessage(TestFolder::read(path));
      ASSERT_TRUE(reader);
      const std::string theirs =
          commandOutput("perl '" + tests + "msgconvert_fields.pl' '" + path + "' 2>/dev/null", &status);
      EXPECT_EQ(0, status);
      EXPECT_EQ(theirs, fieldsOf(*reader));
    }
  }
}

}  // namespace
