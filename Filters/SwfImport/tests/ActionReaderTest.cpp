// The action block reader over records written byte by byte: what each
// record decodes into, which pushes fuse with the instruction after them,
// branches resolved to instruction counts, damaged and cut records, and
// decoded blocks run through the script engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ActionBytes.h"
#include "ActionProgramFixture.h"
#include "action/ActionReader.h"
#include "format/Movie.h"
#include "format/Reader.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"

namespace {

using namespace action_bytes;
using action_program::ActionProgramTest;

// Action blocks written as bytes go through readAction, and the result is compared as text: the
// decoded instructions, or the stack left once the engine has run them. Table tests use check,
// which also requires the live memory count to return to its starting value. Run tests use
// runBlock, which passes the action to runForStack on a target object that keeps its variables
// between runs. The fixture holds one reader and the bytes beneath it, and decode replaces both,
// so tests release an action before decoding again. Other tests inspect the decoded structures,
// refuse allocations one by one, or read a small movie.
struct DecodeCase {
  const char* name;
  Bytes block;
  // Each text has the form describeOpcode gives. An empty list means an action with no
  // instructions, which differs from a null action, written as "no action".
  std::vector<std::string> expected;  // the instructions, in order
};

class ActionReaderTest : public ActionProgramTest {
 protected:
  // The reader was made with the base fixture's classes() and io, so it goes before the base class
  // takes its own state down.
  void TearDown() override {
    dd_destroyReader(reader);
    ActionProgramTest::TearDown();
  }

  // Returns an action the caller must destroy, or null when there is no reader or readAction
  // yields nothing, as for an empty block. The reader stays alive afterwards, so a test can still
  // look at its dictionaries.
  _ddAction* decode(const Bytes& block) {
    // The reader is built over data.data(), and block is often a temporary, so the bytes are kept
    // in the fixture for as long as the reader may use them.
    data = block;
    dd_destroyReader(reader);
    reader = dd_newBufferReader(data.data(), static_cast<int>(data.size()), classes(), io);
    if (reader == nullptr) return nullptr;
    return readAction(reader, static_cast<int64_t>(data.size()));
  }

  // Writes code, byte, text and value in that order, leaving out what is unset: WaitForFrame with
  // frame 5 and count 2 gives "8a byte=2 int 5". A byte of 0 is not shown, so these tables cannot
  // tell it from no byte at all. An empty text is shown, as "str=".
  static std::string describeOpcode(const _ddActionOpcode& opcode) {
    char code[8];
    std::snprintf(code, sizeof code, "%02x", opcode.op);
    std::string out = code;
    if (opcode.byteArg != 0) out += " byte=" + std::to_string(opcode.byteArg);
    if (opcode.str != nullptr) out += std::string(" str=") + opcode.str;
    // A null value normally means the instruction carries none, but for the push 0xC1 null is a
    // real operand and has to appear as "c1 null".
    if (opcode.value.type != ACTIONVAL_NULL || opcode.op == 0xC1) out += " " + describe(opcode.value);
    return out;
  }

  // Copies the descriptions into strings before the action is destroyed, so the list stays valid
  // without it.
  std::vector<std::string> instructionsOf(const Bytes& block) {
    _ddAction* action = decode(block);
    std::vector<std::string> out;
    if (action == nullptr) return {"no action"};
    for (int32_t i = 0; i < action->nOpcodes; ++i) out.push_back(describeOpcode(action->opcodes[i]));
    dd_destroyAction(action, io);
    return out;
  }

  // Hides the base class's check, so tables in this class are lists of DecodeCase. Every pass ends
  // with a null reader, which keeps the next starting count free of a leftover reader.
  void check(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
      const unsigned before = liveBlocks();
      EXPECT_EQ(instructionsOf(c.block), c.expected) << c.name;
      // The reader holds memory of its own and must go before the blocks are counted. The null
      // afterwards keeps the next decode and TearDown from destroying it a second time.
      dd_destroyReader(reader);
      reader = nullptr;
      EXPECT_EQ(liveBlocks(), before) << c.name << ": memory left behind";
    }
  }

