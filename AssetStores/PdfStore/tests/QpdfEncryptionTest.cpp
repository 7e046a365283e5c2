// Documents that qpdf encrypted, read through the crypt filters: one plain
// document with known strings and streams (a content stream, XMP metadata,
// an embedded file), encrypted with every revision the standard security
// handler has, with the empty and a non-empty user password and with clear
// text metadata. The file keys are compared with the ones qpdf shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CryptTestSupport.h"
#include "EncryptInfo.h"
#include "PDFStream.h"
#include "PdfObjectFeeder.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ToolRunner.h"

namespace {

// Builds a small PDF in memory, lets qpdf encrypt it once per table row, and reads the result back
// through the feeder, the trailer and the encryption dictionary. Reading that dictionary tries the
// empty password; a filter it opens is marked accepted and holds the file key, which the tests
// compare with qpdf's. The helpers then follow the object references and decrypt where a filter is
// found, or else hand back the stored bytes. Each call of encrypt() overwrites the same file, so a
// key asked from qpdf belongs to the latest encryption.
typedef CEncryptDictReader<CPDFObjectFeeder> tReader;

const char kTitle[] = "Known title (with parentheses)";
const char kSubject[] = "Known subject";
const char kContent[] = "BT /F1 12 Tf 10 50 Td (Known page text) Tj ET\n";
const char kMetadata[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta><?xpacket end='w'?>";
const char kEmbedded[] = "The embedded file's known bytes.\n";

std::string streamObject(const std::string& dictionary, const std::string& data) {
  // /Length counts the data alone. The line break before "endstream" is not part of it, even where
  // the data, like the page content, already ends with one.
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The plain document, with a classic cross-reference table.
std::string plainDocument() {
  // The position in this list sets the object number, starting at 1, and the references inside the
  // texts are written by hand: the catalog is 1, the page content 4, the Info dictionary 5 and the
  // embedded file 8. Moving an entry means changing the references and the trailer. Title and
  // subject use the two string forms of PDF, literal with escaped parentheses and hexadecimal.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /Names << /EmbeddedFiles << /Names [(known.txt) 7 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
      streamObject("", kContent),
      std::string("<< /Title (Known title \\(with parentheses\\)) /Subject <") + toHex(std::string(kSubject)) + "> >>",
      streamObject("/Type /Metadata /Subtype /XML", kMetadata),
      "<< /Type /Filespec /F (known.txt) /EF << /F 8 0 R >> >>",
      streamObject("/Type /EmbeddedFile", kEmbedded),
  };
  std::string file = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, since the table has to point at its
    // number. The header is 15 bytes long, so object 1 gets the offset 15.
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  // The table has one entry more than there are objects, because number 0 is the head of the free
  // list: 8 objects give "0 9".
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a
    // space and the line feed. The 21st byte holds the terminating zero of snprintf.
    char entry[21];
    snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// One way of encrypting, with what the reader should then find in the dictionary.
struct tEncryption {
  const char* name;
  const char* arguments;  // after the user and owner passwords
  int revision;
  bool clearMetadata;
};

// The rows cover the revisions 2 to 6. Tests that treat one specially go by `revision` or
// `clearMetadata`, not by position, so rows can be added.
const tEncryption kEncryptions[] = {
    {"R2", "40", 2, false},
    {"R3", "128 --use-aes=n", 3, false},
    // Clear text metadata needs crypt filters: qpdf makes it revision 4 with RC4.
    {"R4 RC4 clear metadata", "128 --use-aes=n --cleartext-metadata", 4, true},
    {"R4", "128 --use-aes=y", 4, false},
    {"R4 clear metadata", "128 --use-aes=y --cleartext-metadata", 4, true},
    {"R5", "256 --force-R5", 5, false},
    {"R5 clear metadata", "256 --force-R5 --cleartext-metadata", 5, true},
    {"R6", "256", 6, false},
};

// Keeps the folder and the path of the plain document, which serves as the input of each
// encryption in a test.
class QpdfEncryptionTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveProgram(QPDF_PROGRAM)) GTEST_SKIP() << "qpdf is not installed";
    ASSERT_TRUE(m_folder.ok());
    m_plain = m_folder.writeFile("plain.pdf", plainDocument());
  }

