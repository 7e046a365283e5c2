// The bytes of a PDF file read whole into memory for poppler, shared by
// the documents open on the same file.
//
// Poppler reads a file it opens by its path 256 bytes a system call, for
// every object it fetches and every stream it decodes: the fonts of each
// page drawn and each page's text read again, so that a document's pages
// cost thousands of reads. A file of at most kPdfMostFileBytes is read
// once instead, and poppler reads memory. The documents open on one file
// (its record's, and those of its pages read on several threads at once)
// share one copy, which goes with the last of them; a file changed
// meanwhile (another size or modification time) is another file. The
// copies held at once are bounded in bytes; a file beyond that is read by
// poppler as before.

#ifndef PDF_IMPORT_PDF_FILE_BYTES_H
#define PDF_IMPORT_PDF_FILE_BYTES_H

#include <memory>
#include <string>
#include <vector>

#include "OrvanTypes.h"

// The largest file read whole, and the most bytes all copies held at once
// may take: the documents open at once across the cataloging threads must
// not lift the process's memory by a file each.
inline constexpr u64 kPdfMostFileBytes = u64(8) << 20;
inline constexpr u64 kPdfMostHeldBytes = u64(24) << 20;

using tPdfFileBytes = std::shared_ptr<const std::vector<char>>;

// The bytes of the regular file at `path`, shared with every caller that
// still holds those of the same file unchanged; null when the file is
// larger than kPdfMostFileBytes, when its copy would take the copies held
// past kPdfMostHeldBytes, when it is empty, no regular file, cannot be read
// whole, or memory runs out (the caller then lets poppler read the file).
// Safe from several threads: those asking for one file at once share one
// copy, and those asking for several files at once stay within the bound.
tPdfFileBytes pdfFileBytes(const std::string& path);

#endif  // PDF_IMPORT_PDF_FILE_BYTES_H
