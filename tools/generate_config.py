#!/usr/bin/env python3
"""Turns an application configuration file (config/app.json or a variant of it) into the C++
definitions declared in src/context/compiled_config.h.

usage: generate_config.py <config.json> <output.cpp>
Paths inside the file (variant.extraRootCertificate) are relative to the file's folder.
"""
import json
import os
import sys

from generated_output import write_if_changed

WINDOW_FIELDS = [
    # (json key, C++ member, kind)
    ("label", "label", "text"),
    ("create", "create", "bool"),
    ("userAgent", "user_agent", "opt_text"),
    ("dragDropEnabled", "drag_drop_enabled", "bool"),
    ("center", "center", "bool"),
    ("x", "x", "opt_number"),
    ("y", "y", "opt_number"),
    ("width", "width", "number"),
    ("height", "height", "number"),
    ("minWidth", "min_width", "opt_number"),
    ("minHeight", "min_height", "opt_number"),
    ("maxWidth", "max_width", "opt_number"),
    ("maxHeight", "max_height", "opt_number"),
    ("resizable", "resizable", "bool"),
    ("maximizable", "maximizable", "bool"),
    ("minimizable", "minimizable", "bool"),
    ("closable", "closable", "bool"),
    ("title", "title", "text"),
    ("fullscreen", "fullscreen", "bool"),
    ("focus", "focus", "bool"),
    ("transparent", "transparent", "bool"),
    ("maximized", "maximized", "bool"),
    ("visible", "visible", "bool"),
    ("decorations", "decorations", "bool"),
    ("alwaysOnBottom", "always_on_bottom", "bool"),
    ("alwaysOnTop", "always_on_top", "bool"),
    ("visibleOnAllWorkspaces", "visible_on_all_workspaces", "bool"),
    ("contentProtected", "content_protected", "bool"),
    ("skipTaskbar", "skip_taskbar", "bool"),
    ("windowClassname", "window_classname", "opt_text"),
    ("theme", "theme", "theme"),
    ("titleBarStyle", "title_bar_style", "title_bar_style"),
    ("hiddenTitle", "hidden_title", "bool"),
    ("acceptFirstMouse", "accept_first_mouse", "bool"),
    ("tabbingIdentifier", "tabbing_identifier", "opt_text"),
    ("additionalBrowserArgs", "additional_browser_args", "opt_text"),
    ("shadow", "shadow", "bool"),
    ("windowEffects", "window_effects", "null_only"),
    ("incognito", "incognito", "bool"),
    ("parent", "parent", "opt_text"),
    ("proxyUrl", "proxy_url", "null_only"),
    ("zoomHotkeysEnabled", "zoom_hotkeys_enabled", "bool"),
    ("browserExtensionsEnabled", "browser_extensions_enabled", "bool"),
    ("useHttpsScheme", "use_https_scheme", "bool"),
    ("devtools", "devtools", "opt_bool"),
    ("backgroundColor", "background_color", "null_only"),
]

# Every key the generator reads, by the object that holds it; any other key is refused, so a
# variant cannot believe it set something the program never sees. Window fields and plugin
# settings are checked on their own.
KNOWN_KEYS = {
    "": {"productName", "version", "identifier", "package", "app", "bundle", "plugins", "variant"},
    "package": {"authors", "description", "name"},
    "app": {"globalScriptInterface", "windows", "security", "trayIcon"},
    "app.security": {"csp", "devCsp", "freezePrototype", "assetProtocol", "remoteOrigin"},
    "app.security.assetProtocol": {"enable", "scope"},
    "bundle": {"icon", "windows"},
    "bundle.windows": {"webviewInstallMode"},
    "bundle.windows.webviewInstallMode": {"type", "silent", "path"},
    "variant": {"extraRootCertificate", "testHooks"},
}

# Settings the context carries but nothing in the program acts on: only the value in force is
# accepted, so a different one fails the build instead of being silently without effect.
INERT_SETTINGS = [
    # (path, accepted value, what the program does)
    ("app.security.csp", None, "applies no content-security policy"),
    ("app.security.devCsp", None, "applies no content-security policy"),
    ("app.security.freezePrototype", False, "injects no prototype-freezing script"),
    ("app.security.assetProtocol.enable", False, "serves no asset protocol"),
    ("app.security.assetProtocol.scope", [], "serves no asset protocol"),
    ("app.trayIcon", None, "shows no tray icon"),
]

