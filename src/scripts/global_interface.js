// The framework's global script interface: the bridge's core operations, the Channel and
// Resource classes the plugin scripts build on, and the built-in command groups.
(function () {
  "use strict";

  const internals = window.__QUILLMAR_INTERNALS__;
  if (internals === undefined || Object.getOwnPropertyDescriptor(window, "__QUILLMAR__")) {
    return;
  }
  const { invoke, registerCallback, unregisterCallback, SERIALIZE_KEY, CHANNEL_MARKER } = internals;

  // Messages arrive numbered from 0 but not necessarily in order; early ones wait for the gap.
  class Channel {
    #id;
    #onmessage = () => {};
    #nextIndex = 0;
    #held = new Map();

    constructor() {
      this[CHANNEL_MARKER] = true;
      this.#id = registerCallback((arrival) => this.#receive(arrival));
    }

    get id() {
      return this.#id;
    }

    get onmessage() {
      return this.#onmessage;
    }

    set onmessage(handler) {
      this.#onmessage = handler;
    }

    [SERIALIZE_KEY]() {
      return `__CHANNEL__:${this.#id}`;
    }

    toJSON() {
      return this[SERIALIZE_KEY]();
    }

    #receive({ index, message, dataId }) {
      if (dataId === undefined) {
        this.#held.set(index, { ready: true, message });
        this.#deliver();
        return;
      }
      const slot = { ready: false, message: undefined };
      this.#held.set(index, slot);
      this.#fetchData(dataId).then(
        (bytes) => {
          slot.message = bytes;
          slot.ready = true;
          this.#deliver();
        },
        (error) => {
          console.error(`channel ${this.#id} lost message ${index}:`, error);
          slot.skip = true;
          slot.ready = true;
          this.#deliver();
        },
      );
    }

    #fetchData(dataId) {
      return invoke("plugin:__channel__|fetch", undefined, {
        headers: {
          "Quillmar-Channel-Id": String(this.#id),
          "Quillmar-Channel-Data-Id": String(dataId),
        },
      });
    }

    #deliver() {
      for (;;) {
        const slot = this.#held.get(this.#nextIndex);
        if (slot === undefined || !slot.ready) {
          return;
        }
        this.#held.delete(this.#nextIndex);
        this.#nextIndex += 1;
        if (slot.skip) {
          continue;
        }
        try {
          this.#onmessage(slot.message);
        } catch (error) {
          console.error(error);
        }
      }
    }
  }

  class Resource {
    #rid;

    constructor(rid) {
      this.#rid = rid;
    }

    get rid() {
      return this.#rid;
    }

    async close() {
      return invoke("plugin:resources|close", { rid: this.rid });
    }
  }

  const core = Object.freeze({
    invoke,
    Channel,
    Resource,
    registerCallback,
    unregisterCallback,
    SERIALIZE_KEY,
    CHANNEL_MARKER,
  });

  const app = Object.freeze({
    getName: () => invoke("plugin:app|name"),
    getVersion: () => invoke("plugin:app|version"),
    getFrameworkVersion: () => invoke("plugin:app|framework_version"),
  });

  // Without a label the native side answers for the calling window.
  function windowQuery(command) {
    return (label) => invoke(`plugin:window|${command}`, { label });
  }

  const windowGroup = Object.freeze({
    getAll: () => invoke("plugin:window|get_all_windows"),
    title: windowQuery("title"),
    isMaximized: windowQuery("is_maximized"),
    isMinimized: windowQuery("is_minimized"),
    isFullscreen: windowQuery("is_fullscreen"),
    isFocused: windowQuery("is_focused"),
    isVisible: windowQuery("is_visible"),
    innerSize: windowQuery("inner_size"),
    outerSize: windowQuery("outer_size"),
    innerPosition: windowQuery("inner_position"),
    outerPosition: windowQuery("outer_position"),
    scaleFactor: windowQuery("scale_factor"),
    theme: windowQuery("theme"),
    toggleMaximize: windowQuery("internal_toggle_maximize"),
  });

  const webview = Object.freeze({
    getAll: () => invoke("plugin:webview|get_all_webviews"),
    position: (label) => invoke("plugin:webview|webview_position", { label }),
    size: (label) => invoke("plugin:webview|webview_size", { label }),
    toggleDevtools: () => invoke("plugin:webview|internal_toggle_devtools"),
  });

  const path = Object.freeze({
    join: (...paths) => invoke("plugin:path|join", { paths }),
    normalize: (path) => invoke("plugin:path|normalize", { path }),
    basename: (path, ext) => invoke("plugin:path|basename", { path, ext }),
    dirname: (path) => invoke("plugin:path|dirname", { path }),
    extname: (path) => invoke("plugin:path|extname", { path }),
    isAbsolute: (path) => invoke("plugin:path|is_absolute", { path }),
    resolve: (...paths) => invoke("plugin:path|resolve", { paths }),
    resolveDirectory: (directory, path) =>
      invoke("plugin:path|resolve_directory", { directory, path }),
  });

  function unlisten(event, eventId) {
    return invoke("plugin:event|unlisten", { event, eventId });
  }

  // The handler is called with each event the native side delivers to its callback id.
  async function listen(event, handler, options = {}) {
    const callbackId = registerCallback(handler);
    let eventId;
    try {
      eventId = await invoke("plugin:event|listen", {
        event,
        target: options.target,
        handler: callbackId,
      });
    } catch (error) {
      unregisterCallback(callbackId);
      throw error;
    }
    return async () => {
      unregisterCallback(callbackId);
      await unlisten(event, eventId);
    };
  }

  const eventGroup = Object.freeze({
    listen,
    unlisten,
    emit: (event, payload) => invoke("plugin:event|emit", { event, payload }),
    emitTo: (target, event, payload) => invoke("plugin:event|emit_to", { target, event, payload }),
  });

  const globalInterface = {};
  for (const [name, group] of Object.entries({
    core,
    app,
    window: windowGroup,
    webview,
    path,
    event: eventGroup,
  })) {
    Object.defineProperty(globalInterface, name, { value: group });
  }
  Object.defineProperty(window, "__QUILLMAR__", { value: globalInterface });
})();
