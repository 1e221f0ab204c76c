// The reading of values from a saved game.
#include "io/value_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/saved_game.h"
#include "support/boards.h"

namespace {

// The 64 values of the starting position written with a separator of choice.
std::string start_values(const std::string& separator) {
    // Row k / 8 and column k % 8 walk the board row by row, so value 27 is row 3, column 3. The
    // separator goes between values only, 63 times; callers that want a closing line end add it
    // themselves.
    std::string text;
    const Board start = board_from(start_picture());
    for (int k = 0; k < 64; ++k) {
        if (k > 0) text += separator;
        text += std::to_string(start[k / 8][k % 8]);
    }
    return text;
}

// Every value up to the end of the data, then how the reading stopped.
std::vector<int> values_of(const std::string& text, ValueStatus& stop) {
    ValueReader reader(text);
    std::vector<int> values;
    // Ends only when the reader reports something other than found. "1,32768" gives {1} with stop
    // set to out_of_range, and the refused number itself is not stored.
    for (;;) {
        const ReadValue r = reader.next();
        if (r.status != ValueStatus::found) {
            stop = r.status;
            return values;
        }
        values.push_back(r.value);
    }
}

TEST(ValueReader, SeparatorsRoundingAndEnds) {
    // Halves round away from zero and the range applies after rounding: 32766.5 becomes 32767 and
    // passes, while 32767.5 is refused. The literal with a 2 after 1A is split in two because a
    // hexadecimal escape takes in every hex digit that follows it.
    const struct {
        const char* name;
        std::string text;
        std::vector<int> values;
        ValueStatus stop;
    } cases[] = {
        {"commas", "1,2,0", {1, 2, 0}, ValueStatus::end_of_data},
        {"empty values between commas and before a line end",
         "1,,2,\r\n3",
         {1, 0, 2, 0, 3},
         ValueStatus::end_of_data},
        {"blanks, with or without one comma or line end",
         "1  2 ,3  \r\n4 ,  5",
         {1, 2, 3, 4, 5},
         ValueStatus::end_of_data},
        {"a blank after a comma opens an empty value only before a comma",
         "1, ,2",
         {1, 0, 2},
         ValueStatus::end_of_data},
        {"CR LF, lone CR and lone LF", "1\r\n2\r3\n4", {1, 2, 3, 4}, ValueStatus::end_of_data},
        {"an empty line is an empty value", "1\r\n\r\n2", {1, 0, 2}, ValueStatus::end_of_data},
        {"rounding halves away from zero",
         "2.4,-0.4,2.5,-2.5,0.49,.5,-.5,7.",
         {2, 0, 3, -3, 0, 1, -1, 7},
         ValueStatus::end_of_data},
        {"a plus sign and trailing text",
         "+2,1x,x,-,2e5,1.9z",
         {2, 1, 0, 0, 2, 2},
         ValueStatus::end_of_data},
        {"the edges of the range",
         "32767,-32768,32766.5,-32767.5",
         {32767, -32768, 32767, -32768},
         ValueStatus::end_of_data},
        {"1A ends a value that has begun", "1,2\x1A,3", {1, 2}, ValueStatus::end_of_data},
        {"1A ends the data before a value",
         "1, \x1A"
         "2",
         {1},
         ValueStatus::end_of_data},
        {"blanks alone are no value", "   ", {}, ValueStatus::end_of_data},
        {"nothing at all", "", {}, ValueStatus::end_of_data},
        {"a trailing comma opens no value at the end", "1,", {1}, ValueStatus::end_of_data},
        {"past the top", "1,32768", {1}, ValueStatus::out_of_range},
        {"past the bottom", "-32769", {}, ValueStatus::out_of_range},
        {"rounded past the top", "32767.5", {}, ValueStatus::out_of_range},
        {"40000", "40000", {}, ValueStatus::out_of_range},
        {"digits enough to overflow a long", std::string(40, '9'), {}, ValueStatus::out_of_range},
    };
    for (const auto& c : cases) {
        ValueStatus stop = ValueStatus::found;
        EXPECT_EQ(values_of(c.text, stop), c.values) << c.name;
        EXPECT_EQ(stop, c.stop) << c.name;
    }
}

TEST(ValueReader, EndOfDataStaysEnded) {
    ValueReader reader("5");
    EXPECT_EQ(reader.next().value, 5);
    // Asked twice, since a reader at its end must repeat that answer rather than give a further
    // value.
    EXPECT_EQ(reader.next().status, ValueStatus::end_of_data);
    EXPECT_EQ(reader.next().status, ValueStatus::end_of_data);
}

TEST(ReadCellValues, FileVariantsGiveTheStartingPosition) {
    const LocalTime noon{12, 0, 0, 1, 2, 2026};
    const std::string saved = saved_game_bytes(board_from(start_picture()), noon);
    // All these texts must read as the same board. The 64 one-digit values and their 63 commas
    // take 127 characters, where the shortest cut falls. The padded case needs a saved game of at
    // most 256 bytes, because the unsigned subtraction would wrap round for a longer one. In the
    // last case each value gains .4, so 2.4 rounds back to 2.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"as saved", saved},
        {"padded to 256 bytes", saved + std::string(256 - saved.size(), '\x1A')},
        {"one value per line, CR LF", start_values("\r\n") + "\r\n"},
        {"one value per line, LF only", start_values("\n") + "\n"},
        {"separated by blanks", start_values(" ")},
        {"separated by runs of blanks", "  " + start_values("   ") + "  "},
        {"the cell line alone, no line end", saved.substr(0, 129)},
        {"the 64 values alone", saved.substr(0, 127)},
        {"trailer altered", saved.substr(0, 131) + "999999,not a number,,,\r\n"},
        {"junk after 1A", saved.substr(0, 128) + "\x1A" + "40000,3,junk"},
        {"values with decimals", start_values(".4,") + ".4"},
    };
    // The expected values come from the reader too, so the loop shows only that the variants agree
    // with the saved form. The checks after it tie them to the starting position: 27 and 36 are
    // one diagonal of the centre, 28 and 35 the other.
    const auto expected = read_cell_values(saved).values;
    for (const auto& c : cases) {
        const CellValues read = read_cell_values(c.bytes);
        EXPECT_EQ(read.status, ValueStatus::found) << c.name;
        EXPECT_EQ(read.values, expected) << c.name;
    }
    EXPECT_EQ(expected[27], 1);
    EXPECT_EQ(expected[28], 2);
    EXPECT_EQ(expected[35], 2);
    EXPECT_EQ(expected[36], 1);
}

