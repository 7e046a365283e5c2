// The authenticator's use of external user modules: their logins, and the
// fields, values and roles they add to a user's context
// (Authenticator.h, IAuthenticator.h).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CLayout.h"
#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "FieldIdentifiers.h"
#include "IAuthenticator.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserFieldPacks.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "common/VelmoraComponentsErrors.h"
#include "osuSystem.h"
#include "serverroot/DBManagerServer.h"
#include "uStringUtils.h"

namespace {

// The longest decimal text of a real a module's value is read from.
constexpr u32 kMaxRealTextLength = 255;

// A text a module returned, freed however the caller goes on.
class CModuleText {
 public:
  CModuleText() = default;
  ~CModuleText() {
    if (m_units) uStringDispose(m_units);
  }
  // Copying is disabled because the destructor frees the text, and two owners would free it twice.
  CModuleText(const CModuleText&) = delete;
  CModuleText& operator=(const CModuleText&) = delete;

  // Takes one text per object: a second text written through this pointer would replace the first
  // without freeing it.
  unsigned short** out() { return &m_units; }
  // Tells a module's null from an empty text, a difference that text() drops by giving an empty
  // string for both.
  bool isNull() const { return !m_units; }
  CXString text() const { return m_units ? CXString(m_units) : CXString(); }

 private:
  unsigned short* m_units = nullptr;
};

// A text the caller passes to a module.
class CUnitsCopy {
 public:
  // The units stay null when no copy is made. Callers that test units() treat that as being out of
  // memory.
  explicit CUnitsCopy(const CXString& text) { text.getNewUString(&m_units); }
  ~CUnitsCopy() {
    if (m_units) uStringDispose(m_units);
  }
  CUnitsCopy(const CUnitsCopy&) = delete;
  CUnitsCopy& operator=(const CUnitsCopy&) = delete;

  const unsigned short* units() const { return m_units; }

 private:
  unsigned short* m_units = nullptr;
};

// A success hands the caller a reference, which the callers keep in a CInterfacePtr so that it is
// released on every return.
int authenticatorOf(const tServerModuleDesc& module, IAuthenticator** authenticator) {
  return succeeded(module.module->QueryInterface(IID_IAuthenticator, reinterpret_cast<void**>(authenticator)));
}

// The module's value as the field's type stores it; other types and a
// null value store nothing.
int storeModuleValue(u32 type, const CModuleText& value, u32 key, IPack* values, int* stored) {
  *stored = 0;
  // A null value counts as success with nothing stored, so the caller neither fails nor marks the
  // user's context as changed.
  if (value.isNull()) return 1;
  const CXString text = value.text();
  switch (type) {
    case kUserFieldString:
      *stored = 1;
      return succeeded(values->putString(key, text));
    case kUserFieldInteger:
      *stored = 1;
      // Parsing stops at the first character that is no digit: "12abc" stores 12, and "abc" stores
      // 0 rather than failing.
      return succeeded(values->putLong(key, int(std::strtol(text.getCharBuf(), nullptr, 10))));
    case kUserFieldReal: {
      *stored = 1;
      // Only the first 255 characters are parsed, so of a text of 300 characters the last 45 have
      // no effect.
      const CXString bounded = text.substring(0, std::min(text.length(), kMaxRealTextLength));
      return succeeded(values->putDouble(key, std::strtod(bounded.getCharBuf(), nullptr)));
    }
    case kUserFieldInteger64:
      *stored = 1;
      // strtoull accepts a minus sign and wraps, so "-1" is stored as 18446744073709551615, the
      // same 64 bits as a signed -1.
      return succeeded(values->putUInt64(key, std::strtoull(text.getCharBuf(), nullptr, 10)));
    default:
      // A field of another type is skipped as a success with *stored at 0, so one such field does
      // not stop the module's other fields from being read.
      return 1;
  }
}

}  // namespace

// A null value from the module reads as the empty text and is no failure. When the module's call
// fails, *value is left as it was.
int CAuthenticator::moduleFieldValue(IUserFields* user, const _GUID& field, CXString* value) {
  CModuleText text;
  if (comFailed(user->getFieldValue(field, text.out()))) return 0;
  *value = text.text();
  return 1;
}

