// Runs decoded script code of arbitrary shape in a fresh SWF player's
// script engine: branch and block offsets that leave their block, returns
// and with-blocks at any depth, calls of script functions that call each
// other, conversions that run "toString" methods, and every other
// instruction, fused forms included, with the built-in classes behind them. The input is cut at each
// 0xFF byte: the first piece is the frame's code, every further one the body
// of a function f0, f1, ... (parameters a and b) on the frame's target. Each
// instruction is two bytes: which instruction, and its operand.
//
// The code runs twice: on a plain object, and on the root clip of a small
// stage (a two-frame root, its second frame labelled "end", holding a
// sprite instance "ball" that is also exported as "ball"), after which the
// player steps a frame, so that clip properties, methods, duplicates,
// drags, frame calls and the clips' "onEnterFrame" code meet the same
// hostile code.
//
// The player's memory runs out early: a runaway script that piles values up
// meets failing allocations within its step budget, which both keeps a run
// short (the memory list scans its table on every allocation) and drives the
// engine's out-of-memory paths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "action/Action.h"
#include "action/ActionContext.h"
#include "action/ActionEngine.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "display/DrawClip.h"
#include "movie/MovieClip.h"
#include "player/MemoryIO.h"
#include "player/Player.h"
#include "render/EdgeList.h"
#include "render/UpdateList.h"

