// The local preferences that size the transport's sockets, fragments and
// frames, each read with its default when none is stored. The preferences
// refuse values outside their bounds, so the send buffer is never below
// 16384 bytes.

#ifndef TRANSPORT_PREFERENCES_H
#define TRANSPORT_PREFERENCES_H

#include "CXString.h"
#include "OrvanTypes.h"

inline constexpr char kprefSendBufferSizeKey[] = "{6856FBEA-F817-45d1-91C6-B2A1CB8481D4}";
inline constexpr char kprefReceiveBufferSizeKey[] = "{6856FBEB-F817-45d1-91C6-B2A1CB8481D4}";
inline constexpr char kprefMessageFragmentSizeKey[] = "{6856FBEC-F817-45d1-91C6-B2A1CB8481D4}";
inline constexpr char kprefLargestPackSizeKey[] = "{5B0E3C44-4F7A-4D0C-9B5E-2A61D7F0C8A3}";

inline constexpr char kprefAllowCompressingKey[] = "{489C992B-D734-4915-B65B-EAC9DA56B42D}";
inline constexpr char kprefUseAuthenticatedASMSessionsKey[] = "{770122E2-C880-436b-9D45-6B6ED780ACFF}";
inline constexpr char kprefEnableBroadcastKey[] = "{91C3D3A3-13DE-4a92-B4DA-E68BE7AD737F}";
inline constexpr char kprefIsCatalogServerKey[] = "{3282B129-A969-40b6-80D1-C9D3B872B95E}";

// The settings of the channel's security (conf/server.xml or client.xml,
// by these names): "ListenAddresses", "ServerCertificateFile",
// "ServerPrivateKeyFile", "TrustedCertificatesFile", "KnownServersFile"
// and "IncomingFramesBudget".
inline constexpr char kprefListenAddressesKey[] = "{80ADEC44-B544-4A1F-B5B3-169279CA9DD2}";
inline constexpr char kprefServerCertificateFileKey[] = "{D7CD50EA-13D1-4B57-A6A2-C3BDFCB9E70E}";
inline constexpr char kprefServerPrivateKeyFileKey[] = "{65BF09C7-9B87-427C-BD1F-9B1A85F64B96}";
inline constexpr char kprefTrustedCertificatesFileKey[] = "{98591A8A-8A67-4B06-BDFF-0638624B6D46}";
inline constexpr char kprefKnownServersFileKey[] = "{528EC8F1-018A-4AFA-BFCB-66073DD8336A}";
inline constexpr char kprefIncomingFramesBudgetKey[] = "{7706093B-1C06-4524-B0C4-A2D3D222EC4B}";
// What a server holds of clients that have not logged in: "PreLoginConnections",
// "PreLoginConnectionsPerAddress", "HandshakeTimeout" and "LoginTimeout".
inline constexpr char kprefPreLoginConnectionsKey[] = "{1C6CABA1-3805-42DC-84F5-BD0E31E162A9}";
inline constexpr char kprefPreLoginConnectionsPerAddressKey[] = "{17C6B615-3F29-4077-8580-1846D6C2FE8B}";
inline constexpr char kprefHandshakeTimeoutKey[] = "{60B0DEEE-092C-4E33-8590-FC07ABE5E912}";
inline constexpr char kprefLoginTimeoutKey[] = "{02C5DE7C-B7FE-4ED9-9C10-1A1364CEA0A6}";

// The largest frame a connection may send before its user has logged in.
inline constexpr u32 kLargestFrameBeforeLogin = 64 * 1024;

// The socket buffers: 65536 bytes unless set.
u32 transportSendBufferSize();
u32 transportReceiveBufferSize();
// The most bytes one write of a channel sends: the preference, or half the
// send buffer when it is 0 (the default).
u32 transportFragmentSize();
// The largest pack a channel accepts from its peer: 1 GiB unless set.
u32 transportLargestPackSize();

// The most bytes of partly received frames that a server holds for all
// its connections together: "IncomingFramesBudget", 256 MiB unless set.
u32 transportIncomingFramesBudget();

// The connections a server holds of clients that have not logged in: at
// most "PreLoginConnections" in all (256 unless set) and
// "PreLoginConnectionsPerAddress" from one client address (64); the
// seconds from the accept to the end of the TLS hand-shake
// ("HandshakeTimeout", 10) and from there to the login request
// ("LoginTimeout", 10).
u32 transportPreLoginConnections();
u32 transportPreLoginConnectionsPerAddress();
u32 transportHandshakeTimeout();
u32 transportLoginTimeout();

// The texts of the security settings, empty when unset: the addresses to
// listen on (blanks, commas or semicolons between them), the server's
// certificate and private key files, the file of the certificate
// authorities that clients trust. The known-servers file is the setting's,
// else "known_servers" in the user's configuration folder.
CXString transportListenAddresses();
CXString transportServerCertificateFile();
CXString transportServerPrivateKeyFile();
CXString transportTrustedCertificatesFile();
CXString transportKnownServersFile();

// Whether connections may compress their packs ("AllowCompressingServer-
// ClientMessages", off unless set).
bool transportAllowsCompression();
// Whether the asset store manager's connections are authenticated
// ("UseAuthenticatedASMSessions", on unless set).
bool transportAuthenticatesASMSessions();
// Whether discovery broadcasts ("EnableBroadcast", on unless set).
bool transportBroadcastEnabled();
// Whether this server says it serves catalogs ("IsCatalogServer", on
// unless set).
bool transportIsCatalogServer();

#endif  // TRANSPORT_PREFERENCES_H
