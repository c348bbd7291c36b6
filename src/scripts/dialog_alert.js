// The page's alert and confirm become native dialogs.
(function () {
  "use strict";

  const internals = window.__QUILLMAR_INTERNALS__;
  if (internals === undefined) {
    return;
  }

  function invoke(cmd, args) {
    return internals.invoke(cmd, args);
  }

  window.alert = function (message) {
    invoke("plugin:dialog|message", { message: message.toString() });
  };

  // Answers with a promise instead of blocking the page.
  window.confirm = async function (message) {
    return invoke("plugin:dialog|confirm", { message: message.toString() });
  };
})();
