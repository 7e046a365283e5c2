// The reading of encryption dictionaries through the reader's dictionary
// callbacks, over the test-side object feeder: every key into its field,
// the key lengths, the crypt filters and their order, and damaged
// dictionaries, which leave nothing that could decrypt.

#include <gtest/gtest.h>

#include <string>

#include "CryptTestSupport.h"
#include "EncryptInfo.h"
#include "PdfObjectFeeder.h"

namespace {

typedef CEncryptDictReader<CPDFObjectFeeder> tReader;

// Reads `dictionary` as object 7 0, the trailer's /Encrypt.
int readDictionary(const std::string& dictionary, CEncryptInfo* info, const std::string& more = "") {
  CPDFObjectFeeder feeder("%PDF-1.7\n7 0 obj\n" + dictionary + "\nendobj\n" + more);
  CXRefTrailer trailer;
  trailer.m_encrypt = pdfMakeObjID(7, 0);
  trailer.m_id1.setChars("0123456789abcdef");
  const int result = tReader::readEncryptionDict(&feeder, trailer, info);
  EXPECT_EQ(0u, feeder.decryptRequests()) << "strings of the dictionary are read as stored";
  return result;
}

std::vector<std::string> filterNames(const CEncryptInfo& info) {
  std::vector<std::string> names;
  for (u32 i = 0; i < info.m_cryptFilters.count; ++i) names.push_back(textBytes(info.m_cryptFilters.elements[i].m_name));
  return names;
}

TEST(EncryptInfoTest, ReadsEveryKeyIntoItsField) {
  CEncryptInfo info;
  ASSERT_EQ(1, readDictionary("<< /Filter /Standard /SubFilter /adbe.sub /V 4 /R 4 /P -1028 /Length 128\n"
                              "/O (owner\\050entry\\051) /U <75736572> /OE (oe) /UE (ue) /Perms <7065726d73>\n"
                              "/StmF /StdCF /StrF /StrCF /EFF /EmbCF /EncryptMetadata false /Unknown [1 (x) << /A 1 >>]\n"
                              "/CF << /StdCF << /CFM /AESV2 /AuthEvent /EFOpen /Length 16 >> >> >>",
                              &info));
  const struct {
    const CPDFText& field;
    const char* expected;
  } fields[] = {
      {info.m_filter, "Standard"}, {info.m_subFilter, "adbe.sub"}, {info.m_stmF, "StdCF"}, {info.m_strF, "StrCF"},
      {info.m_eff, "EmbCF"},       {info.m_o, "owner(entry)"},     {info.m_u, "user"},      {info.m_oe, "oe"},
      {info.m_ue, "ue"},           {info.m_perms, "perms"},
  };
  for (const auto& f : fields) EXPECT_EQ(f.expected, textBytes(f.field));
  EXPECT_EQ(-1028, info.m_p);
  EXPECT_EQ(4, info.m_r);
  EXPECT_EQ(4, info.m_v);
  EXPECT_FALSE(info.m_encryptMetadata);
  ASSERT_EQ((std::vector<std::string>{"StdCF", "Identity"}), filterNames(info));
  CCryptFilter filter;
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("StdCF"), &filter));
  EXPECT_EQ("AESV2", textBytes(filter.m_method));
  EXPECT_EQ("EFOpen", textBytes(filter.m_authEvent));
  EXPECT_EQ(128u, filter.m_keyBits);
  EXPECT_EQ(0u, filter.m_passwordAccepted) << "O and U are far too short";
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("Identity"), &filter));
  EXPECT_EQ("V2", textBytes(filter.m_method));
  EXPECT_EQ(128u, filter.m_keyBits) << "the dictionary's own /Length";
  EXPECT_EQ(0, info.findCryptFilter(CPDFText("StdCf"), nullptr)) << "names compare byte for byte";
}

TEST(EncryptInfoTest, DefaultsWhatTheDictionaryLeavesOut) {
  CEncryptInfo info;
  ASSERT_EQ(1, readDictionary("<< >>", &info));
  EXPECT_TRUE(info.m_encryptMetadata);
  EXPECT_EQ(2, info.m_r);
  EXPECT_EQ(1, info.m_v);
  EXPECT_EQ("Identity", textBytes(info.m_stmF));
  EXPECT_EQ("Identity", textBytes(info.m_strF));
  EXPECT_TRUE(info.m_eff.isEmpty());
  ASSERT_EQ((std::vector<std::string>{"Identity"}), filterNames(info));
  EXPECT_EQ(40u, info.m_cryptFilters.elements[0].m_keyBits);
}

