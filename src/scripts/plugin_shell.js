// Opening addresses and running programs, with their output as events.
(function () {
  "use strict";

  const globalInterface = window.__QUILLMAR__;
  if (globalInterface === undefined) {
    return;
  }
  const { invoke, Channel } = globalInterface.core;

  function isBytes(value) {
    return (
      ArrayBuffer.isView(value) || Object.prototype.toString.call(value) === "[object ArrayBuffer]"
    );
  }

  class EventEmitter {
    #listeners = new Map();

    on(event, listener) {
      return this.addListener(event, listener);
    }

    addListener(event, listener) {
      this.#listenersOf(event).push(listener);
      return this;
    }

    prependListener(event, listener) {
      this.#listenersOf(event).unshift(listener);
      return this;
    }

    once(event, listener) {
      return this.addListener(event, this.#onceWrapper(event, listener));
    }

    prependOnceListener(event, listener) {
      return this.prependListener(event, this.#onceWrapper(event, listener));
    }

    off(event, listener) {
      return this.removeListener(event, listener);
    }

    // A once-listener is removed by the function it was registered with.
    removeListener(event, listener) {
      const listeners = this.#listeners.get(event);
      if (listeners === undefined) {
        return this;
      }
      const kept = listeners.filter((l) => l !== listener && l.listener !== listener);
      if (kept.length === 0) {
        this.#listeners.delete(event);
      } else {
        this.#listeners.set(event, kept);
      }
      return this;
    }

    removeAllListeners(event) {
      if (event === undefined) {
        this.#listeners.clear();
      } else {
        this.#listeners.delete(event);
      }
      return this;
    }

    emit(event, payload) {
      const listeners = this.#listeners.get(event);
      if (listeners === undefined) {
        return false;
      }
      for (const listener of [...listeners]) {
        listener(payload);
      }
      return true;
    }

    listenerCount(event) {
      const listeners = this.#listeners.get(event);
      return listeners === undefined ? 0 : listeners.length;
    }

    #listenersOf(event) {
      let listeners = this.#listeners.get(event);
      if (listeners === undefined) {
        listeners = [];
        this.#listeners.set(event, listeners);
      }
      return listeners;
    }

    #onceWrapper(event, listener) {
      const wrapper = (payload) => {
        this.removeListener(event, wrapper);
        listener(payload);
      };
      wrapper.listener = listener;
      return wrapper;
    }
  }

  class Child {
    constructor(pid) {
      this.pid = pid;
    }

    // Bytes go as the raw request body, the process id beside them as a header.
    async write(buffer) {
      if (isBytes(buffer)) {
        await invoke("plugin:shell|stdin_write", buffer, { headers: { pid: String(this.pid) } });
        return;
      }
      await invoke("plugin:shell|stdin_write", { pid: this.pid, buffer });
    }

    async kill() {
      await invoke("plugin:shell|kill", { cmd: "killChild", pid: this.pid });
    }
  }

  class Command extends EventEmitter {
    constructor(program, args = [], options) {
      super();
      this.program = program;
      this.args = typeof args === "string" ? [args] : args;
      this.options = options === undefined ? {} : options;
      this.stdout = new EventEmitter();
      this.stderr = new EventEmitter();
    }

    static create(program, args, options) {
      return new Command(program, args, options);
    }

    static sidecar(program, args, options) {
      const command = new Command(program, args, options);
      command.options.sidecar = true;
      return command;
    }

    async spawn() {
      const args = Object.freeze(this.args);
      const onEvent = new Channel();
      onEvent.onmessage = (message) => {
        switch (message.event) {
          case "Error":
            this.emit("error", message.payload);
            break;
          case "Terminated":
            this.emit("close", message.payload);
            break;
          case "Stdout":
            this.stdout.emit("data", message.payload);
            break;
          case "Stderr":
            this.stderr.emit("data", message.payload);
            break;
        }
      };
      const pid = await invoke("plugin:shell|spawn", {
        program: this.program,
        args,
        options: this.options,
        onEvent,
      });
      return new Child(pid);
    }

    async execute() {
      const args = Object.freeze(this.args);
      return invoke("plugin:shell|execute", { program: this.program, args, options: this.options });
    }
  }

  async function open(path, openWith) {
    await invoke("plugin:shell|open", { path, with: openWith });
  }

  Object.defineProperty(globalInterface, "shell", {
    value: { open, Command, Child, EventEmitter },
  });
})();
