// Text protection: protected lengths, round trips, refused inputs,
// passwords in packs, the setting that holds the key, the string hash, the
// older password scrambling and the current progress object.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "uscProgress.h"
#include "uscTextProtection.h"

namespace {

// The password variant of the built-in setting.
constexpr int kPasswordVariant = 0x4F72766E;

std::vector<unsigned char> handleBytes(unsigned char** handle) {
  const u32 size = ommGetHdlSize(handle);
  return size ? std::vector<unsigned char>(*handle, *handle + size) : std::vector<unsigned char>();
}

// The protected form of `text` under `variant`.
std::vector<unsigned char> protect(const std::string& text, int variant) {
  CommHdlOwner out;
  EXPECT_EQ(1, ommNewHdl(0, 0, out.out()));
  EXPECT_EQ(1, uscEncryptText(variant, text.data(), int(text.size()), out.get()));
  return handleBytes(out.get());
}

// Unprotects `bytes` into a buffer of `room` bytes; the text, or "<failed
// with N>" with the error number when it fails.
std::string unprotect(const std::vector<unsigned char>& bytes, int variant, int room = 1000) {
  CommHdlOwner in;
  EXPECT_EQ(1, ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), in.out()));
  std::vector<char> out(size_t(room > 0 ? room : 0) + 1, '#');
  int size = room;
  if (!uscDecryptText(variant, in.get(), out.data(), &size)) {
    EXPECT_EQ(room, size) << "a failure leaves the size";
    EXPECT_EQ(std::string(out.size(), '#'), std::string(out.data(), out.size())) << "a failure writes nothing";
    return "<failed with " + std::to_string(takeError()) + ">";
  }
  EXPECT_EQ('#', out[size_t(size)]) << "nothing is written past the text";
  return std::string(out.data(), size_t(size));
}

TEST(TextProtection, TenBytesForEveryNinePlainBytesWithTheHeader) {
  const struct {
    u32 length;
    u32 protectedLength;
  } cases[] = {{0, 10}, {4, 10}, {5, 20}, {13, 20}, {14, 30}, {255 * 2, 580}, {1000, 1120}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.protectedLength, uscProtectedLength(c.length)) << c.length;
    EXPECT_EQ(c.protectedLength, protect(std::string(c.length, 'x'), 7).size()) << c.length;
  }
}

TEST(TextProtection, EachVariantGivesBackTheText) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += char(i);
  for (const int variant : {0, 1, -1, kPasswordVariant, 0x7FFFFFFF}) {
    for (const std::string& text : {std::string(), std::string("abcd"), std::string("abcde"), binary}) {
      const std::vector<unsigned char> protectedText = protect(text, variant);
      EXPECT_EQ(text, unprotect(protectedText, variant)) << variant << " " << text.size();
      if (!text.empty()) {
        EXPECT_EQ(std::string::npos, std::string(protectedText.begin(), protectedText.end()).find(text));
      }
    }
  }
  // Another variant does not read the text back.
  EXPECT_NE("abcdefgh", unprotect(protect("abcdefgh", 1), 2));
}

TEST(TextProtection, TheOutputHandleKeepsItsLockState) {
  for (const int locked : {0, 1}) {
    CommHdlOwner out;
    ASSERT_EQ(1, ommNewHdl(100, 0, out.out()));
    ommSetHdlLock(out.get(), locked);
    ASSERT_EQ(1, uscEncryptText(3, "secret", 6, out.get()));
    EXPECT_EQ(20u, ommGetHdlSize(out.get()));
    EXPECT_EQ(locked, ommGetHdlLock(out.get()));
    ommSetHdlLock(out.get(), 0);
  }
  CommHdlOwner out;
  ASSERT_EQ(1, ommNewHdl(0, 0, out.out()));
  EXPECT_EQ(0, uscEncryptText(3, "x", -1, out.get()));
  EXPECT_EQ(1003u, takeError());
}

