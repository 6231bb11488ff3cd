/*
 * Passes the process arguments to runCommandLine and returns its exit code.
 */
#include "app/Options.h"

int main(int argc, char** argv) { return duskrun::runCommandLine(argc, argv); }
