// boxwander-validate: the validator as a program of its own, for machines without the tool
// (Windows): runs the module beside it, or the one named, through every check.
#include "validate/check.h"
#include "validate/tool/validate_main.h"

int main(int argc, char** argv) {
  return boxwander::validate::ValidateProgramMain(argc, argv, boxwander::validate::AllChecks());
}