  // The stack the decoded block leaves when run on the target.
  std::vector<std::string> runBlock(const Bytes& block) {
    _ddAction* action = decode(block);
    if (action == nullptr) return {"no action"};
    // runForStack appends a marker push and an End, then destroys the action, so nothing is
    // released here. Blocks given to runBlock carry no End of their own: it would stop the run
    // before the marker and add "run ended early" to the stack.
    return runForStack(action, target);
  }

  // Matches part of a message against all errors in the ledger, so an entry from an earlier decode
  // counts too. Messages checked in one test therefore need to differ.
  bool reported(const std::string& message) const {
    for (const std::string& e : playerMemoryLedger().errors) {
      if (e.find(message) != std::string::npos) return true;
    }
    return false;
  }

  // Backing bytes of the current reader; replace them only when that reader is finished with.
  Bytes data;
  // Owned by the fixture and null when there is none. Tests that count live blocks destroy it
  // themselves first.
  _ddReader* reader = nullptr;
};

// Codes from 0x80 up carry a 16-bit length and a payload, lower ones are a single byte. An unknown
// code keeps its place as an instruction, and its length is still honoured: the three 0x26 bytes
// inside 0xF0 do not become Trace instructions, only the one after it does. End is kept as an
// instruction as well.
TEST_F(ActionReaderTest, RecordsDecodeIntoTheirOperands) {
  check({
      {"a block that is just End", op(0x00), {"00"}},
      {"an empty block is no block", {}, {"no action"}},
      {"GotoFrame", record(0x81, {7, 0}), {"81 int 7"}},
      {"GetURL", record(0x83, {'u', 0, 't', 0}), {"83 str=u 't'"}},
      {"StoreRegister", record(0x87, {3}), {"87 byte=3"}},
      {"WaitForFrame", record(0x8A, {5, 0, 2}), {"8a byte=2 int 5"}},
      {"SetTarget", record(0x8B, {'t', 0}), {"8b str=t"}},
      {"GotoLabel", record(0x8C, {'l', 'b', 0}), {"8c str=lb"}},
      {"GetURL2", record(0x9A, {1}), {"9a byte=1"}},
      {"GotoFrame2 with a scene bias", record(0x9F, {2, 1, 0}), {"9f byte=2"}},
      {"Call without a text", record(0x9E, {}), {"9e str="}},
      {"codes below 0x80 stand alone", join({op(0x05), op(0x26)}), {"05", "26"}},
      {"an unknown code's payload is skipped", join({record(0xF0, {0x26, 0x26, 0x26}), op(0x26)}), {"f0", "26"}},
  });
}

// One push record with eight items gives eight instructions, a register being the separate code
// 0xC2 with its number in the byte. A constant pool adds no instruction; its strings appear where
// a push refers to them. Index 1 into a pool of one string is out of range and gives a "00" record
// instead of a push. With a pool of no strings the declared length is ignored: of four declared
// bytes two are consumed, and the remaining two 0x26 bytes decode as instructions.
TEST_F(ActionReaderTest, PushItemsBecomeOnePushEach) {
  check({
      {"every plain item type",
       push({single(1.5f), null(), undefined(), boolean(true), boolean(false), reg(4), integer(-7), txt("s")}),
       {"c1 double 1.5", "c1 null", "c1 undefined", "c1 true", "c1 false", "c2 byte=4", "c1 int -7", "c1 's'"}},
      {"doubles, both zeros as the integer 0", push({real(-0.0), real(0.0), real(2.5)}),
       {"c1 int 0", "c1 int 0", "c1 double 2.5"}},
      {"constant pool items", join({constantPool({"alpha", "beta"}), push({constant(1), constant(0)})}),
       {"c1 'beta'", "c1 'alpha'"}},
      {"an index past the pool leaves an empty record", join({constantPool({"alpha"}), push({constant(1)})}),
       {"00"}},
      {"a pool item with no pool", push({constant(0)}), {"00"}},
      {"a pool of no strings is two bytes whatever its length says",
       join({record(0x88, {0, 0, 0x26, 0x26}, 4), op(0x26)}), {"26", "26", "26"}},
      {"a pool declared with no strings is two bytes long", join({record(0x88, {0, 0}, 9), op(0x26)}), {"26"}},
  });
}

