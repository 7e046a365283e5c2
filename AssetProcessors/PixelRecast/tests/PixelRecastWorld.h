// What the converter component's tests share: the class library started in
// a child process over preferences in a private registry
// (session/StoreManagerWorld.h, no asset-handling set of its own), with the
// real asset-store and filter manager of the components module, the POSIX
// file store and the built JPEG, PNG and IPTC filters and the built
// converter registered; a private folder of files reached through the file
// store; and the converter as the default set's manager hands it out.

#ifndef PIXELRECAST_TESTS_PIXEL_RECAST_WORLD_H
#define PIXELRECAST_TESTS_PIXEL_RECAST_WORLD_H

#include <functional>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IPlugInModule.h"
#include "session/StoreManagerWorld.h"

// The transparency grid of the user's application preferences: squares of
// kGridSize pixels, 0xRRGGBB colours.
inline constexpr unsigned kGridSize = 4;
inline constexpr unsigned kGridLight = 0x336699;
inline constexpr unsigned kGridDark = 0x996633;

struct PixelRecastWorld : StoreManagerWorld {
  // `moreModules`: paths of further built modules to register with the
  // world's own (other processors and filters that build on the converter).
  explicit PixelRecastWorld(const std::vector<std::string>& moreModules = {});

  std::string path(const std::string& name) const { return root + "/" + name; }
  // The file store's access to the file or folder `name` of the folder
  // (the folder itself for ""); null when there is none.
  CInterfacePtr<IAssetAccess> access(const std::string& name = "");
  // The bytes of the folder's file `name`; empty when it does not exist.
  std::string read(const std::string& name) const;
  // The converter through `iid`, or null.
  template <class T>
  CInterfacePtr<T> as(const _GUID& iid) const {
    CInterfacePtr<T> part;
    if (converter) converter->QueryInterface(iid, reinterpret_cast<void**>(&part));
    return part;
  }

  // The folder's path with its links resolved, as the store names files.
  const std::string root;
  CInterfacePtr<CAppEnv> env;
  // The manager's converter module, initialised by the manager.
  CInterfacePtr<IPlugInModule> converter;
};

// Runs `body` in a child process over a new world.
void inPixelRecastWorld(const std::function<void(PixelRecastWorld&)>& body,
                        const std::vector<std::string>& moreModules = {});

// A JPEG file of `width` x `height` with a gradient, as the converter
// writes one at `dpi`.
std::string jpegFile(PixelRecastWorld& world, unsigned width, unsigned height, unsigned dpi = 72);

#endif  // PIXELRECAST_TESTS_PIXEL_RECAST_WORLD_H