namespace {

constexpr unsigned kAllocationsPerInput = 5000;
constexpr unsigned kLargestBlock = 64 * 1024;
unsigned g_allocationsLeft = 0;

void* plainMalloc(unsigned size) {
  if (g_allocationsLeft == 0 || size > kLargestBlock) return nullptr;
  --g_allocationsLeft;
  return std::malloc(size);
}
void* plainRealloc(void* p, unsigned size) {
  return size > kLargestBlock ? nullptr : std::realloc(p, size);
}
void plainFree(void* p) { std::free(p); }
void quiet(const char*, ...) {}

const char* const kNames[] = {"a",  "b",     "f0",        "f1",     "x",         "/",
                              ":x", "a/b:c", "super",     "this",   "_global",   "__proto__",
                              "prototype", "toString", "Object", "constructor", "a:", "",
                              "Math", "String", "Array", "length", "push", "split", "max",
                              "0", ",", "MovieClip", "ball", "_x", "_xscale", "_parent", "_root", "..",
                              "gotoAndStop", "attachMovie", "duplicateMovieClip", "hitTest", "startDrag",
                              "getBounds", "globalToLocal", "swapDepths", "onEnterFrame", "end", "ball:end",
                              "_level0", "_name"};

// kName: a name in the instruction's text, and the operand as an integer
// literal beside it (the fused forms read both).
enum Literal { kNone, kInteger, kText, kDouble, kName };

struct Instruction {
  uint32_t op;
  Literal literal;
};

const Instruction kInstructions[] = {
    {0x00, kNone},    {0x08, kNone},    {0x0E, kNone},    {0x0F, kNone},    {0x13, kNone},
    {0x17, kNone},    {0x1C, kNone},    {0x1D, kNone},    {0x26, kNone},    {0x29, kNone},
    {0x3C, kNone},    {0x3D, kNone},    {0x3E, kNone},    {0x48, kNone},    {0x49, kNone},
    {0x66, kNone},    {0x67, kNone},    {0x94, kInteger}, {0x99, kInteger}, {0x9D, kInteger},
    {0xC1, kInteger}, {0xC1, kText},    {0xC1, kDouble},
    // Arithmetic, logic and text.
    {0x0A, kNone},    {0x0B, kNone},    {0x0C, kNone},    {0x0D, kNone},    {0x10, kNone},
    {0x11, kNone},    {0x12, kNone},    {0x14, kNone},    {0x15, kNone},    {0x18, kNone},
    {0x21, kNone},    {0x30, kNone},    {0x32, kNone},    {0x33, kNone},    {0x34, kNone},
    {0x3F, kNone},    {0x47, kNone},    {0x4A, kNone},    {0x4B, kNone},    {0x4C, kNone},
    {0x4D, kNone},    {0x50, kNone},    {0x51, kNone},    {0x60, kNone},    {0x61, kNone},
    {0x62, kNone},    {0x63, kNone},    {0x64, kNone},    {0x65, kNone},
    // Objects, members, calls and registers.
    {0x3B, kNone},    {0x40, kNone},    {0x41, kNone},    {0x42, kNone},    {0x43, kNone},
    {0x44, kNone},    {0x46, kNone},    {0x4E, kNone},    {0x4F, kNone},    {0x52, kNone},
    {0x53, kNone},    {0x55, kNone},    {0x87, kNone},    {0xC2, kNone},    {0x9B, kName},
    // Clips and targets.
    {0x04, kNone},    {0x20, kNone},    {0x22, kNone},    {0x23, kNone},    {0x24, kNone},
    {0x25, kNone},    {0x27, kNone},    {0x28, kNone},    {0x81, kInteger}, {0x8A, kInteger},
    {0x8B, kName},    {0x8C, kName},    {0x9E, kNone},    {0x9F, kNone},    {0x83, kName},
    // The reader's fused forms.
    {0xA0, kName},    {0xA1, kName},    {0xA2, kName},    {0xA3, kName},    {0xA5, kName},
    {0xA6, kName},    {0xA7, kName},    {0xA8, kInteger}, {0xA9, kDouble},  {0xAA, kText},
    {0xAB, kInteger}, {0xAC, kDouble},  {0xAD, kText},    {0xAE, kInteger}, {0xAF, kDouble},
    {0xB0, kText},    {0xB1, kInteger}, {0xB2, kDouble},  {0xB3, kText},    {0xB4, kInteger},
    {0xB5, kDouble},  {0xB6, kInteger}, {0xB7, kDouble},  {0xB8, kInteger}, {0xB9, kDouble},
    {0xBA, kInteger}, {0xBB, kInteger}, {0xBC, kInteger}, {0xBD, kName},    {0xBE, kName},
    {0xBF, kName},    {0xC0, kName},    {0xC3, kInteger}, {0xC4, kNone},
};

_ddActionValue literalOf(Literal literal, uint8_t operand, _MemoryIO* io) {
  auto signedOperand = static_cast<int8_t>(operand);
  switch (literal) {
    case kInteger:
    case kName:
      return dd_newActionValue_int(signedOperand);
    case kText:
      return dd_newActionValue_string(kNames[operand % std::size(kNames)], io);
    case kDouble:
      return dd_newActionValue_double(signedOperand / 4.0);
    default:
      return ddNullValue;
  }
}

// The code of one piece of the input.
_ddAction* decode(const uint8_t* data, size_t size, _MemoryIO* io) {
  _ddAction* action = dd_newAction(io);
  for (size_t i = 0; action != nullptr && i + 1 < size; i += 2) {
    const Instruction& instruction = kInstructions[data[i] % std::size(kInstructions)];
    _ddActionOpcode* opcode = ddAction_newOpcode(action, io);
    if (opcode == nullptr) break;
    opcode->op = instruction.op;
    opcode->value = literalOf(instruction.literal, data[i + 1], io);
    opcode->byteArg = data[i + 1];
    if (instruction.literal == kName)
      opcode->str = io->loggedStrdup(kNames[data[i + 1] % std::size(kNames)], io);
  }
  return action;
}

void defineFunction(_ddPlayer* player, _ddActionObject* target, int index, _ddAction* body) {
  _MemoryIO* io = player->memoryIO;
  auto** names = static_cast<char**>(io->loggedMalloc(2 * sizeof(char*), io));
  if (names == nullptr) return;
  names[0] = io->loggedStrdup("a", io);
  names[1] = io->loggedStrdup("b", io);
  _ddActionFunction* function =
      dd_newActionBytecodeFunction(body, 2, names, player->actionClasses, io);
  if (function == nullptr) return;
  if (index % 2 == 1) ddActionFunction_setNeedsArgumentsArray(function);
  char name[8] = {'f', static_cast<char>('0' + index % 10), '\0'};
  ddActionHash_addValue(target->properties, io->loggedStrdup(name, io),
                        dd_newActionValue_function(function));
  ddActionObject_release(&function->head);
}

// Decodes the pieces, defines the functions on target and runs the frame's
// code there.
void runOn(_ddPlayer* player, _ddActionObject* target, const uint8_t* data, size_t size) {
  _MemoryIO* io = player->memoryIO;
  _ddAction* frame = nullptr;
  int functions = 0;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0xFF) continue;
    _ddAction* piece = decode(data + start, i - start, io);
    if (frame == nullptr)
      frame = piece;
    else
      defineFunction(player, target, functions++, piece);
    start = i + 1;
  }
  ddAction_execute(player, frame, target);
  dd_destroyAction(frame, io);
}

