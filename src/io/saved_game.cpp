#include "io/saved_game.h"
