// The served catalog of the web service's tests (ServedWebCatalog.h).

#include "served/ServedWebCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "CAuthenticationManager.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "FieldIdentifiers.h"
#include "ServedClient.h"
#include "secPassword.h"

namespace fs = std::filesystem;

namespace {

// Keeps one served catalog for the whole test program and gives the tests their HTTPS calls to it.
// get() makes it on first use: make() copies and tags the photos, has the tool catalog them, asks
// the running service for their record IDs and then files some under a category as the
// administrator, a step that needs those IDs. call() runs curl and replyOf() takes its printed
// answer apart. An ASSERT in a helper or lambda leaves that function alone, so the callers look
// for failures themselves before they go on.
ServedWebCatalog* g_catalog = nullptr;
// Set before the attempt, so a catalog that could not be made is not tried again for each test;
// the later ones fail at once.
bool g_tried = false;

// The characters pass as unsigned char because tolower() is undefined for negative values, which
// the bytes of UTF-8 text may be where char is signed.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The answer that `curl -i` printed: its last head (after any interim
// one) and its body.
tWebReply replyOf(const std::string& output) {
  tWebReply reply;
  size_t at = 0;
  // Each round reads one head. After an interim answer such as "HTTP/1.1 100 Continue" the next
  // head follows directly, and the loop goes on to it.
  while (output.compare(at, 5, "HTTP/") == 0) {
    const size_t end = output.find("\r\n\r\n", at);
    // Output that breaks off within a head gives no body; if it was the first head, the status
    // stays 0, which stands for no answer.
    if (end == std::string::npos) return reply;
    const std::string head = output.substr(at, end - at);
    // In "HTTP/1.1 200 OK" the first space is at 8, so atoi() reads from 9 and stops after 200.
    // The reason text is not needed.
    reply.status = std::atoi(head.c_str() + head.find(' ') + 1);
    // Drops the fields of an interim head, so that they do not mix with those of the final answer.
    reply.headers.clear();
    for (size_t line = head.find("\r\n"); line != std::string::npos;) {
      const size_t next = head.find("\r\n", line + 2);
      // `line` is the position of the line break before the field, so the field starts 2 further
      // on and ends at the next break, or at the end of the head for the last field.
      const std::string field = head.substr(line + 2, (next == std::string::npos ? head.size() : next) - line - 2);
      const size_t colon = field.find(':');
      if (colon != std::string::npos) {
        reply.headers[lowered(field.substr(0, colon))] = field.substr(field.find_first_not_of(' ', colon + 1));
      }
      line = next;
    }
    at = end + 4;
    // A final status ends the loop, so a body that itself begins with "HTTP/" is not read as
    // another head.
    if (reply.status >= 200) break;
  }
  reply.body = output.substr(at);
  return reply;
}

// The categories of `paths` below the root of the catalog `name`'s tree,
// made by the administrator's connection `server`.
void makeCategories(CServer* server, const char* name, const std::vector<std::string>& paths,
                    std::vector<int>* ids = nullptr) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CCategoryItemCollection> categories;
  int catalogID = -1;
  ASSERT_EQ(1, server->findCatalogID(CXString(name), &catalogID)) << takeError();
  ASSERT_EQ(1, server->openCatalog(catalogID, &catalog)) << takeError();
  ASSERT_EQ(1, catalog->newCategoryItemCollection(&categories)) << takeError();
  // A path names its levels with colons: "Places:Harbour" is "Harbour" below "Places".
  // createCategoryItems() hands out the deepest item of the path, and its ID is appended to `ids`,
  // so the IDs stand in the order of the paths.
  for (const std::string& path : paths) {
    CInterfacePtr<CCategoryItem> deepest;
    int id = -1;
    ASSERT_EQ(1, categories->createCategoryItems(nullptr, CXString(), CXString(path.c_str()), &deepest))
        << path << ": " << takeError();
    ASSERT_EQ(1, deepest->getID(&catalogID, &id)) << takeError();
    if (ids) ids->push_back(id);
  }
}