TEST(TextProtection, BadInputFailsWith1003WithinItsBuffers) {
  const std::vector<unsigned char> four = protect("abcd", 9);
  const std::vector<unsigned char> twenty = protect(std::string(20, 'z'), 9);
  // Too small a buffer, at the limit and one below it.
  EXPECT_EQ("abcd", unprotect(four, 9, 4));
  EXPECT_EQ("<failed with 1003>", unprotect(four, 9, 3));
  EXPECT_EQ("<failed with 1003>", unprotect(four, 9, 0));
  EXPECT_EQ("<failed with 1003>", unprotect(four, 9, -5));
  // Shorter than one block, and empty.
  EXPECT_EQ("<failed with 1003>", unprotect(std::vector<unsigned char>(four.begin(), four.begin() + 9), 9));
  EXPECT_EQ("<failed with 1003>", unprotect({}, 9));
  // The first block of a longer text carries a length beyond itself.
  EXPECT_EQ("<failed with 1003>", unprotect(std::vector<unsigned char>(twenty.begin(), twenty.begin() + 10), 9));
  // Bytes beyond the last whole block are ignored.
  std::vector<unsigned char> trailing = four;
  trailing.insert(trailing.end(), {1, 2, 3});
  EXPECT_EQ("abcd", unprotect(trailing, 9));
}

TEST(TextProtection, NoiseNeverReadsOutsideTheBuffers) {
  // Whatever the bytes, unprotecting either fails or gives a text that fits.
  unsigned seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::vector<unsigned char> noise(size_t(10 + round % 40));
    for (unsigned char& byte : noise) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<unsigned char>(seed >> 16);
    }
    const std::string result = unprotect(noise, round, 16);
    if (result.rfind("<failed", 0) != 0) EXPECT_LE(result.size(), 16u);
    else EXPECT_EQ("<failed with 1003>", result);
  }
}

class PasswordsInPacks : public ::testing::Test {
 protected:
  PasswordsInPacks() {
    IPack* made = nullptr;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&made));
    pack = made;
    if (made) made->Release();
  }

  FakeComponentsScope components;
  CInterfacePtr<IPack> pack;
};

TEST_F(PasswordsInPacks, AreStoredAsBigEndianUnitsAndReadBack) {
  CXString password("pässwörd€");
  ASSERT_EQ(1, uscPutEncryptedPassword(pack, 42, &password));
  EXPECT_EQ("pässwörd€", utf8Of(password)) << "the text is left as it was";

  unsigned size = 0;
  ASSERT_EQ(kcomSuccess, pack->getByteArray(42, nullptr, &size));
  std::vector<unsigned char> stored(size);
  ASSERT_EQ(kcomSuccess, pack->getByteArray(42, stored.data(), &size));
  const std::string units = unprotect(stored, kPasswordVariant);
  const std::string expected("\0p\0\xe4\0s\0s\0w\0\xf6\0r\0d\x20\xac", 18);
  EXPECT_EQ(expected, units);

  CXString read("unchanged");
  ASSERT_EQ(1, uscGetDecryptedPassword(pack, 42, &read));
  EXPECT_EQ("pässwörd€", utf8Of(read));

  CXString empty;
  ASSERT_EQ(1, uscPutEncryptedPassword(pack, 43, &empty));
  ASSERT_EQ(1, uscGetDecryptedPassword(pack, 43, &read));
  EXPECT_EQ("", utf8Of(read));
}

TEST_F(PasswordsInPacks, AMissingKeyLeavesTheText) {
  CXString text("as it was");
  EXPECT_EQ(1, uscGetDecryptedPassword(pack, 99, &text));
  EXPECT_EQ("as it was", utf8Of(text));
  EXPECT_EQ(0u, takeError());
}

TEST_F(PasswordsInPacks, OnlyWhatCanBeReadBackIsStored) {
  CXString longest(std::string(255, 'p').c_str());
  CXString tooLong(std::string(256, 'p').c_str());
  EXPECT_EQ(1, uscPutEncryptedPassword(pack, 1, &longest));
  EXPECT_EQ(0, uscPutEncryptedPassword(pack, 2, &tooLong));
  EXPECT_EQ(1003u, takeError());
  int has = 1;
  pack->hasKey(2, &has);
  EXPECT_EQ(0, has);

  // Bytes that are no protected text.
  unsigned char junk[5] = {1, 2, 3, 4, 5};
  pack->putByteArray(3, junk, sizeof junk);
  CXString read("kept");
  EXPECT_EQ(0, uscGetDecryptedPassword(pack, 3, &read));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ("kept", utf8Of(read));
}

