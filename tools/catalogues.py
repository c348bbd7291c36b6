"""Reads the permission catalogues in config/permissions/ and forms every entry they imply.

Each file <name>.json describes one catalogue (the file name is the catalogue name with ":"
written as "-"). A file holds only what a person writes:

  name             the catalogue name ("core:app", "fs").
  commands         command names; each command C with hyphenated form H gets the rule-made
                   permissions "allow-H" (allows C, "Enables the C command without any
                   pre-configured scope.") and "deny-H" (denies C, "Denies the C command without
                   any pre-configured scope.").
  ruleOverrides    [{identifier, allow}]: rule-made permissions whose allowed commands differ.
  default          {description | memberListHeading, members}: the default set. With
                   memberListHeading the description is that line followed by one line
                   "- '<member>'" per member.
  permissions      [{identifier, description, allow, deny, scopeAllow}]: entries no rule forms.
  sets             [{identifier, description, members}]: permission sets.
  folderFamilies   {families, singleFolderPhrases, scopePermissions, sets}: templates applied to
                   every folder family; see expand_folder_families.
  scopeSchema      a JSON value kept as written.

A description may be a list of texts, which are joined without separator. Unknown members,
repeated keys, repeated identifiers and members that name nothing are errors.

API (stable; other generators import it):

  load_catalogues(permissions_dir) -> dict[str, Catalogue]
      Every catalogue by name, the dict ordered by name, byte-wise. Raises CatalogueError.

  Catalogue:      name: str
                  default_set: PermissionSet | None
                  permissions: dict[str, Permission]     ordered by identifier, byte-wise
                  sets: dict[str, PermissionSet]         ordered by identifier, byte-wise
                  scope_schema: JSON value (dict/list/str/int/float/bool/None) | None
  Permission:     identifier: str
                  description: str | None
                  allowed_commands: tuple[str, ...]      in stored order
                  denied_commands: tuple[str, ...]       in stored order
                  scope_allow: tuple[JSON value, ...] | None   e.g. ({"path": "$HOME"},)
  PermissionSet:  identifier: str
                  description: str
                  members: tuple[str, ...]   bare names of the same catalogue ("allow-version")
                                             or full identifiers ("core:path:default"; the
                                             last colon separates catalogue and name)

  split_member(catalogue_name, member) -> (catalogue name, permission or set name)
"""
import json
import math
import os
import re
from dataclasses import dataclass
from typing import Any

ALLOW_TEXT = "Enables the {} command without any pre-configured scope."
DENY_TEXT = "Denies the {} command without any pre-configured scope."
DEFAULT = "default"


class CatalogueError(Exception):
    pass


@dataclass(frozen=True)
class Permission:
    identifier: str
    description: str | None
    allowed_commands: tuple[str, ...]
    denied_commands: tuple[str, ...]
    scope_allow: tuple[Any, ...] | None


@dataclass(frozen=True)
class PermissionSet:
    identifier: str
    description: str
    members: tuple[str, ...]


@dataclass(frozen=True)
class Catalogue:
    name: str
    default_set: PermissionSet | None
    permissions: dict[str, Permission]
    sets: dict[str, PermissionSet]
    scope_schema: Any


def byte_key(text: str) -> bytes:
    return text.encode("utf-8")


def split_member(catalogue_name: str, member: str) -> tuple[str, str]:
    if ":" not in member:
        return catalogue_name, member
    owner, _, name = member.rpartition(":")
    return owner, name


