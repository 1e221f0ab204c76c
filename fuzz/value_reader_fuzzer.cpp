// Any bytes given to the saved-game reader: it must not crash, must read a value from at
// least one byte each (so it always ends), and must accept a file exactly when it holds
// 64 values before the end of its data; a start of the bytes gives the same answer or
// asks for more.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/value_reader.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool same(const CellValues& a, const CellValues& b) {
    return a.status == b.status && (a.status != ValueStatus::found || a.values == b.values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CellValues cells = read_cell_values(bytes);

    // The values one at a time: how many there are and how the reading stops.
    ValueReader reader(bytes);
    std::array<std::int16_t, CELL_VALUES> first{};
    std::size_t count = 0;
    ValueStatus stop = ValueStatus::found;
    for (;;) {
        const ReadValue r = reader.next();
        if (r.status != ValueStatus::found) {
            stop = r.status;
            break;
        }
        if (count < first.size()) first[count] = r.value;
        ++count;
        require(count <= size);
    }
    if (cells.status == ValueStatus::found) {
        require(count >= CELL_VALUES);
        require(cells.values == first);
    } else {
        require(count < CELL_VALUES);
        require(cells.status == stop);
    }
    // The end-of-file byte ends the data just as the end of the bytes does.
    const std::string marked = std::string(bytes) + END_OF_FILE_BYTE + "1,2,40000,";
    require(same(read_cell_values(marked), cells));

    // The start of the bytes, cut anywhere, gives the same answer or asks for more.
    const CellValues start = read_cell_values(bytes.substr(0, size / 2), false);
    require(start.status == ValueStatus::incomplete || same(start, cells));

    // A cell line as Save writes it, from the first bytes, reads back exactly.
    std::string line;
    CellValues written;
    written.status = ValueStatus::found;
    for (int k = 0; k < CELL_VALUES; ++k) {
        const int v = k < static_cast<int>(size) ? data[k] % 3 : 0;
        written.values[k] = static_cast<std::int16_t>(v);
        line += static_cast<char>('0' + v);
        line += ',';
    }
    line += "0\r\n";
    require(same(read_cell_values(line), written));
    return 0;
}
