// The image reader's incremental XMP update over classic and
// cross-reference-stream files, with and without a metadata object
// already in the catalog: qpdf --check judges the result, pdfinfo -meta
// and a second reader must show the new packet; encrypted files, files
// with junk before their header, a stream failing at each write in turn
// and a file of 2^31 bytes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "CommandOutput.h"
#include "PdfReaderFixture.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "comsComponentsFactory.h"

namespace {

// Its text differs from the new packet's, so a reader that still follows the old object gives a
// result the comparisons reject.
const char kOldPacket[] = "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">old</x:xmpmeta><?xpacket end=\"w\"?>";

// A packet of several 4096-byte pieces.
std::string newPacket() {
  // The 9000 letters alone exceed two pieces of 4096 bytes (8192), so a copy in pieces needs at
  // least three rounds, the last one partly filled.
  return "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + std::string(9000, 'n') +
         "</x:xmpmeta><?xpacket end=\"w\"?>";
}

// A memory stream holding `bytes`.
CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, createMemoryStreamInstance(&stream));
  if (stream && !bytes.empty()) {
    // The position is left behind the last byte written. The tests hand the stream over like this
    // and still expect the whole packet in the file.
    EXPECT_EQ(0, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

// The document the updates start from: a page with Info, and with a
// metadata object 5 in the catalog when `withMetadata` is set.
PdfFileWriter baseDocument(bool withMetadata) {
  // The two extra objects become 4 and 5, the numbers that "/Info 4 0 R" and "/Metadata 5 0 R"
  // use. The old metadata stream is in the file in both variants; what varies is whether the
  // catalog refers to it.
  PdfFileWriter writer = onePageDocument(
      "", {"<< /Title (Updated) /Producer (tests) >>",
           PdfFileWriter::stream("/Type /Metadata /Subtype /XML", kOldPacket)});
  // Replaces the catalog. The blank after "(en)" matters: the test of the rewritten catalog
  // expects it to be carried over.
  writer.set(1, std::string("<< /Type /Catalog /Pages 2 0 R /Lang (en) ") + (withMetadata ? "/Metadata 5 0 R " : "") +
                    ">>");
  return writer;
}

enum tForm { kClassic, kXRefStream, kQpdfObjectStreams };

struct tUpdateCase {
  const char* name;
  tForm form;
  bool withMetadata;
};

void PrintTo(const tUpdateCase& c, std::ostream* out) { *out << c.name; }

// The number after the last `key` in `bytes`; -1 without.
long lastNumberAfter(const std::string& bytes, const std::string& key) {
  // Searching from the end matters because an updated file holds the key once for each of its
  // sections, and the newest section is the last.
  const size_t at = bytes.rfind(key);
  return at == std::string::npos ? -1 : std::strtol(bytes.c_str() + at + key.size(), nullptr, 10);
}

// The smallest number of bytes that hold the value: 255 gives 1, 256 gives 2, 65536 gives 3, and 0
// still takes one byte. The test for width below 8 comes first in the loop, as shifting a 64-bit
// value by 64 is undefined.
int byteWidth(unsigned long long value) {
  int width = 1;
  while (width < 8 && value >= (1ull << (8 * width))) ++width;
  return width;
}

// The tool's error output is joined to its normal output, so that a failed expectation can show
// what the tool complained about.
std::string toolOutput(const std::string& program, const std::string& arguments, int* status) {
  return commandOutput(shellQuoted(program) + " " + arguments + " 2>&1", status);
}

class PDFMetadataUpdate : public ::testing::TestWithParam<tUpdateCase> {};

// The test records what the file says before the update, appends the packet, then compares the old
// bytes, the appended tail and a freshly opened reader with those records. The outside tools come
// last, each where it is installed.
TEST_P(PDFMetadataUpdate, AppendsThePacketAsAnUpdateThatReadersTake) {
  const tUpdateCase& c = GetParam();
  TestFolder folder;
  const PdfFileWriter writer = baseDocument(c.withMetadata);
  std::string path;
  if (c.form == kQpdfObjectStreams) {
    // The program's path is an empty string where the tool is missing.
    if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
    const std::string source = folder.writeFile("source.pdf", writer.bytes(1, "/Info 4 0 R"));
    path = folder.path("update.pdf");
    int status = -1;
    // Objects inside object streams can be found through a cross-reference stream but not through
    // a classic table, so this form covers files whose objects lie compressed, which the test's
    // own writer does not produce here.
    toolOutput(QPDF_PROGRAM, "--object-streams=generate " + shellQuoted(source) + " " + shellQuoted(path), &status);
    ASSERT_EQ(0, status);
  } else {
    path = folder.writeFile("update.pdf", c.form == kClassic ? writer.bytes(1, "/Info 4 0 R")
                                                             : writer.bytesWithXRefStream(1, {1, 4, 2}, "/Info 4 0 R"));
  }
  const std::string before = TestFolder::read(path);
  tPDFObjID current = 0, root = 0;
  u32 previous = 0;
  int32 size = 0;
  {
    // The block ends the reader's life before the file is read back. The second argument opens the
    // file for writing; the readers that merely look at the result leave it out.
    OpenedReader reader(path, 1);
    ASSERT_TRUE(reader.opened());
    CPDFStream old;
    // Without metadata the answer is 0 and current stays 0, which is the value that asks
    // appendMetadataObject for a new object. With metadata it is the object to replace.
    EXPECT_EQ(int(c.withMetadata), reader->getMetadataXMP(&old, &current));
    // Asked before the append, because the new section's /Prev has to name the section that was
    // the latest until then.
    ASSERT_EQ(1, reader->getLatestXRefOffset(&previous));
    root = reader->m_trailer.m_root;
    size = reader->m_trailer.m_size;
    CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
    ASSERT_EQ(1, reader->appendMetadataObject(current, packet));
    // The reader's tables describe the file before the update.
    EXPECT_EQ(0, reader->appendMetadataObject(current, packet));
  }
  const std::string after = TestFolder::read(path);
  ASSERT_GT(after.size(), before.size());
  // An incremental update adds behind the old bytes and leaves them alone, so the former file has
  // to be an exact prefix of the new one.
  EXPECT_EQ(before, after.substr(0, before.size()));
  // The separator keeps the first new object apart from the old end, even where that lacks a line
  // end.
  EXPECT_EQ("\r", after.substr(before.size(), 1));
  const std::string tail = after.substr(before.size());
  EXPECT_EQ(long(previous), lastNumberAfter(tail, "/Prev "));
  // The marker and its line end are 6 bytes, so finding it at size - 6 means that nothing follows
  // it.
  EXPECT_EQ(tail.size() - 6, tail.rfind("%%EOF\r"));

  OpenedReader reopened(path);
  ASSERT_TRUE(reopened.opened());
  CPDFStream packet;
  tPDFObjID metadata = 0;
  ASSERT_EQ(1, reopened->getMetadataXMP(&packet, &metadata));
  EXPECT_EQ(newPacket(), streamText(packet));
  const bool stream = c.form != kClassic;
  // The update's section has the form of the section before it: a table after a table, a stream
  // after a stream.
  EXPECT_EQ(stream, reopened->m_xrefStreamRead);
  EXPECT_EQ(root, reopened->m_trailer.m_root);
  EXPECT_NE(0u, reopened->m_trailer.m_info);
  if (c.withMetadata) {
    EXPECT_EQ(current, metadata);
    // A replaced object keeps its number, so a classic table's size stays as it was. A
    // cross-reference stream is an object itself and takes one new number: a size of 10 becomes
    // 11.
    EXPECT_EQ(size + (stream ? 1 : 0), reopened->m_trailer.m_size);
    // The rewritten catalog begins with these characters. With the metadata object replaced under
    // its old number, the catalog's reference still holds and needs no new copy.
    EXPECT_EQ(std::string::npos, tail.find(" obj <<\r")) << "no catalog is written";
  } else {
    // /Size is one more than the highest object number, so it is itself the first free number.
    // From a size of 10 the packet becomes object 10 and the size 11, or 12 when the
    // cross-reference stream takes number 11.
    EXPECT_EQ(pdfMakeObjID(u32(size), 0), metadata);
    EXPECT_EQ(size + (stream ? 2 : 1), reopened->m_trailer.m_size);
  }
  if (stream) {
    // The widths are the smallest that hold the largest offset (the
    // section's own) and generation.
    const long section = lastNumberAfter(tail, "startxref\r");
    EXPECT_EQ(byteWidth(u64(section)), lastNumberAfter(tail, "/W [1 "));
    const size_t widths = tail.rfind("/W [1 ");
    // The search starts behind the six characters of "/W [1 ", so the blank it finds is the one
    // after the offset's width. Generations get one byte.
    EXPECT_EQ(" 1]", tail.substr(tail.find(' ', widths + 6), 3));
  }
  CTypeSpecificRec record;
  // The document information was not touched; reading it shows that the new trailer still leads to
  // objects listed in the older section.
  ASSERT_EQ(1, reopened->getInfo(0, &record, nullptr));
  EXPECT_EQ("Updated", utf8(record.m_title));

  if (*QPDF_PROGRAM) {
    int status = -1;
    const std::string check = toolOutput(QPDF_PROGRAM, "--check " + shellQuoted(path), &status);
    // qpdf ends with a status other than 0 for warnings too, so this asks for a file it has
    // nothing to say against.
    EXPECT_EQ(0, status) << check;
  }
  if (*PDFINFO_PROGRAM) {
    int status = -1;
    const std::string meta = toolOutput(PDFINFO_PROGRAM, "-meta " + shellQuoted(path), &status);
    EXPECT_EQ(0, status);
    EXPECT_NE(std::string::npos, meta.find(newPacket()));
  }
}

// The descriptions hold blanks and commas, which test names may not, so the tests are named by
// index and the description appears through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Files, PDFMetadataUpdate,
    ::testing::Values(tUpdateCase{"classic table, a new object", kClassic, false},
                      tUpdateCase{"classic table, the object replaced", kClassic, true},
                      tUpdateCase{"cross-reference stream, a new object", kXRefStream, false},
                      tUpdateCase{"cross-reference stream, the object replaced", kXRefStream, true},
                      tUpdateCase{"qpdf's object streams, a new object", kQpdfObjectStreams, false},
                      tUpdateCase{"qpdf's object streams, the object replaced", kQpdfObjectStreams, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PDFMetadataUpdateOffsets, AFileWithJunkBeforeItsHeaderGetsOffsetsFromTheHeader) {
  TestFolder folder;
  const std::string junk(300, 'j');
  // The writer counts its offsets from the document's own first byte, so with the junk in front
  // each of them is 301 bytes short of the position in the file.
  const std::string path = folder.writeFile("junk.pdf", junk + "\n" + baseDocument(false).bytes(1));
  {
    OpenedReader reader(path, 1);
    ASSERT_TRUE(reader.opened());
    CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
    ASSERT_EQ(1, reader->appendMetadataObject(0, packet));
  }
  const std::string after = TestFolder::read(path);
  const size_t header = junk.size() + 1;
  const long section = lastNumberAfter(after, "startxref\r");
  // The section's offset is counted from the header as well. Adding the header's position, 301,
  // must land on the table's keyword; an offset counted from the start of the file would miss it.
  EXPECT_EQ("xref\r", after.substr(header + size_t(section), 5));
  OpenedReader reopened(path);
  ASSERT_TRUE(reopened.opened());
  CPDFStream packet;
  ASSERT_EQ(1, reopened->getMetadataXMP(&packet, nullptr));
  EXPECT_EQ(newPacket(), streamText(packet));
}

// ---- Refusals

struct tRefusalCase {
  const char* name;
  // qpdf's encryption options, or none.
  const char* encryption;
  // The metadata object the caller claims to replace; 0 asks for a new one.
  tPDFObjID current;
};

void PrintTo(const tRefusalCase& c, std::ostream* out) { *out << c.name; }

class PDFMetadataUpdateRefusal : public ::testing::TestWithParam<tRefusalCase> {};

TEST_P(PDFMetadataUpdateRefusal, LeavesTheFileByteForByteAsItWas) {
  const tRefusalCase& c = GetParam();
  TestFolder folder;
  // The plain file is also the source for qpdf, which writes the encrypted copy beside it.
  std::string path = folder.writeFile("plain.pdf", baseDocument(false).bytes(1, "/Info 4 0 R"));
  if (*c.encryption) {
    if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
    const std::string encrypted = folder.path("encrypted.pdf");
    int status = -1;
    // The user password is empty in these options, so the reader opens the copy without being
    // given one and it is the update that is refused, as the check on opened() shows. The closing
    // "--" ends the encryption options before the file names.
    toolOutput(QPDF_PROGRAM, std::string(c.encryption) + " " + shellQuoted(path) + " " +
                                 shellQuoted(encrypted),
               &status);
    ASSERT_EQ(0, status);
    path = encrypted;
  }
  const std::string before = TestFolder::read(path);
  {
    OpenedReader reader(path, 1);
    ASSERT_TRUE(reader.opened());
    CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
    EXPECT_EQ(0, reader->appendMetadataObject(c.current, packet));
  }
  EXPECT_EQ(before, TestFolder::read(path));
}

// qpdf declines to write RC4 unless weak encryption is allowed expressly. The last case is not
// encrypted; there the table has no object 99 to replace.
INSTANTIATE_TEST_SUITE_P(
    Files, PDFMetadataUpdateRefusal,
    ::testing::Values(tRefusalCase{"encrypted metadata, AES-128", "--encrypt '' owner 128 --use-aes=y --", 0},
                      tRefusalCase{"encrypted metadata, RC4", "--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --", 0},
                      tRefusalCase{"encrypted metadata, AES-256", "--encrypt '' owner 256 --", 0},
                      tRefusalCase{"an object beyond the table", "", pdfMakeObjID(99, 0)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PDFMetadataUpdateRefusal, ACatalogWithMetadataGetsNoSecondEntry) {
  TestFolder folder;
  const std::string path = folder.writeFile("named.pdf", baseDocument(true).bytes(1));
  const std::string before = TestFolder::read(path);
  {
    OpenedReader reader(path, 1);
    ASSERT_TRUE(reader.opened());
    CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
    // The catalog names object 5, but the caller passes 0 as if there were none. Adding an entry
    // would leave the dictionary with /Metadata twice.
    EXPECT_EQ(0, reader->appendMetadataObject(0, packet));
    std::string object;
    // The function that builds the catalog's text refuses for itself too, whichever object number
    // it is offered.
    EXPECT_EQ(0, reader->getRootObjectWithMetadata(pdfMakeObjID(9, 0), &object));
  }
  EXPECT_EQ(before, TestFolder::read(path));
}

TEST(PDFMetadataUpdateCatalog, IsRewrittenWithItsEntriesAsTheyLieAndTheNewReference) {
  PdfFileWriter writer = baseDocument(false);
  TestFolder folder;
  OpenedReader reader(folder.writeFile("catalog.pdf", writer.bytes(1)));
  ASSERT_TRUE(reader.opened());
  std::string object;
  // This builds the text and writes nothing, so the reader is opened without write access and
  // number 7 need not exist in the file.
  ASSERT_EQ(1, reader->getRootObjectWithMetadata(pdfMakeObjID(7, 0), &object));
  // The entries are copied with their spacing: one blank was stored after "(en)" and one comes
  // with the new entry, which makes two.
  EXPECT_EQ("1 0 obj <<\r/Type /Catalog /Pages 2 0 R /Lang (en)  /Metadata 7 0 R>>\rendobj\r", object);
}

// Offset 2147483648 is one more than a signed 32-bit number holds. The update would begin behind
// it, so the refusal has to come before the first write.
TEST(PDFMetadataUpdateRefusal, AFileOf2To31BytesIsRefusedBeforeAnythingIsWritten) {
  TestFolder folder;
  // The objects and their table at the start, a hole up to 2^31 and the
  // startxref line at the end: a sparse file.
  std::string bytes = baseDocument(false).bytes(1);
  // Readers look for the startxref line near the end of a file, so the line moves there. The
  // offset it gives still leads to the table at the start.
  const std::string start = bytes.substr(bytes.rfind("startxref"));
  bytes.erase(bytes.rfind("startxref"));
  const std::string path = folder.writeFile("large.pdf", bytes);
  const int file = open(path.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  // The cast comes before the shift, since shifting a 32-bit int 1 by 31 places does not give a
  // positive 2^31.
  const off_t end = off_t(1) << 31;
  // Seeking past the end does not lengthen the file; the write that follows does, and the gap
  // reads as zeros without needing disk blocks for them.
  ASSERT_EQ(end, lseek(file, end, SEEK_SET));
  ASSERT_EQ(ssize_t(start.size()), write(file, start.data(), start.size()));
  close(file);
  const off_t size = end + off_t(start.size());
  {
    OpenedReader reader(path, 1);
    ASSERT_TRUE(reader.opened());
    CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
    EXPECT_EQ(0, reader->appendMetadataObject(0, packet));
  }
  // Comparing the length avoids reading two gigabytes back.
  struct stat status {};
  ASSERT_EQ(0, stat(path.c_str(), &status));
  EXPECT_EQ(size, status.st_size);
}

TEST(PDFMetadataUpdateEncryption, ClearTextMetadataIsWrittenInTheClearKeepingEncryptAndID) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  TestFolder folder;
  const std::string plain = folder.writeFile("plain.pdf", baseDocument(false).bytes(1, "/Info 4 0 R"));
  const std::string path = folder.path("clear.pdf");
  int status = -1;
  toolOutput(QPDF_PROGRAM,
             "--encrypt '' owner 128 --use-aes=y --cleartext-metadata -- " + shellQuoted(plain) + " " + shellQuoted(path),
             &status);
  ASSERT_EQ(0, status);
  tPDFObjID encrypt = 0;
  std::string id1;
  {
    OpenedReader reader(path, 1);
    ASSERT_TRUE(reader.opened());
    encrypt = reader->m_trailer.m_encrypt;
    // Copied by length, as an identifier is binary, and copied now because the reader ends with
    // the block. With 128-bit keys the first identifier goes into the key: a new trailer with
    // another one would leave the existing strings undecryptable.
    id1.assign(reinterpret_cast<const char*>(reader->m_trailer.m_id1.getDataPtr()), reader->m_trailer.m_id1.getLength());
    CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
    ASSERT_EQ(1, reader->appendMetadataObject(0, packet));
  }
  EXPECT_NE(std::string::npos, TestFolder::read(path).find(newPacket())) << "the packet is in the clear";
  OpenedReader reopened(path);
  ASSERT_TRUE(reopened.opened());
  EXPECT_EQ(encrypt, reopened->m_trailer.m_encrypt);
  EXPECT_EQ(id1, std::string(reinterpret_cast<const char*>(reopened->m_trailer.m_id1.getDataPtr()),
                             reopened->m_trailer.m_id1.getLength()));
  CPDFStream packet;
  tPDFObjID metadata = 0;
  ASSERT_EQ(1, reopened->getMetadataXMP(&packet, &metadata));
  EXPECT_EQ(newPacket(), streamText(packet));
  // The catalog's string, copied as it was stored, still decrypts.
  const std::string check = toolOutput(QPDF_PROGRAM, "--check " + shellQuoted(path), &status);
  EXPECT_EQ(0, status) << check;
  const std::string catalog = toolOutput(QPDF_PROGRAM, "--show-object=1 " + shellQuoted(path), &status);
  EXPECT_NE(std::string::npos, catalog.find("/Lang (en)")) << catalog;
  // pdfinfo 22.12 decrypts clear-text metadata as if it were encrypted
  // (qpdf's own files too), so qpdf shows the packet.
  const std::string shown = toolOutput(
      QPDF_PROGRAM, "--show-object=" + std::to_string(pdfObjectNumber(metadata)) + " --filtered-stream-data " + shellQuoted(path),
      &status);
  EXPECT_EQ(newPacket(), shown);
}

// ---- Failing writes

// A file stream whose `failingWrite`-th write (1-based) fails; 0 fails
// none. It lives on the test's stack.
class CFailingFileStream final : public IDataStream {
 public:
  CFailingFileStream(IDataStream* file, int failingWrite) : m_file(file), m_failingWrite(failingWrite) {}
  // No other interface is offered, so the reader has to do with the stream methods below.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The counts are constants, so a release by the reader or the asset cannot try to delete an
  // object on the stack.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override { return m_file->getSize(size); }
  int32 setSize(u64 size) override { return m_file->setSize(size); }
  int32 getPos(u64* position) override { return m_file->getPos(position); }
  int32 setPos(u64 position) override { return m_file->setPos(position); }
  int32 movePos(int64 distance) override { return m_file->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return m_file->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override {
    // Counting before comparing makes the numbers start at 1, so 0 matches no write. The failing
    // write passes nothing on, and later writes reach the file again.
    if (++writes == m_failingWrite) return kcomFailure;
    return m_file->write(buffer, count);
  }
  int32 flush() override { return m_file->flush(); }

  int writes = 0;

 private:
  IDataStream* m_file;
  int m_failingWrite;
};

// The writes of an update of the file at `path` when write `failing`
// fails (0: none), and the answer.
int updateFailingAt(const std::string& path, int failing, int* answer) {
  CTestFileAsset file(path);
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, file.getDataStream(1, &stream));
  // Lives in this function's frame, so the reader and the asset that use it have to be released
  // before the return.
  CFailingFileStream failingStream(stream, failing);
  CTestStreamAsset* asset = CTestStreamAsset::create(&failingStream, nullptr);
  CPDFReader* reader = new CPDFReader;
  EXPECT_EQ(1, reader->initialize(asset, 1));
  CInterfacePtr<IDataStream> packet = memoryStream(newPacket());
  *answer = reader->appendMetadataObject(0, packet);
  // The reader goes before the asset it reads from, and both before the caller compares the file's
  // bytes.
  reader->ExternalRelease();
  asset->Release();
  return failingStream.writes;
}

struct tFailureCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const tFailureCase& c, std::ostream* out) { *out << c.name; }

class PDFMetadataUpdateFailure : public ::testing::TestWithParam<tFailureCase> {};

// A first run without a failure tells how many writes an update takes, and then each of them fails
// once in a run of its own. The number is measured, so the test follows when the update writes in
// other portions.
TEST_P(PDFMetadataUpdateFailure, LeavesTheFileAtItsFormerLengthWheneverAWriteFails) {
  TestFolder folder;
  const std::string path = folder.path("failing.pdf");
  folder.writeFile("failing.pdf", GetParam().bytes);
  int answer = 0;
  const int writes = updateFailingAt(path, 0, &answer);
  ASSERT_EQ(1, answer);
  // Guards the loop: with few or no writes counted it would prove little.
  ASSERT_GT(writes, 5);
  for (int failing = 1; failing <= writes; ++failing) {
    // The file is put back before each run, since the counting run has extended it and a failed
    // expectation should not spoil the runs after it.
    folder.writeFile("failing.pdf", GetParam().bytes);
    updateFailingAt(path, failing, &answer);
    EXPECT_EQ(0, answer) << "write " << failing;
    EXPECT_EQ(GetParam().bytes, TestFolder::read(path)) << "write " << failing;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PDFMetadataUpdateFailure,
    ::testing::Values(tFailureCase{"classic table", baseDocument(false).bytes(1)},
                      tFailureCase{"cross-reference stream", baseDocument(false).bytesWithXRefStream(1)},
                      tFailureCase{"junk before the header", "junk\n" + baseDocument(false).bytes(1)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
