// The members of PDF collections as assets: names, types, data, identity,
// dates and host, over collections the tests' writer lays out and one that
// qpdf attaches and encrypts with AES.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "IPDFDocumentAssetAccess.h"
#include "PDFDocAssetAccess.h"
#include "PDFUtils.h"
#include "PdfFileWriter.h"
#include "PdfHostAsset.h"
#include "PdfTestSupport.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "uStringUtils.h"

namespace {

// These tests open PDF collections as a CPDFDoc over a CPdfHostAsset and check what the
// IAssetAccess of a member answers. collection() lays out the file, HostedPdf opens it and hands
// out the accesses, and bytesOf() and memberText() turn the answers into strings to compare.
// Strings returned as unsigned short* belong to the caller, and memberText() disposes of them, so
// each may be passed to it only once. An access keeps its document and host in use, so accesses
// are declared after the HostedPdf or host they come from and are released first.
std::string memberText(unsigned short* units) {
  if (!units) return "<null>";
  const std::string utf8 = CXString(units).getUTF8String();
  uStringDispose(units);
  return utf8;
}

// A document over a host of the test, released at the end of the scope.
class HostedPdf {
 public:
  // The new document starts with one reference, which the destructor gives back. The destructor's
  // body runs before the members are destroyed, so m_host is still there while the document lets
  // go of it.
  explicit HostedPdf(const std::string& path) : m_host(path), m_doc(new CPDFDoc) {
    m_opened = m_doc->initialize(&m_host, 0) == 1;
  }
  ~HostedPdf() { m_doc->ExternalRelease(); }
  // A copy would share m_doc and release it a second time.
  HostedPdf(const HostedPdf&) = delete;
  HostedPdf& operator=(const HostedPdf&) = delete;

  bool opened() const { return m_opened; }
  CPDFDoc* get() const { return m_doc; }
  CPdfHostAsset& host() { return m_host; }

  // The access of member `index`.
  CInterfacePtr<IAssetAccess> member(unsigned index) const {
    // When the call fails this stays null and is returned as it is, so tests check the pointer
    // before they use it.
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomSuccess, m_doc->getIndPDFDocument(index, &access)) << index;
    return access;
  }

 private:
  CPdfHostAsset m_host;
  CPDFDoc* m_doc;
  bool m_opened = false;
};

std::string bytesOf(IAssetAccess* access, tResultCode* result = nullptr) {
  CInterfacePtr<IDataStream> stream;
  const tResultCode answer = access->getDataStream(0, &stream);
  if (result) *result = answer;
  // The marker keeps a missing stream apart from an empty one, which gives "".
  return stream ? streamBytes(stream) : "<no stream>";
}

// A collection of five members: names with and without the sorting prefix
// and an extension, dates complete, partial and absent, and a stream whose
// filter is unknown.
std::string collection() {
  // Objects are numbered from 1 in the order of the add calls, and the references in the texts
  // rely on it: 6 to 10 are the file specifications, 11 to 15 their streams. An object added in
  // between shifts the numbers after it, and with them the object ID another test expects.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R /Collection << /Type /Collection >> /Names 4 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>");
  writer.add("<< /Type /Page /Parent 2 0 R >>");
  writer.add("<< /EmbeddedFiles 5 0 R >>");
  // The collection names its members by their keys in the name tree.
  writer.add("<< /Names [(<12>Report.pdf) 6 0 R (<A>x.pdf) 7 0 R (noext) 8 0 R (broken.bin) 9 0 R (<7>notes.txt) 10 0 R] >>");
  for (int i = 0; i < 5; ++i)
    writer.add("<< /Type /Filespec /UF (member) /EF << /F " + std::to_string(11 + i) + " 0 R >> >>");
  // The hexadecimal digits decode to "%PDF", and ">" ends the data. This is the member with both
  // dates.
  writer.add(PdfFileWriter::stream(
      "/Type /EmbeddedFile /Filter /ASCIIHexDecode /Params << /CreationDate (D:20240102030405) /ModDate "
      "(D:20250607080910) >>",
      "25504446>"));
  writer.add(PdfFileWriter::stream("/Type /EmbeddedFile /Params << /CreationDate (D:20240102030405) >>", "second"));
  writer.add(PdfFileWriter::stream("/Type /EmbeddedFile", "third"));
  writer.add(PdfFileWriter::stream("/Type /EmbeddedFile /Filter /NoSuchFilter", "fourth"));
  writer.add(PdfFileWriter::stream("/Type /EmbeddedFile", ""));
  return writer.bytes(1);
}

// The expected dates go through the same CPDFUtils conversion, so the table checks which date a
// member gives and not how a date string is converted.
u32 pdfDate(const char* date) {
  u32 time = 0;
  CPDFUtils::dateStringToDate(CPDFText(date), &time);
  return time;
}

