#pragma once

#include "framework/invocation.h"
#include "framework/responder.h"

namespace quillmar::plugins::updater {

// "check", "download", "install" and "download_and_install" for the page. Each runs on the
// worker pool; offers and verified packages are page resources.
void answer(framework::Invocation call, framework::Responder responder);

}  // namespace quillmar::plugins::updater