// An unknown type consumes its own byte and nothing more. In {9, 7, 5, 0, 0, 0} the 9 is reported,
// then 7 is read as the integer type and the last four bytes as its value, 5.
TEST_F(ActionReaderTest, UnknownPushItemTypesAreReportedAndSkippedByOneByte) {
  // Type 9 (a 16-bit pool index in later players) is no type of this one.
  EXPECT_EQ(instructionsOf(record(0x96, {9, 7, 5, 0, 0, 0})), std::vector<std::string>{"c1 int 5"});
  EXPECT_TRUE(reported("unexpected pushdata type: 9"));
  EXPECT_EQ(instructionsOf(record(0x96, {200})), std::vector<std::string>{});
  EXPECT_TRUE(reported("unexpected pushdata type: 200"));
}

// The literal's kind and the following code together choose the fused code: Add2 becomes 0xB1
// after an integer, 0xB2 after a double and 0xB3 after a string. A string used as a name lands in
// str, while one used as an operand stays in the value, hence "a2 str=m" but "aa 'e'". Pairs
// without a fused code must keep both instructions, as a double with Modulo does.
TEST_F(ActionReaderTest, LiteralPushesFuseWithTheInstructionAfterThem) {
  check({
      {"read a variable, add a constant", join({push({txt("x")}), op(0x1C), push({integer(1)}), op(0x47)}),
       {"a0 str=x", "b1 int 1"}},
      {"string with GetMember", join({push({txt("m")}), op(0x4E)}), {"a2 str=m"}},
      {"string with Delete2", join({push({txt("m")}), op(0x3B)}), {"a4 str=m"}},
      {"string with DefineLocal2", join({push({txt("m")}), op(0x41)}), {"a5 str=m"}},
      {"string with NewObject", join({push({txt("C")}), op(0x40)}), {"a7 str=C"}},
      {"string with Equals2", join({push({txt("e")}), op(0x49)}), {"aa 'e'"}},
      {"string with Less2", join({push({txt("e")}), op(0x48)}), {"ad 'e'"}},
      {"string with Greater", join({push({txt("e")}), op(0x67)}), {"b0 'e'"}},
      {"string with Add2", join({push({txt("e")}), op(0x47)}), {"b3 'e'"}},
      {"string with Call", join({push({txt("fr")}), record(0x9E, {})}), {"bd str=fr"}},
      {"string with CallFunction", join({push({txt("f")}), op(0x3D)}), {"be str=f"}},
      {"string with CallMethod", join({push({txt("f")}), op(0x52)}), {"c0 str=f"}},
      {"integer with Equals2", join({push({integer(2)}), op(0x49)}), {"a8 int 2"}},
      {"integer with Less2", join({push({integer(2)}), op(0x48)}), {"ab int 2"}},
      {"integer with Greater", join({push({integer(2)}), op(0x67)}), {"ae int 2"}},
      {"integer with Subtract", join({push({integer(2)}), op(0x0B)}), {"b4 int 2"}},
      {"integer with Multiply", join({push({integer(2)}), op(0x0C)}), {"b6 int 2"}},
      {"integer with Divide", join({push({integer(2)}), op(0x0D)}), {"b8 int 2"}},
      {"integer with Modulo", join({push({integer(2)}), op(0x3F)}), {"ba int 2"}},
      {"integer with BitLShift", join({push({integer(2)}), op(0x63)}), {"bb int 2"}},
      {"integer with BitRShift", join({push({integer(2)}), op(0x64)}), {"bc int 2"}},
      {"double with Equals2", join({push({real(0.5)}), op(0x49)}), {"a9 double 0.5"}},
      {"double with Less2", join({push({real(0.5)}), op(0x48)}), {"ac double 0.5"}},
      {"double with Greater", join({push({real(0.5)}), op(0x67)}), {"af double 0.5"}},
      {"double with Add2", join({push({real(0.5)}), op(0x47)}), {"b2 double 0.5"}},
      {"double with Subtract", join({push({real(0.5)}), op(0x0B)}), {"b5 double 0.5"}},
      {"double with Multiply", join({push({real(0.5)}), op(0x0C)}), {"b7 double 0.5"}},
      {"double with Divide", join({push({real(0.5)}), op(0x0D)}), {"b9 double 0.5"}},
      {"double with Modulo stays apart", join({push({real(0.5)}), op(0x3F)}), {"c1 double 0.5", "3f"}},
      {"a boolean fuses with nothing", join({push({boolean(true)}), op(0x47)}), {"c1 true", "47"}},
      {"an integer with StringAdd stays apart", join({push({integer(1)}), op(0x21)}), {"c1 int 1", "21"}},
      {"a register push fuses with nothing", join({push({reg(1)}), op(0x1C)}), {"c2 byte=1", "1c"}},
  });
}

