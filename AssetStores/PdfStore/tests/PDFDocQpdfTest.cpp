// The document reader against qpdf: one document the test writes, with a
// file qpdf attaches, turned by qpdf into its classic, QDF, object-stream
// and encrypted forms (RC4, AES-128 with and without encrypted metadata,
// AES-256, all with the empty user password). Every object the reader
// lists must give the dictionary keys qpdf and mutool (of mupdf-tools)
// show and the stream bytes they decode, and the information strings must
// read as written, a string
// given by reference and the strings after it included. Then objects
// inside object streams: positions saved inside them, the end of an
// object's bytes, and eight threads reading one document.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "CommandOutput.h"
#include "PdfFileWriter.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

const char kTitle[] = "T(it)le +";
const char kSubject[] = "Hello";
const char kKeywords[] = "by reference";
const char kContent[] = "BT /F1 12 Tf (Hello) Tj ET";

std::string zlibbed(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                           uLong(data.size())));
  out.resize(size);
  return out;
}

// Two pages with content streams (one compressed, one whose Length is an
// object), a font, XMP metadata, a name with an escaped byte, and an
// information dictionary with a literal, a hexadecimal and a referenced
// string.
std::string plainDocument() {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R /Metadata 9 0 R >>");
  writer.add("<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 612 792] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> /A#20B true >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Rotate 90 >>");
  writer.add(PdfFileWriter::stream("/Filter /FlateDecode", zlibbed(kContent)));
  writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.add(std::string("<< /Length 8 0 R >>\nstream\n") + kContent + "\nendstream");
  writer.add(std::to_string(sizeof kContent - 1));
  writer.add(PdfFileWriter::stream("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"));
  writer.add("<< /Keywords 11 0 R /Subject <48656C6C6F> /Title (T\\(it\\)le \\053) >>");
  writer.add(std::string("(") + kKeywords + ")");
  return writer.bytes(1, "/Info 10 0 R");
}

struct tVariant {
  const char* name;
  const char* arguments;  // qpdf's options besides the files
};

const tVariant kVariants[] = {
    {"Classic", "--object-streams=disable"},
    {"QDF", "--qdf"},
    {"ObjectStreams", "--object-streams=generate"},
    {"RC4", "--allow-weak-crypto --object-streams=disable --encrypt '' owner 128 --use-aes=n --"},
    {"AES128", "--object-streams=disable --encrypt '' owner 128 --use-aes=y --"},
    {"AES128ClearMetadata", "--object-streams=disable --encrypt '' owner 128 --use-aes=y --cleartext-metadata --"},
    {"AES128ObjectStreams", "--object-streams=generate --encrypt '' owner 128 --use-aes=y --"},
    {"AES256", "--object-streams=generate --encrypt '' owner 256 --force-R5 --"},
};

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

// The top-level keys of the dictionary a tool prints for an object (qpdf's
// spaced form or mutool's compact one), with "#xx" escapes decoded as the
// reader decodes them; empty for any other value.
class ShownKeys {
 public:
  explicit ShownKeys(const std::string& text) : m_text(text) {}

  std::set<std::string> keys() {
    std::set<std::string> keys;
    if (next() != "<<") return keys;
    for (std::string token = next(); !token.empty() && token != ">>"; token = next()) {
      keys.insert(decoded(token.substr(1)));
      skipValue(next());
    }
    return keys;
  }

 private:
  // One token: a delimiter pair, a string, a name or a bare word.
  std::string next() {
    while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
    if (m_at >= m_text.size()) return "";
    const size_t start = m_at;
    const char c = m_text[m_at];
    if (m_text.compare(m_at, 2, "<<") == 0 || m_text.compare(m_at, 2, ">>") == 0) {
      m_at += 2;
    } else if (c == '[' || c == ']') {
      ++m_at;
    } else if (c == '(') {
      for (int depth = 0; m_at < m_text.size(); ++m_at) {
        if (m_text[m_at] == '\\') ++m_at;
        else if (m_text[m_at] == '(') ++depth;
        else if (m_text[m_at] == ')' && --depth == 0) break;
      }
      ++m_at;
    } else if (c == '<') {
      m_at = m_text.find('>', m_at) + 1;
    } else {
      ++m_at;
      while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at])) &&
             std::string("()<>[]/").find(m_text[m_at]) == std::string::npos)
        ++m_at;
    }
    return m_text.substr(start, m_at - start);
  }
  void skipValue(const std::string& token) {
    if (token == "<<" || token == "[") {
      const std::string close = token == "<<" ? ">>" : "]";
      for (std::string inner = next(); !inner.empty() && inner != close; inner = next()) skipValue(inner);
    } else if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0]))) {
      // "n g R" is one value.
      const size_t back = m_at;
      const std::string generation = next();
      if (generation.empty() || !std::isdigit(static_cast<unsigned char>(generation[0])) || next() != "R") m_at = back;
    }
  }
  static std::string decoded(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] == '#' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
        out += char(std::stoi(name.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += name[i];
      }
    }
    return out;
  }

  std::string m_text;
  size_t m_at = 0;
};

