// The JSON API of a served catalog of photos, called over HTTPS by curl as
// a script calls it: the login and its cookie, searches in the query
// language and their pages, records with typed fields, thumbnails,
// previews and assets with their caching and ranges, the category tree,
// changes guarded by the CSRF token, the logout, and each refusal with its
// status and the system's error.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "ProgramRuns.h"
#include "served/ServedWebCatalog.h"

namespace {

using nlohmann::json;

// The tests run against one served catalog that they share and through a login that each makes for
// itself. The fixture's helpers build the paths, add the session's cookie and parse the answers;
// calls that need other headers go to served->call() directly. Changes to records outlast a test,
// so one that changes a field has to put it back. expectError() is the common check of a refusal:
// the HTTP status, the error number and a text that is not empty.
constexpr char kRecords[] = "/api/v1/catalogs/Sample/records";

// The error numbers of the answers (the module's own, and the class
// library's and the transport's).
constexpr int kNoSession = 2;
constexpr int kNoCsrfToken = 3;
constexpr int kBadParameter = 8;
constexpr int kNoSuchCatalog = 9;
constexpr int kNoSuchRecord = 10;
constexpr int kNoSuchField = 11;
constexpr int kNoAssetRight = 13;
constexpr int kBadValue = 18;
constexpr int kLoginRefused = 86;
constexpr int kUnknownQueryField = 45217;

// A body that is not JSON gives a discarded value, not an exception, so an is_object() check on it
// fails as an ordinary test failure.
json bodyOf(const tWebReply& reply) { return json::parse(reply.body, nullptr, false); }

// SetUp() logs in for every test, so the logout of one test does not take the session from
// another.
class WebApi : public ::testing::Test {
 protected:
  void SetUp() override {
    served = ServedWebCatalog::get();
    // get() has already recorded the failure when it returns null. Skipping keeps the test body
    // from running with a null `served`.
    if (!served) GTEST_SKIP() << "no served catalog";
    session = served->login();
  }

  // Takes the headers by value because the session's cookie is appended to them. A call without a
  // session, or with another one, must not go through here.
  tWebReply get(const std::string& path, std::vector<std::string> headers = {}) const {
    headers.push_back(cookieOf(session));
    return served->call("GET", path, headers);
  }
  // A status other than 200 is recorded but does not stop the test; the caller gets whatever the
  // body parsed to.
  json getJSON(const std::string& path) const {
    const tWebReply reply = get(path);
    EXPECT_EQ(200, reply.status) << path << ": " << reply.body;
    return bodyOf(reply);
  }
  // The search of `query`'s page at `offset` of `limit` records.
  json search(const std::string& query, const std::string& more = std::string()) const {
    return getJSON(std::string(kRecords) + "?q=" + urlEscaped(query) + more);
  }
  // Index 0 to 3 are the tagged photos, and index kPhotos, 4, is the picture with transparency.
  const tServedPhoto& photo(unsigned i) const { return served->photos()[i]; }
  // Builds the address from the ID the catalog gave the record, not from the index: recordPath(0,
  // "/thumbnail") ends in the ID of photo 0 and "/thumbnail".
  std::string recordPath(unsigned i, const std::string& tail = std::string()) const {
    return std::string(kRecords) + "/" + std::to_string(photo(i).id) + tail;
  }

  // An error answer: its status, and the error number of its body.
  static void expectError(const tWebReply& reply, int status, int number, const std::string& what) {
    EXPECT_EQ(status, reply.status) << what << ": " << reply.body;
    const json body = bodyOf(reply);
    // This ASSERT leaves only expectError(), so the calling test goes on with its next case.
    ASSERT_TRUE(body.is_object() && body["error"].is_object()) << what << ": " << reply.body;
    EXPECT_EQ(number, body["error"]["number"]) << what << ": " << reply.body;
    EXPECT_TRUE(body["error"]["text"].is_string() && !body["error"]["text"].get<std::string>().empty()) << what;
  }