// Here two pushes and the instruction after them become one, with the name in str and the other
// literal in the value. For a store the name is pushed first, for a call the count comes before
// the name. Only the last two pushes take part, so the object 'o' below a member store remains a
// push. Fusing looks at instructions, not records, so it does not matter whether one push record
// or two supplied them.
TEST_F(ActionReaderTest, StoresOfLiteralsAndCountedCallsFuseThreeRecords) {
  check({
      {"set a variable to a constant", join({push({txt("a"), integer(3)}), op(0x1D)}), {"a1 str=a int 3"}},
      {"the pushes may be separate records", join({push({txt("a")}), push({real(2.5)}), op(0x1D)}),
       {"a1 str=a double 2.5"}},
      {"set a member after the object", join({push({txt("o"), txt("m"), real(2.5)}), op(0x4F)}),
       {"c1 'o'", "a3 str=m double 2.5"}},
      {"define a local", join({push({txt("v"), txt("w")}), op(0x3C)}), {"a6 str=v 'w'"}},
      {"call a named function with a count", join({push({integer(0), txt("f")}), op(0x3D)}),
       {"bf str=f int 0"}},
      {"a stored boolean is no literal", join({push({txt("a"), boolean(true)}), op(0x1D)}),
       {"c1 'a'", "c1 true", "1d"}},
      {"a stored name must be a string", join({push({integer(1), integer(3)}), op(0x1D)}),
       {"c1 int 1", "c1 int 3", "1d"}},
  });
}

// Not followed by If turns into the inverse branch 0xC3 and saves an instruction. A Not with
// nothing before it in the block is decoded as a push of true; no Not is left to merge, so the If
// after it stays 0x9D.
TEST_F(ActionReaderTest, NotBeforeNotOrIfIsRecoded) {
  check({
      {"Not then If becomes BranchIfFalse",
       join({push({null()}), op(0x12), branchIf(1), op(0x26), op(0x00)}), {"c1 null", "c3 int 1", "26", "00"}},
      {"two Nots cancel", join({push({boolean(false)}), op(0x12), op(0x12), op(0x26)}), {"c1 false", "26"}},
      {"a leading Not pushes true", join({op(0x12), op(0x26)}), {"c1 true", "26"}},
      {"a leading Not before If", join({op(0x12), branchIf(0), op(0x26)}), {"c1 true", "9d int 0", "26"}},
  });
}

