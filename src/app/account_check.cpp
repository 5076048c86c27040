/*
 * Guards commands that need an account: returning means ctx.account is set.
 */
#include "app/account_check.h"

#include "app/run_ended.h"

namespace lumetra {

void CheckIfConfigExists(Context& ctx) {
  if (!ctx.account) EndWith(ctx, kNoConfiguration, 1);
}

}  // namespace lumetra