  // The plain document encrypted by qpdf, and its bytes.
  std::string encrypt(const std::string& userPassword, const char* arguments, const char* more = "") {
    const std::string path = m_folder.path("encrypted.pdf");
    int status = -1;
    // Streams stay uncompressed so that their decrypted bytes can be compared directly with the
    // known texts. `more` comes after the object-stream option so that a test can replace that
    // setting. The owner password is fixed, and the passwords stand in single quotes, so they must
    // not contain one themselves.
    const std::string output = run(std::string("'") + QPDF_PROGRAM + "' --allow-weak-crypto --compress-streams=n --object-streams=disable " +
                                       more + " '" + m_plain + "' '" + path + "' --encrypt '" + userPassword +
                                       "' owner " + arguments + " --",
                                   &status);
    EXPECT_EQ(0, status) << output;
    return TestFolder::read(path);
  }
  // The file key qpdf shows for the encrypted document, in hexadecimal.
  std::string qpdfKey(const std::string& password) {
    int status = -1;
    const std::string output = run(std::string("'") + QPDF_PROGRAM + "' --show-encryption --show-encryption-key '--password=" +
                                       password + "' '" + m_folder.path("encrypted.pdf") + "'",
                                   &status);
    const size_t at = output.find("Encryption key = ");
    if (at == std::string::npos) return "<no key in: " + output + ">";
    // The label is 17 characters long, and the key runs from there to the end of the line. A
    // missing label gives a text that holds the whole output, so a failed comparison shows what
    // qpdf said.
    return output.substr(at + 17, output.find('\n', at) - at - 17);
  }

  TestFolder m_folder;
  std::string m_plain;
};

// What the document holds, read with decryption where the filters allow.
struct tReadDocument {
  std::string title;
  std::string subject;
  std::string content;
  std::string metadata;
  std::string embedded;
};

// The ID of the object the reference at the cursor names.
tPDFObjID referenceHere(CPDFObjectFeeder* feeder) {
  tPDFObjID id = 0;
  EXPECT_EQ(1, feeder->readObjectID(&id));
  return id;
}

// Without an accepted filter the string comes back as stored, which is what the tests with an
// unopened document look for. The object's ID goes into the decryption because the older methods
// derive a key for each object.
std::string decryptedString(CPDFObjectFeeder* feeder, const CEncryptInfo& info, tPDFObjID id, const char* key) {
  CPDFText text;
  if (!feeder->findDictEntry(id, key) || !feeder->readByteString(false, &text)) return "<unreadable>";
  CCryptFilter filter;
  if (info.findStringFilter(&filter) && !filter.decryptString(&text, id)) return "<not decrypted>";
  return textBytes(text);
}

std::string decryptedStream(CPDFObjectFeeder* feeder, const CEncryptInfo& info, tPDFObjID id) {
  std::string bytes;
  CPDFText type;
  if (!feeder->readStreamBytes(id, &bytes, &type)) return "<unreadable>";
  CCryptFilter filter;
  // The stream's type takes part in the choice of the filter, since metadata and cross-reference
  // streams can be exempt from encryption.
  if (!info.findStreamFilter(type, &filter)) return bytes;
  CPDFStream stream;
  if (!stream.appendPtr(bytes.data(), u32(bytes.size())) || !filter.decryptStream(&stream, id)) return "<not decrypted>";
  const unsigned char* data = stream.getDataPtr();
  // An empty stream may have no data pointer, so the length is then forced to 0. The bytes are
  // copied before the pointer is given back.
  std::string plain(reinterpret_cast<const char*>(data), data ? stream.getSize() : 0);
  stream.releaseDataPtr();
  return plain;
}

