# bash completion for racetime-cars(1): its flags, its commands and theirs,
# the fields of set, and the files and folders its arguments name.

_racetime_cars() {
  local cur prev words cword
  _init_completion -n = || return
  local commands='list show add set remove reset export import check new league help'
  # The command: the first word that is neither a flag nor a flag's value.
  local i command="" at=0
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --file | --data-dir) ((i++)) ;;
      -*) ;;
      *)
        command=${words[i]}
        at=$i
        break
        ;;
    esac
  done
  case $prev in
    --file)
      _filedir
      return
      ;;
    --data-dir)
      _filedir -d
      return
      ;;
    --trans)
      COMPREPLY=($(compgen -W '1 2 3 4 5 6 7' -- "$cur"))
      return
      ;;
    --scale)
      COMPREPLY=($(compgen -W 'short medium long' -- "$cur"))
      return
      ;;
    --times | --road-test | --pass-rate | --start-time)
      return
      ;;
  esac
  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W '--help --version --file --data-dir --user-data' -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi
  local flags=''
  case $command in
    list | check) flags='--json --csv' ;;
    show) flags='--json' ;;
    add) flags='--trans --times --road-test' ;;
    reset) flags='--all' ;;
    import) flags='--replace' ;;
    new) flags='--samples --force' ;;
    league) flags='--scale --pass-rate --start-time --both-ways --record --csv --json' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--help $flags" -- "$cur"))
    return
  fi
  case $command in
    export | import) _filedir csv ;;
    help) ((cword == at + 1)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    set)
      # After the record's number, FIELD=VALUE.
      if ((cword > at + 1)) && [[ $cur != *=* ]]; then
        COMPREPLY=($(compgen -W 'name= trans= won= lost= t30= t40= t50= t60= t70= t80= t90= t100= c9= c10=' \
          -- "$cur"))
        compopt -o nospace
      fi
      ;;
  esac
}
complete -F _racetime_cars racetime-cars
