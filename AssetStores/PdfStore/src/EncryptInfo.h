// CEncryptInfo: the content of a PDF document's encryption dictionary with
// its crypt filters, and the reading of that dictionary by the document
// reader's dictionary callbacks.
//
// The document reader reads the dictionary once, when the trailer names
// /Encrypt (readEncryptionDict below), and then decrypts what it reads
// through the filters found here by name: strings with StrF, streams with
// StmF, embedded files with EFF. A filter decrypts only once its password
// check succeeded; a document whose check failed opens, and its strings and
// streams are passed on as stored. Strings of the encryption dictionary
// itself are never decrypted.

#ifndef ENCRYPT_INFO_H
#define ENCRYPT_INFO_H

#include "CryptFilter.h"
#include "PDFText.h"
#include "XRef.h"

class CEncryptInfo {
 public:
  CEncryptInfo() { reset(); }
  CEncryptInfo(const CEncryptInfo&) = delete;
  CEncryptInfo& operator=(const CEncryptInfo&) = delete;
  virtual ~CEncryptInfo() = default;

  // StmF and StrF "Identity", every other name and string empty, P 0, R 2,
  // V 1, EncryptMetadata false, no filters.
  virtual void reset();
  // A copy of the first filter named `name` byte for byte into `out` (may
  // be null); 0 when there is none.
  virtual int findCryptFilter(const CPDFText& name, CCryptFilter* out) const;
  virtual void removeAllCryptFilters();
  // Appends a copy; 0 when memory runs out.
  virtual int appendCryptFilter(const CCryptFilter* filter);
  // The empty user password on every filter that has not accepted one; the
  // results stay in the list. Always 1.
  virtual int checkPassword(const CXRefTrailer& trailer);

  // The filter that decrypts strings: StrF, when it exists and accepted
  // its password; 0 otherwise (the strings stay as stored).
  int findStringFilter(CCryptFilter* out) const;
  // Whether streams of /Type `type` are encrypted: never "XRef", and
  // "Metadata" only with EncryptMetadata.
  bool isStreamEncrypted(const CPDFText& type) const;
  // The filter that decrypts a stream of /Type `type`: none for the
  // streams that are not encrypted, EFF for "EmbeddedFile" (StmF when EFF
  // is empty), StmF otherwise; only one that accepted its password.
  int findStreamFilter(const CPDFText& type, CCryptFilter* out) const;

  CPDFText m_filter;
  CPDFText m_subFilter;
  CPDFText m_stmF;
  CPDFText m_strF;
  CPDFText m_eff;
  CPDFText m_o;
  CPDFText m_u;
  CPDFText m_oe;
  CPDFText m_ue;
  CPDFText m_perms;
  int32 m_p = 0;
  int32 m_r = 2;
  int32 m_v = 1;
  bool m_encryptMetadata = false;
  CCryptFilterList m_cryptFilters;

 private:
  int findAcceptedFilter(const CPDFText& name, CCryptFilter* out) const;
};

// The reader's context while it walks an encryption dictionary: the info
// being filled and the default filter that takes the dictionary's /Length.
struct tReadEncryptionRefCon {
  CEncryptInfo* info = nullptr;
  CCryptFilter defaultFilter;
};

// Stores a /Length value into `bits`: values below 40 count bytes; the
// result is kept only from 40 to 256 bits in whole bytes.
void pdfSetCryptKeyLength(int32 value, u32* bits);
// The end of the walk: EFF defaults to StmF for V 4 and 5, the default
// filter follows the /CF filters, and the empty user password is tried.
int pdfFinishEncryptionDict(tReadEncryptionRefCon* refcon, const CXRefTrailer& trailer);

