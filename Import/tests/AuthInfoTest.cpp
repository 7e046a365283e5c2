// The Authorization values of the authentication record: Digest against
// the worked examples of RFC 2617 and RFC 7616 (and the RFC 2069 form over
// the same inputs when the server offers no qop), Basic with Base64, and
// what a record takes from a URL.

#include "CAuthInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "URLTestSupport.h"

namespace {

PtrReference<CAuthInfo> digestRecord(const char* user, const char* password, const char* realm, const char* nonce) {
  const PtrReference<CURL> url = heldURL("http://h/");
  PtrReference<CAuthInfo> record(new CAuthInfo(kAuthDigest, url));
  record->setUsername(CXString(user));
  record->setPassword(CXString(password));
  record->setRealm(CXString(realm));
  record->setNonce(CXString(nonce));
  return record;
}

TEST(AuthInfoTest, DigestWithQopMatchesRFC2617Example) {
  // RFC 2617, section 3.5.
  PtrReference<CAuthInfo> record =
      digestRecord("Mufasa", "Circle Of Life", "testrealm@host.com", "dcd98b7102dd2f0e8b11d0f600bfb0c093");
  record->setQop(CXString("auth,auth-int"));
  record->setOpaque(CXString("5ccc069c403ebaf9f0171e9517f40e41"));
  EXPECT_EQ(
      "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
      "uri=\"/dir/index.html\", qop=auth, nc=00000001, cnonce=\"0a4f113b\", "
      "response=\"6629fae49393a05397450978507c4ef1\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
      utf8(record->getAuthorization("GET", "/dir/index.html", CXString("0a4f113b"))));
  // The next request with the nonce counts on; a new nonce starts again.
  EXPECT_NE(std::string::npos,
            utf8(record->getAuthorization("GET", "/dir/index.html", CXString("0a4f113b"))).find("nc=00000002"));
  record->setNonce(CXString("other"));
  EXPECT_NE(std::string::npos,
            utf8(record->getAuthorization("GET", "/dir/index.html", CXString("0a4f113b"))).find("nc=00000001"));
}

TEST(AuthInfoTest, DigestWithQopMatchesRFC7616Example) {
  // RFC 7616, section 3.9.1, the MD5 answer.
  PtrReference<CAuthInfo> record = digestRecord("Mufasa", "Circle of Life", "http-auth@example.org",
                                                "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v");
  record->setQop(CXString("auth, auth-int"));
  record->setOpaque(CXString("FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS"));
  const std::string value =
      utf8(record->getAuthorization("GET", "/dir/index.html", CXString("f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ")));
  EXPECT_NE(std::string::npos, value.find("response=\"8ca523f5e9506fed4657c9700eebdbec\"")) << value;
  EXPECT_NE(std::string::npos, value.find("opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"")) << value;
}

TEST(AuthInfoTest, DigestWithoutQopUsesTheRFC2069Form) {
  // RFC 2617's inputs hashed as MD5(HA1:nonce:HA2).
  PtrReference<CAuthInfo> record =
      digestRecord("Mufasa", "Circle Of Life", "testrealm@host.com", "dcd98b7102dd2f0e8b11d0f600bfb0c093");
  EXPECT_EQ(
      "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
      "uri=\"/dir/index.html\", response=\"670fd8c2df070c60b045671b8b24ff02\"",
      utf8(record->getAuthorization("GET", "/dir/index.html")));
  // An offer of auth-int alone is no offer of auth.
  record->setQop(CXString("auth-int"));
  EXPECT_EQ(std::string::npos, utf8(record->getAuthorization("GET", "/dir/index.html")).find("qop"));

  PtrReference<CAuthInfo> empty = digestRecord("u", "p", "r", "");
  EXPECT_NE(std::string::npos, utf8(empty->getAuthorization("GET", "/")).find("nonce=\"\", uri=\"/\", response=\""));
}

TEST(AuthInfoTest, DigestClientNoncesAreFresh) {
  PtrReference<CAuthInfo> record = digestRecord("u", "p", "r", "n");
  record->setQop(CXString("auth"));
  std::set<std::string> nonces;
  for (int i = 0; i < 4; ++i) {
    const std::string value = utf8(record->getAuthorization("GET", "/"));
    const size_t at = value.find("cnonce=\"");
    ASSERT_NE(std::string::npos, at);
    nonces.insert(value.substr(at + 8, 32));
  }
  EXPECT_EQ(4u, nonces.size());
}

TEST(AuthInfoTest, QuotesAndBackslashesAreEscapedInDigestParameters) {
  PtrReference<CAuthInfo> record = digestRecord("a\"b\\c", "p", "r\"", "n");
  const std::string value = utf8(record->getAuthorization("GET", "/"));
  EXPECT_EQ(0u, value.find("Digest username=\"a\\\"b\\\\c\", realm=\"r\\\"\", ")) << value;
}

TEST(AuthInfoTest, EveryOtherTypeSendsBasic) {
  const struct {
    tAuthType type;
    const char* user;
    const char* password;
    const char* value;
  } cases[] = {
      {kAuthBasic, "Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {kAuthBasic, "user", "", "Basic dXNlcjo="},
      {kAuthFromURL, "a", "b", "Basic YTpi"},
      {kAuthNone, "", "", "Basic Og=="},
  };
  const PtrReference<CURL> url = heldURL("http://h/");
  for (const auto& c : cases) {
    PtrReference<CAuthInfo> record(new CAuthInfo(c.type, url));
    record->setUsername(CXString(c.user));
    record->setPassword(CXString(c.password));
    EXPECT_EQ(c.value, utf8(record->getAuthorization("GET", "/x"))) << c.user;
  }
}

TEST(AuthInfoTest, TakesLoginServerAndFolderFromAURL) {
  const PtrReference<CURL> url = heldURL("http://Joe:pw@Example.COM:8080/a/b/file?q");
  const CAuthInfo record(kAuthFromURL, url);
  EXPECT_EQ(kAuthFromURL, record.getAuthType());
  EXPECT_EQ("Joe", utf8(record.getUsername()));
  EXPECT_EQ("pw", utf8(record.getPassword()));
  EXPECT_EQ("example.com", utf8(record.getHostname()));
  EXPECT_EQ(8080, record.getPort());
  EXPECT_EQ("/a/b/", utf8(record.getPath()));
  EXPECT_TRUE(record.getRealm().isEmpty());
  EXPECT_FALSE(record.isCached());
}

TEST(AuthInfoTest, CachedIdentifiersAreDrawnOnceAndCopied) {
  CAuthInfo record;
  EXPECT_FALSE(record.isCached());
  EXPECT_EQ(1, record.setCached());
  const u32 id = record.getCachedID();
  EXPECT_NE(0u, id);
  record.setCached();
  EXPECT_EQ(id, record.getCachedID());
  const CAuthInfo copy(record);
  EXPECT_EQ(id, copy.getCachedID());
  CAuthInfo other;
  other.setCached();
  EXPECT_GT(other.getCachedID(), id);
}

}  // namespace
