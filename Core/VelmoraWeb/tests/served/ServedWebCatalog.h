// A served catalog of photos for the tests of the web service, made as a
// user makes one: sample photos tagged by exiftool (camera model and
// keywords) and a picture with transparency, cataloged by the tool into the
// served instance's catalog, two of them placed in the category
// "Places" > "Harbour" by the administrator through the class library, who
// also makes a user without the right to read assets when asked; and the
// HTTPS calls of its port as curl makes them. One catalog serves every test
// of the program; it goes when the program ends.

#ifndef VELMORA_WEB_TESTS_SERVED_WEB_CATALOG_H
#define VELMORA_WEB_TESTS_SERVED_WEB_CATALOG_H

#include <map>
#include <string>
#include <vector>

#include "ServedInstance.h"

// One answer as curl read it.
struct tWebReply {
  int status = 0;  // 0: no answer
  // The header fields by their names in lower case; the last of a name.
  std::map<std::string, std::string> headers;
  std::string body;

  std::string header(const std::string& name) const;
};

// A photo of the catalog.
struct tServedPhoto {
  std::string path;  // the file, below the instance's root
  std::string name;  // its asset name
  std::string model;  // its camera model; empty for the picture
  int id = -1;        // its record's ID
};

class ServedWebCatalog {
 public:
  static constexpr unsigned kPhotos = 4;
  // The photos in the category "Harbour": the first two.
  static constexpr unsigned kHarbourPhotos = 2;
  // The login of a user who may view the catalog's records but not read
  // their assets, with the administrator's password: made on the first
  // call, as the administrator makes users through the class library.
  const char* viewer();

  // The catalog, made on the first call; null (and a failure of the test)
  // when it could not be made.
  static ServedWebCatalog* get();
  // Ends the server and removes the copy.
  static void release();

  const ServedInstance& instance() const { return m_instance; }
  // "https://localhost:<port>".
  std::string base() const;
  // The photos, then the picture with transparency.
  const std::vector<tServedPhoto>& photos() const { return m_photos; }

  // `method` of `path` (with its query) with `headers` ("Name: value") and
  // `body`, over HTTPS, as curl sends it.
  tWebReply call(const std::string& method, const std::string& path, const std::vector<std::string>& headers = {},
                 const std::string& body = std::string()) const;
  // A login of `user` (with the administrator's password): its session
  // token and CSRF token, empty (and a failure of the test) when it fails.
  struct tLogin {
    std::string token;
    std::string csrf;
  };
  tLogin login(const char* user = ServedInstance::kAdministrator) const;

 private:
  ServedWebCatalog() = default;
  bool make();

  static constexpr char kViewer[] = "viewer";

  ServedInstance m_instance;
  std::vector<tServedPhoto> m_photos;
  bool m_viewerMade = false;
};

// The cookie header of a session.
std::string cookieOf(const ServedWebCatalog::tLogin& login);
// The query text in a URL's query: every byte but letters and digits
// escaped.
std::string urlEscaped(const std::string& text);

#endif  // VELMORA_WEB_TESTS_SERVED_WEB_CATALOG_H
