// Opening paths and addresses in the user's default applications.
(function () {
  "use strict";

  const globalInterface = window.__QUILLMAR__;
  if (globalInterface === undefined) {
    return;
  }
  const { invoke } = globalInterface.core;

  async function openPath(path, openWith) {
    await invoke("plugin:opener|open_path", { path, with: openWith });
  }

  async function openUrl(url, openWith) {
    await invoke("plugin:opener|open_url", { url, with: openWith });
  }

  async function revealItemInDir(path) {
    return invoke("plugin:opener|reveal_item_in_dir", { path });
  }

  Object.defineProperty(globalInterface, "opener", {
    value: { openPath, openUrl, revealItemInDir },
  });
})();
