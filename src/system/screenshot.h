// The screen as a 16-colour palette PNG.
#pragma once

// Writes the screen, whole or not at all (and synced to the disk where
// durable says so); false, with an errno-style reason in why, when it
// cannot.
bool writescreenshot(const char *path, char *why, int whysize, bool durable = true);
