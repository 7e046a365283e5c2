// The pictures a web page or MHT archive shows (CFileReader's
// getRefPictAssets): scripted "dyn.img(" URLs, the sources of its "<img"
// tags or, in an archive without them, the locations of its image parts,
// each joined to the page's folder or URL.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "DataReading.h"
#include "FileReader.h"
#include "ommMemory.h"

namespace {

constexpr u32 kMaxListBytes = 0x7FFFFFFF;
constexpr size_t npos = std::string::npos;

// The held text with searches that take its A-Z as a-z.
class CPageText {
 public:
  CPageText(const u8* text, u32 size) : m_text(reinterpret_cast<const char*>(text)), m_size(size) {}

  // The index after the first match of `lowerPattern` at or after `from`;
  // npos when there is none.
  size_t after(const char* lowerPattern, size_t from) const {
    const size_t length = std::strlen(lowerPattern);
    for (size_t i = from; length <= m_size && i <= m_size - length; ++i) {
      const char c = m_text[i];
      if ((c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) != lowerPattern[0]) continue;
      if (CDataReading::isEqualWithoutCap(reinterpret_cast<const u8*>(m_text + i),
                                          reinterpret_cast<const u8*>(lowerPattern), u32(length))) {
        return i + length;
      }
    }
    return npos;
  }
  size_t find(char c, size_t from) const {
    const void* const found = from < m_size ? std::memchr(m_text + from, c, m_size - from) : nullptr;
    return found ? size_t(static_cast<const char*>(found) - m_text) : npos;
  }
  std::string between(size_t from, size_t to) const { return std::string(m_text + from, to - from); }

 private:
  const char* m_text;
  size_t m_size;
};

bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length &&
         CDataReading::isEqualWithoutCap(reinterpret_cast<const u8*>(text.data() + text.size() - length),
                                         reinterpret_cast<const u8*>(suffix), u32(length));
}

