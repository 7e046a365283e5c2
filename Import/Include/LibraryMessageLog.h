// The log of what the libraries and programs that filters run say about
// the files they read (a PDF library's syntax errors, a renderer's
// complaints): text that must never reach the standard error of the tool
// or server the filter runs in, kept for the administrator in a file of
// the logs folder, one line a message: "<local date and time> <file>:
// <message>".
//
// Each line is appended with one write to the file opened for appending
// as every log is (ofiOpenLogDescriptor: a private regular file, no link
// followed), so the lines of several threads and processes stay whole. A file that
// has grown past kLibraryMessageLogLimit bytes is renamed with ".old"
// added (replacing the one before) ahead of the next line, which keeps a
// log and its predecessor within twice that size. Compiled into the
// filters that run such libraries (the LibraryMessageLog object library of
// Import/src).

#ifndef LIBRARY_MESSAGE_LOG_H
#define LIBRARY_MESSAGE_LOG_H

#include <string>

#include "OrvanTypes.h"

class CXString;
class IAssetAccess;

inline constexpr u64 kLibraryMessageLogLimit = u64(1) << 20;
// The longest message kept; the rest of a longer one is dropped.
inline constexpr size_t kLibraryMessageMaxLength = 1000;

// Appends `message` about the file `subject` to the log file at `path`:
// line ends and other control characters of either become blanks. 1, or 0
// when the line could not be written (the caller has nothing else to do
// about it).
int appendLibraryMessage(const std::string& path, const CXString& subject, const std::string& message);

// appendLibraryMessage into `logName` ("PdfImport.log") in the logs folder.
int logLibraryMessage(const char* logName, const CXString& subject, const std::string& message);

// How a log names the file of `asset`: its path when it is a file of the
// file system (itself or the original of a multi-type asset), else its
// name in its container; empty when it has neither.
CXString libraryMessageSubject(IAssetAccess* asset);

#endif  // LIBRARY_MESSAGE_LOG_H
