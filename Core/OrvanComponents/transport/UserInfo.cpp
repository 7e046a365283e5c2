// The user information of a connection (UserInfo.h).

#include "transport/UserInfo.h"

#include <strings.h>

#include <vector>

#include "CommHdlOwner.h"
#include "FourCharCode.h"
#include "IAuthenticationManager.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "uscTextProtection.h"

ORVAN_BEGIN_INTERFACE_MAP(CUserInfo, COrvanTarget)
ORVAN_INTERFACE_PART(CUserInfo, IID_IUserInfo, IUserInfo)
ORVAN_INTERFACE_PART(CUserInfo, IID_IObjectPack, IObjectPack)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CUserInfo, IUserInfo, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CUserInfo, IObjectPack, queryInterface)
ORVAN_IMPLEMENT_CREATABLE(CUserInfo, CLSID_CUserInfo, "Orvan.coms.UserInfo.1", "Orvan User Info component")

namespace {

// The keys of the pack form.
constexpr unsigned kNameKey = 0;
constexpr unsigned kLoginNameKey = 1;
constexpr unsigned kPlainPasswordKey = 2;
constexpr unsigned kAddressKey = 3;
constexpr unsigned kLoggedInKnownKey = 4;
constexpr unsigned kLoggedInKey = 5;
constexpr unsigned kPasswordKey = 6;
constexpr unsigned kClientGUIDKey = 7;
constexpr unsigned kIsASMKey = 8;
constexpr unsigned kCommandKey = 10;
constexpr unsigned kArgument1Key = 11;
constexpr unsigned kArgument2Key = 12;
constexpr unsigned kVersionKey = "Vers"_4cc;
constexpr unsigned kBiasKey = "Bias"_4cc;
constexpr unsigned kStartOfWeekKey = "sWek"_4cc;
constexpr unsigned kRememberPasswordKey = "rPas"_4cc;
constexpr unsigned kLanguageKey = "LANG"_4cc;
constexpr unsigned kLocaleKey = "Locl"_4cc;

// The command whose arguments are a login's secrets, deciphered on arrival.
constexpr t_UserInfoCmd kCommandWithSecrets = 1;
// The first deciphering reads at most this many units.
constexpr unsigned kShortPassword = 255;

bool has(IPack* pack, unsigned key) {
  int present = 0;
  return !comFailed(pack->hasKey(key, &present)) && present;
}

// Copies `text` into `out` when it is given; 0.
tResultCode copyOut(const CXString& text, CXString* out) {
  if (out) *out = text;
  return kcomSuccess;
}

template <typename T>
tResultCode copyOut(T value, T* out) {
  if (out) *out = value;
  return kcomSuccess;
}

// Local time minus universal time now, in seconds.
int localTimeBias(unsigned now) {
  int local = 0;
  oiuConvertDateToLocal(now, &local);
  return int(unsigned(local) - now);
}

// Overwrites what a buffer of secret bytes held.
template <typename T>
void wipe(std::vector<T>* buffer) {
  if (!buffer->empty()) explicit_bzero(buffer->data(), buffer->size() * sizeof(T));
}

// Units of `text` as big-endian bytes.
std::vector<unsigned char> bigEndianUnits(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  std::vector<unsigned char> bytes(2 * size_t(count));
  for (u32 i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(units[i] >> 8);
    bytes[2 * i + 1] = static_cast<unsigned char>(units[i]);
  }
  return bytes;
}

// Deciphers the protected handle into at most `units` UTF-16 units, taken
// as big-endian; the buffers are wiped after use.
int decipherPassword(unsigned char** protectedText, unsigned units, CXString* password) {
  std::vector<char> plain(2 * size_t(units));
  int length = int(plain.size());
  const int done = uscDecryptText(kUserInfoPasswordVariant, protectedText, plain.data(), &length);
  if (done) {
    std::vector<unsigned short> text(size_t(length) / 2);
    for (size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<unsigned short>(u8(plain[2 * i]) << 8 | u8(plain[2 * i + 1]));
    }
    password->setUChars(text.data(), u32(text.size()), 0);
    wipe(&text);
  }
  wipe(&plain);
  return done;
}

}  // namespace

// ---- IUserInfo

tResultCode CUserInfo::XIUserInfo::getName(CXString* name) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_name, name);
}

tResultCode CUserInfo::XIUserInfo::getLoginName(CXString* name) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_loginName, name);
}

tResultCode CUserInfo::XIUserInfo::getPassword(CXString* password) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_password, password);
}

tResultCode CUserInfo::XIUserInfo::getRememberPassword(int* remember) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_rememberPassword, remember);
}

tResultCode CUserInfo::XIUserInfo::getAddressString(CXString* address) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_address, address);
}

tResultCode CUserInfo::XIUserInfo::getLoggedIn(int* known, int* loggedIn) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  copyOut(pThis->m_loggedInKnown, known);
  return copyOut(pThis->m_loggedIn, loggedIn);
}

