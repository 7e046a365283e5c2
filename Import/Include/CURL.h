// CURL: the parsed form of an "ftp" or "http" URL, the address of every
// asset of the URL store: login, host, port, the decoded folder names, the
// file name, query and fragment. The sessions take host, port, login and
// path from it, the connectors and pools compare and copy it, the store
// layer walks its folders.
//
// Every operation that changes the login, the folders or the file name
// rebuilds the full path and the URL text before it returns. A failed parse
// records nothing: callers test isValid() and call getError(), which turns
// the stored code into a recorded error of the calling module.
//
// Shared through PtrReference (CAtomicRefCounted); a URL itself is used by
// one thread at a time.

#ifndef C_URL_H
#define C_URL_H

#include "CAtomicRefCounted.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

enum tURLProtocol : int32 {
  kURLProtocolFTP = 1,
  kURLProtocolHTTP = 2,
  kURLProtocolUnsupported = 10,  // a scheme that is neither
  kURLProtocolNone = 11,         // no scheme (the initial value)
};

enum tURLError : int32 {
  kURLErrorNoScheme = 1,  // no "://" in the text
  kURLErrorUnsupportedScheme = 2,
  kURLErrorNotParsed = 3,  // the initial value
  kURLErrorNoHost = 5,
};

// What a URL names. A path whose last element has no trailing "/" may name
// a file or a folder until the server tells (kFileTypeUnknown).
enum tFileType : int32 {
  kFileTypeFolder = 0,
  kFileTypeFile = 1,
  kFileTypeLink = 2,
  kFileTypeUnknown = 3,
};

// The name encoding the sessions use unless a server asks for another
// (UTF-8), and the one the FTP session switches to for Windows servers.
constexpr tMultiByteEncoding kURLDefaultEncoding = 20200;
constexpr tMultiByteEncoding kURLWindowsEncoding = 11252;

// This module's error numbers for URLs (their texts are in the module's
// resources).
constexpr int kURLErrNoHost = 16;
constexpr int kURLErrNoScheme = 17;
constexpr int kURLErrUnsupportedScheme = 18;
constexpr int kURLErrInvalid = 15;
constexpr int kURLErrBadParameter = 51012;

class CURL : public CAtomicRefCounted {
 public:
  // An empty URL in the initial state (see resetURL).
  CURL();
  // Resets, parses `url` (isValid() gives the result), sets the name
  // encoding and holds `options` (may be null) with a reference.
  CURL(IOptions* options, const CXString& url, tMultiByteEncoding encoding = kURLDefaultEncoding);
  // Copies every field, folders included, with a count of its own.
  CURL(const CURL& other);
  CURL& operator=(const CURL& other);
  // Resets, then parses.
  CURL& operator=(const CXString& url);

  // Parses into this URL without a reset; returns (and stores as the valid
  // flag) the parse result.
  int parseURL(const CXString& url);
  // A new copy in `out`; records error 1000 and returns 0 when memory runs
  // out.
  int dup(PtrReference<CURL>& out) const;
  // Empties every text and the folders, clears the flags, port 0, not
  // valid, protocol kURLProtocolNone, error kURLErrorNotParsed, file type
  // kFileTypeUnknown, encoding kURLDefaultEncoding. The options stay.
  void resetURL();

  // ---- Reading. The `display` flags give the stored texts unchanged.
  const CXString& getProtocol() const { return m_protocol; }
  tURLProtocol getProtocolType() const { return m_protocolType; }
  const CXString& getUsername() const { return m_user; }
  const CXString& getPassword() const { return m_password; }
  int hasUsername() const { return m_hasUser; }
  int hasPassword() const { return m_hasPassword; }
  int hasFilename() const { return m_hasFileName; }
  u16 getPort() const { return m_port; }
  tMultiByteEncoding getEncoding() const { return m_encoding; }
  int setEncoding(tMultiByteEncoding encoding);
  const CXString& getHostname(int display = 0) const;
  const CXString& getFilename(int display = 0) const;
  // "/", each folder followed by "/", then the file name.
  const CXString& getPath(int display = 0) const;
  const CXString& getQuery() const { return m_query; }
  const CXString& getFragment() const { return m_fragment; }
  int isValid() const { return m_valid; }
  tFileType getFileType() const { return m_fileType; }

