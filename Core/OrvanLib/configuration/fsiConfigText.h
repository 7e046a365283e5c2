// Text functions shared by the readers of the file-sharing configuration
// files ("FileSharing.info", the HELIOS files and the Samba files): reading a
// file whole, the common line rules, cutting fields off a line, and a few
// helpers on volume entries. Not exported.

#ifndef FSI_CONFIG_TEXT_H
#define FSI_CONFIG_TEXT_H

#include <cstddef>
#include <string>

#include "CXString.h"
#include "OrvanTypes.h"

struct tVolConfig;

// Cuts a token off the front of `text` at the first character that is one of
// `separators`, writing a NUL there: *token is `text`, *rest the text after
// the separator, or null when no separator follows. A token that begins with
// a double or single quote runs to the matching closing quote (separators
// inside included, the quotes kept) before the separator is looked for.
void splitString(char* text, const char* separators, char** token, char** rest);
// Removes leading and trailing spaces and tabs, in place.
void trimString(char* text);
// Removes leading and trailing double and single quotes, in place.
void trimStringQuotes(char* text);
// Finds the first occurrence of `key` anywhere in the file `path`, skips the
// spaces and tabs after it and copies the rest of that line (up to a line
// feed or carriage return, at most `size` - 1 bytes) into `value`, NUL-
// terminated. 0 when the file cannot be read, is empty or lacks the key.
// REQUIRES: size >= 1.
int readValueFromFile(const char* path, const char* key, char* value, unsigned long size);
// Creates a new empty file "Orvan" + six random characters, mode 0600, in the
// temporary folder of the platform record (osFileSharingPlatform.h) and
// hands out its path (at most `size` - 1 bytes). 0 when it cannot be made
// or the path does not fit (error of the file layer).
int createTempFile(char* path, unsigned long size);
// Appends "/" to the entry's volume path when it does not end with one and
// there is room.
void assurePathEndingSlash(tVolConfig* entry);

// The file's bytes into *bytes; false when it cannot be opened or read to
// its end.
bool fsiReadFile(const std::string& path, std::string* bytes);
// The file's modification time (seconds since 1970); false when the file
// cannot be examined.
bool fsiModificationTime(const std::string& path, u32* time);
// Whether `path` names an existing folder (symbolic links followed).
bool fsiIsFolder(const std::string& path);
// `text` encoded in `encoding` into *bytes; false when the encoding is not
// listed or the text cannot be converted (error 2).
bool fsiEncode(const CXString& text, tMultiByteEncoding encoding, std::string* bytes);
// Copies at most `width` - 1 bytes of `value` into the field, NUL-terminated.
void fsiCopyField(char* field, size_t width, const char* value);

// Calls `visit(char* line)` for each line of `text` that counts: the text is
// split at line feeds and carriage returns (NULs are written into it), each
// line is trimmed of spaces and tabs, and empty lines and lines beginning
// with "#" or ";" are skipped.
template <class Visit>
void fsiForEachLine(std::string* text, Visit visit) {
  for (char& c : *text) {
    if (c == '\n' || c == '\r') c = 0;
  }
  text->push_back(0);
  for (size_t start = 0; start + 1 < text->size();) {
    char* line = text->data() + start;
    start += std::char_traits<char>::length(line) + 1;
    trimString(line);
    if (*line && *line != '#' && *line != ';') visit(line);
  }
}

#endif  // FSI_CONFIG_TEXT_H
