/*
 * Builds the expected picture of a screen row. Each text is cut into its UTF-8 characters, which
 * then overwrite blanks one column apiece from a 1-based column, so a later text wins where two
 * overlap.
 */
#include "support/screen_rows.h"

namespace {

std::vector<std::string> split_glyphs(const std::string& utf8) {
    std::vector<std::string> glyphs;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the length, so the input must be well-formed UTF-8: "═" starts
        // with 0xE2 and takes 3 bytes.
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        glyphs.push_back(utf8.substr(i, n));
        i += n;
    }
    return glyphs;
}

}  // namespace

std::string row_with(const std::vector<std::pair<int, std::string>>& placed) {
    std::vector<std::string> cells(80, " ");
    for (const auto& [col, text] : placed) {
        const auto glyphs = split_glyphs(text);
        // Column 1 is index 0; at() throws when a glyph would fall outside columns 1 to 80.
        for (std::size_t k = 0; k < glyphs.size(); ++k) cells.at(col - 1 + k) = glyphs[k];
    }
    std::string row;
    for (const auto& g : cells) row += g;
    return row;
}
