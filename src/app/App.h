#pragma once

namespace vexa::app {
// Runs the terminal: start-up, the main window, shut-down. Returns the process exit code.
int run(int argc, char** argv);
} // namespace vexa::app