INSTALL_KINDS = {
    "downloadBootstrapper": "download_bootstrapper",
    "embedBootstrapper": "embed_bootstrapper",
    "offlineInstaller": "offline_installer",
    "fixedRuntime": "fixed_runtime",
    "skip": "skip",
}


class ConfigError(Exception):
    pass


def member(config, path: str, default=None):
    """The value at a dotted path, or default when a step is missing."""
    value = config
    for key in path.split("."):
        if not isinstance(value, dict) or key not in value:
            return default
        value = value[key]
    return value


def check_keys(config) -> None:
    for path, allowed in KNOWN_KEYS.items():
        section = member(config, path, {}) if path else config
        if not isinstance(section, dict):
            raise ConfigError(f"{path} must be an object")
        for key in sorted(set(section) - allowed):
            name = f"{path}.{key}" if path else key
            raise ConfigError(f"unknown configuration key {name}: the program has no such setting")
    for path, accepted, effect in INERT_SETTINGS:
        value = member(config, path, accepted)
        if value != accepted or type(value) is not type(accepted):
            raise ConfigError(f"{path} must be {json.dumps(accepted)}: the program {effect}")


def cpp_text(value: str) -> str:
    """A C++ string literal holding exactly the UTF-8 bytes of value."""
    out = ['"']
    for byte in value.encode("utf-8"):
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif 0x20 <= byte < 0x7F and char != "?":
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    out.append('"')
    return "".join(out)


def view(value: str) -> str:
    return f"std::string_view{{{cpp_text(value)}, {len(value.encode('utf-8'))}}}"


def window_member(key, member, kind, value):
    if kind == "text":
        if not isinstance(value, str):
            raise ConfigError(f"window field {key} must be a text")
        return f"w.{member} = std::string{{{view(value)}}};"
    if kind == "bool":
        if not isinstance(value, bool):
            raise ConfigError(f"window field {key} must be a boolean")
        return f"w.{member} = {'true' if value else 'false'};"
    if kind == "number":
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise ConfigError(f"window field {key} must be a number")
        return f"w.{member} = {float(value)!r};"
    if value is None:
        return None
    if kind == "opt_text" and isinstance(value, str):
        return f"w.{member} = std::string{{{view(value)}}};"
    if kind == "opt_number" and isinstance(value, (int, float)) and not isinstance(value, bool):
        return f"w.{member} = {float(value)!r};"
    if kind == "opt_bool" and isinstance(value, bool):
        return f"w.{member} = {'true' if value else 'false'};"
    if kind == "theme" and value in ("light", "dark"):
        return f"w.{member} = Theme::{value};"
    if kind == "title_bar_style" and value in ("visible", "transparent", "overlay"):
        return f"w.{member} = TitleBarStyle::{value};"
    raise ConfigError(f"window field {key} has an unsupported value {value!r}")


def render_windows(windows):
    lines = ["std::vector<WindowDraft> windows() {", "  std::vector<WindowDraft> list;",
             f"  list.reserve({len(windows)});"]
    for window in windows:
        unknown = set(window) - {k for k, _, _ in WINDOW_FIELDS} - {"url"}
        if unknown:
            raise ConfigError(f"unknown window fields: {sorted(unknown)}")
        lines.append("  {")
        lines.append("    WindowSpec w;")
        for key, member, kind in WINDOW_FIELDS:
            if key in window:
                statement = window_member(key, member, kind, window[key])
                if statement:
                    lines.append("    " + statement)
        if not isinstance(window.get("url"), str):
            raise ConfigError("every window needs a url text")
        lines.append(f"    list.push_back(WindowDraft{{std::move(w), {view(window['url'])}}});")
        lines.append("  }")
    lines += ["  return list;", "}"]
    return lines


def json_literal(value) -> str:
    """nlohmann::json construction code for a JSON value; objects become std::map ordered."""
    if value is None:
        return "nlohmann::json(nullptr)"
    if isinstance(value, bool):
        return f"nlohmann::json({'true' if value else 'false'})"
    if isinstance(value, int):
        return f"nlohmann::json(std::int64_t{{{value}}})"
    if isinstance(value, float):
        return f"nlohmann::json({value!r})"
    if isinstance(value, str):
        return f"nlohmann::json(std::string{{{view(value)}}})"
    if isinstance(value, list):
        items = ", ".join(json_literal(v) for v in value)
        return f"nlohmann::json::array({{{items}}})"
    members = "".join(f"\n      o[{cpp_text(k)}] = {json_literal(v)};" for k, v in value.items())
    return f"[] {{\n      nlohmann::json o = nlohmann::json::object();{members}\n      return o;\n    }}()"