// A dictionary callback collecting the keys into a std::set<std::string>.
int collectKey(const CPDFText& key, CPDFDoc*, void* refcon, bool*) {
  static_cast<std::set<std::string>*>(refcon)->insert(
      std::string(reinterpret_cast<const char*>(key.getDataPtr()), key.getLength()));
  return 1;
}

// The top-level keys of object `id`'s dictionary as the reader reads them;
// empty when the object is no dictionary.
std::set<std::string> readerKeys(CPDFDoc* doc, tPDFObjID id) {
  std::set<std::string> keys;
  CPDFDocLock lock(doc->getLock());
  int found = 0;
  if (!doc->gotoObject(id) || !doc->startsWith("<<", 0, &found) || !found) return keys;
  if (!doc->parseDictionary(collectKey, &keys)) keys.insert("<unreadable>");
  return keys;
}

// The decoded bytes of stream `id`, or null when it does not read.
bool readerStream(CPDFDoc* doc, tPDFObjID id, std::string* bytes) {
  CPDFStream stream;
  if (!doc->readStream(id, &stream)) return false;
  bytes->assign(reinterpret_cast<const char*>(stream.getDataPtr()), stream.getSize());
  stream.releaseDataPtr();
  return true;
}

// The information dictionary's string under `key`.
std::string infoString(CPDFDoc* doc, const char* key) {
  CPDFDocLock lock(doc->getLock());
  int found = 0;
  CPDFText text;
  if (!doc->gotoObject(doc->m_trailer.m_info) || !doc->findDictEntry(doc->getPos(), key, &found) || !found ||
      !doc->readByteString(true, &text))
    return "<unreadable>";
  return std::string(reinterpret_cast<const char*>(text.getDataPtr()), text.getLength());
}

// Runs qpdf with `arguments`; fails the test when it fails.
void runQpdf(const std::string& arguments) {
  int status = -1;
  const std::string output = commandOutput(shellQuoted(QPDF_PROGRAM) + " " + arguments + " 2>&1", &status);
  ASSERT_EQ(0, status) << output;
}

// The test's document with an attached file, in `folder`.
std::string attachedDocument(TestFolder* folder) {
  const std::string plain = folder->writeFile("plain.pdf", plainDocument());
  const std::string note = folder->writeFile("note.txt", "an attached note\n");
  const std::string attached = folder->path("attached.pdf");
  runQpdf(shellQuoted(plain) + " --add-attachment " + shellQuoted(note) + " -- " + shellQuoted(attached));
  return attached;
}

class PDFDocQpdf : public ::testing::TestWithParam<tVariant> {
 protected:
  void SetUp() override {
    if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
    m_path = m_folder.path("variant.pdf");
    runQpdf(std::string(GetParam().arguments) + " " + shellQuoted(attachedDocument(&m_folder)) + " " +
            shellQuoted(m_path));
  }
  std::string qpdf(const std::string& arguments, int* status) {
    return commandOutput(shellQuoted(QPDF_PROGRAM) + " " + arguments + " " + shellQuoted(m_path) + " 2>/dev/null", status);
  }
  // What `mutool show` writes of object `number`; *warned (may be null)
  // whether it warned.
  std::string mutool(const std::string& option, u32 number, bool* warned = nullptr) {
    const std::string command =
        shellQuoted(MUTOOL_PROGRAM) + " show " + option + " " + shellQuoted(m_path) + " " + std::to_string(number);
    if (warned) *warned = !commandOutput(command + " 2>&1 >/dev/null").empty();
    return commandOutput(command + " 2>/dev/null");
  }
  // What mutool shows of object `number`: its keys, and its decoded bytes
  // when it is a stream (else null).
  std::set<std::string> mutoolKeys(u32 number, bool* isStream) {
    // One line: "n g obj <<...>>", with " stream" after a stream's.
    std::string line = mutool("-g", number);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    static const std::string kStreamTail = " stream";
    *isStream = line.size() > kStreamTail.size() &&
                line.compare(line.size() - kStreamTail.size(), kStreamTail.size(), kStreamTail) == 0;
    const size_t value = line.find(" obj ");
    return value == std::string::npos ? std::set<std::string>() : ShownKeys(line.substr(value + 5)).keys();
  }

  TestFolder m_folder;
  std::string m_path;
};

