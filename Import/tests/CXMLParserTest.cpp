// The WebDAV reader over multistatus and LOCK answers written by the test,
// as servers send them (RFC 4918 examples, under the D: and other
// prefixes): the resource itself and its members, dates without their
// seconds, sizes beyond 32 bits, folders, failing and 404 propstats,
// exclusive and shared locks, blanks around values, absolute hrefs, and
// bodies that are not XML or not a multistatus.

#include <gtest/gtest.h>

#include <string>

#include "CFileInfo.h"
#include "CXMLParser.h"
#include "URLCommonUtils.h"
#include "URLTestSupport.h"
#include "ImageTestSupport.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The hrefs are compared with this address: a response for it fills the CFileInfo passed in, and
// the others become its members.
const char kRequest[] = "http://dav.example/dav/folder/";

PtrReference<CFileInfo> requested() { return PtrReference<CFileInfo>(new CFileInfo(heldURL(kRequest))); }

std::string multistatus(const std::string& responses) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">" + responses +
         "</D:multistatus>";
}

// The props are put in as raw XML, so a case can hold malformed values or leave elements empty.
std::string response(const std::string& href, const std::string& props, const char* status = "HTTP/1.1 200 OK") {
  return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + props + "</D:prop><D:status>" + status +
         "</D:status></D:propstat></D:response>";
}

int propFind(const std::string& body, PtrReference<CFileInfo>& info) {
  Handle handle(body);
  const int result = CXMLParser::parsePropFind(handle.get(), info);
  // The parser must give the handle back unlocked, whether it succeeded or failed; checking it
  // here covers every PROPFIND test.
  EXPECT_EQ(0, ommGetHdlLock(handle.get()));
  return result;
}

// The requested resource does not count among its own members.
u32 members(const PtrReference<CFileInfo>& info) {
  u32 count = 0;
  EXPECT_EQ(1, info->getNbRelatedAssets(&count));
  return count;
}

// Members are numbered from 0 in the order of their responses, without those that were dropped.
PtrReference<CFileInfo> member(const PtrReference<CFileInfo>& info, u32 index) {
  PtrReference<CFileInfo> entry;
  EXPECT_EQ(1, info->getIndFileInfo(index, entry));
  return entry;
}

TEST(XMLParserTest, TheRequestedFolderAndItsMembers) {
  // The scope has to live for the whole test: with a local zone other than UTC, a date read as
  // local time would miss the expected instants.
  const WestOfGreenwichScope zone;
  PtrReference<CFileInfo> info = requested();
  const std::string body = multistatus(
      response("/dav/folder", "<D:resourcetype><D:collection/></D:resourcetype>"
                              "<D:creationdate>2010-05-01T12:30:45Z</D:creationdate>") +
      response("/dav/folder/a.txt",
               "<D:getcontentlength>\n  6000000000\t</D:getcontentlength>"
               "<D:getlastmodified>Sun, 06 Nov 1994 08:49:37 GMT</D:getlastmodified>"
               "<D:getcontenttype> text/plain </D:getcontenttype><D:resourcetype/><D:displayname>a</D:displayname>") +
      response("/dav/folder/sub/", "<D:resourcetype><D:collection/></D:resourcetype>"));
  // The first href has no slash at its end and the request has one, yet both are taken as the same
  // folder; otherwise there would be three members.
  ASSERT_EQ(1, propFind(body, info));
  EXPECT_EQ(kFileTypeFolder, info->getURL()->getFileType());
  // Instants, whatever the local zone; the seconds are dropped.
  EXPECT_EQ(1272717000u, info->getCreationDate());
  ASSERT_EQ(2u, members(info));
  const PtrReference<CFileInfo> file = member(info, 0);
  EXPECT_EQ("/dav/folder/a.txt", utf8(file->getURL()->getPath()));
  // The size is above 4294967295 and stands between line breaks and blanks, so it checks both the
  // 64-bit range and the trimming.
  EXPECT_EQ(6000000000u, file->getDataSize());
  // 08:49:37 is the instant 784111777, and without its 37 seconds it is 784111740.
  EXPECT_EQ(784111740u, file->getModificationDate());
  EXPECT_EQ("text/plain", utf8(file->getContentType()));
  EXPECT_EQ(kFileTypeFile, file->getURL()->getFileType());
  EXPECT_EQ(kFileTypeFolder, member(info, 1)->getURL()->getFileType());
}

