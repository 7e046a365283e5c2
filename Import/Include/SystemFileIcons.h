// CSystemFileIcons: the icon a desktop's file manager shows for a file
// type, found as the freedesktop.org specifications say: the type's MIME
// type from shared-mime-info's database (its globs2, aliases, subclasses,
// icons and generic-icons files), then the first icon of the type's names
// (its own icon, the MIME type with "-" for "/", its parents' names, its
// generic icon, "<media>-x-generic", "application-x-generic") that an icon
// theme holds, the themes
// asked in order for each name. Icons are SVG documents or PNG files drawn
// through the base library (upmPictureDrawing.h) over white at the size
// asked. It stands where a desktop platform would offer icon services
// (CFilterModule::getSystemIcon, FilterModule.h).
//
// The database files are read once, when first needed; the icon file of
// each MIME type and the pixels of each icon drawn (or that it cannot be
// drawn) are kept for the life of the object, at most kMostIconsKept of
// the latter, each drawn once however many threads ask for it at once.
// Safe on any thread.

#ifndef SYSTEM_FILE_ICONS_H
#define SYSTEM_FILE_ICONS_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IUnknown.h"
#include "OrvanTypes.h"

class IPixmap;

class CSystemFileIcons {
 public:
  static constexpr unsigned kMostIconsKept = 64;

  struct tFolders {
    // shared-mime-info's folder ("/usr/share/mime").
    std::string mime;
    // Icon theme folders, asked in this order.
    std::vector<std::string> themes;
  };

  // The machine's: /usr/share/mime, and the themes hicolor (where
  // applications install the icons of their own types) and Adwaita
  // (Debian's desktop theme, which holds the generic icons of every media
  // type) in /usr/share/icons.
  static tFolders machineFolders();
  // The one object of the plug-in over the machine's folders.
  static CSystemFileIcons& shared();

  explicit CSystemFileIcons(tFolders folders);
  CSystemFileIcons(const CSystemFileIcons&) = delete;
  CSystemFileIcons& operator=(const CSystemFileIcons&) = delete;

  // The MIME type of a file type given by its name extension (without the
  // dot) and the MIME type a format table names for it, either may be
  // empty: the named type in the database's canonical form when the
  // database knows it, else the type whose "*.<extension>" pattern weighs
  // most (compared without case), else the named type as given; else
  // "application/octet-stream".
  std::string mimeTypeOf(const std::string& extension, const std::string& mimeType);
  // The icon names of a MIME type, most specific first, without repeats.
  std::vector<std::string> iconNamesOf(const std::string& mimeType);
  // The file of the first icon name any theme holds: per theme, its
  // scalable SVG, else the PNG of the smallest size not below `size`, else
  // the largest; empty when none holds any.
  std::string iconFileOf(const std::string& mimeType, unsigned size);
  // The type's icon drawn into a new size x size pixmap (CCGContextPixmap),
  // one reference the caller's: 0, or kcomFailure when no icon file is
  // found, it does not draw or memory runs out.
  tResultCode drawIcon(const std::string& mimeType, unsigned size, IPixmap** icon);

 private:
  // One size folder of a theme: its size in pixels (0 for scalable) and
  // its context folders ("mimetypes", "legacy", ...).
  struct tThemeFolder {
    unsigned size;
    std::vector<std::string> contexts;
  };

  void loadDatabase();
  std::string canonical(const std::string& mimeType) const;
  const std::vector<tThemeFolder>& themeFolders(const std::string& theme);
  std::string findIcon(const std::string& name, unsigned size);
  // An icon file's pixels at the size, drawn once while kept; null when it
  // cannot be drawn.
  std::shared_ptr<const std::vector<u8>> drawnPixels(const std::string& file, unsigned size);
  static std::shared_ptr<const std::vector<u8>> drawPixels(const std::string& file, unsigned size);

  // An icon's drawing, made by the first thread that asks for it.
  struct tDrawing {
    std::once_flag once;
    std::shared_ptr<const std::vector<u8>> pixels;
  };

  const tFolders m_folders;
  std::mutex m_lock;
  bool m_loaded = false;
  // Lower-case extension to its type and the weight of its pattern.
  std::map<std::string, std::pair<unsigned, std::string>> m_globs;
  std::map<std::string, std::string> m_aliases;
  std::map<std::string, std::vector<std::string>> m_parents;
  std::map<std::string, std::string> m_icons;
  std::map<std::string, std::string> m_genericIcons;
  std::map<std::string, std::vector<tThemeFolder>> m_themeFolders;
  std::map<std::pair<std::string, unsigned>, std::string> m_iconFiles;
  std::map<std::pair<std::string, unsigned>, std::shared_ptr<tDrawing>> m_drawn;
};

#endif  // SYSTEM_FILE_ICONS_H
