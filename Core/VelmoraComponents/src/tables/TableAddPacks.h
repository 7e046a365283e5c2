// The wire forms of several adds sent together ('AdUB', TableProtocol.h),
// for the table client that writes the request and reads the reply and
// the table server that reads the request and writes the reply.
//
// A request's 'AdLs' is a list pack with one add pack under each of the
// keys 1 to n: the record (47), the guard (48; none for an add without a
// search), the examined IDs ('IDLi') and the earlier adds of the request
// that the guard passes over ('PsAd', their places from 0; none when there
// are none, and a server that does not know it reads past it: its guard
// then finds those records, which the caller searches as before). A
// reply's 'AdLs' holds as many outcome packs under the same keys: a failed
// add as 'Fail' with its error pack ('ErrP') when one is known, any other
// as the records the guard found ('IDLi') and, when the record was added,
// its new ID (31) and the stored record (47).
//
// Each returns 1, or 0 with the error recorded; a request with no add,
// with more than kgdbTPMostAddsPerRequest or with an add that lacks a
// part, and a reply that does not answer every add, fail with error 8.

#ifndef TABLE_ADD_PACKS_H
#define TABLE_ADD_PACKS_H

#include <vector>

#include "IPack.h"
#include "ITableAddBatch.h"

// The most adds one request may carry: a bound for what a server reads
// into memory from one request.
constexpr unsigned kgdbTPMostAddsPerRequest = 256;

// Makes `add` a failed one, with the calling thread's pending error (taken)
// or, when the failure left none, error 43.
void gdbKeepAddFailure(tTableAdd* add);

// What `add`, one of the array `adds`, brings to a request that begins at
// adds[first]: its examined IDs with the new IDs of the adds it passes over
// before adds[first], and in *passed (unless null: a caller that adds it
// on its own, after those before it) the places it passes from there on,
// counted from adds[first].
void gdbPassedAdds(const tTableAdd* adds, unsigned first, const tTableAdd& add, CStdSet<int>* examined,
                   CStdSet<int>* passed);

// The request of adds[first] to adds[first + count - 1] of the array.
int gdbPutAdds(IPack* request, const tTableAdd* adds, unsigned first, unsigned count);
int gdbReadAdds(IPack* request, std::vector<tTableAdd>* adds);
int gdbPutAddOutcomes(IPack* reply, const std::vector<tTableAdd>& adds);
// Fills in the outcomes of the `count` adds that `reply` answers.
int gdbReadAddOutcomes(IPack* reply, tTableAdd* adds, unsigned count);

#endif  // TABLE_ADD_PACKS_H
