#include <ostream>

#include "update/run_script.h"

namespace lumetra::update {

Result<util::ChildExit> RunInstallScript(Context& ctx, const std::string& script) {
  ctx.out << "Running the update script on Windows...\n\n";
  ctx.out.flush();  // the script writes to the same streams
  return util::RunProgram("bash", {script}, util::ChildOutput::kPassThrough,
                          ctx.settings.search_path, ctx.settings.program_extensions);
}

}  // namespace lumetra::update