// Without a server root the list is empty and the call still succeeds, so the callers' loops run
// zero times. A return of 0 means that the root could not list its modules.
int CAuthenticator::userModules(const _GUID& iid, std::vector<tServerModuleDesc>* modules) {
  modules->clear();
  return !m_root || m_root->getServerModulesSupportingInterface(iid, *modules);
}

// Tries the modules in list order until one accepts the login. With `method` given, only the
// module of that class ID is asked. A refusal by all of them returns 0 without an error raised
// here.
int CAuthenticator::authenticateByExternalModule(const CXString& loginName, const CXString& password,
                                                 const _GUID* method) {
  const CUnitsCopy login(loginName);
  const CUnitsCopy secret(password);
  std::vector<tServerModuleDesc> modules;
  if (!login.units() || !secret.units()) return uerNoError(kgdbErrOutOfMemory);
  if (!userModules(IID_IAuthenticator, &modules)) return 0;
  for (const tServerModuleDesc& module : modules) {
    if (method && !(module.classID == *method)) continue;
    CInterfacePtr<IAuthenticator> authenticator;
    // A listed module that does not hand out its interface ends the whole attempt, and the modules
    // after it are not asked.
    if (!authenticatorOf(module, &authenticator)) return 0;
    // A module accepts with any result that is not negative; a negative one moves on to the next
    // module.
    if (authenticator->authenticate(login.units(), secret.units()) >= 0) return 1;
  }
  return 0;
}

// Three outcomes are kept apart. A key the module does not know succeeds with *known at 0. An
// absent module is an error when `loaded` is null, but a success with *loaded at 0 when the caller
// passed it. A return of 0 is a real failure.
int CAuthenticator::findModuleUserByKey_locked(const _GUID& module, const CXString& key, int* known,
                                               IUserFields** user, int* loaded) {
  *known = 0;
  *user = nullptr;
  if (loaded) *loaded = 1;
  std::vector<tServerModuleDesc> modules;
  if (!userModules(IID_IAuthenticator2, &modules)) return 0;
  for (const tServerModuleDesc& candidate : modules) {
    if (!(candidate.classID == module)) continue;
    CInterfacePtr<IAuthenticator2> finder;
    const CUnitsCopy units(key);
    if (comFailed(candidate.module->QueryInterface(IID_IAuthenticator2, reinterpret_cast<void**>(&finder)))) return 0;
    *known = finder->getUserByKey(units.units(), user) >= 0 && *user;
    return 1;
  }
  if (!loaded) return uerNoError(kgdbErrNoSuchPlugIn);
  *loaded = 0;
  return 1;
}

// The maximum applies to each module, not to the whole list: with the default of 50, two modules
// can add up to 100 users. *more is only ever set to 1 here, so the caller must initialise it.
int CAuthenticator::addExternalUsersToList_locked(const CXString& searchText, CInterfaceList& list, int* more) {
  const u32 maximum = usersListMaximum();
  const CUnitsCopy text(searchText);
  std::vector<tServerModuleDesc> modules;
  if (!text.units()) return uerNoError(kgdbErrOutOfMemory);
  if (!userModules(IID_IAuthenticator2, &modules)) return 0;
  for (const tServerModuleDesc& module : modules) {
    CInterfacePtr<IAuthenticator2> finder;
    if (comFailed(module.module->QueryInterface(IID_IAuthenticator2, reinterpret_cast<void**>(&finder)))) continue;
    std::vector<IUserFields*> found;
    try {
      // The slots start as null so that those the module leaves unfilled can be told from users.
      // The maximum can be configured as high as 2147483647, which is why a failed allocation is
      // handled here.
      found.assign(maximum, nullptr);
    } catch (const std::bad_alloc&) {
      return uerNoError(kgdbErrOutOfMemory);
    }
    int moduleMore = 0;
    // A module without an answer is left out of the list.
    if (!silently([&] { return succeeded(finder->findUsers(text.units(), found.data(), maximum, &moduleMore)); })) {
      // A module that failed may already have filled some slots, and those references are released
      // before it is skipped.
      for (IUserFields* user : found) {
        if (user) user->Release();
      }
      continue;
    }
    if (moduleMore) *more = 1;
    // After a first failure `listed` stays 0 and nothing more is appended, but the loop runs on to
    // its end so that each remaining user is still released.
    int listed = 1;
    for (IUserFields* user : found) {
      if (!user) continue;
      CXString key;
      CXString uniqueID;
      CXString displayName;
      listed = listed && moduleFieldValue(user, g_fidUserUniqueID, &key) &&
               (createUniqueUserID(module.classID, key, &uniqueID) || uerNoError(kgdbErrNoSuchUserField)) &&
               createDisplayName(user, 1, &displayName) && appendUserPack(list, uniqueID, displayName);
      user->Release();
    }
    if (!listed) return 0;
  }
  return 1;
}

