// The attachments of a message as the store's parser hands them out: the
// walk and its relation, eight threads reading attachments of one message
// at once, the names and extensions from every name form,
// the data stream, what an attachment borrows from its message file, when
// two attachments are the same asset, and attachments whose storages lack
// their streams.

#include <atomic>
#include <thread>

#include "CommandOutput.h"
#include "CompoundFileBuilder.h"
#include "MsgStoreTestSupport.h"

namespace msg_store_test {

class OutlookMsgAttachment : public MsgStoreFixture {};

TEST_F(OutlookMsgAttachment, AMessageYieldsEachAttachmentOnceAndThenOne) {
  const tAccessRef message =
      file("three.msg", messageOf({named(u"a.txt", "A"), named(u"b.txt", "BB"), named(u"c.txt", "CCC")}));
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(message, &parser));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    tAccessRef asset;
    _GUID relation = {};
    ASSERT_EQ(kcomSuccess, parser->getNextRelatedAsset(&asset, &relation)) << name;
    EXPECT_TRUE(relation == ID_AssetRelationContains) << name;
    EXPECT_EQ(name, nameOf(asset));
  }
  for (int call = 0; call < 2; ++call) {
    tAccessRef none;
    _GUID relation = {};
    EXPECT_EQ(1, parser->getNextRelatedAsset(&none, &relation));
    EXPECT_FALSE(none);
  }
}

TEST_F(OutlookMsgAttachment, OnlyEMailMessagesOpenToAParser) {
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"a contact", messageOf({named(u"a.txt", "A")}, u"IPM.Contact")},
      {"no class", messageOf({named(u"a.txt", "A")}, u"")},
      {"a text file", "Subject: plain mail\r\n\r\nbody"},
      {"an empty file", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomFailure, inAsset->openAssetParser(file("other.msg", row.bytes), &parser));
    EXPECT_FALSE(parser);
  }
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomFailure, inAsset->openAssetParser(nullptr, &parser));
}

TEST_F(OutlookMsgAttachment, NamesAndExtensionsComeFromTheLongNameFirst) {
  const struct {
    const char* name;
    tAttachment attachment;
    const char *wanted, *extension;
  } rows[] = {
      {"long and short", {"", u"Quarterly report.pdf", "QUARTE~1.PDF", u"", ""}, "Quarterly report.pdf", "pdf"},
      {"the 8-bit short name alone", {"", u"", "REPORT.DOC", u"", ""}, "REPORT.DOC", "DOC"},
      {"the UTF-16 short name alone", {"", u"", "", u"\u00c9t\u00e9.jpeg", ""}, "\xc3\x89t\xc3\xa9.jpeg", "jpeg"},
      {"the 8-bit long name in cp1252", {"", u"", "SHORT.TXT", u"", "Caf\xe9 menu.txt"}, "Caf\xc3\xa9 menu.txt", "txt"},
      {"no dot", named(u"report", ""), "report", ""},
      {"a trailing dot", named(u"report.", ""), "report.", ""},
      {"several dots", named(u"archive.tar.gz", ""), "archive.tar.gz", "gz"},
  };
  std::vector<tAttachment> attachments;
  for (const auto& row : rows) attachments.push_back(row.attachment);
  const std::vector<tAccessRef> found = attachmentsOf(file("names.msg", messageOf(attachments)));
  ASSERT_EQ(std::size(rows), found.size());
  for (size_t index = 0; index < found.size(); ++index) {
    SCOPED_TRACE(rows[index].name);
    EXPECT_EQ(rows[index].wanted, nameOf(found[index]));
    unsigned short* extension = nullptr;
    ASSERT_EQ(kcomSuccess, found[index]->getFileNameExtension(&extension));
    EXPECT_EQ(rows[index].extension, takeText(extension));
  }
}

TEST_F(OutlookMsgAttachment, TheDataStreamIsTheAttachmentsBytesAndReadOnly) {
  std::string binary;
  for (int value = 0; value < 5000; ++value) binary += char(value * 7);
  const std::string bytes = messageOf({named(u"blob.bin", binary), named(u"empty.txt", "")});
  const tAccessRef message = file("data.msg", bytes);
  const std::vector<tAccessRef> found = attachmentsOf(message);
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ(binary, dataOf(found[0]));
  EXPECT_EQ("", dataOf(found[1]));
  EXPECT_EQ(0, found[0]->hasDataStream());
  CInterfacePtr<IDataStream> writable;
  EXPECT_EQ(kcomNotImplemented, found[0]->getDataStream(1, &writable));
  EXPECT_FALSE(writable);
  // What is handed out is a copy: writing it leaves the message file.
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, found[0]->getDataStream(0, &stream));
  stream->write("x", 1);
  EXPECT_EQ(binary, dataOf(found[0]));
  EXPECT_EQ(bytes, TestFolder::read(folder.path("data.msg")));
}

