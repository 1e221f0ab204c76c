// A console for in-process tests: scripted keys that take no time, files in memory, a
// recording printer, a fixed clock. When the keys are used up the run ends.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/screen/text_screen.h"
#include "platform/services/seeded_random.h"

class ScriptedKeyboard final : public Keyboard {
  public:
    // Queues a key delivered by the poll after `idle_polls` empty polls.
    void press(Key key, int idle_polls = 0);
    // Queues one key of a typed line (the file-name prompt), e.g. a UTF-8 character.
    void press_text(TextKey key);
    // Queues a script: plain characters, and <up> <down> <left> <right> <enter> <esc> <bs>
    // <del> <home> <end> <f1>..<f5> <f6> <idle:N> (N empty polls before the next key).
    void keys(std::string_view script);

    WaitResult wait(int max_polls) override;
    TextKey read_text_key() override;
    // Every queued key has come already, unless it waits for empty polls first.
    std::optional<TextKey> ready_text_key() override;
    bool closed() const override { return closed_; }

    bool empty() const { return events_.empty(); }
    // Keys still queued, the one being waited for included.
    std::size_t pending() const { return events_.size(); }
    long total_polls() const { return total_polls_; }
    // Called at every poll count, so a test can look at the screen mid-run.
    std::function<void(long total_polls)> on_poll;

  private:
    struct Event {
        bool is_text = false;
        Key key;
        TextKey text;
        int idle_polls = 0;
    };
    std::deque<Event> events_;
    bool closed_ = false;
    long total_polls_ = 0;
    int pending_idle_ = 0;
};

class MemoryFiles final : public Files {
  public:
    IoResult replace_file(const std::string& name, std::string_view bytes) override;
    IoResult read_file(const std::string& name, std::size_t max_bytes,
                       const ReadEnough& enough) override;
    std::map<std::string, std::string> files;
    bool fail_writes = false;
};

class RecordingPrinter final : public Printer {
  public:
    IoResult print(std::string_view text) override;
    std::vector<std::string> printouts;
    bool fail = false;
};

class FixedClock final : public Clock {
  public:
    LocalTime now() override { return time; }
    LocalTime time{13, 5, 9, 12, 22, 2026};
};

// Draws the given values in turn, then repeats the last one.
class ScriptedRandom final : public Random {
  public:
    explicit ScriptedRandom(std::vector<double> values) : values_(std::move(values)) {}
    double next_unit() override;
    int draws = 0;

  private:
    std::vector<double> values_;
};

struct ScriptedConsole {
    TextScreen screen;
    ScriptedKeyboard keyboard;
    MemoryFiles files;
    RecordingPrinter printer;
    FixedClock clock;
    SeededRandom random{0};
    Console console{screen, keyboard, files, printer, clock, random};

    // One screen row in its own glyphs (UTF-8), with trailing blanks kept.
    std::string row(int r) const;
    // The bells rung since the start, taken from the screen as the renderer takes them.
    int bells_rung() {
        bells_taken += screen.consume_bells();
        return bells_taken;
    }
    int bells_taken = 0;
    // Columns first..last of a row, in glyphs.
    std::string text(int r, int first, int last) const;
};