bool isPictureName(const std::string& location) {
  return endsWithIgnoringCase(location, ".gif") || endsWithIgnoringCase(location, ".png") ||
         endsWithIgnoringCase(location, ".jpg") || endsWithIgnoringCase(location, ".jpeg");
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Where relative locations are joined: the page's folder, or the scheme,
// host and folders of its URL.
struct tPageBase {
  bool isURL = false;
  std::string folder;                // a path's folder, without its last separator
  std::string origin;                // a URL's scheme and host, with its port
  std::vector<std::string> folders;  // a URL's folders below the host
};

// The base of a page's path or URL; 0 when the location is too short to
// have one.
int pageBaseOf(const std::string& location, bool isURL, tPageBase* base) {
  base->isURL = isURL;
  if (!isURL) {
    if (location.size() <= 3) return 0;
    const size_t slash = location.find_last_of("/\\");
    if (slash == npos || slash <= 3) return 0;
    base->folder = location.substr(0, slash);
    return 1;
  }
  // The host starts after "http://" and ends at the first separator; the
  // port stays with it, so that the pictures' URLs reach the same server.
  if (location.size() <= 8) return 0;
  const size_t pathStart = location.find_first_of("/\\", 7);
  base->origin = location.substr(0, pathStart);
  if (pathStart == npos) return 1;
  const std::string path = location.substr(pathStart + 1);
  size_t start = 0;
  for (size_t end = path.find_first_of("/\\"); end != npos; end = path.find_first_of("/\\", start)) {
    base->folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return 1;
}

// `value` joined to the page's base.
std::string joined(const tPageBase& base, const std::string& value) {
  if (value.rfind("http:", 0) == 0) return value;
  if (!base.isURL) return base.folder + (!value.empty() && isSeparator(value[0]) ? "" : "/") + value;
  if (!value.empty() && isSeparator(value[0])) return base.origin + value;
  // Leading "./" stays in the page's folder, each "../" climbs one level,
  // never above the host.
  size_t levels = base.folders.size(), at = 0;
  for (;;) {
    if (value.compare(at, 2, "./") == 0 || value.compare(at, 2, ".\\") == 0) {
      at += 2;
    } else if (value.compare(at, 3, "../") == 0 || value.compare(at, 3, "..\\") == 0) {
      at += 3;
      if (levels > 0) --levels;
    } else {
      break;
    }
  }
  std::string url = base.origin;
  for (size_t i = 0; i < levels; ++i) url += "/" + base.folders[i];
  return url + "/" + value.substr(at);
}

// URLs of "dyn.img(" calls, as scripts place pictures.
void addScriptedPictures(const CPageText& page, std::string* list) {
  static constexpr char kCall[] = "dyn.img(\"http://";
  for (size_t at = page.after(kCall, 0); at != npos; at = page.after(kCall, at)) {
    const size_t start = at - std::strlen("http://");
    const size_t end = page.find('"', at);
    if (end == npos) return;
    const std::string url = page.between(start, end);
    if (isPictureName(url)) *list += url + "\n";
    at = end;
  }
}

// The source of the "<img" tag whose name ends at `at`; empty when the tag
// has none in one of the three quoted forms.
std::string imageSource(const CPageText& page, size_t at) {
  const size_t close = page.find('>', at);
  const size_t end = close == npos ? std::string::npos : close;
  static const struct {
    const char* prefix;
    char quote;
  } kForms[] = {{"src=\"", '"'}, {"src='", '\''}, {"src=3d\"", '"'}};
  for (const auto& form : kForms) {
    const size_t start = page.after(form.prefix, at);
    if (start == npos || start > end) continue;
    const size_t stop = page.find(form.quote, start);
    if (stop != npos) return page.between(start, stop);
  }
  return std::string();
}

// The sources of the page's "<img" tags or, when it has none, the
// locations of an archive's image parts.
std::vector<std::string> pictureValues(const CPageText& page, bool isMHT) {
  std::vector<std::string> values;
  if (page.after("<img", 0) != npos) {
    for (size_t at = page.after("<img", 0); at != npos; at = page.after("<img", at)) {
      const std::string source = imageSource(page, at);
      if (!source.empty()) values.push_back(source);
    }
  } else if (isMHT) {
    for (size_t at = page.after("content-type: image/", 0); at != npos; at = page.after("content-type: image/", at)) {
      const size_t start = page.after("content-location: ", at);
      if (start == npos) break;
      const size_t end = std::min(page.find('\r', start), page.find('\n', start));
      values.push_back(page.between(start, end == npos ? start : end));
      at = start;
    }
  }
  return values;
}

// Backslashes as "/" and "%20" as blanks.
std::string normalised(std::string entry) {
  std::replace(entry.begin(), entry.end(), '\\', '/');
  for (size_t at = entry.find("%20"); at != npos; at = entry.find("%20", at + 1)) entry.replace(at, 3, " ");
  return entry;
}

// `list` into the caller's block, which grows when it must.
int handOut(const std::string& list, char** block, u32* capacity) {
  const u64 needed = u64(list.size()) + 1;
  if (needed > *capacity) {
    if (needed > kMaxListBytes) return 0;
    void* larger = nullptr;
    if (!ommNewPtr(u32(needed), &larger)) return 0;
    ommDisposePtr(*block);
    *block = static_cast<char*>(larger);
    *capacity = u32(needed);
  }
  std::memcpy(*block, list.c_str(), needed);
  return 1;
}

}  // namespace

int CFileReader::getRefPictAssets(const char* location, int isMHT, int isURL, char** list, u32* capacity) {
  if (!text() || !location || !list || !*list || !capacity || *capacity == 0) return 0;
  (*list)[0] = '\0';
  const CPageText page(text(), size());
  tPageBase base;
  if (!isMHT && !pageBaseOf(location, isURL != 0, &base)) return 1;
  std::string entries;
  addScriptedPictures(page, &entries);
  std::unordered_set<std::string> listed;
  for (const std::string& value : pictureValues(page, isMHT != 0)) {
    const std::string entry = normalised(isMHT ? value : joined(base, value));
    if (isPictureName(entry) && listed.insert(entry).second) entries += entry + "\n";
  }
  return handOut(entries, list, capacity);
}
