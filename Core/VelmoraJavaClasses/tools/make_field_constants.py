#!/usr/bin/env python3
"""Writes com/orvan/velmora/Fields.java, the Java API's constants of the
predefined fields, from the base library's table of field identifiers
(Core/OrvanLib/runtime/FieldIdentifiers.cpp, itself made by
Core/OrvanLib/tools/make_field_identifiers.py), so that the two never
differ. The build runs it; standard library only.

Each g_fidName becomes the constant NAME in upper case with underscores
between its words (g_fidAssetName: ASSET_NAME; g_fidICCProfileName:
ICC_PROFILE_NAME), and Fields.byName("AssetName") finds it by the name of
its constant.

Usage: make_field_constants.py <FieldIdentifiers.cpp> <Fields.java>
"""

import re
import sys

DEFINITION = re.compile(
    r"^const _GUID g_fid(\w+) = \{0x([0-9A-F]{8}), 0x([0-9A-F]{4}), 0x([0-9A-F]{4}), "
    r"\{((?:0x[0-9A-F]{2}, ){7}0x[0-9A-F]{2})\}\};$")


def constant_name(name):
    """AssetName -> ASSET_NAME, ICCProfileName -> ICC_PROFILE_NAME, WMVRating -> WMV_RATING."""
    words = re.findall(r"[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|\d+", name)
    return "_".join(word.upper() for word in words)


def read_fields(source):
    fields = []
    for line in source.splitlines():
        match = DEFINITION.match(line.strip())
        if match:
            name, data1, data2, data3, rest = match.groups()
            fields.append((name, data1, data2, data3, [b.strip() for b in rest.split(",")]))
    if not fields:
        raise SystemExit("no field identifiers found")
    return fields


def java(fields):
    seen = {}
    for name, *_ in fields:
        constant = constant_name(name)
        if constant in seen:
            raise SystemExit(f"g_fid{name} and g_fid{seen[constant]} would both be {constant}")
        seen[constant] = name
    lines = [
        "// Made by Core/VelmoraJavaClasses/tools/make_field_constants.py from the base library's field table.",
        "package com.orvan.velmora;",
        "",
        "import java.util.Collections;",
        "import java.util.LinkedHashMap;",
        "import java.util.Map;",
        "",
        "/**",
        " * The GUIDs of the system's predefined fields, the same as the native side's. A catalog's own fields are",
        " * found by their names through {@link Layout#findField(String)}.",
        " */",
        "public final class Fields {",
        "  private Fields() {}",
        "",
    ]
    for name, data1, data2, data3, rest in fields:
        bytes_ = ", ".join(rest)
        lines += [
            f"  /** The field {name}. */",
            f"  public static final GUID {constant_name(name)} =",
            f"      new GUID(0x{data1}L, 0x{data2}, 0x{data3}, {bytes_});",
            "",
        ]
    lines += [
        "  private static final Map<String, GUID> BY_NAME = byNames();",
        "",
        "  private static Map<String, GUID> byNames() {",
        "    Map<String, GUID> fields = new LinkedHashMap<>();",
    ]
    lines += [f'    fields.put("{name}", {constant_name(name)});' for name, *_ in fields]
    lines += [
        "    return Collections.unmodifiableMap(fields);",
        "  }",
        "",
        "  /**",
        "   * The predefined field of a name, as its constant is spelt in camel case (\"AssetName\" for",
        "   * {@link #ASSET_NAME}).",
        "   *",
        "   * @param name the name",
        "   * @return the field's GUID, or null when no predefined field has that name",
        "   */",
        "  public static GUID byName(String name) {",
        "    return BY_NAME.get(name);",
        "  }",
        "",
        "  /**",
        "   * Every predefined field, by the name of its constant, in the table's order.",
        "   *",
        "   * @return the fields",
        "   */",
        "  public static Map<String, GUID> all() {",
        "    return BY_NAME;",
        "  }",
        "}",
        "",
    ]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        text = java(read_fields(source.read()))
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
