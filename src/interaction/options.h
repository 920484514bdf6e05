// The command line's two options, --help (-h) and --version (-V), which
// answer and end the program before anything else starts.
#pragma once

// The exit status when the command line asks for help or the version,
// answered on standard output; -1 when it asks for neither.
int answeroption(int argc, char **argv);
