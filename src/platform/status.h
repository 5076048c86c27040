#pragma once

#include <string>

#include "util/error.h"

namespace lumetra::platform {

// The platform's "Error deploying to controller" answer, recognisable by its kind
// (ErrorKind::kDeployingToController) also when wrapped.
const Error& DeployingToControllerErr();

// 200, 201 and 204 give the body; every other status gives the message the platform's answer
// calls for.
Result<std::string> MapStatus(long status, std::string body);

// A failure without an HTTP answer: refused connections, time-outs and failed name lookups get
// their user-facing messages; anything else stays as the transport described it.
Error MapTransportFailure(const Error& failure);

}  // namespace lumetra::platform
