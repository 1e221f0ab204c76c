#include "support/reference_engine.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The human replies the computer looks at, in the order it looks at them.
constexpr RefSquare REPLY_SQUARES[32] = {
    {0, 0}, {0, 7}, {7, 0}, {7, 7},                  // corners
    {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6},  // row 1
    {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6},  // row 8
    {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},  // column A
    {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7},  // column H
    {2, 2}, {2, 5}, {5, 2}, {5, 5},                  // inner corners
};

// Each corner with its two C-squares and its X-square.
struct RefCornerGroup {
    RefSquare corner, c1, c2, x;
};
constexpr RefCornerGroup CORNER_GROUPS[4] = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{0, 7}, {0, 6}, {1, 7}, {1, 6}},
    {{7, 0}, {6, 0}, {7, 1}, {6, 1}},
    {{7, 7}, {7, 6}, {6, 7}, {6, 6}},
};

bool inside(const RefWindow& w, int row, int col) {
    return row >= w.top && row <= w.bottom && col >= w.left && col <= w.right;
}

bool on_the_board(int row, int col) {
    return row >= 0 && row < 8 && col >= 0 && col < 8;
}

Cell opponent_of(Cell player) {
    return player == HUMAN ? COMPUTER : HUMAN;
}

// The discs a move of `player` on the empty square s would turn, ray by ray.
std::vector<RefSquare> flanked(const Board& board, RefSquare s, Cell player) {
    std::vector<RefSquare> all;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            std::vector<RefSquare> ray;
            int r = s.row + dr, c = s.col + dc;
            while (on_the_board(r, c) && board[r][c] == opponent_of(player)) {
                ray.push_back({r, c});
                r += dr;
                c += dc;
            }
            if (on_the_board(r, c) && board[r][c] == player)
                all.insert(all.end(), ray.begin(), ray.end());
        }
    }
    return all;
}

// The score of a move: twice (20 + weight) per turned disc, plus the weight of the square
// played; with no table, 40 per turned disc. Nothing when the move flanks nothing.
std::optional<int> move_score(const Board& board, RefSquare s, Cell player, const RefTable* table) {
    const std::vector<RefSquare> turned = flanked(board, s, player);
    if (turned.empty()) return std::nullopt;
    const auto w = [&](RefSquare q) { return table != nullptr ? (*table)[q.row][q.col] : 0; };
    int score = w(s);
    for (RefSquare d : turned) score += 2 * (20 + w(d));
    return score;
}

void play(Board& board, RefSquare s, Cell player) {
    for (RefSquare d : flanked(board, s, player)) board[d.row][d.col] = player;
    board[s.row][s.col] = player;
}

int random_pick_of_two(Random& random) {
    return static_cast<int>(std::floor(2 * random.next_unit())) + 1;
}

// The reply the rules count against a candidate, from the scores of all 32 reply squares
// (nothing where the human cannot move): the best in list order, except that once the four
// corners are past, a best above 5000 ends the count. 0 when there is no reply at all.
int counted_reply(const std::array<std::optional<int>, 32>& replies) {
    std::optional<int> best;
    for (int k = 0; k < 32; ++k) {
        if (k >= 4 && best && *best > 5000) break;
        if (replies[k] && (!best || *replies[k] > *best)) best = replies[k];
    }
    return best.value_or(0);
}

const char* verdict_of(const Board& board) {
    int human = 0;
    for (const auto& row : board)
        for (Cell c : row) human += c == HUMAN;
    return human > 32 ? "I Am Beaten" : human < 32 ? "The Program Wins" : "We Are Equals";
}

}  // namespace

ReferenceGame::ReferenceGame() {
    board[3][3] = board[4][4] = HUMAN;
    board[3][4] = board[4][3] = COMPUTER;
    previous_board = board;
}

int ReferenceGame::discs() const {
    int n = 0;
    for (const auto& row : board)
        for (Cell c : row) n += c != EMPTY;
    return n;
}

std::vector<RefSquare> ReferenceGame::legal_moves(Cell player) const {
    std::vector<RefSquare> moves;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (board[r][c] == EMPTY && !flanked(board, {r, c}, player).empty())
                moves.push_back({r, c});
    return moves;
}

