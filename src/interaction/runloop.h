// The program's one loop: draw the field, step the probe until a key is
// waiting, perform the key's command; a key no command claims ends it.
#pragma once

void runloop();