// The attachments share the message's compound file; each thread reads
// its own attachment's names and data, many times over.
TEST_F(OutlookMsgAttachment, EightThreadsReadTheirAttachmentsOfOneMessageAtOnce) {
  std::vector<tAttachment> attachments;
  for (int index = 0; index < 8; ++index) {
    attachments.push_back(named(u"part" + std::u16string(1, char16_t(u'0' + index)) + u".bin",
                                std::string(3000 + index * 700, char('a' + index))));
  }
  const std::vector<tAccessRef> found = attachmentsOf(file("Weekly.msg", messageOf(attachments)));
  ASSERT_EQ(8u, found.size());
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (size_t index = 0; index < found.size(); ++index) {
    threads.emplace_back([&, index] {
      while (!go) std::this_thread::yield();
      for (int round = 0; round < 20; ++round) {
        if (dataOf(found[index]) != attachments[index].data ||
            nameOf(found[index]) != "part" + std::to_string(index) + ".bin") {
          ++wrong;
        }
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
}

TEST_F(OutlookMsgAttachment, DatesAndTheHostAreTheMessageFiles) {
  const tAccessRef message = file("Weekly.msg", messageOf({named(u"a.txt", "A")}));
  const std::vector<tAccessRef> found = attachmentsOf(message);
  ASSERT_EQ(1u, found.size());
  unsigned created = 0, modified = 0, hostCreated = 1, hostModified = 1;
  ASSERT_EQ(kcomSuccess, message->getAssetDates(&hostCreated, &hostModified));
  ASSERT_EQ(kcomSuccess, found[0]->getAssetDates(&created, &modified));
  EXPECT_EQ(hostCreated, created);
  EXPECT_EQ(hostModified, modified);
  CInterfacePtr<IAssetAccessInAsset> inMessage;
  ASSERT_EQ(kcomSuccess, found[0]->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inMessage)));
  tAccessRef host;
  ASSERT_EQ(kcomSuccess, inMessage->getHostAssetAccess(&host));
  EXPECT_EQ(static_cast<IAssetAccess*>(message), static_cast<IAssetAccess*>(host));
  EXPECT_EQ(message->showInContainer(), found[0]->showInContainer());
  const struct {
    const char* name;
    tResultCode result;
  } unsupported[] = {
      {"deleteAsset", found[0]->deleteAsset()},
      {"copyFrom", found[0]->copyFrom(message)},
  };
  for (const auto& call : unsupported) EXPECT_EQ(kcomNotImplemented, call.result) << call.name;
  unsigned short *type = nullptr, *creator = nullptr;
  EXPECT_EQ(kcomNotImplemented, found[0]->getMacFileInfo(&type, &creator));
  tAccessRef container;
  EXPECT_EQ(kcomNotImplemented, found[0]->getContainer(&container));
  CInterfacePtr<IDataStream> fork;
  EXPECT_EQ(kcomNotImplemented, found[0]->getRsrcStream(0, &fork));
}

TEST_F(OutlookMsgAttachment, SameAssetNeedsTheNameAndTheHostsJudgement) {
  const std::string path = folder.writeFile(
      "Weekly.msg", messageOf({named(u"a.pdf", "first"), named(u"b.pdf", "second"), named(u"a.pdf", "again")}));
  const std::vector<tAccessRef> one = attachmentsOf(accessOf(path));
  const std::vector<tAccessRef> two = attachmentsOf(accessOf(path));
  const std::vector<tAccessRef> other = attachmentsOf(file("Other.msg", messageOf({named(u"a.pdf", "first")})));
  ASSERT_EQ(3u, one.size());
  ASSERT_EQ(3u, two.size());
  ASSERT_EQ(1u, other.size());
  const tAccessRef whole = accessOf(path);
  const struct {
    const char* name;
    IAssetAccess *left, *right;
    int same;
  } rows[] = {
      {"one attachment through two accesses of its file", one[0], two[0], 1},
      {"another attachment of the same message", one[0], two[1], 0},
      {"an attachment of another message of equal name", one[0], other[0], 0},
      {"the message file itself", one[0], whole, 0},
  };
  for (const auto& row : rows) {
    int same = 7;
    EXPECT_EQ(kcomSuccess, row.left->isSameAsset(row.right, &same)) << row.name;
    EXPECT_EQ(row.same, same) << row.name;
  }
}

TEST_F(OutlookMsgAttachment, AttachmentStoragesWithoutTheirStreamsFailClearly) {
  tAttachment bare;
  bare.hasData = false;
  const std::string bytes = messageOf({bare, named(u"after.txt", "kept")});
  const tAccessRef message = file("bare.msg", bytes);
  const std::vector<tAccessRef> found = attachmentsOf(message);
  ASSERT_EQ(2u, found.size());
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomFailure, found[0]->getNameInContainer(&name));
  EXPECT_EQ(kcomFailure, found[0]->getFileNameExtension(&name));
  EXPECT_FALSE(name);
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomFailure, found[0]->getDataStream(0, &stream));
  EXPECT_EQ("kept", dataOf(found[1]));
  CategoryRecording record;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(found[0], &record));
  EXPECT_FALSE(record.has(g_fidAssetName));
  EXPECT_FALSE(record.has(g_fidAssetDataSize));
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  EXPECT_EQ(kcomFailure, inAsset->createAssetRef(found[0], &ref, &host));
  EXPECT_FALSE(ref);
  EXPECT_EQ(bytes, TestFolder::read(folder.path("bare.msg")));
}