tResultCode CUserInfo::XIUserInfo::getCreationTime(unsigned* seconds) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_creationTime, seconds);
}

tResultCode CUserInfo::XIUserInfo::getDefaultLanguage(unsigned* language) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_defaultLanguage, language);
}

tResultCode CUserInfo::XIUserInfo::getDefaultLocale(CXString* locale) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_defaultLocale, locale);
}

tResultCode CUserInfo::XIUserInfo::getProductInfo(unsigned* version, unsigned* second, unsigned* third) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  copyOut(0u, second);
  copyOut(0u, third);
  return copyOut(pThis->m_productVersion, version);
}

tResultCode CUserInfo::XIUserInfo::getGUID(CXString* guid) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_clientGUID, guid);
}

tResultCode CUserInfo::XIUserInfo::getIsASM(int* isASM) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_isASM, isASM);
}

tResultCode CUserInfo::XIUserInfo::getLocalTimeBias(int* seconds) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_localTimeBias, seconds);
}

tResultCode CUserInfo::XIUserInfo::getStartOfWeek(int* day) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_startOfWeek, day);
}

#define CUSERINFO_SETTER(name, type, field)               \
  tResultCode CUserInfo::XIUserInfo::name(type value) {  \
    ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);         \
    pThis->field = value;                                \
    return kcomSuccess;                                  \
  }
CUSERINFO_SETTER(setName, CXString, m_name)
CUSERINFO_SETTER(setLoginName, CXString, m_loginName)
CUSERINFO_SETTER(setPassword, CXString, m_password)
CUSERINFO_SETTER(setRememberPassword, int, m_rememberPassword)
CUSERINFO_SETTER(setAddressString, CXString, m_address)
CUSERINFO_SETTER(setDefaultLanguage, unsigned, m_defaultLanguage)
CUSERINFO_SETTER(setDefaultLocale, CXString, m_defaultLocale)
CUSERINFO_SETTER(setGUID, CXString, m_clientGUID)
CUSERINFO_SETTER(setIsASM, int, m_isASM)
CUSERINFO_SETTER(setIUserContext, IUserContext*, m_userContext)
#undef CUSERINFO_SETTER

tResultCode CUserInfo::XIUserInfo::setLoggedIn(int loggedIn) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  pThis->m_loggedIn = loggedIn;
  pThis->m_loggedInKnown = 1;
  return kcomSuccess;
}

tResultCode CUserInfo::XIUserInfo::getCommand(t_UserInfoCmd* command, CXString* argument1, CXString* argument2) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  copyOut(pThis->m_argument1, argument1);
  copyOut(pThis->m_argument2, argument2);
  return copyOut(pThis->m_command, command);
}

tResultCode CUserInfo::XIUserInfo::setCommand(t_UserInfoCmd command, CXString* argument1, CXString* argument2) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  pThis->m_command = command;
  if (argument1) pThis->m_argument1 = *argument1;
  if (argument2) pThis->m_argument2 = *argument2;
  return kcomSuccess;
}

tResultCode CUserInfo::XIUserInfo::getProductPermissions(unsigned* flags) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IUserInfo);
  return copyOut(pThis->m_productPermissions, flags);
}

// ---- IObjectPack

int32 CUserInfo::XIObjectPack::getPack(IPack** pack) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IObjectPack);
  return comResultOf(pThis->getPack(pack));
}

int32 CUserInfo::XIObjectPack::initFromPack(IPack* pack) {
  ORVAN_METHOD_PROLOGUE(CUserInfo, IObjectPack);
  return comResultOf(pThis->initFromPack(pack));
}

// ---- The object

CUserInfo::CUserInfo()
    : m_defaultLanguage(getModuleDefaultLanguage()),
      m_defaultLocale(uiuGetCurrentLocale()),
      m_creationTime(oiuCurrentTime()),
      m_localTimeBias(localTimeBias(m_creationTime)),
      m_startOfWeek((oiuGetFirstDayOfWeek() + 6) % 7) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CUserInfo::~CUserInfo() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CUserInfo::queryInterface(const _GUID& iid, void** out) {
  const tResultCode own = ExternalQueryInterface(iid, out);
  if (!comFailed(own) || !m_userContext) return own;
  return m_userContext->QueryInterface(iid, out);
}