TEST_P(PDFDocQpdf, EveryObjectGivesTheKeysAndStreamBytesQpdfAndMutoolShow) {
  OpenedPdf doc(m_path);
  ASSERT_TRUE(doc.opened());
  unsigned pages = 0;
  ASSERT_TRUE(doc->getNumPages(&pages));
  EXPECT_EQ(2u, pages);
  u32 count = 0;
  ASSERT_TRUE(doc->m_xrefList.countEntries(&count));
  unsigned streams = 0;
  for (u32 number = 1; number < count; ++number) {
    const CXRefEntry& entry = doc->m_xrefList[number];
    if (entry.m_type == 'f') continue;
    SCOPED_TRACE(number);
    const tPDFObjID id = pdfMakeObjID(number, entry.m_type == 'n' ? entry.m_generation : 0);
    int status = -1;
    std::string shown = qpdf("--show-object=" + std::to_string(number), &status);
    ASSERT_EQ(0, status);
    // qpdf heads a stream's dictionary with this line.
    static const std::string kStreamHead = "Object is stream.  Dictionary:\n";
    const bool isStream = shown.compare(0, kStreamHead.size(), kStreamHead) == 0;
    if (isStream) shown.erase(0, kStreamHead.size());
    const std::set<std::string> keys = readerKeys(doc.get(), id);
    EXPECT_EQ(ShownKeys(shown).keys(), keys) << shown;
    std::string bytes;
    EXPECT_EQ(isStream, readerStream(doc.get(), id, &bytes));
    if (isStream) {
      EXPECT_EQ(qpdf("--show-object=" + std::to_string(number) + " --filtered-stream-data", &status), bytes);
      EXPECT_EQ(0, status);
      ++streams;
    }
    if (!*MUTOOL_PROGRAM) continue;
    bool mutoolStream = false;
    EXPECT_EQ(mutoolKeys(number, &mutoolStream), keys) << "mutool";
    EXPECT_EQ(isStream, mutoolStream) << "mutool";
    // mutool 1.21 decrypts the streams of encrypted documents that are
    // stored in clear (cross-reference streams, metadata under
    // EncryptMetadata false), and warns that their data is broken; qpdf
    // has compared those.
    bool warned = false;
    const std::string mutoolBytes = isStream ? mutool("-b", number, &warned) : "";
    if (isStream && !warned) {
      EXPECT_EQ(mutoolBytes, bytes) << "mutool";
    }
  }
  // The contents, the metadata, the attached file and, where qpdf made
  // them, object and cross-reference streams.
  EXPECT_GE(streams, 4u);
}

TEST_P(PDFDocQpdf, InformationStringsReadAsWrittenAStringByReferenceIncluded) {
  OpenedPdf doc(m_path);
  ASSERT_TRUE(doc.opened());
  // Keywords comes first: the strings after a reference keep the key of
  // the dictionary's own object.
  EXPECT_EQ(kKeywords, infoString(doc.get(), "Keywords"));
  EXPECT_EQ(kSubject, infoString(doc.get(), "Subject"));
  EXPECT_EQ(kTitle, infoString(doc.get(), "Title"));
}

INSTANTIATE_TEST_SUITE_P(Variants, PDFDocQpdf, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PDFDocQpdfPassword, AUserPasswordLeavesStringsAsStoredAndFailsTheStreams) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  TestFolder folder;
  const std::string path = folder.path("locked.pdf");
  runQpdf("--object-streams=disable --encrypt secret owner 128 --use-aes=y -- " +
          shellQuoted(attachedDocument(&folder)) + " " + shellQuoted(path));
  OpenedPdf doc(path);
  ASSERT_TRUE(doc.opened());
  unsigned pages = 0;
  ASSERT_TRUE(doc->getNumPages(&pages));
  EXPECT_EQ(2u, pages);
  EXPECT_NE(kTitle, infoString(doc.get(), "Title"));
  u32 count = 0, streams = 0;
  ASSERT_TRUE(doc->m_xrefList.countEntries(&count));
  for (u32 number = 1; number < count; ++number) {
    const CXRefEntry& entry = doc->m_xrefList[number];
    std::string bytes;
    if (entry.m_type == 'n' && readerStream(doc.get(), pdfMakeObjID(number, entry.m_generation), &bytes)) ++streams;
  }
  // Only the cross-reference stream, were there one, is never encrypted.
  EXPECT_EQ(0u, streams);
}