// The user `login`, whose role "Viewer" opens the catalog and views its
// records but may not read their assets, made as the administrator makes
// them in the users catalog: the role's rights are categories below it, the
// user a record that names the login and the password's hash and is
// assigned the role.
void makeViewer(CServer* server, const char* login) {
  // The rights lie below the role as a path: "$Roles:Viewer:$Catalogs:", the catalog's name,
  // ":$Permissions:" and then the right itself. buildTablePermission() supplies the name of the
  // right to view the items of one table.
  const std::string role = "$Roles:Viewer", rights = role + ":$Catalogs:" + ServedInstance::kCatalog + ":$Permissions:";
  CXString viewItems, hash;
  CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$ViewItem"), &viewItems);
  std::vector<int> roles;
  // The role's own path comes first, so that roles.at(0), assigned to the user below, is the ID of
  // the role and not of one of its rights.
  makeCategories(server, "Users", {role, rights + "$OpenCatalog", rights + viewItems.getUTF8String()}, &roles);
  // A failed ASSERT in makeCategories() returns only from there. Without this check the code would
  // go on with a role that was not made, and roles.at(0) could throw.
  if (testing::Test::HasFatalFailure()) return;
  // The hash is of the password that login() sends for every user, so the viewer logs in with a
  // name alone.
  ASSERT_EQ(1, secHashPassword(CXString(ServedInstance::kPassword), &hash)) << takeError();
  CInterfacePtr<CCatalog> users;
  CInterfacePtr<CItemCollection> records;
  CInterfacePtr<CItem> user;
  CInterfacePtr<CCategoriesFieldValue> assigned;
  int catalogID = -1;
  ASSERT_EQ(1, server->findCatalogID(CXString("Users"), &catalogID)) << takeError();
  ASSERT_EQ(1, server->openCatalog(catalogID, &users)) << takeError();
  ASSERT_EQ(1, users->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  ASSERT_EQ(1, records->createItem(CXString(), &user)) << takeError();
  ASSERT_EQ(1, user->setStringValue(g_fidLoginName, CXString(login))) << takeError();
  ASSERT_EQ(1, user->setStringValue(g_fidUserUniqueID, CXString(login))) << takeError();
  ASSERT_EQ(1, user->setStringValue(g_fidPassword, hash)) << takeError();
  // The categories are set through CRecordItem, while createItem() hands out a CItem, hence the
  // cast and its check.
  CRecordItem* const record = dynamic_cast<CRecordItem*>(user.operator->());
  ASSERT_NE(nullptr, record);
  // The value is read, extended and set again before save(), so the role is added to whatever
  // categories the record has.
  ASSERT_EQ(1, record->getCategoriesValue(&assigned)) << takeError();
  ASSERT_EQ(1, assigned->addID(roles.at(0))) << takeError();
  ASSERT_EQ(1, record->setCategoriesValue(assigned)) << takeError();
  ASSERT_EQ(1, user->save()) << takeError();
}

// Puts the records of the first photos into "Places" > "Harbour", as the
// administrator does through the class library.
void prepareAsAdministrator(const ServedInstance& instance, const std::vector<tServedPhoto>& photos) {
  asClient(
      [&] {
        const CInterfacePtr<CServer> server = administratorConnection(instance);
        ASSERT_TRUE(server);
        std::vector<int> harbour;
        makeCategories(server, ServedInstance::kCatalog, {"Places:Harbour"}, &harbour);
        // The check in the condition ends the loop after the first fatal failure, since an ASSERT
        // in the inner lambda leaves only that lambda. It also keeps harbour.at(0) from being
        // reached when makeCategories() failed and left the vector empty.
        for (unsigned i = 0; i < ServedWebCatalog::kHarbourPhotos && !testing::Test::HasFatalFailure(); ++i) {
          withRecord(instance, photos[i].id, [&](CVelmoraSession*, CItem* item) {
            CRecordItem* const record = dynamic_cast<CRecordItem*>(item);
            ASSERT_NE(nullptr, record);
            CInterfacePtr<CCategoriesFieldValue> value;
            ASSERT_EQ(1, record->getCategoriesValue(&value)) << takeError();
            ASSERT_EQ(1, value->addID(harbour.at(0))) << takeError();
            ASSERT_EQ(1, record->setCategoriesValue(value)) << takeError();
            ASSERT_EQ(1, item->save()) << takeError();
          });
        }
        server->reset();
      },
      instance.root());
}

}  // namespace

