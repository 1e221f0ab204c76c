// Boards as pictures: eight strings of ".OX" ('O' the human, 'X' the computer).
#pragma once

#include <string>
#include <vector>

#include "core/position.h"

Board board_from(const std::vector<std::string>& rows);
std::vector<std::string> picture_of(const Board& board);
std::vector<std::string> start_picture();