// The qpdf form with object streams, and the numbers of the objects that
// lie inside them and in the file itself.
class PDFDocObjectStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
    const std::string plain = m_folder.writeFile("plain.pdf", plainDocument());
    m_path = m_folder.path("streams.pdf");
    int status = -1;
    commandOutput(shellQuoted(QPDF_PROGRAM) + " --object-streams=generate " + shellQuoted(plain) + " " + shellQuoted(m_path),
                  &status);
    ASSERT_EQ(0, status);
    OpenedPdf doc(m_path);
    ASSERT_TRUE(doc.opened());
    u32 count = 0;
    ASSERT_TRUE(doc->m_xrefList.countEntries(&count));
    for (u32 number = 1; number < count; ++number) {
      const char type = doc->m_xrefList[number].m_type;
      if (type == 'o') m_compressed.push_back(pdfMakeObjID(number, 0));
      if (type == 'n') m_direct.push_back(pdfMakeObjID(number, doc->m_xrefList[number].m_generation));
    }
    ASSERT_GE(m_compressed.size(), 4u);
    ASSERT_FALSE(m_direct.empty());
  }

  TestFolder m_folder;
  std::string m_path;
  std::vector<tPDFObjID> m_compressed;
  std::vector<tPDFObjID> m_direct;
};

TEST_F(PDFDocObjectStreams, APositionInsideAnObjectStreamIsComeBackToFromTheFile) {
  OpenedPdf doc(m_path);
  ASSERT_TRUE(doc.opened());
  CPDFDocLock lock(doc->getLock());
  ASSERT_TRUE(doc->gotoObject(m_compressed[1]));
  const CPDFPos inside = doc->getPos();
  EXPECT_NE(0u, inside.getObjStreamObjID());
  EXPECT_EQ(m_compressed[1], inside.getCurrentObjID());
  const std::set<std::string> keys = readerKeys(doc.get(), m_compressed[1]);
  // Away to an object of the file, and to another one of the stream.
  ASSERT_TRUE(doc->gotoObject(m_direct[0]));
  EXPECT_EQ(0u, doc->getPos().getObjStreamObjID());
  ASSERT_TRUE(doc->setPos(inside));
  EXPECT_EQ(m_compressed[1], doc->m_currentObjID);
  std::set<std::string> again;
  ASSERT_TRUE(doc->parseDictionary(collectKey, &again));
  EXPECT_EQ(keys, again);
  ASSERT_TRUE(doc->gotoObject(m_compressed[0]));
  ASSERT_TRUE(doc->setPos(inside));
  EXPECT_EQ(inside, doc->getPos());
  // A position in an object stream that was never decoded is refused.
  EXPECT_FALSE(doc->setPos(CPDFPos(pdfMakeObjID(9999, 0), 0, 0, 0)));
}

TEST_F(PDFDocObjectStreams, TheEndOfAnObjectsBytesIsReachedOnlyInsideAnObjectStream) {
  OpenedPdf doc(m_path);
  ASSERT_TRUE(doc.opened());
  CPDFDocLock lock(doc->getLock());
  ASSERT_TRUE(doc->gotoObject(m_compressed[0]));
  EXPECT_FALSE(doc->hasStreamEndReached());
  unsigned long long size = 0;
  ASSERT_TRUE(doc->getSize(&size));
  ASSERT_TRUE(doc->skipValue());
  doc->skipBlanks(true);
  EXPECT_TRUE(doc->hasStreamEndReached());
  // The active data is the object's bytes: reading past them fails.
  char byte = 0;
  EXPECT_FALSE(doc->read(&byte, 1));
  ASSERT_TRUE(doc->gotoObject(m_direct[0]));
  unsigned long long fileSize = 0;
  ASSERT_TRUE(doc->getSize(&fileSize));
  EXPECT_LT(size, fileSize);
  ASSERT_TRUE(doc->skipValue());
  EXPECT_FALSE(doc->hasStreamEndReached());
}

TEST_F(PDFDocObjectStreams, EightThreadsReadingDifferentObjectsGetTheirOwnValues) {
  OpenedPdf doc(m_path);
  ASSERT_TRUE(doc.opened());
  std::vector<tPDFObjID> objects = m_compressed;
  objects.insert(objects.end(), m_direct.begin(), m_direct.end());
  std::vector<std::set<std::string>> keys;
  std::vector<std::string> streams;
  for (tPDFObjID id : objects) {
    keys.push_back(readerKeys(doc.get(), id));
    std::string bytes;
    streams.push_back(readerStream(doc.get(), id, &bytes) ? bytes : "<none>");
  }
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        const size_t i = (size_t(t) + size_t(round) * 3) % objects.size();
        std::string bytes;
        if (readerKeys(doc.get(), objects[i]) != keys[i]) ++mismatches[t];
        if ((readerStream(doc.get(), objects[i], &bytes) ? bytes : "<none>") != streams[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<int>(8, 0), mismatches);
}

}  // namespace
