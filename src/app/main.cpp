#include "app/App.h"

int main(int argc, char** argv) { return vexa::app::run(argc, argv); }
