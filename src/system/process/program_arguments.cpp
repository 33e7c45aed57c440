/*
 * Keeps main's own argv pointer; texts_ and pointers_ stay empty here.
 */
#include "system/process/program_arguments.h"

namespace racetime {

ProgramArguments::ProgramArguments(int argc, char** argv) : count_(argc), values_(argv) {}

}  // namespace racetime
