// Movies written byte by byte that a hostile file could be, for the
// player's tests, its benchmark and the fuzz seeds: clips nested as deep as
// the movie has sprites, more definitions than a movie needs, and a script
// that makes two objects each other's prototype.
#pragma once

#include "SwfBytes.h"

// A movie of `levels` sprites (ids 2 on), sprite k placing sprite k − 1 at
// depth 1 (sprite 1 placing none) and a red square of 20 twips (shape 1) at
// depth 2, the root placing sprite `levels` at depth 1; two frames, a
// 128 x 128 pixel frame. REQUIRES: 1 <= levels <= 65534.
Bytes nestedSpriteMovie(int levels);

// A movie of `levels` buttons (ids 2 on), button k showing button k − 1 at
// depth 1 in its up and hit states (button 1 showing the red square of
// shape 1), the root placing button `levels`; one frame, 128 x 128 pixels.
// REQUIRES: 1 <= levels <= 65534.
Bytes nestedButtonMovie(int levels);

// A movie of `shapes` DefineShape tags, the first a red square of 2000
// twips (shape 1), the others squares defined again and again under ids 2
// to 65535; the root places shape 1. Two frames, 200 x 200 pixels.
// REQUIRES: shapes >= 1.
Bytes manyShapesMovie(int shapes);

// A movie whose first frame's code makes two objects a and b, sets
// a.__proto__ to b and b.__proto__ to a, then traces a.x and whether
// a.__proto__ == b.
Bytes prototypeCycleMovie();