def _pairs_without_repeats(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise CatalogueError(f"key {key!r} repeats")
        result[key] = value
    return result


def _refuse_constant(name):
    raise CatalogueError(f"{name} is not a JSON number this data may hold")


def read_json(path: str) -> Any:
    with open(path, encoding="utf-8") as f:
        try:
            return json.load(f, object_pairs_hook=_pairs_without_repeats,
                             parse_constant=_refuse_constant)
        except json.JSONDecodeError as error:
            raise CatalogueError(str(error)) from None


def _check_members(obj: dict, where: str, required: set, optional: set = frozenset()) -> None:
    if not isinstance(obj, dict):
        raise CatalogueError(f"{where}: expected an object")
    missing = required - obj.keys()
    unknown = obj.keys() - required - optional
    if missing:
        raise CatalogueError(f"{where}: missing {', '.join(sorted(missing))}")
    if unknown:
        raise CatalogueError(f"{where}: unknown {', '.join(sorted(unknown))}")


def _texts(value, where: str) -> tuple[str, ...]:
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise CatalogueError(f"{where}: expected a list of texts")
    return tuple(value)


def _description(value, where: str) -> str:
    if isinstance(value, str):
        return value
    return "".join(_texts(value, where))


def _check_json_value(value, where: str) -> None:
    if isinstance(value, float) and not math.isfinite(value):
        raise CatalogueError(f"{where}: numbers must be finite")
    if isinstance(value, int) and not isinstance(value, bool) and not -2**63 <= value < 2**63:
        raise CatalogueError(f"{where}: integer out of the signed 64-bit range")
    if isinstance(value, list):
        for item in value:
            _check_json_value(item, where)
    if isinstance(value, dict):
        for item in value.values():
            _check_json_value(item, where)


def _rule_permissions(commands: tuple[str, ...]) -> list[Permission]:
    made = []
    for command in commands:
        hyphenated = command.replace("_", "-")
        made.append(Permission("allow-" + hyphenated, ALLOW_TEXT.format(command), (command,), (),
                               None))
        made.append(Permission("deny-" + hyphenated, DENY_TEXT.format(command), (), (command,),
                               None))
    return made


def _apply_overrides(made: list[Permission], overrides, where: str) -> list[Permission]:
    by_id = {p.identifier: p for p in made}
    for index, override in enumerate(overrides):
        at = f"{where}: ruleOverrides[{index}]"
        _check_members(override, at, {"identifier", "allow"})
        identifier = override["identifier"]
        if identifier not in by_id:
            raise CatalogueError(f"{at}: no rule forms {identifier!r}")
        base = by_id[identifier]
        by_id[identifier] = Permission(base.identifier, base.description,
                                       _texts(override["allow"], at), base.denied_commands,
                                       base.scope_allow)
    return list(by_id.values())


def _written_permission(entry, at: str) -> Permission:
    _check_members(entry, at, {"identifier", "description"}, {"allow", "deny", "scopeAllow"})
    scope = entry.get("scopeAllow")
    if scope is not None:
        if not isinstance(scope, list):
            raise CatalogueError(f"{at}: scopeAllow must be a list")
        _check_json_value(scope, at)
        scope = tuple(scope)
    return Permission(entry["identifier"], _description(entry["description"], at),
                      _texts(entry.get("allow", []), at), _texts(entry.get("deny", []), at),
                      scope)


def _set(entry, at: str) -> PermissionSet:
    _check_members(entry, at, {"identifier", "description", "members"})
    return PermissionSet(entry["identifier"], _description(entry["description"], at),
                         _texts(entry["members"], at))


def _default_set(entry, at: str) -> PermissionSet:
    _check_members(entry, at, {"members"}, {"description", "memberListHeading"})
    members = _texts(entry["members"], at)
    if ("description" in entry) == ("memberListHeading" in entry):
        raise CatalogueError(f"{at}: give either description or memberListHeading")
    if "description" in entry:
        description = _description(entry["description"], at)
    else:
        lines = [entry["memberListHeading"]] + [f"- '{m}'" for m in members]
        description = "".join(line + "\n" for line in lines)
    return PermissionSet(DEFAULT, description, members)


_PLACEHOLDER = re.compile(r"\{([a-z]+)\}")


def _fill(template: str, values: dict[str, str], at: str) -> str:
    def value(match):
        if match.group(1) not in values:
            raise CatalogueError(f"{at}: unknown placeholder {match.group(0)}")
        return values[match.group(1)]
    return _PLACEHOLDER.sub(value, template)


def expand_folder_families(spec, at: str) -> tuple[list[Permission], list[PermissionSet]]:
    """Per family F, each scope-permission template gives one permission whose scope list holds,
    for every folder variable in order, the template's paths; each set template gives one set.
    Templates may use {family}, {variable} (one-variable families only), and the phrases
    {folder}, {complete} and {index}: a family's own, or else singleFolderPhrases."""
    _check_members(spec, at, {"families", "singleFolderPhrases", "scopeKey", "scopePermissions",
                              "sets"})
    phrase_names = {"folder", "complete", "index"}
    _check_members(spec["singleFolderPhrases"], at + ".singleFolderPhrases", phrase_names)
    permissions, sets = [], []
    for index, family in enumerate(spec["families"]):
        where = f"{at}.families[{index}]"
        _check_members(family, where, {"name", "variables"}, {"phrases"})
        variables = _texts(family["variables"], where)
        values = {"family": family["name"]}
        if len(variables) == 1:
            values["variable"] = variables[0]
        phrases = family.get("phrases")
        if phrases is None:
            if len(variables) != 1:
                raise CatalogueError(f"{where}: a family of several folders needs its phrases")
            phrases = spec["singleFolderPhrases"]
        _check_members(phrases, where + ".phrases", phrase_names)
        for name in phrase_names:
            values[name] = _fill(phrases[name], values, where)
        for template in spec["scopePermissions"]:
            _check_members(template, at + ".scopePermissions",
                           {"identifier", "description", "pathsPerVariable"})
            paths = _texts(template["pathsPerVariable"], at)
            scope = tuple({spec["scopeKey"]: _fill(path, {**values, "variable": variable}, where)}
                          for variable in variables for path in paths)
            permissions.append(Permission(_fill(template["identifier"], values, where),
                                          _fill(template["description"], values, where), (), (),
                                          scope))
        for template in spec["sets"]:
            _check_members(template, at + ".sets", {"identifier", "description", "members"})
            sets.append(PermissionSet(_fill(template["identifier"], values, where),
                                      _fill(template["description"], values, where),
                                      tuple(_fill(m, values, where)
                                            for m in _texts(template["members"], at))))
    return permissions, sets


def _by_identifier(entries, what: str, where: str) -> dict:
    result = {}
    for entry in sorted(entries, key=lambda e: byte_key(e.identifier)):
        if entry.identifier in result:
            raise CatalogueError(f"{where}: {what} {entry.identifier!r} is given twice")
        if entry.identifier == DEFAULT:
            raise CatalogueError(f"{where}: {DEFAULT!r} is the default set's name alone")
        result[entry.identifier] = entry
    return result


def read_catalogue(path: str) -> Catalogue:
    data = read_json(path)
    where = os.path.basename(path)
    _check_members(data, where, {"name"}, {"commands", "ruleOverrides", "default", "permissions",
                                           "sets", "folderFamilies", "scopeSchema"})
    name = data["name"]
    if where != name.replace(":", "-") + ".json":
        raise CatalogueError(f"{where}: holds catalogue {name!r}; name the file after it")
    permissions = _rule_permissions(_texts(data.get("commands", []), where + ": commands"))
    permissions = _apply_overrides(permissions, data.get("ruleOverrides", []), where)
    permissions += [_written_permission(e, f"{where}: permissions[{i}]")
                    for i, e in enumerate(data.get("permissions", []))]
    sets = [_set(e, f"{where}: sets[{i}]") for i, e in enumerate(data.get("sets", []))]
    if "folderFamilies" in data:
        family_permissions, family_sets = expand_folder_families(data["folderFamilies"],
                                                                 where + ": folderFamilies")
        permissions += family_permissions
        sets += family_sets
    default_set = _default_set(data["default"], where + ": default") if "default" in data else None
    schema = data.get("scopeSchema")
    _check_json_value(schema, where + ": scopeSchema")
    permission_map = _by_identifier(permissions, "permission", where)
    set_map = _by_identifier(sets, "permission set", where)
    for both in permission_map.keys() & set_map.keys():
        raise CatalogueError(f"{where}: {both!r} names both a permission and a set")
    return Catalogue(name, default_set, permission_map, set_map, schema)


def _check_references(catalogues: dict[str, Catalogue]) -> None:
    for catalogue in catalogues.values():
        holders = list(catalogue.sets.values())
        if catalogue.default_set is not None:
            holders.append(catalogue.default_set)
        for holder in holders:
            for member in holder.members:
                owner, name = split_member(catalogue.name, member)
                target = catalogues.get(owner)
                found = target is not None and (
                    name in target.permissions or name in target.sets or
                    (name == DEFAULT and target.default_set is not None))
                if not found:
                    raise CatalogueError(
                        f"{catalogue.name}: {holder.identifier} names {member!r}, which does "
                        "not exist")


def load_catalogues(permissions_dir: str) -> dict[str, Catalogue]:
    catalogues = {}
    files = sorted(f for f in os.listdir(permissions_dir) if f.endswith(".json"))
    for file_name in files:
        catalogue = read_catalogue(os.path.join(permissions_dir, file_name))
        catalogues[catalogue.name] = catalogue
    ordered = {name: catalogues[name] for name in sorted(catalogues, key=byte_key)}
    _check_references(ordered)
    return ordered
