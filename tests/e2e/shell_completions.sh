#!/usr/bin/env bash
# The shell completions of racetime and racetime-cars, installed (cmake
# --install into a temporary root) and loaded from where each shell looks
# for them: bash through bash-completion's loader, zsh through its fpath and
# compinit, fish through its vendor folder, each an interactive shell in tmux
# where a line is typed and Tab pressed, as a user does ("racetime-cars se",
# Tab, gives "racetime-cars set "). And every flag and command the programs'
# help names is in each shell's completions.
# Usage: bash shell_completions.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
build=$(dirname "$binary")
work=$(mktemp -d)
socket="$work/tmux.socket"
tm() { tmux -S "$socket" "$@"; }
# The session of that name itself: a bare name is looked for first among the
# windows of tmux's current session, whose names follow the commands they
# run, so that keys meant for one shell may reach another's window.
session() { echo "=$1:"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in tmux bash zsh fish; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
done
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is missing (scripts/install-deps installs it)"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
share="$work/root/usr/share"
completions=(
  "$share/bash-completion/completions/racetime" "$share/bash-completion/completions/racetime-cars"
  "$share/zsh/vendor-completions/_racetime" "$share/zsh/vendor-completions/_racetime-cars"
  "$share/fish/vendor_completions.d/racetime.fish" "$share/fish/vendor_completions.d/racetime-cars.fish"
)

# Every flag of each program's help, and of each of the editor's commands'
# helps, and every command, is in all three shells' completions of it.
flags_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
named() { # program, word, files...
  local program=$1 word=$2 file
  shift 2
  for file in "$@"; do
    case $file in
      *.fish) grep -qE -- "-l ${word#--}( |$)|-a ['\"]?([a-z0-9= -]* )?$word( |['\"]|$)" "$file" ;;
      *) grep -q -- "$word\b" "$file" ;;
    esac || fail "the completions of $program in $file lack $word"
  done
}
for flag in $("$binary" --help | flags_of); do named racetime "$flag" "${completions[0]}" "${completions[2]}" "${completions[4]}"; done
cars="$build/racetime-cars"
commands=$("$cars" --help | sed -n '/^[A-Za-z ]*ommands:$/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "no commands read from racetime-cars --help"
for word in $("$cars" --help | flags_of) $commands; do
  named racetime-cars "$word" "${completions[1]}" "${completions[3]}" "${completions[5]}"
done
for command in $commands; do
  for flag in $("$cars" "$command" --help | flags_of); do
    named racetime-cars "$flag" "${completions[1]}" "${completions[3]}" "${completions[5]}"
  done
done

# Each shell interactive in tmux, in a folder with a CSV file and a folder
# to complete, its prompt "READY> ".
mkdir -p "$work/home" "$work/here/data"
touch "$work/here/cars.csv" "$work/here/notes.txt"
environment=(env -i "HOME=$work/home" "TERM=xterm" "LANG=C.UTF-8" "PATH=$work/root/usr/bin:/usr/bin:/bin"
             "XDG_DATA_DIRS=$share:/usr/share" "XDG_CONFIG_HOME=$work/home/.config")
start_shell() { # name, set-up line, command...
  local name=$1 setup=$2
  shift 2
  tm new-session -d -s "$name" -x 200 -y 30 -c "$work/here" "${environment[*]} $*"
  tm send-keys -t "$(session "$name")" "$setup" Enter
  tm send-keys -t "$(session "$name")" C-l
  wait_for "$name" "READY>"
}
# The last line of the pane that is not blank.
last_line() { tm capture-pane -p -t "$(session "$1")" | sed '/^[[:space:]]*$/d' | tail -n 1 | sed 's/[[:space:]]*$//'; }
wait_for() { # shell, line
  for _ in $(seq 200); do
    [ "$(last_line "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$1: the line is '$(last_line "$1")', not '$2'; the pane: $(tm capture-pane -p -t "$(session "$1")")"
}
start_shell bash "PS1='READY> '; source /usr/share/bash-completion/bash_completion" bash --norc --noprofile -i
start_shell zsh "PS1='READY> '; fpath=($share/zsh/vendor-completions \$fpath); autoload -Uz compinit; compinit -u -D" \
  zsh -f -i
start_shell fish "function fish_prompt; echo -n 'READY> '; end; set -g fish_autosuggestion_enabled 0" fish -i

# A line typed, Tab, then "X": the line it gives (X shows whether the
# completion ended the word with a blank).
cases=(
  "racetime-cars se|racetime-cars set X"
  "racetime-cars --user-da|racetime-cars --user-data X"
  "racetime-cars --data-dir da|racetime-cars --data-dir data/X"
  "racetime-cars import ca|racetime-cars import cars.csv X"
  "racetime-cars league --sc|racetime-cars league --scale X"
  "racetime-cars league --scale lo|racetime-cars league --scale long X"
  "racetime-cars set 3 tr|racetime-cars set 3 trans=X"
  "racetime --pict|racetime --picture X"
  "racetime --picture sc|racetime --picture scanlines X"
  "racetime --user|racetime --user-data X"
)
for shell in bash zsh fish; do
  for case in "${cases[@]}"; do
    typed=${case%%|*}
    tm send-keys -t "$(session "$shell")" -l "$typed"
    tm send-keys -t "$(session "$shell")" Tab
    tm send-keys -t "$(session "$shell")" -l X
    wait_for "$shell" "READY> ${case#*|}"
    tm send-keys -t "$(session "$shell")" C-u C-l
    wait_for "$shell" "READY>"
  done
done
echo "shell_completions: ${#cases[@]} lines completed alike in bash, zsh and fish; every flag and command of the help completed"