struct tMemberCase {
  unsigned index;
  const char* name;
  const char* extension;
  const char* bytes;  // null: no data stream
  u32 created;        // 0: the host's
  u32 modified;
};

TEST(PDFDocAssetAccess, PresentsEachMemberWithItsNameExtensionDataAndDates) {
  TestFolder folder;
  HostedPdf doc(folder.writeFile("collection.pdf", collection()));
  ASSERT_TRUE(doc.opened());
  ASSERT_EQ(5u, doc.get()->getNumPDFDocuments());
  // The names come from the keys of the name tree, not from /UF, which is "member" for all five.
  // "<12>Report.pdf" loses its prefix because the brackets hold digits; "<A>x.pdf" keeps its own.
  // A name without a dot gives an empty extension string, not a null one. 1000 and 2000 are the
  // host's dates.
  const tMemberCase cases[] = {
      {0, "Report.pdf", "pdf", "%PDF", pdfDate("D:20240102030405"), pdfDate("D:20250607080910")},
      // Only a CreationDate: both dates are the host's.
      {1, "<A>x.pdf", "pdf", "second", 1000, 2000},
      {2, "noext", "", "third", 1000, 2000},
      // A stream that cannot be decoded: no data, but the name stays.
      {3, "broken.bin", "bin", nullptr, 1000, 2000},
      {4, "notes.txt", "txt", "", 1000, 2000},
  };
  for (const tMemberCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IAssetAccess> member = doc.member(c.index);
    ASSERT_TRUE(member);
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, member->getNameInContainer(&name));
    EXPECT_EQ(c.name, memberText(name));
    unsigned short* extension = nullptr;
    EXPECT_EQ(kcomSuccess, member->getFileNameExtension(&extension));
    EXPECT_EQ(c.extension, memberText(extension));
    unsigned short *type = nullptr, *creator = nullptr;
    EXPECT_EQ(kcomSuccess, member->getMacFileInfo(&type, &creator));
    EXPECT_EQ("PDF ", memberText(type));
    EXPECT_EQ("CARO", memberText(creator));
    // The answer is the same for broken.bin, so it does not tell whether the data can be decoded;
    // that shows only when getDataStream is called.
    EXPECT_EQ(0, member->hasDataStream());
    tResultCode result = 0;
    const std::string bytes = bytesOf(member, &result);
    // notes.txt has "" here and not null: an empty member still gives a stream, and the call
    // succeeds.
    if (c.bytes) {
      EXPECT_EQ(kcomSuccess, result);
      EXPECT_EQ(c.bytes, bytes);
    } else {
      EXPECT_EQ(kcomFailure, result);
      // A later call tries again and fails again.
      EXPECT_EQ("<no stream>", bytesOf(member, &result));
    }
    unsigned created = 0, modified = 0;
    EXPECT_EQ(kcomSuccess, member->getAssetDates(&created, &modified));
    EXPECT_EQ(c.created, created);
    EXPECT_EQ(c.modified, modified);
  }
  CInterfacePtr<IAssetAccess> beyond;
  // Index 5 is one past the last member. The call must fail and leave the pointer null.
  EXPECT_EQ(kcomFailure, doc.get()->getIndPDFDocument(5, &beyond));
  EXPECT_FALSE(beyond);
}

TEST(PDFDocAssetAccess, HandsOutAWindowOfItsOwnPerCallAndOnlyForReading) {
  TestFolder folder;
  HostedPdf doc(folder.writeFile("collection.pdf", collection()));
  ASSERT_TRUE(doc.opened());
  CInterfacePtr<IAssetAccess> member = doc.member(1);
  CInterfacePtr<IDataStream> first, second, writable;
  ASSERT_EQ(kcomSuccess, member->getDataStream(0, &first));
  ASSERT_EQ(kcomSuccess, member->getDataStream(0, &second));
  char bytes[3] = {};
  ASSERT_EQ(0, first->read(bytes, 3));
  // Starting at 1 makes sure that the 0 expected below was written by getPos. The three bytes read
  // through the first window must not have moved the second.
  u64 position = 1;
  EXPECT_EQ(0, second->getPos(&position));
  EXPECT_EQ(0u, position);
  EXPECT_EQ("second", streamBytes(second));
  // A nonzero first argument asks for a writable stream, which a member refuses.
  EXPECT_EQ(kcomFailure, member->getDataStream(1, &writable));
  EXPECT_FALSE(writable);
}