def optional_text(value) -> str:
    return "std::nullopt" if value is None else f"std::string{{{view(value)}}}"


def render_security(config):
    asset_scope = member(config, "app.security.assetProtocol.scope", [])
    scope = ", ".join(f"std::string{{{view(path)}}}" for path in asset_scope)

    def flag(path):
        return "true" if member(config, path, False) else "false"

    return [
        "SecurityConfig security() {",
        "  SecurityConfig security;",
        f"  security.csp = {optional_text(member(config, 'app.security.csp'))};",
        f"  security.dev_csp = {optional_text(member(config, 'app.security.devCsp'))};",
        f"  security.freeze_prototype = {flag('app.security.freezePrototype')};",
        f"  security.asset_protocol_enabled = {flag('app.security.assetProtocol.enable')};",
        f"  security.asset_protocol_scope = {{{scope}}};",
        "  return security;",
        "}",
        "",
        f"bool tray_icon() {{ return {'false' if member(config, 'app.trayIcon') is None else 'true'}; }}",
    ]


def render(config, extra_root_pem: str, test_hooks: bool) -> str:
    package = config.get("package", {})
    app = config["app"]
    bundle = config.get("bundle", {})
    install = bundle.get("windows", {}).get("webviewInstallMode", {"type": "downloadBootstrapper"})
    if install.get("type") not in INSTALL_KINDS:
        raise ConfigError(f"unknown webviewInstallMode type {install.get('type')!r}")
    plugins = config.get("plugins", {})
    out = [
        "// Generated by tools/generate_config.py from the application configuration; do not edit.",
        '#include "context/compiled_config.h"',
        "",
        "#include <cstdint>",
        "#include <string>",
        "",
        "namespace quillmar::context::compiled {",
        "",
    ]
    texts = {
        "product_name": config["productName"],
        "version": config["version"],
        "identifier": config["identifier"],
        "authors": package.get("authors", ""),
        "description": package.get("description", ""),
        "package_name": package.get("name", ""),
        "remote_origin": app["security"]["remoteOrigin"],
        "extra_root_certificate": extra_root_pem,
    }
    for name, value in texts.items():
        out.append(f"std::string_view {name}() {{ return {view(value)}; }}")
    out.append(
        f"bool global_script_interface() {{ return {'true' if app.get('globalScriptInterface') else 'false'}; }}")
    out.append("")
    out += render_windows(app["windows"])
    out.append("")
    out += render_security(config)
    out.append("")
    icons = ", ".join(view(i) for i in bundle.get("icon", []))
    out.append(f"std::vector<std::string_view> bundle_icons() {{ return {{{icons}}}; }}")
    out.append("")
    out.append("WebviewInstallMode webview_install_mode() {")
    out.append("  WebviewInstallMode mode;")
    out.append(f"  mode.kind = WebviewInstallKind::{INSTALL_KINDS[install['type']]};")
    out.append(f"  mode.silent = {'true' if install.get('silent', True) else 'false'};")
    if "path" in install:
        out.append(f"  mode.fixed_runtime_path = std::string{{{view(install['path'])}}};")
    out.append("  return mode;")
    out.append("}")
    out.append("")
    out.append("PluginSettings plugin_settings() {")
    out.append("  PluginSettings settings;")
    out.append(f"  settings.reserve({len(plugins)});")
    for name, value in plugins.items():
        out.append(f"  settings.emplace(std::string{{{view(name)}}}, {json_literal(value)});")
    out.append("  return settings;")
    out.append("}")
    out.append("")
    out.append(f"bool test_hooks() {{ return {'true' if test_hooks else 'false'}; }}")
    out.append("")
    out.append("}  // namespace quillmar::context::compiled")
    return "\n".join(out) + "\n"


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        config = json.load(f)
    try:
        check_keys(config)
        variant = config.get("variant", {})
        pem = ""
        if variant.get("extraRootCertificate"):
            pem_path = os.path.join(os.path.dirname(os.path.abspath(source)),
                                    variant["extraRootCertificate"])
            with open(pem_path, encoding="ascii") as f:
                pem = f.read()
        text = render(config, pem, bool(variant.get("testHooks", False)))
    except (ConfigError, KeyError) as error:
        print(f"{source}: {error}", file=sys.stderr)
        return 1
    write_if_changed(output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