// Byte offsets count from the end of the 5-byte branch record, and decoded ones count instructions
// from the one after the branch. jump(8) at 0 reaches byte 13, past one push, and becomes 1. After
// a Trace, jump(-6) goes from byte 6 to 0 and becomes -2, since the jump itself is counted. One
// past the last instruction is a valid target. Offsets outside the block or inside a record become
// 0, so execution goes on with the next instruction.
TEST_F(ActionReaderTest, BranchesCountInstructionsToTheirTarget) {
  // When the Add at byte 13 is a jump target, it must not fuse with this push. The jump skips the
  // push but not the Add, and a single fused instruction would leave it no place to land.
  const Bytes pushOne = push({integer(1)});  // 8 bytes
  // Jump at 0 (5 bytes), If at 5, push at 10, Trace at 18, End at 19.
  check({
      {"forward over a push", join({jump(8), pushOne, op(0x26)}), {"99 int 1", "c1 int 1", "26"}},
      {"backward to the first record", join({op(0x26), jump(-6)}), {"26", "99 int -2"}},
      {"to itself", join({jump(-5)}), {"99 int -1"}},
      {"a jump onto the add keeps its push apart", join({jump(8), pushOne, op(0x47)}),
       {"99 int 1", "c1 int 1", "47"}},
      {"a jump onto the If keeps the Not apart",
       join({push({null()}), op(0x12), jump(0), branchIf(0), op(0x26)}),
       {"c1 null", "12", "99 int 0", "9d int 0", "26"}},
      {"a jump onto the end of the block", join({jump(1), op(0x26)}), {"99 int 1", "26"}},
      {"a target past the block falls through", join({jump(100), op(0x26)}), {"99 int 0", "26"}},
      {"a target before the block falls through", join({op(0x26), jump(-100)}), {"26", "99 int 0"}},
      {"a target inside a record falls through", join({jump(2), pushOne, op(0x26)}),
       {"99 int 0", "c1 int 1", "26"}},
      {"a target on a pool lands on what follows",
       join({jump(0), constantPool({"p"}), op(0x26)}), {"99 int 0", "26"}},
      {"a jump onto the stored value keeps the store apart",
       join({jump(6), push({txt("a")}), push({integer(3)}), op(0x1D), op(0x26)}),
       {"99 int 1", "c1 'a'", "c1 int 3", "1d", "26"}},
      {"With counts its block in instructions", join({push({null()}), record(0x94, {1, 0}), op(0x26), op(0x26)}),
       {"c1 null", "94 int 1", "26", "26"}},
  });
}

// Reading stops at the end of the block or of the record, whichever comes first, and keeps what
// was complete. An integer with two of its four bytes reads as 0, not as the partial 1, while a
// text without its terminator keeps its characters. The push {7, 1, 0} must not borrow the
// following 0x26 for its integer, or the Trace would be lost.
TEST_F(ActionReaderTest, CutAndDamagedRecordsReadWhatIsThere) {
  check({
      {"a push length past the end", record(0x96, integer(1), 0xFFFF), {"c1 int 1"}},
      {"an integer cut by the end", Bytes{0x96, 5, 0, 7, 1, 0}, {"c1 int 0"}},
      {"a text without its terminator", Bytes{0x96, 3, 0, 0, 'a', 'b'}, {"c1 'ab'"}},
      {"a header cut by the end", Bytes{0x96, 5}, {}},
      {"a payload shorter than its operand", join({record(0x99, {}), op(0x26)}), {"99 int 0", "26"}},
      {"a push payload does not reach into the next record",
       join({record(0x96, {7, 1, 0}), op(0x26)}), {"c1 int 0", "26"}},
      {"a jump with its length past the end", Bytes{0x99, 0x10, 0x00, 0x02, 0x00}, {"99 int 0"}},
      {"a pool with more strings than bytes", record(0x88, {3, 0, 'a', 0}), {}},
      {"a function whose body runs past the block", Bytes{0x9B, 6, 0, 0, 0, 0, 0x40, 0, 0x26}, {"c1 function"}},
      {"a function whose header runs past the block", Bytes{0x9B, 6, 0, 'f', 0, 9}, {"9b str=f function"}},
  });
}

TEST_F(ActionReaderTest, AConstantPoolKeepsEveryString) {
  std::vector<std::string> strings;
  // More strings than a one-byte index can reach: a push can name 0 to 255, and the rest must
  // still be stored.
  for (int i = 0; i < 300; ++i) strings.push_back("s" + std::to_string(i));
  _ddAction* action = decode(join({constantPool(strings), push({constant(255), constant(0)})}));
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->nConstants, 300);
  EXPECT_STREQ(action->constants[299], "s299");
  ASSERT_EQ(action->nOpcodes, 2);
  EXPECT_EQ(describe(action->opcodes[0].value), "'s255'");
  EXPECT_EQ(describe(action->opcodes[1].value), "'s0'");
  dd_destroyAction(action, io);
  // The dictionary belongs to the reader, so its 300 strings are still there after the action is
  // destroyed.
  ASSERT_EQ(reader->nDictionaries, 1);
  EXPECT_EQ(reader->dictionaries[0].count, 300);
}

