/*
 * Keeps a pointer to the program's settings, not a copy: the struct must outlive its use.
 */
#include "shared/settings.h"

namespace shared {

namespace {
const ProgramSettings kNoProgram{};
const ProgramSettings* current = &kNoProgram;
}  // namespace

void use_settings(const ProgramSettings& settings) { current = &settings; }

const ProgramSettings& settings() { return *current; }

}  // namespace shared