// Looks the name up in lower case, as replyOf() stored it, so "ETag" and "etag" find the same
// field. A field that was not sent reads as an empty string.
std::string tWebReply::header(const std::string& name) const {
  const auto found = headers.find(lowered(name));
  return found == headers.end() ? std::string() : found->second;
}

// A catalog that make() could not finish is deleted at once, so the tests see a null pointer
// instead of half a catalog. Since g_tried stays set, get() makes no second catalog after
// release() either: release() belongs at the end of the program.
ServedWebCatalog* ServedWebCatalog::get() {
  if (!g_tried) {
    g_tried = true;
    g_catalog = new ServedWebCatalog;
    if (!g_catalog->make()) release();
  }
  if (!g_catalog) ADD_FAILURE() << "the served catalog could not be made";
  return g_catalog;
}

void ServedWebCatalog::release() {
  delete g_catalog;
  g_catalog = nullptr;
}

// The name is returned even if making the user failed. The failure is then already recorded for
// the running test, and a login with that name reports its own.
const char* ServedWebCatalog::viewer() {
  if (!m_viewerMade) {
    asClient(
        [&] {
          const CInterfacePtr<CServer> server = administratorConnection(m_instance);
          ASSERT_TRUE(server);
          makeViewer(server, kViewer);
          server->reset();
        },
        m_instance.root());
    m_viewerMade = !testing::Test::HasFailure();
  }
  return kViewer;
}

std::string ServedWebCatalog::base() const { return "https://" + m_instance.address(); }

bool ServedWebCatalog::make() {
  if (!m_instance.serving()) return false;
  const std::string root = m_instance.root();
  const std::string samples = m_instance.writeSamples("originals", kPhotos);
  std::vector<std::string> originals;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(samples)) {
    if (entry.path().extension() == ".jpg") originals.push_back(entry.path().string());
  }
  // A directory lists its files in no fixed order. Sorting gives photo i the same original each
  // time, as far as the sample names stay the same.
  std::sort(originals.begin(), originals.end());
  if (originals.size() != kPhotos) return false;
  fs::create_directories(root + "/photos");
  for (unsigned i = 0; i < kPhotos; ++i) {
    // The name carries a space and a letter outside ASCII through the file system, the query by
    // asset name and the header of a download. Photo 3 is "harbour ü 3.jpg".
    const std::string name = "harbour ü " + std::to_string(i) + ".jpg";
    const tServedPhoto photo{"photos/" + name, name, "Model " + std::to_string(i), -1};
    fs::copy_file(originals[i], root + "/" + photo.path);
    // All photos share the keyword "common" and each has its own, such as "kw3", so a search can
    // be made to find four of them or one. -overwrite_original keeps exiftool from leaving backup
    // copies in the folder that is cataloged next.
    const tToolRun tagged = runProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-EXIF:Model=" + photo.model,
                                                             "-IPTC:Keywords=common", "-IPTC:Keywords=kw" + std::to_string(i),
                                                             root + "/" + photo.path});
    EXPECT_EQ(0, tagged.status) << tagged.err;
    m_photos.push_back(photo);
  }
  // Sets the alpha channel to 40 percent throughout, so the picture is translucent everywhere and
  // its thumbnail must keep an alpha channel.
  const tToolRun drawn =
      runProgram("/usr/bin/convert", {"-size", "300x200", "gradient:red-blue", "-alpha", "set", "-channel", "A",
                                      "-evaluate", "set", "40%", root + "/photos/clear.png"});
  EXPECT_EQ(0, drawn.status) << drawn.err;
  // Added after the photos, so its index is kPhotos, and index i below that stays photo i.
  m_photos.push_back({"photos/clear.png", "clear.png", "", -1});
  const tToolRun cataloged = m_instance.runTool({"-catalog", root + "/photos/"});
  EXPECT_EQ(0, cataloged.status) << cataloged.out << cataloged.err;
  // The failed EXPECTs above do not stop the function, so they are gathered here, before the
  // service is asked for records that may not exist.
  if (testing::Test::HasFailure()) return false;

  const tLogin session = login();
  for (tServedPhoto& photo : m_photos) {
    // Asks for the exact name, for example "Asset name" == "clear.png", and needs exactly one hit:
    // with none or several the ID would be a guess.
    const tWebReply found = call("GET", "/api/v1/catalogs/Sample/records?q=" +
                                            urlEscaped("\"Asset name\" == \"" + photo.name + "\""),
                                 {cookieOf(session)});
    // With false as the last argument a body that is not JSON gives a discarded value instead of
    // an exception, so the failure message below can show what came back.
    const nlohmann::json answer = nlohmann::json::parse(found.body, nullptr, false);
    if (found.status != 200 || answer.is_discarded() || answer["records"].size() != 1) {
      ADD_FAILURE() << photo.name << ": " << found.status << " " << found.body;
      return false;
    }
    photo.id = answer["records"][0]["id"].get<int>();
  }
  // Comes last because it opens the records by the IDs just found; until then each is -1.
  prepareAsAdministrator(m_instance, m_photos);
  return !testing::Test::HasFailure();
}

