// The transport's preferences (TransportPreferences.h).

#include "transport/TransportPreferences.h"

#include <string>

#include "CPrefs.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

namespace {

constexpr u32 kDefaultBufferSize = 65536;
constexpr u32 kDefaultLargestPackSize = 1u << 30;
constexpr u32 kDefaultIncomingFramesBudget = 256u << 20;
constexpr u32 kDefaultPreLoginConnections = 256;
constexpr u32 kDefaultPreLoginConnectionsPerAddress = 64;
constexpr u32 kDefaultPreLoginSeconds = 10;
constexpr char kKnownServersFileName[] = "/known_servers";

// A preference that is not stored is no error: its default applies.
u32 preference(const char* key, u32 defaultValue) {
  CuerSilentScope notStoredIsNoError;
  return CPrefs().getPrefInteger(key, defaultValue);
}

CXString text(const char* key) {
  CuerSilentScope notStoredIsNoError;
  return CPrefs().getPrefString(key, CXString());
}

}  // namespace

u32 transportSendBufferSize() { return preference(kprefSendBufferSizeKey, kDefaultBufferSize); }

u32 transportReceiveBufferSize() { return preference(kprefReceiveBufferSizeKey, kDefaultBufferSize); }

u32 transportFragmentSize() {
  const u32 fragment = preference(kprefMessageFragmentSizeKey, 0);
  return fragment ? fragment : transportSendBufferSize() / 2;
}

u32 transportLargestPackSize() { return preference(kprefLargestPackSizeKey, kDefaultLargestPackSize); }

u32 transportIncomingFramesBudget() { return preference(kprefIncomingFramesBudgetKey, kDefaultIncomingFramesBudget); }

u32 transportPreLoginConnections() { return preference(kprefPreLoginConnectionsKey, kDefaultPreLoginConnections); }

u32 transportPreLoginConnectionsPerAddress() {
  return preference(kprefPreLoginConnectionsPerAddressKey, kDefaultPreLoginConnectionsPerAddress);
}

u32 transportHandshakeTimeout() { return preference(kprefHandshakeTimeoutKey, kDefaultPreLoginSeconds); }

u32 transportLoginTimeout() { return preference(kprefLoginTimeoutKey, kDefaultPreLoginSeconds); }

CXString transportListenAddresses() { return text(kprefListenAddressesKey); }

CXString transportServerCertificateFile() { return text(kprefServerCertificateFileKey); }

CXString transportServerPrivateKeyFile() { return text(kprefServerPrivateKeyFileKey); }

CXString transportTrustedCertificatesFile() { return text(kprefTrustedCertificatesFileKey); }

CXString transportKnownServersFile() {
  const CXString configured = text(kprefKnownServersFileKey);
  if (configured.length()) return configured;
  return CXString((std::string(ospGetUserConfDir()) + kKnownServersFileName).c_str());
}

bool transportAllowsCompression() { return preference(kprefAllowCompressingKey, 0) != 0; }

bool transportAuthenticatesASMSessions() { return preference(kprefUseAuthenticatedASMSessionsKey, 1) != 0; }

bool transportBroadcastEnabled() { return preference(kprefEnableBroadcastKey, 1) != 0; }

bool transportIsCatalogServer() { return preference(kprefIsCatalogServerKey, 1) != 0; }