// The user's key stands in for the login. First name "Ann", no middle name, last name "Lee" and
// key "al7" give "Ann Lee (al7)", or "Ann Lee" with withLogin 0. A user without any name is shown
// as "al7" in both cases.
int CAuthenticator::createDisplayName(IUserFields* user, int withLogin, CXString* displayName) {
  CXString key;
  CXString first;
  CXString middle;
  CXString last;
  return moduleFieldValue(user, g_fidUserUniqueID, &key) && moduleFieldValue(user, g_fidFirstName, &first) &&
         moduleFieldValue(user, g_fidMiddleName, &middle) && moduleFieldValue(user, g_fidLastName, &last) &&
         createDisplayName(first, middle, last, key, withLogin, displayName);
}

int CAuthenticator::addExternalFieldsAndRoles_locked(const CXString& loginName, CLayout* layout, const _GUID* method,
                                                     IPack* definitions, IPack* values, CStdSet<int>* roles,
                                                     int* changed, CXString* uniqueID) {
  // The key is copied before the loop because addExternalFields_locked may fill *uniqueID for one
  // module, and the search in the later modules must not change with it.
  const CXString key = uniqueID && !uniqueID->isEmpty() ? *uniqueID : loginName;
  _GUID keySource = {};
  const int byKey = isUniqueUserID(key, &keySource);
  const CUnitsCopy login(loginName);
  std::vector<tServerModuleDesc> modules;
  if (!userModules(IID_IAuthenticator, &modules)) return 0;
  for (const tServerModuleDesc& module : modules) {
    if (method && !(module.classID == *method)) continue;
    CInterfacePtr<IAuthenticator> authenticator;
    CInterfacePtr<IAuthenticator2> finder;
    CInterfacePtr<IUserFields> user;
    if (!authenticatorOf(module, &authenticator)) return 0;
    // A unique ID is looked up by key only in the module whose class ID it carries: "U:", that
    // GUID in braces and ":42" asks for "42". Other modules, and one without IID_IAuthenticator2,
    // are asked by login name. A key that is not found does not fall back to the login.
    if (byKey && keySource == module.classID &&
        succeeded(module.module->QueryInterface(IID_IAuthenticator2, reinterpret_cast<void**>(&finder)))) {
      const CUnitsCopy units(uniqueUserIDKey(key));
      if (finder->getUserByKey(units.units(), &user) < 0) user = nullptr;
    } else if (authenticator->getUserFields(login.units(), &user) < 0) {
      user = nullptr;
    }
    // A module that does not know the user adds nothing and is no failure.
    if (!user) continue;
    CInterfacePtr<IUserFieldDefs> fields;
    if (comFailed(authenticator->getUserFieldDefinitions(&fields)) || !fields ||
        !addExternalFields_locked(module.classID, layout, fields, user, definitions, values, changed, uniqueID) ||
        !addExternalRoles_locked(user, roles, changed)) {
      return 0;
    }
  }
  return 1;
}