  // Protocol, "://", [user][":" password or "*****" when `masked`]["@"],
  // host, ":" and the port, which is always written.
  CXString getLogin(int masked) const;
  // getLogin(masked) and the full path (percent-encoded for HTTP), with
  // `withQuery` also "?query" and "#fragment" when not empty.
  CXString getURL(int masked, int display, int withQuery) const;
  CXString getEncodedPath() const;
  // The CRC-32 of getURL(1, 0, 0): an identifier of the URL that neither
  // the password nor query and fragment change.
  u32 getCRC32() const;

  // The number of folders, plus 2 (protocol and host) with `withRoot`.
  u32 getNbSubPath(int withRoot) const;
  // With `withRoot`, index 0 is the protocol and "://", 1 the host, 2 on
  // the folders from the top; without, the folders from the top. 0 for an
  // index not below getNbSubPath(withRoot).
  int getFolder(u32 index, CXString& out, int withRoot, int display = 0) const;
  // The path of an ancestor counted from the bottom: index 0 joins all
  // folders with "/", 1 all but the last, and so on. With `withRoot` the
  // protocol, "://" and host come first (and "/" when a folder remains),
  // the last index giving the protocol and "://" alone. 0 for an index not
  // below getNbSubPath(withRoot), except that a URL without folders gives
  // 1 and an empty text for every index without the root.
  int getSubPath(u32 index, CXString& out, int withRoot, int display = 0) const;
  // "/", the folders joined with "/", and a final "/".
  CXString getRootPath(int display = 0) const;
  // Records this module's error for the stored code; returns 0.
  int getError() const;
  // 1 and the options with a new reference; 0 when the URL holds none.
  int getIOptions(IOptions** out) const;
  // No URL can show a user interface on this platform: always 0.
  int canShowUI() const { return 0; }

  // Equal full paths, host names, ports and user names (exact); protocol,
  // password, query and fragment are not compared.
  friend bool operator==(const CURL& a, const CURL& b);

  // ---- Changing; each returns the rebuild's result, 1, unless stated.
  // Empties the folders, then parses `path` as the path of a URL.
  int setPath(const CXString& path);
  // Makes the file name, if any, the last folder; then kFileTypeFolder
  // appends `name` as a folder, the other types make it the file name of
  // that type. Another type records error 51012, changes nothing and
  // returns 0. The last argument has no effect.
  int append(const CXString& name, tFileType type, int unused = 0);
  // From kFileTypeUnknown to kFileTypeFolder the file name becomes the last
  // folder (getFilename() still gives its text); any other change only
  // stores the type.
  int setFileType(tFileType type);
  int removeFileName();
  int setUsername(const CXString& user);
  int setPassword(const CXString& password);
  int setLogin(const CXString& user, const CXString& password);
  int clearPassword();
  // Stores the code and clears the valid flag.
  void setError(tURLError error);

  // The password of the anonymous FTP login, a setting of the URL store
  // (an e-mail-form text); safe on any thread.
  static CXString getAnonymousPassword();
  static void setAnonymousPassword(const CXString& password);

 private:
  friend class CURLParser;

  void copyFrom(const CURL& other);
  int rebuildURL();
  CXString joinFolders(u32 count) const;

  CXString m_url;  // getLogin(0) and the full path, as last rebuilt
  CXString m_user;
  int32 m_hasUser = 0;
  CXString m_password;
  int32 m_hasPassword = 0;
  CXString m_host;  // always lower case
  u16 m_port = 0;
  CXString m_fileName;
  int32 m_hasFileName = 0;
  CXString m_fullPath;
  CXString m_protocol;
  tURLProtocol m_protocolType = kURLProtocolNone;
  int32 m_valid = 0;
  tURLError m_error = kURLErrorNotParsed;
  tFileType m_fileType = kFileTypeUnknown;
  CListOf<CXString> m_folders;  // decoded, from the top down
  tMultiByteEncoding m_encoding = kURLDefaultEncoding;
  CXString m_query;
  CXString m_fragment;
  CInterfacePtr<IOptions> m_options;
};

#endif  // C_URL_H