// Walks the document by moving the feeder's single cursor: a lookup leaves it on a value, and the
// next step reads from there. A reference has to be read before the next lookup moves the cursor
// away.
tReadDocument readDocument(CPDFObjectFeeder* feeder, const CXRefTrailer& trailer, const CEncryptInfo& info) {
  tReadDocument read;
  read.title = decryptedString(feeder, info, trailer.m_info, "Title");
  read.subject = decryptedString(feeder, info, trailer.m_info, "Subject");
  EXPECT_EQ(1, feeder->findDictEntry(trailer.m_root, "Pages"));
  const tPDFObjID pages = referenceHere(feeder);
  EXPECT_TRUE(feeder->findDictEntry(pages, "Kids") && feeder->enterArray());
  const tPDFObjID page = referenceHere(feeder);
  EXPECT_EQ(1, feeder->findDictEntry(page, "Contents"));
  read.content = decryptedStream(feeder, info, referenceHere(feeder));
  EXPECT_EQ(1, feeder->findDictEntry(trailer.m_root, "Metadata"));
  read.metadata = decryptedStream(feeder, info, referenceHere(feeder));
  // The names array holds pairs of a name and a reference, so the first value, (known.txt), is
  // skipped to reach the file specification.
  EXPECT_TRUE(feeder->findDictEntry(trailer.m_root, "Names") && feeder->findEntryHere("EmbeddedFiles") &&
              feeder->findEntryHere("Names") && feeder->enterArray() && feeder->skipValue());
  const tPDFObjID fileSpec = referenceHere(feeder);
  EXPECT_TRUE(feeder->findDictEntry(fileSpec, "EF") && feeder->findEntryHere("F"));
  read.embedded = decryptedStream(feeder, info, referenceHere(feeder));
  return read;
}

// The filter that strings are decrypted with, accepted or not.
CCryptFilter stringFilter(const CEncryptInfo& info) {
  CCryptFilter filter;
  // The filter is looked up by the name the dictionary gives for strings, whether or not a
  // password opened it. The caller gets a copy, so trying passwords on it leaves `info` as it was.
  EXPECT_EQ(1, info.findCryptFilter(info.m_strF, &filter));
  return filter;
}

// For revisions 2 to 5, reading the dictionary is enough to get the file key and all five texts.
// Revision 6 is read, but its filter stays unaccepted.
TEST_F(QpdfEncryptionTest, TheEmptyUserPasswordOpensEveryRevisionButSix) {
  for (const tEncryption& encryption : kEncryptions) {
    SCOPED_TRACE(encryption.name);
    CPDFObjectFeeder feeder(encrypt("", encryption.arguments));
    CXRefTrailer trailer;
    ASSERT_EQ(1, feeder.readTrailer(&trailer));
    ASSERT_NE(0u, trailer.m_encrypt);
    CEncryptInfo info;
    // The dictionary counts as read even where the password does not fit; acceptance is a separate
    // mark on the filter.
    ASSERT_EQ(1, tReader::readEncryptionDict(&feeder, trailer, &info));
    EXPECT_EQ(encryption.revision, info.m_r);
    EXPECT_EQ(!encryption.clearMetadata, info.m_encryptMetadata);
    const tReadDocument read = readDocument(&feeder, trailer, info);
    if (encryption.revision == 6) {
      EXPECT_EQ(0u, stringFilter(info).m_passwordAccepted);
      EXPECT_NE(kTitle, read.title) << "the strings stay as stored";
      continue;
    }
    const CCryptFilter filter = stringFilter(info);
    ASSERT_EQ(1u, filter.m_passwordAccepted);
    // Comparing the key as well as the texts separates a wrong key from a fault in the decryption
    // that follows it.
    EXPECT_EQ(qpdfKey(""), toHex(filter.m_fileKey, filter.m_keyBytes));
    EXPECT_EQ(kTitle, read.title);
    EXPECT_EQ(kSubject, read.subject);
    EXPECT_EQ(kContent, read.content);
    EXPECT_EQ(kMetadata, read.metadata);
    EXPECT_EQ(kEmbedded, read.embedded);
  }
}

// Searches the encrypted file itself, without the reader. The metadata has to be there as written,
// while the missing page content shows that the file was encrypted at all.
TEST_F(QpdfEncryptionTest, ClearTextMetadataIsStoredAsItIs) {
  for (const tEncryption& encryption : kEncryptions) {
    if (!encryption.clearMetadata) continue;
    SCOPED_TRACE(encryption.name);
    const std::string bytes = encrypt("", encryption.arguments);
    EXPECT_NE(std::string::npos, bytes.find(kMetadata));
    EXPECT_EQ(std::string::npos, bytes.find(kContent));
  }
}