// The fused integer add, 5 + 1, leaves "int 6", whereas the plain Add2 in the function test below
// leaves a double. Changing what fuses can therefore change the type of a result.
TEST_F(ActionReaderTest, DecodedBlocksRunInTheEngine) {
  EXPECT_EQ(runBlock(join({push({txt("x"), integer(5)}), op(0x1D), push({txt("x")}), op(0x1C),
                           push({integer(1)}), op(0x47)})),
            std::vector<std::string>{"int 6"});
  // The block is already destroyed here, so this also shows that the variable lives on in the
  // target without it.
  EXPECT_EQ(valueAt(target, "x"), "int 5");

  // Not false, If: the branch over the push of 1 is taken.
  EXPECT_EQ(runBlock(join({push({boolean(false)}), op(0x12), branchIf(8), push({integer(1)}),
                           push({integer(2)})})),
            std::vector<std::string>{"int 2"});

  // Both the name and the stored value come from the pool, and the value must still read as
  // 'hello' after the block is gone.
  EXPECT_EQ(runBlock(join({constantPool({"v", "hello"}), push({constant(0), constant(1)}), op(0x1D),
                           push({constant(0)}), op(0x1C)})),
            std::vector<std::string>{"'hello'"});
  EXPECT_EQ(valueAt(target, "v"), "'hello'");
}

// Sizes are taken from the encoded bytes, while the engine runs fused instructions, so the loop
// ends properly only if both branches were converted to the right counts.
TEST_F(ActionReaderTest, ALoopWithABackwardJumpRunsToItsEnd) {
  // i = 0; while (i < 3) i = i + 1;
  const Bytes init = join({push({txt("i"), integer(0)}), op(0x1D)});
  // 17 bytes: 6 for the name, 1 to read it, 8 for the 3, and 1 each for Less2 and Not. The Not
  // turns "i < 3" into the condition for leaving the loop.
  const Bytes test = join({push({txt("i")}), op(0x1C), push({integer(3)}), op(0x48), op(0x12)});
  // 12 bytes. The name is pushed twice: the upper copy is replaced by the variable's value, the
  // lower one waits for SetVariable.
  const Bytes step = join({push({txt("i"), txt("i")}), op(0x1C), op(0x50), op(0x1D)});
  // 12 + 5 = 17, which carries the exit branch just past the jump back, to the end of the block,
  // where runForStack has put its marker.
  const auto bodySize = static_cast<int16_t>(step.size() + 5);  // the step and the jump back
  // 17 + 5 + 12 + 5 = 39 bytes back, from the end of the jump to the first push of the test. It
  // must not reach into init, or i would return to 0 on every round.
  const auto back = static_cast<int16_t>(-static_cast<int>(test.size() + 5 + step.size() + 5));
  EXPECT_EQ(runBlock(join({init, test, branchIf(bodySize), step, jump(back)})), std::vector<std::string>{});
  EXPECT_EQ(valueAt(target, "i"), "int 3");
}

TEST_F(ActionReaderTest, FunctionBodiesAreDecodedIntoScriptFunctions) {
  const Bytes add = defineFunction("add", {"a", "b"},
                                   join({push({txt("a")}), op(0x1C), push({txt("b")}), op(0x1C), op(0x47), op(0x3E)}));
  // From the top the stack holds the name, the count 2, then the arguments 1 and 4, so a is 1 and
  // b is 4.
  EXPECT_EQ(runBlock(join({add, push({integer(4), integer(1), integer(2), txt("add")}), op(0x3D)})),
            std::vector<std::string>{"double 5"});

  // An anonymous definition pushes the function.
  const Bytes seven = defineFunction("", {}, join({push({integer(7)}), op(0x3E)}));
  // The name 'g' is pushed before the definition, so the function lands above it and SetVariable
  // finds name and value in the order it needs.
  EXPECT_EQ(runBlock(join({push({txt("g")}), seven, op(0x1D), push({integer(0), txt("g")}), op(0x3D)})),
            std::vector<std::string>{"int 7"});

  // A branch to the body's end returns from the function.
  const Bytes early = defineFunction("e", {}, join({push({boolean(true)}), branchIf(9), push({integer(1)}), op(0x3E)}));
  const std::vector<std::string> returned = runBlock(join({early, push({integer(0), txt("e")}), op(0x3D)}));
  ASSERT_EQ(returned.size(), 1u);
  // The single value shows that the call returned; what it is stays open, apart from not being the
  // skipped 1.
  EXPECT_NE(returned[0], "int 1");
}

