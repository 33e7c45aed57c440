#pragma once
// Stages that are not built yet: each shows a one-line placeholder.

#include "shell/program.h"

namespace racetime {

void setUpScreen(Program& program);
void showTitleScreen(Program& program);
Stage listEntry(Program& program);
Stage carList(Program& program);
Stage commandMenu(Program& program);
Stage carPrompt(Program& program, int carNumber);
Stage loadCars(Program& program);
Stage runRace(Program& program);
Stage showHelpScreen(Program& program);
Stage chooseCarScale(Program& program);

}  // namespace racetime
