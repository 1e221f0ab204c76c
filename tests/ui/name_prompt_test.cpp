// The file-name prompt at its edges, through the game: a name about as long as its field
// of 135 cells (row 23 after the prompt, row 24 up to column 70), characters taken out in
// the middle of the line, and Load erasing the message row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "io/saved_game.h"
#include "support/boards.h"
#include "support/screen_rows.h"
#include "ui/file_session.h"
#include "ui/line_editor.h"
#include "ui/screen_map.h"

namespace {

constexpr int FIELD_CELLS = 135;
const TextField PROMPT_FIELD{{PROMPT_ROW, 16}, FIELD_CELLS};
// Row 24 beyond the field, which the prompt never writes.
const std::string BEYOND = "beyond it";

// A name whose characters differ from their neighbours', so a shift by one shows.
std::string name_of(int length) {
    std::string name;
    for (int i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
    return name;
}

// The field's 135 cells as they stand.
std::string field(const ScriptedGame& s) {
    return s.sc.screen.row_bytes(PROMPT_ROW).substr(15) + s.sc.screen.row_bytes(24).substr(0, 70);
}

// Where the caret stands on the screen for a cell of the field (from 0).
ScreenPoint cell_point(int cell) {
    return cell < 65 ? ScreenPoint{PROMPT_ROW, 16 + cell} : ScreenPoint{24, cell - 64};
}

// Types `name` at the save prompt, takes the caret `caret` characters in and presses
// `keys` (the same keys as the line editor takes them: `kinds`). The field shows `edited`
// as far as it reaches, the save names `edited`, and the caret stands on cell `caret_after`.
void expect_edited(const std::string& name, int caret, const std::string& keys,
                   std::initializer_list<TextKeyKind> kinds, const std::string& edited,
                   int caret_after) {
    std::string typed = "s" + name + "<home>";
    for (int i = 0; i < caret; ++i) typed += "<right>";
    typed += keys;
    const std::string want = edited.substr(0, FIELD_CELLS);
    ScriptedGame typing;
    typing.run(typed);
    EXPECT_EQ(field(typing), want + std::string(FIELD_CELLS - want.size(), ' '));
    ScriptedGame saving;
    saving.run(typed + "<enter>");
    ASSERT_EQ(saving.sc.files.files.size(), 1u);
    EXPECT_EQ(saving.sc.files.files.begin()->first, edited + ".BRD");
    TextScreen screen;
    LineEditor editor(255);
    for (const char ch : name) editor.apply({TextKeyKind::text, std::string(1, ch)});
    editor.apply({TextKeyKind::home, {}});
    for (int i = 0; i < caret; ++i) editor.apply({TextKeyKind::right, {}});
    for (const TextKeyKind kind : kinds) editor.apply({kind, {}});
    editor.show(screen, PROMPT_FIELD);
    EXPECT_EQ(screen.caret(), cell_point(caret_after));
}

// The line's end stays in view: a name of 134 characters and the caret after it fill
// the field, and from 135 on the start scrolls out of it. Row 24 beyond the field and
// the rest of the screen stay.
TEST(NamePrompt, ANameAsLongAsTheFieldEndsOnItsLastCell) {
    for (const int length : {64, 65, 133, 134, 135, 136, 200}) {
        SCOPED_TRACE(length);
        const std::string name = name_of(length);
        ScriptedGame typing;
        typing.sc.screen.locate(24, 71);
        typing.sc.screen.write(BEYOND);
        const std::string top = typing.sc.row(1);
        // The keys run out while the name is typed: the screen stays as it stood.
        typing.run("s" + name);
        const int shown = length < FIELD_CELLS ? length : FIELD_CELLS - 1;
        EXPECT_EQ(field(typing),
                  name.substr(static_cast<std::size_t>(length - shown)) +
                      std::string(static_cast<std::size_t>(FIELD_CELLS - shown), ' '));
        EXPECT_EQ(typing.sc.screen.row_bytes(24).substr(70, BEYOND.size()), BEYOND);
        EXPECT_EQ(typing.sc.row(1), top) << "the screen never scrolls";
        ScriptedGame saving;
        saving.run("s" + name + "<enter>");
        ASSERT_EQ(saving.sc.files.files.size(), 1u);
        EXPECT_EQ(saving.sc.files.files.begin()->first, name + ".BRD");
        // The caret after the last character, on the field's last cell at the most.
        TextScreen screen;
        LineEditor editor(255);
        for (const char ch : name) editor.apply({TextKeyKind::text, std::string(1, ch)});
        editor.show(screen, PROMPT_FIELD);
        EXPECT_EQ(screen.caret(), cell_point(shown));
    }
}

// Backspace and Delete with the caret inside the line, on row 23 and on row 24: the
// rest of the line moves up to the caret, which stays where the character went.
TEST(NamePrompt, BackspaceAndDeleteInTheMiddleCloseTheGap) {
    const struct {
        const char* name;
        int length;
        int caret;  // the characters before the caret when the keys come
    } cases[] = {
        {"on row 23", 6, 3},
        {"on row 24", 150, 70},
        {"at the row's turn", 100, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = name_of(c.length);
        std::string edited = name;
        edited.erase(static_cast<std::size_t>(c.caret - 1), 2);
        expect_edited(name, c.caret, "<bs><del>", {TextKeyKind::backspace, TextKeyKind::delete_key},
                      edited, c.caret - 1);
    }
}

// Each of the two keys on its own, so that one taking the other's character shows:
// Backspace takes the character before the caret, which moves back onto its cell;
// Delete takes the one under it, and the caret stays.
TEST(NamePrompt, BackspaceAndDeleteEachTakeTheirOwnCharacter) {
    const struct {
        const char* key;
        TextKeyKind kind;
        int erased;       // which character goes, counted from 0
        int caret_after;  // the characters before the caret afterwards
    } cases[] = {
        {"<bs>", TextKeyKind::backspace, 2, 2},
        {"<del>", TextKeyKind::delete_key, 3, 3},
    };
    for (const int length : {6, 150}) {
        const int caret = length == 6 ? 3 : 70;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " in a name of " + std::to_string(length));
            const std::string name = name_of(length);
            std::string edited = name;
            edited.erase(static_cast<std::size_t>(c.erased + caret - 3), 1);
            expect_edited(name, caret, c.key, {c.kind}, edited, c.caret_after + caret - 3);
        }
    }
}

// A verdict is written without being marked for erasing; a Load that succeeds erases it
// as a restart does, and nothing else has to.
TEST(NamePrompt, ALoadErasesAVerdictOnTheMessageRow) {
    for (const char* verdict : {"I Am Beaten", "The Program Wins", "We Are Equals"}) {
        SCOPED_TRACE(verdict);
        ScriptedGame s;
        s.sc.files.files["START.BRD"] = saved_game_bytes(board_from(start_picture()), {});
        write_centred_message(s.sc.screen, verdict);
        ASSERT_FALSE(s.game.ui.message_line_dirty);
        s.run("lSTART<enter>");
        EXPECT_EQ(s.sc.row(MESSAGE_ROW), row_with({}));
        EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT);
    }
}

}  // namespace
