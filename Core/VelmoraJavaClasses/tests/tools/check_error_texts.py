#!/usr/bin/env python3
"""Checks that every error number that a call of the Java API can raise has a
text in the shipped English resources: for each module that a Java call
reaches (the bridge and the libraries and component bundles it calls), the
numbers its sources raise (uerNoError, uerNoErrorParam, uerNoErrorNative,
uerNoError_func, with a literal or a named constant, directly or through a
function of the module that passes its caller's number on) must each have a
string in the module's <Module>.lproj/en/Strings.xml. The templates of
Import/Include raise with the resources of every module that uses them.

Prints each number without a text, and each raise whose number cannot be
told from the sources; exits 1 when there is either.

Usage: check_error_texts.py <source root>
"""

import os
import re
import sys

# Module name: its source folders and its resource folder.
MODULES = {
    "OrvanLib": (["Core/OrvanLib/runtime", "Core/OrvanLib/configuration", "Core/OrvanLib/imaging",
                  "Core/OrvanLib/platform"], "Core/OrvanLib/resources"),
    "OrvanComponents": (["Core/OrvanComponents"], "Core/OrvanComponents/resources"),
    "VelmoraClasses": (["Core/VelmoraClasses/src"], "Core/VelmoraClasses/resources"),
    "VelmoraComponents": (["Core/VelmoraComponents/src"], "Core/VelmoraComponents/resources"),
    "VlDBEngine": (["Core/VlDBEngine/src"], "Core/VlDBEngine/resources"),
    "VelmoraJC": (["Core/VelmoraJavaClasses/src"], "Core/VelmoraJavaClasses/resources"),
}
SHARED = ["Import/Include"]

RAISE = re.compile(r"\buerNoError(?:Param|Native|_func)?\s*\(")
CONSTANT = re.compile(
    r"\b(k\w+)\s*=\s*(?:static_cast<\w+>|int|unsigned|u32|tResultCode)?\s*\(?\s*(0x[0-9A-Fa-f]+|\d+|k\w+)[uUlL]*"
    r"\s*\)?\s*[,;}]")
DEFINE = re.compile(r"#define\s+(k\w+)\s+\(?(0x[0-9A-Fa-f]+|\d+)[uUlL]*\)?")
# A function or lambda head: its name and its parameter list.
HEAD = re.compile(r"(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(([^()]*)\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{")
STRING_ID = re.compile(r'<string id="(\d+)"')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Result codes of the component model (0x80000001 not implemented and the
# like) are raised as numbers by a few operations; they are no error
# numbers of a module's resources.
RESULT_CODES = 0x80000000
# Raises whose number is a variable the script cannot follow, each with the
# numbers it carries, read from the code around it ("file:argument":
# constants, literals or a pattern of constant names).
CARRIED = {
    "ofiSystem.cpp:number": [r"kofiErr\w+"],  # the file layer's number for the system's code
    "DataStreamClient.cpp:number": ["2000", "6"],  # an answer without an error pack, or a malformed one
    "ManagerRelays.cpp:unknownError": ["kgdbErrInvalidArgument"],  # the relays' callers all pass it
    "StringListTableServer.cpp:missing": ["kgdbErrInvalidArgument", "kgdbErrNoTable"],
    "CPhysicalFileBackup.cpp:copyError": ["kdbeErrInternal", "kdbeErrInterrupted"],
    "ThreadDeadline.cpp:error_": ["kdbeErrSortTimeLimit", "kdbeErrSearchNotCompleted"],
    "VleTable.cpp:error": ["kdbeErrTableBusy", "kdbeErrTableCompressing"],
    "LoginHold.cpp:bound.error": ["kgdbErrLoginHoldsTooManyCollections"],  # the one bound of a login it holds
    "ItemCheckoutState.cpp:checkout.error": ["kerrCheckedOutByUser", "kerrCheckedOutByDate",
                                             "kerrCheckedOutByLocation"],
    # Component result codes (tResultCode), which no resource holds.
    "CActionManagerStages.cpp:comFailed(found) ? found : kcomFailure": [],
    "CActionManagerStages.cpp:asked": [],
    "CActionManagerStages.cpp:processed": [],
    "CActionManagerStages.cpp:packaged": [],
    "CActionManagerStages.cpp:done": [],
    "CatalogerNewRecords.cpp:result": [],
    "SessionPreferenceCache.cpp:int(loaded)": [],
}
CALL_RESULT = re.compile(r"[\w>.-]+\(.*\)$")  # a call's result passed on: a result code

# The error recorder itself, whose functions take their caller's number.
RECORDER = os.path.join("Import", "Include", "uerErrors.h")


def uncommented(text):
    """The text with its comments blanked, lines kept."""
    return COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def sources(root, folders):
    for folder in folders:
        for path, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in ("tests", "tools")]
            for name in files:
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(path, name)


def arguments(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    depth, start, args, i = 0, open_paren + 1, [], open_paren
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i].strip())
                return args
        elif c == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    return args


def literal(text):
    """A C literal's value: hexadecimal, octal with a leading 0, or decimal."""
    if text.lower().startswith("0x"):
        return int(text, 16)
    return int(text, 8) if len(text) > 1 and text.startswith("0") else int(text)


def alternatives(argument):
    """The values a conditional argument may take: "a ? b : c" gives b and c."""
    match = re.fullmatch(r"[^?]+\?\s*([^:]+?)\s*:\s*(.+)", argument.strip())
    return [match.group(1), match.group(2)] if match else [argument]


