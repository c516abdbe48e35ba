/*
 * Passes the arguments to cli::Run, whose result becomes the exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv) { return cli::Run(argc, argv); }
