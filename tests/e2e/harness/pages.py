"""Pages the web-application server serves to the program. Each page tells the test what it saw
by fetching /report?json=<JSON> on its own origin."""
import html
import json

# Every page reports through this; keepalive lets a report leave while the page navigates away.
_REPORT = """
function report(value) {
  return fetch("/report?json=" + encodeURIComponent(JSON.stringify(value)),
               { keepalive: true, cache: "no-store" });
}
"""

# A 1x1 grey image stretched over the whole window, so a click anywhere hits it.
_IMAGE = ("data:image/svg+xml," + "%3Csvg xmlns='http://www.w3.org/2000/svg' width='1' "
          "height='1'%3E%3Crect width='1' height='1' fill='%23888'/%3E%3C/svg%3E")

_FULL_WINDOW_STYLE = """
html, body { margin: 0; height: 100%; overflow: hidden; }
a, div.area, img { display: block; width: 100vw; height: 100vh; }
"""


def _page(body: str, script: str, style: str = "") -> str:
    return (f"<!doctype html>\n<html><head><meta charset='utf-8'><title>e2e</title>"
            f"<style>{style}</style></head>\n<body>{body}\n<script>{_REPORT}\n{script}</script>"
            f"\n</body></html>\n")


def loaded_page() -> str:
    """Reports {"event": "loaded", ...} once loaded."""
    return _page("<p>Quillmar e2e</p>", """
window.addEventListener("load", () => report({ event: "loaded", url: location.href }));
""")


def link_page(case: str, href, target) -> str:
    """One image filling the window, inside an anchor (href, target) or, with href None, in a
    plain block. The page reports whether the click's default action was cancelled by the time
    the click reached the document."""
    image = f"<img src=\"{_IMAGE}\" alt=''>"
    if href is None:
        body = f"<div class='area'>{image}</div>"
    else:
        attributes = f" href=\"{html.escape(href)}\""
        if target is not None:
            attributes += f" target=\"{html.escape(target)}\""
        body = f"<a{attributes}>{image}</a>"
    return _page(body, f"""
const name = {json.dumps(case)};
document.addEventListener("click", (event) => {{
  report({{ event: "click", case: name, prevented: event.defaultPrevented }});
}});
window.addEventListener("load", () => report({{ event: "ready", case: name }}));
""", _FULL_WINDOW_STYLE)


def dialog_script_page() -> str:
    """Calls alert and confirm as a page would and reports what came back."""
    return _page("<p>dialogs</p>", """
window.addEventListener("load", () => {
  const seen = { event: "dialogs" };
  try {
    seen.alertResult = String(alert("x"));
  } catch (error) {
    seen.alertResult = "threw " + error;
  }
  try {
    alert();
    seen.alertWithoutArgument = "returned";
  } catch (error) {
    seen.alertWithoutArgument = "threw";
  }
  const answer = confirm("q");
  seen.confirmIsPromise = answer instanceof Promise;
  Promise.resolve(answer).then(
    (value) => report({ ...seen, confirm: "resolved", value: JSON.stringify(value) }),
    (reason) => report({ ...seen, confirm: "rejected", reason: JSON.stringify(reason) }));
});
""")


def invoke_page(command: str, args: dict) -> str:
    """Sends one command through the page bridge and reports the answer or the refusal."""
    return _page("<p>invoke</p>", f"""
window.addEventListener("load", () => {{
  const internals = window.__QUILLMAR_INTERNALS__;
  if (internals === undefined) {{
    report({{ event: "invoke", outcome: "no bridge" }});
    return;
  }}
  internals.invoke({json.dumps(command)}, {json.dumps(args)}).then(
    (value) => report({{ event: "invoke", outcome: "resolved", value: JSON.stringify(value) }}),
    (reason) => report({{ event: "invoke", outcome: "rejected", reason: JSON.stringify(reason) }}));
}});
""")


def heartbeat_page() -> str:
    """Sends a page command (confirm, always answered) every 300 ms and reports each answer with
    its sequence number, to show that commands are answered while something else goes on."""
    return _page("<p>heartbeat</p>", """
let beat = 0;
async function tick() {
  const number = beat++;
  let outcome;
  try {
    await confirm("beat");
    outcome = "resolved";
  } catch (reason) {
    outcome = "rejected " + JSON.stringify(reason);
  }
  await report({ event: "beat", number, outcome });
  setTimeout(tick, 300);
}
window.addEventListener("load", () => { report({ event: "loaded" }); tick(); });
""")