tWebReply ServedWebCatalog::call(const std::string& method, const std::string& path,
                                 const std::vector<std::string>& headers, const std::string& body) const {
  // The server's certificate is its own, made for the instance.
  std::vector<std::string> arguments = {"-s", "-k", "-i", "--max-time", "60", "-X", method};
  // curl labels a body as form data unless told otherwise, so callers that send JSON pass their
  // own Content-Type.
  for (const std::string& header : headers) arguments.insert(arguments.end(), {"-H", header});
  // --data-binary sends the text unchanged, line breaks included. It takes a leading "@" for a
  // file name, which a JSON object does not begin with. An empty body adds no argument.
  if (!body.empty()) arguments.insert(arguments.end(), {"--data-binary", body});
  arguments.push_back(base() + path);
  // Because of -i the head is printed before the body, as replyOf() expects. When curl gets no
  // answer it prints none, and the status is 0.
  return replyOf(runProgram("/usr/bin/curl", arguments).out);
}

// The body is looked into only after a 200 that parsed. On failure both tokens are empty and the
// test runs on, so one that depends on the login should check the token first.
ServedWebCatalog::tLogin ServedWebCatalog::login(const char* user) const {
  const nlohmann::json credentials = {{"user", user}, {"password", ServedInstance::kPassword}};
  const tWebReply reply = call("POST", "/api/v1/login", {"Content-Type: application/json"}, credentials.dump());
  const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
  if (reply.status != 200 || answer.is_discarded() || !answer["token"].is_string()) {
    ADD_FAILURE() << "login: " << reply.status << " " << reply.body;
    return {};
  }
  return {answer["token"].get<std::string>(), answer["csrfToken"].get<std::string>()};
}

std::string cookieOf(const ServedWebCatalog::tLogin& login) { return "Cookie: velmora_session=" + login.token; }

// Works byte by byte, so a letter outside ASCII becomes several escapes: "ü" is C3 BC in UTF-8 and
// gives "%C3%BC", a space gives "%20". The byte is unsigned so that the shift yields 0 to 15: for
// C3 the digits are at 12 and 3.
std::string urlEscaped(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kDigits[u >> 4];
      escaped += kDigits[u & 15];
    }
  }
  return escaped;
}
