#include <ostream>

#include "cli/completion.h"
#include "cli/framework.h"
#include "cli/help.h"
#include "cli/walk.h"
#include "util/strings.h"

namespace cli {
namespace {

// %#q: the text in back quotes, or in double quotes when back quotes cannot hold it.
std::string BackQuote(const std::string& text) {
  for (unsigned char c : text) {
    if (c == '`' || c == 0x7f || (c < ' ' && c != '\t')) return lumetra::util::Quote(text);
  }
  return "`" + text + "`";
}

std::unique_ptr<Command> NewHelpCommand(Command& root) {
  auto help = std::make_unique<Command>("help [command]", "Help about any command");
  help->Long("Help provides help for any command of " + root.Name() + ".\nType " + root.Name() +
             " help [path to command] for its full details.");
  help->Run([&root](const Invocation& run) {
    Command* topic = &root;
    for (const std::string& word : run.args()) {
      topic = FindChild(*topic, word);
      if (topic == nullptr) {
        std::ostream& err = Framework::Err(root);
        err << "Unknown help topic " << BackQuote(lumetra::util::Join(run.args(), " ")) << "\n";
        err << UsageText(root);
        return;
      }
    }
    Framework::Out(root) << HelpText(*topic);
  });
  return help;
}

struct Shell {
  const char* name;
  std::string (*script)(const std::string&);
  const char* how_to_load;
};

std::unique_ptr<Command> NewCompletionCommand(Command& root) {
  const std::string program = root.Name();
  auto completion = std::make_unique<Command>(
      "completion", "Generate the autocompletion script for the specified shell");
  completion->Long("Generate the autocompletion script for " + program +
                   " for the specified shell.\nSee the help of each shell's command for how to "
                   "load the generated script.\n");
  const Shell shells[] = {
      {"bash", BashCompletionScript,
       "To load completions in your current shell session:\n\n\tsource <(@ completion bash)\n\nTo "
       "load completions for every new session, write the script "
       "to a file that your bash sources at start-up\n(for example "
       "/etc/bash_completion.d/@). The bash-completion package is not required.\n"},
      {"fish", FishCompletionScript,
       "To load completions in your current shell session:\n\n\t@ completion fish | "
       "source\n\nTo load completions for every new session, execute once:\n\n\t@ completion "
       "fish > ~/.config/fish/completions/@.fish\n"},
      {"powershell", PowerShellCompletionScript,
       "To load completions in your current shell session:\n\n\t@ completion powershell | "
       "Out-String | Invoke-Expression\n\nTo load completions for every new session, add the "
       "output of the above command\nto your PowerShell profile.\n"},
      {"zsh", ZshCompletionScript,
       "If shell completion is not already enabled in your environment you will need\nto enable "
       "it. You can execute the following once:\n\n\techo \"autoload -U compinit; compinit\" >> "
       "~/.zshrc\n\nTo load completions in your current shell session:\n\n\tsource <(@ "
       "completion zsh)\n\nTo load completions for every new session, execute once:\n\n\t@ "
       "completion zsh > \"${fpath[1]}/_@\"\n"},
  };
  for (const Shell& shell : shells) {
    std::string long_help = "Generate the autocompletion script for the " +
                            std::string(shell.name) + " shell.\n\n" +
                            std::string(shell.how_to_load) +
                            "\nYou will need to start a new shell for the last setup to take "
                            "effect.\n";
    auto command = std::make_unique<Command>(
        shell.name, "Generate the autocompletion script for " + std::string(shell.name));
    command->Long(lumetra::util::Join(lumetra::util::Split(long_help, "@"), program));
    auto script = shell.script;
    command->Run(
        [&root, script, program](const Invocation&) { Framework::Out(root) << script(program); });
    completion->Add(std::move(command));
  }
  return completion;
}

}  // namespace

void AddDefaultCommands(Command& root) {
  bool has_help = false, has_completion = false;
  for (const auto& child : root.children()) {
    has_help = has_help || child->Name() == "help";
    has_completion = has_completion || child->Name() == "completion";
  }
  if (!has_help) root.Add(NewHelpCommand(root));
  if (!has_completion) root.Add(NewCompletionCommand(root));
}

}  // namespace cli
