// Movies a hostile file could be (HostileMovies.h).

#include "HostileMovies.h"

#include "ActionBytes.h"
#include "DefinitionBytes.h"

// Named, so that the unity batches keep these names apart from those of
// the test files beside this one.
namespace hostile_movies {

constexpr uint32_t kSquareColour = 0xFF0000FF;  // red
const Bytes kShowFrame = swfTag(1, {});
const Bytes kEnd = swfTag(0, {});

SwfHeader twoFrames(int widthPx, int heightPx) {
  SwfHeader header;
  header.frames = 2;
  header.frame = swfRect(0, widthPx * 20, 0, heightPx * 20, 16);
  return header;
}

// DefineSprite of one frame of the tags given.
Bytes spriteTag(int id, const std::vector<Bytes>& tags) {
  Bytes body = concat({le16(static_cast<uint32_t>(id)), le16(1)});
  for (const Bytes& tag : tags) appendBytes(body, tag);
  appendBytes(body, kShowFrame);
  appendBytes(body, kEnd);
  return swfTag(39, body, true);
}

}  // namespace hostile_movies

using namespace hostile_movies;

Bytes nestedSpriteMovie(int levels) {
  std::vector<Bytes> tags = {squareShapeTag(kSquareColour, 20, 1)};
  const Bytes origin = swfMatrix(0, 0);
  for (int k = 1; k <= levels; ++k) {
    std::vector<Bytes> placed;
    if (k > 1) placed.push_back(placeTag(k, 1, origin));  // sprite k - 1 has id k
    placed.push_back(placeTag(1, 2, origin));
    tags.push_back(spriteTag(k + 1, placed));
  }
  tags.push_back(placeTag(levels + 1, 1, origin));
  tags.push_back(kShowFrame);
  tags.push_back(kShowFrame);
  tags.push_back(kEnd);
  return swfMovie(twoFrames(128, 128), tags);
}

Bytes nestedButtonMovie(int levels) {
  std::vector<Bytes> tags = {squareShapeTag(kSquareColour, 20, 1)};
  // Shown in the up and hit states: the record's flags 0x01 and 0x08.
  for (int k = 1; k <= levels; ++k)
    tags.push_back(swfTag(7, concat({le16(k + 1), buttonRecord(0x09, k, 1, 0, false), Bytes{0}})));
  tags.push_back(placeTag(levels + 1, 1, swfMatrix(0, 0)));
  tags.push_back(kShowFrame);
  tags.push_back(kEnd);
  SwfHeader header = twoFrames(128, 128);
  header.frames = 1;
  return swfMovie(header, tags);
}

Bytes manyShapesMovie(int shapes) {
  std::vector<Bytes> tags = {squareShapeTag(kSquareColour, 2000, 1)};
  // One tag written, its ID changed in the copies: the body is short enough
  // for the two-byte tag header, and the ID comes first.
  const Bytes again = squareShapeTag(kSquareColour, 1000, 2);
  constexpr size_t kIDAt = 2;
  tags.reserve(size_t(shapes) + 4);
  for (int k = 1; k < shapes; ++k) {
    const int id = 2 + (k - 1) % 65534;
    tags.push_back(again);
    tags.back()[kIDAt] = uint8_t(id);
    tags.back()[kIDAt + 1] = uint8_t(id >> 8);
  }
  tags.push_back(placeTag(1, 1, swfMatrix(0, 0)));
  tags.push_back(kShowFrame);
  tags.push_back(kShowFrame);
  tags.push_back(kEnd);
  return swfMovie(twoFrames(200, 200), tags);
}

Bytes prototypeCycleMovie() {
  using namespace action_bytes;
  const Bytes getVariable = op(0x1C), setVariable = op(0x1D), newObject = op(0x40), getMember = op(0x4E),
              setMember = op(0x4F), equals = op(0x49), trace = op(0x26);
  auto make = [&](const char* name) {
    return join({push({txt(name), integer(0), txt("Object")}), newObject, setVariable});
  };
  auto link = [&](const char* object, const char* proto) {
    return join({push({txt(object)}), getVariable, push({txt("__proto__"), txt(proto)}), getVariable, setMember});
  };
  const Bytes code = join({make("a"), make("b"), link("a", "b"), link("b", "a"), push({txt("a")}), getVariable,
                           push({txt("x")}), getMember, trace, push({txt("a")}), getVariable, push({txt("__proto__")}),
                           getMember, push({txt("b")}), getVariable, equals, trace, op(0x00)});
  return swfMovie(twoFrames(100, 100), {swfTag(12, code), kShowFrame, kShowFrame, kEnd});
}