def updater_page() -> str:
    """Checks for an update through the page's updater object; when one is offered, downloads it
    and reports the progress events the download's channel delivered."""
    return _page("<p>updater</p>", """
window.addEventListener("load", async () => {
  const updater = window.__QUILLMAR__ && window.__QUILLMAR__.updater;
  if (!updater) {
    report({ event: "updater", outcome: "no updater object" });
    return;
  }
  try {
    const update = await updater.check();
    if (update === null) {
      report({ event: "updater", outcome: "no update" });
      return;
    }
    const events = [];
    await update.download((message) => events.push(message));
    report({ event: "updater", outcome: "downloaded", version: update.version,
             currentVersion: update.currentVersion, events });
  } catch (reason) {
    report({ event: "updater", outcome: "rejected", reason: String(reason) });
  }
});
""")


def invoke_many_page(calls: list) -> str:
    """Sends each (command, args) through the page bridge in turn and reports every outcome in
    one report {"event": "answers", "answers": [...]}."""
    return _page("<p>invoke many</p>", f"""
window.addEventListener("load", async () => {{
  const internals = window.__QUILLMAR_INTERNALS__;
  const answers = [];
  for (const [command, args] of {json.dumps(calls)}) {{
    try {{
      answers.push({{ command, outcome: "resolved", value: await internals.invoke(command, args) }});
    }} catch (reason) {{
      answers.push({{ command, outcome: "rejected", reason }});
    }}
  }}
  report({{ event: "answers", answers }});
}});
""")


def script_objects_page() -> str:
    """Tries to replace the global interface's "fs" object, then calls through the script
    objects, and reports what it saw."""
    return _page("<p>script objects</p>", """
window.addEventListener("load", async () => {
  const api = window.__QUILLMAR__;
  const original = api.fs;
  try { api.fs = { replaced: true }; } catch (error) { /* strict-mode pages throw */ }
  const seen = { event: "script objects", unchanged: api.fs === original,
                 keys: Object.keys(api.fs).length > 0 };
  try { await api.fs.stat("/etc/hostname"); seen.stat = "resolved"; }
  catch (reason) { seen.stat = String(reason); }
  try { seen.exists = await api.fs.exists("/nonexistent-quillmar-e2e/x"); }
  catch (reason) { seen.exists = String(reason); }
  try { await api.process.exit(3); seen.exit = "resolved"; }
  catch (reason) { seen.exit = String(reason); }
  try { seen.version = await api.app.getVersion(); }
  catch (reason) { seen.version = String(reason); }
  report(seen);
});
""")


def handle_write_page(name: str, data: list) -> str:
    """Writes `data` through a file handle of the fs script object (its bytes go as the raw body),
    in the home folder, reads the file back and reports {"event": "handle write", ...}."""
    return _page("<p>handle write</p>", f"""
window.addEventListener("load", async () => {{
  const fs = window.__QUILLMAR__.fs;
  const options = {{ baseDir: fs.BaseDirectory.Home }};
  const seen = {{ event: "handle write" }};
  try {{
    const handle = await fs.create({json.dumps(name)}, options);
    seen.written = await handle.write(new Uint8Array({json.dumps(data)}));
    await handle.close();
    seen.back = Array.from(await fs.readFile({json.dumps(name)}, options));
  }} catch (reason) {{
    seen.reason = String(reason);
  }}
  report(seen);
}});
""")


# Request bodies a page can hand to fetch, by name; each is a JavaScript expression.
HOSTILE_BODIES = {
    "blob": 'new Blob([JSON.stringify({ a: 1 })], { type: "application/json" })',
    "empty blob": "new Blob([])",
    "form data with a file": """(() => {
      const form = new FormData();
      form.append("note", "text part");
      form.append("file", new Blob(["file part"]), "part.txt");
      return form;
    })()""",
}

_RAW_BRIDGE_CALLS = """
// Sends each named body to the bridge with fetch itself, as any script of any frame can, and
// reports what came back for each.
async function callBridge(bodies) {
  const answers = {};
  for (const [name, body] of Object.entries(bodies)) {
    try {
      const response = await fetch("quillmar-ipc://localhost/plugin%3Aapp%7Cname", {
        method: "POST", headers: { "Content-Type": "application/json" }, body: body() });
      answers[name] = { status: response.status, text: await response.text() };
    } catch (error) {
      answers[name] = { failed: String(error) };
    }
  }
  return answers;
}
"""


