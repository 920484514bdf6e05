// Signals that end the program through its ordinary quit.
#pragma once

// SIGINT, SIGTERM and SIGHUP become a request to quit, which the program
// sees as a key no command claims; SIGPIPE and SIGXFSZ are caught and do
// nothing, so a write fails instead of killing the program.
void catchquitsignals();
void releasequitsignals();
