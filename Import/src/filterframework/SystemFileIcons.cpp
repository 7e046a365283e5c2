// The icons of file types from shared-mime-info and the icon themes
// (SystemFileIcons.h). The database files are text of "a:b" or "a b"
// lines with "#" comments, as update-mime-database writes them; a file
// larger than kLargestDatabaseFile is taken as absent rather than read.

#include "SystemFileIcons.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "CCGContextPixmap.h"
#include "CDrawingSurface.h"
#include "CRetainedObject.h"
#include "IPixmap.h"
#include "upmPictureDrawing.h"

namespace fs = std::filesystem;

namespace {

constexpr u64 kLargestDatabaseFile = 16u << 20;
// Icon files are a few hundred kilobytes at most; a larger one is no icon.
constexpr u64 kLargestIconFile = 8u << 20;
constexpr char kUnknownType[] = "application/octet-stream";
constexpr char kAnyFileIcon[] = "application-x-generic";

// The whole file, or nothing when it is missing, unreadable or larger
// than `largest`.
std::string fileBytes(const std::string& path, u64 largest) {
  std::error_code failed;
  const u64 size = fs::file_size(path, failed);
  if (failed || size > largest) return {};
  std::ifstream file(path, std::ios::binary);
  std::string bytes(size, '\0');
  if (!file.read(bytes.data(), std::streamsize(size))) return {};
  return bytes;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Calls `take(fields)` for each line of the file that is not a comment,
// split at `separator` into its fields.
template <class tTake>
void forEachLine(const std::string& path, char separator, tTake take) {
  const std::string bytes = fileBytes(path, kLargestDatabaseFile);
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields;
    while (true) {
      const size_t at = line.find(separator);
      fields.emplace_back(line.substr(0, at));
      if (at == std::string_view::npos) break;
      line.remove_prefix(at + 1);
    }
    take(fields);
  }
}

bool isFile(const std::string& path) {
  std::error_code failed;
  return fs::is_regular_file(path, failed);
}

bool endsWith(const std::string& text, const char* ending) {
  const size_t length = std::strlen(ending);
  return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

}  // namespace

CSystemFileIcons::tFolders CSystemFileIcons::machineFolders() {
  return {"/usr/share/mime", {"/usr/share/icons/hicolor", "/usr/share/icons/Adwaita"}};
}

CSystemFileIcons& CSystemFileIcons::shared() {
  static CSystemFileIcons icons(machineFolders());
  return icons;
}

CSystemFileIcons::CSystemFileIcons(tFolders folders) : m_folders(std::move(folders)) {}

void CSystemFileIcons::loadDatabase() {
  if (m_loaded) return;
  m_loaded = true;
  const std::string& mime = m_folders.mime;
  // "weight:type:pattern[:flags]"; only "*.<extension>" patterns name
  // extensions, and the first of the highest weight wins.
  forEachLine(mime + "/globs2", ':', [this](const std::vector<std::string>& fields) {
    if (fields.size() < 3 || fields[2].size() < 3 || fields[2].compare(0, 2, "*.") != 0) return;
    const std::string extension = lowerCase(fields[2].substr(2));
    if (extension.find_first_of("*?[") != std::string::npos) return;
    const unsigned weight = unsigned(std::strtoul(fields[0].c_str(), nullptr, 10));
    const auto known = m_globs.find(extension);
    if (known == m_globs.end() || known->second.first < weight) m_globs[extension] = {weight, fields[1]};
  });
  forEachLine(mime + "/aliases", ' ', [this](const std::vector<std::string>& fields) {
    if (fields.size() == 2) m_aliases.emplace(fields[0], fields[1]);
  });
  forEachLine(mime + "/subclasses", ' ', [this](const std::vector<std::string>& fields) {
    if (fields.size() == 2) m_parents[fields[0]].push_back(fields[1]);
  });
  forEachLine(mime + "/icons", ':', [this](const std::vector<std::string>& fields) {
    if (fields.size() == 2) m_icons.emplace(fields[0], fields[1]);
  });
  forEachLine(mime + "/generic-icons", ':', [this](const std::vector<std::string>& fields) {
    if (fields.size() == 2) m_genericIcons.emplace(fields[0], fields[1]);
  });
}

std::string CSystemFileIcons::canonical(const std::string& mimeType) const {
  const std::string lower = lowerCase(mimeType);
  const auto alias = m_aliases.find(lower);
  return alias == m_aliases.end() ? lower : alias->second;
}

std::string CSystemFileIcons::mimeTypeOf(const std::string& extension, const std::string& mimeType) {
  const std::lock_guard<std::mutex> guard(m_lock);
  loadDatabase();
  if (!mimeType.empty()) {
    const std::string type = canonical(mimeType);
    const bool known =
        m_icons.count(type) || m_genericIcons.count(type) || m_parents.count(type) ||
        std::any_of(m_globs.begin(), m_globs.end(), [&](const auto& glob) { return glob.second.second == type; });
    if (known) return type;
  }
  const auto glob = m_globs.find(lowerCase(extension));
  if (!extension.empty() && glob != m_globs.end()) return glob->second.second;
  return mimeType.empty() ? kUnknownType : lowerCase(mimeType);
}

std::vector<std::string> CSystemFileIcons::iconNamesOf(const std::string& mimeType) {
  const std::lock_guard<std::mutex> guard(m_lock);
  loadDatabase();
  std::vector<std::string> names;
  const auto add = [&names](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  const auto dashed = [](std::string type) {
    std::replace(type.begin(), type.end(), '/', '-');
    return type;
  };
  const auto lookUp = [](const std::map<std::string, std::string>& table, const std::string& type) {
    const auto found = table.find(type);
    return found == table.end() ? std::string() : found->second;
  };
  const std::string type = canonical(mimeType);
  std::vector<std::string> types = {type};
  const auto parents = m_parents.find(type);
  if (parents != m_parents.end()) types.insert(types.end(), parents->second.begin(), parents->second.end());
  for (const std::string& each : types) {
    add(lookUp(m_icons, each));
    add(dashed(each));
  }
  for (const std::string& each : types) add(lookUp(m_genericIcons, each));
  add(type.substr(0, type.find('/')) + "-x-generic");
  // Media types such as model and message have no generic icon in the
  // themes: the generic icon of a file stands for them.
  add(kAnyFileIcon);
  return names;
}

const std::vector<CSystemFileIcons::tThemeFolder>& CSystemFileIcons::themeFolders(const std::string& theme) {
  const auto known = m_themeFolders.find(theme);
  if (known != m_themeFolders.end()) return known->second;
  std::vector<tThemeFolder>& folders = m_themeFolders[theme];
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(theme, failed)) {
    const std::string name = entry.path().filename().string();
    unsigned size = 0, height = 0;
    char end = 0;
    // "scalable" and "<n>x<n>"; scaled folders ("48x48@2") and symbolic
    // or limited ones are other kinds of icon.
    if (name != "scalable" &&
        (std::sscanf(name.c_str(), "%ux%u%c", &size, &height, &end) != 2 || size != height || size == 0)) {
      continue;
    }
    tThemeFolder folder{size, {}};
    for (const fs::directory_entry& context : fs::directory_iterator(entry.path(), failed)) {
      if (context.is_directory(failed)) folder.contexts.push_back(context.path().string());
    }
    std::sort(folder.contexts.begin(), folder.contexts.end());
    folders.push_back(std::move(folder));
  }
  std::sort(folders.begin(), folders.end(),
            [](const tThemeFolder& a, const tThemeFolder& b) { return a.size < b.size; });
  return folders;
}

std::string CSystemFileIcons::findIcon(const std::string& name, unsigned size) {
  for (const std::string& theme : m_folders.themes) {
    const std::vector<tThemeFolder>& folders = themeFolders(theme);
    // Scalable first, then the smallest size not below the one asked,
    // then the larger of the smaller ones.
    std::vector<const tThemeFolder*> order;
    for (const tThemeFolder& folder : folders)
      if (folder.size == 0 || folder.size >= size) order.push_back(&folder);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
      if (folder->size != 0 && folder->size < size) order.push_back(&*folder);
    for (const tThemeFolder* folder : order) {
      for (const std::string& context : folder->contexts) {
        for (const char* ending : {".svg", ".png"}) {
          const std::string path = context + "/" + name + ending;
          if (isFile(path)) return path;
        }
      }
    }
  }
  return {};
}

std::string CSystemFileIcons::iconFileOf(const std::string& mimeType, unsigned size) {
  const auto key = std::make_pair(mimeType, size);
  // REQUIRES: m_lock held.
  const auto known = [&]() -> const std::string* {
    const auto found = m_iconFiles.find(key);
    return found == m_iconFiles.end() ? nullptr : &found->second;
  };
  {
    // Every record without a picture of its own asks: a known type's file
    // is found before its names are made.
    const std::lock_guard<std::mutex> guard(m_lock);
    if (const std::string* file = known()) return *file;
  }
  const std::vector<std::string> names = iconNamesOf(mimeType);
  const std::lock_guard<std::mutex> guard(m_lock);
  if (const std::string* file = known()) return *file;
  std::string file;
  for (const std::string& name : names) {
    if (!(file = findIcon(name, size)).empty()) break;
  }
  return m_iconFiles[key] = file;
}

std::shared_ptr<const std::vector<u8>> CSystemFileIcons::drawnPixels(const std::string& file, unsigned size) {
  std::shared_ptr<tDrawing> drawing;
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    std::shared_ptr<tDrawing>& kept = m_drawn[{file, size}];
    if (!kept) kept = std::make_shared<tDrawing>();
    drawing = kept;
    // Beyond the bound, an icon is drawn for its caller alone.
    if (m_drawn.size() > kMostIconsKept) m_drawn.erase({file, size});
  }
  // The threads that ask for an icon while it is drawn wait for its pixels
  // rather than draw it too.
  std::call_once(drawing->once, [&] { drawing->pixels = drawPixels(file, size); });
  return drawing->pixels;
}

