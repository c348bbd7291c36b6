// Checking for, downloading and installing a new release of the program.
(function () {
  "use strict";

  const globalInterface = window.__QUILLMAR__;
  if (globalInterface === undefined) {
    return;
  }
  const { invoke, Channel, Resource } = globalInterface.core;

  function progressChannel(onEvent) {
    const channel = new Channel();
    if (onEvent) {
      channel.onmessage = onEvent;
    }
    return channel;
  }

  class Update extends Resource {
    #downloadedBytes = null;

    constructor(metadata) {
      super(metadata.rid);
      this.available = metadata.available;
      this.currentVersion = metadata.currentVersion;
      this.version = metadata.version;
      this.date = metadata.date;
      this.body = metadata.body;
    }

    async download(onEvent, options) {
      const bytesRid = await invoke("plugin:updater|download", {
        onEvent: progressChannel(onEvent),
        rid: this.rid,
        ...options,
      });
      this.#downloadedBytes = new Resource(bytesRid);
    }

    async install() {
      if (this.#downloadedBytes === null) {
        throw new Error("Update.install called before Update.download");
      }
      await invoke("plugin:updater|install", {
        updateRid: this.rid,
        bytesRid: this.#downloadedBytes.rid,
      });
      this.#downloadedBytes = null;
    }

    async downloadAndInstall(onEvent, options) {
      await invoke("plugin:updater|download_and_install", {
        onEvent: progressChannel(onEvent),
        rid: this.rid,
        ...options,
      });
    }

    async close() {
      if (this.#downloadedBytes !== null) {
        await this.#downloadedBytes.close();
        this.#downloadedBytes = null;
      }
      await super.close();
    }
  }

  async function check(options) {
    const args = { ...options };
    if (options && options.headers) {
      args.headers = Array.from(new Headers(options.headers).entries());
    }
    const metadata = await invoke("plugin:updater|check", args);
    return metadata && metadata.available ? new Update(metadata) : null;
  }

  Object.defineProperty(globalInterface, "updater", {
    value: { check, Update },
  });
})();
