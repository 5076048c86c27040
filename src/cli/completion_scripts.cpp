/*
 * Produces completion scripts for bash, zsh, fish and PowerShell by filling a template with the
 * program's name. Once loaded, a script collects the words before the cursor, runs the program
 * with `__complete` and those words, and passes the word being completed last. That word must be
 * passed even when it is empty, because WriteCompletions takes the last argument as the current
 * word. The script then reads one candidate per line, with an optional tab and description, and a
 * line starting with ":" as the directive. The 4 tested in the templates must stay equal to
 * kDirectiveNoFileCompletion: file names are offered only when no candidate came and that bit is
 * clear.
 */
#include <string>

#include "cli/completion.h"

namespace cli {
namespace {

// Replaces every "@NAME@" by the program's name and "@FUNC@" by a shell-safe function name.
std::string Fill(std::string script, const std::string& name) {
  // Shell function names are built from this copy, where each byte other than an ASCII letter or
  // digit becomes "_": "my-tool" gives "my_tool". The original name is kept for "@NAME@", since
  // that is the command the shell must match.
  std::string function = name;
  for (char& c : function) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  }
  // The pairs are built as std::string values, so the loop owns both texts, and "@NAME@" is
  // replaced throughout before "@FUNC@" is looked for.
  for (const auto& [marker, value] : {std::pair<std::string, std::string>{"@NAME@", name},
                                      std::pair<std::string, std::string>{"@FUNC@", function}}) {
    // The next search starts after the inserted value, not at it. A value that contained its own
    // marker would otherwise be found again and the loop would not end. The 6 characters of
    // "@NAME@" replaced by "tool" at position 10 make the search resume at 14.
    for (std::size_t at = script.find(marker); at != std::string::npos;
         at = script.find(marker, at + value.size())) {
      script.replace(at, marker.size(), value);
    }
  }
  // The script was taken by value, so the template constant it was built from is unchanged and can
  // be filled again for another name.
  return script;
}

// The literal needs the SCRIPT delimiter because the text itself contains a parenthesis followed
// by a double quote, which would end a plain raw string. For `tool get a:b`, bash delivers "a",
// ":" and "b"; the words function glues them to "a:b", and the program is asked about that. A
// candidate "a:bc" then loses the prefix "a:" and is inserted as "bc", since bash keeps what
// stands before the colon. For `--flag=va` the "=" is skipped, so the program sees "--flag" as the
// previous word and "va" as the current one, and answers with bare values.
constexpr const char* kBash = R"SCRIPT(# bash completion for @NAME@
#
# Load it in the current shell:   source <(@NAME@ completion bash)
# Load it in every new shell:     @NAME@ completion bash > /etc/bash_completion.d/@NAME@

# The words up to the cursor as the program reads them. bash splits words at the characters of
# COMP_WORDBREAKS: "--flag=value" arrives as "--flag" "=" "value" (the program reads
# "--flag value" just as well, so "=" is dropped) and "a:b" as "a" ":" "b" (glued back here, using
# COMP_LINE to tell "a:b" from "a : b").
__@FUNC@_words()
{
    local line="${COMP_LINE:0:COMP_POINT}" word trimmed i
    __@FUNC@_args=()
    for (( i = 0; i <= COMP_CWORD; i++ )); do
        word="${COMP_WORDS[i]}"
        trimmed="${line#"${line%%[![:space:]]*}"}"
        if (( i > 1 )) && [[ ${#trimmed} -eq ${#line} ]] &&
            [[ "$word" == ":" || "${__@FUNC@_args[-1]}" == *: ]]; then
            __@FUNC@_args[-1]+="$word"
        else
            __@FUNC@_args+=("$word")
        fi
        line="${trimmed#"$word"}"
    done
}

# The word as the program reads it, into the variable named $2: without the quote it opens and
# without the backslashes that escape its characters.
__@FUNC@_unquote()
{
    local word="$1" plain="" in_double=""
    case "$word" in
        \'*) printf -v "$2" '%s' "${word:1}"; return ;;
        \"*) in_double=1; word="${word:1}" ;;
    esac
    while [[ "$word" == *\\* ]]; do
        plain+="${word%%\\*}"
        word="${word#*\\}"
        # Inside double quotes a backslash escapes only $ ` " and itself.
        if [[ -n "$in_double" && "$word" != [\$\`\"\\]* ]]; then
            plain+="\\"
        else
            plain+="${word:0:1}"
            word="${word:1}"
        fi
    done
    printf -v "$2" '%s' "$plain$word"
}

# A candidate written so that the shell reads it back unchanged, into the variable named $3: after
# the quote that the word being completed opened ($2; the shell closes it when one candidate is
# left), or with backslashes when it opened none. Candidates come from the platform: unquoted,
# "$(...)" in one would run when the line runs.
__@FUNC@_quote()
{
    local value="$1" quoted="" c i
    case "$2" in
        \'*)
            quoted="'"
            for (( i = 0; i < ${#value}; i++ )); do
                c="${value:i:1}"
                if [[ "$c" == "'" ]]; then quoted+="'\\''"; else quoted+="$c"; fi
            done
            ;;
        \"*)
            quoted='"'
            for (( i = 0; i < ${#value}; i++ )); do
                c="${value:i:1}"
                case "$c" in
                    [\$\`\"\\]) quoted+="\\$c" ;;
                    !) quoted+="\"'!'\"" ;;  # history expansion reaches inside double quotes
                    *) quoted+="$c" ;;
                esac
            done
            ;;
        *) printf -v quoted '%q' "$value" ;;
    esac
    printf -v "$3" '%s' "$quoted"
}

_@FUNC@_completions()
{
    local -a __@FUNC@_args
    __@FUNC@_words
    local cur="${__@FUNC@_args[-1]}"
    local -a args=()
    local i
    for (( i = 1; i < ${#__@FUNC@_args[@]} - 1; i++ )); do
        [[ "${__@FUNC@_args[i]}" == "=" ]] && continue
        args+=("${__@FUNC@_args[i]}")
    done
    [[ "$cur" == "=" ]] && cur=""
    local typed
    __@FUNC@_unquote "$cur" typed

    local out
    out=$("${COMP_WORDS[0]}" __complete "${args[@]}" "$typed" 2>/dev/null) || return 0

    # bash replaces only the part of the word after its last ":" (when ":" breaks words; a quoted
    # or escaped ":" does not).
    local colon_prefix=""
    if [[ "$cur" != [\'\"]* && "$cur" == *:* && "$COMP_WORDBREAKS" == *:* ]]; then
        colon_prefix="${cur%"${cur##*:}"}"
        if [[ "$colon_prefix" == *\\: ]]; then
            colon_prefix=""
        else
            __@FUNC@_unquote "$colon_prefix" colon_prefix
        fi
    fi

    local line candidate directive=0
    COMPREPLY=()
    while IFS= read -r line; do
        case "$line" in
            :*) directive="${line#:}" ;;
            "") ;;
            *)
                line="${line%%$'\t'*}"
                __@FUNC@_quote "${line#"$colon_prefix"}" "$cur" candidate
                COMPREPLY+=("$candidate")
                ;;
        esac
    done <<< "$out"
    [[ "$directive" =~ ^[0-9]+$ ]] || directive=0

    if (( ${#COMPREPLY[@]} == 0 && (directive & 4) == 0 )); then
        # A value that names a file: let bash complete file names.
        compopt -o default 2>/dev/null
    fi
    return 0
}

complete -F _@FUNC@_completions @NAME@
)SCRIPT";

// The text must begin with "#compdef", because compinit looks for that tag on the first line of a
// file. Here `--flag=va` reaches the program as one word, so CompleteWord splits it and returns
// candidates that still carry "--flag=". _describe separates value from description at the first
// unescaped colon, so colons in the value are escaped first: "a:b" with the description "x" is
// passed as "a\:b:x". A failed run returns 1 and adds nothing, and a directive that is not a
// number counts as 0.
constexpr const char* kZsh = R"SCRIPT(#compdef @NAME@
# zsh completion for @NAME@
#
# Load it in the current shell:   source <(@NAME@ completion zsh)
# Load it in every new shell:     @NAME@ completion zsh > "${fpath[1]}/_@NAME@"
# (completion must be enabled: "autoload -U compinit; compinit" in ~/.zshrc)

_@FUNC@() {
    local -a args candidates
    local out line value description directive=0
    # The words as the program reads them (quotes and escapes removed); the word being completed
    # up to the cursor.
    args=("${(@Q)words[2,CURRENT-1]}")
    out="$(${words[1]} __complete "${args[@]}" "${(Q)PREFIX}" 2>/dev/null)" || return 1
    for line in "${(@f)out}"; do
        if [[ "$line" == :* ]]; then
            directive="${line#:}"
            continue
        fi
        [[ -z "$line" ]] && continue
        value="${line%%$'\t'*}"
        description=""
        [[ "$line" == *$'\t'* ]] && description="${line#*$'\t'}"
        value="${value//:/\\:}"
        if [[ -n "$description" ]]; then
            candidates+=("${value}:${description}")
        else
            candidates+=("${value}")
        fi
    done
    [[ "$directive" == <-> ]] || directive=0
    if (( ${#candidates} )); then
        # Without -Q, compadd (under _describe) quotes each value as the line needs it.
        _describe -t values '@NAME@' candidates
    elif (( (directive & 4) == 0 )); then
        _files
    fi
}

if [[ "${funcstack[1]}" == "_@FUNC@" ]]; then
    _@FUNC@ "$@"
else
    compdef _@FUNC@ @NAME@
fi
)SCRIPT";

// Candidate lines are printed unchanged, because fish itself reads the text after a tab as the
// description. The quotes around $typed matter: an unquoted empty variable would expand to no
// argument at all, and the program would take the previous word as the current one. The `-f` at
// the end turns off fish's own file completion, so paths appear only through __fish_complete_path.
// With ":4" bitand gives 4 and no paths are added; with ":0" and no candidates they are.
constexpr const char* kFish = R"SCRIPT(# fish completion for @NAME@
#
# Load it in the current shell:   @NAME@ completion fish | source
# Load it in every new shell:     @NAME@ completion fish > ~/.config/fish/completions/@NAME@.fish

function __@FUNC@_complete
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    # The word as the program reads it; fish quotes each candidate itself when it inserts one.
    set -l typed (string unescape -- $current)
    set -l out ($tokens[1] __complete $tokens[2..-1] "$typed" 2>/dev/null)
    or return
    set -l directive 0
    set -l found 0
    for line in $out
        if string match -q -- ':*' $line
            set directive (string sub -s 2 -- $line)
            string match -qr -- '^[0-9]+$' $directive; or set directive 0
        else if test -n "$line"
            set found 1
            printf '%s\n' $line
        end
    end
    if test $found -eq 0; and test (math "bitand($directive, 4)") -eq 0
        __fish_complete_path "$current"
    end
end

complete -c @NAME@ -f -a '(__@FUNC@_complete)'
)SCRIPT";

// The word under the cursor can also be the last element of the command line, so it is removed
// from $words before being passed separately; otherwise the program would receive it twice. A
// candidate is inserted bare only if it matches the plain pattern, where "@" is accepted after the
// first character but not as the first: "user@host" stays bare, "a b" becomes 'a b' and "it's"
// becomes 'it''s'. The list still shows the unquoted value, which is also the tooltip when there
// is no description. Returning an empty string rather than nothing keeps PowerShell from
// completing file names when bit 4 is set.
constexpr const char* kPowerShell = R"SCRIPT(# powershell completion for @NAME@
#
# Load it in the current shell:   @NAME@ completion powershell | Out-String | Invoke-Expression
# Load it in every new shell: add the line above to your PowerShell profile.

Register-ArgumentCompleter -Native -CommandName '@NAME@' -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    $elements = @($CommandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -le $CursorPosition } |
        ForEach-Object { $_.Extent.Text })
    $program = $elements[0]
    $words = @()
    if ($elements.Count -gt 1) { $words = @($elements[1..($elements.Count - 1)]) }
    if ($WordToComplete -ne '' -and $words.Count -gt 0 -and $words[-1] -eq $WordToComplete) {
        if ($words.Count -gt 1) { $words = @($words[0..($words.Count - 2)]) } else { $words = @() }
    }
    # The word as the program reads it: without the quote it opens.
    $current = $WordToComplete -replace '^[''"\u2018\u2019\u201A\u201B\u201C\u201D\u201E]', ''
    if ($current -eq '' -and ($null -eq $PSNativeCommandArgumentPassing -or
                              $PSNativeCommandArgumentPassing -eq 'Legacy')) {
        # Older PowerShell drops an empty argument unless it is written as "".
        $current = '""'
    }

    $out = @(& $program __complete @words $current 2>$null)
    $directive = 0
    $results = @()
    foreach ($line in $out) {
        if ($line -like ':*') {
            if ($line -match '^:(\d+)$') { $directive = [int]$Matches[1] }
            continue
        }
        if ($line -eq '') { continue }
        $parts = $line -split "`t", 2
        $tip = $parts[0]
        if ($parts.Count -gt 1 -and $parts[1] -ne '') { $tip = $parts[1] }
        # Candidates come from the platform: one with anything but plain characters is inserted
        # in single quotes (each quote doubled), so that "$(...)" in it is never run.
        $text = $parts[0]
        if ($text -notmatch '^[\w.:/=+-][\w.:/=+@-]*$') {
            $text = "'" + ($text -replace '[''\u2018\u2019\u201A\u201B]', '$&$&') + "'"
        }
        $results += [System.Management.Automation.CompletionResult]::new(
            $text, $parts[0], 'ParameterValue', $tip)
    }
    if ($results.Count -eq 0 -and ($directive -band 4) -eq 0) {
        return  # nothing the program knows of: PowerShell completes file names
    }
    if ($results.Count -eq 0) { return '' }
    $results
}
)SCRIPT";

}  // namespace

// These four functions share one signature because the shell table of the completion command
// stores them as plain function pointers. A change to one signature has to be made in all four and
// in that table.
std::string BashCompletionScript(const std::string& name) {
  return Fill(kBash, name);
}
std::string ZshCompletionScript(const std::string& name) {
  return Fill(kZsh, name);
}
std::string FishCompletionScript(const std::string& name) {
  return Fill(kFish, name);
}
std::string PowerShellCompletionScript(const std::string& name) {
  return Fill(kPowerShell, name);
}

}  // namespace cli
