// The page side of the native bridge. Injected first, at document start, into every frame.
(function () {
  "use strict";

  if (Object.getOwnPropertyDescriptor(window, "__QUILLMAR_INTERNALS__")) {
    return;
  }

  const SERIALIZE_KEY = "__quillmarSerialize";
  const CHANNEL_MARKER = "__QUILLMAR_CHANNEL__";
  // The host writes its own bridge address here as it injects the script.
  const ENDPOINT = "@QUILLMAR_BRIDGE_ADDRESS@";

  // Taken now so that a page wrapping fetch later cannot see or change bridge traffic.
  const send = window.fetch.bind(window);
  const callbacks = new Map();

  function isBytes(value) {
    return (
      ArrayBuffer.isView(value) || Object.prototype.toString.call(value) === "[object ArrayBuffer]"
    );
  }

  function serializeValue(key, value) {
    if (value !== null && typeof value === "object" && typeof value[SERIALIZE_KEY] === "function") {
      return value[SERIALIZE_KEY]();
    }
    return value;
  }

  function parseOrText(text) {
    if (text === "") {
      return null;
    }
    try {
      return JSON.parse(text);
    } catch {
      return text;
    }
  }

  function requestOf(args, options) {
    const headers = new Headers(options.headers);
    if (isBytes(args)) {
      headers.set("Content-Type", "application/octet-stream");
      return { method: "POST", body: args, headers };
    }
    headers.set("Content-Type", "application/json");
    return { method: "POST", body: JSON.stringify(args, serializeValue), headers };
  }

  async function invoke(cmd, args = {}, options = {}) {
    const response = await send(ENDPOINT + encodeURIComponent(cmd), requestOf(args, options));
    if (response.status !== 200) {
      throw parseOrText(await response.text());
    }
    const type = response.headers.get("Content-Type") || "";
    if (type.split(";")[0].trim().toLowerCase() === "application/octet-stream") {
      return response.arrayBuffer();
    }
    const text = await response.text();
    try {
      return text === "" ? null : JSON.parse(text);
    } catch {
      throw new Error(`malformed answer to ${cmd}`);
    }
  }

  // Ids are random so that a script cannot aim at another caller's callback by counting.
  function freshId() {
    const draw = new Uint32Array(1);
    do {
      crypto.getRandomValues(draw);
    } while (callbacks.has(draw[0]));
    return draw[0];
  }

  function registerCallback(fn, once = false) {
    const id = freshId();
    callbacks.set(id, { fn, once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (entry === undefined) {
      return;
    }
    if (entry.once) {
      callbacks.delete(id);
    }
    entry.fn(payload);
  }

  const internals = Object.freeze({
    invoke,
    registerCallback,
    unregisterCallback,
    runCallback,
    SERIALIZE_KEY,
    CHANNEL_MARKER,
  });
  Object.defineProperty(window, "__QUILLMAR_INTERNALS__", { value: internals });
})();
