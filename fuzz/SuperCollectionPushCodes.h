// What the multi-catalog collection's push fuzzer
// (super_collection_push_fuzzer.cpp) delivers, by the index its input
// gives, and that its seeds (seed_corpora.cpp) name by that index: every
// push the server sink sends (the catalog event relays of older clients
// among them), the closing ones, one nobody sends; and the proxy's
// operations whose replies it reads. (Indexes by superCollectionCodeIndex
// of SuperCollectionRequestCodes.h.)

#ifndef VELMORA_FUZZ_SUPER_COLLECTION_PUSH_CODES_H
#define VELMORA_FUZZ_SUPER_COLLECTION_PUSH_CODES_H

#include "IMessageSink.h"
#include "SuperCollectionRequestCodes.h"
#include "multicatalog/SuperCollectionPacks.h"

inline constexpr unsigned kSuperCollectionPushCodes[] = {kscContentChanged,
                                                         kscItemAdded,
                                                         kscItemUpdated,
                                                         kscItemDeleted,
                                                         kscSortingChanged,
                                                         kscRelayNameChanged,
                                                         kscRelayPropertiesChanged,
                                                         kscRelayDamaged,
                                                         kscRelayAccessibility,
                                                         kscRelayItemAdded,
                                                         kscRelayItemUpdated,
                                                         kscRelayItemDeleted,
                                                         kscRelayFieldAdded,
                                                         kscRelayFieldUpdated,
                                                         kscRelayFieldDeleted,
                                                         "Nope"_4cc,
                                                         kscClosed,
                                                         kmsgPeerGone};

// The proxy's operations that read a reply, each by the code it sends.
inline constexpr unsigned kSuperCollectionReplyCodes[] = {kscCount,
                                                          kscGetIdentifiers,
                                                          kscFind,
                                                          kscFindAll,
                                                          kscGetSorting,
                                                          kscAddItem,
                                                          kscRemoveItem,
                                                          kscAddItems,
                                                          kscRemoveItems,
                                                          kscCloneItems,
                                                          kscFieldValues,
                                                          kscDailyStatistics,
                                                          kscFieldsWithStatistics,
                                                          kscFieldStatistics,
                                                          kscSave,
                                                          kscLoad,
                                                          kscRemoveCatalog};

#endif  // VELMORA_FUZZ_SUPER_COLLECTION_PUSH_CODES_H
