# fish completion for racetime(6): its flags, and the values of those that
# take a name from a list, a file or a folder.

complete -c racetime -f
complete -c racetime -s h -l help -d 'Print the options and exit'
complete -c racetime -l version -d 'Print the version and the licence and exit'
complete -c racetime -l headless -d 'Run without a window or audio, on a virtual clock'
complete -c racetime -l keys -x -d 'Headless: the keys typed'
complete -c racetime -l keys-file -r -F -d 'Headless: the keys typed, read from a file'
complete -c racetime -l shots -x -a '(__fish_complete_directories (commandline -ct))' -d 'Headless: a shot at each idle point, into a folder'
complete -c racetime -l tone-log -r -F -d 'Headless: one line per tone'
complete -c racetime -l start-time -x -d 'Headless: the virtual clock\'s time of day at the start (HH:MM:SS)'
complete -c racetime -l max-seconds -x -d 'Headless: end the run after S virtual seconds'
complete -c racetime -l pass-rate -x -d 'Race passes per clock tick'
complete -c racetime -l fullscreen -d 'Open the window full screen'
complete -c racetime -l window-size -x -a '640x480 800x600 1024x768 1280x960 1600x1200 1920x1440 2560x1920' -d 'The window\'s size in pixels'
complete -c racetime -l mute -d 'Silence the sound device; timing stays the same'
complete -c racetime -l picture -x -a 'smooth sharp scanlines' -d 'The window\'s picture'
complete -c racetime -l data-dir -x -a '(__fish_complete_directories (commandline -ct))' -d 'Work in a folder of its own'
complete -c racetime -l user-data -d 'Work in the user\'s data folder'
complete -c racetime -l record -r -F -d 'Record what the screen shows as an animated GIF'
complete -c racetime -l record-scale -x -a '1 2 3 4 5 6 7 8 9 10' -d 'Each screen pixel as N columns by round(2.4 N) rows'
