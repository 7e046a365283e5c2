// The identity a server shows its clients: its private key and its
// certificate. With "ServerCertificateFile" set it is read from that file
// (PEM, the server's certificate first) and from "ServerPrivateKeyFile",
// or from the certificate's file when that is unset. Without it the server
// uses the identity of its configuration folder, "server-identity.pem",
// which it makes at its first start: a new P-256 key and a certificate for
// it that the key signs itself, valid for a hundred years, in one file of
// mode 0600 that it writes whole or not at all. Two servers that start at
// once in one installation both keep the first one's file.
//
// A server whose configuration folder cannot take the file still starts:
// it uses an identity made for this process alone and says so in the
// system log; its clients, which pinned the identity they saw, will refuse
// it once it restarts.

#ifndef SERVER_IDENTITY_H
#define SERVER_IDENTITY_H

#include <string>

struct evp_pkey_st;
struct x509_st;
struct tOpenSSLCalls;

class CServerIdentity {
 public:
  explicit CServerIdentity(const tOpenSSLCalls* calls) : m_calls(calls) {}
  ~CServerIdentity();
  CServerIdentity(const CServerIdentity&) = delete;
  CServerIdentity& operator=(const CServerIdentity&) = delete;

  // Reads the identity the settings name, or the installation's (made
  // when missing): 1, or 0 with error 91 (the file and the reason).
  int load();

  evp_pkey_st* key() const { return m_key; }
  x509_st* certificate() const { return m_certificate; }
  // Where the identity was read from; empty for one of this process alone.
  const std::string& file() const { return m_file; }

  // The path of the installation's own identity file.
  static std::string installationFile();
  // Makes a new identity and writes it as the file `path`, mode 0600,
  // unless a file is there already: whether `path` holds an identity
  // afterwards (error 91 when not).
  int writeNew(const std::string& path);

 private:
  int readConfigured(const std::string& certificateFile, const std::string& keyFile);
  // Reads the installation's file, making it first when there is none.
  int readOrMakeInstallationFile();
  // A new key and a certificate it signs: 1, or 0 with the error recorded.
  int make();
  // The key and certificate as PEM text.
  int pemText(std::string* text);
  // Reads a key and a certificate from PEM text (both, or what `file` has).
  int readPem(const std::string& text, bool wantKey, bool wantCertificate, const std::string& file);
  int failed(const std::string& file, const std::string& reason);

  const tOpenSSLCalls* const m_calls;
  evp_pkey_st* m_key = nullptr;
  x509_st* m_certificate = nullptr;
  std::string m_file;
};

#endif  // SERVER_IDENTITY_H