// Shows that an unopened document is still readable in structure: the references can be followed,
// but strings and streams keep their encrypted bytes.
TEST_F(QpdfEncryptionTest, ANonEmptyUserPasswordLeavesTheStringsAsStored) {
  for (const tEncryption& encryption : kEncryptions) {
    SCOPED_TRACE(encryption.name);
    CPDFObjectFeeder feeder(encrypt("user", encryption.arguments));
    CXRefTrailer trailer;
    ASSERT_EQ(1, feeder.readTrailer(&trailer));
    CEncryptInfo info;
    ASSERT_EQ(1, tReader::readEncryptionDict(&feeder, trailer, &info));
    // Looks at the whole list of filters rather than just the one for strings, so a stream filter
    // accepted by mistake is found too.
    for (u32 i = 0; i < info.m_cryptFilters.count; ++i) EXPECT_EQ(0u, info.m_cryptFilters.elements[i].m_passwordAccepted);
    const tReadDocument read = readDocument(&feeder, trailer, info);
    EXPECT_NE(kTitle, read.title);
    EXPECT_NE(kContent, read.content);
    if (encryption.revision == 6) continue;
    // The user's own password does open it, with qpdf's key.
    CCryptFilter filter = stringFilter(info);
    // Passwords are passed with their length in the first byte, here 4 for "user".
    const unsigned char user[] = "\x04user";
    ASSERT_EQ(1, filter.checkUserPassword(user, info, trailer));
    EXPECT_EQ(qpdfKey("user"), toHex(filter.m_fileKey, filter.m_keyBytes));
  }
}

// In revisions 2 to 4 the owner password gives access to the user password, and the file key
// follows from that. This is why the key is compared with the one qpdf shows for "user".
TEST_F(QpdfEncryptionTest, TheOwnerPasswordOpensRevisionsTwoToFour) {
  for (const tEncryption& encryption : kEncryptions) {
    SCOPED_TRACE(encryption.name);
    CPDFObjectFeeder feeder(encrypt("user", encryption.arguments));
    CXRefTrailer trailer;
    ASSERT_EQ(1, feeder.readTrailer(&trailer));
    CEncryptInfo info;
    ASSERT_EQ(1, tReader::readEncryptionDict(&feeder, trailer, &info));
    CCryptFilter filter = stringFilter(info);
    const unsigned char owner[] = "\x05owner";
    const unsigned char wrong[] = "\x05other";
    // The wrong password is tried first on the same filter, so the right one also has to work
    // after a refusal.
    EXPECT_EQ(0, filter.checkOwnerPassword(wrong, info, trailer));
    const int accepted = filter.checkOwnerPassword(owner, info, trailer);
    EXPECT_EQ(encryption.revision <= 4, accepted == 1);
    if (accepted) {
      EXPECT_EQ(qpdfKey("user"), toHex(filter.m_fileKey, filter.m_keyBytes));
    }
  }
}

// The file identifier goes into the key of revisions 2 to 4. The reader is expected to leave the
// filters unaccepted without it for the other revisions as well.
TEST_F(QpdfEncryptionTest, AMissingIDLeavesTheFiltersUnaccepted) {
  for (const tEncryption& encryption : kEncryptions) {
    SCOPED_TRACE(encryption.name);
    CPDFObjectFeeder feeder(encrypt("", encryption.arguments));
    CXRefTrailer trailer;
    ASSERT_EQ(1, feeder.readTrailer(&trailer));
    // The identifier is emptied between the two reads, because readEncryptionDict is where the
    // empty password is tried.
    trailer.m_id1.setLength(0);
    CEncryptInfo info;
    ASSERT_EQ(1, tReader::readEncryptionDict(&feeder, trailer, &info));
    // A null output asks just whether a usable filter exists.
    EXPECT_EQ(0, info.findStringFilter(nullptr));
    EXPECT_EQ(0, info.findStreamFilter(CPDFText(""), nullptr));
  }
}