TEST_F(ActionReaderTest, AFunctionNamingArgumentsGetsItsArgumentsArray) {
  // The capital A is deliberate input: the name has to be recognised whatever its case, since the
  // out of memory test spells it in lower case.
  const Bytes count = defineFunction("n", {}, join({push({txt("Arguments")}), op(0x1C), push({txt("length")}),
                                                   op(0x4E), op(0x3E)}));
  _ddAction* action = decode(count);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->nOpcodes, 1);
  // Points into the action, so it may not be used after dd_destroyAction below.
  _ddActionFunction* function = action->opcodes[0].value.data.functionValue;
  EXPECT_NE(function->needsArguments, 0);
  dd_destroyAction(action, io);

  _ddAction* plain = decode(defineFunction("p", {"x"}, join({push({txt("x")}), op(0x1C), op(0x3E)})));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->opcodes[0].value.data.functionValue->needsArguments, 0);
  EXPECT_EQ(plain->opcodes[0].value.data.functionValue->nArgs, 1);
  dd_destroyAction(plain, io);

  // Three arguments go to a function that declares no parameters, and the array's length still
  // counts them all.
  EXPECT_EQ(runBlock(join({count, push({integer(3), integer(2), integer(1), integer(3), txt("n")}), op(0x3D)})),
            std::vector<std::string>{"int 3"});
}

TEST_F(ActionReaderTest, FunctionsNestedPastTheLimitAreSkipped) {
  Bytes block = join({push({integer(1)}), op(0x3E)});
  // Each round wraps the previous block in another function, giving 70 levels, more than the limit
  // of 64 named in the report. The outermost one must still decode.
  for (int depth = 0; depth < 70; ++depth) block = defineFunction("", {}, block);
  const unsigned before = liveBlocks();
  _ddAction* action = decode(block);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(describe(action->opcodes[0].value), "function");
  dd_destroyAction(action, io);
  EXPECT_TRUE(reported("function definitions nested too deeply: 64"));
  dd_destroyReader(reader);
  reader = nullptr;
  EXPECT_EQ(liveBlocks(), before);
}

TEST_F(ActionReaderTest, RunningOutOfMemoryLosesNothing) {
  // Combines a pool, a fused store, a function with parameters and an arguments array, a backward
  // jump and a record with two texts, so that refusals strike many different stages of decoding.
  const Bytes block = join({constantPool({"p", "q"}), push({constant(0), txt("x"), integer(2)}), op(0x1D),
                            defineFunction("f", {"a", "b"}, join({push({txt("arguments")}), op(0x1C), op(0x3E)})),
                            jump(-5), record(0x83, {'u', 0, 't', 0})});
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  // Taken while there is no reader, as the loop below also counts after destroying its reader.
  const unsigned before = liveBlocks();
  const unsigned start = ledger.mallocs;
  // A run without refusals measures how many allocations one decode makes, the reader's own
  // included.
  dd_destroyAction(decode(block), io);
  const unsigned allocations = ledger.mallocs - start;
  ASSERT_GT(allocations, 20u);
  for (unsigned failAt = 1; failAt <= allocations; ++failAt) {
    // The ledger's count keeps growing, so the refusal is set relative to it: with 500 made so
    // far, failAt 3 refuses number 503.
    ledger.failMallocAt = ledger.mallocs + failAt;
    _ddAction* action = decode(block);
    // Switched off at once, so that nothing after the decode is refused. The action may be null
    // here, when the reader itself could not be made.
    ledger.failMallocAt = 0;
    dd_destroyAction(action, io);
    dd_destroyReader(reader);
    reader = nullptr;
    EXPECT_EQ(liveBlocks(), before) << "allocation " << failAt << " refused";
  }
}