def _bodies_js() -> str:
    return "{" + ", ".join(f"{json.dumps(name)}: () => ({expression})"
                           for name, expression in HOSTILE_BODIES.items()) + "}"


def hostile_bodies_page() -> str:
    """Sends every body of HOSTILE_BODIES to the bridge from the page, then from a sandboxed
    frame (an opaque, so cross-origin, caller), and reports {"event": "hostile bodies", "page":
    answers, "frame": answers}."""
    frame = f"""<script>{_RAW_BRIDGE_CALLS}
callBridge({_bodies_js()}).then((answers) => parent.postMessage(answers, "*"));
</script>"""
    return _page(f"<iframe sandbox='allow-scripts' srcdoc=\"{html.escape(frame)}\"></iframe>", f"""
{_RAW_BRIDGE_CALLS}
const seen = {{ event: "hostile bodies" }};
const fromFrame = new Promise((resolve) => window.addEventListener("message", (event) => {{
  resolve(event.data);
}}));
window.addEventListener("load", async () => {{
  seen.page = await callBridge({_bodies_js()});
  seen.frame = await fromFrame;
  report(seen);
}});
""")


def oversized_bodies_page(count: int, size: int) -> str:
    """Sends `count` byte bodies of `size` bytes at once through the page bridge, then reports
    {"event": "oversized", "answers": [...]} once all are answered."""
    return _page("<p>oversized</p>", f"""
window.addEventListener("load", async () => {{
  const {{ invoke }} = window.__QUILLMAR_INTERNALS__;
  const calls = Array.from({{ length: {count} }}, () =>
    invoke("plugin:fs|write_file", new Uint8Array({size}),
           {{ headers: {{ path: "oversized.bin" }} }}).then(
      () => "resolved", (reason) => String(reason)));
  report({{ event: "oversized", answers: await Promise.all(calls) }});
}});
""")


def deep_event_page(sent_levels: int, fetched_levels: int) -> str:
    """Listens for an event, then emits it with a payload nested arrays deep: through the page
    bridge (`sent_levels`, as deep as the engine's JSON.stringify goes), and as JSON text of
    `fetched_levels` with fetch itself. Reports {"event": "deep event", "sent": outcome,
    "fetched": answer text, "delivered": bool}."""
    return _page("<p>deep event</p>", f"""
window.addEventListener("load", async () => {{
  const {{ invoke, registerCallback }} = window.__QUILLMAR_INTERNALS__;
  let delivered = false;
  const handler = registerCallback(() => {{ delivered = true; }});
  await invoke("plugin:event|listen", {{ event: "deep", handler }});
  let payload = 0;
  for (let i = 0; i < {sent_levels}; i++) payload = [payload];
  let sent;
  try {{
    await invoke("plugin:event|emit", {{ event: "deep", payload }});
    sent = "resolved";
  }} catch (reason) {{
    sent = String(reason);
  }}
  const text = '{{"event":"deep","payload":' + "[".repeat({fetched_levels}) +
               "]".repeat({fetched_levels}) + "}}";
  const response = await fetch("quillmar-ipc://localhost/plugin%3Aevent%7Cemit", {{
    method: "POST", headers: {{ "Content-Type": "application/json" }}, body: text }});
  const fetched = await response.text();
  await new Promise((resolve) => setTimeout(resolve, 500));
  report({{ event: "deep event", sent, fetched, delivered }});
}});
""")


def devtools_toggle_page() -> str:
    """Asks for the web inspector through the page bridge and reports the answer and the page's
    viewport before and a second after: {"event": "devtools", ...}."""
    return _page("<p>devtools</p>", """
window.addEventListener("load", async () => {
  const { invoke } = window.__QUILLMAR_INTERNALS__;
  const seen = { event: "devtools", before: [innerWidth, innerHeight] };
  try {
    seen.answer = await invoke("plugin:webview|internal_toggle_devtools", { label: "main" });
  } catch (reason) {
    seen.answer = "rejected " + String(reason);
  }
  await new Promise((resolve) => setTimeout(resolve, 1500));
  seen.after = [innerWidth, innerHeight];
  report(seen);
});
""")
