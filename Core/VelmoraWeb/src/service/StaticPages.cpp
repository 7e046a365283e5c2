// The files of the web page (StaticPages.h).

#include "service/StaticPages.h"

#include <fstream>
#include <iterator>


namespace {

// Loads a fixed table of page files into memory at construction and answers requests from there.
// find returns a pointer into m_pages, which does not change after the constructor, so worker
// threads can read it without a lock. answerOf then compares entity tags to choose between the
// full file and a 304.
struct tPageName {
  const char* path;
  const char* file;
  const char* type;
};
constexpr tPageName kPages[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/app.js", "app.js", "text/javascript; charset=utf-8"},
    {"/app.css", "app.css", "text/css; charset=utf-8"},
    {"/favicon.svg", "favicon.svg", "image/svg+xml"},
};

}  // namespace

CStaticPages::CStaticPages(const std::string& folder) {
  for (const tPageName& name : kPages) {
    std::ifstream in(folder + "/" + name.file, std::ios::binary);
    // A file that does not open is left out, so find returns null for its path and the service
    // answers 404.
    if (!in) continue;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) continue;
    m_pages.push_back({name.path, name.file, name.type, bytes, CWebAnswer::entityTag(bytes.data(), bytes.size())});
  }
}

const CStaticPages::tPage* CStaticPages::find(const std::string& path) const {
  for (const tPage& page : m_pages) {
    if (path == page.path) return &page;
  }
  return nullptr;
}

CWebAnswer CStaticPages::answerOf(const tPage& page, const std::string& ifNoneMatch) {
  CWebAnswer answer(ifNoneMatch == page.etag ? 304 : 200);
  answer.header("ETag", page.etag);
  // Checked again at every load: an update of the installation shows at once.
  answer.header("Cache-Control", "no-cache");
  // A 304 carries the tag and cache header but no body.
  if (answer.status() == 200) answer.body(page.bytes, page.type);
  return answer;
}