TEST(EncryptInfoTest, TakesKeyLengthsInBitsOrBytesWithinRange) {
  const struct {
    const char* length;
    u32 bits;
  } cases[] = {{"5", 40},   {"16", 128}, {"32", 256}, {"40", 40}, {"56", 56}, {"128", 128}, {"256", 256},
               {"300", 40}, {"44", 40},  {"4", 40},   {"0", 40},  {"-16", 40}, {"264", 40},  {"-2147483648", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CEncryptInfo info;
    const std::string length = c.length;
    ASSERT_EQ(1, readDictionary("<< /Length " + length + " /CF << /F << /CFM /V2 /Length " + length + " >> >> >>", &info));
    ASSERT_EQ(2u, info.m_cryptFilters.count);
    EXPECT_EQ(c.bits, info.m_cryptFilters.elements[0].m_keyBits) << "in the crypt filter";
    EXPECT_EQ(c.bits, info.m_cryptFilters.elements[1].m_keyBits) << "in the dictionary";
  }
}

TEST(EncryptInfoTest, EmbeddedFilesFollowTheStreamsFilterOnlyForVersionsFourAndFive) {
  const struct {
    const char* dictionary;
    const char* eff;
  } cases[] = {
      {"<< /V 4 /StmF /StdCF >>", "StdCF"},
      {"<< /V 5 /StmF /StdCF >>", "StdCF"},
      {"<< /V 2 /StmF /StdCF >>", ""},
      {"<< /V 4 /StmF /StdCF /EFF /Other >>", "Other"},
      {"<< /V 4 >>", "Identity"},
  };
  for (const auto& c : cases) {
    CEncryptInfo info;
    ASSERT_EQ(1, readDictionary(c.dictionary, &info));
    EXPECT_EQ(c.eff, textBytes(info.m_eff)) << c.dictionary;
  }
}

TEST(EncryptInfoTest, CryptFiltersComeBeforeTheDefaultOneInTheirOrder) {
  CEncryptInfo info;
  ASSERT_EQ(1, readDictionary("<< /CF << /B << /CFM /V2 >> /Identity << /CFM /AESV2 >> /A << >> >> >>", &info));
  ASSERT_EQ((std::vector<std::string>{"B", "Identity", "A", "Identity"}), filterNames(info));
  CCryptFilter filter;
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("Identity"), &filter));
  EXPECT_EQ("AESV2", textBytes(filter.m_method)) << "the /CF entry, not the default";
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("A"), &filter));
  EXPECT_EQ("V2", textBytes(filter.m_method)) << "a filter as after reset";
  EXPECT_EQ(40u, filter.m_keyBits);
}

TEST(EncryptInfoTest, FollowsReferencesToTheFilterDictionaries) {
  CEncryptInfo info;
  ASSERT_EQ(1, readDictionary("<< /CF 9 0 R /StmF /StdCF >>", &info,
                              "9 0 obj << /StdCF 10 0 R >> endobj\n10 0 obj << /CFM /AESV3 /Length 32 >> endobj\n"));
  CCryptFilter filter;
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("StdCF"), &filter));
  EXPECT_EQ("AESV3", textBytes(filter.m_method));
  EXPECT_EQ(256u, filter.m_keyBits);
}

TEST(EncryptInfoTest, PermissionsAreSignedOrTheSameBitsWrittenUnsigned) {
  const struct {
    const char* value;
    int32 bits;  // 0: the dictionary is refused
  } cases[] = {
      {"-4", -4}, {"4294967292", -4}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
      {"4294967296", 0}, {"-2147483649", 0},
  };
  for (const auto& c : cases) {
    CEncryptInfo info;
    EXPECT_EQ(c.bits != 0, readDictionary(std::string("<< /P ") + c.value + " >>", &info) == 1) << c.value;
    if (c.bits) {
      EXPECT_EQ(c.bits, info.m_p) << c.value;
    }
  }
}

TEST(EncryptInfoTest, ADamagedDictionaryLeavesNoFilter) {
  const char* cases[] = {
      "<< /P (not a number) >>",
      "<< /R /Name >>",
      "<< /EncryptMetadata 1 >>",
      "<< /O 12 >>",
      "<< /StmF (text) >>",
      "<< /CF [ /StdCF ] >>",
      "<< /CF << /StdCF 5 >> >>",
      "<< /CF << /StdCF << /Length /Long >> >> >>",
      "<< /Length 99999999999 >>",
      "<< /R 4 /CF << /StdCF << /CFM /AESV2",
      "<< /CF 9 0 R >>",
      "[ /Filter /Standard ]",
      "",
  };
  for (const char* dictionary : cases) {
    CEncryptInfo info;
    EXPECT_EQ(0, readDictionary(dictionary, &info)) << dictionary;
    EXPECT_EQ(0u, info.m_cryptFilters.count) << dictionary;
    EXPECT_EQ(0, info.findStringFilter(nullptr)) << dictionary;
  }
}

TEST(EncryptInfoTest, ResetEmptiesEveryField) {
  CEncryptInfo info;
  ASSERT_EQ(1, readDictionary("<< /Filter /Standard /V 4 /R 4 /P -4 /O (o) /U (u) /UE (ue) /StmF /StdCF /CF << /StdCF << >> >> >>", &info));
  info.reset();
  EXPECT_TRUE(info.m_filter.isEmpty());
  EXPECT_TRUE(info.m_o.isEmpty());
  EXPECT_TRUE(info.m_u.isEmpty());
  EXPECT_TRUE(info.m_ue.isEmpty());
  EXPECT_EQ("Identity", textBytes(info.m_stmF));
  EXPECT_EQ(0, info.m_p);
  EXPECT_EQ(2, info.m_r);
  EXPECT_EQ(1, info.m_v);
  EXPECT_FALSE(info.m_encryptMetadata);
  EXPECT_EQ(0u, info.m_cryptFilters.count);
}

}  // namespace
