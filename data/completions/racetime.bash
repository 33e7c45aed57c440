# bash completion for racetime(6): its flags, and the values of those that
# take a name from a list, a file or a folder.

_racetime() {
  local cur prev words cword
  _init_completion || return
  case $prev in
    --picture)
      COMPREPLY=($(compgen -W 'smooth sharp scanlines' -- "$cur"))
      return
      ;;
    --window-size)
      COMPREPLY=($(compgen -W '640x480 800x600 1024x768 1280x960 1600x1200 1920x1440 2560x1920' -- "$cur"))
      return
      ;;
    --record-scale)
      COMPREPLY=($(compgen -W '1 2 3 4 5 6 7 8 9 10' -- "$cur"))
      return
      ;;
    --keys-file | --tone-log)
      _filedir
      return
      ;;
    --record)
      _filedir gif
      return
      ;;
    --shots | --data-dir)
      _filedir -d
      return
      ;;
    --keys | --start-time | --max-seconds | --pass-rate)
      return
      ;;
  esac
  COMPREPLY=($(compgen -W '--help --version --headless --keys --keys-file --shots --tone-log --start-time
    --max-seconds --pass-rate --fullscreen --window-size --mute --picture --data-dir --user-data --record
    --record-scale' -- "$cur"))
}
complete -F _racetime racetime
