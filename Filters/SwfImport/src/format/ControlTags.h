// The tags that fill a movie clip's timeline and its tables, for the root
// movie and for sprites alike: ShowFrame (1), PlaceObject (4),
// RemoveObject (5), DoAction (12), PlaceObject2 (26), RemoveObject2 (28)
// and FrameLabel (43); and the root movie's ExportAssets (56) and
// DoInitAction (59). Each works on the frame being read, the clip's last.
// A character ID that names nothing places, removes or exports a null
// entry. A null clip (a movie whose root clip could not be made) keeps
// nothing.
#pragma once

#include "Reader.h"

struct _ddMovieClip;

// The tag of code on clip's timeline; false (nothing read) for any other
// code.
bool readTimelineTag(_ddReader* reader, _ddMovieClip* clip, int code);

// The body of each tag at the reader's position, up to the end of the
// reader's bytes.
void readPlaceObject(_ddReader* reader, _ddMovieClip* clip);
// With clip actions, each of the nine clip events (load, enter frame,
// unload, mouse move, mouse down, mouse up, key down, key up, data) that a
// record names gets a block of its own, made the head of that event's chain
// of the placed item.
void readPlaceObject2(_ddReader* reader, _ddMovieClip* clip);
void readRemoveObject(_ddReader* reader, _ddMovieClip* clip);
void readRemoveObject2(_ddReader* reader, _ddMovieClip* clip);
void readFrameLabel(_ddReader* reader, _ddMovieClip* clip);
// The whole body as one action block of the frame being read.
void readClipAction(_ddReader* reader, _ddMovieClip* clip);
// Every exported pair (character ID, name) becomes a library symbol.
void readLibrarySymbol(_ddReader* reader, _ddMovieClip* clip);
// The rest of the body becomes the init action of the sprite named by its
// ID; nothing when the ID names no sprite.
void readInitClipAction(_ddReader* reader, _ddMovieClip* clip);

// A Protect tag's body: a reserved 16-bit field, then the password text
// (a logged string the caller frees); null when memory runs out. The loop
// does not read Protect tags: a movie's protection does not bar showing
// it.
char* readPassword(_ddReader* reader);