TEST(PDFDocAssetAccess, IsTheSameAssetOnlyForTheSameMemberOfTheSameFile) {
  TestFolder folder;
  const std::string bytes = collection();
  HostedPdf doc(folder.writeFile("collection.pdf", bytes));
  // The same path is opened again with a host and a document of its own, so equal members cannot
  // be recognised by comparing pointers. The copy has the same bytes and object numbers under
  // another path, so the object number alone is not enough either.
  HostedPdf again(folder.path("collection.pdf"));
  HostedPdf copy(folder.writeFile("copy.pdf", bytes));
  ASSERT_TRUE(doc.opened() && again.opened() && copy.opened());
  CInterfacePtr<IAssetAccess> member = doc.member(0);
  // The array is declared after the three documents, so its accesses, one of them on the host
  // itself, are released before the hosts are destroyed.
  struct tCase {
    const char* name;
    CInterfacePtr<IAssetAccess> other;
    int same;
  } cases[] = {
      {"another access of the member", doc.member(0), 1},
      {"the member through another opening of the file", again.member(0), 1},
      {"another member of the file", doc.member(1), 0},
      {"the same object in another file", copy.member(0), 0},
      {"an access of another store", CInterfacePtr<IAssetAccess>(&doc.host()), 0},
  };
  for (const tCase& c : cases) {
    // The value -1 is neither answer, so a call that succeeds without setting the result is
    // noticed.
    int same = -1;
    EXPECT_EQ(kcomSuccess, member->isSameAsset(c.other, &same)) << c.name;
    EXPECT_EQ(c.same, same) << c.name;
  }
}

TEST(PDFDocAssetAccess, GivesItsHostAndItsObjectAndLeavesTheRestUnimplemented) {
  TestFolder folder;
  HostedPdf doc(folder.writeFile("collection.pdf", collection()));
  ASSERT_TRUE(doc.opened());
  CInterfacePtr<IAssetAccess> member = doc.member(0);
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  ASSERT_EQ(kcomSuccess, member->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
  CInterfacePtr<IAssetAccess> host;
  ASSERT_EQ(kcomSuccess, inAsset->getHostAssetAccess(&host));
  // Both sides are cast to IAssetAccess so that the same base of the object is compared, which is
  // what shows that the member returns the very host it was opened from.
  EXPECT_EQ(static_cast<IAssetAccess*>(&doc.host()), static_cast<IAssetAccess*>(host));
  CInterfacePtr<IPDFDocumentAssetAccess> own;
  ASSERT_EQ(kcomSuccess, member->QueryInterface(IID_IPDFDocumentAssetAccess, reinterpret_cast<void**>(&own)));
  unsigned long long id = 0;
  EXPECT_EQ(kcomSuccess, own->getDocumentObjID(&id));
  // The ID is that of the embedded stream, object 11, and not that of the file specification,
  // object 6, which refers to it.
  EXPECT_EQ(pdfMakeObjID(11, 0), id);

  CInterfacePtr<IAssetAccess> none;
  CInterfacePtr<IDataStream> noStream;
  IAssetParser* parser = nullptr;
  unsigned short name[] = {'x', 0};
  EXPECT_EQ(kcomNotImplemented, member->deleteAsset());
  EXPECT_EQ(kcomNotImplemented, member->getContainer(&none));
  EXPECT_EQ(kcomNotImplemented, member->openAssetParser(&parser));
  EXPECT_EQ(kcomNotImplemented, member->createRelatedAsset(ID_AssetRelationContains, 0, nullptr, &none));
  EXPECT_EQ(kcomNotImplemented, member->copyFrom(&doc.host()));
  EXPECT_EQ(kcomNotImplemented, member->getRsrcStream(0, &noStream));
  EXPECT_EQ(kcomNotImplemented, member->showInContainer());
  EXPECT_EQ(kcomNotImplemented, member->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, &none));
}

TEST(PDFDocAssetAccess, KeepsTheDocumentAndItsHostWhileItLives) {
  TestFolder folder;
  // The host is a local object and must outlive everything that refers to it, so it stands outside
  // the inner scope and before the access.
  CPdfHostAsset host(folder.writeFile("collection.pdf", collection()));
  CInterfacePtr<IAssetAccess> member;
  {
    CPDFDoc* doc = new CPDFDoc;
    ASSERT_TRUE(doc->initialize(&host, 0));
    ASSERT_TRUE(CPDFDocAssetAccess::createInstance(doc, 1u, &member));
    // This gives back the test's own reference. From here on only the access keeps the document
    // alive.
    doc->ExternalRelease();
  }
  // The document lives on in the access, with its host.
  EXPECT_EQ("second", bytesOf(member));
  // held() is above zero while the access lives and must fall to 0 once it is released; anything
  // left would mean a reference to the host that was never given back.
  EXPECT_LT(0u, host.held());
  member = nullptr;
  EXPECT_EQ(0u, host.held());
  IAssetAccess* none = nullptr;
  EXPECT_FALSE(CPDFDocAssetAccess::createInstance(nullptr, 0u, &none));
  EXPECT_FALSE(none);
}

