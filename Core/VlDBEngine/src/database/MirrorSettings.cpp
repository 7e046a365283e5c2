// The mirroring settings of a catalog (MirrorSettings.h).

#include "database/MirrorSettings.h"

#include "CInterfacePtr.h"
#include "common/ResultFlags.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

int CMirrorSettings::hasItem(IPack* pack, u32 key) {
  int has = 0;
  return ok(pack->hasKey(key, &has)) && has;
}

int CMirrorSettings::read(IPack* properties, IPack** settings) {
  *settings = nullptr;
  return !hasItem(properties, kSettingsKey) || ok(properties->getPack(kSettingsKey, settings));
}

int CMirrorSettings::flag(IPack* settings, u32 key) {
  int value = 0;
  const CuerSilentScope silent;
  return settings && hasItem(settings, key) && ok(settings->getLong(key, &value)) ? value : 0;
}

int CMirrorSettings::setFlags(IPack* properties, std::initializer_list<std::pair<u32, int>> flags) {
  CInterfacePtr<IPack> settings;
  if (!read(properties, &settings) || (!settings && !ok(createRecPackInstance(&settings)))) return 0;
  for (const auto& [key, value] : flags) {
    if (!ok(settings->putLong(key, value))) return 0;
  }
  return ok(properties->putPack(kSettingsKey, settings));
}

int CMirrorSettings::removeItem(IPack* pack, u32 key) { return !hasItem(pack, key) || ok(pack->deleteItem(key)); }