// Takes an accepted filter with a 32-byte key and shortens it by hand. A 256-bit AES key is used
// directly, while shorter ones are first mixed with the object's number through MD5, so the
// altered filter arrives at another key and the title stays unreadable.
TEST_F(QpdfEncryptionTest, AES256WithA128BitLengthTakesTheMD5WayAndMissesThePlainText) {
  CPDFObjectFeeder feeder(encrypt("", "256 --force-R5"));
  CXRefTrailer trailer;
  ASSERT_EQ(1, feeder.readTrailer(&trailer));
  CEncryptInfo info;
  ASSERT_EQ(1, tReader::readEncryptionDict(&feeder, trailer, &info));
  CCryptFilter filter = stringFilter(info);
  ASSERT_EQ(1u, filter.m_passwordAccepted);
  ASSERT_EQ(32u, filter.m_keyBytes);
  // Both lengths are changed together so that bits and bytes agree, 128 bits being 16 bytes; the
  // key bytes themselves stay as they are.
  filter.m_keyBits = 128;
  filter.m_keyBytes = 16;
  CPDFText title;
  ASSERT_TRUE(feeder.findDictEntry(trailer.m_info, "Title") && feeder.readByteString(false, &title));
  filter.decryptString(&title, trailer.m_info);
  EXPECT_NE(kTitle, textBytes(title));
}

// Has qpdf pack objects into object streams, which also calls for a cross-reference stream. That
// stream has to be readable before there is a key, so no filter may be found for it.
TEST_F(QpdfEncryptionTest, ObjectStreamsAreDecryptedOnceAndCrossReferenceStreamsNever) {
  CPDFObjectFeeder feeder(encrypt("", "128 --use-aes=y", "--object-streams=generate"));
  CXRefTrailer trailer;
  ASSERT_EQ(1, feeder.readTrailer(&trailer)) << "the trailer of a cross-reference stream";
  CEncryptInfo info;
  ASSERT_EQ(1, tReader::readEncryptionDict(&feeder, trailer, &info));
  ASSERT_EQ(1, info.findStreamFilter(CPDFText("ObjStm"), nullptr));
  EXPECT_EQ(0, info.findStreamFilter(CPDFText("XRef"), nullptr));
  bool sawObjectStream = false;
  bool sawXRefStream = false;
  // The object numbers are not known beforehand, so the low ones are tried in turn. Numbers that
  // are unused or do not belong to a stream are passed over.
  for (u32 number = 1; number < 40; ++number) {
    std::string bytes;
    CPDFText type;
    if (!feeder.readStreamBytes(pdfMakeObjID(number, 0), &bytes, &type)) continue;
    CPDFStream stream;
    ASSERT_EQ(1, stream.appendPtr(bytes.data(), u32(bytes.size())));
    CCryptFilter filter;
    // Streams without a filter go on as stored; for the cross-reference stream this is the case
    // under test, as decrypting it would spoil the Flate data.
    if (info.findStreamFilter(type, &filter)) {
      ASSERT_EQ(1, filter.decryptStream(&stream, pdfMakeObjID(number, 0)));
    }
    if (!type.equals("ObjStm") && !type.equals("XRef")) continue;
    // Both are Flate-compressed: the stored XRef stream and the decrypted
    // object stream decode; the Info dictionary inside the object stream
    // holds its strings in plain text.
    ASSERT_EQ(1, stream.applyFilter(CPDFText("FlateDecode"), nullptr, nullptr)) << number;
    const unsigned char* data = stream.getDataPtr();
    const std::string decoded(reinterpret_cast<const char*>(data), stream.getSize());
    stream.releaseDataPtr();
    if (type.equals("XRef")) {
      sawXRefStream = true;
    } else if (decoded.find("Known title") != std::string::npos) {
      sawObjectStream = true;
    }
  }
  // The loop passes over what it cannot read, so these flags make sure that both kinds of stream
  // were really met and checked.
  EXPECT_TRUE(sawXRefStream);
  EXPECT_TRUE(sawObjectStream);
}

}  // namespace
