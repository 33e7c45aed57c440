# fish completion for racetime-cars(1): its flags, its commands and theirs,
# the fields of set, and the files and folders its arguments name.

# The command given, the first word that is neither a flag nor a flag's
# value; nothing before it.
function __racetime_cars_command
    set -l words (commandline -opc)
    set -e words[1]
    while set -q words[1]
        switch $words[1]
            case --file --data-dir
                set -e words[1]
            case '-*'
            case '*'
                echo $words[1]
                return 0
        end
        set -e words[1]
    end
    return 1
end

# Whether the command given is one of $argv (none given: whether there is none).
function __racetime_cars_in
    set -l command (__racetime_cars_command)
    if not set -q argv[1]
        test -z "$command"
        return
    end
    contains -- "$command" $argv
end

complete -c racetime-cars -f
complete -c racetime-cars -n '__racetime_cars_in' -s h -l help -d 'Print the help and exit'
complete -c racetime-cars -n '__racetime_cars_in' -l version -d 'Print the version and the licence and exit'
complete -c racetime-cars -n '__racetime_cars_in' -l file -r -F -d 'The car file'
complete -c racetime-cars -n '__racetime_cars_in' -l data-dir -x -a '(__fish_complete_directories (commandline -ct))' -d 'The car file CARS.REF of a folder'
complete -c racetime-cars -n '__racetime_cars_in' -l user-data -d 'The car file of the user\'s data folder'

set -l commands list show add set remove reset export import check new league help
complete -c racetime-cars -n '__racetime_cars_in' -a list -d 'One line a car'
complete -c racetime-cars -n '__racetime_cars_in' -a show -d 'Every field of record N'
complete -c racetime-cars -n '__racetime_cars_in' -a add -d 'Add a car at the end of the file'
complete -c racetime-cars -n '__racetime_cars_in' -a set -d 'Change fields of record N'
complete -c racetime-cars -n '__racetime_cars_in' -a remove -d 'Remove record N'
complete -c racetime-cars -n '__racetime_cars_in' -a reset -d 'Set won and lost to 0'
complete -c racetime-cars -n '__racetime_cars_in' -a export -d 'Write the cars as CSV'
complete -c racetime-cars -n '__racetime_cars_in' -a import -d 'Add the cars of a CSV file'
complete -c racetime-cars -n '__racetime_cars_in' -a check -d 'Report faults of each record'
complete -c racetime-cars -n '__racetime_cars_in' -a new -d 'Make an empty car file, or one of the sample cars'
complete -c racetime-cars -n '__racetime_cars_in' -a league -d 'Race every car against every other'
complete -c racetime-cars -n '__racetime_cars_in' -a help -d 'The help of racetime-cars or of a command'

complete -c racetime-cars -n "__racetime_cars_in $commands" -s h -l help -d 'Print the help of the command'
complete -c racetime-cars -n '__racetime_cars_in list check show league' -l json -d 'As JSON'
complete -c racetime-cars -n '__racetime_cars_in list check league' -l csv -d 'As CSV'
complete -c racetime-cars -n '__racetime_cars_in add' -l trans -x -a '1 2 3 4 5 6 7' -d 'The transmission code'
complete -c racetime-cars -n '__racetime_cars_in add' -l times -x -d 'Seconds to each speed, 30=2.5,40=3.6,...'
complete -c racetime-cars -n '__racetime_cars_in add' -l road-test -x -d 'Published times from standstill, 0-30=2.2,0-60=5.1,...'
complete -c racetime-cars -n '__racetime_cars_in set' -a 'name= trans= won= lost= t30= t40= t50= t60= t70= t80= t90= t100= c9= c10=' -d 'A field'
complete -c racetime-cars -n '__racetime_cars_in reset' -l all -d 'Every car'
complete -c racetime-cars -n '__racetime_cars_in export import' -F -d 'A CSV file'
complete -c racetime-cars -n '__racetime_cars_in import' -l replace -d 'Replace every car by the imported ones'
complete -c racetime-cars -n '__racetime_cars_in new' -l samples -d 'Put the 26 sample cars in it'
complete -c racetime-cars -n '__racetime_cars_in new' -l force -d 'Replace a file that is there already'
complete -c racetime-cars -n '__racetime_cars_in league' -l scale -x -a 'short medium long' -d 'The race length'
complete -c racetime-cars -n '__racetime_cars_in league' -l pass-rate -x -d 'Race passes per clock tick'
complete -c racetime-cars -n '__racetime_cars_in league' -l start-time -x -d 'The time of day every race\'s clock starts at'
complete -c racetime-cars -n '__racetime_cars_in league' -l both-ways -d 'Race each pair twice'
complete -c racetime-cars -n '__racetime_cars_in league' -l record -d 'Add the wins and losses to the car file'
complete -c racetime-cars -n '__racetime_cars_in help' -a "$commands" -d 'A command'