def bare(argument):
    """The name or literal an argument comes down to: int(kX) -> kX, exchange::kX -> kX."""
    argument = re.sub(r"^(?:static_cast<\w+>|int|unsigned|u32)\s*\(\s*(.*?)\s*\)$", r"\1", argument.strip())
    return re.sub(r"^(?:\w+::)+(k\w+)$", r"\1", argument)


class Module:
    def __init__(self, root, name, folders):
        self.name = name
        self.files = {path: uncommented(open(path, encoding="utf-8", errors="replace").read())
                      for path in list(sources(root, folders)) + list(sources(root, SHARED))
                      if os.path.relpath(path) != RECORDER}
        named = {}
        for text in self.files.values():
            for pattern in (CONSTANT, DEFINE):
                for key, value in pattern.findall(text):
                    named.setdefault(key, value)
        self.constants = {}
        for key in named:
            value, seen = named[key], {key}
            while value in named and value not in seen:
                seen.add(value)
                value = named[value]
            if not value.startswith("k"):
                self.constants[key] = literal(value)
        self.numbers = {}
        self.unknown = []

    def carried(self, path, argument):
        """The numbers CARRIED gives for a raise, or None when it names none."""
        names = CARRIED.get("%s:%s" % (os.path.basename(path), argument))
        if names is None:
            return None
        numbers = []
        for name in names:
            if re.fullmatch(r"\d+", name):
                numbers.append(int(name))
            elif re.fullmatch(r"k\w+", name):
                numbers.append(self.constants[name])
            else:
                numbers += [v for k, v in self.constants.items() if re.fullmatch(name, k)]
        return numbers

    def values(self, argument):
        """The numbers an argument may be, or None when one cannot be told."""
        found = [self.value(a) for a in alternatives(bare(argument))]
        return None if None in found else found

    def value(self, argument):
        argument = bare(argument)
        if re.fullmatch(r"0x[0-9A-Fa-f]+|\d+", argument):
            return literal(argument)
        return self.constants.get(argument)

    def passer(self, text, at, variable):
        """The function around `at` that takes `variable`, and its position."""
        best = None
        for head in HEAD.finditer(text, 0, at):
            params = [p.strip() for p in head.group(2).split(",")]
            for index, param in enumerate(params):
                if re.search(r"\b%s\s*$" % re.escape(variable), param.split("=")[0]):
                    best = (head.group(1), index)
        return best

    def note(self, number, where):
        self.numbers.setdefault(number, where)

    def scan(self, text, path, call, index, depth=0):
        for match in call.finditer(text):
            args = arguments(text, match.end() - 1)
            if len(args) <= index:
                continue
            where = "%s:%d" % (os.path.relpath(path), text.count("\n", 0, match.start()) + 1)
            values = self.values(args[index])
            if values is None:
                values = self.carried(path, args[index])
            if values is None and CALL_RESULT.fullmatch(args[index]):
                values = []
            if values is not None:
                for number in values:
                    self.note(number, where)
                continue
            variable = bare(args[index])
            through = self.passer(text, match.start(), variable) if re.fullmatch(r"\w+", variable) else None
            if through is None or depth > 2:
                self.unknown.append("%s: %s" % (where, args[index]))
                continue
            # A function of the file that passes its caller's number on:
            # the numbers its calls in the same file give.
            name, position = through
            caller = re.compile(r"\b%s\s*\(" % re.escape(name))
            self.scan_calls(text, path, caller, position, depth + 1)

    def scan_calls(self, text, path, call, index, depth):
        # Calls of a passing function; its own definition is no call.
        for match in call.finditer(text):
            line_start = text.rfind("\n", 0, match.start()) + 1
            head = HEAD.match(text, match.start())
            if head or re.match(r"\s*(?:int|void|bool|auto|static|tResultCode|inline)\b",
                                text[line_start:match.start()]):
                continue
            args = arguments(text, match.end() - 1)
            if len(args) <= index:
                continue
            where = "%s:%d" % (os.path.relpath(path), text.count("\n", 0, match.start()) + 1)
            values = self.values(args[index])
            if values is not None:
                for number in values:
                    self.note(number, where)
            elif depth <= 2 and re.fullmatch(r"\w+", bare(args[index])):
                through = self.passer(text, match.start(), bare(args[index]))
                if through is None:
                    self.unknown.append("%s: %s" % (where, args[index]))
                    continue
                caller = re.compile(r"\b%s\s*\(" % re.escape(through[0]))
                self.scan_calls(text, path, caller, through[1], depth + 1)
            else:
                self.unknown.append("%s: %s" % (where, args[index]))

    def run(self):
        for path, text in self.files.items():
            self.scan(text, path, RAISE, 0)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = sys.argv[1]
    os.chdir(root)
    failed = False
    for name, (folders, resources) in MODULES.items():
        module = Module(".", name, folders)
        module.run()
        strings = os.path.join(resources, name + ".lproj", "en", "Strings.xml")
        texts = set()
        if os.path.exists(strings):
            texts = {int(i) for i in STRING_ID.findall(open(strings, encoding="utf-8").read())}
        raised = [n for n in module.numbers if 0 < n < RESULT_CODES]
        for number in sorted(n for n in raised if n not in texts):
            print("%s: error %d (raised at %s) has no text in %s" % (name, number, module.numbers[number], strings))
            failed = True
        for unknown in sorted(set(module.unknown)):
            print("%s: the number of %s cannot be told" % (name, unknown))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