  ServedWebCatalog* served = nullptr;
  ServedWebCatalog::tLogin session;
};

TEST_F(WebApi, ALoginAnswersASessionThatOnlyThisSiteSendsAndOnlyOverTLS) {
  const json credentials = {{"user", ServedInstance::kAdministrator}, {"password", ServedInstance::kPassword}};
  const tWebReply reply = served->call("POST", "/api/v1/login", {"Content-Type: application/json"}, credentials.dump());
  ASSERT_EQ(200, reply.status) << reply.body;
  const json body = bodyOf(reply);
  const std::string token = body["token"];
  // Compared as a whole, so a lost attribute fails the test as well as a wrong token. HttpOnly
  // keeps the cookie from scripts in the page, and SameSite=Strict from requests that other sites
  // start.
  EXPECT_EQ("velmora_session=" + token + "; Path=/; Secure; HttpOnly; SameSite=Strict", reply.header("Set-Cookie"));
  EXPECT_EQ(ServedInstance::kAdministrator, body["user"]);
  EXPECT_FALSE(body["csrfToken"].get<std::string>().empty());
  EXPECT_NE(session.token, token) << "every login is a session of its own";
  // The answers of the API are never kept, nor taken for another type, and
  // no script of another origin runs with them.
  EXPECT_EQ("no-store", reply.header("Cache-Control"));
  EXPECT_EQ("nosniff", reply.header("X-Content-Type-Options"));
  EXPECT_NE(std::string::npos, reply.header("Content-Security-Policy").find("default-src 'self'"));

  // The token serves scripts as a bearer token as well.
  EXPECT_EQ(200, served->call("GET", "/api/v1/catalogs", {"Authorization: Bearer " + token}).status);

  const struct {
    const char* what;
    std::string body;
    int status;
    int error;
  } refused[] = {
      {"a wrong password", json{{"user", ServedInstance::kAdministrator}, {"password", "wrong 1"}}.dump(), 401,
       kLoginRefused},
      {"an unknown user", json{{"user", "nobody"}, {"password", ServedInstance::kPassword}}.dump(), 401,
       kLoginRefused},
      {"no password", json{{"user", ServedInstance::kAdministrator}}.dump(), 400, 7},
      {"no JSON object", "user=served-admin", 400, 7},
  };
  // A wrong password and an unknown user get the same status and number, so the answer does not
  // tell whether a login exists. A body without the needed members is a bad request, 400, and not
  // a refused login.
  for (const auto& c : refused) {
    const tWebReply answer = served->call("POST", "/api/v1/login", {"Content-Type: application/json"}, c.body);
    expectError(answer, c.status, c.error, c.what);
    // header() is empty for a field that was not sent: a refused login must not set a cookie.
    EXPECT_EQ("", answer.header("Set-Cookie")) << c.what;
  }

  // The refusals are the security log's, without the passwords tried.
  const std::string security = fileText(served->instance().root() + "/var/logs/security.log");
  EXPECT_NE(std::string::npos, security.find("nobody")) << security;
  // "wrong" is the start of the password tried above. The search is for the bare word, so these
  // logs may not use it in their own messages either.
  for (const std::string& log : {security, served->instance().serverLog()}) {
    EXPECT_EQ(std::string::npos, log.find("wrong"));
    EXPECT_EQ(std::string::npos, log.find(ServedInstance::kPassword));
  }

  // Without a session, or with one made up, every call is refused.
  for (const std::vector<std::string>& headers :
       {std::vector<std::string>{}, {"Cookie: velmora_session=" + std::string(64, 'a')}, {"Authorization: Bearer x"}}) {
    // The made-up cookie has the form of a real token, 32 bytes as 64 hexadecimal digits, so it is
    // refused for being unknown and not for its length. No header at all and a short bearer token
    // end in the same error.
    expectError(served->call("GET", "/api/v1/catalogs", headers), 401, kNoSession, "no session");
  }
  // In the clear the port hands no request over to the service.
  const tToolRun clear = runProgram("/usr/bin/curl", {"-s", "-i", "--max-time", "30", "-H", cookieOf(session),
                                                      "http://" + served->instance().address() + "/api/v1/catalogs"});
  // Checks only what must be absent, so the test holds whether the port answers plain HTTP with an
  // error or just closes the connection.
  EXPECT_EQ(std::string::npos, clear.out.find("Sample")) << clear.out;
  EXPECT_EQ(std::string::npos, clear.out.find("200 OK")) << clear.out;
}

TEST_F(WebApi, SearchesInTheQueryLanguageAnswerPagesOfTypedFieldsWithTheTotal) {
  const json catalogs = getJSON("/api/v1/catalogs")["catalogs"];
  EXPECT_TRUE(std::any_of(catalogs.begin(), catalogs.end(), [](const json& c) { return c["name"] == "Sample"; }))
      << catalogs;

  const json one = search("\"Camera model\" == \"Model 2\"", "&fields=" + urlEscaped("Asset name,Camera model,Asset data size"));
  // An ASSERT, because the lines below read the first record, which an empty page would not have.
  ASSERT_EQ(1, one["total"]) << one;
  const json fields = one["records"][0]["fields"];
  EXPECT_EQ(photo(2).id, one["records"][0]["id"]);
  EXPECT_EQ(photo(2).name, fields["Asset name"]);
  EXPECT_EQ("Model 2", fields["Camera model"]);
  EXPECT_TRUE(fields["Asset data size"].is_number_integer()) << fields;
  // The three fields named in the request are all that may come back; a fourth would mean that the
  // selection was ignored.
  EXPECT_EQ(3u, fields.size()) << "only the fields asked for";

  // Plain words search the names and keywords.
  EXPECT_EQ(ServedWebCatalog::kPhotos, getJSON(std::string(kRecords) + "?words=common")["total"]);
  // Every word has to match: "common" alone finds four photos, together with "kw3" just photo 3.
  // If one matching word were enough, the total would be 4.
  EXPECT_EQ(1, getJSON(std::string(kRecords) + "?words=" + urlEscaped("kw3 common"))["total"]);

  // The pages of a sorted search follow each other, the total on each.
  const std::string every = "\"Asset data size\" >= 0";
  // The four photos and the picture, 5 records. Pages of 2 then start at 0, 2 and 4.
  const unsigned all = ServedWebCatalog::kPhotos + 1;
  std::vector<std::string> names;
  for (unsigned offset = 0; offset < all; offset += 2) {
    const json page = search(every, "&sort=" + urlEscaped("Asset name") + "&limit=2&offset=" + std::to_string(offset));
    EXPECT_EQ(all, page["total"]);
    // The last page is short: at offset 4 min(2, 5 - 4) leaves one record. The total stays 5 on
    // every page.
    EXPECT_EQ(std::min(2u, all - offset), page["records"].size());
    for (const json& record : page["records"]) names.push_back(record["fields"]["Asset name"]);
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // The names were collected in page order, so they equal their sorted copy only if the order
  // holds across the page borders too.
  EXPECT_EQ(sorted, names);
  // A set drops duplicates, so a size of 5 shows that no record came on two pages, which would
  // also mean that another was missed.
  EXPECT_EQ(all, std::set<std::string>(names.begin(), names.end()).size());
  const json last = search(every, "&sort=" + urlEscaped("Asset name") + "&order=desc&limit=1");
  // In descending order the first record is the last of the ascending list, "harbour ü 3.jpg".
  EXPECT_EQ(sorted.back(), last["records"][0]["fields"]["Asset name"]);
  // An offset equal to the total is just past the end: the answer is an empty page and not an
  // error.
  EXPECT_EQ(0u, search(every, "&offset=" + std::to_string(all))["records"].size());

  const struct {
    const char* what;
    std::string query;
    int status;
    int error;
  } refused[] = {
      {"a page over 1000", "?limit=1001", 400, kBadParameter},
      {"no page", "?limit=0", 400, kBadParameter},
      {"an offset that is no number", "?offset=x", 400, kBadParameter},
      {"a query of an unknown field", "?q=" + urlEscaped("\"No such field\" == 1"), 400, kUnknownQueryField},
      {"an unknown field asked for", "?fields=" + urlEscaped("Asset name,No such field"), 400, kNoSuchField},
      {"a sort by an unknown field", "?sort=Nothing", 400, kNoSuchField},
      {"a sort order of neither kind", "?sort=" + urlEscaped("Asset name") + "&order=up", 400, kBadParameter},
  };
  // An unknown field gets a different number depending on where it is named: within the query it
  // is the query language's own error, in `fields` or `sort` it is kNoSuchField. The status is 400
  // for both.
  for (const auto& c : refused) expectError(get(kRecords + c.query), c.status, c.error, c.what);
  expectError(get("/api/v1/catalogs/Nothing/records"), 404, kNoSuchCatalog, "an unknown catalog");
}

TEST_F(WebApi, ARecordHasEveryFieldTypedAndAnUnknownOneIsNotFound) {
  const json record = getJSON(recordPath(1));
  EXPECT_EQ(photo(1).id, record["id"]);
  const json fields = record["fields"];
  EXPECT_EQ("Model 1", fields["Camera model"]) << fields;
  EXPECT_EQ(photo(1).name, fields["Asset name"]);
  EXPECT_TRUE(fields["Asset data size"].is_number_integer()) << fields;
  // Dates in ISO 8601, in UTC.
  const std::string modified = fields["Asset modification date"].is_string() ? fields["Asset modification date"] : "";
  // A time written as YYYY-MM-DDThh:mm:ssZ has 20 characters: 10 for the date, the T at index 10,
  // 8 for the time and the Z at index 19.
  EXPECT_EQ(20u, modified.size()) << fields;
  EXPECT_EQ("T", modified.substr(10, 1)) << modified;
  EXPECT_EQ("Z", modified.substr(19, 1)) << modified;
  EXPECT_TRUE(record["mayReadAsset"]);
  EXPECT_TRUE(record["hasThumbnail"]);
  // The fields the catalog shows, each with its type.
  const json described = getJSON("/api/v1/catalogs/Sample/fields")["fields"];
  // Equal counts mean that a record lists its fields even where they have no value, so a client
  // can tell an empty field from one that is not shown.
  EXPECT_EQ(fields.size(), described.size());

  for (const std::string& path : {std::string(kRecords) + "/99999", std::string(kRecords) + "/99999/thumbnail",
                                  std::string(kRecords) + "/99999/asset"}) {
    // 99999 is a well-formed ID that no record has. The thumbnail and the asset below it answer
    // with the same error as the record itself.
    expectError(get(path), 404, kNoSuchRecord, path);
  }
  // An ID that is no number is no address of the API.
  EXPECT_EQ(404, get(std::string(kRecords) + "/..%2F1").status);
  // Digits followed by a letter are refused whole, not read as record 1. Only the status is
  // checked here, not an error number.
  EXPECT_EQ(404, get(std::string(kRecords) + "/1x").status);
}

TEST_F(WebApi, ThumbnailsArePicturesThatClientsKeepUntilTheyChange) {
  const tWebReply jpeg = get(recordPath(0, "/thumbnail"));
  ASSERT_EQ(200, jpeg.status) << jpeg.body;
  EXPECT_EQ("image/jpeg", jpeg.header("Content-Type"));
  // A JPEG file starts with these three bytes, so this checks the content itself and not just the
  // declared type.
  EXPECT_EQ("\xFF\xD8\xFF", jpeg.body.substr(0, 3));
  const std::string tag = jpeg.header("ETag");
  EXPECT_FALSE(tag.empty());
  EXPECT_NE(std::string::npos, jpeg.header("Cache-Control").find("max-age")) << jpeg.header("Cache-Control");
  // Sending the tag back asks whether the picture has changed. 304 with an empty body tells the
  // client to go on using its own copy.
  const tWebReply unchanged = get(recordPath(0, "/thumbnail"), {"If-None-Match: " + tag});
  EXPECT_EQ(304, unchanged.status);
  EXPECT_EQ("", unchanged.body);
  // Two records must not share a tag, or a client could take the thumbnail of one for that of the
  // other.
  EXPECT_NE(tag, get(recordPath(1, "/thumbnail")).header("ETag"));

  // The picture with transparency keeps it.
  const tWebReply png = get(recordPath(ServedWebCatalog::kPhotos, "/thumbnail"));
  ASSERT_EQ(200, png.status) << png.body;
  EXPECT_EQ("image/png", png.header("Content-Type"));
  // The hexadecimal escape ends before the P, which is no hexadecimal digit, so the string is the
  // byte 89 and "PNG", the start of every PNG file.
  EXPECT_EQ("\x89PNG", png.body.substr(0, 4));

  const tWebReply preview = get(recordPath(0, "/preview?size=64"));
  ASSERT_EQ(200, preview.status) << preview.body;
  EXPECT_EQ("\xFF\xD8\xFF", preview.body.substr(0, 3));
  // The pictures are not decoded here: that the preview of size 64 has fewer bytes than that of
  // 512 stands for its being smaller.
  EXPECT_LT(preview.body.size(), get(recordPath(0, "/preview?size=512")).body.size());
  // A size out of range is refused with 400, not quietly reduced to the largest one allowed.
  expectError(get(recordPath(0, "/preview?size=99999")), 400, kBadParameter, "a preview too large");
}

// Photo 3 is "harbour ü 3.jpg". The ü is two bytes in UTF-8, C3 BC, so the plain name has two
// underscores in its place, while the encoded name has "%C3%BC" for it and "%20" for each space.
TEST_F(WebApi, AnAssetComesWholeOrByRangeAsAnAttachmentNamedAfterIt) {
  const std::string own = fileText(served->instance().root() + "/" + photo(3).path);
  // The ranges below reach up to byte 19 and back 7 bytes from the end, so the file must be longer
  // than that for them to lie inside it.
  ASSERT_LT(100u, own.size());
  const tWebReply whole = get(recordPath(3, "/asset"));
  ASSERT_EQ(200, whole.status);
  // Compared with == inside EXPECT_TRUE, so a failure prints the two sizes and not the binary
  // content of the files.
  EXPECT_TRUE(whole.body == own) << whole.body.size() << " bytes, the file has " << own.size();
  EXPECT_EQ("bytes", whole.header("Accept-Ranges"));
  // The name in plain ASCII and whole in UTF-8.
  EXPECT_EQ("attachment; filename=\"harbour __ 3.jpg\"; filename*=UTF-8''harbour%20%C3%BC%203.jpg",
            whole.header("Content-Disposition"));

  const std::string size = std::to_string(own.size());
  const struct {
    std::string range;
    size_t first, count;
  } ranges[] = {
      {"bytes=10-19", 10, 10},
      {"bytes=" + std::to_string(own.size() - 5) + "-", own.size() - 5, 5},
      {"bytes=-7", own.size() - 7, 7},
      {"bytes=0-" + std::to_string(own.size() + 100), 0, own.size()},
  };
  // For a file of 1000 bytes, "995-" is the last 5 bytes, "-7" the last 7, from 993 on, and
  // "0-1100" is cut to the 1000 there are, still answered with 206. Both ends in Content-Range are
  // inclusive, hence the - 1: 10 bytes from 10 are "bytes 10-19/1000".
  for (const auto& c : ranges) {
    const tWebReply part = get(recordPath(3, "/asset"), {"Range: " + c.range});
    EXPECT_EQ(206, part.status) << c.range;
    EXPECT_TRUE(own.substr(c.first, c.count) == part.body) << c.range;
    EXPECT_EQ("bytes " + std::to_string(c.first) + "-" + std::to_string(c.first + c.count - 1) + "/" + size,
              part.header("Content-Range"))
        << c.range;
  }
  // The last byte is at size - 1, so a range that starts at `size` contains nothing. The 416 names
  // the real size, from which a client can correct its request.
  const tWebReply outside = get(recordPath(3, "/asset"), {"Range: bytes=" + size + "-"});
  EXPECT_EQ(416, outside.status);
  EXPECT_EQ("bytes */" + size, outside.header("Content-Range"));
}

TEST_F(WebApi, TheCategoryTreeComesLevelByLevelAndFindsItsRecords) {
  const json top = getJSON("/api/v1/catalogs/Sample/categories");
  json places;
  // `places` stays null when no category has the name, and the ASSERT after the loop then stops
  // the test before its ID is read.
  for (const json& category : top["categories"]) {
    if (category["name"] == "Places") places = category;
  }
  ASSERT_TRUE(places.is_object()) << top;
  EXPECT_TRUE(places["hasChildren"]);
  // With `parent` the answer holds the children of that category alone. "Harbour" is the only one,
  // and it has no children in turn.
  const json below = getJSON("/api/v1/catalogs/Sample/categories?parent=" + std::to_string(places["id"].get<int>()));
  ASSERT_EQ(1u, below["categories"].size()) << below;
  EXPECT_EQ("Harbour", below["categories"][0]["name"]);
  EXPECT_FALSE(below["categories"][0]["hasChildren"]);
  const int harbour = below["categories"][0]["id"];
  const json found = getJSON(std::string(kRecords) + "?category=" + std::to_string(harbour));
  // Two of the five records were put into this category when the catalog was made, so a filter
  // that did nothing would show as 5.
  EXPECT_EQ(ServedWebCatalog::kHarbourPhotos, found["total"]) << found;
  expectError(get("/api/v1/catalogs/Sample/categories?parent=-1"), 400, kBadParameter, "a parent that is no ID");
}

TEST_F(WebApi, AChangeNeedsTheSessionsCsrfTokenAndFieldsTheUserMayChange) {
  const std::string path = recordPath(2);
  // Named with an underscore because `json` is already the type used in this test.
  const std::string json_ = "Content-Type: application/json";
  const std::string csrf = "X-CSRF-Token: " + session.csrf;
  const json title = {{"Title", "Harbour at night"}};
  const struct {
    const char* what;
    std::vector<std::string> headers;
    std::string body;
    int status;
    int error;
  } refused[] = {
      {"no token", {json_, cookieOf(session)}, title.dump(), 403, kNoCsrfToken},
      {"another session's token", {json_, cookieOf(session), "X-CSRF-Token: " + served->login().csrf}, title.dump(),
       403, kNoCsrfToken},
      {"a field no user changes", {json_, cookieOf(session), csrf}, json{{"Title", "x"}, {"Asset name", "x"}}.dump(),
       400, kNoSuchField},
      {"a value not of the field's type", {json_, cookieOf(session), csrf}, json{{"Title", 7}}.dump(), 400, kBadValue},
  };
  // The other session belongs to the same user, and its token is refused all the same: a CSRF
  // token counts for its own session only. The third body pairs a field that may be changed with
  // one that may not, and the whole request is refused.
  for (const auto& c : refused) expectError(served->call("PATCH", path, c.headers, c.body), c.status, c.error, c.what);
  // Each refused body had a "Title" in it, and one of them was valid by itself. That the field is
  // still empty shows that no part was saved before the refusal.
  EXPECT_TRUE(getJSON(path)["fields"]["Title"].is_null()) << "a refused change changes nothing";

  const tWebReply changed = served->call("PATCH", path, {json_, cookieOf(session), csrf}, title.dump());
  ASSERT_EQ(200, changed.status) << changed.body;
  // The answer to the change carries the record with its new value. The line after it reads the
  // record in a request of its own, which shows that the value was stored.
  EXPECT_EQ("Harbour at night", bodyOf(changed)["fields"]["Title"]);
  EXPECT_EQ("Harbour at night", getJSON(path)["fields"]["Title"]);
  // A script's bearer token is no cookie a page of another site can send.
  const tWebReply scripted = served->call("PATCH", path, {json_, "Authorization: Bearer " + session.token},
                                          json{{"Title", nullptr}}.dump());
  EXPECT_EQ(200, scripted.status) << scripted.body;
  // A null clears the field. This also leaves the shared record as it was found, which the check
  // for an empty "Title" above relies on if the test runs again.
  EXPECT_TRUE(getJSON(path)["fields"]["Title"].is_null());
}

TEST_F(WebApi, AfterTheLogoutTheSessionIsRefused) {
  // This refused logout must leave the session alive: the next call uses the same cookie and has
  // to succeed.
  const tWebReply without = served->call("POST", "/api/v1/logout", {cookieOf(session)});
  expectError(without, 403, kNoCsrfToken, "a logout without the token");
  const tWebReply out = served->call("POST", "/api/v1/logout", {cookieOf(session), "X-CSRF-Token: " + session.csrf});
  EXPECT_EQ(200, out.status) << out.body;
  // Max-Age=0 tells a browser to drop the cookie at once.
  EXPECT_NE(std::string::npos, out.header("Set-Cookie").find("Max-Age=0")) << out.header("Set-Cookie");
  // The old token is sent on purpose, as a cookie and then as a bearer token. The refusals show
  // that the service itself ended the session and did not merely ask the client to forget it.
  expectError(get("/api/v1/catalogs"), 401, kNoSession, "the cookie");
  expectError(served->call("GET", "/api/v1/catalogs", {"Authorization: Bearer " + session.token}), 401, kNoSession,
              "the token");
}

TEST_F(WebApi, AUserWithoutTheAssetRightSeesTheRecordsButNotTheirAssets) {
  const ServedWebCatalog::tLogin viewer = served->login(served->viewer());
  // login() returns empty tokens when it fails. Without this stop each refusal below would be that
  // of a missing session and not of a missing right.
  ASSERT_FALSE(viewer.token.empty());
  // Sends the viewer's valid CSRF token with each call. A PATCH without it would be answered with
  // 403 too, and the test could not tell the missing right from the missing token.
  const auto asViewer = [&](const std::string& method, const std::string& path) {
    return served->call(method, path, {cookieOf(viewer), "X-CSRF-Token: " + viewer.csrf, "Content-Type: application/json"},
                        method == "PATCH" ? json{{"Title", "x"}}.dump() : std::string());
  };
  const tWebReply record = asViewer("GET", recordPath(0));
  ASSERT_EQ(200, record.status) << record.body;
  EXPECT_EQ("Model 0", bodyOf(record)["fields"]["Camera model"]);
  EXPECT_FALSE(bodyOf(record)["mayReadAsset"]);
  EXPECT_FALSE(bodyOf(record)["mayChange"]);
  // The right to view a record covers its thumbnail. The preview, checked below, needs the right
  // to read the asset, just as the asset does.
  EXPECT_EQ(200, asViewer("GET", recordPath(0, "/thumbnail")).status);
  expectError(asViewer("GET", recordPath(0, "/asset")), 403, kNoAssetRight, "the asset");
  expectError(asViewer("GET", recordPath(0, "/preview")), 403, kNoAssetRight, "the preview");
  const tWebReply changed = asViewer("PATCH", recordPath(0));
  EXPECT_EQ(403, changed.status) << changed.body;
  // Read through the administrator's session. The test that changes a title uses photo 2, so the
  // title of photo 0 is empty unless the viewer's change went through.
  EXPECT_TRUE(getJSON(recordPath(0))["fields"]["Title"].is_null()) << "the refused change changed nothing";
}

}  // namespace