TEST(TextProtectionSetting, AnotherKeyProtectsDifferentlyAndAMalformedOneIsIgnored) {
  PrefsRegistry registry;
  setProduct("Velmora Test");
  const std::vector<unsigned char> byDefault = protect("the text", 5);
  CPrefs prefs;
  ASSERT_EQ(1, prefs.setPrefString(kprefTextProtectionKey,
                                   "00112233445566778899aabbccddeeff 41c64e6d 00003039 00000007", 1));
  const std::vector<unsigned char> byOther = protect("the text", 5);
  EXPECT_NE(byDefault, byOther);
  EXPECT_EQ("the text", unprotect(byOther, 5));
  EXPECT_NE("the text", unprotect(byDefault, 5));

  for (const char* malformed : {"", "00112233", "00112233445566778899aabbccddeeff 41c64e6d 00003039 0000000g",
                                "00112233445566778899aabbccddeeff 41c64e6d 00003039 00000007 00"}) {
    ASSERT_EQ(1, prefs.setPrefString(kprefTextProtectionKey, malformed, 1));
    EXPECT_EQ(byDefault, protect("the text", 5)) << malformed;
  }
}

// ---- The installation's own key

// Sets a product up; the path of its installation key file, which lies
// beside the registry file.
std::string keyFileBeside(const PrefsRegistry& registry) {
  setProduct("Velmora Test");
  return registry.folder.path("installation.key");
}

class InstallationKey : public testing::Test {
 protected:
  // The stored form of `text` under `variant`; empty when it fails.
  static std::vector<unsigned char> protectStored(const std::string& text, int variant) {
    CommHdlOwner out;
    EXPECT_EQ(1, ommNewHdl(0, 0, out.out()));
    if (!uscProtectStoredText(variant, text.data(), int(text.size()), out.get())) return {};
    return handleBytes(out.get());
  }

  PrefsRegistry registry;
  const std::string keyFile = keyFileBeside(registry);
};

// The first stored text makes the key, private to the installation's user;
// texts protected with the shared setting, as every stored text was
// before, still read.
TEST_F(InstallationKey, IsMadeByTheFirstStoredTextPrivateAndTheSharedSettingsTextsStillRead) {
  const std::vector<unsigned char> shared = protect("the text", 5);
  EXPECT_FALSE(std::filesystem::exists(keyFile)) << "the shared setting needs no key";
  const std::vector<unsigned char> own = protectStored("the text", 5);
  ASSERT_FALSE(own.empty()) << takeError();
  struct stat info;
  ASSERT_EQ(0, lstat(keyFile.c_str(), &info));
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(0600u, info.st_mode & 07777);
  EXPECT_EQ(geteuid(), info.st_uid);
  EXPECT_EQ(33u, info.st_size);

  EXPECT_NE(shared, own);
  EXPECT_EQ(own, protectStored("the text", 5)) << "the key is kept";
  EXPECT_EQ("the text", unprotect(own, 5));
  EXPECT_EQ("the text", unprotect(shared, 5));
  EXPECT_EQ(std::vector<unsigned char>(protect("", 9)).size(), protectStored("", 9).size());
  EXPECT_EQ("", unprotect(protectStored("", 9), 9));

  // Another installation has another key and cannot read this one's texts.
  const std::string firstKey = TestFolder::read(keyFile);
  std::filesystem::remove(keyFile);
  const std::vector<unsigned char> other = protectStored("the text", 5);
  EXPECT_NE(firstKey, TestFolder::read(keyFile));
  EXPECT_NE(own, other);
  EXPECT_NE("the text", unprotect(own, 5));
  EXPECT_EQ("the text", unprotect(shared, 5));

  // The setting names a key file elsewhere: a copy of the first key there
  // reads the first key's texts.
  const std::string copy = registry.folder.writeFile("copy.key", firstKey, 0600);
  ASSERT_EQ(1, CPrefs().setPrefString(kprefInstallationKeyFileKey, copy.c_str(), 1));
  EXPECT_EQ("the text", unprotect(own, 5));
  EXPECT_EQ(own, protectStored("the text", 5));
}

TEST_F(PasswordsInPacks, StoredPasswordsReadBackAsThoseOfTheSharedSettingDo) {
  PrefsRegistry registry;
  keyFileBeside(registry);
  CXString password("pässwörd€");
  ASSERT_EQ(1, uscPutStoredPassword(pack, 1, &password)) << takeError();
  ASSERT_EQ(1, uscPutEncryptedPassword(pack, 2, &password));
  std::vector<unsigned char> stored[2];
  for (unsigned key : {1u, 2u}) {
    unsigned size = 0;
    ASSERT_EQ(kcomSuccess, pack->getByteArray(key, nullptr, &size));
    stored[key - 1].resize(size);
    ASSERT_EQ(kcomSuccess, pack->getByteArray(key, stored[key - 1].data(), &size));
    CXString read;
    ASSERT_EQ(1, uscGetDecryptedPassword(pack, key, &read)) << key;
    EXPECT_EQ("pässwörd€", utf8Of(read)) << key;
  }
  EXPECT_NE(stored[0], stored[1]);
}