// The root movie of the stage: two frames, the second labelled "end", and a
// one-frame sprite exported as "ball".
_ddMovieClip* stageMovie(_MemoryIO* io, _ddMovieClip** sprite) {
  _ddMovieClip* movie = dd_newMovieClip(nullptr, io);
  *sprite = nullptr;
  if (movie == nullptr) return nullptr;
  ddMovieClip_setFrameCount(movie, 2);
  ddMovieClip_nextFrame(movie);
  ddMovieClip_addFrameLabel(movie, "end");
  ddMovieClip_nextFrame(movie);
  _ddMovieClip* child = dd_newMovieClip(ddMovieClip_getCharList(movie), io);
  if (child == nullptr) return movie;
  ddMovieClip_setFrameCount(child, 1);
  ddMovieClip_nextFrame(child);
  if (ddMovieClip_addCharacter(movie, 1, &child->parent) != 0) {
    dd_destroyMovieClip(child, io);
    return movie;
  }
  ddMovieClip_addLibrarySymbol(movie, 1, "ball");
  *sprite = child;
  return movie;
}

void runOnStage(_ddPlayer* player, const uint8_t* data, size_t size) {
  _MemoryIO* io = player->memoryIO;
  _ddMovieClip* sprite = nullptr;
  _ddMovieClip* movie = stageMovie(io, &sprite);
  player->root = movie != nullptr ? ddMovieClip_makeRootClip(player, movie, 0) : nullptr;
  if (player->root != nullptr) {
    if (sprite != nullptr) ddDrawClip_addDisplayItem(player, player->root, &sprite->parent, 1, "ball", -1);
    runOn(player, player->root->actionObject, data, size);
    ddPlayer_step(player);
  }
  dd_destroyDrawClip(player->root);
  player->root = nullptr;
  dd_destroyMovieClip(movie, io);
  // The clips that went left their entries for the player to clean.
  for (_ddPlayerList* list : {&player->activeClips, &player->unloadClips, &player->frameActions}) {
    for (_ddPlayerListEntry* e = list->head; e != nullptr; e = e->next) e->item = nullptr;
    ddPlayer_cleanList(player, list);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t maskBuffer[ddMaxColumns];
  static uint32_t scanlineBuffer[ddMaxColumns];
  g_allocationsLeft = kAllocationsPerInput;
  _MemoryIO* io = ddNewMemoryIO(plainMalloc, plainRealloc, plainFree, quiet, quiet);
  if (io == nullptr) return 0;
  _ddPlayer player{};
  player.memoryIO = io;
  player.maskBuffer = maskBuffer;
  player.scanlineBuffer = scanlineBuffer;
  player.dragRect = ddInvalidRect;
  ddEventHandlerSet_init(&player.eventHandlers);
  dd_initActionEngine(&player);
  player.updateList = dd_newUpdateList(io);
  if (_ddActionObject* target = dd_newActionObject(player.actionClasses, io)) {
    runOn(&player, target, data, size);
    ddActionObject_release(target);
  }
  g_allocationsLeft = kAllocationsPerInput;
  if (player.updateList != nullptr) runOnStage(&player, data, size);

  dd_destroyUpdateList(player.updateList);
  dd_destroyEventHandlerSet(&player.eventHandlers, io);
  dd_destroyActionEngine(&player);
  ddActionClassesDestroy(player.actionClasses, io);
  ddDestroyMemoryIO(io);
  return 0;
}
