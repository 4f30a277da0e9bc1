#pragma once

// A measuring aid for the start-up benchmark (bench/start.sh), idle unless the environment asks for it.
// With VEXA_START_PROBE set to a window class name (for example "vexa::ui::MainWindow"), the first time a
// top-level window of that class has been drawn on the screen the process prints one line to its standard
// output — the wall clock in nanoseconds since the epoch, its resident memory in KiB and the number of shared
// libraries it has mapped — and ends at once. Called before the application object exists.
namespace vexa::ui {
void installStartProbe();
}
