// CViewSettings: what a parameter dialog of the pixel converter shows
// besides the parameters themselves (the units of the sizes and crop, the
// resolution shown, whether proportions are kept and one further switch),
// kept as items of a record pack and, between sessions, as a binary option
// of the module's options. The converter shows no dialog; it reads and
// writes the settings so that packs made elsewhere keep them.
//
// Packs and stored options come from outside: any pack gives settings,
// missing or unreadable keys keep their defaults.

#ifndef PIXELRECAST_VIEW_SETTINGS_H
#define PIXELRECAST_VIEW_SETTINGS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;
class IPack;
class IPackSDK;

// The binary option holding the settings: {A0E15B91-6CBB-11D6-B654-0050BAEBA6C7}.
inline constexpr _GUID oidPixelRecastViewSettings = {
    0xA0E15B91, 0x6CBB, 0x11D6, {0xB6, 0x54, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class CViewSettings {
 public:
  CViewSettings() { reset(); }
  CViewSettings(const CViewSettings&) = default;
  CViewSettings& operator=(const CViewSettings&) = default;
  virtual ~CViewSettings() = default;

  // Every field back to its default: units 3 (pixels), resolution shown 1,
  // proportions kept 1, the switch 0.
  virtual void reset();
  // A new record pack with the six items, 'ConP' and 'SPix' as booleans
  // and the others as longs, in the order of the fields below; with
  // `stored` all six as longs, as the stored option keeps them. 1, or 0
  // with *out null.
  virtual int getAsIPack(IPack** out, int stored = 0) const;
  virtual int getAsIPackSDK(IPackSDK** out) const;
  // Resets, sets the three units to 0 (percent) and takes every key the
  // pack holds, as a boolean or a long item; a null pack leaves that state.
  // Returns 1.
  virtual int initFromIPack(IPack* pack);
  virtual int initFromIPackSDK(IPackSDK* pack);

  u32 m_widthUnit;       // 'PixW', a tSizeUnit
  u32 m_heightUnit;      // 'PixH'
  u32 m_cropUnit;        // 'UnCr'
  u32 m_resolution;      // 'DocR'
  u32 m_keepProportions;  // 'ConP'
  u32 m_switch;          // 'SPix', 0 or 1
};

// Reads the settings of the stored option of `options` when it has a
// value (a record pack in either byte order); defaults where the option,
// or a key of it, is missing. 'SPix'
// reads as 0 or 1. 1, or 0 when `options` is null.
int loadViewSettings(IOptions* options, CViewSettings* settings);
// Writes `settings` as the stored option. 1 or 0.
int saveViewSettings(IOptions* options, const CViewSettings& settings);

#endif  // PIXELRECAST_VIEW_SETTINGS_H