std::shared_ptr<const std::vector<u8>> CSystemFileIcons::drawPixels(const std::string& file, unsigned size) {
  CRetained<CDrawingSurface> surface(CDrawingSurface::newSurface(size, size));
  const std::string bytes = fileBytes(file, kLargestIconFile);
  if (!surface || bytes.empty()) return nullptr;
  const int drawn = endsWith(file, ".svg") ? upmDrawSVG(bytes.data(), bytes.size(), surface.get())
                                           : upmDrawPNG(bytes.data(), bytes.size(), surface.get());
  if (!drawn) return nullptr;
  return std::make_shared<const std::vector<u8>>(surface->bytes(),
                                                 surface->bytes() + u64(surface->bytesPerRow()) * size);
}

tResultCode CSystemFileIcons::drawIcon(const std::string& mimeType, unsigned size, IPixmap** icon) {
  if (!icon) return kcomFailure;
  *icon = nullptr;
  const std::string file = iconFileOf(mimeType, size);
  const std::shared_ptr<const std::vector<u8>> pixels = file.empty() ? nullptr : drawnPixels(file, size);
  CCGContextPixmap* pixmap = nullptr;
  if (!pixels || !CCGContextPixmap::newObject(size, size, &pixmap)) return kcomFailure;
  CDrawingSurface* surface = nullptr;
  if (pixmap->getCGContext(&surface)) {
    std::memcpy(surface->bytes(), pixels->data(), pixels->size());
    surface->release();
    pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(icon));
  }
  pixmap->ExternalRelease();
  return *icon ? kcomSuccess : kcomFailure;
}