// The readers of the encryption dictionary over a document `Doc` with the
// document reader's dictionary contract:
//   int gotoObject(const tPDFObjID&);
//   int parseDictionary(int (*)(const CPDFText& key, Doc*, void* refcon, bool* more), void* refcon);
//     (each callback runs with the cursor at the key's value; the walk skips
//     the value afterwards, and a callback that answers 0 fails the walk)
//   int readName(CPDFText*); int readByteString(bool decrypt, CPDFText*);
//   int readInt(int32*); int readIntBits(int32*); int readBool(bool*);
// The document's own readEncryptionDict(info) is readEncryptionDict(this,
// its trailer, info).
template <class Doc>
class CEncryptDictReader {
 public:
  // Goes to the trailer's /Encrypt object, fills `info` from it and checks
  // the empty user password. A dictionary that cannot be read leaves no
  // filter in `info` (nothing is decrypted) and answers 0.
  static int readEncryptionDict(Doc* doc, const CXRefTrailer& trailer, CEncryptInfo* info) {
    tReadEncryptionRefCon refcon;
    refcon.info = info;
    info->reset();
    info->m_encryptMetadata = true;
    if (!doc->gotoObject(trailer.m_encrypt) || !doc->parseDictionary(&readEncryptionProc, &refcon)) {
      info->removeAllCryptFilters();
      return 0;
    }
    return pdfFinishEncryptionDict(&refcon, trailer);
  }

  // One key of the encryption dictionary; unknown keys are skipped.
  static int readEncryptionProc(const CPDFText& key, Doc* doc, void* refcon, bool* more) {
    (void)more;
    auto* context = static_cast<tReadEncryptionRefCon*>(refcon);
    CEncryptInfo* info = context->info;
    if (CPDFText* name = nameField(key, info)) return doc->readName(name);
    if (CPDFText* text = stringField(key, info)) return doc->readByteString(false, text);
    if (key.equals("P")) return doc->readIntBits(&info->m_p);
    if (key.equals("R")) return doc->readInt(&info->m_r);
    if (key.equals("V")) return doc->readInt(&info->m_v);
    if (key.equals("EncryptMetadata")) return doc->readBool(&info->m_encryptMetadata);
    if (key.equals("Length")) return readKeyLength(doc, &context->defaultFilter);
    if (key.equals("CF")) {
      info->removeAllCryptFilters();
      return doc->parseDictionary(&readCryptFilterProc, info);
    }
    return 1;
  }

  // One entry of /CF: a filter named by the key, filled from its dictionary.
  static int readCryptFilterProc(const CPDFText& key, Doc* doc, void* refcon, bool* more) {
    (void)more;
    CCryptFilter filter;
    if (!doc->parseDictionary(&readCryptFilterEntryProc, &filter)) return 0;
    filter.m_name = key;
    return static_cast<CEncryptInfo*>(refcon)->appendCryptFilter(&filter);
  }

  // One key of a crypt filter's dictionary.
  static int readCryptFilterEntryProc(const CPDFText& key, Doc* doc, void* refcon, bool* more) {
    (void)more;
    auto* filter = static_cast<CCryptFilter*>(refcon);
    if (key.equals("CFM")) return doc->readName(&filter->m_method);
    if (key.equals("AuthEvent")) return doc->readName(&filter->m_authEvent);
    if (key.equals("Length")) return readKeyLength(doc, filter);
    return 1;
  }

 private:
  static CPDFText* nameField(const CPDFText& key, CEncryptInfo* info) {
    if (key.equals("Filter")) return &info->m_filter;
    if (key.equals("SubFilter")) return &info->m_subFilter;
    if (key.equals("StmF")) return &info->m_stmF;
    if (key.equals("StrF")) return &info->m_strF;
    if (key.equals("EFF")) return &info->m_eff;
    return nullptr;
  }
  static CPDFText* stringField(const CPDFText& key, CEncryptInfo* info) {
    if (key.equals("O")) return &info->m_o;
    if (key.equals("U")) return &info->m_u;
    if (key.equals("OE")) return &info->m_oe;
    if (key.equals("UE")) return &info->m_ue;
    if (key.equals("Perms")) return &info->m_perms;
    return nullptr;
  }
  static int readKeyLength(Doc* doc, CCryptFilter* filter) {
    int32 value = 0;
    if (!doc->readInt(&value)) return 0;
    pdfSetCryptKeyLength(value, &filter->m_keyBits);
    return 1;
  }
};

#endif  // ENCRYPT_INFO_H
