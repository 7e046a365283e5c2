// The creation date of a PostScript document's "%%CreationDate:" comment,
// which the Document Structuring Conventions leave as free text: the forms
// the writers of such files use are read (PDF's "D:20221020000942Z",
// ISO 8601 "2022-10-20T00:09:42+02:00", C's "Thu Oct 20 00:09:42 2022"
// with or without its weekday, and those of them with a time zone name of
// UTC or GMT). A date without a time zone is taken as UTC, as the catalog
// keeps dates.

#ifndef EPS_DSC_DATE_H
#define EPS_DSC_DATE_H

#include <string>

#include "OrvanTypes.h"

// The date `text` names in seconds since 1970 UTC: false for text of no
// form read, and for dates before 1970 or beyond the unsigned 32-bit
// seconds the catalog keeps.
bool dscDateSeconds(const std::string& text, u32* seconds);

#endif  // EPS_DSC_DATE_H
