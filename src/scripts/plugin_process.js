// Ending or restarting the program.
(function () {
  "use strict";

  const globalInterface = window.__QUILLMAR__;
  if (globalInterface === undefined) {
    return;
  }
  const { invoke } = globalInterface.core;

  async function exit(code = 0) {
    await invoke("plugin:process|exit", { code });
  }

  async function relaunch() {
    await invoke("plugin:process|restart");
  }

  Object.defineProperty(globalInterface, "process", {
    value: { exit, relaunch },
  });
})();
