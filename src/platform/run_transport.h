#pragma once

#include <iosfwd>
#include <memory>

#include "app/settings.h"
#include "util/http.h"

namespace lumetra::platform {

// The run's transport: the system's transport set up from `settings`, described exchange by
// exchange on `err` when settings.debug_api is on.
std::unique_ptr<HttpTransport> NewRunTransport(const Settings& settings, std::ostream& err);

}  // namespace lumetra::platform
