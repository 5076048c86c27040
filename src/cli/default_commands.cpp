/*
 * Gives a root command its `help` and `completion` subcommands, leaving alone a child that already
 * has either name. Both the normal run and the `__complete` run call AddDefaultCommands before
 * they look up a command, so the two see the same tree. The callbacks keep a reference to the
 * root, which must therefore outlive them. `completion` gets one subcommand per row of a shell
 * table, and running one prints the script for the root's name.
 */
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
  // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and pass for
  // control characters. A tab may stay inside back quotes; a back quote, DEL or another control
  // character sends the whole text to Quote.
  for (unsigned char c : text) {
    if (c == '`' || c == 0x7f || (c < ' ' && c != '\t')) return lumetra::util::Quote(text);
  }
  return "`" + text + "`";
}

void DefineHelpCommand(Command& help, Command& root) {
  help.Long("Help provides help for any command of " + root.Name() + ".\nType " + root.Name() +
            " help [path to command] for its full details.");
  // The words are followed one level at a time from the root, so `help get pods` goes to "get" and
  // then to its child "pods". With no words the topic stays the root.
  help.Run([&root](const Invocation& run) {
    Command* topic = &root;
    for (const std::string& word : run.args()) {
      topic = FindChild(*topic, word);
      if (topic == nullptr) {
        // The callback returns no value, so an unknown topic is reported only as text on the error
        // stream, with the whole path quoted rather than just the word that failed.
        run.err() << "Unknown help topic " << BackQuote(lumetra::util::Join(run.args(), " "))
                  << "\n";
        run.err() << UsageText(root);
        return;
      }
    }
    run.out() << HelpText(*topic);
  });
}

// One row per shell. In `how_to_load`, "@" stands for the program's name, so that text cannot
// contain a literal "@".
struct Shell {
  std::string_view name;
  std::string_view short_help;
  std::string (*script)(const std::string&);
  const char* how_to_load;
};

constexpr Shell kShells[] = {
    {"bash", "Generate the autocompletion script for bash", BashCompletionScript,
     "To load completions in your current shell session:\n\n\tsource <(@ completion bash)\n\nTo "
     "load completions for every new session, write the script "
     "to a file that your bash sources at start-up\n(for example "
     "/etc/bash_completion.d/@). The bash-completion package is not required.\n"},
    {"fish", "Generate the autocompletion script for fish", FishCompletionScript,
     "To load completions in your current shell session:\n\n\t@ completion fish | "
     "source\n\nTo load completions for every new session, execute once:\n\n\t@ completion "
     "fish > ~/.config/fish/completions/@.fish\n"},
    {"powershell", "Generate the autocompletion script for powershell", PowerShellCompletionScript,
     "To load completions in your current shell session:\n\n\t@ completion powershell | "
     "Out-String | Invoke-Expression\n\nTo load completions for every new session, add the "
     "output of the above command\nto your PowerShell profile.\n"},
    {"zsh", "Generate the autocompletion script for zsh", ZshCompletionScript,
     "If shell completion is not already enabled in your environment you will need\nto enable "
     "it. You can execute the following once:\n\n\techo \"autoload -U compinit; compinit\" >> "
     "~/.zshrc\n\nTo load completions in your current shell session:\n\n\tsource <(@ "
     "completion zsh)\n\nTo load completions for every new session, execute once:\n\n\t@ "
     "completion zsh > \"${fpath[1]}/_@\"\n"},
};

void DefineShellCommand(Command& command, Command& root, const Shell& shell) {
  const std::string program = root.Name();
  std::string long_help = "Generate the autocompletion script for the " + std::string(shell.name) +
                          " shell.\n\n" + shell.how_to_load +
                          "\nYou will need to start a new shell for the last setup to take "
                          "effect.\n";
  // Splitting at "@" and joining with the name replaces each marker: with "tool", "source <(@
  // completion bash)" becomes "source <(tool completion bash)".
  command.Long(lumetra::util::Join(lumetra::util::Split(long_help, "@"), program));
  auto script = shell.script;
  // Captures copies of the function pointer and the name, so the callback does not depend on this
  // function's parameters.
  command.Run([script, program](const Invocation& run) { run.out() << script(program); });
}

void DefineCompletionCommand(Command& completion, Command& root) {
  completion.Long("Generate the autocompletion script for " + root.Name() +
                  " for the specified shell.\nSee the help of each shell's command for how to "
                  "load the generated script.\n");
  for (const Shell& shell : kShells) {
    // Capturing `shell` by reference is valid after the loop because it refers to an element of
    // kShells, which has static storage.
    completion.Declare(
        {.use = shell.name, .short_help = shell.short_help},
        [&root, &shell](Command& command) { DefineShellCommand(command, root, shell); });
  }
}

}  // namespace

void AddDefaultCommands(Command& root) {
  bool has_help = false, has_completion = false;
  // Both flags are worked out before anything is declared. Only names are compared, so an alias
  // "help" on another child does not count.
  for (const Subcommand& child : root.children()) {
    has_help = has_help || child.Name() == "help";
    has_completion = has_completion || child.Name() == "completion";
  }
  if (!has_help) {
    root.Declare({.use = "help [command]", .short_help = "Help about any command"},
                 [&root](Command& help) { DefineHelpCommand(help, root); });
  }
  if (!has_completion) {
    root.Declare({.use = "completion",
                  .short_help = "Generate the autocompletion script for the specified shell",
                  .runnable = false},
                 [&root](Command& completion) { DefineCompletionCommand(completion, root); });
  }
}

}  // namespace cli
