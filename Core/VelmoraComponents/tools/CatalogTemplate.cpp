// A catalog template applied to a new catalog (CatalogTemplate.h).

#include "CatalogTemplate.h"

#include <vector>

#include "CCatalog.h"
#include "CCatalogTemplateSets.h"
#include "CInterfacePtr.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IPack.h"

namespace {

bool succeeded(tResultCode result) { return !comFailed(result); }

// What a template may hold of a catalog it was saved from but never gives
// to a new one: its name, mirroring, central asset location and sharing.
constexpr u32 kCatalogOwnKeys[] = {"CNam"_4cc, "Mirr"_4cc, "MMod"_4cc, "CALO"_4cc, "CALS"_4cc, "SHAR"_4cc, "PCTI"_4cc};

// A copy of `pack`: the template's layout is a live node of the session's
// cached options, which applying it must not change.
int copyOf(IPack* pack, IPack** copy) {
  unsigned size = 0;
  if (!succeeded(pack->getSize(&size))) return 0;
  std::vector<unsigned char> bytes(size);
  return succeeded(pack->copyToBuffer(bytes.data(), &size)) && createPackInstanceFromPtr(bytes.data(), size, copy);
}

int templateLayout(CCatalog* catalog, const CXString& name, IPack** layout) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CCatalogTemplateSets> templates;
  CInterfacePtr<IPack> stored;
  CXString chosen = name;
  return catalog->getVelmoraSession(&session) && session->getPreferences(&preferences) &&
         preferences->getCatalogTemplateSets(&templates) &&
         (!chosen.isEmpty() || templates->getDefaultSetName(&chosen)) && templates->getLayoutPack(chosen, &stored) &&
         copyOf(stored, layout);
}

// The layout as a new catalog takes it: every field rewritten ('LUAF'),
// and, from a remote session, stamped with the catalog's identifier.
int prepareLayout(CCatalog* catalog, IPack* layout) {
  if (!succeeded(layout->putBool("LUAF"_4cc, 1))) return 0;
  for (const u32 key : kCatalogOwnKeys) {
    int has = 0;
    if (succeeded(layout->hasKey(key, &has)) && has && !succeeded(layout->deleteItem(key))) return 0;
  }
  CInterfacePtr<CVelmoraSession> session;
  int remote = 0, id = 0;
  if (!catalog->getVelmoraSession(&session) || !session->isRemoteSession(&remote)) return 0;
  return !remote || (catalog->getID(&id) && succeeded(layout->putLong("CUID"_4cc, id)) &&
                     succeeded(layout->putLong("Time"_4cc, 0)));
}

}  // namespace

int applyCatalogTemplate(CCatalog* catalog, const CXString& name) {
  CInterfacePtr<IPack> layout;
  return templateLayout(catalog, name, &layout) && prepareLayout(catalog, layout) && catalog->setProperties(layout);
}
