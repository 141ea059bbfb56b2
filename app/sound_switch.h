// The sound switch, on its own so that every scene can read it without knowing the application object.
#pragma once

// 1 on, 0 off. Starts at 1 in every process and is never saved; only the salon's sound item writes it.
// Everything else tests it against exactly 1 before a one-shot sound.
extern int MUSIC;
