#include "app/sound_switch.h"

// Static data, so the switch is on before any code runs.
int MUSIC = 1;
