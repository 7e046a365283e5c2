// Loading OpenSSL on first use (opensslLibraries.h).

#include "transport/opensslLibraries.h"

namespace {

int loadOpenSSL(tOpenSSLCalls* calls, CXString* message) {
  const char* const kind = "TLS";
  const struct {
    const char* crypto;
    const char* ssl;
  } names = {"libcrypto.so.3", "libssl.so.3"};
  // libssl needs libcrypto, which goes first.
  struct {
    void *crypto, *ssl;
  } libraries = {};
  if (!(libraries.crypto = libraryOpen(kind, names.crypto, message)) ||
      !(libraries.ssl = libraryOpen(kind, names.ssl, message))) {
    return 0;
  }
  OPENSSL_CALLS(LIBRARY_RESOLVE_CALL)
  return 1;
}

}  // namespace

const tOpenSSLCalls* opensslCalls(CXString* message) {
  static CLibraryCalls<tOpenSSLCalls> calls(loadOpenSSL, "The TLS libraries could not be loaded");
  return calls.get(message);
}
