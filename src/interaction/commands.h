// The command table: what each key code does.
#pragma once

typedef void (*command)();

// Gives a key code 0..255 to a command; a code belongs to one command.
void claim(int code, command c);

// The command for a key code, or null when none claims it (the quit).
command commandfor(int code);

// Puts the steering keys and the field-file keys into the table.
void claimsteering();
void claimfieldfiles();
