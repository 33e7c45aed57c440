# Sourced by the checks on the tree's files (scripts/check-*): lists the
# source tree's files, one a line, relative to the current folder, which is
# the top of the tree. Build folders (build*/ at the top), git's folder and
# npm's node_modules are not the tree's. Works without git, as in an unpacked
# source tarball.

# The tree's files whose name matches one of the -name patterns given, or
# whose first line is a #! line naming one of the interpreters given:
#   tree_files '*.sh *.bash' 'sh bash'
tree_files() {
  local names=$1 interpreters=$2 pattern file first
  local find_names=()
  for pattern in $names; do
    find_names+=(${find_names[0]+-o} -name "$pattern")
  done
  {
    find . \( -path './build*' -o -path ./.git -o -name node_modules \) -prune -o \
      -type f \( "${find_names[@]}" \) -print
    # Scripts without an extension are found by their #! line: those that
    # may be run, and every file of scripts/ and .ci/.
    find . \( -path './build*' -o -path ./.git -o -name node_modules \) -prune -o \
      -type f ! -name '*.*' \( -perm -u+x -o -path './scripts/*' -o -path './.ci/*' \) -print |
      while IFS= read -r file; do
        IFS= read -r first <"$file" || true
        for pattern in $interpreters; do
          if [[ $first =~ ^#!.*[/\ ]$pattern([[:space:]]|$) ]]; then
            echo "$file"
            break
          fi
        done
      done
  } | sed 's|^\./||' | sort -u
}
