#!/usr/bin/env python3
"""Resolves the capabilities against the permission catalogues into the constant grant data
declared in src/context/access_grants.h.

usage: generate_access_table.py <permissions dir> <output.cpp> <capability.json>...
The capabilities are resolved in the order given. Each permission a capability grants adds, for
every command it allows, one entry per caller context of the capability; entries are never merged.
Scope entries of granted permissions go, in grant order, to the global scope of their plugin.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from catalogues import CatalogueError, load_catalogues, split_member  # noqa: E402
from generate_config import view, write_if_changed  # noqa: E402

CONTEXT_KINDS = {"local": "ContextKind::local", "remote": "ContextKind::remote"}
BUILT_IN_PREFIX = "core:"


class GrantError(Exception):
    pass


def byte_order(text):
    return text.encode("utf-8")


def split_identifier(identifier, home):
    """(catalogue name, permission name) of a full "cat:perm" or, inside a catalogue, bare name."""
    if home is None and ":" not in identifier:
        raise GrantError(f"capability permission {identifier!r} must name its catalogue")
    return split_member(home, identifier)


def expand(catalogues, identifier, home=None, trail=()):
    """The permissions an identifier stands for, in order, as (catalogue name, permission)."""
    catalogue_name, name = split_identifier(identifier, home)
    full = f"{catalogue_name}:{name}"
    if full in trail:
        raise GrantError(f"permission set cycle: {' -> '.join(trail + (full,))}")
    catalogue = catalogues.get(catalogue_name)
    if catalogue is None:
        raise GrantError(f"{full}: no catalogue named {catalogue_name!r}")
    if name == "default":
        if catalogue.default_set is None:
            raise GrantError(f"{full}: catalogue has no default set")
        members = catalogue.default_set.members
    elif name in catalogue.permissions:
        yield catalogue_name, catalogue.permissions[name]
        return
    elif name in catalogue.sets:
        members = catalogue.sets[name].members
    else:
        raise GrantError(f"{full}: no such permission or set")
    for member in members:
        yield from expand(catalogues, member, catalogue_name, trail + (full,))


def group_of(catalogue_name):
    """The name commands of a catalogue are called under: "core:window" -> "window"."""
    return catalogue_name.removeprefix(BUILT_IN_PREFIX)


def scope_entry(value, where):
    """A scope entry as (member, text); the data only holds maps of one text member."""
    if not (isinstance(value, dict) and len(value) == 1):
        raise GrantError(f"{where}: scope entry {value!r} is not a map of one member")
    (member, text), = value.items()
    if not isinstance(text, str):
        raise GrantError(f"{where}: scope entry {value!r} does not hold a text")
    return member, text


class Grants:
    def __init__(self):
        self.allowed = {}
        self.denied = {}
        self.scopes = {}  # plugin -> {"allow": [...], "deny": [...]}

    def add_capability(self, catalogues, capability, source):
        contexts = capability.get("contexts", [])
        unknown = [c for c in contexts if c not in CONTEXT_KINDS]
        if unknown or not contexts:
            raise GrantError(f"{source}: contexts must be a non-empty list of local/remote, "
                             f"got {contexts!r}")
        labels = (tuple(capability.get("windows", [])), tuple(capability.get("webviews", [])))
        entries = [(context,) + labels for context in contexts]
        for identifier in capability.get("permissions", []):
            for catalogue_name, permission in expand(catalogues, identifier):
                self.add_permission(group_of(catalogue_name), permission, entries,
                                    f"{source}: {identifier}")

    def add_permission(self, group, permission, entries, where):
        commands = permission.allowed_commands + permission.denied_commands
        scope = permission.scope_allow
        if commands and scope is not None:
            raise GrantError(f"{where}: a permission with both commands and a scope would need a "
                             "command scope, which this table does not carry")
        for command in permission.allowed_commands:
            self.allowed.setdefault(f"plugin:{group}|{command}", []).extend(entries)
        for command in permission.denied_commands:
            self.denied.setdefault(f"plugin:{group}|{command}", []).extend(entries)
        if scope is not None:
            lists = self.scopes.setdefault(group, {"allow": [], "deny": []})
            lists["allow"] += [scope_entry(value, where) for value in scope]


class Emitter:
    """Writes each distinct label list and entry list once; keys refer to them by name."""

    def __init__(self):
        self.lines = []
        self.label_lists = {}
        self.entry_lists = {}
        self.scope_lists = 0

    def labels(self, labels):
        if not labels:
            return "{}"
        if labels not in self.label_lists:
            name = f"labels_{len(self.label_lists)}"
            self.label_lists[labels] = name
            items = ", ".join(view(label) for label in labels)
            self.lines.append(f"constexpr std::string_view {name}[] = {{{items}}};")
        return self.label_lists[labels]

    def entries(self, entries):
        entries = tuple(entries)
        if entries not in self.entry_lists:
            rendered = [f"    {{{CONTEXT_KINDS[context]}, {self.labels(windows)}, "
                        f"{self.labels(webviews)}}}," for context, windows, webviews in entries]
            name = f"entries_{len(self.entry_lists)}"
            self.entry_lists[entries] = name
            self.lines.append(f"constexpr EntryData {name}[] = {{")
            self.lines += rendered
            self.lines.append("};")
        return self.entry_lists[entries]

    def command_map(self, name, commands):
        if not commands:
            return f"std::span<const KeyData> {name}() {{ return {{}}; }}"
        keys = sorted(commands, key=byte_order)
        rows = [f"    {{{view(key)}, {self.entries(commands[key])}}}," for key in keys]
        self.lines.append(f"constexpr KeyData {name}_data[] = {{")
        self.lines += rows
        self.lines.append("};")
        return f"std::span<const KeyData> {name}() {{ return {name}_data; }}"

    def scope_list(self, plugin, kind, entries):
        if not entries:
            return "{}"
        name = f"scope_{self.scope_lists}"
        self.scope_lists += 1
        self.lines.append(f"// {plugin}: {kind}")
        self.lines.append(f"constexpr ScopeEntryData {name}[] = {{")
        self.lines += [f"    {{{view(member)}, {view(text)}}}," for member, text in entries]
        self.lines.append("};")
        return name

    def global_scopes(self, scopes):
        if not scopes:
            return "std::span<const PluginScopeData> global_scopes() { return {}; }"
        rows = []
        for plugin in sorted(scopes, key=byte_order):
            allow = self.scope_list(plugin, "allow", scopes[plugin]["allow"])
            deny = self.scope_list(plugin, "deny", scopes[plugin]["deny"])
            rows.append(f"    {{{view(plugin)}, {allow}, {deny}}},")
        self.lines.append("constexpr PluginScopeData global_scope_data[] = {")
        self.lines += rows
        self.lines.append("};")
        return "std::span<const PluginScopeData> global_scopes() { return global_scope_data; }"


def render(grants):
    emitter = Emitter()
    accessors = [
        emitter.command_map("allowed_commands", grants.allowed),
        emitter.command_map("denied_commands", grants.denied),
        emitter.global_scopes(grants.scopes),
    ]
    out = [
        "// Generated by tools/generate_access_table.py from the capabilities and the permission",
        "// catalogues; do not edit.",
        '#include "context/access_grants.h"',
        "",
        "namespace quillmar::context::grants {",
        "namespace {",
        "",
    ]
    out += emitter.lines
    out += ["", "}  // namespace", ""]
    out += accessors
    out += ["", "}  // namespace quillmar::context::grants", ""]
    return "\n".join(out)


def load_capability(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    permissions_dir, output, *capabilities = sys.argv[1:]
    try:
        catalogues = load_catalogues(permissions_dir)
        grants = Grants()
        for path in capabilities:
            grants.add_capability(catalogues, load_capability(path), os.path.basename(path))
    except (GrantError, CatalogueError, OSError, ValueError) as error:
        print(f"generate_access_table: {error}", file=sys.stderr)
        return 1
    write_if_changed(output, render(grants))
    return 0


if __name__ == "__main__":
    sys.exit(main())
