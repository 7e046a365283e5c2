// The names and codes of the video readers' cached temporary files: the
// hash, hexadecimal digits, final names read back, reference-file names
// and contents, and the empty stream and file description they pass
// around. The files themselves are tested through the asset-store manager
// with the POSIX file store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

#include "BytesAsset.h"
#include "EmptyDataStream.h"
#include "TmpFileHandling.h"

namespace {

std::string textOf(const CXString& text) { return text.getUTF8String(); }

std::string inverted(std::string bytes) {
  for (char& ch : bytes) ch = char(~u8(ch));
  return bytes;
}

TEST(TmpFileNames, TheHashFoldsEveryByteFromItsStartValue) {
  u32 code = CTmpFileHandling::kHashStart;
  ASSERT_EQ(1, CTmpFileHandling::hash(nullptr, 0, &code));
  EXPECT_EQ(1u, code);
  const u8 a = 0x41;
  ASSERT_EQ(1, CTmpFileHandling::hash(&a, 1, &code));
  EXPECT_EQ(117u, code);
  // The multiplication wraps at 2^32 before the remainder is taken.
  code = 0xFFFFFFFFu;
  ASSERT_EQ(1, CTmpFileHandling::hash(&a, 1, &code));
  EXPECT_EQ(u32(0xFFFFFFFFu * 52u + 0x41) % 1800000271u, code);
  // Folding in pieces gives the code of the whole.
  const u8 bytes[] = {1, 2, 3, 4, 5};
  u32 whole = 1, pieces = 1;
  CTmpFileHandling::hash(bytes, 5, &whole);
  CTmpFileHandling::hash(bytes, 2, &pieces);
  CTmpFileHandling::hash(bytes + 2, 3, &pieces);
  EXPECT_EQ(whole, pieces);
  // Names written before stay valid: every step is the wrapped product's
  // remainder, over values that reach each side of M and 2M.
  std::vector<u8> noise(1 << 16);
  u32 seed = 12345;
  for (u8& byte : noise) byte = u8((seed = seed * 1103515245u + 12345u) >> 24);
  for (const u32 start : {CTmpFileHandling::kHashStart, 0xFFFFFFFFu}) {
    u32 expected = start, folded = start;
    for (const u8 byte : noise) expected = (expected * 52u + byte) % 1800000271u;
    CTmpFileHandling::hash(noise.data(), noise.size(), &folded);
    EXPECT_EQ(expected, folded) << start;
  }
  EXPECT_EQ(0, CTmpFileHandling::hash(bytes, 5, nullptr));
  EXPECT_EQ(0, CTmpFileHandling::hash(nullptr, 1, &code));
}

TEST(TmpFileNames, HexadecimalDigitsHaveAWidthTheValueMustFit) {
  const struct {
    u64 value;
    u32 bits;
    int ok;
    const char* text;
  } cases[] = {{0xABCD, 32, 1, "0000ABCD"},
               {0x1F, 8, 1, "1F"},
               {0x1F, 4, 0, "-"},
               {0, 0, 0, "-"},
               {1, 6, 0, "-"},
               {1, 68, 0, "-"},
               {~u64(0), 64, 1, "FFFFFFFFFFFFFFFF"},
               {0xF, 4, 1, "F"}};
  for (const auto& item : cases) {
    SCOPED_TRACE(std::to_string(item.value) + "/" + std::to_string(item.bits));
    CXString text("-");
    EXPECT_EQ(item.ok, CTmpFileHandling::buildHexStringFromInt(item.value, item.bits, &text));
    EXPECT_EQ(item.text, textOf(text));
  }
  EXPECT_EQ('x', CTmpFileHandling::getHexChar(16));
  EXPECT_EQ('A', CTmpFileHandling::getHexChar(10));
  u8 nibble = 0;
  EXPECT_EQ(1, CTmpFileHandling::getIntFromHex('c', &nibble));
  EXPECT_EQ(12, nibble);
  EXPECT_EQ(0, CTmpFileHandling::getIntFromHex('/', &nibble));
  u64 value = 7;
  EXPECT_EQ(1, CTmpFileHandling::getValueFromHexString("00aB", 4, &value));
  EXPECT_EQ(0xABu, value);
  EXPECT_EQ(0, CTmpFileHandling::getValueFromHexString("0G", 2, &value));
  EXPECT_EQ(0, CTmpFileHandling::getValueFromHexString("00000000000000000", 17, &value));
  EXPECT_EQ(0xABu, value);
}

TEST(TmpFileNames, FinalNamesCarryTheHashAndLengthAndAreReadBack) {
  CXString name;
  ASSERT_EQ(1, CTmpFileHandling::buildTempFileName(0x0000ABCD, 0x1234, "mpg", &name));
  EXPECT_EQ("0000ABCD0000000000001234.mpg", textOf(name));
  ASSERT_EQ(1, CTmpFileHandling::buildTempFileName(0x0000ABCD, 0x1234, ".mpg", &name));
  EXPECT_EQ("0000ABCD0000000000001234.mpg", textOf(name));
  ASSERT_EQ(1, CTmpFileHandling::buildTempFileName(1, 2, "dv", &name));
  EXPECT_EQ(27u, textOf(name).size());
  ASSERT_EQ(1, CTmpFileHandling::buildTempFileName(1, 2, "mpeg", &name));
  EXPECT_EQ(29u, textOf(name).size());
  EXPECT_EQ(0, CTmpFileHandling::buildTempFileName(1, 2, nullptr, &name));

  const struct {
    const char* name;
    int ok;
    u32 hash;
    u64 length;
  } cases[] = {
      {"0000ABCD0000000000001234.mpg", 1, 0xABCD, 0x1234},
      {"0000abcd0000000000001234.mov", 1, 0xABCD, 0x1234},
      {"FFFFFFFF00000000FFFFFFFF.dv", 1, 0xFFFFFFFF, 0xFFFFFFFF},
      {"00000001000000000000000F.mpeg", 1, 1, 15},
      {"0000ABCD0000000000001234.mpgx", 0, 0, 0},
      {"0000ABCD000000000001234.mpg", 0, 0, 0},
      {"0000ABCD0000000000001234.txt", 0, 0, 0},
      {"0000ABCD000000000000123/.mpg", 0, 0, 0},
      {"0000ABCD0000000000001234_mpg", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    u32 hash = 0;
    u64 length = 0;
    EXPECT_EQ(item.ok, CTmpFileHandling::getFileInfoFromName(CXString(item.name), &hash, &length));
    EXPECT_EQ(item.hash, hash);
    EXPECT_EQ(item.length, length);
  }
}

TEST(TmpFileNames, AReferenceNameTakesSevenBytesAndTheSizeOfTheSource) {
  CBytesAsset source("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"s);
  CXString name;
  ASSERT_EQ(1, CTmpFileHandling::buildReferenceFileName(&source, CTmpFileHandling::kNoExtraValue, &name));
  EXPECT_EQ(
      "02040608"
      "0A0C0E"
      "0000000000000010.tmp",
      textOf(name));
  EXPECT_EQ(34u, textOf(name).size());
  ASSERT_EQ(1, CTmpFileHandling::buildReferenceFileName(&source, 0x99, &name));
  EXPECT_EQ("020406080A0C0E00000000000000100000000000000099.tmp", textOf(name));
  CBytesAsset empty("");
  EXPECT_EQ(0, CTmpFileHandling::buildReferenceFileName(&empty, CTmpFileHandling::kNoExtraValue, &name));
}

TEST(TmpFileNames, AReferenceFileHoldsAnInvertedFinalNameAndNothingElse) {
  const struct {
    std::string bytes;
    const char* name;
  } cases[] = {
      {inverted("0000ABCD0000000000001234.mpg"), "0000ABCD0000000000001234.mpg"},
      {inverted("0000ABCD0000000000001234.dv"), "0000ABCD0000000000001234.dv"},
      {inverted("0000ABCD0000000000001234.mpg") + "\xFF", nullptr},
      {inverted("0000ABCD0000000000001234.mp") + "\xFF\xFF", nullptr},
      {inverted("0000ABCD00000000000012.mpg"), nullptr},
      {inverted("../../../../../etc/passwd.mpg"), nullptr},
      {inverted("0000ABCD000000000000/234.mpg"), nullptr},
      {"0000ABCD0000000000001234.mpg", nullptr},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name ? item.name : "refused");
    CXString name("-");
    const int ok = CTmpFileHandling::readFileNameFromReferenceBytes(reinterpret_cast<const u8*>(item.bytes.data()),
                                                                    item.bytes.size(), &name);
    EXPECT_EQ(item.name != nullptr, ok);
    EXPECT_EQ(item.name ? item.name : "-", textOf(name));
  }
  CBytesAsset reference(inverted("00000001000000000000000F.mpeg"));
  CXString name;
  ASSERT_EQ(1, CTmpFileHandling::readFileNameInReferenceFile(&reference, &name));
  EXPECT_EQ("00000001000000000000000F.mpeg", textOf(name));
  CBytesAsset tooLong(std::string(30, '\xCF'));
  EXPECT_EQ(0, CTmpFileHandling::readFileNameInReferenceFile(&tooLong, &name));
}

TEST(TmpFileNames, TextsWithASpaceAreQuoted) {
  CXString twoWords("two words"), oneWord("single");
  CTmpFileHandling::addIntroductionCharactersIfNecessary(twoWords);
  CTmpFileHandling::addIntroductionCharactersIfNecessary(oneWord);
  EXPECT_EQ("\"two words\"", textOf(twoWords));
  EXPECT_EQ("single", textOf(oneWord));
}

TEST(TmpFileNames, TheEmptyStreamOnlyStandsAtItsStart) {
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(1, CEmptyDataStream::createInstance(&stream));
  u64 value = 7;
  EXPECT_EQ(kcomSuccess, stream->getSize(&value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(kcomSuccess, stream->getPos(&value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  char byte = 0;
  EXPECT_EQ(kcomNotImplemented, stream->setPos(1));
  EXPECT_EQ(kcomNotImplemented, stream->read(&byte, 1));
  EXPECT_EQ(kcomNotImplemented, stream->write(&byte, 1));
  EXPECT_EQ(kcomNotImplemented, stream->movePos(1));
  EXPECT_EQ(kcomNotImplemented, stream->setSize(1));
  EXPECT_EQ(kcomNotImplemented, stream->flush());
}

TEST(TmpFileNames, AFileDescriptionKnowsOnlyWhatWasSet) {
  CTempFileInfo info;
  u32 code = 7;
  u64 length = 7;
  IAssetAccess* access = nullptr;
  EXPECT_EQ(0, info.getHashCode(&code));
  EXPECT_EQ(0, info.getDataLength(&length));
  EXPECT_EQ(0, info.getTempFileAssetAccess(&access));
  CBytesAsset file("bytes");
  info.setHashCode(5);
  info.setDataLength(9);
  info.setTempFileAssetAccess(&file);
  const CTempFileInfo copy = info;
  info.reset();
  EXPECT_EQ(0, info.getHashCode(&code));
  EXPECT_FALSE(info.peekAssetAccess());
  ASSERT_EQ(1, copy.getHashCode(&code));
  ASSERT_EQ(1, copy.getDataLength(&length));
  EXPECT_EQ(5u, code);
  EXPECT_EQ(9u, length);
  ASSERT_EQ(1, copy.getTempFileAssetAccess(&access));
  EXPECT_EQ(static_cast<IAssetAccess*>(&file), access);
  access->Release();
}

}  // namespace
