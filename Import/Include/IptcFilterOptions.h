// The module options of the IPTC filter (Filters/IptcImport), for the
// deliverables that set them.

#ifndef IPTC_FILTER_OPTIONS_H
#define IPTC_FILTER_OPTIONS_H

#include "OrvanGUID.h"

// {B034E8A7-53DE-4ADB-9E0A-77442756945B}: the text encoding of the records'
// text datasets, an integer tMultiByteEncoding (CXString.h); without a
// value UTF-8.
inline constexpr _GUID OID_IPTC_ENCODING = {
    0xB034E8A7, 0x53DE, 0x4ADB, {0x9E, 0x0A, 0x77, 0x44, 0x27, 0x56, 0x94, 0x5B}};

#endif  // IPTC_FILTER_OPTIONS_H
