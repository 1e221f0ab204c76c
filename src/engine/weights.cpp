#include "engine/weights.h"

#include "core/scan_move.h"

namespace {

void set_both(Position& position, int row, int col, std::int16_t value) {
    position.computer_weights[row][col] = value;
    position.human_weights[row][col] = value;
}

void set_both(Position& position, Square s, std::int16_t value) {
    set_both(position, s.row, s.col, value);
}

// A ring square starts at 0 and loses DISC_BONUS for each empty edge square beside it:
// the three squares of the nearest edge column for columns 1 and 6 (the X-squares
// included), of the nearest edge row otherwise.
void weigh_ring_square(Position& position, int row, int col) {
    const bool column_side = col == 1 || col == 6;
    std::int16_t value = 0;
    for (int d = -1; d <= 1; ++d) {
        const int r = column_side ? row + d : (row == 1 ? 0 : 7);
        const int c = column_side ? (col == 1 ? 0 : 7) : col + d;
        if (position.board[r][c] == EMPTY) value -= DISC_BONUS;
    }
    set_both(position, row, col, value);
}

void weigh_ring(Position& position) {
    for (int row = 1; row <= 6; ++row) {
        if (row == 1 || row == 6) {
            for (int col = 1; col <= 6; ++col) weigh_ring_square(position, row, col);
        } else {
            weigh_ring_square(position, row, 1);
            weigh_ring_square(position, row, 6);
        }
    }
}

// An empty corner makes its neighbours dangerous by the tuning values of the phase; a
// taken one makes its C-squares safe and leaves its X-square to the ring rule.
void weigh_corner_groups(Position& position, const EngineState& engine) {
    for (const CornerGroup& g : corner_groups) {
        if (position.board[g.corner.row][g.corner.col] == EMPTY) {
            for (Square c : {g.c_square1, g.c_square2}) {
                position.human_weights[c.row][c.col] = engine.human_c_weight;
                position.computer_weights[c.row][c.col] = engine.computer_c_weight;
            }
            const Square x = g.x_square;
            position.human_weights[x.row][x.col] =
                static_cast<std::int16_t>(-engine.human_x_penalty);
            position.computer_weights[x.row][x.col] =
                static_cast<std::int16_t>(-engine.computer_x_penalty);
        } else {
            set_both(position, g.c_square1, TAKEN_CORNER_C_WEIGHT);
            set_both(position, g.c_square2, TAKEN_CORNER_C_WEIGHT);
        }
    }
}

void adjust(Position& position, const EngineState& engine, bool with_inner_corners) {
    if (with_inner_corners)
        for (Square s : inner_corners) set_both(position, s, INNER_CORNER_WEIGHT);
    weigh_ring(position);
    weigh_corner_groups(position, engine);
}

}  // namespace

void build_weights(Position& position, const EngineState& engine) {
    for (const CornerGroup& g : corner_groups) set_both(position, g.corner, CORNER_WEIGHT);
    for (int i = 2; i <= 5; ++i) {
        set_both(position, 0, i, EDGE_WEIGHT);
        set_both(position, 7, i, EDGE_WEIGHT);
        set_both(position, i, 0, EDGE_WEIGHT);
        set_both(position, i, 7, EDGE_WEIGHT);
    }
    adjust(position, engine, true);
}

void adjust_weights(Position& position, const EngineState& engine) {
    adjust(position, engine, false);
}

void update_weight_phase(EngineState& engine, int n) {
    if (n >= MIDDLE_PHASE_COUNT) engine.computer_c_weight = MIDDLE_COMPUTER_C_WEIGHT;
    if (n >= LATE_PHASE_COUNT) {
        engine.computer_c_weight = LATE_COMPUTER_C_WEIGHT;
        engine.human_c_weight = LATE_HUMAN_C_WEIGHT;
        engine.human_x_penalty = LATE_HUMAN_X_PENALTY;
        engine.computer_x_penalty = LATE_COMPUTER_X_PENALTY;
    }
}
