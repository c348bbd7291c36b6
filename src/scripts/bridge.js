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

  // Proves to the host that a request comes from this script, whose bodies are only ever text
  // or bytes. The page never sees it: it stays in this closure and goes out in a header object
  // without prototype, which no page hook can read.
  const TOKEN_HEADER = "x-quillmar-bridge";
  const TOKEN = "@QUILLMAR_BRIDGE_TOKEN@";
  // The body's size in bytes, so the host can refuse one too large before reading it.
  const LENGTH_HEADER = "x-quillmar-body-length";

  // Taken now so that a page changing them later cannot see or change bridge traffic.
  const send = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const createObject = Object.create;
  const isView = ArrayBuffer.isView;
  const call = Function.prototype.call;
  const getter = (prototype, name) => call.bind(Object.getOwnPropertyDescriptor(prototype, name).get);
  const byteLengthOf = getter(ArrayBuffer.prototype, "byteLength");
  const viewLengthOf = getter(Object.getPrototypeOf(Uint8Array.prototype), "byteLength");
  const dataViewLengthOf = getter(DataView.prototype, "byteLength");
  const HeadersClass = Headers;
  const headerEntries = call.bind(Headers.prototype.entries);
  const encoder = new TextEncoder();
  const encode = call.bind(TextEncoder.prototype.encode);
  const callbacks = new Map();

  function isArrayBuffer(value) {
    try {
      byteLengthOf(value);
      return true;
    } catch {
      return false;
    }
  }

  // Only real buffers: anything else would go out as whatever fetch makes of it (a Blob, say).
  function isBytes(value) {
    return isView(value) || isArrayBuffer(value);
  }

  function lengthOfBytes(value) {
    if (!isView(value)) {
      return byteLengthOf(value);
    }
    try {
      return viewLengthOf(value);
    } catch {
      return dataViewLengthOf(value);
    }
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

  function headersOf(options, contentType, length) {
    const headers = createObject(null);
    for (const [name, value] of headerEntries(new HeadersClass(options.headers))) {
      headers[name] = value;
    }
    headers["content-type"] = contentType;
    headers[LENGTH_HEADER] = String(length);
    headers[TOKEN_HEADER] = TOKEN;
    return headers;
  }

  function requestOf(args, options) {
    const request = createObject(null);
    request.method = "POST";
    if (isBytes(args)) {
      request.body = args;
      request.headers = headersOf(options, "application/octet-stream", lengthOfBytes(args));
    } else {
      const text = stringify(args, serializeValue);
      request.body = encode(encoder, typeof text === "string" ? text : "null");
      request.headers = headersOf(options, "application/json", viewLengthOf(request.body));
    }
    return request;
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
