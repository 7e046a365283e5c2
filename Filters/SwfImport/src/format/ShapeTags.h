// The shape tags DefineShape (2), DefineShape2 (22) and DefineShape3 (32):
// bounds, fill and line style arrays, and the edge and style-change
// records, built into a shape (render/Shape.h); and DefineMorphShape (46),
// whose records build a start and an end shape. The kind is the tag code;
// colours are RGBA for DefineShape3 and morph shapes, RGB otherwise. The pen moves in
// twips and is converted at each building call.
#pragma once

#include "Reader.h"
#include "render/Shape.h"

// The shape of the tag body at the reader's position; *id receives its
// character ID. Records are read until the end record or the end of the
// reader's bytes. Null when memory runs out.
_ddShape* readShape(_ddReader* reader, int kind, int* id);

// An edge record after its edge flag, added to shape; the pen moves.
void readShapeEdge(_ddReader* reader, _ddShape* shape);

// The tag: the shape becomes a shape character.
void readDefineShape(_ddReader* reader, int kind);

// The start and end shapes of the morph shape tag body at the reader's
// position; *id receives its character ID. False, with no shapes, when
// either bounds rectangle is all zero (the tag defines nothing) or memory
// runs out.
bool readMorphShape(_ddReader* reader, int* id, _ddShape** start, _ddShape** end);

// The tag: the two shapes become a morph shape character.
void readDefineMorphShape(_ddReader* reader);