// The attachments of a message as msgconvert_fields.pl prints them, by the
// store's names and data.
std::string attachmentLines(const std::vector<tAccessRef>& attachments) {
  std::string lines;
  for (const tAccessRef& attachment : attachments) {
    const std::string data = dataOf(attachment);
    lines += "attachment=" + nameOf(attachment) + "|" +
             hexOf(reinterpret_cast<const unsigned char*>(data.data()), data.size()) + "\n";
  }
  return lines;
}

// The message written by the tests' writer and by OLE::Storage_Lite: the
// store names and reads its attachments as msgconvert does. msgconvert
// reads 8-bit names as Latin-1, so they keep to letters cp1252 places
// alike.
TEST_F(OutlookMsgAttachment, NamesAndDataAreWhatMsgconvertFindsInWhatEitherWriterWrites) {
  std::string bytes(256, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
  const std::vector<tAttachment> attachments = {
      {"long and short", u"Quarterly report.txt", "QUARTE~1.TXT", u"", ""},
      {bytes, u"", "", u"short.bin", ""},
      {"8-bit long name", u"", "CAFE~1.TXT", u"", "Caf\xe9 menu.txt"},
      {"8-bit short name", u"", "NOTES.TXT", u"", ""},
      {messageOf({named(u"inner.txt", "inner")}), u"Forwarded.msg", "", u"", ""},
  };
  std::vector<CompoundNode> children = {unicodeProperty(0x0037, u"Attachments"), unicodeProperty(0x0C1A, u"Ann"),
                                        unicodeProperty(0x0C1F, u"ann@example.org"), unicodeProperty(0x0C1E, u"SMTP")};
  for (u32 index = 0; index < attachments.size(); ++index) children.push_back(attachmentNode(index, attachments[index]));
  const std::vector<CompoundNode> streams = messageStreams(u"IPM.Note", children);
  const std::string tests = std::string(VELMORA_SOURCE_DIR) + "/AssetStores/MsgStore/tests/";
  const std::string listing = folder.writeFile("message.streams", streamListing(streams));
  const std::string written = folder.path("storage-lite.msg");
  int status = 0;
  commandOutput("perl '" + tests + "storage_lite_message.pl' '" + written + "' < '" + listing + "'", &status);
  ASSERT_EQ(0, status);
  const std::pair<const char*, std::string> files[] = {
      {"the tests' writer", folder.writeFile("builder.msg", CompoundFileBuilder().build(streams))},
      {"OLE::Storage_Lite", written}};
  for (const auto& [writer, path] : files) {
    SCOPED_TRACE(writer);
    const std::string theirs =
        commandOutput("perl '" + tests + "msgconvert_fields.pl' '" + path + "' 2>/dev/null", &status);
    ASSERT_EQ(0, status);
    const std::string lines = theirs.substr(theirs.find("attachment="));
    EXPECT_EQ(lines, attachmentLines(attachmentsOf(accessOf(path))));
  }
}

}  // namespace msg_store_test
