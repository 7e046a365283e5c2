// The server's key and certificate (ServerIdentity.h).

#include "transport/ServerIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "CXString.h"
#include "OrvanComponentsErrors.h"
#include "oslSystemLog.h"
#include "ospAppFolders.h"
#include "transport/TlsSession.h"
#include "transport/TransportPreferences.h"
#include "transport/opensslLibraries.h"
#include "uerErrors.h"

namespace {

constexpr char kIdentityFileName[] = "/server-identity.pem";
constexpr long kSecondsPerDay = 86400;
constexpr long kValidDays = 100 * 365;
constexpr int kIdentityEventText = 284;  // "%s"

// The whole file, or false.
bool readWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return !in.bad();
}

// Writes `text` to a new file beside `path`, mode 0600, and links it in as
// `path` unless a file is there already (which then wins). Whether `path`
// exists afterwards.
bool publishOnce(const std::string& path, const std::string& text) {
  const std::string fresh = path + ".new." + std::to_string(getpid());
  const int file = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return false;
  bool written = true;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t count = write(file, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    done += written ? size_t(count) : 0;
  }
  written = fsync(file) == 0 && written;
  close(file);
  const bool linked = written && (link(fresh.c_str(), path.c_str()) == 0 || errno == EEXIST);
  unlink(fresh.c_str());
  return linked;
}

void reportIdentityEvent(unsigned severity, const std::string& text) {
  CXString line(text.c_str());
  oslReportEvent(severity, kIdentityEventText, &line, nullptr);
}

}  // namespace

CServerIdentity::~CServerIdentity() {
  if (m_key) m_calls->EVP_PKEY_free(m_key);
  if (m_certificate) m_calls->X509_free(m_certificate);
}

std::string CServerIdentity::installationFile() { return std::string(ospGetConfDir()) + kIdentityFileName; }

int CServerIdentity::failed(const std::string& file, const std::string& reason) {
  CXString text((file + ": " + reason).c_str());
  return uerNoErrorParam(kcomsErrServerIdentity, &text);
}

int CServerIdentity::load() {
  m_calls->ERR_clear_error();
  const std::string certificateFile = transportServerCertificateFile().getUTF8String();
  if (!certificateFile.empty()) {
    const std::string keyFile = transportServerPrivateKeyFile().getUTF8String();
    return readConfigured(certificateFile, keyFile.empty() ? certificateFile : keyFile);
  }
  return readOrMakeInstallationFile();
}

int CServerIdentity::readConfigured(const std::string& certificateFile, const std::string& keyFile) {
  std::string certificateText, keyText;
  if (!readWhole(certificateFile, &certificateText)) return failed(certificateFile, std::strerror(errno));
  if (!readWhole(keyFile, &keyText)) return failed(keyFile, std::strerror(errno));
  m_file = certificateFile;
  return readPem(certificateText, false, true, certificateFile) && readPem(keyText, true, false, keyFile);
}

int CServerIdentity::writeNew(const std::string& path) {
  std::string made;
  if (!make() || !pemText(&made)) return 0;
  if (!publishOnce(path, made)) return failed(path, std::strerror(errno));
  m_file = path;
  return 1;
}

int CServerIdentity::readOrMakeInstallationFile() {
  const std::string file = installationFile();
  std::string text;
  if (!readWhole(file, &text)) {
    // Made once for the installation; another server starting at the same
    // time may have written it first, and then its file is read.
    int written = 0;
    {
      CuerSilentScope keptForThisProcessOnly;
      written = writeNew(file);
    }
    if (!written) {
      if (!m_key || !m_certificate) return failed(file, "no identity can be made");
      reportIdentityEvent(koslWarning, "The server's certificate cannot be kept in " + file + " (" +
                                           std::strerror(errno) +
                                           "): clients will see a new one when the server starts again");
      return 1;
    }
    m_calls->EVP_PKEY_free(m_key);
    m_calls->X509_free(m_certificate);
    m_key = nullptr;
    m_certificate = nullptr;
    if (!readWhole(file, &text)) return failed(file, std::strerror(errno));
  }
  m_file = file;
  return readPem(text, true, true, file);
}

int CServerIdentity::readPem(const std::string& text, bool wantKey, bool wantCertificate, const std::string& file) {
  // Each reader gets the text afresh: PEM readers skip what is not theirs,
  // so one file may hold both, in either order.
  auto read = [&](auto reader) {
    BIO* const bytes = m_calls->BIO_new_mem_buf(text.data(), int(text.size()));
    auto* const got = bytes ? reader(bytes) : nullptr;
    if (bytes) m_calls->BIO_free(bytes);
    return got;
  };
  if (wantCertificate) {
    m_certificate = read([&](BIO* bytes) { return m_calls->PEM_read_bio_X509(bytes, nullptr, nullptr, nullptr); });
    if (!m_certificate) return failed(file, tlsLibraryReason(m_calls, "no certificate"));
  }
  if (wantKey) {
    m_key = read([&](BIO* bytes) { return m_calls->PEM_read_bio_PrivateKey(bytes, nullptr, nullptr, nullptr); });
    if (!m_key) return failed(file, tlsLibraryReason(m_calls, "no private key"));
  }
  return 1;
}

int CServerIdentity::make() {
  const std::string what = "a new server identity";
  m_key = m_calls->EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  m_certificate = m_key ? m_calls->X509_new() : nullptr;
  if (!m_certificate) return failed(what, tlsLibraryReason(m_calls, "no key"));
  int64_t serial = 0;
  if (m_calls->RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1) {
    return failed(what, tlsLibraryReason(m_calls, "no random bytes"));
  }
  serial &= INT64_MAX;
  char host[256] = "Velmora server";
  gethostname(host, sizeof host - 1);
  X509_NAME* const name = m_calls->X509_get_subject_name(m_certificate);
  const bool made = m_calls->X509_set_version(m_certificate, 2) == 1 &&
                    m_calls->ASN1_INTEGER_set_int64(m_calls->X509_get_serialNumber(m_certificate), serial | 1) == 1 &&
                    m_calls->X509_gmtime_adj(m_calls->X509_getm_notBefore(m_certificate), -kSecondsPerDay) &&
                    m_calls->X509_gmtime_adj(m_calls->X509_getm_notAfter(m_certificate), kValidDays * kSecondsPerDay) &&
                    m_calls->X509_set_pubkey(m_certificate, m_key) == 1 &&
                    m_calls->X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                                        reinterpret_cast<const unsigned char*>(host), -1, -1, 0) == 1 &&
                    m_calls->X509_set_issuer_name(m_certificate, name) == 1 &&
                    m_calls->X509_sign(m_certificate, m_key, m_calls->EVP_sha256()) > 0;
  return made ? 1 : failed(what, tlsLibraryReason(m_calls, "the certificate cannot be signed"));
}

int CServerIdentity::pemText(std::string* text) {
  BIO* const bytes = m_calls->BIO_new(m_calls->BIO_s_mem());
  const bool written = bytes &&
                       m_calls->PEM_write_bio_PrivateKey(bytes, m_key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
                       m_calls->PEM_write_bio_X509(bytes, m_certificate) == 1;
  if (written) {
    char* data = nullptr;
    const long size = m_calls->BIO_ctrl(bytes, BIO_CTRL_INFO, 0, &data);
    text->assign(data, size_t(size));
  }
  if (bytes) m_calls->BIO_free(bytes);
  return written ? 1 : failed("a new server identity", tlsLibraryReason(m_calls, "it cannot be written"));
}
