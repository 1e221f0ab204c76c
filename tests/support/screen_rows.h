// Screen rows as pictures: a row of 80 blanks with texts placed at given columns.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Texts are UTF-8 in the screen's glyphs; each glyph takes one column.
std::string row_with(const std::vector<std::pair<int, std::string>>& placed);
