// The filter plug-ins of the filter manager's tests (FilterMgrTestFilters.cpp),
// one library that a test places in its "Filters" folder, each built on the
// filter base class:
// - Magic and Magic Too recognise a file by its first four bytes, "MAGC",
//   and set kMagicField to their name on reading and writing; reading a file
//   that starts with "STOP" raises the user-cancel error and answers
//   0x80000001; their preview
//   of such a file is their name (a static text the caller does not free);
//   each has the formats "mgc" (type "MAGC") and "mgp" ("MAGP", with a
//   priority);
// - Refusing ("ref", "REFU") never recognises a file and answers 0x80000001
//   on writing; its setup dialog reports a change;
// - Throwing ("thr", "THRW") throws from every read and write; its setup
//   dialog adds a second format ("th2") and reports a change;
// - the generic filter, registered as CLSID_ConfigurableImport, declares no
//   format and fills kMagicField with "generic" for any file; its setup
//   dialog for a new format reports a change.
// A format's name in language L is "<filter> <extension> L<L> #<n>", n
// counting that filter's name requests in L, so that a caller sees how
// often it asked.

#ifndef VELMORACOMPONENTS_TESTS_FILTER_MGR_TEST_FILTERS_H
#define VELMORACOMPONENTS_TESTS_FILTER_MGR_TEST_FILTERS_H

#include "OrvanGUID.h"

constexpr _GUID filterMgrTestFilterID(u32 first) {
  return {first, 0x3F0C, 0x4B6A, {0x8E, 0x21, 0x5A, 0x77, 0x0C, 0x94, 0xD3, 0x1E}};
}
inline constexpr _GUID kMagicFilter = filterMgrTestFilterID(0x53000001);
inline constexpr _GUID kMagicTooFilter = filterMgrTestFilterID(0x53000002);
inline constexpr _GUID kRefusingFilter = filterMgrTestFilterID(0x53000003);
inline constexpr _GUID kThrowingFilter = filterMgrTestFilterID(0x53000004);

// The one field the test filters fill.
inline constexpr _GUID kMagicField = filterMgrTestFilterID(0x530000F1);

#endif  // VELMORACOMPONENTS_TESTS_FILTER_MGR_TEST_FILTERS_H
