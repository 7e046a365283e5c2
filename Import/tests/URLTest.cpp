// The URL model: parses of FTP and HTTP URLs with their logins, ports,
// folders, query and fragment; what a failed parse keeps and records; the
// texts written back (masked logins, encoded paths, ancestors); the changes
// that rebuild it; copies and comparison.

#include "CURL.h"

#include <gtest/gtest.h>

#include <string>

#include "OptionsDouble.h"
#include "TestErrors.h"
#include "URLCommonUtils.h"
#include "URLTestSupport.h"

namespace {

// Joins the folder names, each in brackets so that their borders show: "[a][b]" differs from
// "[ab]". The walk leaves out the root levels and ends at the first index that getFolder refuses.
std::string folders(const CURL& url) {
  std::string joined;
  CXString folder;
  for (u32 i = 0; url.getFolder(i, folder, 0); ++i) joined += "[" + utf8(folder) + "]";
  return joined;
}

// One URL text and what each getter must give for it. An empty user means that no user flag is
// set, whereas a password or file name needs null for that, so an empty one can be told from none.
struct tParseCase {
  const char* text;
  tURLProtocol protocol;
  const char* user;
  const char* password;  // null: no password flag
  const char* host;
  u16 port;
  const char* folders;
  const char* fileName;  // null: no file name
  tFileType fileType;
  const char* fullPath;
  const char* query;
  const char* fragment;
};

class URLParseTest : public ::testing::TestWithParam<tParseCase> {};

TEST_P(URLParseTest, FillsEveryPart) {
  const tParseCase& c = GetParam();
  CURL url(nullptr, CXString(c.text));
  ASSERT_TRUE(url.isValid()) << c.text;
  EXPECT_EQ(c.protocol, url.getProtocolType());
  // Whatever is not FTP is expected to be "http", so the table can hold valid URLs of these two
  // protocols only.
  EXPECT_EQ(c.protocol == kURLProtocolFTP ? "ftp" : "http", utf8(url.getProtocol()));
  EXPECT_EQ(c.user, utf8(url.getUsername()));
  EXPECT_EQ(c.user[0] != '\0', url.hasUsername() != 0);
  EXPECT_EQ(c.password != nullptr, url.hasPassword() != 0);
  if (c.password) {
    EXPECT_EQ(c.password, utf8(url.getPassword()));
  }
  EXPECT_EQ(c.host, utf8(url.getHostname()));
  EXPECT_EQ(c.port, url.getPort());
  EXPECT_EQ(c.folders, folders(url));
  EXPECT_EQ(c.fileName != nullptr, url.hasFilename() != 0);
  if (c.fileName) {
    EXPECT_EQ(c.fileName, utf8(url.getFilename()));
  }
  EXPECT_EQ(c.fileType, url.getFileType());
  EXPECT_EQ(c.fullPath, utf8(url.getPath()));
  EXPECT_EQ(c.query, utf8(url.getQuery()));
  EXPECT_EQ(c.fragment, utf8(url.getFragment()));
}

// The table keeps the pointer from c_str(), so the text lives in a static string that lasts for
// the whole run.
const std::string kAnonymous = CURL::getAnonymousPassword().getUTF8String();

// FTP without a login becomes anonymous at port 21, HTTP stays without one at port 80, and host
// names turn to lower case. A port is kept in 16 bits, so 65537 comes out as 1, and one that is no
// number gives 0, not the default. Repeated slashes make no empty folders. In "a%4xb%00c%2" the
// "%4x" reads as hex 40, which is "@", "%00" vanishes, and the cut "%2" reads as hex 20, a space.
INSTANTIATE_TEST_SUITE_P(
    Texts, URLParseTest,
    ::testing::Values(
        tParseCase{"ftp://h/a/b/c", kURLProtocolFTP, "anonymous", kAnonymous.c_str(), "h", 21, "[a][b]", "c",
                   kFileTypeUnknown, "/a/b/c", "", ""},
        tParseCase{"http://U:P@H:8080/x/", kURLProtocolHTTP, "U", "P", "h", 8080, "[x]", nullptr, kFileTypeFolder,
                   "/x/", "", ""},
        tParseCase{"HTTP://Host/p%20q", kURLProtocolHTTP, "", nullptr, "host", 80, "", "p q", kFileTypeUnknown,
                   "/p q", "", ""},
        tParseCase{" \thttp://host", kURLProtocolHTTP, "", nullptr, "host", 80, "", nullptr, kFileTypeFolder, "/",
                   "", ""},
        // The login ends at the last "@"; the password at the first ":".
        tParseCase{"ftp://me@home:pa:ss@srv/f", kURLProtocolFTP, "me@home", "pa:ss", "srv", 21, "", "f",
                   kFileTypeUnknown, "/f", "", ""},
        tParseCase{"ftp://joe@srv:2121//a//b/", kURLProtocolFTP, "joe", nullptr, "srv", 2121, "[a][b]", nullptr,
                   kFileTypeFolder, "/a/b/", "", ""},
        tParseCase{"http://h:x/a", kURLProtocolHTTP, "", nullptr, "h", 0, "", "a", kFileTypeUnknown, "/a", "", ""},
        tParseCase{"http://h:65537/a", kURLProtocolHTTP, "", nullptr, "h", 1, "", "a", kFileTypeUnknown, "/a", "",
                   ""},
        tParseCase{"http://h/a?x=1#f", kURLProtocolHTTP, "", nullptr, "h", 80, "", "a", kFileTypeUnknown, "/a", "x=1",
                   "f"},
        tParseCase{"http://h/a#f?x", kURLProtocolHTTP, "", nullptr, "h", 80, "", "a", kFileTypeUnknown, "/a", "",
                   "f?x"},
        tParseCase{"http://h/d/?q", kURLProtocolHTTP, "", nullptr, "h", 80, "[d]", nullptr, kFileTypeFolder, "/d/",
                   "q", ""},
        // An encoded multibyte character comes back whole; a bad digit
        // counts as 0 and an encoded zero byte adds nothing.
        tParseCase{"http://h/%C3%A9t%C3%A9", kURLProtocolHTTP, "", nullptr, "h", 80, "", "\xC3\xA9t\xC3\xA9",
                   kFileTypeUnknown, "/\xC3\xA9t\xC3\xA9", "", ""},
        tParseCase{"http://h/a%4xb%00c%2", kURLProtocolHTTP, "", nullptr, "h", 80, "", "a@bc ", kFileTypeUnknown,
                   "/a@bc ", "", ""}));

// A text that must not parse, the protocol known by the time the parse gives up, and the error
// that getError records for it.
struct tFailureCase {
  const char* text;
  tURLProtocol protocol;
  unsigned recorded;
};

class URLFailureTest : public ::testing::TestWithParam<tFailureCase> {};

TEST_P(URLFailureTest, ClearsValidAndRecordsOnlyWhenAsked) {
  const tFailureCase& c = GetParam();
  CURL url(nullptr, CXString(c.text));
  EXPECT_FALSE(url.isValid());
  EXPECT_EQ(c.protocol, url.getProtocolType());
  // This must come before getError, which records the error that the next takeError reads. In the
  // other order a parse that recorded by itself would go unnoticed.
  EXPECT_EQ(0u, takeError()) << "the parse records nothing itself";
  EXPECT_EQ(0, url.getError());
  EXPECT_EQ(c.recorded, takeError());
}

INSTANTIATE_TEST_SUITE_P(Texts, URLFailureTest,
                         ::testing::Values(tFailureCase{"host/a/b", kURLProtocolNone, 17},
                                           tFailureCase{"gopher://h/a", kURLProtocolUnsupported, 18},
                                           tFailureCase{"http:///a", kURLProtocolHTTP, 16},
                                           tFailureCase{"ftp://user:pw@/a", kURLProtocolFTP, 16},
                                           tFailureCase{"HTTP://me@:pahtt", kURLProtocolHTTP, 16},
                                           tFailureCase{"http://:80/a", kURLProtocolHTTP, 16}));

TEST(URLTest, AnEmptyURLIsInTheInitialState) {
  CURL url;
  EXPECT_FALSE(url.isValid());
  EXPECT_EQ(kURLProtocolNone, url.getProtocolType());
  EXPECT_EQ(kFileTypeUnknown, url.getFileType());
  EXPECT_EQ(kURLDefaultEncoding, url.getEncoding());
  EXPECT_EQ(0, url.getError());
  // An empty object has a code of its own, apart from the 16 to 18 of texts that failed to parse.
  EXPECT_EQ(15u, takeError());
  // The pointer is made up and must not be followed. It only shows that a failing getIOptions sets
  // its output to null instead of leaving it alone.
  IOptions* options = reinterpret_cast<IOptions*>(1);
  EXPECT_EQ(0, url.getIOptions(&options));
  EXPECT_EQ(nullptr, options);
}

TEST(URLTest, WritesLoginsMaskedOrInTheClear) {
  CURL ftp(nullptr, CXString("ftp://h/a/b/c"));
  // The first argument masks the password, and the third adds the query and fragment. The port is
  // written even when it is the default one.
  EXPECT_EQ("ftp://anonymous:*****@h:21/a/b/c", utf8(ftp.getURL(1, 0, 0)));
  EXPECT_EQ("ftp://anonymous:" + kAnonymous + "@h:21/a/b/c", utf8(ftp.getURL(0, 0, 0)));

  CURL noPassword(nullptr, CXString("http://joe@h/"));
  EXPECT_EQ("http://joe@h:80", utf8(noPassword.getLogin(1)));
  // An empty password is written like a missing one, with neither a colon nor stars behind the
  // user.
  CURL emptyPassword(nullptr, CXString("http://joe:@h/"));
  EXPECT_EQ("http://joe@h:80", utf8(emptyPassword.getLogin(1)));
  CURL anonymousHTTP(nullptr, CXString("http://h"));
  EXPECT_EQ("http://h:80/", utf8(anonymousHTTP.getURL(1, 0, 1)));
}

TEST(URLTest, EncodesHTTPPathsButWritesFTPPathsAsStored) {
  // The path is stored decoded, so "%20" is a space inside the object and is encoded again when an
  // HTTP URL is written. The FTP URL below shows that space as it is.
  CURL http(nullptr, CXString("http://h/p%20q/a%09b?x=1#f"));
  EXPECT_EQ("http://h:80/p%20q/a%09b", utf8(http.getURL(0, 0, 0)));
  EXPECT_EQ("http://h:80/p%20q/a%09b?x=1#f", utf8(http.getURL(0, 0, 1)));
  EXPECT_EQ("/p%20q/a%09b", utf8(http.getEncodedPath()));
  CURL ftp(nullptr, CXString("ftp://u:p@h/p%20q"));
  EXPECT_EQ("ftp://u:p@h:21/p q", utf8(ftp.getURL(0, 0, 0)));

  // The unreserved characters and "%" pass; the rest is encoded once.
  CURL marks(nullptr, CXString("http://h/-_.!~*'():@&=+$,;%25[]\xC3\xA9"));
  // The "%25" is stored as a bare "%" and passes unchanged, so it stands right before the "%5b" of
  // the bracket. Encoded bytes are written in lower-case hex, and the accented letter takes two of
  // them.
  EXPECT_EQ("/-_.!~*'():@&=+$,;%%5b%5d%c3%a9", utf8(marks.getEncodedPath()));
}

TEST(URLTest, CRCIgnoresPasswordQueryAndFragment) {
  const CURL a(nullptr, CXString("http://u:one@h/a/b?x#y"));
  const CURL b(nullptr, CXString("http://u:two@h/a/b"));
  const CURL c(nullptr, CXString("http://u:one@h/a/c"));
  const std::string masked = a.getURL(1, 0, 0).getUTF8String();
  // The sum is taken over the UTF-8 text of the masked URL without its query. Two passwords look
  // the same under the mask, so a and b agree, while another file name changes the sum.
  EXPECT_EQ(CRC32(masked.data(), unsigned(masked.size())), a.getCRC32());
  EXPECT_EQ(a.getCRC32(), b.getCRC32());
  EXPECT_NE(a.getCRC32(), c.getCRC32());
}

TEST(URLTest, WalksFoldersAndAncestors) {
  CURL url(nullptr, CXString("http://h/a/b/c"));
  EXPECT_EQ(2u, url.getNbSubPath(0));
  EXPECT_EQ(4u, url.getNbSubPath(1));
  const struct {
    u32 index;
    int withRoot;
    int result;
    const char* folder;
    const char* subPath;
  } cases[] = {
      {0, 0, 1, "a", "a/b"},        {1, 0, 1, "b", "a"},         {2, 0, 0, "", ""},
      {0, 1, 1, "http://", "http://h/a/b"}, {1, 1, 1, "h", "http://h/a"}, {2, 1, 1, "a", "http://h"},
      {3, 1, 1, "b", "http://"},     {4, 1, 0, "", ""},
  };
  for (const auto& c : cases) {
    CXString folder, subPath;
    EXPECT_EQ(c.result, url.getFolder(c.index, folder, c.withRoot)) << c.index << "/" << c.withRoot;
    EXPECT_EQ(c.result, url.getSubPath(c.index, subPath, c.withRoot)) << c.index << "/" << c.withRoot;
    if (c.result) {
      EXPECT_EQ(c.folder, utf8(folder));
      EXPECT_EQ(c.subPath, utf8(subPath)) << c.index << "/" << c.withRoot;
    }
  }
  EXPECT_EQ("/a/b/", utf8(url.getRootPath()));

  // Without folders and without the root, getSubPath accepts any index, even 7, and gives an empty
  // text. The "x" put in beforehand shows that the output is really cleared. With the root, two
  // levels remain to walk.
  CURL top(nullptr, CXString("http://h/file"));
  EXPECT_EQ("/", utf8(top.getRootPath()));
  CXString subPath("x");
  EXPECT_EQ(1, top.getSubPath(7, subPath, 0));
  EXPECT_EQ("", utf8(subPath));
  EXPECT_EQ(1, top.getSubPath(0, subPath, 1));
  EXPECT_EQ("http://h", utf8(subPath));
  EXPECT_EQ(1, top.getSubPath(1, subPath, 1));
  EXPECT_EQ("http://", utf8(subPath));
}

TEST(URLTest, AppendingMovesTheFileNameIntoTheFolders) {
  CURL url(nullptr, CXString("http://h/a/b"));
  // The type of "b" was not known, and something is now appended behind it, so it can only be a
  // folder.
  EXPECT_EQ(1, url.append(CXString("c"), kFileTypeFolder));
  EXPECT_EQ("[a][b][c]", folders(url));
  EXPECT_FALSE(url.hasFilename());
  EXPECT_EQ(kFileTypeFolder, url.getFileType());
  EXPECT_EQ("http://h:80/a/b/c/", utf8(url.getURL(0, 0, 0)));

  EXPECT_EQ(1, url.append(CXString("d e"), kFileTypeFile));
  EXPECT_EQ("/a/b/c/d e", utf8(url.getPath()));
  EXPECT_EQ(kFileTypeFile, url.getFileType());
  // Even a name set as a file gives way: "d e" becomes a folder and "f" takes its place as the
  // file name.
  EXPECT_EQ(1, url.append(CXString("f"), kFileTypeLink));
  EXPECT_EQ("/a/b/c/d e/f", utf8(url.getPath()));

  // An unknown type changes nothing.
  EXPECT_EQ(0, url.append(CXString("g"), tFileType(7)));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ("/a/b/c/d e/f", utf8(url.getPath()));
  // The refused call must leave the earlier type as well as the path, so the type is checked
  // before anything is moved.
  EXPECT_EQ(kFileTypeLink, url.getFileType());
}

TEST(URLTest, AFileNameOfUnknownTypeBecomesAFolder) {
  CURL url(nullptr, CXString("ftp://h/a/b"));
  EXPECT_EQ(1, url.setFileType(kFileTypeFolder));
  EXPECT_EQ("[a][b]", folders(url));
  EXPECT_FALSE(url.hasFilename());
  // Only the flag is cleared and the old text stays readable, so callers must ask hasFilename
  // before they use the name.
  EXPECT_EQ("b", utf8(url.getFilename()));
  EXPECT_EQ("/a/b/", utf8(url.getPath()));

  // Here the type is first settled as a file, so the later change to a folder alters the type
  // alone.
  CURL file(nullptr, CXString("ftp://h/a/b"));
  EXPECT_EQ(1, file.setFileType(kFileTypeFile));
  EXPECT_EQ(1, file.setFileType(kFileTypeFolder));
  EXPECT_EQ(kFileTypeFolder, file.getFileType());
  EXPECT_EQ("/a/b", utf8(file.getPath())) << "only a type not yet known moves the name";
}

TEST(URLTest, ChangesRebuildTheURLText) {
  CURL url(nullptr, CXString("http://h/a/b"));
  EXPECT_EQ(1, url.setLogin(CXString("u"), CXString("p")));
  EXPECT_EQ("http://u:p@h:80/a/b", utf8(url.getURL(0, 0, 0)));
  EXPECT_EQ(1, url.clearPassword());
  EXPECT_EQ("http://u@h:80", utf8(url.getLogin(0)));
  // A new path is decoded like one in a parsed URL, and its closing slash makes the URL a folder
  // again.
  EXPECT_EQ(1, url.setPath(CXString("/x%20y/z/")));
  EXPECT_EQ("[x y][z]", folders(url));
  EXPECT_EQ(kFileTypeFolder, url.getFileType());
  // An empty path stands for the root, not for a missing path.
  EXPECT_EQ(1, url.setPath(CXString("")));
  EXPECT_EQ("/", utf8(url.getPath()));
  // A path without a leading slash is taken as a file name under the root, and removing it leaves
  // a folder.
  EXPECT_EQ(1, url.setPath(CXString("n")));
  EXPECT_EQ(1, url.removeFileName());
  EXPECT_EQ("/", utf8(url.getPath()));
  EXPECT_EQ(kFileTypeFolder, url.getFileType());
}

TEST(URLTest, CopiesAreWholeAndIndependent) {
  // Port, encoding, login and query all differ from the defaults, so a copy that lost one of them
  // would show it.
  CURL original(nullptr, CXString("ftp://u:p@h:99/a/b/c?q"), kURLWindowsEncoding);
  PtrReference<CURL> copy;
  ASSERT_EQ(1, original.dup(copy));
  EXPECT_EQ(original.getURL(0, 0, 1), copy->getURL(0, 0, 1));
  EXPECT_EQ(kURLWindowsEncoding, copy->getEncoding());
  EXPECT_EQ("[a][b]", folders(*copy));
  EXPECT_TRUE(*copy == original);
  // The copy must have a folder list of its own, or this change would reach the original too.
  copy->append(CXString("d"), kFileTypeFolder);
  EXPECT_EQ("[a][b]", folders(original));
  EXPECT_FALSE(*copy == original);

  CURL assigned;
  assigned = original;
  EXPECT_EQ("[a][b]", folders(assigned));
  // Assigning a text parses it anew into the same object, so the old folders must go before the
  // new parts come in.
  assigned = CXString("http://other/");
  EXPECT_EQ("", folders(assigned));
  EXPECT_EQ("other", utf8(assigned.getHostname()));
}

TEST(URLTest, HoldsItsOptionsWithAReferenceOfItsOwn) {
  COptionsDouble options;
  {
    CURL url(&options, CXString("http://h/"));
    EXPECT_EQ(1u, options.held());
    PtrReference<CURL> copy;
    ASSERT_EQ(1, url.dup(copy));
    EXPECT_EQ(2u, options.held());
    // Only the parts of the URL are reset. The options keep their reference and can still be
    // handed out.
    url.resetURL();  // the options stay
    IOptions* given = nullptr;
    ASSERT_EQ(1, url.getIOptions(&given));
    EXPECT_EQ(&options, given);
    // One reference each for the URL, its copy and the pointer just given. The caller owns the
    // last one and must release it, or the count would not return to 0.
    EXPECT_EQ(3u, options.held());
    given->Release();
  }
  EXPECT_EQ(0u, options.held());
}

TEST(URLTest, ComparesPathHostPortAndUserOnly) {
  const CURL base(nullptr, CXString("http://u:p@h/a/b?q#f"));
  // The protocol is not compared, so FTP on port 80 equals HTTP on its default port. The closing
  // slash in the last case matters, because "b" is then a folder and the path differs.
  const struct {
    const char* text;
    bool equal;
  } cases[] = {
      {"http://u:other@H/a/b", true}, {"ftp://u:p@h:80/a/b", true}, {"http://u@h/a/b?z", true},
      {"http://v:p@h/a/b", false},    {"http://u:p@h:81/a/b", false}, {"http://u:p@g/a/b", false},
      {"http://u:p@h/a/b/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.equal, base == CURL(nullptr, CXString(c.text))) << c.text;
}

}  // namespace
