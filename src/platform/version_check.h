#pragma once

#include "app/settings.h"
#include "util/error.h"
#include "util/http.h"

namespace lumetra::platform {

// The version check (CheckVersion sends it): GET on the API host's check path for this program
// version, with the version-check key as the only header and the 60-second limit (all three
// from `settings`).
HttpRequest VersionCheckRequest(const Settings& settings);

// True only for a 200 answer whose body is a JSON object with "hasAnalysis" true; every failure
// counts as "not deprecated".
bool ReportsDeprecation(const Result<HttpResponse>& answer);

}  // namespace lumetra::platform