RefTable ReferenceGame::weights(Cell player) const {
    RefTable t{};
    for (RefSquare s : {RefSquare{0, 0}, RefSquare{0, 7}, RefSquare{7, 0}, RefSquare{7, 7}})
        t[s.row][s.col] = 8000;
    for (int i = 2; i <= 5; ++i) t[0][i] = t[7][i] = t[i][0] = t[i][7] = 1000;
    for (RefSquare s : {RefSquare{2, 2}, RefSquare{2, 5}, RefSquare{5, 2}, RefSquare{5, 5}})
        t[s.row][s.col] = 19;
    // The ring: -20 for each empty square of the three edge squares beside it, along
    // column A or H for columns B and G, along row 1 or 8 otherwise.
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 6; ++c) {
            if (r != 1 && r != 6 && c != 1 && c != 6) continue;
            int empty = 0;
            for (int d = -1; d <= 1; ++d) {
                if (c == 1 || c == 6)
                    empty += board[r + d][c == 1 ? 0 : 7] == EMPTY;
                else
                    empty += board[r == 1 ? 0 : 7][c + d] == EMPTY;
            }
            t[r][c] = -20 * empty;
        }
    }
    const bool human = player == HUMAN;
    for (const RefCornerGroup& g : CORNER_GROUPS) {
        const bool empty_corner = board[g.corner.row][g.corner.col] == EMPTY;
        const int c_value = !empty_corner ? 2000 : human ? tuning.human_c : tuning.computer_c;
        t[g.c1.row][g.c1.col] = t[g.c2.row][g.c2.col] = c_value;
        if (empty_corner) t[g.x.row][g.x.col] = -(human ? tuning.human_x : tuning.computer_x);
    }
    return t;
}

int ReferenceGame::human_score(RefSquare s) const {
    const RefTable table = weights(HUMAN);
    return move_score(board, s, HUMAN, discs() < 62 ? &table : nullptr).value_or(0);
}

bool ReferenceGame::human_move(RefSquare s) {
    if (board[s.row][s.col] != EMPTY) return false;
    previous_board = board;
    saved_cursor = s;
    if (flanked(board, s, HUMAN).empty()) return false;
    play(board, s, HUMAN);
    window.top = std::min(window.top, s.row - 1);
    window.bottom = std::max(window.bottom, s.row + 1);
    window.left = std::min(window.left, s.col - 1);
    window.right = std::max(window.right, s.col + 1);
    return true;
}

bool ReferenceGame::forfeit_allowed() const {
    return forfeit_check == 0 || legal_moves(HUMAN).empty();
}

void ReferenceGame::back() {
    board = previous_board;
    window = {0, 7, 0, 7};
}

void ReferenceGame::restart(RefSquare cursor) {
    previous_board = board;
    saved_cursor = cursor;
    // Only program start sets the tuning values; a new game keeps those of the last.
    board = ReferenceGame{}.board;
    window = RefWindow{};
    forfeit_check = 0;
}

RefTurn ReferenceGame::computer_turn(Random& random) {
    RefTurn turn;
    if (discs() == 64) {
        turn.verdict = verdict_of(board);
        return turn;
    }
    turn.searched = true;
    forfeit_check = 1;
    const int start_discs = discs();
    const RefTable computer_table = weights(COMPUTER), human_table = weights(HUMAN);
    const bool weighted = start_discs < 62;

    // The rules start best_score at -32767, below every 16-bit net. Summed in int, a weak
    // move against a big corner reply can net lower still; the first legal candidate is
    // taken all the same.
    int best_score = std::numeric_limits<int>::min();
    std::optional<RefSquare> best;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            if (board[r][c] != EMPTY || !inside(window, r, c)) continue;
            const auto own =
                move_score(board, {r, c}, COMPUTER, weighted ? &computer_table : nullptr);
            if (!own) continue;
            Board trial = board;
            play(trial, {r, c}, COMPUTER);
            std::array<std::optional<int>, 32> replies;
            for (int k = 0; k < 32; ++k) {
                const RefSquare q = REPLY_SQUARES[k];
                if (inside(window, q.row, q.col) && trial[q.row][q.col] == EMPTY)
                    replies[k] = move_score(trial, q, HUMAN, weighted ? &human_table : nullptr);
            }
            // A candidate whose own score is already below best_score is dropped before
            // its replies are weighed, even when they would have raised its net.
            if (*own < best_score) continue;
            const int reply = counted_reply(replies);
            const int net = *own - reply;
            if (net < best_score) continue;
            if (net == best_score) {
                ++turn.coin_draws;
                if (random_pick_of_two(random) == 2) continue;
            }
            best = RefSquare{r, c};
            best_score = reply > 0 ? net : *own;
        }
    }

    if (start_discs >= 36) tuning.computer_c = 950;
    if (start_discs >= 44) tuning = {800, 35, 500, 1000};
    if (best) {
        play(board, *best, COMPUTER);
        turn.moved = true;
        turn.square = *best;
    }
    if (discs() == 64) turn.verdict = verdict_of(board);
    return turn;
}
