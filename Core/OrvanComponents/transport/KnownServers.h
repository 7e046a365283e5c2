// The servers a client has connected to and the certificate each showed
// the first time, as SSH keeps its known hosts: the file of the setting
// "KnownServersFile", else "known_servers" in the user's configuration
// folder (Core/OrvanComponents/doc/secure_channel.md describes its lines).
// A client that verifies no certificate chain (TlsContexts.h) trusts a
// server's certificate on first use and insists on it afterwards.

#ifndef KNOWN_SERVERS_H
#define KNOWN_SERVERS_H

#include <string>

// Checks the certificate fingerprint `fingerprint` (SHA-256, hexadecimal)
// of the server at `address` ("host:port" as the client names it): 1 when
// the file holds the same for the address; error 88 (parameter: the
// address and the file) when it holds another; when it holds none, the
// line is appended, the file locked against other processes meanwhile, and
// 1. A file that cannot be written leaves the server unpinned: 1, and a
// warning in the system log.
int checkKnownServer(const std::string& address, const std::string& fingerprint);

// The fingerprint the file holds for `address`; empty when none.
std::string knownServerFingerprint(const std::string& address);

#endif  // KNOWN_SERVERS_H
