// A page for the page scripts: a vm context whose global object is its window, with a fetch
// that records every bridge request and answers it the way the native side does.
import { readFileSync } from "node:fs";
import vm from "node:vm";

const scriptsDir = new URL("../../src/scripts/", import.meta.url);
const ENDPOINT = "quillmar-ipc://localhost/";
export const BRIDGE_TOKEN = "0123456789abcdef0123456789abcdef";

// As the host injects them: the bridge with the address it sends to and its token.
export function scriptSource(name) {
  const text = readFileSync(new URL(`${name}.js`, scriptsDir), "utf8");
  return text
    .replace("@QUILLMAR_BRIDGE_ADDRESS@", ENDPOINT)
    .replace("@QUILLMAR_BRIDGE_TOKEN@", BRIDGE_TOKEN);
}

// Answers as the native side sends them: bytes as octet-stream, anything else as JSON.
export function answerOf(value) {
  if (value instanceof Response) {
    return value;
  }
  if (ArrayBuffer.isView(value) || value instanceof ArrayBuffer) {
    return new Response(value, { headers: { "Content-Type": "application/octet-stream" } });
  }
  return new Response(JSON.stringify(value ?? null), {
    headers: { "Content-Type": "application/json" },
  });
}

export function refusal(status, body) {
  return new Response(body, { status, headers: { "Content-Type": "application/json" } });
}

function recordedBody(init, contentType) {
  if (contentType === "application/json") {
    return JSON.parse(typeof init.body === "string" ? init.body : new TextDecoder().decode(init.body));
  }
  return Uint8Array.from(new Uint8Array(init.body.buffer ?? init.body, init.body.byteOffset ?? 0,
                                        init.body.byteLength));
}

// answer(call) gives the value (or Response) for one recorded call; it may return a promise.
export function createPage({ answer = () => null, document, scripts = [] } = {}) {
  const calls = [];
  const window = {
    console,
    crypto: globalThis.crypto,
    URL,
    Headers,
    TextEncoder,
    TextDecoder,
    ReadableStream,
    setTimeout,
    document,
  };
  window.window = window;
  window.fetch = async (url, init) => {
    if (!url.startsWith(ENDPOINT)) {
      throw new TypeError(`unexpected fetch of ${url}`);
    }
    const headers = Object.fromEntries(new Headers(init.headers));
    const call = {
      cmd: decodeURIComponent(url.slice(ENDPOINT.length)),
      url,
      method: init.method,
      headers,
      body: recordedBody(init, headers["content-type"]),
      init,
    };
    calls.push(call);
    return answerOf(await answer(call));
  };
  vm.createContext(window);
  const page = {
    window,
    calls,
    run(name) {
      vm.runInContext(scriptSource(name), window, { filename: `${name}.js` });
      return page;
    },
  };
  for (const name of scripts) {
    page.run(name);
  }
  return page;
}

// The page with the bridge, the global interface and the six plugin scripts.
export const ALL_GLOBAL = [
  "bridge",
  "global_interface",
  "plugin_dialog",
  "plugin_fs",
  "plugin_opener",
  "plugin_process",
  "plugin_shell",
  "plugin_updater",
];

// Channels are written with a random id; tables compare them by kind.
export function withChannelsMasked(value) {
  return JSON.parse(
    JSON.stringify(value, (key, v) =>
      typeof v === "string" && /^__CHANNEL__:\d+$/.test(v) ? "__CHANNEL__" : v,
    ),
  );
}

export function channelIdIn(text) {
  return Number(/^__CHANNEL__:(\d+)$/.exec(text)[1]);
}

// Objects made inside the page have the page's prototypes; compare their JSON form.
export function plain(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}
