#pragma once

#include <string>
#include <string_view>

#include "util/context.h"
#include "util/error.h"

namespace lumetra::platform {

// One platform request after the configuration check: the version check (deprecated: the
// message on ctx.out and EndRun(0)), the query rewrite with the "lumetra-ctl-email" pair, the
// credential headers, the 300-second limit and the failure mapping.
Result<std::string> SendToPlatform(Context& ctx, std::string_view method, std::string_view url,
                                   std::string_view payload);

}  // namespace lumetra::platform
