#!/usr/bin/env python3
"""Turns the permission catalogues of a folder (config/permissions/) into the C++ constant data
declared in src/context/catalogue_data.h.

usage: generate_catalogues.py <permissions dir> <output.cpp>
The output is written through a temporary file and replaced only when it changed.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from catalogues import CatalogueError, byte_key, load_catalogues  # noqa: E402

from generated_output import write_if_changed


def cpp_text(value: str) -> str:
    """A string_view of exactly the UTF-8 bytes of value; octal escapes never swallow the next
    character, unlike hexadecimal ones."""
    data = value.encode("utf-8")
    out = []
    for byte in data:
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif 0x20 <= byte < 0x7F:
            out.append(char)
        elif char == "\n":
            out.append("\\n")
        else:
            out.append(f"\\{byte:03o}")
    return f'std::string_view{{"{"".join(out)}", {len(data)}}}'


def cpp_integer(value: int) -> str:
    if value == -2**63:
        return "(-9223372036854775807 - 1)"
    return str(value)


class Pools:
    """The flat tables that the per-catalogue records point into."""

    def __init__(self):
        self.texts = []  # command names and set members
        self.roots = []  # scope entries: roots in the node table
        self.nodes = []

    def text_span(self, values) -> str:
        if not values:
            return "{}"
        start = len(self.texts)
        self.texts.extend(values)
        return f"{{kTexts + {start}, {len(values)}}}"

    def root_span(self, values) -> str:
        start = len(self.roots)
        for value in values:
            self.roots.append(self.json_root(value))
        if not values:
            return "std::span<const std::uint32_t>{}"
        return f"std::span<const std::uint32_t>{{kRoots + {start}, {len(values)}}}"

    def json_root(self, value) -> int:
        index = len(self.nodes)
        self.nodes.append(None)
        self._place(index, "", value)
        return index

    def _place(self, index: int, key: str, value) -> None:
        text, boolean, integer, floating = "", "false", "0", "0.0"
        children = []
        if value is None:
            kind = "null"
        elif isinstance(value, bool):
            kind, boolean = "boolean", "true" if value else "false"
        elif isinstance(value, int):
            kind, integer = "integer", cpp_integer(value)
        elif isinstance(value, float):
            kind, floating = "floating", repr(value)
        elif isinstance(value, str):
            kind, text = "text", value
        elif isinstance(value, list):
            kind, children = "list", [("", item) for item in value]
        else:
            kind = "object"
            children = sorted(value.items(), key=lambda member: byte_key(member[0]))
        first = len(self.nodes)
        self.nodes.extend([None] * len(children))
        for offset, (child_key, child) in enumerate(children):
            self._place(first + offset, child_key, child)
        self.nodes[index] = (
            f"{{JsonKind::{kind}, {cpp_text(key)}, {cpp_text(text)}, {boolean}, {integer}, "
            f"{floating}, {first if children else 0}, {len(children)}}}")


def render_set(entry, pools: Pools) -> str:
    return (f"{{{cpp_text(entry.identifier)}, {cpp_text(entry.description)}, "
            f"{pools.text_span(entry.members)}}}")


def render_permission(entry, pools: Pools) -> str:
    description = "std::nullopt" if entry.description is None else cpp_text(entry.description)
    scope = "std::nullopt" if entry.scope_allow is None else pools.root_span(entry.scope_allow)
    return (f"{{{cpp_text(entry.identifier)}, {description}, "
            f"{pools.text_span(entry.allowed_commands)}, {pools.text_span(entry.denied_commands)}, "
            f"{scope}}}")


def render(catalogues) -> str:
    pools = Pools()
    permissions, sets, records = [], [], []
    for catalogue in catalogues.values():
        default_set = ("std::nullopt" if catalogue.default_set is None
                       else "PermissionSetData" + render_set(catalogue.default_set, pools))
        first_permission, first_set = len(permissions), len(sets)
        permissions += [render_permission(p, pools) for p in catalogue.permissions.values()]
        sets += [render_set(s, pools) for s in catalogue.sets.values()]
        schema = ("std::nullopt" if catalogue.scope_schema is None
                  else str(pools.json_root(catalogue.scope_schema)))
        permission_span = (f"{{kPermissions + {first_permission}, {len(catalogue.permissions)}}}"
                           if catalogue.permissions else "{}")
        set_span = f"{{kSets + {first_set}, {len(catalogue.sets)}}}" if catalogue.sets else "{}"
        records.append(f"{{{cpp_text(catalogue.name)}, {default_set}, {permission_span}, "
                       f"{set_span}, {schema}}}")

    def table(kind: str, name: str, rows) -> str:
        if not rows:
            return f"constexpr std::array<{kind}, 0> {name}{{}};\n"
        body = "".join(f"    {row},\n" for row in rows)
        return f"constexpr {kind} {name}[] = {{\n{body}}};\n"

    return (
        "// Generated by tools/generate_catalogues.py from config/permissions; do not edit.\n"
        "#include <array>\n\n"
        '#include "context/catalogue_data.h"\n\n'
        "namespace quillmar::context::catalogue_data {\n"
        "namespace {\n\n"
        + table("std::string_view", "kTexts", [cpp_text(t) for t in pools.texts]) + "\n"
        + table("std::uint32_t", "kRoots", [str(r) for r in pools.roots]) + "\n"
        + table("JsonNode", "kNodes", pools.nodes) + "\n"
        + table("PermissionData", "kPermissions", permissions) + "\n"
        + table("PermissionSetData", "kSets", sets) + "\n"
        + table("CatalogueData", "kCatalogues", records) + "\n"
        "}  // namespace\n\n"
        "std::span<const CatalogueData> catalogues() { return kCatalogues; }\n"
        "std::span<const JsonNode> json_nodes() { return kNodes; }\n\n"
        "}  // namespace quillmar::context::catalogue_data\n")


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = sys.argv[1:]
    try:
        text = render(load_catalogues(source))
    except (CatalogueError, OSError) as error:
        print(f"generate_catalogues.py: {error}", file=sys.stderr)
        return 1
    write_if_changed(output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
