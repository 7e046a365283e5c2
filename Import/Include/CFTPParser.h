// CFTPParser: the reader of what an FTP server sends (RFC 959): reply
// lines, the quoted folder of a PWD reply, the address of a PASV reply and
// LIST listings in the Unix form (with the variant of classic Mac servers,
// which print "folder" in place of link count, owner and group) and the
// DOS form. Listings fill the remote file information: a folder's listing
// becomes one new CFileInfo per entry, added to the folder as a related
// asset; a file's listing fills the file's own size and date.
//
// Lines end in "\r\n" or a line feed; bytes after the last line end are
// not a line. Listing dates are read as local time, as servers print them.
// Errors of this module: 7 (a PWD reply without a quoted folder) and 14 (a
// listing line rejected, or an entry that cannot be built); a reply line
// that does not parse answers 0 without an error.

#ifndef C_FTP_PARSER_H
#define C_FTP_PARSER_H

#include <optional>
#include <string>

#include "CFileInfo.h"
#include "CSockInAddr.h"
#include "CStringParser.h"
#include "PtrReference.h"
#include "ommMemory.h"

constexpr unsigned kFTPErrNoQuotedPath = 7;
constexpr unsigned kFTPErrBadListing = 14;

class CFTPParser : public CStringParser {
 public:
  // The bytes of a memory handle (its whole size), locked while the parser
  // lives.
  explicit CFTPParser(unsigned char** handle);

  // The first line of the handle: `text` the whole line (without its end),
  // `code` its first three characters read as a number, `continued` 1 when
  // its fourth character is "-". 0 when the handle holds no complete line
  // or the line does not start with a number.
  static int parseFTPReply(unsigned char** handle, unsigned short* code, int* continued, CXString& text);
  // The text between the handle's first double quote and the next one;
  // error 7 without them.
  static int getPwd(unsigned char** handle, CXString& path);
  // The PASV reply's address: of the runs of decimal digits, the first (the
  // code) is skipped, the next four are the IPv4 address from its most
  // significant byte and the two after them the port (first * 256 +
  // second). 0 with fewer than seven numbers or a number that is no byte.
  static int getRemoteAddr(unsigned char** handle, PtrReference<CSockInAddr>& out);
  // A LIST reply for `info`: for a file (kFileTypeFile) the first entry
  // line fills it; otherwise every line is read until one fails, which
  // fails the listing. A URL of unknown type takes the type of the last
  // line. An empty listing succeeds.
  static int parseFTPList(unsigned char** handle, PtrReference<CFileInfo>& info);
  // The listing of a bare LIST in the current folder: for a folder every
  // line is an entry; for a file the lines holding the URL's file name are
  // tried in turn and the first that parses fills it (none: 0).
  static int parseFileList(unsigned char** handle, PtrReference<CFileInfo>& info);

  // What parseFTPList(info) found.
  enum tEntryResult : int { kEntryRejected = 0, kEntryRead = 1, kNoMoreLines = 2 };
  // Reads lines from the current one until one makes an entry (kEntryRead)
  // or none is left; "total" lines and the entries "." and ".." make none.
  // A rejected line records error 14. `type` gets the entry's type.
  tEntryResult parseFTPList(PtrReference<CFileInfo>& info, tFileType* type = nullptr);

  // The bytes of `text` in a name encoding, as servers list and read names
  // (UTF-8 when the encoding has no converter).
  static std::string bytesIn(const CXString& text, tMultiByteEncoding encoding);

  // Exactly 10 bytes: one of d l s p b c - and nine of r w x s t -.
  static int isUnixRights(CToken& token);
  // mm-dd-yy: month 1 to 12, day below 32, year below 100 (above 70 in the
  // 1900s, else the 2000s).
  static int isDosDate(CToken& token, unsigned char* day, unsigned char* month, unsigned short* year);
  // hh:mmAM or hh:mmPM. The twelve o'clock hours read as the twelve-hour
  // clock does: 12:30AM is 00:30 and 12:30PM is 12:30.
  static int isDosTime(CToken& token, unsigned char* hour, unsigned char* minute);

 private:
  // One line into `info` (or into a new related entry of a folder): 1 with
  // *made set when an entry was read, 1 without for a line that makes none,
  // 0 for a rejected line (error 14).
  int parseEntryLine(CToken& line, PtrReference<CFileInfo>& info, int* made, tFileType* type);

  std::optional<CommHdlLock> m_handleLock;
};

#endif  // C_FTP_PARSER_H