int CAuthenticator::addExternalFields_locked(const _GUID& module, CLayout* layout, IUserFieldDefs* fields,
                                             IUserFields* user, IPack* definitions, IPack* values, int* changed,
                                             CXString* uniqueID) {
  unsigned count = 0;
  if (comFailed(fields->countFields(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = {};
    int inLayout = 0;
    u32 key = 0;
    u32 type = 0;
    if (comFailed(fields->getIndFieldID(index, &field)) || !layout->hasFieldDefinition(field, &inLayout)) return 0;
    // A field of the layout uses the layout's short ID and type, whatever type the module
    // declares. Any other field first gets a definition of its own under a new key, and its type
    // is read back from there.
    if (inLayout) {
      CInterfacePtr<CFieldDefinition> definition;
      if (!layout->getFieldDefinition(field, &definition) || !definition->getShortID(&key) ||
          !definition->getFieldType(&type)) {
        return 0;
      }
    } else {
      CInterfacePtr<IPack> definition;
      int declared = 0;
      if (!addExternalFieldDefinition_locked(fields, field, definitions, &key) ||
          comFailed(definitions->getPack(key, &definition)) || comFailed(definition->getLong(kFieldTypeKey, &declared))) {
        return 0;
      }
      type = u32(declared);
    }
    int has = 0;
    if (comFailed(values->hasKey(key, &has))) return 0;
    // A value that is already present wins, whether it came from the caller or from an earlier
    // module.
    if (has) continue;
    CModuleText value;
    int stored = 0;
    if (comFailed(user->getFieldValue(field, value.out())) || !storeModuleValue(type, value, key, values, &stored)) {
      return 0;
    }
    if (stored) *changed = 1;
  }
  // An ID is made only when the caller passed an empty one to fill. The first module with a
  // non-empty user key sets it, and later modules then find it filled and return here.
  if (!uniqueID || !uniqueID->isEmpty()) return 1;
  CXString userKey;
  if (!moduleFieldValue(user, g_fidUserUniqueID, &userKey)) return 0;
  if (!userKey.isEmpty()) createUniqueUserID(module, userKey, uniqueID);
  return 1;
}

int CAuthenticator::addExternalFieldDefinition_locked(IUserFieldDefs* fields, const _GUID& field, IPack* definitions,
                                                      unsigned* key) {
  unsigned type = 0;
  CStdSet<unsigned> languages;
  CInterfacePtr<IPack> definition;
  CInterfacePtr<IPack> names;
  if (comFailed(fields->getFieldType(field, &type)) || comFailed(createRecPackInstance(&definition)) ||
      comFailed(createRecPackInstance(&names)) || comFailed(definition->putLong(kFieldTypeKey, int(type))) ||
      comFailed(definition->putLong(kFieldFlagKey, kFieldOfUserModule)) ||
      comFailed(definition->putGUID(kFieldGUIDKey, field)) ||
      !CLocaleDescriptor::getInstalledLanguageIDs(&languages)) {
    return 0;
  }
  CStdSet<unsigned>::CIterator walk;
  unsigned language = 0;
  languages.iterator(&walk);
  while (walk.next(&language)) {
    CModuleText name;
    if (comFailed(fields->getFieldName(field, language, name.out()))) return 0;
    // A language for which the module has no name is left out of the names rather than stored as
    // empty text.
    if (!name.isNull() && comFailed(names->putString(language, name.text()))) return 0;
  }
  if (comFailed(definition->putPack(kFieldNamesKey, names))) return 0;
  // Random keys are drawn until one is free in `definitions`, so no earlier definition is
  // replaced.
  int taken = 1;
  while (taken) {
    *key = unsigned(osuRandom());
    if (comFailed(definitions->hasKey(*key, &taken))) return 0;
  }
  // The definition is added as the last step, so a failure before this leaves `definitions`
  // unchanged.
  return succeeded(definitions->putPack(*key, definition));
}

int CAuthenticator::addExternalRoles_locked(IUserFields* user, CStdSet<int>* roles, int* changed) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> role;
  int rolesID = 0;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
      !categories->getFirstChildCategoryItem(rolesID, &role)) {
    return 0;
  }
  // Modules give roles by name while the context holds category IDs, so the children of "$Roles"
  // are indexed by name first. Of two roles with the same name the first sibling is kept.
  CStdMap<CXString, int> byName;
  while (role) {
    CXString name;
    int id = 0;
    CInterfacePtr<CCategoryItem> next;
    if (!role->getStringValue(g_fidCategoryName, &name) || !role->getID(nullptr, &id) ||
        (!byName.contains(name) && !byName.put(name, id)) || !categories->getNextSiblingCategoryItem(id, &next)) {
      return 0;
    }
    role = next;
  }
  unsigned count = 0;
  if (comFailed(user->countRoles(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CModuleText name;
    int id = 0;
    if (comFailed(user->getRoleName(index, name.out()))) return 0;
    // A name without a matching role is ignored, and a role the user already has does not count as
    // a change.
    if (!byName.get(name.text(), &id) || roles->contains(id)) continue;
    if (!roles->add(id)) return 0;
    *changed = 1;
  }
  return 1;
}
