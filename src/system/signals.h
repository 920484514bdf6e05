// What the program takes over from whoever started it: its standard
// streams, and the signals that end it through its ordinary quit.
#pragma once

// Opens /dev/null on whichever of standard input, output and error is
// closed, so that no file or display connection the program opens later
// takes its number and receives what is meant for the stream.
void keepstandardstreams();

// SIGINT, SIGTERM and SIGHUP become a request to quit, which the program
// sees as a key no command claims, except where whoever started the program
// has them ignored (nohup, a background job): that stays.  SIGPIPE and
// SIGXFSZ are caught and do nothing, so a write fails instead of killing
// the program.
void catchquitsignals();
// The quit signals caught so far: a write that waits on a pipe nobody
// reads gives up when one comes.
int quitsignals();
void releasequitsignals();