TEST(XMLParserTest, AFailingPropEndsItsPropStatOnly) {
  PtrReference<CFileInfo> info = requested();
  // The date is noted before parsing, because the test needs only that it stays the same, whatever
  // a new CFileInfo starts with.
  const u32 modified = info->getModificationDate();
  const std::string body = multistatus(
      response("/dav/folder/",
               "<D:getcontenttype>text/self</D:getcontenttype><D:getcontentlength>x</D:getcontentlength>"
               "<D:getlastmodified>Sun, 06 Nov 1994 08:49:37 GMT</D:getlastmodified>") +
      response("/dav/folder/empty.txt",
               "<D:getcontenttype>text/x</D:getcontenttype><D:getcontentlength/>"
               "<D:getlastmodified>Sun, 06 Nov 1994 08:49:37 GMT</D:getlastmodified>") +
      response("/dav/folder/bad-date.txt", "<D:creationdate>yesterday</D:creationdate>") +
      response("/dav/folder/ok.txt", "<D:getcontentlength>7</D:getcontentlength>"));
  // A value that can't be read doesn't fail the whole answer: the result is still 1. A member with
  // such a value is dropped, though, so of the three only ok.txt is left.
  ASSERT_EQ(1, propFind(body, info));
  // What came before the failing prop stays; what came after is not read.
  EXPECT_EQ("text/self", utf8(info->getContentType()));
  EXPECT_EQ(modified, info->getModificationDate());
  ASSERT_EQ(1u, members(info));
  EXPECT_EQ(7u, member(info, 0)->getDataSize());
}

TEST(XMLParserTest, A404PropStatKeepsItsPropOnTheResourceButNoMember) {
  PtrReference<CFileInfo> info = requested();
  const std::string body = multistatus(
      response("/dav/folder/", "<D:getcontenttype>text/folder</D:getcontenttype>", "HTTP/1.1 404 Not Found") +
      response("/dav/folder/gone.txt", "<D:getcontentlength>1</D:getcontentlength>", "HTTP/1.1 404 Not Found") +
      // A status without a reason phrase is read whole.
      response("/dav/folder/x.txt", "<D:getcontentlength>2</D:getcontentlength>", "HTTP/1.1 200"));
  // The requested folder takes its content type even from a propstat with status 404, while
  // gone.txt is dropped for the same status. x.txt shows that "HTTP/1.1 200" alone counts as
  // success.
  ASSERT_EQ(1, propFind(body, info));
  EXPECT_EQ("text/folder", utf8(info->getContentType()));
  ASSERT_EQ(1u, members(info));
  EXPECT_EQ(2u, member(info, 0)->getDataSize());
}

TEST(XMLParserTest, AbsoluteHrefsAndOtherPrefixes) {
  PtrReference<CFileInfo> info = requested();
  const std::string body =
      "<m:multistatus xmlns:m=\"DAV:\"><m:responsedescription>listing</m:responsedescription>"
      "<m:response><m:href>http://dav.example/dav/folder/</m:href><m:propstat><m:prop>"
      "<m:getcontenttype>x/self</m:getcontenttype></m:prop></m:propstat></m:response>"
      "<m:response><m:href>http://dav.example/dav/folder/b.txt</m:href><m:propstat><m:prop>"
      "<m:getcontentlength>3</m:getcontentlength></m:prop></m:propstat></m:response></m:multistatus>";
  // The prefix "m" stands for the same DAV: namespace. These propstats have no status element, and
  // their props are taken all the same.
  ASSERT_EQ(1, propFind(body, info));
  EXPECT_EQ("x/self", utf8(info->getContentType()));
  ASSERT_EQ(1u, members(info));
  EXPECT_EQ("/dav/folder/b.txt", utf8(member(info, 0)->getURL()->getPath()));
}