int CUserInfo::getPack(IPack** pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  *pack = nullptr;
  CInterfacePtr<IPack> made;
  if (comFailed(createRecPackInstance(&made))) return 0;
  const bool filled =
      !comFailed(made->putString(kNameKey, m_name)) && !comFailed(made->putString(kLoginNameKey, m_loginName)) &&
      !comFailed(made->putString(kAddressKey, m_address)) &&
      !comFailed(made->putBool(kLoggedInKnownKey, m_loggedInKnown)) &&
      !comFailed(made->putBool(kLoggedInKey, m_loggedIn)) &&
      !comFailed(made->putString(kClientGUIDKey, m_clientGUID)) && !comFailed(made->putBool(kIsASMKey, m_isASM)) &&
      !comFailed(made->putLong(kVersionKey, int(m_productVersion))) &&
      !comFailed(made->putLong(kBiasKey, m_localTimeBias)) &&
      !comFailed(made->putLong(kStartOfWeekKey, m_startOfWeek)) && putPassword(made) &&
      !comFailed(made->putBool(kRememberPasswordKey, m_rememberPassword)) &&
      !comFailed(made->putLong(kCommandKey, m_command)) &&
      uscPutEncryptedPassword(made, kArgument1Key, &m_argument1) &&
      uscPutEncryptedPassword(made, kArgument2Key, &m_argument2) &&
      !comFailed(made->putLong(kLanguageKey, int(m_defaultLanguage))) &&
      !comFailed(made->putString(kLocaleKey, m_defaultLocale));
  if (!filled) return 0;
  *pack = made;
  (*pack)->AddRef();
  return 1;
}

int CUserInfo::putPassword(IPack* pack) {
  std::vector<unsigned char> plain = bigEndianUnits(m_password);
  CommHdlOwner protectedText;
  const int done = ommNewHdl(0, 0, protectedText.out()) &&
                   uscEncryptText(kUserInfoPasswordVariant, plain.data(), int(plain.size()), protectedText.get()) &&
                   !comFailed(pack->putByteArray(kPasswordKey, *protectedText.get(),
                                                 ommGetHdlSize(protectedText.get())));
  wipe(&plain);
  return done;
}

int CUserInfo::initFromPack(IPack* pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  m_productPermissions = 0;
  if (comFailed(pack->getString(kNameKey, &m_name)) || comFailed(pack->getString(kLoginNameKey, &m_loginName)) ||
      comFailed(pack->getString(kAddressKey, &m_address)) ||
      comFailed(pack->getBool(kLoggedInKnownKey, &m_loggedInKnown)) ||
      comFailed(pack->getBool(kLoggedInKey, &m_loggedIn))) {
    return 0;
  }
  if (has(pack, kClientGUIDKey) && comFailed(pack->getString(kClientGUIDKey, &m_clientGUID))) return 0;
  if (has(pack, kIsASMKey) && comFailed(pack->getBool(kIsASMKey, &m_isASM))) return 0;
  if (!readPassword(pack)) return 0;
  if (has(pack, kRememberPasswordKey) && comFailed(pack->getBool(kRememberPasswordKey, &m_rememberPassword))) return 0;
  if (!readCommand(pack)) return 0;
  int value = 0;
  if (has(pack, kLanguageKey)) {
    if (comFailed(pack->getLong(kLanguageKey, &value))) return 0;
    m_defaultLanguage = unsigned(value);
  }
  if (has(pack, kLocaleKey) && comFailed(pack->getString(kLocaleKey, &m_defaultLocale))) return 0;
  m_productVersion = kVersionOfOldPeers;
  if (has(pack, kVersionKey)) {
    if (comFailed(pack->getLong(kVersionKey, &value))) return 0;
    m_productVersion = unsigned(value);
  }
  if (has(pack, kBiasKey) && comFailed(pack->getLong(kBiasKey, &m_localTimeBias))) return 0;
  return !has(pack, kStartOfWeekKey) || !comFailed(pack->getLong(kStartOfWeekKey, &m_startOfWeek));
}

int CUserInfo::readPassword(IPack* pack) {
  if (!has(pack, kPasswordKey)) {
    return !has(pack, kPlainPasswordKey) || !comFailed(pack->getString(kPlainPasswordKey, &m_password));
  }
  m_password = CXString();
  unsigned size = 0;
  CommHdlOwner protectedText;
  if (comFailed(pack->getByteArray(kPasswordKey, nullptr, &size)) || !ommNewHdl(size, 0, protectedText.out())) {
    return 0;
  }
  if (size > 0 && comFailed(pack->getByteArray(kPasswordKey, *protectedText.get(), &size))) return 0;
  {
    CuerSilentScope longerPasswordsTakeTheSecondPath;
    if (decipherPassword(protectedText.get(), kShortPassword, &m_password)) return 1;
  }
  return decipherPassword(protectedText.get(), kLongestPassword, &m_password);
}

int CUserInfo::readCommand(IPack* pack) {
  if (!has(pack, kCommandKey) || !has(pack, kArgument1Key) || !has(pack, kArgument2Key)) return 1;
  t_UserInfoCmd command = 0;
  if (comFailed(pack->getLong(kCommandKey, &command))) return 0;
  CXString argument1, argument2;
  if (command == kCommandWithSecrets && (!uscGetDecryptedPassword(pack, kArgument1Key, &argument1) ||
                                         !uscGetDecryptedPassword(pack, kArgument2Key, &argument2))) {
    return 0;
  }
  m_command = command;
  m_argument1 = argument1;
  m_argument2 = argument2;
  return 1;
}