TEST_F(ActionReaderTest, FrameAndInitActionTagsAreReadWithTheMovie) {
  const Bytes actions = join({constantPool({"v"}), push({constant(0), integer(1)}), op(0x1D),
                              defineFunction("f", {}, join({push({integer(7)}), op(0x3E)})), op(0x00)});
  // Sprite number 5, low byte first, precedes the actions in this tag and has to match the number
  // in the sprite below.
  Bytes init{5, 0};  // the sprite it initialises
  appendBytes(init, actions);
  const Bytes sprite{5, 0, 1, 0, 0, 0};  // one frame, End
  // The sprite comes before the init actions that refer to it, and the actions of frame 0 come
  // before the tag 1 that shows the frame.
  data = swfMovie(SwfHeader{}, {swfTag(39, sprite), swfTag(12, actions), swfTag(59, init), swfTag(1, {}),
                                swfTag(0, {})});
  const unsigned before = liveBlocks();
  reader = dd_newBufferReader(data.data(), static_cast<int>(data.size()), classes(), io);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readMovie(reader), 0);
  // One dictionary for each of the two action tags, as both carry the same pool.
  EXPECT_EQ(reader->nDictionaries, 2);
  // The frame's actions wait in the root clip's first frame for the player,
  // the init actions in their sprite.
  const _ddTimelineFrame* first = ddTimeline_getFrame(reader->playclip->timeline, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->actions, nullptr);
  EXPECT_EQ(first->actions->next, nullptr);
  const auto* spriteClip = reinterpret_cast<const _ddMovieClip*>(ddMovieClip_getCharacter(reader->playclip, 5));
  ASSERT_NE(spriteClip, nullptr);
  // Confirms that the character is a movie clip before initAction is read through the cast
  // pointer.
  ASSERT_EQ(spriteClip->parent.type, ddCharacterMovieClip);
  ASSERT_NE(spriteClip->initAction, nullptr);
  EXPECT_EQ(spriteClip->initAction->next, nullptr);
  // The test releases no clips or actions itself; destroying the reader has to free everything it
  // read.
  dd_destroyReader(reader);
  reader = nullptr;
  EXPECT_EQ(liveBlocks(), before);
}

TEST_F(ActionReaderTest, AReaderWithoutAnEngineSkipsFunctionBodies) {
  data = join({defineFunction("f", {"a"}, join({push({integer(1)}), op(0x3E)})), op(0x26)});
  const unsigned before = liveBlocks();
  // Without classes no function can be made, so the definition becomes a push of undefined. The
  // Trace following as the second instruction shows that the body was stepped over and not decoded
  // in place.
  reader = dd_newBufferReader(data.data(), static_cast<int>(data.size()), nullptr, io);
  _ddAction* action = readAction(reader, static_cast<int64_t>(data.size()));
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->nOpcodes, 2);
  EXPECT_EQ(describeOpcode(action->opcodes[0]), "c1 undefined");
  EXPECT_EQ(describeOpcode(action->opcodes[1]), "26");
  dd_destroyAction(action, io);
  dd_destroyReader(reader);
  reader = nullptr;
  EXPECT_EQ(liveBlocks(), before);
}

TEST_F(ActionReaderTest, CountsOfTextsAreCutToTheBytesThatHoldThem) {
  // Counts of 65535 over a few bytes: as many texts as there are bytes.
  _ddAction* action = decode(Bytes{0x9B, 5, 0, 'f', 0, 0xFF, 0xFF, 'a', 0, 'b', 0});
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->nOpcodes, 1);
  _ddActionFunction* function = action->opcodes[0].value.data.functionValue;
  // Each text needs at least one byte, and four bytes follow the count in the block, so 65535 is
  // cut to 4. The limit is the block's end here, not the record's declared 5 bytes.
  EXPECT_EQ(function->nArgs, 4);
  EXPECT_STREQ(function->paramNames[0], "a");
  EXPECT_STREQ(function->paramNames[1], "b");
  dd_destroyAction(action, io);

  action = decode(join({record(0x88, {0xFF, 0xFF, 'p', 0}), push({constant(0), constant(1)})}));
  ASSERT_NE(action, nullptr);
  // For a pool the limit is its own record: two bytes follow the count there, so two strings,
  // although the push record behind it has more bytes.
  EXPECT_EQ(action->nConstants, 2);
  dd_destroyAction(action, io);
}

}  // namespace