TEST(XMLParserTest, AnswersThatFail) {
  // Only a wrong root element leaves an error number. A response whose href is missing or empty
  // fails the call with number 0, so the result must be looked at and not just the error.
  const struct {
    const char* what;
    std::string body;
    unsigned error;
  } cases[] = {
      {"not a multistatus", "<D:prop xmlns:D=\"DAV:\"/>", unsigned(CXMLParser::kErrorUnexpectedElement)},
      {"no href", multistatus("<D:response><D:propstat><D:prop/></D:propstat></D:response>"), 0},
      {"empty href", multistatus(response("", "")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The error outlives a call, so it is cleared before each case, and again at the end so that
    // none reaches a later test.
    uerResetError();
    PtrReference<CFileInfo> info = requested();
    EXPECT_EQ(0, propFind(c.body, info));
    unsigned number = 0;
    uerGetError(&number);
    EXPECT_EQ(c.error, number);
    uerResetError();
  }
}

TEST(XMLParserTest, ABodyThatIsNotXMLChangesNothing) {
  PtrReference<CFileInfo> info = requested();
  // Here a result of 1 does not mean that something was read: a body cut off in the middle gives 1
  // and no members.
  EXPECT_EQ(1, propFind("<D:multistatus xmlns:D=\"DAV:\"><D:response>", info));
  EXPECT_EQ(0u, members(info));
  Handle lock("not xml");
  EXPECT_EQ(1, CXMLParser::parseLock(lock.get(), info));
  // parseLock likewise answers 1 for such a body, so only the lock info tells whether a lock was
  // obtained.
  EXPECT_FALSE(info->getLockInfo());
}

// The scope becomes an element name, and extra goes in after the lock token. The owner has an href
// of its own in front of the token's, so a reader that took the first href would return the mail
// address.
std::string lockAnswer(const char* scope, const char* extra = "") {
  return std::string("<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock>"
                     "<D:locktype><D:write/></D:locktype><D:lockscope><D:") +
         scope +
         "/></D:lockscope><D:depth>infinity</D:depth><D:owner><D:href>mailto:a@b</D:href></D:owner>"
         "<D:timeout>Second-604800</D:timeout><D:locktoken>\n  <D:href>\n"
         "urn:uuid:e71d4fae-5dec-22d6-fea5-00a0c91e6be4\n  </D:href></D:locktoken>" +
         extra + "</D:activelock></D:lockdiscovery></D:prop>";
}

TEST(XMLParserTest, LockAnswers) {
  PtrReference<CFileInfo> info = requested();
  // The lock root adds another href after the token, which must not replace the token already
  // read.
  Handle exclusive(lockAnswer("exclusive", "<D:lockroot><D:href>/dav/folder/</D:href></D:lockroot>"));
  ASSERT_EQ(1, CXMLParser::parseLock(exclusive.get(), info));
  ASSERT_TRUE(info->getLockInfo());
  EXPECT_EQ(1, info->getLockInfo()->isExclusive());
  EXPECT_EQ("urn:uuid:e71d4fae-5dec-22d6-fea5-00a0c91e6be4", utf8(info->getLockInfo()->getLockToken()));

  // A shared lock is not kept: the exclusive one stays.
  Handle shared(lockAnswer("shared"));
  // The same info is used again to show what a shared answer leaves behind. The call still answers
  // 1, so the result doesn't tell that the lock was passed over.
  ASSERT_EQ(1, CXMLParser::parseLock(shared.get(), info));
  EXPECT_EQ("urn:uuid:e71d4fae-5dec-22d6-fea5-00a0c91e6be4", utf8(info->getLockInfo()->getLockToken()));

  // A lock token without text fails the LOCK.
  Handle empty(
      "<D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock><D:lockscope><D:exclusive/></D:lockscope>"
      "<D:locktoken><D:href/></D:locktoken></D:activelock></D:lockdiscovery></D:prop>");
  // A fresh info keeps the lock from the first answer out of this case.
  PtrReference<CFileInfo> other = requested();
  EXPECT_EQ(0, CXMLParser::parseLock(empty.get(), other));
}

TEST(XMLParserTest, ALockDiscoveryInAPropFind) {
  PtrReference<CFileInfo> info = requested();
  const std::string body = multistatus(response(
      "/dav/folder/", "<D:lockdiscovery><D:activelock><D:lockscope><D:exclusive/></D:lockscope>"
                      "<D:locktoken><D:href>opaquelocktoken:1</D:href></D:locktoken></D:activelock></D:lockdiscovery>"));
  // A lock found in a PROPFIND answer is kept on the resource just as one from parseLock is, here
  // on the requested folder itself.
  ASSERT_EQ(1, propFind(body, info));
  ASSERT_TRUE(info->getLockInfo());
  EXPECT_EQ("opaquelocktoken:1", utf8(info->getLockInfo()->getLockToken()));
}

TEST(XMLParserTest, ValuesLoseOnlyTheBlanksAroundThem) {
  // Only the ends are trimmed: the line break inside "a\nb" stays, and a text of nothing but
  // blanks becomes empty.
  const struct {
    const char* text;
    const char* normalized;
  } cases[] = {{"\r\n\t a b \t\r\n", "a b"}, {"plain", "plain"}, {"  ", ""}, {"", ""}, {"a\nb", "a\nb"}};
  for (const auto& c : cases) {
    CXString text(c.text);
    // The text is changed in place, and the answer is 1 even when nothing is left of it.
    EXPECT_EQ(1, CXMLParser::normalizeValue(text));
    EXPECT_EQ(utf8(CXString(c.normalized)), utf8(text)) << c.text;
  }
}

}  // namespace