// A key file that is a link, another kind of file or no key is refused:
// nothing is protected with it, nothing is written through it, and the
// shared setting's texts still read.
TEST_F(InstallationKey, AKeyFileThatIsALinkOrNoKeyIsRefused) {
  const std::string elsewhere = registry.folder.writeFile("elsewhere.txt", "0123456789abcdef0123456789abcdef\n", 0600);
  const std::vector<unsigned char> shared = protect("the text", 5);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"link", [&] { ASSERT_EQ(0, symlink(elsewhere.c_str(), keyFile.c_str())); }},
      {"dangling link", [&] { ASSERT_EQ(0, symlink((elsewhere + ".none").c_str(), keyFile.c_str())); }},
      {"folder", [&] { ASSERT_EQ(0, mkdir(keyFile.c_str(), 0700)); }},
      {"short", [&] { registry.folder.writeFile("installation.key", "0123\n", 0600); }},
      {"not hexadecimal", [&] { registry.folder.writeFile("installation.key", std::string(32, 'x') + "\n", 0600); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(keyFile);
    c.make();
    EXPECT_TRUE(protectStored("the text", 5).empty());
    EXPECT_NE(0u, takeError());
    EXPECT_EQ("the text", unprotect(shared, 5));
    EXPECT_EQ(0u, takeError());
  }
  EXPECT_EQ("0123456789abcdef0123456789abcdef\n", TestFolder::read(elsewhere));
  EXPECT_FALSE(std::filesystem::exists(elsewhere + ".none"));
}

TEST(StringHash, MD5InLowerCaseHexadecimal) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  for (const auto& c : cases) {
    CXString hash;
    ASSERT_EQ(1, uscHashString(CXString(c.text), kuscHashMD5, 0, &hash));
    EXPECT_EQ(c.digest, utf8Of(hash));
  }
  CXString hash("kept");
  for (const int kind : {0, 1, kuscHashMD5 + 1}) {
    EXPECT_EQ(0, uscHashString(CXString("abc"), kind, 0, &hash));
    EXPECT_EQ(51012u, takeError());
  }
  EXPECT_EQ("kept", utf8Of(hash));
}

TEST(OlderPasswordScrambling, GivesPrintableCharactersOfTheSameLength) {
  char out[16];
  ASSERT_EQ(1, uscEncryptPassword("s3cr\x01t\xff", out, 8));
  ASSERT_EQ(7u, std::strlen(out));
  for (const char c : std::string(out)) EXPECT_TRUE(c >= '!' && c <= '~') << int(c);
  EXPECT_EQ(0, uscEncryptPassword("s3cr\x01t\xff", out, 7));
  EXPECT_EQ(1003u, takeError());
}

// A progress object that counts its references.
class CountedProgress : public TestProgress {
 public:
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }
  u32 references = 1;
};

TEST(CurrentProgress, EachThreadKeepsItsOwnWithOneReference) {
  CountedProgress mine, theirs;
  IProgress* out = &mine;
  EXPECT_EQ(0, uscGetCurrentProgress(&out));
  EXPECT_EQ(nullptr, out);

  EXPECT_EQ(1, uscSetCurrentProgress(&mine));
  EXPECT_EQ(1, uscSetCurrentProgress(&mine));
  EXPECT_EQ(2u, mine.references);
  std::thread([&] {
    IProgress* seen = &mine;
    EXPECT_EQ(0, uscGetCurrentProgress(&seen));
    uscSetCurrentProgress(&theirs);
    EXPECT_EQ(1, uscGetCurrentProgress(&seen));
    EXPECT_EQ(&theirs, seen);
    seen->Release();
    uscSetCurrentProgress(nullptr);
  }).join();
  EXPECT_EQ(1u, theirs.references);

  ASSERT_EQ(1, uscGetCurrentProgress(&out));
  EXPECT_EQ(&mine, out);
  out->Release();
  EXPECT_EQ(1, uscSetCurrentProgress(nullptr));
  EXPECT_EQ(1u, mine.references);
  EXPECT_EQ(0, uscGetCurrentProgress(&out));
}

}  // namespace