TEST(ReadCellValues, FewerThan64OrOutOfRangeFails) {
    // Cutting at the last comma drops that comma and the 64th value, so each case below can put
    // its own text in the 64th place.
    const std::string sixty_three = start_values(",").substr(0, start_values(",").rfind(','));
    EXPECT_EQ(read_cell_values(sixty_three).status, ValueStatus::end_of_data);
    EXPECT_EQ(read_cell_values(sixty_three + ",").status, ValueStatus::end_of_data);
    EXPECT_EQ(read_cell_values(sixty_three + "\x1A" + ",0").status, ValueStatus::end_of_data);
    EXPECT_EQ(read_cell_values(sixty_three + ",0").status, ValueStatus::found);
    EXPECT_EQ(read_cell_values(sixty_three + ",40000").status, ValueStatus::out_of_range);
    // A bad value after the 64th is never read.
    EXPECT_EQ(read_cell_values(sixty_three + ",0,40000").status, ValueStatus::found);
}

// The start of a file: the reader asks for more exactly where what follows could change
// the answer, and otherwise gives the whole file's answer, wherever the start is cut.
TEST(ReadCellValues, TheStartOfAFileGivesTheWholeFilesAnswerOrAsksForMore) {
    const std::string sixty_three = start_values(",").substr(0, start_values(",").rfind(','));
    // False as the second argument says that more of the file may follow. A 1 at the cut could
    // still become 12, so it is incomplete, whereas a comma, CR or blank after it settles the
    // value.
    const struct {
        const char* name;
        std::string start;
        ValueStatus status;
    } cases[] = {
        {"the 64th value's text may go on", sixty_three + ",1", ValueStatus::incomplete},
        {"the 64th value has not begun", sixty_three + ",  ", ValueStatus::incomplete},
        {"a comma ends the 64th", sixty_three + ",1,", ValueStatus::found},
        {"a CR ends the 64th, its LF is not needed", sixty_three + ",1\r", ValueStatus::found},
        {"a blank ends the 64th", sixty_three + ",1 ", ValueStatus::found},
        {"1A ends the data", "1,2\x1A", ValueStatus::end_of_data},
        {"out of range whatever follows", "1,40000,", ValueStatus::out_of_range},
        {"nothing yet", "", ValueStatus::incomplete},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_cell_values(c.start, false).status, c.status) << c.name;

    const LocalTime noon{12, 0, 0, 1, 2, 2026};
    // With 40000 in the 64th place, a cut after 400 shows a number in range though the whole file
    // fails, so the reader must ask for more there. In the third file the empty value before the
    // CR LF is the 64th, and 40000 lies beyond it.
    const std::string files[] = {
        saved_game_bytes(board_from(start_picture()), noon),
        "  " + start_values(" \r\n ") + "\r\n",
        sixty_three + ",\r\n,40000",
        sixty_three + ",40000",
        sixty_three + "\x1A" + ",0",
    };
    for (const std::string& file : files) {
        const CellValues whole = read_cell_values(file);
        for (std::size_t cut = 0; cut <= file.size(); ++cut) {
            const CellValues start = read_cell_values(file.substr(0, cut), false);
            // Asking for more is accepted at any cut, so this loop catches only wrong early
            // answers; the table above pins places where an answer must already be given.
            if (start.status == ValueStatus::incomplete) continue;
            EXPECT_EQ(start.status, whole.status)
                << testing::PrintToString(file) << " cut at " << cut;
            if (whole.status == ValueStatus::found) {
                EXPECT_EQ(start.values, whole.values) << " cut at " << cut;
            }
        }
    }
}

}  // namespace
