// CFileInfo: what the URL store knows of one remote file or folder: its
// URL (whose file type is the entry's), sizes, dates, the HTTP content
// headers, the entries of a folder listing, the login used for it, its
// WebDAV lock and the flags of its data and versions. The FTP and HTTP
// sessions and their parsers fill it, the connectors pass it between the
// layers, and the asset objects of the URL store read it.
//
// Shared through PtrReference; an object has no lock of its own: one
// request fills it at a time.

#ifndef C_FILE_INFO_H
#define C_FILE_INFO_H

#include "CAtomicRefCounted.h"
#include "CAuthInfo.h"
#include "CListOf.h"
#include "CLockInfo.h"
#include "CURL.h"
#include "CXString.h"
#include "PtrReference.h"

class CFileInfo : public CAtomicRefCounted {
 public:
  // Modification identifier "0", size 0, modification and creation dates
  // now, no expiration, data complete, no versioning; takes `url`. A URL
  // with a user name gives a login record of type kAuthFromURL; when that
  // cannot be allocated, error 1000 is recorded and there is none.
  explicit CFileInfo(const PtrReference<CURL>& url);
  // A deep copy: a URL, login record and listing entries of its own; no
  // lock information. A piece that cannot be allocated records error 1000
  // and stays empty.
  CFileInfo(const CFileInfo& other);
  CFileInfo& operator=(const CFileInfo&) = delete;

  const PtrReference<CURL>& getURL() const { return m_url; }
  // Takes `url` and, as the constructor, makes a login record of it or
  // drops the one held; 0 with error 1000 when that allocation fails.
  int setURL(const PtrReference<CURL>& url);

  u64 getDataSize() const { return m_dataSize; }
  int setSize(const u64& size);
  // Seconds since 1970.
  u32 getModificationDate() const { return m_modificationDate; }
  int setModificationDate(u32 date);
  u32 getCreationDate() const { return m_creationDate; }
  int setCreationDate(u32 date);
  // The HTTP "Expires" header; 0 when there was none.
  u32 getExpirationDate() const { return m_expirationDate; }
  int setExpirationDate(u32 date);
  // The value as a signed decimal ("%d"), so that values of 2^31 and above
  // read as negative numbers, as stored identifiers have them.
  const CXString& getModificationID() const { return m_modificationID; }
  int setModificationID(u32 id);

  const CXString& getContentType() const { return m_contentType; }
  int setContentType(const CXString& value);
  const CXString& getContentEncoding() const { return m_contentEncoding; }
  int setContentEncoding(const CXString& value);
  const CXString& getContentLanguage() const { return m_contentLanguage; }
  int setContentLanguage(const CXString& value);
  const CXString& getContentMD5() const { return m_contentMD5; }
  int setContentMD5(const CXString& value);

  // The version information of a check-in.
  const CXString& getUsername() const { return m_userName; }
  int setUsername(const CXString& user);
  const CXString& getComment() const { return m_comment; }
  int setComment(const CXString& comment);
  u32 getVersion() const { return m_version; }
  int setVersion(u32 version);

  // Cleared while a cancelled download left the data incomplete.
  int isDataComplete() const { return m_dataComplete; }
  int setDataComplete(int complete);
  // Set once a PROPFIND on the URL succeeded.
  int hasVersioning() const { return m_versioning; }
  int setVersioning(int versioning);

  // The target of a link entry; `relative` 1 when it does not start with
  // "/".
  int getLinkName(CXString& out, int* relative) const;
  int setLinkName(const CXString& name);

  const CXString& getFileName(int display = 0) const;
  // The lower-cased text after the last "." of the file name, cut before
  // the first character that is no ASCII letter or digit ("x.jpg;1" gives
  // jpg); empty without ".". At most 1023 bytes of the name are examined.
  CXString getFileNameExtension(int display = 0) const;

  // The login record, its user name and password first refreshed from the
  // URL's; null when there is none.
  PtrReference<CAuthInfo> getAuthInfo();
  // Holds `auth`; a record puts its login into the URL (CURL::setLogin's
  // result), none gives 0.
  int setAuthInfo(const PtrReference<CAuthInfo>& auth);
  // The Authorization value the login record gives for a request of
  // `method` on `uri` (the request line's path); empty without a record.
  // Defined with the HTTP session (HTTPSession.cpp), its only user.
  CXString getAuthorization(const char* method, const char* uri);

  const PtrReference<CLockInfo>& getLockInfo() const { return m_lockInfo; }
  void setLockInfo(const PtrReference<CLockInfo>& lock) { m_lockInfo = lock; }

  // The entries of a folder listing, in the order of the listing.
  int getNbRelatedAssets(u32* count) const;
  // 0 for an index not below the count.
  int getIndFileInfo(u32 index, PtrReference<CFileInfo>& out) const;
  int addRelatedAsset(const PtrReference<CFileInfo>& entry);
  // Later entries move up.
  int removeIndFileInfo(u32 index);

 private:
  // The login record of `m_url`, or none when it has no user name.
  int takeLoginOfURL();

  PtrReference<CURL> m_url;
  CXString m_modificationID{"0"};
  CXString m_linkName;
  u32 m_modificationDate;
  u32 m_expirationDate = 0;
  u32 m_creationDate;
  u64 m_dataSize = 0;
  CListOf<PtrReference<CFileInfo>> m_related;
  CXString m_contentType;
  CXString m_contentEncoding;
  CXString m_contentLanguage;
  CXString m_contentMD5;
  int32 m_dataComplete = 1;
  PtrReference<CAuthInfo> m_authInfo;
  int32 m_versioning = 0;
  u32 m_version = 0;
  CXString m_userName;
  CXString m_comment;
  PtrReference<CLockInfo> m_lockInfo;
};

#endif  // C_FILE_INFO_H
