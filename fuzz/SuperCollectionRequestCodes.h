// The codes that the multi-catalog collection's request fuzzer
// (super_collection_request_fuzzer.cpp) sends, by the index its input
// gives, and that its seeds (seed_corpora.cpp) name by that index: every
// code of the sink's table, the closing ones among them, one nobody
// serves and the peer-gone code, which may come in the middle of a run.

#ifndef VELMORA_FUZZ_SUPER_COLLECTION_REQUEST_CODES_H
#define VELMORA_FUZZ_SUPER_COLLECTION_REQUEST_CODES_H

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "IMessageSink.h"
#include "multicatalog/SuperCollectionPacks.h"

// Ties a request code to its position in a fixed list, so that one byte can stand for a whole
// code. The array sets the numbering, and the lookup template below turns a code back into its
// position by searching whichever array it is handed; the wrapper after it binds that search to
// this array. Order is therefore part of the input format: inserting, removing or moving an entry
// shifts the ones behind it, and an input saved earlier then selects other codes. An entry added
// at the end leaves the existing positions as they are.
inline constexpr unsigned kSuperCollectionRequestCodes[] = {kscAddCatalog,
                                                            kscRemoveCatalog,
                                                            kscClose,
                                                            kscListenerList,
                                                            kscMakeEmpty,
                                                            kscCloneItems,
                                                            kscInit3,
                                                            kscSetFlag,
                                                            kscGetFlag,
                                                            kscCount,
                                                            kscCountTotal,
                                                            kscGetIdentifiers,
                                                            kscGetPosition,
                                                            kscAddItem,
                                                            kscAddItems,
                                                            kscRemoveItem,
                                                            kscRemoveItems,
                                                            kscMoveItem,
                                                            kscFindAll,
                                                            kscFind,
                                                            kscFilter,
                                                            kscSetSorting,
                                                            kscGetSorting,
                                                            kscSetDirection,
                                                            kscGetDirection,
                                                            kscSetFreesorted,
                                                            kscIsSuper,
                                                            kscCountFields,
                                                            kscFieldAtIndex,
                                                            kscFieldType,
                                                            kscFieldSortable,
                                                            kscFieldName,
                                                            kscFieldDescriptions,
                                                            kscHasMoreFields,
                                                            kscFieldValues,
                                                            kscDailyStatistics,
                                                            kscFieldsWithStatistics,
                                                            kscFieldStatistics,
                                                            kscSave,
                                                            kscLoad,
                                                            kscLoadForServer,
                                                            kscWriteCollectionFile,
                                                            kscDeleteCollectionFile,
                                                            "Nope"_4cc,
                                                            kmsgPeerGone};

// The index of `code` in `codes`.
template <size_t size>
unsigned char superCollectionCodeIndex(const unsigned (&codes)[size], unsigned code) {
  // The distance from the start of the array to the first match is the index, so a code listed
  // twice would give its earlier position. A code that is not in the list gives the array's size,
  // one past the last valid index, with no error: 45 for the request list. The result has to fit
  // one byte, which holds while a list has at most 255 entries; beyond that the cast would wrap.
  // The size is deduced from the array reference, so a plain pointer does not compile here.
  return static_cast<unsigned char>(std::find(std::begin(codes), std::end(codes), code) - std::begin(codes));
}

// The index of `code` in the request list.
inline unsigned char superCollectionRequestIndex(unsigned code) {
  // An index has meaning only with the list it came from: kscCount is 9 here but 0 in
  // kSuperCollectionReplyCodes, and kscRemoveCatalog is 1 here but 16 there.
  return superCollectionCodeIndex(kSuperCollectionRequestCodes, code);
}

#endif  // VELMORA_FUZZ_SUPER_COLLECTION_REQUEST_CODES_H
