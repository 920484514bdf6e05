/*
 * Keeps 256 commands by key code; claim fills the table, commandfor reads it.
 */
#include "commands.h"

static command commands[256];

void claim(int code, command c)
{
    commands[code & 255] = c;
}

command commandfor(int code)
{
    return commands[code & 255];
}
