// The mirroring settings of a catalog: the record pack under 'Mirr' of its
// catalog properties. 'UseM' mirroring is wanted, 'ActM' the mirror got
// its initial mirroring, 'Slav' the catalog is a mirroring slave (longs);
// 'MMod' the mirror module's class ID, 'CUID' the catalog's mirror ID
// (GUIDs); 'MCnf' the module's configuration, which may hold the mirror's
// password 'Pass'; '!Mir' asks a properties write to start mirroring
// without initial mirroring and is never stored.
//
// CMirrorSettings reads and changes them. Operations return 1 on success
// and 0 with the error raised.

#ifndef MIRROR_SETTINGS_H
#define MIRROR_SETTINGS_H

#include <initializer_list>
#include <utility>

#include "FourCharCode.h"
#include "IPack.h"

class CMirrorSettings {
 public:
  static constexpr u32 kSettingsKey = "Mirr"_4cc;
  static constexpr u32 kUseKey = "UseM"_4cc;
  static constexpr u32 kActiveKey = "ActM"_4cc;
  static constexpr u32 kSlaveKey = "Slav"_4cc;
  static constexpr u32 kModuleKey = "MMod"_4cc;
  static constexpr u32 kConfigurationKey = "MCnf"_4cc;
  static constexpr u32 kMirrorIDKey = "CUID"_4cc;
  static constexpr u32 kWithoutInitialKey = "!Mir"_4cc;
  static constexpr u32 kPasswordKey = "Pass"_4cc;

  // Whether `pack` has `key`; an unreadable pack has none.
  static int hasItem(IPack* pack, u32 key);
  // The settings of `properties` (*settings with a reference), or null
  // without an error when they have none.
  static int read(IPack* properties, IPack** settings);
  // The long `key` of `settings`; 0 when it is absent or unreadable.
  static int flag(IPack* settings, u32 key);
  // Puts the long flags into the settings of `properties`, made when they
  // have none, and puts the settings back.
  static int setFlags(IPack* properties, std::initializer_list<std::pair<u32, int>> flags);
  // Removes `key` from `pack` when it has it.
  static int removeItem(IPack* pack, u32 key);
};

#endif  // MIRROR_SETTINGS_H