// The temporary files this process holds open.
std::vector<std::string> openTemporaryFiles() {
  std::vector<std::string> files;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return files;
  // On Linux each entry is a link to what the descriptor has open. A file that was deleted while
  // open is still listed, with a suffix after its path, so comparing only the start of the path
  // finds it too.
  while (dirent* entry = readdir(fds)) {
    char target[512] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // readlink writes no terminating zero. The buffer is zeroed and one byte is held back, so the
    // result ends properly even when the path is cut off. Entries that are not links, such as "."
    // and "..", make it fail and are passed over.
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("/tmp/Orvan", 0) == 0)
      files.push_back(target);
  }
  closedir(fds);
  return files;
}

TEST(PDFDocAssetAccess, EightThreadsAskingAtOnceShareOneTemporaryFile) {
  TestFolder folder;
  HostedPdf doc(folder.writeFile("collection.pdf", collection()));
  ASSERT_TRUE(doc.opened());
  CInterfacePtr<IAssetAccess> member = doc.member(0);
  // Temporary files that were open already are counted first, so that only those the threads cause
  // make a difference.
  const size_t before = openTemporaryFiles().size();
  // The vector has its full size before the threads start. Each thread writes only its own element
  // and nothing is reallocated, so the results need no lock.
  std::vector<CInterfacePtr<IDataStream>> streams(8);
  std::vector<std::thread> threads;
  // The index is captured by value, because the loop changes it while the threads are running.
  // Results are not checked in the threads; a failed call shows up later as a null stream.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { member->getDataStream(0, &streams[i]); });
  for (std::thread& thread : threads) thread.join();
  // This has to be counted while the access and the streams are alive, as the file might be closed
  // with them. Nine files would mean that the threads did not share one.
  EXPECT_EQ(before + 1, openTemporaryFiles().size());
  // The windows share the file but not their positions; they are read one
  // at a time, as the file stream beneath them has one position.
  for (const CInterfacePtr<IDataStream>& stream : streams) {
    ASSERT_TRUE(stream);
    EXPECT_EQ("%PDF", streamBytes(stream));
  }
}

std::string memberFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Error messages are sent to the same output, so that a failing run can show them in the
// assertion.
std::string runMemberQpdf(const std::string& arguments, int* status) {
  return commandOutput(std::string("'") + QPDF_PROGRAM + "' " + arguments + " 2>&1", status);
}

TEST(PDFDocAssetAccess, GivesTheAttachedBytesOfAnAESEncryptedCollection) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  TestFolder folder;
  PdfFileWriter base;
  // The catalog has /Collection but no name tree of its own; the entry for the attached file is
  // left to qpdf.
  base.add("<< /Type /Catalog /Pages 2 0 R /Collection << /Type /Collection >> >>");
  base.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 612 792] >>");
  base.add("<< /Type /Page /Parent 2 0 R >>");
  const std::string basePath = folder.writeFile("base.pdf", base.bytes(1));
  std::string payload;
  // Since 251 is prime, the bytes run through all values from 0 to 250 and repeat every 251 bytes.
  // Zero bytes are among them, so the data must be handled by length and not as a C string.
  for (int i = 0; i < 5000; ++i) payload += char(i * 7 % 251);
  const std::string attachment = folder.writeFile("payload.bin", payload);
  const std::string encrypted = folder.path("encrypted.pdf");
  int status = -1;
  // The key is quoted because the shell would take "<" and ">" for redirections. The empty user
  // password lets the document be opened without asking for one.
  const std::string output = runMemberQpdf("'" + basePath + "' --add-attachment '" + attachment +
                                      "' '--key=<3>payload.bin' -- --encrypt '' owner 128 --use-aes=y -- '" + encrypted +
                                      "'",
                                  &status);
  ASSERT_EQ(0, status) << output;
  // Without this check the test would also pass on a file that qpdf had left unencrypted.
  ASSERT_NE(std::string::npos, memberFileBytes(encrypted).find("/Encrypt"));
  HostedPdf doc(encrypted);
  ASSERT_TRUE(doc.opened());
  ASSERT_EQ(1u, doc.get()->getNumPDFDocuments());
  CInterfacePtr<IAssetAccess> member = doc.member(0);
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, member->getNameInContainer(&name));
  // The prefix "<3>" of the key is gone, as with the members of the written collection.
  EXPECT_EQ("payload.bin", memberText(name));
  EXPECT_EQ(payload, bytesOf(member));
}

}  // namespace
