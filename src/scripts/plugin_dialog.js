// Native message, question and file dialogs for the page.
(function () {
  "use strict";

  const globalInterface = window.__QUILLMAR__;
  if (globalInterface === undefined) {
    return;
  }
  const { invoke } = globalInterface.core;

  // A text in place of the options is the title.
  function optionsOf(options) {
    return typeof options === "string" ? { title: options } : options || {};
  }

  function textOf(value) {
    return value === undefined ? undefined : value.toString();
  }

  async function ask(message, options) {
    const { title, kind, okLabel, cancelLabel } = optionsOf(options);
    return invoke("plugin:dialog|ask", {
      message: message.toString(),
      title: textOf(title),
      kind,
      yesButtonLabel: textOf(okLabel),
      noButtonLabel: textOf(cancelLabel),
    });
  }

  async function confirm(message, options) {
    const { title, kind, okLabel, cancelLabel } = optionsOf(options);
    return invoke("plugin:dialog|confirm", {
      message: message.toString(),
      title: textOf(title),
      kind,
      okButtonLabel: textOf(okLabel),
      cancelButtonLabel: textOf(cancelLabel),
    });
  }

  async function message(message, options) {
    const { title, kind, okLabel } = optionsOf(options);
    await invoke("plugin:dialog|message", {
      message: message.toString(),
      title: textOf(title),
      kind,
      okButtonLabel: textOf(okLabel),
    });
  }

  async function open(options = {}) {
    return invoke("plugin:dialog|open", { options: Object.freeze(options) });
  }

  async function save(options = {}) {
    return invoke("plugin:dialog|save", { options: Object.freeze(options) });
  }

  Object.defineProperty(globalInterface, "dialog", {
    value: { ask, confirm, message, open, save },
  });
})();
