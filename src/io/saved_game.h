// Saved games: the .BRD format, Save and Load.
#pragma once
