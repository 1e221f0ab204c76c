// The computer's own state that outlives a turn: the four tuning values, the length of
// the reply scan and the pass rule.
#pragma once

#include <cstdint>

struct EngineState {
    std::int16_t computer_c_weight = 0;
    std::int16_t human_c_weight = 0;
    std::int16_t computer_x_penalty = 0;
    std::int16_t human_x_penalty = 0;
    int reply_scan_length = 0;
    // While 0 the human may pass at will; while 1 a pass is refused while the human can move.
    int forfeit_check = 0;
};

inline constexpr std::int16_t START_COMPUTER_C_WEIGHT = -1100;
inline constexpr std::int16_t START_HUMAN_C_WEIGHT = 900;
inline constexpr std::int16_t START_COMPUTER_X_PENALTY = 1500;
inline constexpr std::int16_t START_HUMAN_X_PENALTY = 2500;
// From 36 discs only the computer's C-square value changes; from 44 all four do.
inline constexpr std::int16_t MIDDLE_COMPUTER_C_WEIGHT = 950;
inline constexpr std::int16_t LATE_COMPUTER_C_WEIGHT = 800;
inline constexpr std::int16_t LATE_HUMAN_C_WEIGHT = 35;
inline constexpr std::int16_t LATE_COMPUTER_X_PENALTY = 500;
inline constexpr std::int16_t LATE_HUMAN_X_PENALTY = 1000;
inline constexpr int REPLY_SQUARE_COUNT = 32;

// Program start only: Restart, Load, Back and the editor keep the values a game gave them.
inline void set_start_tuning(EngineState& engine) {
    engine.computer_c_weight = START_COMPUTER_C_WEIGHT;
    engine.human_c_weight = START_HUMAN_C_WEIGHT;
    engine.computer_x_penalty = START_COMPUTER_X_PENALTY;
    engine.human_x_penalty = START_HUMAN_X_PENALTY;
    engine.reply_scan_length = REPLY_SQUARE_COUNT;
}
